#pragma once

#include <QString>

struct pg_conn;

namespace karve::test {

// A plain libpq session on a test server, outside the engine under test (as
// another program would be), closed with its scope.
class ServerConnection {
public:
    explicit ServerConnection(const QString& uri);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    bool ok() const;
    QString error() const;
    // Runs sql; false when the server refuses it. value, when given, receives
    // the first field of the first row (empty without one).
    bool exec(const QString& sql, QString* value = nullptr);

private:
    pg_conn* m_conn;
};

} // namespace karve::test
