#pragma once

#include "Database.h"
#include "Session.h"
#include "StandInEngineBinding.h"

#include <QString>

namespace karve::bench {

// The database a benchmark names on its command line (a stand-in folder or a
// server URI), open as the component "Data_Base" while this lives.
class BenchConnection {
public:
    explicit BenchConnection(const QString& location)
        : m_handle(host::StandInEngineBinding::openConnection(location)) {
        m_database.setDatabaseName(QStringLiteral("Data_Base"));
        m_database.adoptHandle(m_handle);
    }
    ~BenchConnection() {
        try {
            m_database.dropHandle();
            db::Session::defaultSession().closeConnection(m_handle);
        } catch (...) {
            // The process is ending; nothing is left to report to.
        }
    }
    db::Database& database() { return m_database; }

    BenchConnection(const BenchConnection&) = delete;
    BenchConnection& operator=(const BenchConnection&) = delete;

private:
    quintptr m_handle;
    db::Database m_database;
};

} // namespace karve::bench
