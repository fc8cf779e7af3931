/*
 * Reads an .xlsx file by asking the unzip command for single members and parsing their XML. The
 * constructor reads the sheet names, then the styles' number formats, then the shared strings, and
 * only then each sheet, because cells resolve their style index and shared string index against
 * those earlier lists. A failure is recorded in m_error and stops the reading of further sheets.
 * Accessors use value() lookups, so an unread sheet gives an empty Cell, row 0 and width 0.
 */
#include "XlsxReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace karve::test {

namespace {
// Built-in number formats a writer may refer to by id alone.
QString builtinFormat(int id) {
    // Id 0 maps to the empty general format. Ids without an entry come back as '#' plus the id,
    // for example 4 gives "#4", so a test can still tell them apart.
    switch (id) {
    case 0:
        return QString();
    case 14:
        return QStringLiteral("mm-dd-yy");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    default:
        return QStringLiteral("#%1").arg(id);
    }
}
} // namespace

XlsxReader::XlsxReader(const QString& path) : m_path(path) {
    const QByteArray workbook = member(QStringLiteral("xl/workbook.xml"));
    // Without a workbook nothing else is read, and sheetNames stays empty.
    if (!ok())
        return;
    QXmlStreamReader xml(workbook);
    // Sheet names are kept in workbook order, and that order later picks the sheet files.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("sheet"))
            m_sheets << xml.attributes().value(QLatin1String("name")).toString();
    }
    readStyles();
    readSharedStrings();
    for (int i = 0; i < m_sheets.size() && ok(); ++i)
        readSheet(i);
}

QByteArray XlsxReader::member(const QString& name) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), m_path, name});
    // unzip -p writes the member to standard output. If it does not finish within 30 seconds or
    // exits non-zero, as it does for a missing member, the error is recorded and an empty array is
    // returned.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
        m_error = QStringLiteral("unzip %1 %2: %3")
                      .arg(m_path, name, QString::fromLocal8Bit(unzip.readAllStandardError()));
        return {};
    }
    return unzip.readAllStandardOutput();
}

void XlsxReader::readStyles() {
    const QByteArray styles = member(QStringLiteral("xl/styles.xml"));
    if (!ok())
        return;
    // Custom numFmt entries are collected first. numFmts comes before cellXfs in styles.xml, so
    // each xf can look up its id.
    QHash<int, QString> custom;
    QXmlStreamReader xml(styles);
    // Only xf entries inside cellXfs are counted, so the xf entries of cellStyleXfs do not shift
    // the indexes that cells refer to.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("numFmt"))
                custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                              xml.attributes().value(QLatin1String("formatCode")).toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // A custom format wins over a built-in one with the same id. The position in the
                // list is the style index that a cell's s attribute names.
                m_styleFormats << custom.value(id, builtinFormat(id));
            }
        } else if (token == QXmlStreamReader::EndElement &&
                   xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
}

void XlsxReader::readSharedStrings() {
    // Absent when every string is written inline.
    QProcess probe;
    // Listing the archive first tells an absent member apart from a failed read, so a workbook
    // that writes all strings inline stays ok().
    probe.start(QStringLiteral("unzip"), {QStringLiteral("-l"), m_path});
    probe.waitForFinished(30000);
    if (!probe.readAllStandardOutput().contains("xl/sharedStrings.xml"))
        return;
    const QByteArray shared = member(QStringLiteral("xl/sharedStrings.xml"));
    QXmlStreamReader xml(shared);
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (token == QXmlStreamReader::StartElement && inItem &&
                   xml.name() == QLatin1String("t")) {
            // Every t inside one si is joined, so rich text split into runs comes back as a single
            // string.
            current += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("si")) {
            m_shared << current;
            inItem = false;
        }
    }
}

void XlsxReader::readSheet(int index) {
    // The i-th sheet of the workbook is read from sheet<i+1>.xml.
    const QByteArray data = member(QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1));
    QHash<QString, Cell> cells;
    QMap<int, double> widths;
    int lastRow = 0;
    static const QRegularExpression rowOf(QStringLiteral("(\\d+)$"));
    QXmlStreamReader xml(data);
    QString ref;
    Cell cell;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("col")) {
                const int min = a.value(QLatin1String("min")).toInt();
                const int max = a.value(QLatin1String("max")).toInt();
                // min and max are 1-based and inclusive, while widths are stored 0-based. For
                // example, min=2 max=3 width=12 sets columns 1 and 2 to 12.
                for (int c = min; c <= max; ++c)
                    widths.insert(c - 1, a.value(QLatin1String("width")).toDouble());
            } else if (xml.name() == QLatin1String("c")) {
                ref = a.value(QLatin1String("r")).toString();
                const QString t = a.value(QLatin1String("t")).toString();
                cell = Cell{};
                // A missing t or t=n means a number, and s marks a shared string index. Every
                // other kind is stored as text.
                cell.type = t.isEmpty() || t == QLatin1String("n") ? QStringLiteral("n")
                                                                   : QStringLiteral("text");
                const int style = a.value(QLatin1String("s")).toInt();
                // A missing s attribute reads as 0, the first cellXfs entry. An index past the end
                // of the list gives the general format.
                cell.format = style < m_styleFormats.size() ? m_styleFormats.at(style) : QString();
                cell.value.clear();
                if (t == QLatin1String("s"))
                    cell.type = QStringLiteral("shared");
            } else if (xml.name() == QLatin1String("f")) {
                cell.formula = true;
            } else if (xml.name() == QLatin1String("v")) {
                cell.value = xml.readElementText();
            } else if (xml.name() == QLatin1String("t")) {
                // Inline strings carry their text in t elements, which are appended in order.
                cell.value += xml.readElementText();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
            // Shared cells hold an index in v until this point. An index outside m_shared yields
            // an empty string.
            if (cell.type == QLatin1String("shared")) {
                cell.type = QStringLiteral("text");
                cell.value = m_shared.value(cell.value.toInt());
            }
            cells.insert(ref, cell);
            const auto m = rowOf.match(ref);
            // The row number is the trailing digits of the reference, for example "B3" gives 3.
            lastRow = std::max(lastRow, m.captured(1).toInt());
        }
    }
    // A parse error is recorded, but the cells read so far are still appended, so the per-sheet
    // lists stay aligned with m_sheets.
    if (xml.hasError())
        m_error = QStringLiteral("sheet %1: %2").arg(index + 1).arg(xml.errorString());
    m_cells << cells;
    m_lastRow << lastRow;
    m_widths << widths;
}

XlsxReader::Cell XlsxReader::cell(int sheet, const QString& ref) const {
    return m_cells.value(sheet).value(ref);
}

int XlsxReader::lastRow(int sheet) const {
    return m_lastRow.value(sheet);
}

double XlsxReader::columnWidth(int sheet, int column) const {
    return m_widths.value(sheet).value(column);
}

} // namespace karve::test
