/*
 * Finds the functions in schema karve_oracle that PostgresOracleFunctions::definitions creates but
 * the server's catalogue lacks, by taking every name that script creates and removing each name
 * pg_proc lists in that schema.
 */
#include "PgBuiltInCheck.h"

#include "PostgresOracleFunctions.h"
#include "Query.h"

#include <QRegularExpression>
#include <QSet>

namespace karve::pgserver {

QStringList PgBuiltInCheck::missing(const QString& databaseAlias) {
    // Captures the bare name after karve_oracle. in any letter case. An overloaded function counts
    // once, because the set keeps each name once.
    static const QRegularExpression created(
        QStringLiteral("CREATE\\s+(?:OR\\s+REPLACE\\s+)?FUNCTION\\s+karve_oracle\\.(\\w+)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    QSet<QString> expected;
    for (auto it = created.globalMatch(db::PostgresOracleFunctions::definitions()); it.hasNext();)
        expected.insert(it.next().captured(1).toLower());
    db::Query q;
    q.setDatabaseName(databaseAlias);
    q.setSqlText(QStringLiteral("SELECT DISTINCT p.proname FROM pg_catalog.pg_proc p "
                                "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                                "WHERE n.nspname = 'karve_oracle'"));
    q.open();
    while (!q.eof()) {
        // Both sides are lower-cased, so a difference in case alone never reports a name as
        // missing.
        expected.remove(q.field(0)->asString().toLower());
        q.next();
    }
    QStringList out(expected.begin(), expected.end());
    out.sort();
    return out;
}

} // namespace karve::pgserver
