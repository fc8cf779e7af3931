#pragma once

#include <QByteArray>

namespace karve::reports {

class ComparativeStatement;

// The comparative statement as the command line writes it.
class ComparativeExport {
public:
    // {"periods": [...], "total": {...}, "lines": [...]}: each period (and the
    // total) with "from", "to" and the six queries' rows keyed by query name;
    // each line with its caption, values and analysis, null where empty.
    static QByteArray json(const ComparativeStatement& statement);
    // The lines: caption, one value per column, then the vertical analysis of
    // every column and the horizontal analysis of every compared column.
    static QByteArray csv(const ComparativeStatement& statement);
};

} // namespace karve::reports
