#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace karve::db {

// Where a PostgreSQL server is: a "postgresql://" URI or a key=value
// connection string, read the way the server's own client library reads it.
class PostgresConnectionInfo {
public:
    // True for text that names a PostgreSQL server rather than a folder or file.
    static bool looksLikeServer(const QString& text);

    // Throws EDatabaseError naming what is wrong with the text.
    static PostgresConnectionInfo parse(const QString& text);

    QString value(const char* key) const;
    const QList<QPair<QString, QString>>& entries() const { return m_entries; }
    // A key=value connection string for the same server and another database.
    QString withDatabase(const QString& database) const;
    // The text without its password, for messages.
    QString display() const;

private:
    QList<QPair<QString, QString>> m_entries; // keyword, value; only those given
    QString m_text;
};

} // namespace karve::db
