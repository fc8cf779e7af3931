/*
 * setFont here changes only the size, bold and italic, leaving the font's other fields as they
 * were.
 */
#include "ReportText.h"

namespace karve {

void ReportText::setFont(double pointSize, bool bold, bool italic) {
    m_font.pointSize = pointSize;
    m_font.bold = bold;
    m_font.italic = italic;
}

} // namespace karve
