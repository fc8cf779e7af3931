#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace karve::db {

// Which result columns of a query in the host's dialect hold dates, told from
// the statement's text and the columns of the tables it reads. Both engines
// hold a date as the host's date-time double, and neither says that an
// expression's value is one: a tool that prints results learns it here
// (a date column, SYSDATE, to_date, trunc/round/add_months/last_day/next_day
// of a date, a date plus or minus days, CASE, NVL, DECODE, COALESCE,
// GREATEST/LEAST, MAX/MIN over dates, a sub-select's date, DATE literals).
class OracleResultTypes {
public:
    // Unknown: nothing tells (a parameter, a routine, a table not known).
    enum class Type { Unknown, Null, Date, Other };

    // The columns of a table named in a FROM list (its name's parts, unquoted
    // ones in lower case), in order, upper case, each with whether it holds
    // dates; empty when the table is not known.
    using Column = QPair<QString, bool>;
    using TableColumns = std::function<QList<Column>(const QStringList& name)>;

    // One type per result column of a SELECT or WITH statement; empty for any
    // other statement, or when the number of columns cannot be told (a "*"
    // over a table not known).
    static QList<Type> columns(const QString& oracleSql, const TableColumns& tableColumns);
};

} // namespace karve::db
