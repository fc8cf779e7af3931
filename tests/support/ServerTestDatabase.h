#pragma once

#include <QString>
#include <QtGlobal>

namespace karve::test {

// The server side of the tests: a scratch PostgreSQL database of this test
// process, made on the server named by KARVE_TEST_PG_URI, holding the host's
// empty schemas, emptied again for every fresh connection and dropped when
// the process ends.
class ServerTestDatabase {
public:
    // The server's URI, empty when none is set (server tests then skip).
    static QString uri();
    // True when TestDatabase should use the server (KARVE_TEST_ENGINE=postgres).
    static bool wanted();
    // Empties the scratch database (creating it the first time) and opens a
    // connection on it in the default session. Throws karve::Exception.
    static quintptr openFresh(const QString& userName);
    // Connection string of the scratch database (after openFresh).
    static QString scratchUri();
};

} // namespace karve::test
