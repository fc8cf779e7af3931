#pragma once

#include "DetailFigure.h"
#include "DetailRowSource.h"
#include "DetailSource.h"
#include "IncomeStatementParameters.h"
#include "ParamList.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace karve::db {
class ConnectionInterrupt;
}

namespace karve::reports {

// A figure's documents as the detail window reads them: the statement's
// detail rows, with the figure, its period and the options in force above.
class StatementDetailSource : public printing::DetailSource {
public:
    // language: 1 Portuguese, 2 Spanish, 3 English (the captions and the
    // header's labels).
    StatementDetailSource(std::unique_ptr<DetailRowSource> rows, int language);
    // Opened by open(), on the thread that reads it, on a connection made
    // with this driver and these parameters (the window's Data_Base's).
    StatementDetailSource(const QString& driver, const db::ParamList& connectionParams,
                          const IncomeStatementParameters& params, const DetailFigure& figure,
                          int language);
    ~StatementDetailSource() override;

    void open() override;
    void interrupt() override;

    QStringList header() const override;
    QList<printing::DetailColumn> columns() const override;
    QList<QVariantList> fetch(int maxRows) override;
    bool atEnd() const override;
    int sumColumn() const override;
    double sum() const override;
    // The rows of the detail (0 before open()).
    qint64 rowCount() const { return m_rows ? m_rows->rowCount() : 0; }

    // A figure as the printed statement names it: the command line's name,
    // with "@period=N" or "@period=total" in a comparative statement.
    // Throws karve::Exception (in Portuguese) for a name without a detail.
    static DetailFigure figureOf(const QString& key);

    // The header's label for an option, in the language (1, 2, 3).
    static QString optionLabel(const QString& portuguese, int language);

private:
    std::unique_ptr<DetailRowSource> m_rows;
    int m_language;
    QString m_driver;
    db::ParamList m_connectionParams;
    IncomeStatementParameters m_params;
    DetailFigure m_figure;
    std::mutex m_interruptMutex;
    std::shared_ptr<db::ConnectionInterrupt> m_interrupt;
    std::atomic<bool> m_interrupted{false};
};

} // namespace karve::reports
