#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace karve::printing {

// One column of a detail list: its caption and how its values are shown,
// sorted and exported.
struct DetailColumn {
    enum class Kind { Text, Number, Integer, Date };
    QString caption;
    Kind kind = Kind::Text;
    int decimals = 2; // Number
};

// The rows behind one figure, read a few at a time as the detail window's
// grid scrolls or an export writes them. Its functions may throw
// karve::Exception; the window reports it and stops reading. A source is
// used on one thread (the one that opens it), except interrupt() and
// canDrill().
class DetailSource {
public:
    virtual ~DetailSource();

    // Reads what must be known before the first rows (a connection, the
    // sums); called once, before anything else but interrupt().
    virtual void open();
    // From any thread, at any time after the source is made: the statement
    // running now (or the next one) fails, and nothing more is read.
    virtual void interrupt();

    // What the rows explain, one line each: the figure, its period and the
    // options in force. The first line is the window's title.
    virtual QStringList header() const = 0;
    virtual QList<DetailColumn> columns() const = 0;
    // The next rows, at most maxRows, one value per column: a number, a date
    // (QDate, or the host's date-time double) or a text; null where there is
    // none. Fewer rows only at the end.
    virtual QList<QVariantList> fetch(int maxRows) = 0;
    virtual bool atEnd() const = 0;
    // The column whose values add up to the figure (-1: none), and that sum
    // (the figure itself, known before every row is read).
    virtual int sumColumn() const = 0;
    virtual double sum() const = 0;
    // Where a row has documents of its own (an entry note's items), their
    // rows; the row is given as the window keeps it (numbers as doubles,
    // dates as QDate). Null where there is nothing further. canDrill answers
    // from the row alone, from any thread.
    virtual bool canDrill(const QVariantList& row) const;
    virtual std::unique_ptr<DetailSource> drill(const QVariantList& row);
};

} // namespace karve::printing

Q_DECLARE_METATYPE(karve::printing::DetailColumn)
