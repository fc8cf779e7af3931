#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

namespace karve {

// One mark on a generated page, in millimetres from the page's top left corner.
// Kept small: a long report holds hundreds of thousands of them.
struct ReportDrawItem {
    enum class Kind : quint8 { Text, Line, Rect, Image, CheckBox };
    // Texts that wait for the page number or the page count; `text` then holds
    // a template with %1 (page) and %2 (page count).
    enum class Pending : quint8 { None, PageNumber, PageCount };

    Kind kind = Kind::Text;
    Pending pending = Pending::None;
    bool checked = false;
    quint16 alignment = 0; // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter
    qint32 font = -1;      // index into the document's fonts
    qint32 image = -1;     // index into the document's images
    QRgb color = 0xff000000;
    QRgb fill = 0; // fully transparent: no fill
    float penPoints = 0.f;
    qint32 figure = -1; // index into the document's figure keys; -1: not a figure
    QRectF rect;        // a line runs from rect.topLeft() to rect.bottomRight()
    QString text;
};

} // namespace karve
