/*
 * Creates the karve database on an empty PostgreSQL server from a freshly generated SQLite
 * database. create connects through libpq and refuses a database that already holds its own
 * schemas or public relations. StandInDatabase::create then builds the rows in a temporary folder.
 * Inside one transaction, create installs the karve_oracle functions, the schemas and the
 * karve.data domain, each table with its rows sent by COPY, the views and indexes, the server-only
 * indexes and the host routines. After COMMIT it runs ANALYZE on every copied table. Small owner
 * structs close connections and statements on every exit, thrown or not.
 */
#include "PgServerDatabase.h"

#include "Exception.h"
#include "PgHostRoutines.h"
#include "PostgresConnectionInfo.h"
#include "PostgresOracleFunctions.h"
#include "SqlQuote.h"
#include "StandInSchema.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

namespace karve::pgserver {

namespace {

// Owns the libpq connection, so every exit from create finishes it. A throw before COMMIT closes
// the connection with the transaction still open, so the server discards the partial creation.
struct PgConnection {
    PGconn* conn = nullptr;
    ~PgConnection() { PQfinish(conn); }
};

struct SqliteConnection {
    sqlite3* db = nullptr;
    ~SqliteConnection() { sqlite3_close(db); }
};

// Prepares one statement in its constructor and throws with SQLite's message if that fails. next()
// is true only for SQLITE_ROW, so the end of rows and any other step result both stop a loop.
struct SqliteRows {
    sqlite3_stmt* st = nullptr;
    SqliteRows(sqlite3* db, const QString& sql) {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw Exception(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~SqliteRows() { sqlite3_finalize(st); }
    bool next() { return sqlite3_step(st) == SQLITE_ROW; }
    // sqlite3_column_text returns null for a NULL value, which QString::fromUtf8 turns into a null
    // string.
    QString text(int i) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    }
    int integer(int i) const { return sqlite3_column_int(st, i); }
};

// libpq messages begin with "ERROR:" and may carry further lines such as DETAIL or LINE. For
// example, "ERROR:  relation \"x\" already exists\nLINE 1: ..." becomes "relation \"x\" already
// exists".
QString firstLine(const char* message) {
    QString m = QString::fromUtf8(message).trimmed();
    if (m.startsWith(QLatin1String("ERROR:")))
        m = m.mid(6).trimmed();
    return m.section(QLatin1Char('\n'), 0, 0);
}

// The result is freed before the status is tested, so the message is read from the connection
// instead. Tuple results also count as success, so a SELECT such as setval passes. A string
// holding several statements runs as one PQexec, which stops at the first failing statement.
void exec(PGconn* conn, const QString& sql) {
    PGresult* r = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw Exception(QStringLiteral("O servidor recusou a criação: %1")
                            .arg(firstLine(PQerrorMessage(conn))));
}

// Indexes only the server has: the planner reads these rows without
// visiting the table (an index-only scan) or finds a few rows without reading
// them all, where the stand-in walks its rows in memory anyway.
const char* const kServerIndexes[] = {
    // The returned and complementary billing lines of a period.
    "CREATE INDEX v_relacao_faturamento_deducao ON karve_ven.v_relacao_faturamento "
    "(operacao_categoria, data_faturamento) INCLUDE (codigo_empresa, codigo_material, "
    "sequencial_linha, codigo_produto, quantidade_devolvida, peso_devolvido, "
    "quantidade_unitaria, quantidade_peso, valor_produto_item, valor_frete, icms_st, "
    "valor_ipi, despesas_acessorias)",
    // Cancelled and returned invoices, which exclude their receivables.
    "CREATE INDEX nota_saida_situacao ON karve_mat.nota_saida (situacao, sequencial_nota_saida)",
};

// Returns the first column of every row as text and throws with the server's first message line
// when the query fails.
QStringList column(PGconn* conn, const char* sql) {
    PGresult* r = PQexec(conn, sql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString m = firstLine(PQerrorMessage(conn));
        PQclear(r);
        throw Exception(m);
    }
    QStringList out;
    for (int i = 0; i < PQntuples(r); ++i)
        out.append(QString::fromUtf8(PQgetvalue(r, i, 0)));
    PQclear(r);
    return out;
}

// The first matching test wins, by substring: DATETIME maps to karve.data because DATE is tested
// first, NUMBER(12,2) maps to double precision, and VARCHAR2(10) or an empty declared type falls
// through to text.
QString pgType(const QString& declared) {
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("DATE")))
        return QStringLiteral("karve.data");
    if (d.contains(QLatin1String("INT")))
        return QStringLiteral("bigint");
    if (d.contains(QLatin1String("NUMBER")) || d.contains(QLatin1String("REAL")) ||
        d.contains(QLatin1String("NUMERIC")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")))
        return QStringLiteral("double precision");
    if (d.contains(QLatin1String("BLOB")))
        return QStringLiteral("bytea");
    return QStringLiteral("text");
}

// A default the stand-in declares: a number or a quoted text.
QString pgDefault(const QString& value) {
    // Only a plain number such as -1 or 0.5, or a single-quoted text with doubled quotes such as
    // 'it''s', is carried over. Anything else, such as CURRENT_TIMESTAMP, yields an empty string
    // and the column gets no default.
    static const QRegularExpression literal(
        QStringLiteral("^(-?[0-9]+(\\.[0-9]+)?|'([^']|'')*')$"));
    return literal.match(value).hasMatch() ? QStringLiteral(" DEFAULT ") + value : QString();
}

// One value in COPY's text format.
void appendCopyValue(QByteArray& line, sqlite3_stmt* st, int i) {
    // Writes the value of column i in COPY's text format, picked by the value's own SQLite storage
    // class rather than the declared type.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        line += "\\N";
        break;
    case SQLITE_INTEGER:
        line += QByteArray::number(sqlite3_column_int64(st, i));
        break;
    case SQLITE_FLOAT:
        // Seventeen significant digits let every double read back exactly on the server.
        line += QByteArray::number(sqlite3_column_double(st, i), 'g', 17);
        break;
    case SQLITE_BLOB: {
        const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(st, i)),
                               sqlite3_column_bytes(st, i));
        // The C++ literal is two backslashes and an x. COPY turns the doubled backslash into one,
        // so the column receives \x followed by hex digits, which bytea reads as hex input.
        line += "\\\\x" + bytes.toHex();
        break;
    }
    // Text values escape the backslash and the characters COPY uses as column and row delimiters.
    // A value a<TAB>b is written as a\tb.
    default: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const int n = sqlite3_column_bytes(st, i);
        for (int k = 0; k < n; ++k) {
            switch (p[k]) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += p[k];
            }
        }
    }
    }
}

// Starts COPY FROM STDIN for the table, reads the same columns in the same order from SQLite, and
// streams them as tab-separated lines. It then ends the copy and checks the server's verdict.
void copyTable(PGconn* conn, sqlite3* db, const QString& schema, const QString& table,
               const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted.append(SqlQuote::identifier(c));
    const QString target =
        SqlQuote::identifier(schema) + QLatin1Char('.') + SqlQuote::identifier(table);
    PGresult* r = PQexec(conn, QStringLiteral("COPY %1 (%2) FROM STDIN")
                                   .arg(target, quoted.join(QLatin1String(", ")))
                                   .toUtf8()
                                   .constData());
    const bool ready = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!ready)
        throw Exception(QStringLiteral("O servidor recusou a cópia de %1: %2")
                            .arg(target, firstLine(PQerrorMessage(conn))));
    // The same quoted names serve SQLite. The schema is a database name on the SQLite connection,
    // as the %1.sqlite_master query in create also relies on.
    SqliteRows rows(
        db, QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QLatin1String(", ")), target));
    QByteArray buffer;
    auto flush = [&] {
        if (!buffer.isEmpty() &&
            PQputCopyData(conn, buffer.constData(), static_cast<int>(buffer.size())) != 1)
            throw Exception(QStringLiteral("A conexão com o servidor caiu durante a cópia: %1")
                                .arg(firstLine(PQerrorMessage(conn))));
        buffer.clear();
    };
    while (rows.next()) {
        for (int i = 0; i < columns.size(); ++i) {
            if (i)
                buffer += '\t';
            appendCopyValue(buffer, rows.st, i);
        }
        buffer += '\n';
        // 1 << 20 is 1,048,576 bytes. Sending once the buffer passes that size bounds memory per
        // table, and the flush after the loop sends the remainder.
        if (buffer.size() > (1 << 20))
            flush();
    }
    flush();
    if (PQputCopyEnd(conn, nullptr) != 1)
        throw Exception(firstLine(PQerrorMessage(conn)));
    // The first result after PQputCopyEnd carries the COPY's status. Draining the rest until null
    // leaves the connection ready for the next PQexec.
    r = PQgetResult(conn);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    while ((r = PQgetResult(conn)))
        PQclear(r);
    if (!ok)
        throw Exception(QStringLiteral("O servidor recusou os dados de %1: %2")
                            .arg(target, firstLine(PQerrorMessage(conn))));
}

} // namespace

QString PgServerDatabase::create(const QString& uri,
                                 const standin::StandInDatabase::CreateOptions& options) {
    // The parsed form is used only for the server's display name and the dbname shown in messages.
    const db::PostgresConnectionInfo info = db::PostgresConnectionInfo::parse(uri);
    PgConnection pg;
    pg.conn = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(pg.conn) != CONNECTION_OK)
        throw Exception(QStringLiteral("Não foi possível conectar ao servidor PostgreSQL (%1): %2")
                            .arg(info.display(), firstLine(PQerrorMessage(pg.conn))));
    // Every text is sent with toUtf8 and read with fromUtf8, so the session must speak UTF-8.
    PQsetClientEncoding(pg.conn, "UTF8");
    exec(pg.conn, QStringLiteral("SET client_min_messages TO warning"));

    // Any schema other than public, information_schema and pg_* counts as content, as does any
    // relation in public. Up to five public relation names are listed in the refusal.
    const QStringList schemas =
        column(pg.conn, "SELECT nspname FROM pg_namespace WHERE nspname NOT IN ('public', "
                        "'information_schema') AND nspname NOT LIKE 'pg\\_%' ORDER BY 1");
    const QStringList objects =
        column(pg.conn, "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                        "c.relnamespace WHERE n.nspname = 'public' ORDER BY 1 LIMIT 5");
    if (!schemas.isEmpty() || !objects.isEmpty())
        throw Exception(
            QStringLiteral("O banco de dados %1 não está vazio (%2): karve-db create "
                           "só cria num banco vazio.")
                .arg(info.value("dbname"), (schemas + objects).join(QLatin1String(", "))));

    // The stand-in's own generators make the rows, in a folder that goes away.
    QTemporaryDir temp;
    if (!temp.isValid())
        throw Exception(QStringLiteral("Não foi possível criar uma pasta temporária."));
    const QString folder = temp.filePath(QStringLiteral("db"));
    // The returned password is passed back unchanged as create's result.
    const QString password = standin::StandInDatabase::create(folder, options);
    SqliteConnection source;
    source.db = standin::StandInDatabase::openRaw(folder);

    // All definitions and copies share this transaction, so nothing becomes visible unless every
    // step succeeds.
    exec(pg.conn, QStringLiteral("BEGIN"));
    // The karve_oracle functions are installed before any table or view, so later definitions can
    // refer to them.
    exec(pg.conn, db::PostgresOracleFunctions::definitions());
    for (const QString& schema : standin::StandInSchema::schemaNames())
        exec(pg.conn, QStringLiteral("CREATE SCHEMA %1").arg(SqlQuote::identifier(schema)));
    // The domain is created after the schema loop because it lives in schema karve, and before the
    // tables whose DATE columns pgType maps to it.
    exec(pg.conn, QStringLiteral("CREATE DOMAIN karve.data AS double precision"));
    QStringList created;

    for (const QString& schema : standin::StandInSchema::schemaNames()) {
        const QString qs = SqlQuote::identifier(schema);
        QList<QPair<QString, QString>> tables;
        QList<QPair<QString, QString>> views;
        QStringList indexes;
        {
            // Reads tables, views and indexes in their creation order. Internal sqlite_ objects
            // and those without SQL are skipped, so indexes SQLite makes for keys are not
            // recreated.
            SqliteRows objects(source.db,
                               QStringLiteral("SELECT type, name, sql FROM %1.sqlite_master "
                                              "WHERE name NOT LIKE 'sqlite_%' AND sql IS NOT NULL "
                                              "ORDER BY rowid")
                                   .arg(qs));
            while (objects.next()) {
                const QString type = objects.text(0);
                if (type == QLatin1String("table"))
                    tables.append({objects.text(1), objects.text(2)});
                else if (type == QLatin1String("view"))
                    views.append({objects.text(1), objects.text(2)});
                else if (type == QLatin1String("index"))
                    indexes.append(objects.text(2));
            }
        }
        for (const auto& table : tables) {
            // The value lists are each session's own temporary table on the server.
            if (schema == QLatin1String("karve") && table.first == QLatin1String("clausula_in"))
                continue;
            const QString qt = qs + QLatin1Char('.') + SqlQuote::identifier(table.first);
            QStringList columns;
            QStringList definitions;
            QMap<int, QString> key;
            QString rowId;
            // table_info gives, per column, its name at 1, declared type at 2, NOT NULL flag at 3,
            // default text at 4 and position in the primary key at 5, with 0 meaning not in the
            // key.
            SqliteRows info(source.db, QStringLiteral("PRAGMA %1.table_info(%2)")
                                           .arg(qs, SqlQuote::identifier(table.first)));
            while (info.next()) {
                const QString name = info.text(1);
                columns.append(name);
                QString d = SqlQuote::identifier(name) + QLatin1Char(' ') + pgType(info.text(2));
                // A column first in the key and declared exactly integer is a candidate for an
                // identity column. It is kept only if it turns out to be the whole key.
                if (info.integer(5) == 1 &&
                    info.text(2).compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0)
                    rowId = name;
                if (info.integer(3))
                    d += QStringLiteral(" NOT NULL");
                // The type check separates a missing default from an empty text, which text()
                // would not.
                if (sqlite3_column_type(info.st, 4) != SQLITE_NULL)
                    d += pgDefault(info.text(4));
                definitions.append(d);
                if (info.integer(5) > 0)
                    key.insert(info.integer(5), SqlQuote::identifier(name));
            }
            // A lone INTEGER key numbers new rows itself, as SQLite's row id does.
            if (key.size() != 1)
                rowId.clear();
            if (!rowId.isEmpty())
                definitions[columns.indexOf(rowId)] +=
                    QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
            // QMap orders by key position, so the PRIMARY KEY lists its columns in the same order
            // as SQLite's key.
            if (!key.isEmpty())
                definitions.append(QStringLiteral("PRIMARY KEY (%1)")
                                       .arg(QStringList(key.values()).join(QLatin1String(", "))));
            exec(pg.conn, QStringLiteral("CREATE TABLE %1 (%2)")
                              .arg(qt, definitions.join(QLatin1String(", "))));
            // Company codes arrive as doubles (the module binds them so), which
            // compares these columns as doubles: statistics on that form let the
            // planner count the rows such a filter keeps.
            for (const QString& name : columns)
                if (name.startsWith(QLatin1String("codigo_empresa")) &&
                    definitions.at(columns.indexOf(name)).contains(QLatin1String(" bigint")))
                    exec(pg.conn, QStringLiteral("CREATE STATISTICS %1 ON (%2::double precision) "
                                                 "FROM %3")
                                      .arg(qs + QLatin1Char('.') +
                                               SqlQuote::identifier(table.first + QLatin1Char('_') +
                                                                    name + QStringLiteral("_real")),
                                           SqlQuote::identifier(name), qt));
            // Rows are copied right after their table is created and before setval, so max sees
            // the copied rows.
            copyTable(pg.conn, source.db, schema, table.first, columns);
            created.append(qt);
            // With is_called false, the next generated value is exactly max + 1. After copying ids
            // up to 250 the next new row gets 251, and an empty table starts at 1.
            if (!rowId.isEmpty())
                exec(pg.conn, QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), "
                                             "coalesce(max(%3), 0) + 1, false) FROM %4")
                                  .arg(SqlQuote::literal(qt), SqlQuote::literal(rowId),
                                       SqlQuote::identifier(rowId), qt));
        }
        // Views and indexes name their own schema's objects without qualification.
        exec(pg.conn, QStringLiteral("SET LOCAL search_path TO %1, pg_catalog").arg(qs));
        // Strips the head up to AS from the stored view text. create view v_x as select ... leaves
        // select ..., which is re-created under the schema-qualified name.
        static const QRegularExpression viewHead(
            QStringLiteral("^\\s*create\\s+view\\s+\\S+\\s+as\\s"),
            QRegularExpression::CaseInsensitiveOption);
        for (const auto& view : views) {
            QString body = view.second;
            body.replace(viewHead, QString());
            exec(pg.conn, QStringLiteral("CREATE VIEW %1.%2 AS %3")
                              .arg(qs, SqlQuote::identifier(view.first), body));
        }
        // The clausula_in table is not created here, so indexes on it are skipped too.
        // inicia_sessao creates the session's own index on its temporary table.
        static const QRegularExpression clausulaIndex(QStringLiteral("\\bon\\s+clausula_in\\b"),
                                                      QRegularExpression::CaseInsensitiveOption);
        // Index statements run as SQLite stored them. Their unqualified table names resolve
        // through the search_path set above, which SET LOCAL keeps until the transaction ends.
        for (const QString& index : indexes)
            if (!clausulaIndex.match(index).hasMatch())
                exec(pg.conn, index);
    }
    // These indexes are built once, after every schema's tables and rows exist.
    for (const char* index : kServerIndexes)
        exec(pg.conn, QString::fromLatin1(index));
    // Puts karve_oracle ahead of pg_catalog, then karve, while the host routines are created, so
    // names defined in both resolve to karve_oracle's.
    exec(pg.conn, QStringLiteral("SET LOCAL search_path TO karve_oracle, pg_catalog, karve"));
    exec(pg.conn, PgHostRoutines::definitions());
    exec(pg.conn, QStringLiteral("COMMIT"));
    // Statistics for the planner. No VACUUM: marking the pages visible makes
    // other plans cheaper, and sums of doubles follow the order a plan reads.
    for (const QString& table : created)
        exec(pg.conn, QStringLiteral("ANALYZE %1").arg(table));
    // The password is returned only after COMMIT and ANALYZE have succeeded. Any earlier failure
    // throws instead.
    return password;
}

} // namespace karve::pgserver
