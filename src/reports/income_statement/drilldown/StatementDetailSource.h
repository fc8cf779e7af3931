#pragma once

#include "DetailFigure.h"
#include "DetailRowSource.h"
#include "DetailSource.h"

#include <memory>

namespace karve::reports {

// A figure's documents as the detail window reads them: the statement's
// detail rows, with the figure, its period and the options in force above.
class StatementDetailSource : public printing::DetailSource {
public:
    // language: 1 Portuguese, 2 Spanish, 3 English (the captions).
    StatementDetailSource(std::unique_ptr<DetailRowSource> rows, int language);

    QStringList header() const override;
    QList<printing::DetailColumn> columns() const override;
    QList<QVariantList> fetch(int maxRows) override;
    bool atEnd() const override;
    int sumColumn() const override;
    double sum() const override;

    // A figure as the printed statement names it: the command line's name,
    // with "@period=N" or "@period=total" in a comparative statement.
    // Throws karve::Exception (in Portuguese) for a name without a detail.
    static DetailFigure figureOf(const QString& key);

private:
    std::unique_ptr<DetailRowSource> m_rows;
    int m_language;
};

} // namespace karve::reports
