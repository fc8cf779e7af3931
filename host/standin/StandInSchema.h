#pragma once

#include <QString>
#include <QStringList>

namespace karve::standin {

// The DDL of the stand-in database: one SQLite file per schema, every object
// created with unqualified names so that it lives in its own file.
class StandInSchema {
public:
    // karve, karve_fis, karve_mat, karve_ven, karve_fin, karve_ger.
    static const QStringList& schemaNames();
    // File of a schema inside the database folder ("karve_mat.db").
    static QString fileName(const QString& schema);
    // Tables, views, triggers and fixed rows; run on a connection to the schema's own file.
    static QString tableDdl(const QString& schema);
    // Objects each connection keeps to itself (its value lists), created in its
    // temp schema when the connection opens.
    static QString sessionDdl();
    // Indexes, created after bulk loading.
    static QString indexDdl(const QString& schema);
};

} // namespace karve::standin
