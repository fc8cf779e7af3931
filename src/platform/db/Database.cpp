#include "Database.h"

#include "Connection.h"
#include "Exception.h"
#include "Query.h"
#include "Session.h"

namespace karve::db {

Database::Database(QObject* parent, Session* session)
    : QObject(parent), m_session(session ? session : &Session::defaultSession()) {
    m_session->registerDatabase(this);
}

Database::~Database() {
    try {
        close();
    } catch (...) {
        // A destructor must not throw; the connection is gone either way.
    }
    m_session->unregisterDatabase(this);
}

void Database::setParams(const ParamList& params) {
    if (connected())
        throw EDatabaseError(
            QStringLiteral("Cannot change the parameters of database %1 while it is connected")
                .arg(m_alias));
    m_params = params;
}

Connection* Database::requireConnection() const {
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("Database %1 is not connected").arg(m_alias));
    // The driver closes a connection the server ended; what is run on it after
    // that fails without any text of its own.
    if (!m_connection->database().isOpen())
        throw EDatabaseError(QStringLiteral(
            "The connection to the database is closed: the server ended the session or the "
            "network dropped it. Connect again (start the program again) to go on."));
    return m_connection;
}

void Database::adoptHandle(quintptr handle) {
    Connection* c = m_session->findConnection(handle);
    if (!c)
        throw EDatabaseError(
            QStringLiteral("Invalid database handle: it does not belong to session %1")
                .arg(m_session->name()));
    if (m_connection && m_connection != c)
        dropHandle();
    m_connection = c;
    m_owned = false;
}

void Database::dropHandle() {
    closeDatasets();
    Connection* c = m_connection;
    const bool owned = m_owned;
    m_connection = nullptr;
    m_owned = false;
    if (c && owned)
        m_session->closeConnection(c->handle());
}

void Database::open() {
    if (connected())
        return;
    Connection* c = m_session->openConnection(m_driver, m_params);
    m_connection = c;
    m_owned = true;
    // A failing after-connect statement leaves the connection open and fails
    // the operation that caused the connection.
    if (afterConnect)
        afterConnect(this);
}

void Database::close() {
    closeDatasets();
    dropHandle();
}

void Database::closeDatasets() {
    const auto datasets = m_datasets;
    for (const QPointer<Query>& q : datasets)
        if (q)
            q->close();
    m_datasets.clear();
}

void Database::attachDataset(Query* query) {
    if (!m_datasets.contains(query))
        m_datasets.append(query);
}

void Database::detachDataset(Query* query) {
    m_datasets.removeAll(query);
}

} // namespace karve::db
