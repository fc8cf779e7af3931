#pragma once

#include "ComparativePeriods.h"
#include "DetailFigure.h"
#include "IncomeStatementParameters.h"

#include <QString>
#include <QStringList>
#include <optional>

class QTextStream;

namespace karve::reports {

class IncomeStatementData;

// The income-statement command line: reads the options, runs the six
// queries on a stand-in database and writes their rows as JSON or CSV, or the
// printed statement as PDF.
class IncomeStatementCommand {
public:
    enum ExitCode { Ok = 0, ServerError = 1, BadInput = 2, NoData = 3 };

    // arguments without the program name; messages go to err, --help to out
    // (standard output when none is given).
    int run(const QStringList& arguments, QTextStream& err, QTextStream* out = nullptr);

    static QString usage();

private:
    // Throws UsageError (a karve::Exception) for bad input.
    void parse(const QStringList& arguments);
    QList<qint64> activeWarehouses() const;
    QByteArray render(const IncomeStatementData& data) const;
    // The statement laid out as the window prints it, as a PDF file's bytes.
    QByteArray pdf(IncomeStatementData& data) const;
    // Several periods side by side (--periods, --compare), and the workbook of
    // any run; writes the chosen format. Returns the exit code.
    int writeComparative() const;
    // The documents behind one figure (--detail): the statement is run to
    // find the figure, then its detail written. Returns the exit code.
    int writeDetail(QTextStream& err) const;

    QString m_database;
    QString m_format = QStringLiteral("json");
    QString m_output;
    bool m_haveWarehouses = false;
    bool m_help = false;
    bool m_baseDateGiven = false;
    PeriodSplit m_split = PeriodSplit::None;
    std::optional<DetailFigure> m_detail;
    std::optional<DetailPeriod> m_period;
    IncomeStatementParameters m_params;
};

} // namespace karve::reports
