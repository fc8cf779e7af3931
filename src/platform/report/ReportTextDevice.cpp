/*
 * Writes a ReportDocument out as plain text. Each page gives one header line, then one indented
 * line per drawing item with its geometry in millimetres to three decimals. Text items add their
 * alignment, font, colour and escaped text. writeFile saves the result as UTF-8.
 */
#include "ReportTextDevice.h"

#include "Exception.h"
#include "ReportDocument.h"

#include <QFile>
#include <QTextStream>

namespace karve {

namespace {

QString mm(double v) {
    // Values below half a thousandth become zero, so -0.0002 prints as 0.000 rather than -0.000.
    if (std::abs(v) < 0.0005)
        v = 0;
    return QString::number(v, 'f', 3);
}

QString quoted(QString text) {
    // Backslashes are escaped first so the ones added for quotes and newlines are not doubled. For
    // example, a"b becomes "a\"b".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString colour(QRgb rgb) {
    // A fully transparent colour prints as none; any other prints as #rrggbb with its alpha
    // dropped.
    if (qAlpha(rgb) == 0)
        return QStringLiteral("none");
    return QColor::fromRgba(rgb).name(QColor::HexRgb);
}

QString alignName(quint16 a) {
    // Right takes precedence over centre; anything else prints as L.
    if (a & Qt::AlignRight)
        return QStringLiteral("R");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("C");
    return QStringLiteral("L");
}

QString fontName(const ReportFontStyle& f) {
    QString style;
    if (f.bold)
        style += QLatin1Char('B');
    if (f.italic)
        style += QLatin1Char('I');
    if (f.underline)
        style += QLatin1Char('U');
    // Arial at 10 points, bold and italic, prints as Arial/10/BI; with no style it prints as
    // Arial/10.
    return QStringLiteral("%1/%2%3").arg(f.family, QString::number(f.pointSize),
                                         style.isEmpty() ? QString() : QLatin1Char('/') + style);
}

} // namespace

QString ReportTextDevice::toText(const ReportDocument& document) {
    QString out;
    QTextStream s(&out);
    for (int p = 0; p < document.pageCount(); ++p) {
        const ReportPage& page = document.page(p);
        s << "page " << (p + 1) << '/' << document.pageCount() << ' ' << mm(page.widthMm) << 'x'
          << mm(page.heightMm) << '\n';
        for (const ReportDrawItem& item : page.items) {
            const QRectF& r = item.rect;
            switch (item.kind) {
            case ReportDrawItem::Kind::Text:
                s << "  text " << mm(r.left()) << ' ' << mm(r.top()) << ' ' << mm(r.width()) << ' '
                  << mm(r.height()) << ' ' << alignName(item.alignment) << ' '
                  << fontName(document.font(item.font));
                // The colour is written only when it differs from opaque black.
                if (item.color != 0xff000000)
                    s << ' ' << colour(item.color);
                s << ' ' << quoted(item.text) << '\n';
                break;
            case ReportDrawItem::Kind::Line:
                // A line is written as its two end points rather than as a size.
                s << "  line " << mm(r.left()) << ' ' << mm(r.top()) << ' ' << mm(r.right()) << ' '
                  << mm(r.bottom()) << ' ' << QString::number(item.penPoints, 'f', 2) << "pt\n";
                break;
            case ReportDrawItem::Kind::Rect:
                s << "  rect " << mm(r.left()) << ' ' << mm(r.top()) << ' ' << mm(r.width()) << ' '
                  << mm(r.height()) << " fill=" << colour(item.fill)
                  << " pen=" << QString::number(item.penPoints, 'f', 2) << "pt\n";
                break;
            case ReportDrawItem::Kind::Image: {
                const QImage& img = document.image(item.image);
                s << "  image " << mm(r.left()) << ' ' << mm(r.top()) << ' ' << mm(r.width()) << ' '
                  << mm(r.height()) << ' ' << img.width() << 'x' << img.height() << '\n';
                break;
            }
            case ReportDrawItem::Kind::CheckBox:
                // A check box line gives its position and width but no height.
                s << "  check " << mm(r.left()) << ' ' << mm(r.top()) << ' ' << mm(r.width()) << ' '
                  << (item.checked ? "on" : "off") << '\n';
                break;
            }
        }
    }
    return out;
}

void ReportTextDevice::writeFile(const ReportDocument& document, const QString& fileName) {
    QFile f(fileName);
    // Truncate replaces an existing file, and a file that cannot be opened throws with its name.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName));
    f.write(toText(document).toUtf8());
}

} // namespace karve
