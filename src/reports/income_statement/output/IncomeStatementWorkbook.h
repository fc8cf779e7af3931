#pragma once

#include "IncomeStatementHeader.h"

#include <QString>

namespace karve::xlsx {
class XlsStyledBook;
}

namespace karve::reports {

class ComparativeStatement;

// The statement as a workbook: a sheet of the statement's lines under the
// parameter block (one value column per period and, for a comparison, the
// vertical and horizontal analysis), and a sheet of the product-group table.
class IncomeStatementWorkbook {
public:
    struct Options {
        IncomeStatementHeader header;
        bool bankMovements = false;
        bool costObjects = false;
    };

    static void build(xlsx::XlsStyledBook& book, const ComparativeStatement& statement,
                      const Options& options);
    // Throws karve::Exception when the file cannot be written.
    static void write(const QString& path, const ComparativeStatement& statement,
                      const Options& options);

    // Number formats of the sheet: the report's formats, negatives with a sign.
    static const QString kMoney;
    static const QString kWeight;
    static const QString kQuantity;
    static const QString kPercent;
};

} // namespace karve::reports
