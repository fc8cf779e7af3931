#pragma once

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace karve::standin {

// Passwords of database roles, kept as salted, iterated SHA-256 hashes in
// karve.papel_banco; the clear password is never stored.
class RoleCredentials {
public:
    static constexpr int kIterations = 20000;

    // Hex digest of the password under the salt.
    static QString digest(const QString& password, const QByteArray& salt, int iterations);
    // Creates or replaces the role with a fresh random salt.
    static void store(sqlite3* db, const QString& role, const QString& password);
    // A random password of the given length from letters and digits.
    static QString randomPassword(int length = 20);
};

} // namespace karve::standin
