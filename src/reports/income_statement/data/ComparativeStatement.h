#pragma once

#include "ComparativePeriods.h"
#include "IncomeStatementFigures.h"
#include "IncomeStatementParameters.h"

#include <QList>
#include <QString>
#include <optional>

namespace karve::reports {

// One line of the comparative statement: a value per column and its analysis.
struct ComparativeLine {
    enum class Kind {
        Figure,     // a plain line of the statement
        Result,     // a result line (gross profit, updated, net), printed bold
        CostObject, // a cost object's sum of its expense accounts
        Expense,    // one expense account
        ExpenseTotal
    };
    Kind kind = Kind::Figure;
    QString caption;
    // The figure's name (StatementFigureKey) when the line has documents of
    // its own; empty for results and sums of other lines.
    QString figure;
    QList<double> values;
    // value / sales of the column × 100; empty when the column's sales are 0.
    QList<std::optional<double>> vertical;
    // change from the column before in percent; empty in the first column, in
    // the whole period's column and where the value before is 0.
    QList<std::optional<double>> horizontal;
};

// Several statements side by side: the figures of each column's run and the
// lines with their vertical and horizontal analysis.
class ComparativeStatement {
public:
    // Reads the statement of every column (every parameter as given, only the
    // period differs; with baseDateFollowsPeriod each column's base date is
    // its own end) in one pass over each source, from one snapshot. Writes
    // the value lists once. Throws like a single run.
    void run(const IncomeStatementParameters& params, PeriodSplit split,
             bool baseDateFollowsPeriod = false);

    // Builds the statement from figures already read (the last column being
    // the whole period when withTotal).
    void setFigures(QList<IncomeStatementFigures> columns, PeriodSplit split, bool withTotal);

    PeriodSplit split() const { return m_split; }
    // Every column in print order: the periods, then the whole period.
    const QList<IncomeStatementFigures>& columns() const { return m_columns; }
    bool hasTotal() const { return m_hasTotal; }
    int periodCount() const { return static_cast<int>(m_columns.size()) - (m_hasTotal ? 1 : 0); }
    QString columnCaption(int column) const;
    const QList<ComparativeLine>& lines() const { return m_lines; }

    // The lines of the statement over the columns' figures.
    static QList<ComparativeLine> buildLines(const QList<IncomeStatementFigures>& columns,
                                             bool lastIsTotal);
    // Percent change from before to now; empty when before is 0. A negative
    // base counts by its size, so a loss that shrinks reads as a gain.
    static std::optional<double> change(double before, double now);
    static std::optional<double> share(double value, double sales);

private:
    QList<IncomeStatementFigures> m_columns;
    QList<ComparativeLine> m_lines;
    PeriodSplit m_split = PeriodSplit::None;
    bool m_hasTotal = false;
};

} // namespace karve::reports
