#pragma once

#include "IncomeStatementParameters.h"

#include <QString>
#include <QStringList>

class QTextStream;

namespace karve::reports {

class IncomeStatementData;

// The income-statement command line: reads the options, runs the six
// queries on a stand-in database and writes their rows as JSON or CSV.
class IncomeStatementCommand {
public:
    enum ExitCode { Ok = 0, ServerError = 1, BadInput = 2 };

    // arguments without the program name; messages go to err.
    int run(const QStringList& arguments, QTextStream& err);

private:
    // Throws UsageError (a karve::Exception) for bad input.
    void parse(const QStringList& arguments);
    QList<qint64> activeWarehouses() const;
    QByteArray render(const IncomeStatementData& data) const;

    QString m_database;
    QString m_format = QStringLiteral("json");
    QString m_output;
    bool m_haveWarehouses = false;
    IncomeStatementParameters m_params;
};

} // namespace karve::reports
