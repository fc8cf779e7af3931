/*
 * Runs SQL text held as lines against a database looked up by alias in a session, and exposes the
 * result as a navigable dataset of rows, fields, bookmarks and locally overridden cells. Each run
 * translates the text for its connection (Oracle text as is, or adapted for SQLite or PostgreSQL),
 * binds named parameters by position and keeps the last statement's result in m_query. SQLite
 * results are read through a scrollable QSqlQuery by seeking. PostgreSQL results are copied into
 * m_rows as they are read, because the connection streams one result at a time; run, close and
 * keepRowsOnly first make any other query streaming on that connection buffer its remaining rows.
 * Navigation state (m_row, m_eof, m_bof, m_fetched, m_allFetched) is set by open, kept by seekRow
 * and reset by close.
 */
#include "Query.h"

#include "Connection.h"
#include "Database.h"
#include "Exception.h"
#include "OracleDialectAdapter.h"
#include "PostgresConnector.h"
#include "Session.h"
#include "SqlParameterParser.h"
#include "SqlTokenizer.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <limits>
#include <mutex>
#include <sqlite3.h>

namespace karve::db {

namespace {

// The value is used as an index into translated's four caches, so the order and count must match
// that array.
enum class Dialect { Oracle, Sqlite, Postgres, PostgresPerCall };

struct Translation {
    QStringList statements;
    // Placeholders of each statement; PostgreSQL's are made per run.
    QList<PositionalSql> positional;
};

// The statements a text runs as. Windows and value lists run the same few
// texts again and again (a list of 20,000 codes is 20,000 runs of one
// INSERT), so the translation is remembered.
Translation translated(const QString& text, Dialect dialect) {
    // One mutex guards all four caches; each dialect has its own cache because one text adapts
    // differently per engine.
    static std::mutex mutex;
    static QHash<QString, Translation> cache[4];
    QHash<QString, Translation>& mine = cache[static_cast<int>(dialect)];
    {
        // The lock is dropped while adapting, so two threads may translate the same text at once;
        // the later insert replaces the earlier one.
        std::lock_guard lock(mutex);
        const auto it = mine.constFind(text);
        if (it != mine.cend())
            return it.value();
    }
    Translation out;
    const bool postgres = dialect == Dialect::Postgres || dialect == Dialect::PostgresPerCall;
    using Target = OracleDialectAdapter::Target;
    // An Oracle connection runs the text unchanged as a single statement; the adapter may split
    // one text into several statements.
    out.statements = dialect == Dialect::Oracle
                         ? QStringList{text}
                         : OracleDialectAdapter::adapt(
                               text, dialect == Dialect::Postgres          ? Target::Postgres
                                     : dialect == Dialect::PostgresPerCall ? Target::PostgresPerCall
                                                                           : Target::Sqlite);
    // PostgreSQL leaves positional empty: run builds it afresh from typedParameters on each run,
    // so a cached list would carry stale casts.
    if (!postgres)
        for (const QString& statement : out.statements)
            out.positional.append(SqlParameterParser::toPositional(statement));
    std::lock_guard lock(mutex);
    // The whole cache is dropped at 512 texts rather than evicting entries one by one.
    if (mine.size() >= 512) // texts built with literals never repeat
        mine.clear();
    mine.insert(text, out);
    return out;
}

// A function neither engine offers fails with one text on both, naming it
// as the statement wrote it, instead of each engine's own wording.
QString unknownFunction(const QString& engineText) {
    static const QRegularExpression sqlite(QStringLiteral("^no such function: (\\S+)$"));
    static const QRegularExpression server(
        QStringLiteral("^function (\\S+)\\(.*\\) does not exist$"));
    // SQLite's wording is tried first, then the server's. A text neither matches, including an
    // empty one, comes back unchanged, which lets errorText fall back to the generic text.
    QRegularExpressionMatch m = sqlite.match(engineText);
    if (!m.hasMatch())
        m = server.match(engineText);
    if (!m.hasMatch())
        return engineText;
    // Example: "function karve_oracle.decode(text) does not exist" captures "karve_oracle.decode";
    // quotes are stripped, the 13-character schema prefix is cut, and the result names "DECODE".
    QString name = m.captured(1);
    name.remove(QLatin1Char('"'));
    if (name.startsWith(QLatin1String("karve_oracle.")))
        name = name.mid(13);
    return QStringLiteral("ORA-00904: \"%1\": invalid identifier (function not available in "
                          "the host's dialect here)")
        .arg(name.toUpper());
}

// Qt's PostgreSQL driver marks its driver text with "QPSQL", so the server's message goes through
// PostgresConnector's cleanup; anything else is treated as SQLite, whose database text is used
// when present.
QString errorText(const QSqlError& e) {
    if (e.driverText().startsWith(QLatin1String("QPSQL")))
        return unknownFunction(PostgresConnector::errorText(e));
    const QString db = unknownFunction(e.databaseText());
    const QString text = db.isEmpty() ? e.text() : db;
    // SQLITE_BUSY, after the connection's busy timeout has run out.
    if (e.nativeErrorCode() == QLatin1String("5"))
        return text + QStringLiteral(" (another connection kept writing for longer than the "
                                     "5 s this one waits; try again)");
    return text;
}

// Row in the high bits, column in the low 16, so keys stay distinct only while column is within
// 0..65535. Example: row 3, column 2 gives 196610.
qint64 localKey(int row, int column) {
    return (static_cast<qint64>(row) << 16) | column;
}

// Matching is by substring and the first hit wins, so the order matters: "DATETIME" contains
// "DATE" and must be tested first, and "NUMBER(10,0)" becomes Float although it is integral. A
// declared type that matches nothing keeps the fallback.
FieldType typeFromDeclared(const QByteArray& declared, FieldType fallback) {
    const QByteArray d = declared.toUpper();
    if (d.contains("DATETIME") || d.contains("TIMESTAMP"))
        return FieldType::DateTime;
    if (d.contains("DATE"))
        return FieldType::Date;
    if (d.contains("NUMBER") || d.contains("NUMERIC") || d.contains("DECIMAL") ||
        d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB"))
        return FieldType::Float;
    if (d.contains("INT"))
        return FieldType::Integer;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB"))
        return FieldType::String;
    if (d.contains("BLOB"))
        return FieldType::Blob;
    return fallback;
}

// Maps the variant type the Qt driver reports; every other type, text included, becomes String.
FieldType typeFromMeta(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    default:
        return FieldType::String;
    }
}
} // namespace

Query::Query(QObject* parent, Session* session) : QObject(parent), m_session(session) {}

// close can throw while it makes another streaming query buffer its rows.
Query::~Query() {
    try {
        close();
    } catch (...) {
        // Destruction must not throw.
    }
}

void Query::setSql(const QStringList& lines) {
    // Closing first keeps an open result from standing for text it no longer matches.
    close();
    m_sql = lines;
    rebuildParams();
}

void Query::setSqlText(const QString& text) {
    QString t = text;
    // Lines are split on LF only; without this, CRLF text would leave a CR at the end of each
    // line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setSql(t.split(QLatin1Char('\n')));
}

void Query::addSql(const QString& line) {
    close();
    m_sql.append(line);
    rebuildParams();
}

// Parameters are listed in order of first appearance, and repeats that differ only in case become
// one Param named as first written (":Id" and ":ID" give one "Id"). findParam still reads the old
// index while the new list is built, which is how surviving names keep their values; the index is
// replaced only at the end.
void Query::rebuildParams() {
    const QStringList names = SqlParameterParser::toPositional(sqlText()).names;
    std::vector<Param> rebuilt;
    QHash<QString, int> index;
    for (const QString& name : names) {
        const QString key = name.toCaseFolded();
        if (index.contains(key))
            continue;
        index.insert(key, static_cast<int>(rebuilt.size()));
        const Param* old = findParam(name);
        rebuilt.push_back(old ? *old : Param(name));
    }
    m_params = std::move(rebuilt);
    m_paramIndex = std::move(index);
}

// Names are looked up by their folded case, so a statement with thousands of
// parameters costs one lookup per name rather than a walk of the list.
Param* Query::findParam(const QString& name) {
    const auto it = m_paramIndex.constFind(name.toCaseFolded());
    return it == m_paramIndex.cend() ? nullptr : &m_params[static_cast<size_t>(it.value())];
}

Param& Query::paramByName(const QString& name) {
    if (Param* p = findParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

Database* Query::resolveDatabase() const {
    // Without a session of its own the query runs in the thread's session.
    Session& session = m_session ? *m_session : Session::defaultSession();
    Database* d = session.findDatabase(m_alias);
    if (!d)
        throw EDatabaseError(QStringLiteral("Unknown database: %1").arg(m_alias));
    return d;
}

// PostgreSQL infers a parameter's type from where it stands and fails where
// several types would fit (trunc(:d)); a number or a date says its type, a
// text is left for the server to read as the column it meets.
QString Query::typedParameters(const QString& statement) {
    // Only parameter tokens are touched; mid(1) drops the marker before the name. Example: a Date
    // parameter ":d" becomes "CAST(:d AS double precision)". String and Boolean parameters, and
    // names the query does not hold, stay bare; bindAndExec reports an unknown name later.
    const QList<SqlToken> tokens = SqlTokenizer::tokenize(statement);
    QString out;
    for (const SqlToken& t : tokens) {
        const Param* p = t.kind == SqlTokenKind::Parameter ? findParam(t.text.mid(1)) : nullptr;
        QString type;
        if (p) {
            switch (p->dataType()) {
            case FieldType::Integer:
                type = QStringLiteral("bigint");
                break;
            case FieldType::Float:
            case FieldType::Date:
            case FieldType::DateTime:
                type = QStringLiteral("double precision");
                break;
            case FieldType::Blob:
                type = QStringLiteral("bytea");
                break;
            default:
                break;
            }
        }
        if (type.isEmpty())
            out += t.text;
        else
            out +=
                QStringLiteral("CAST(") + t.text + QStringLiteral(" AS ") + type + QLatin1Char(')');
    }
    return out;
}

namespace {

// A statement that reads the session's value lists after they changed is
// planned with their rows counted: a temporary table the planner takes as
// empty or as large turns the joins around it into the wrong kind.
void countValueLists(Connection& connection, const QString& statement) {
    // The flag lives on the Connection, so it is shared by every query on it. A statement naming
    // the table that starts with INSERT, DELETE or UPDATE only marks it; the next other statement
    // naming the table runs ANALYZE once and clears it.
    static const QString table = QStringLiteral("pg_temp.clausula_in");
    if (!statement.contains(table))
        return;
    const QString head = statement.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (head == QLatin1String("INSERT") || head == QLatin1String("DELETE") ||
        head == QLatin1String("UPDATE")) {
        connection.setValueListsChanged(true);
        return;
    }
    if (!connection.valueListsChanged())
        return;
    QSqlQuery analyze(connection.database());
    if (!analyze.exec(QStringLiteral("ANALYZE ") + table))
        throw EDatabaseError(errorText(analyze.lastError()));
    connection.setValueListsChanged(false);
}

} // namespace

// positional.names holds one entry per occurrence in the statement, so a repeated name is bound at
// every position with the same value. Every name is checked before exec, so a missing or unbound
// parameter fails without running anything.
void Query::bindAndExec(QSqlQuery& q, const PositionalSql& positional) {
    if (!q.prepare(positional.sql))
        throw EDatabaseError(errorText(q.lastError()));
    for (int i = 0; i < positional.names.size(); ++i) {
        Param* p = findParam(positional.names.at(i));
        if (!p)
            throw EDatabaseError(
                QStringLiteral("Parameter '%1' not found").arg(positional.names.at(i)));
        if (!p->isBound())
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(p->name()));
        q.bindValue(i, p->bindValue());
    }
    if (!q.exec())
        throw EDatabaseError(errorText(q.lastError()));
}

// Connection and dialect are resolved before anything runs, and a query already streaming on this
// connection buffers its rest before the first statement. Each statement gets its own QSqlQuery;
// all but the last, or all of them when no rows are wanted, are destroyed at the end of their
// iteration.
void Query::run(bool wantRows) {
    Database* database = resolveDatabase();
    Connection* connection = database->requireConnection();
    const QString text = sqlText();
    const bool postgres = connection->isPostgres();
    // Order of choice: an Oracle-speaking connection, then any non-PostgreSQL connection (SQLite),
    // then PostgreSQL with or without routine sets.
    const Translation translation =
        translated(text, connection->speaksOracle()     ? Dialect::Oracle
                         : !postgres                    ? Dialect::Sqlite
                         : connection->hasRoutineSets() ? Dialect::Postgres
                                                        : Dialect::PostgresPerCall);
    const QStringList& statements = translation.statements;
    if (statements.isEmpty())
        throw EDatabaseError(QStringLiteral("No SQL statement"));
    QSqlDatabase db = connection->database();
    if (Query* other = connection->streamingQuery(); other && other != this)
        other->bufferRemainingRows();
    for (int i = 0; i < statements.size(); ++i) {
        if (postgres)
            countValueLists(*connection, statements.at(i));
        auto q = std::make_unique<QSqlQuery>(db);
        // PostgreSQL results stream forward and are buffered here as they are read.
        q->setForwardOnly(!wantRows || postgres || m_uniDirectional);
        if (postgres)
            q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        // Parameter types on PostgreSQL follow the values set now, so that
        // text is made afresh each time.
        bindAndExec(*q, postgres
                            ? SqlParameterParser::toPositional(typedParameters(statements.at(i)))
                            : translation.positional.at(i));
        connection->settleCommit();
        // Only the last statement may yield the dataset, and it must be a SELECT. A PostgreSQL
        // result is registered as the connection's streaming query so later statements can make it
        // buffer first.
        if (i == statements.size() - 1 && wantRows) {
            if (!q->isSelect())
                throw EDatabaseError(QStringLiteral("Error creating cursor handle"));
            m_query = std::move(q);
            m_buffered = postgres;
            if (postgres) {
                m_streamConnection = connection;
                connection->setStreamingQuery(this);
            }
        }
    }
    // Set only after every statement succeeded; a throw above leaves m_database untouched and open
    // never marks the query active.
    m_database = database;
}

// The driver handle's type name tells which engine produced the result. SQLite's declared column
// type overrides the value-based type. On PostgreSQL a column is a Date when the connection lists
// its source table and column as a date column, which needs m_streamConnection, set by run. A name
// is upper-cased only when it is wholly lower case, so "total" becomes "TOTAL" while a quoted
// "Total" stays.
void Query::buildFields() {
    m_fields.clear();
    const QSqlRecord rec = m_query->record();
    sqlite3_stmt* stmt = nullptr;
    PGresult* pg = nullptr;
    const QVariant h = m_query->result()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
        stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    if (h.isValid() &&
        (qstrcmp(h.typeName(), "PGresult*") == 0 || qstrcmp(h.typeName(), "pg_result*") == 0))
        pg = *static_cast<PGresult* const*>(h.constData());
    for (int i = 0; i < rec.count(); ++i) {
        // A column without a declared type (an expression) takes the type of
        // its first value.
        FieldType type = typeFromMeta(rec.field(i).metaType().id());
        bool declared = false;
        if (stmt) {
            const char* text = sqlite3_column_decltype(stmt, i);
            if (text) {
                type = typeFromDeclared(QByteArray(text), type);
                declared = true;
            }
        }
        if (pg && m_streamConnection &&
            m_streamConnection->isDateColumn(PQftable(pg, i), PQftablecol(pg, i)))
            type = FieldType::Date;
        QString name = rec.fieldName(i);
        // PostgreSQL folds unquoted names to lower case where Oracle folds them to upper.
        if (pg && name == name.toLower())
            name = name.toUpper();
        // The server types every result column, expressions too.
        m_fields.push_back(std::make_unique<Field>(this, i, name, type, declared || pg));
    }
}

void Query::setUniDirectional(bool value) {
    // The mode must be set while the query is closed.
    if (m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_uniDirectional = value;
}

void Query::open() {
    if (m_active)
        return;
    run(true);
    m_active = true;
    m_fetched = 0;
    m_allFetched = false;
    m_local.clear();
    // Fields must exist before the first row is read: seekBufferedRow copies fieldCount() values
    // per row and would otherwise store empty rows.
    buildFields();
    m_database->attachDataset(this);
    m_row = 0;
    // Reading row 0 here is what tells whether the result is empty.
    m_empty = !seekRow(0);
    m_eof = m_empty;
    m_bof = true;
    if (m_empty)
        m_row = -1;
    Q_EMIT opened();
    if (afterOpen)
        afterOpen(this);
}

void Query::execSql() {
    // Nothing is kept from the run; the query stays closed.
    close();
    run(false);
}

void Query::stopStreaming() {
    // The connection's slot is cleared only while it still points at this query, so another
    // query's registration is never undone.
    if (m_streamConnection && m_streamConnection->streamingQuery() == this)
        m_streamConnection->setStreamingQuery(nullptr);
    m_streamConnection = nullptr;
}

// A one-way query buffers every remaining row as well, and the call to seekBufferedRow passes
// keepAll so that none are dropped.
void Query::bufferRemainingRows() {
    // Every row not reached is kept, one-way or not: the result is about to go.
    if (m_active && m_buffered)
        seekBufferedRow(std::numeric_limits<int>::max(), true);
    stopStreaming();
}

// Reads forward until row is in the buffer or the result ends. A one-way reading clears the buffer
// before each new row, so m_rows holds just that row and m_rowsBase its index. Example: after
// reading rows 0 and 1, m_rows holds row 1 with base 1, and asking for row 0 throws. At the end
// the stream is released and any driver error is raised. A row already read returns at once.
bool Query::seekBufferedRow(int row, bool keepAll) {
    // One way: every row before the last one read is gone.
    if (m_uniDirectional && row < m_rowsBase)
        throw EDatabaseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    while (row >= m_fetched && !m_allFetched && m_query) {
        if (m_query->next()) {
            // A one-way reading keeps only the row it stands on.
            if (m_uniDirectional && !keepAll && !m_rows.empty()) {
                m_rows.clear();
                m_rowsBase = m_fetched;
            }
            QVariantList values;
            const int n = fieldCount();
            values.reserve(n);
            for (int c = 0; c < n; ++c)
                values.append(m_query->value(c));
            m_rows.push_back(std::move(values));
            ++m_fetched;
            continue;
        }
        m_allFetched = true;
        const QSqlError error = m_query->lastError();
        stopStreaming();
        if (error.isValid())
            throw EDatabaseError(errorText(error));
    }
    return row < m_fetched;
}

// stopStreaming comes first so this query is not the "other" found below; the other query must
// buffer before m_query.reset releases this statement. Local values, fields and counters are all
// dropped, and the callback runs after the closed signal.
void Query::close() {
    if (!m_active)
        return;
    m_active = false;
    stopStreaming();
    // Releasing a prepared statement is a statement too: a result another
    // query is still reading would be lost.
    if (m_query && m_database)
        if (Connection* c = m_database->connection())
            if (Query* other = c->streamingQuery(); other && other != this)
                other->bufferRemainingRows();
    m_query.reset();
    m_rows.clear();
    m_rowsBase = 0;
    m_buffered = false;
    m_fields.clear();
    m_local.clear();
    m_eof = m_bof = true;
    m_empty = true;
    m_row = -1;
    m_fetched = 0;
    m_allFetched = false;
    if (m_database)
        m_database->detachDataset(this);
    m_database.clear();
    Q_EMIT closed();
    if (afterClose)
        afterClose(this);
}

// For SQLite, m_fetched is the highest row reached plus one, not a count of stored rows. A one-way
// query may still seek the last row reached, but nothing before it. Example: seek(1000) on a
// 40-row result fails; last() lands on row 39, so m_fetched becomes 40 and the end is marked.
bool Query::seekRow(int row) {
    if (row < 0)
        return false;
    if (m_buffered)
        return seekBufferedRow(row);
    if (!m_query)
        return false;
    if (m_query->at() == row)
        return true;
    // One way: every row before the last one read is gone.
    if (m_uniDirectional && row < m_fetched - 1)
        throw EDatabaseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    if (m_allFetched && row >= m_fetched)
        return false;
    const bool ok = m_query->seek(row);
    if (ok) {
        if (row + 1 > m_fetched)
            m_fetched = row + 1;
        return true;
    }
    if (m_query->lastError().isValid())
        throw EDatabaseError(errorText(m_query->lastError()));
    if (row >= m_fetched) {
        // A jump past the end has read every row; count them so the rows
        // before the end stay reachable.
        if (!m_uniDirectional)
            m_fetched = m_query->last() ? m_query->at() + 1 : 0;
        m_allFetched = true;
    }
    return false;
}

bool Query::isEmpty() const {
    return !m_active || m_empty;
}

void Query::first() {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    m_bof = true;
    // No row is read; values are fetched when asked for.
    m_eof = m_empty;
    m_row = m_empty ? -1 : 0;
    Q_EMIT rowChanged(m_row);
}

void Query::next() {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_eof)
        return;
    // At the end m_row stays on the last row and only m_eof is set.
    if (seekRow(m_row + 1)) {
        ++m_row;
        m_bof = false;
        Q_EMIT rowChanged(m_row);
    } else {
        m_eof = true;
    }
}

void Query::prior() {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // Going back needs no fetch: the row is buffered or the SQLite result can seek back to it.
    if (m_row > 0) {
        --m_row;
        m_eof = false;
        Q_EMIT rowChanged(m_row);
    } else {
        m_bof = true;
    }
}

void Query::last() {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // Fetches every row. Example: one row gives m_row 0 with both bof and eof true; none gives
    // m_row -1.
    const int count = recordCount();
    m_row = count - 1;
    m_eof = true;
    m_bof = count <= 1;
    Q_EMIT rowChanged(m_row);
}

int Query::recordCount() {
    if (!m_active)
        return 0;
    while (!m_allFetched) {
        // Step in pages so a failing row raises its error here.
        if (!seekRow(m_fetched))
            break;
    }
    return m_fetched;
}

// A bookmark is a row index; it is valid when it can be fetched, which may read rows up to it.
void Query::gotoBookmark(Bookmark bookmark) {
    if (!bookmarkValid(bookmark))
        throw EDatabaseError(QStringLiteral("Record not found"));
    m_row = bookmark;
    m_eof = false;
    m_bof = false;
    Q_EMIT rowChanged(m_row);
}

bool Query::bookmarkValid(Bookmark bookmark) {
    return m_active && bookmark >= 0 && fetchTo(bookmark);
}

Field* Query::findField(const QString& name) const {
    // The first field whose name matches, ignoring case, wins.
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* Query::fieldByName(const QString& name) const {
    if (Field* f = findField(name))
        return f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

bool Query::fetchTo(int row) {
    return seekRow(row);
}

// Local values take precedence and are returned even for rows or columns outside the result.
// Otherwise the row is fetched; a buffered row sits at row - m_rowsBase, while a SQLite row is
// read where seekRow left the query.
QVariant Query::valueAt(int row, int column) {
    auto it = m_local.constFind(localKey(row, column));
    if (it != m_local.constEnd())
        return it.value();
    if (column < 0 || column >= fieldCount() || !seekRow(row))
        return QVariant();
    if (m_buffered)
        return m_rows[static_cast<size_t>(row - m_rowsBase)][column];
    return m_query->value(column);
}

QVariant Query::currentValue(int column) {
    // A closed query or one with no current row gives a null value.
    if (!m_active || m_row < 0)
        return QVariant();
    return valueAt(m_row, column);
}

void Query::setLocalValue(int column, const QVariant& value) {
    if (!m_active || m_row < 0)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    setLocalValueAt(m_row, column, value);
}

// No check of row or column here; the value lasts until close or open clears m_local.
void Query::setLocalValueAt(int row, int column, const QVariant& value) {
    m_local.insert(localKey(row, column), value);
    Q_EMIT localValueChanged(row, column);
}

// The query stays active on m_rows after the statement and database are let go. SQLite rows are
// copied by seeking from 0 until a seek fails, which a one-way query cannot do because earlier
// rows are gone. A PostgreSQL buffer only reads its rest, keeping every row. m_fetched then counts
// stored rows.
void Query::keepRowsOnly() {
    if (!m_active)
        return;
    if (!m_buffered) {
        if (m_uniDirectional)
            throw EDatabaseError(
                QStringLiteral("Operation not allowed on a unidirectional dataset"));
        std::vector<QVariantList> rows;
        const int n = fieldCount();
        for (int r = 0; seekRow(r); ++r) {
            QVariantList values;
            values.reserve(n);
            for (int c = 0; c < n; ++c)
                values.append(m_query->value(c));
            rows.push_back(std::move(values));
        }
        m_rows = std::move(rows);
        m_fetched = static_cast<int>(m_rows.size());
        m_buffered = true;
    } else {
        seekBufferedRow(std::numeric_limits<int>::max(), true);
    }
    m_allFetched = true;
    stopStreaming();
    // Releasing the statement is a statement too: a result another query is
    // still reading would be lost.
    if (m_database)
        if (Connection* c = m_database->connection())
            if (Query* other = c->streamingQuery(); other && other != this)
                other->bufferRemainingRows();
    m_query.reset();
    if (m_database)
        m_database->detachDataset(this);
    m_database.clear();
}

} // namespace karve::db
