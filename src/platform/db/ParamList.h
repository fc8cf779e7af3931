#pragma once

#include <QString>
#include <QStringList>

namespace karve::db {

// A "NAME=VALUE" line list, as database components and the session table carry
// connection parameters. Names compare without regard to case; the first line
// with a name wins.
class ParamList {
public:
    ParamList() = default;
    explicit ParamList(QStringList lines) : m_lines(std::move(lines)) {}
    static ParamList fromText(const QString& text);

    const QStringList& lines() const { return m_lines; }
    QStringList& lines() { return m_lines; }
    QString text() const; // each line followed by CR LF
    bool contains(const QString& name) const;
    QString value(const QString& name, const QString& fallback = QString()) const;
    void setValue(const QString& name, const QString& value);

private:
    QStringList m_lines;
};

} // namespace karve::db
