#include "TestDatabase.h"

#include "Database.h"
#include "Query.h"
#include "ServerTestDatabase.h"
#include "Session.h"
#include "StandInDatabase.h"
#include "StandInEngineBinding.h"

namespace karve::test {

TestDatabase::TestDatabase(const QString& userName) {
    if (ServerTestDatabase::wanted()) {
        m_handle = ServerTestDatabase::openFresh(userName);
        m_database = std::make_unique<db::Database>();
        m_database->setDatabaseName(QStringLiteral("Data_Base"));
        m_database->adoptHandle(m_handle);
        return;
    }
    const QString folder = m_dir.filePath(QStringLiteral("db"));
    standin::StandInDatabase::CreateOptions options;
    options.content = standin::StandInDatabase::Content::Empty;
    options.rolePassword = QStringLiteral("test-role-password");
    standin::StandInDatabase::create(folder, options);
    m_handle = host::StandInEngineBinding::openConnection(folder, userName);
    m_database = std::make_unique<db::Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->adoptHandle(m_handle);
}

TestDatabase::~TestDatabase() {
    // The Database is released before the handle is closed, so it does not outlive the connection
    // it adopted.
    m_database.reset();
    db::Session::defaultSession().closeConnection(m_handle);
}

void TestDatabase::exec(const QString& sql) const {
    db::Query q;
    q.setDatabaseName(m_database->databaseName());
    q.setSqlText(sql);
    q.execSql();
}

QVariant TestDatabase::scalar(const QString& sql) const {
    db::Query q;
    q.setDatabaseName(m_database->databaseName());
    q.setSqlText(sql);
    q.open();
    // Only the first field of the first row is read. A query with no rows gives a null QVariant.
    return q.isEmpty() ? QVariant() : q.field(0)->value();
}

int TestDatabase::count(const QString& table) const {
    // table is appended unquoted, so it may carry a schema prefix such as karve_fis.empresa.
    return scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace karve::test
