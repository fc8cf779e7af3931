#pragma once

#include "IncomeStatementHeader.h"

#include <QImage>
#include <functional>
#include <memory>

namespace karve {
class MemoryPipeline;
class Report;
} // namespace karve

namespace karve::reports {

class ComparativeStatement;

// The printed comparative statement: the statement's page and header, then
// the lines with one column per period. A split shows each period, the whole
// period and its vertical analysis; a comparison with the year before shows
// each period's value and vertical analysis and the change between them.
// Columns that do not fit across the page continue on further pages, the line
// captions repeated.
class ComparativeReport {
public:
    // Value columns across one page.
    static constexpr int kColumnsPerPage = 8;

    explicit ComparativeReport(const ComparativeStatement& statement);
    ~ComparativeReport();

    karve::Report& report();

    // The header's parameters and the two printed check boxes.
    void setHeader(const IncomeStatementHeader& header, bool movimentacaoBancaria,
                   bool quebrarObjetoCusto);
    std::function<std::unique_ptr<QImage>()> logoProvider;

private:
    void build();
    void fillRows();
    // A line's figure in one of the statement's columns, as the preview names it.
    QString figureInColumn(const QString& figure, int column) const;

    const ComparativeStatement& m_statement;
    std::unique_ptr<karve::Report> m_report;
    std::unique_ptr<karve::MemoryPipeline> m_pipeline;
    IncomeStatementHeader m_header;
};

} // namespace karve::reports
