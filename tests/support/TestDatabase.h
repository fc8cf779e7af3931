#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace karve::db {
class Database;
}

namespace karve::test {

// A fresh, empty stand-in database in a temporary folder, connected in the
// engine's default session and adopted by a component named Data_Base. With
// KARVE_TEST_ENGINE=postgres it is the scratch database on the test server
// instead (ServerTestDatabase), emptied for each instance.
class TestDatabase {
public:
    explicit TestDatabase(const QString& userName = QStringLiteral("KARVE"));
    ~TestDatabase();

    QString folder() const { return m_dir.filePath(QStringLiteral("db")); }
    quintptr handle() const { return m_handle; }
    karve::db::Database* database() const { return m_database.get(); }
    // Runs statements (Oracle dialect, one per call); throws on failure.
    void exec(const QString& sql) const;
    QVariant scalar(const QString& sql) const;
    int count(const QString& table) const;

private:
    QTemporaryDir m_dir;
    quintptr m_handle = 0;
    std::unique_ptr<karve::db::Database> m_database;
};

} // namespace karve::test
