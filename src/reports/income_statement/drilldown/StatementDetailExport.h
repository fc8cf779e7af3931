#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace karve::reports {

class DetailRowSource;

// A figure's detail written to a file the user names, streamed from its
// source (rows are read as they are written, none kept) through the
// program's output rules: a regular file is replaced only when complete,
// standard output ("-"), a pipe or a device get the bytes as they come.
// Reads the source from where it stands to its end. Throws karve::Exception.
class StatementDetailExport {
public:
    // {"figure": {what, caption, period, from, to, base_date, value},
    //  "options": {...}, "rows": [{column: value, ...}, ...], "sum": ...}.
    // value is the printed figure when given, else the detail's sum.
    static void json(DetailRowSource& source, const QString& path,
                     std::optional<double> figureValue = std::nullopt);
    // A line of column names, one line per row, a foot line "Total" with the sums.
    static void csv(DetailRowSource& source, const QString& path);
    // The figure, its period and options above the columns (numbers as
    // numbers, days as dates), the rows and the foot line with the sums;
    // captions in the given language (1 Portuguese, 2 Spanish, 3 English).
    static void workbook(DetailRowSource& source, const QString& path, int language = 1);

    // The statement's header as option lines: Portuguese labels and values.
    static QList<std::pair<QString, QString>> optionLines(const DetailRowSource& source);

    // "1", "total" or empty for a single run.
    static QString periodText(const DetailRowSource& source);
};

} // namespace karve::reports
