#pragma once

#include <QSqlDatabase>
#include <QString>

namespace karve::db {

class Connection;
class Session;

// A transaction on a database component's connection, begun on
// construction; what ends it is the derived class's choice.
class ComponentTransaction {
public:
    ComponentTransaction(const ComponentTransaction&) = delete;
    ComponentTransaction& operator=(const ComponentTransaction&) = delete;

protected:
    ComponentTransaction(const QString& alias, Session* session);
    ~ComponentTransaction() = default;

    // The connection, while it is still open.
    QSqlDatabase openDatabase() const;
    // The engine's connection, null once it closed.
    Connection* connection() const;
    // Marks the transaction ended and returns the connection to commit on;
    // an invalid database when it was ended already or the connection closed.
    QSqlDatabase beginEnding();
    // Reads the rest of a result the connection is still streaming.
    void finishReading();
    // Ends the transaction if it is still open: commits (on SQLite rolls back
    // when the commit fails), reporting nothing. For destructors.
    void endQuietly();

    bool m_active = false;
    bool m_postgres = false;

private:
    QString m_qtName;
    Session* m_session = nullptr;
    quintptr m_handle = 0;
};

} // namespace karve::db
