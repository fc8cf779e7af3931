/*
 * Writes the income statement into a two-sheet workbook. build adds a "Demonstrativo" sheet with a
 * title, the parameter block from writeParameters and, below it, the statement lines from
 * writeLines: one value column per statement column and, when there is more than one column,
 * vertical and horizontal analysis columns, closed by three lines read from each column's
 * net-profit query. A second "Grupos" sheet gets the product-group table of the statement's last
 * column from writeGroups, with totals kept in DecimalSum. write builds into a fresh book and then
 * saves it to the path.
 */
#include "IncomeStatementWorkbook.h"

#include "ComparativeStatement.h"
#include "DecimalSum.h"
#include "StatementText.h"

#include "XlsStyledBook.h"

#include <algorithm>

namespace karve::reports {

// kPercent uses the same pattern as kMoney; the second section of each format writes negatives
// with an explicit minus sign.
const QString IncomeStatementWorkbook::kMoney = QStringLiteral("#,##0.00;-#,##0.00");
const QString IncomeStatementWorkbook::kWeight = QStringLiteral("#,##0.000;-#,##0.000");
const QString IncomeStatementWorkbook::kQuantity = QStringLiteral("#,##0;-#,##0");
const QString IncomeStatementWorkbook::kPercent = QStringLiteral("#,##0.00;-#,##0.00");

namespace {

using xlsx::XlsStyle;

XlsStyle bold() {
    XlsStyle s;
    s.bold = true;
    return s;
}

// Plain by default; strong statement lines and the group totals pass true so their numbers print
// bold.
XlsStyle numberStyle(const QString& format, bool isBold = false) {
    XlsStyle s;
    s.numberFormat = format;
    s.bold = isBold;
    return s;
}

// The parameter block as the printed header shows it; returns the next row.
int writeParameters(xlsx::XlsStyledBook& book, int sheet, int row,
                    const IncomeStatementWorkbook::Options& o) {
    const IncomeStatementHeader& h = o.header;
    // Fifteen caption/value pairs in the printed header's order; the two switches print "Sim" or
    // "Não", and the header's user name is not written here.
    const std::pair<const char*, QString> lines[] = {
        {"Empresa Local:", h.empresaLocal},
        {"Empresa:", h.empresa},
        {"Período:", h.periodo},
        {"Relativo a:", h.relativo},
        {"Data Base:", h.dataBase},
        {"Conta Contábil:", h.contaContabil},
        {"Almoxarifado Estoque:", h.almoxarifado},
        {"Categoria Compra:", h.categoriaCompra},
        {"Listar Somente Grupos do Tipo:", h.tipoGrupo},
        {"Família:", h.familia},
        {"Grupo:", h.grupo},
        {"Desconsiderar Contas:", h.desconsiderarContas},
        {"Desconsiderar Grupos:", h.desconsiderarGrupos},
        {"Imprime Movimentação Bancária:",
         o.bankMovements ? QStringLiteral("Sim") : QStringLiteral("Não")},
        {"Quebrar por Objeto de Custo:",
         o.costObjects ? QStringLiteral("Sim") : QStringLiteral("Não")},
    };
    XlsStyle italic;
    italic.italic = true;
    for (const auto& [caption, value] : lines) {
        book.setText(sheet, row, 0, QString::fromUtf8(caption), italic);
        book.setText(sheet, row, 1, value, italic);
        ++row;
    }
    // One blank row is left under the block. Starting at row 2, the fifteen lines fill rows 2 to
    // 16 and the function returns 18, which build uses as the header row of the statement lines.
    return row + 1;
}

void writeLines(xlsx::XlsStyledBook& book, int sheet, int headerRow,
                const ComparativeStatement& s) {
    const int columns = static_cast<int>(s.columns().size());
    const bool comparative = columns > 1;
    // A column gets a horizontal analysis column when it is not the first and is not a trailing
    // total column. With three columns and a total, only column 1 qualifies; with three columns
    // and no total, columns 1 and 2 do.
    auto compared = [&](int c) { return c > 0 && !(s.hasTotal() && c == columns - 1); };
    // Value columns, then vertical analysis, then horizontal analysis.
    int col = 1;
    book.setText(sheet, headerRow, 0, QStringLiteral("Demonstrativo"), bold());
    for (int c = 0; c < columns; ++c)
        book.setText(sheet, headerRow, col++, s.columnCaption(c), bold());
    // A single-column statement gets only its value column; analysis headers appear only when
    // there is something to compare.
    if (comparative) {
        for (int c = 0; c < columns; ++c)
            book.setText(sheet, headerRow, col++, QStringLiteral("AV % ") + s.columnCaption(c),
                         bold());
        for (int c = 0; c < columns; ++c) {
            if (compared(c))
                book.setText(sheet, headerRow, col++, QStringLiteral("AH % ") + s.columnCaption(c),
                             bold());
        }
    }
    int row = headerRow + 1;
    for (const ComparativeLine& l : s.lines()) {
        // Results, expense totals and cost-object rows print bold, both caption and numbers.
        const bool strong = l.kind == ComparativeLine::Kind::Result ||
                            l.kind == ComparativeLine::Kind::ExpenseTotal ||
                            l.kind == ComparativeLine::Kind::CostObject;
        XlsStyle caption;
        caption.bold = strong;
        // Expense rows are indented one level under their total.
        caption.indent = l.kind == ComparativeLine::Kind::Expense ? 1 : 0;
        book.setText(sheet, row, 0, l.caption, caption);
        col = 1;
        for (int c = 0; c < columns; ++c)
            book.setNumber(sheet, row, col++, StatementText::serverValue(l.values.at(c)),
                           numberStyle(IncomeStatementWorkbook::kMoney, strong));
        if (comparative) {
            // col advances even when a line has no vertical value, so the cell stays empty and the
            // later columns stay under their headers.
            for (int c = 0; c < columns; ++c, ++col) {
                if (l.vertical.at(c))
                    book.setNumber(sheet, row, col, StatementText::serverValue(*l.vertical.at(c)),
                                   numberStyle(IncomeStatementWorkbook::kPercent, strong));
            }
            for (int c = 0; c < columns; ++c) {
                if (!compared(c))
                    continue;
                if (l.horizontal.at(c))
                    book.setNumber(sheet, row, col, StatementText::serverValue(*l.horizontal.at(c)),
                                   numberStyle(IncomeStatementWorkbook::kPercent, strong));
                // col advances only for compared columns, in step with the AH headers written
                // above.
                ++col;
            }
        }
        ++row;
    }
    // The closing lines of the printed statement, per column.
    const std::pair<const char*, const char*> closing[] = {
        {"% sobre Faturamento", "PERC_SOBRE_FATURAMENTO"},
        {"Transferência Lucros e Prejuízos", "TRANSF_LUCROS_PREJUIZOS"},
        {"Saldo Apurado no Período", "SALDO_APURADO_PERIODO"},
    };
    // The closing values go only in the value columns 1 to columns; the analysis columns of these
    // rows stay empty. Each value is the first row of that column's LucroLiquido query for the
    // named field.
    for (const auto& [caption, field] : closing) {
        book.setText(sheet, row, 0, QString::fromUtf8(caption), bold());
        for (int c = 0; c < columns; ++c)
            book.setNumber(
                sheet, row, 1 + c,
                StatementText::serverValue(s.columns()
                                               .at(c)
                                               .query(IncomeStatementFigures::LucroLiquido)
                                               .first(QString::fromLatin1(field))),
                numberStyle(IncomeStatementWorkbook::kMoney, true));
        ++row;
    }
}

void writeGroups(xlsx::XlsStyledBook& book, int sheet, const IncomeStatementFigures& f) {
    struct Column {
        const char* field;
        const QString* format;
    };
    // Twelve fields in the order of the four header blocks, each block as quantity, weight, value,
    // so field c lands in sheet column 2 + c.
    const Column columns[] = {
        {"QUANTIDADE_ESTOQUE_INICIAL", &IncomeStatementWorkbook::kQuantity},
        {"PESO_ESTOQUE_INICIAL", &IncomeStatementWorkbook::kWeight},
        {"VALOR_ESTOQUE_INICIAL", &IncomeStatementWorkbook::kMoney},
        {"COMPRA_QUANTIDADE", &IncomeStatementWorkbook::kQuantity},
        {"COMPRA_PESO", &IncomeStatementWorkbook::kWeight},
        {"COMPRA_VALOR", &IncomeStatementWorkbook::kMoney},
        {"VENDA_QUANTIDADE", &IncomeStatementWorkbook::kQuantity},
        {"VENDA_PESO", &IncomeStatementWorkbook::kWeight},
        {"VENDA_VALOR", &IncomeStatementWorkbook::kMoney},
        {"QUANTIDADE_ESTOQUE_FINAL", &IncomeStatementWorkbook::kQuantity},
        {"PESO_ESTOQUE_FINAL", &IncomeStatementWorkbook::kWeight},
        {"VALOR_ESTOQUE_FINAL", &IncomeStatementWorkbook::kMoney},
    };
    book.setText(sheet, 0, 0, QStringLiteral("Período: ") + ComparativePeriods::text(f.period),
                 bold());
    const char* blocks[] = {"Estoque Inicial", "Compras", "Vendas", "Estoque Final"};
    // Each block's caption sits over its first of three columns: block 2 ("Vendas") starts at
    // column 8 and spans 8 to 10, matching VENDA_QUANTIDADE at 2 + 6.
    for (int b = 0; b < 4; ++b) {
        book.setText(sheet, 1, 2 + 3 * b, QString::fromUtf8(blocks[b]), bold());
        book.setText(sheet, 2, 2 + 3 * b, QStringLiteral("Qtd"), bold());
        book.setText(sheet, 2, 3 + 3 * b, QStringLiteral("Peso"), bold());
        book.setText(sheet, 2, 4 + 3 * b, QStringLiteral("Valor"), bold());
    }
    book.setText(sheet, 2, 0, QStringLiteral("Código"), bold());
    book.setText(sheet, 2, 1, QStringLiteral("Grupos"), bold());
    const QueryRows& rows = f.query(IncomeStatementFigures::Relatorio);
    int row = 3;
    // Totals as the server adds: exact decimals, one rounding.
    DecimalSum totals[12];
    // row moves with r, so after the loop it points just past the last group; with no rows the
    // TOTAL line lands on row 3 with the empty sums.
    for (int r = 0; r < rows.rows.size(); ++r, ++row) {
        // The group code is written as a number, the name as text, in the two frozen columns.
        book.setNumber(sheet, row, 0, rows.value(r, QStringLiteral("CODIGO_GRUPO")).toDouble());
        book.setText(sheet, row, 1, rows.value(r, QStringLiteral("NOME_GRUPO")).toString());
        for (int c = 0; c < 12; ++c) {
            const double v = rows.value(r, QString::fromLatin1(columns[c].field)).toDouble();
            totals[c].add(v);
            book.setNumber(sheet, row, 2 + c, StatementText::serverValue(v),
                           numberStyle(*columns[c].format));
        }
    }
    book.setText(sheet, row, 1, QStringLiteral("TOTAL"), bold());
    for (int c = 0; c < 12; ++c) {
        double total = 0;
        totals[c].toDouble(&total);
        book.setNumber(sheet, row, 2 + c, StatementText::serverValue(total),
                       numberStyle(*columns[c].format, true));
    }
    book.fitColumns(sheet);
    // Frozen at row 3, column 2, the first data cell, so the three header rows and the code and
    // name columns stay in view.
    book.freezePanes(sheet, 3, 2);
}

// Width grows with the longest caption: a 20-character caption gives 26. The result is capped at
// 60, and build raises it to at least 32.
double captionWidth(const ComparativeStatement& s) {
    double width = 0;
    for (const ComparativeLine& l : s.lines())
        width = std::max(width, l.caption.size() * 1.1 + 4);
    return std::min(width, 60.0);
}

} // namespace

void IncomeStatementWorkbook::build(xlsx::XlsStyledBook& book, const ComparativeStatement& s,
                                    const Options& options) {
    const int sheet = book.addSheet(QStringLiteral("Demonstrativo"));
    book.setText(sheet, 0, 0, QStringLiteral("Demonstrativo do Resultado do Exercício"), bold());
    // Parameters start at row 2, leaving row 1 blank under the title.
    const int headerRow = writeParameters(book, sheet, 2, options);
    writeLines(book, sheet, headerRow, s);
    // Long parameter values (warehouse lists) do not widen the value columns.
    book.fitColumns(sheet, headerRow);
    book.setColumnWidth(sheet, 0, std::max(32.0, captionWidth(s)));
    // Frozen below the column headers and right of the caption column.
    book.freezePanes(sheet, headerRow + 1, 1);

    // The whole period's groups: the total of a split, the chosen period of a
    // comparison with the year before.
    const int groups = book.addSheet(QStringLiteral("Grupos"));
    writeGroups(book, groups, s.columns().last());
}

void IncomeStatementWorkbook::write(const QString& path, const ComparativeStatement& s,
                                    const Options& options) {
    xlsx::XlsStyledBook book;
    build(book, s, options);
    book.save(path);
}

} // namespace karve::reports
