#include "PostgresConnector.h"

#include "Connection.h"
#include "Exception.h"
#include "PostgresConnectionInfo.h"
#include "SqlQuote.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace karve::db {

namespace {

QString serverText(const QSqlError& e) {
    return PostgresConnector::errorText(e);
}

QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        ok = ok && q.exec();
    }
    if (!ok)
        throw EDatabaseError(serverText(q.lastError()));
    return q;
}

bool exists(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q = run(db, sql);
    return q.next() && q.value(0).toBool();
}

// Qt hands the options to the client library as key='value' pairs.
QString quoted(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

} // namespace

QString PostgresConnector::errorText(const QSqlError& error) {
    QString m = error.databaseText().trimmed();
    if (m.isEmpty())
        return error.text();
    for (const char* prefix : {"ERROR:", "FATAL:", "PANIC:"})
        if (m.startsWith(QLatin1String(prefix)))
            m = m.mid(int(qstrlen(prefix))).trimmed();
    m = m.section(QLatin1Char('\n'), 0, 0).trimmed();
    // Qt appends the state code in parentheses.
    static const QRegularExpression state(QStringLiteral("\\([0-9A-Z]{5}\\)$"));
    m.remove(state);
    return m.trimmed().isEmpty() ? error.text() : m.trimmed();
}

void PostgresConnector::open(Connection& connection, const QString& qtName,
                             const ParamList& params) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw EDatabaseError(QStringLiteral(
            "The PostgreSQL driver of Qt is not installed (package libqt6sql6-psql)"));
    const PostgresConnectionInfo info =
        PostgresConnectionInfo::parse(params.value(QStringLiteral("URI")));
    QStringList options;
    bool timeout = false;
    for (const auto& e : info.entries()) {
        if (e.second.contains(QLatin1Char(';')))
            throw EDatabaseError(
                QStringLiteral("Invalid PostgreSQL connection URI: ';' in the value of %1")
                    .arg(e.first));
        options.append(e.first + QLatin1Char('=') + quoted(e.second));
        timeout = timeout || e.first == QLatin1String("connect_timeout");
    }
    // A server that does not answer fails the connection instead of hanging it.
    if (!timeout)
        options.append(QStringLiteral("connect_timeout=10"));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), qtName);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        throw EDatabaseError(QStringLiteral("Cannot connect to the PostgreSQL server (%1): %2")
                                 .arg(info.display(), serverText(db.lastError())));

    if (!exists(db, QStringLiteral("SELECT to_regnamespace('karve_oracle') IS NOT NULL AND "
                                   "to_regprocedure('karve.inicia_sessao(text)') IS NOT NULL"))) {
        if (params.value(QStringLiteral("ALLOW EMPTY")) == QLatin1String("1"))
            return;
        throw EDatabaseError(
            QStringLiteral("The PostgreSQL database (%1) lacks the Karve schemas and server "
                           "routines: create them with karve-db create")
                .arg(info.display()));
    }
    // The Oracle built-ins come before the server's own functions of the same name.
    run(db, QStringLiteral("SET search_path TO karve_oracle, pg_catalog, karve, public"));
    // The module's statements are short reads whose row estimates are often
    // far off: compiling them costs more than it saves, and the few large
    // sorts and groupings it runs should stay in memory.
    run(db, QStringLiteral("SET jit TO off"));
    run(db, QStringLiteral("SET work_mem TO '64MB'"));
    // Sums add exact decimals (the adapter's SUM), so neither a read that
    // starts where another session's left off nor parallel workers change a
    // figure: the server's defaults for both stay.
    run(db, QStringLiteral("SELECT karve.inicia_sessao(?)"), {connection.userName()});
    connection.setHasRoutineSets(
        exists(db, QStringLiteral("SELECT to_regprocedure('karve.\"karve_mat.saldos_anteriores\""
                                  "(double precision, double precision)') IS NOT NULL")));

    QSet<quint64> dates;
    QSqlQuery q = run(db, QStringLiteral("SELECT a.attrelid::bigint, a.attnum::int "
                                         "FROM pg_attribute a "
                                         "WHERE a.atttypid = 'karve.data'::regtype "
                                         "AND NOT a.attisdropped"));
    while (q.next())
        dates.insert((q.value(0).toULongLong() << 16) | q.value(1).toULongLong());
    connection.setDateColumns(std::move(dates));
}

} // namespace karve::db
