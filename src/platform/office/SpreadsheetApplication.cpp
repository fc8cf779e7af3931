/*
 * Keeps workbooks in a deque, so the references that addWorkbook and workbook return stay valid
 * when more are appended; numbers are 1-based positions. If save throws, saveAs never records the
 * name.
 */
#include "SpreadsheetApplication.h"

#include "Exception.h"

namespace karve::office {

karve::xlsx::XlsWorkbook& SpreadsheetApplication::addWorkbook(int templateKind) {
    if (templateKind != kSingleWorksheet)
        throw Exception(
            QStringLiteral("Modelo de pasta de trabalho desconhecido: %1.").arg(templateKind));
    // A new workbook after quit clears the flag, so hasQuit only reports a quit with no later
    // workbook.
    m_quit = false;
    return m_workbooks.emplace_back();
}

karve::xlsx::XlsWorkbook& SpreadsheetApplication::workbook(int number) {
    if (number < 1 || number > workbookCount())
        throw Exception(QStringLiteral("Não há a pasta de trabalho %1.").arg(number));
    return m_workbooks[static_cast<size_t>(number - 1)];
}

void SpreadsheetApplication::saveAs(int number, const QString& path) {
    karve::xlsx::XlsWorkbook& book = workbook(number);
    book.save(path);
    book.setFileName(path);
}

void SpreadsheetApplication::quit() {
    m_workbooks.clear();
    m_visible = false;
    m_quit = true;
}

} // namespace karve::office
