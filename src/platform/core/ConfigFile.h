#pragma once

#include <QString>

namespace karve {

// A settings file of "key=value" lines, readable by its owner only since it
// may hold a password.
class ConfigFile {
public:
    // A path in the user's configuration folder (XDG_CONFIG_HOME, else ~/.config).
    static QString userPath(const QString& relative);
    // The last non-empty value of the key, so an emptied line earlier in the
    // file does not hide a later one; empty when there is none.
    static QString value(const QString& path, const QString& key);
    // Throws karve::Exception when the file (or its folder) cannot be written.
    static void checkWritable(const QString& path);
    // Replaces the key's lines by one line with the value, keeping the rest;
    // the file is written whole or not at all. Throws karve::Exception.
    static void setValue(const QString& path, const QString& key, const QString& value);
};

} // namespace karve
