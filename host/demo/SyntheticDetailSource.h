#pragma once

#include "DetailSource.h"

namespace karve::host {

// A detail of made-up documents for one figure, as many rows as asked, the
// same on every run: entry notes (each with items to drill into), billing
// notes and returns (negative). Stands in for the statement's reading side
// in the detail demo, the detail window's tests and its benchmark. Counts
// what it was asked for, and can fail on a given row.
class SyntheticDetailSource : public printing::DetailSource {
public:
    SyntheticDetailSource(const QString& figure, int rows);

    QStringList header() const override;
    QList<printing::DetailColumn> columns() const override;
    QList<QVariantList> fetch(int maxRows) override;
    bool atEnd() const override { return m_next >= m_rows; }
    int sumColumn() const override { return kValueColumn; }
    double sum() const override { return m_sum; }
    bool canDrill(const QVariantList& row) const override;
    std::unique_ptr<printing::DetailSource> drill(const QVariantList& row) override;

    // The value of row i (0-based), and the whole row.
    static double valueOf(int i);
    QVariantList row(int i) const;
    // Rows handed out so far, and calls of fetch.
    int served() const { return m_next; }
    int fetches() const { return m_fetches; }
    // fetch throws karve::Exception once it reaches this row (-1: never).
    void setFailAt(int row) { m_failAt = row; }

    static constexpr int kDocumentColumn = 3;
    static constexpr int kNumberColumn = 4;
    static constexpr int kValueColumn = 9;

private:
    QString m_figure;
    int m_rows;
    int m_next = 0;
    int m_fetches = 0;
    int m_failAt = -1;
    double m_sum = 0;
    // Items of one entry note (drill): its number, or 0 for the top detail.
    int m_note = 0;
};

} // namespace karve::host
