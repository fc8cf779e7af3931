#pragma once

#include "Field.h"
#include "Param.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace karve::db {

class Connection;
struct PositionalSql;
class Database;
class Session;

// A query on a database component named by alias: SQL text as lines, named
// parameters (matched without regard to case), navigation, bookmarks and
// fields. Rows are fetched as they are reached, so a huge result opens at once.
class Query : public QObject {
    Q_OBJECT
public:
    using Bookmark = int;

    explicit Query(QObject* parent = nullptr, Session* session = nullptr);
    ~Query() override;

    QString databaseName() const { return m_alias; }
    void setDatabaseName(const QString& alias) { m_alias = alias; }

    // Changing the text closes the query and rebuilds the parameter list;
    // parameters whose names survive keep their values.
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSqlText(const QString& text);
    void clearSql() { setSql({}); }
    void addSql(const QString& line);
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    int paramCount() const { return static_cast<int>(m_params.size()); }
    Param& param(int i) { return m_params[static_cast<size_t>(i)]; }
    const Param& param(int i) const { return m_params[static_cast<size_t>(i)]; }
    Param* findParam(const QString& name);
    // Throws EDatabaseError for a name the statement does not hold.
    Param& paramByName(const QString& name);

    // A one-way query reads each row once and keeps none: navigation goes
    // forward only (first() only before the second row), for results too big
    // to hold. Set before opening.
    bool uniDirectional() const { return m_uniDirectional; }
    void setUniDirectional(bool value);

    void open();
    void execSql();
    void close();
    bool active() const { return m_active; }

    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    int recNo() const { return m_active && !isEmpty() ? m_row + 1 : 0; }
    int recordCount(); // fetches every row
    Bookmark bookmark() const { return m_row; }
    void gotoBookmark(Bookmark bookmark);
    bool bookmarkValid(Bookmark bookmark);

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field* field(int i) const { return m_fields[static_cast<size_t>(i)].get(); }
    Field* findField(const QString& name) const;
    Field* fieldByName(const QString& name) const; // throws EDatabaseError

    // Row access for grids; fetches up to the row asked for.
    bool fetchTo(int row);
    int fetchedRows() const { return m_fetched; }
    bool allFetched() const { return m_allFetched; }
    QVariant valueAt(int row, int column);
    QVariant currentValue(int column);
    void setLocalValue(int column, const QVariant& value);
    void setLocalValueAt(int row, int column, const QVariant& value);
    bool hasLocalValues() const { return !m_local.isEmpty(); }

    // Reads the rows not yet reached into the query's own buffer, so that the
    // connection can run another statement (PostgreSQL streams one result at a time).
    void bufferRemainingRows();
    // Reads every row into the query's own buffer and lets go of the
    // connection: the query stays open on its rows, which can then be read
    // on another thread, after the connection has closed.
    void keepRowsOnly();

    std::function<void(Query*)> afterOpen;
    std::function<void(Query*)> afterClose;

Q_SIGNALS:
    void opened();
    void closed();
    void rowChanged(int row);
    void localValueChanged(int row, int column);

private:
    Database* resolveDatabase() const;
    void rebuildParams();
    // Runs the statement; the last statement of an adapted block stays in m_query.
    void run(bool wantRows);
    void bindAndExec(QSqlQuery& q, const PositionalSql& positional);
    QString typedParameters(const QString& statement);
    void buildFields();
    bool seekRow(int row);
    bool seekBufferedRow(int row, bool keepAll = false);
    void stopStreaming();
    void invalidateFields();

    Session* m_session;
    QString m_alias = QStringLiteral("Data_Base");
    QStringList m_sql;
    std::vector<Param> m_params;
    QHash<QString, int> m_paramIndex; // folded name -> index in m_params
    std::unique_ptr<QSqlQuery> m_query;
    std::vector<std::unique_ptr<Field>> m_fields;
    QPointer<Database> m_database;
    QHash<qint64, QVariant> m_local; // (row << 16 | column) -> value
    // Rows of a streamed result (PostgreSQL), kept as they are read.
    bool m_buffered = false;
    std::vector<QVariantList> m_rows;
    int m_rowsBase = 0; // the row m_rows starts with (one-way readings drop the rest)
    Connection* m_streamConnection = nullptr;
    bool m_active = false;
    bool m_uniDirectional = false;
    bool m_eof = true;
    bool m_bof = true;
    bool m_allFetched = false;
    bool m_empty = true;
    int m_row = -1;
    int m_fetched = 0;
};

} // namespace karve::db
