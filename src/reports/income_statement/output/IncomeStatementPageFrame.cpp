/*
 * Lays out what every printed income statement shares and fills it at print time. setUpPage sets
 * the landscape Letter page and the print-to-file target, buildPageHeader and buildPageFooter
 * place named components in the page bands, and setCheckBoxes and beforePrint later look those
 * components up by name. The build functions must therefore run before the other two, or their
 * lookups find nothing to set. The label, hrule and lineHeight helpers size every text box from
 * its point size, so all the labels of one size share a height.
 */
#include "IncomeStatementPageFrame.h"

#include "Report.h"
#include "ReportCheckBox.h"
#include "ReportImage.h"
#include "ReportLabel.h"
#include "ReportLine.h"
#include "ReportShape.h"
#include "ReportSystemVariable.h"

#include <QDir>
#include <QStandardPaths>

namespace karve::reports {

void IncomeStatementPageFrame::setUpPage(Report& r) {
    r.setDocumentTitle(QStringLiteral("Demonstrativo do Resultado do Exercício"));
    r.page().setPaperName(QStringLiteral("Carta"));
    r.page().setOrientation(ReportPageSetup::Orientation::Landscape);
    r.page().setMargins(6.35, 6.35, 6.35, 6.35);
    // Printing to a file: a PDF named Report.pdf in the user's documents folder.
    r.setAllowPrintToFile(true);
    // The path is built from the platform's writable documents folder at setup, so the file name
    // is fixed when the page is set up, not when printing starts.
    r.setPrintFileName(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                           .filePath(QStringLiteral("Report.pdf")));
}

// Sizes 7 and 8 points get fixed heights; larger sizes scale at 0.42 per point. For example, the
// 14 pt title gets 14 × 0.42 = 5.88, and a 7.5 pt label falls in the 8 pt case and gets 3.44.
double IncomeStatementPageFrame::lineHeight(double pt) {
    return pt <= 7 ? 3.175 : (pt <= 8 ? 3.44 : pt * 0.42);
}

// Adds a one-line label whose height comes from lineHeight, so callers give only the left, top and
// width.
ReportLabel* IncomeStatementPageFrame::label(ReportContainer* c, const QString& name,
                                             const QString& text, double left, double top,
                                             double width, double pt, bool bold,
                                             Qt::Alignment align) {
    auto* l = c->add<ReportLabel>(name);
    l->setGeometry(left, top, width, lineHeight(pt));
    l->setText(text);
    l->setFont(pt, bold);
    l->setAlignment(align);
    return l;
}

// A horizontal rule is a line component 0.3 high, drawn across the given width.
ReportLine* IncomeStatementPageFrame::hrule(ReportContainer* c, const QString& name, double left,
                                            double top, double width) {
    auto* l = c->add<ReportLine>(name);
    l->setGeometry(left, top, width, 0.3);
    return l;
}

void IncomeStatementPageFrame::buildPageHeader(Report& r) {
    ReportBand* h = r.pageHeader();
    h->setName(QStringLiteral("ppHeaderBand1"));
    h->setHeight(66.146);

    auto* logo = h->add<ReportImage>(QStringLiteral("ppImage1"));
    logo->setGeometry(2.646, 0, 51.858, 20.373);
    logo->setStretch(true);
    logo->setMaintainAspectRatio(false);
    logo->setCenter(true);

    label(h, QStringLiteral("ppLabel3"), QStringLiteral("Demonstrativo do Resultado do Exercício"),
          164.571, 14.552, 101.6, 14, true, Qt::AlignRight);
    hrule(h, QStringLiteral("ppLine1"), 0, 20.638, kWidth);

    struct Line {
        double top;
        const char* caption;
        const char* captionName;
        const char* valueName;
    };
    // Each entry is one parameter row: a right-aligned caption ending at 40.7 and an empty value
    // label beside it, filled later by beforePrint under valueName. The tops step down the band in
    // design order.
    static const Line lines[] = {
        {21.434, "Empresa Local:", "ppLblEmpresaLocal", "ppEmpresaLocal"},
        {25.172, "Empresa:", "ppLblEmpresa", "ppEmpresa"},
        {28.709, "Período:", "ppLblPeriodo", "ppPeriodo"},
        {32.562, "Data Base:", "ppLblDataBase", "ppDataBase"},
        {36.179, "Conta Contábil:", "ppLblContaContabil", "ppContaContabil"},
        {39.692, "Almoxarifado Estoque:", "ppLblAlmoxarifado", "ppAlmoxarifado"},
        {43.396, "Categoria Compra:", "ppLblCategoriaCompra", "ppCategoriaCompra"},
        {47.098, "Listar Somente Grupos do Tipo:", "ppLblTipoGrupo", "ppTipoGrupo"},
        {50.879, "Família:", "ppLblFamilia", "ppFamilia"},
        {54.732, "Grupo:", "ppLblGrupo", "ppGrupo"},
        {58.410, "Desconsiderar Contas:", "ppLblDesconsiderarContas", "ppDesconsiderarContas"},
        {62.065, "Desconsiderar Grupos:", "ppLblDesconsiderarGrupos", "ppDesconsiderarGrupos"},
    };
    auto italic = [](ReportLabel* l) {
        l->setFont(8, false, true);
        return l;
    };
    // The last two rows (tops 58.410 and 62.065, the only ones above 57) share their height with
    // the check boxes at 149.49. Their value width of 106 ends at 41.253 + 106 = 147.253, clear of
    // the boxes, while the others run to 41.253 + 160 = 201.253.
    for (const Line& line : lines) {
        italic(label(h, QString::fromLatin1(line.captionName), QString::fromUtf8(line.caption), 0,
                     line.top, 40.7, 8, false, Qt::AlignRight));
        // Values are long lists at times: they run up to the check boxes.
        italic(label(h, QString::fromLatin1(line.valueName), QString(), 41.253, line.top,
                     line.top > 57 ? 106 : 160, 8));
    }
    // The period line is narrower: "Relativo a:" shares it.
    r.find<ReportLabel>(QStringLiteral("ppPeriodo"))->setWidth(35);
    // With ppPeriodo narrowed to 35, it ends at 41.253 + 35 = 76.253, just before this caption at
    // 77.619. The ppRelativo value then starts at 92.436 on the same row.
    italic(label(h, QStringLiteral("ppLblRelativo"), QStringLiteral("Relativo a:"), 77.619, 28.709,
                 14.5, 8));
    italic(label(h, QStringLiteral("ppRelativo"), QString(), 92.436, 28.709, 70, 8));

    auto* bank = h->add<ReportCheckBox>(QStringLiteral("myCheckBoxImprimeMovimentacaoBancaria"));
    bank->setGeometry(149.49, 58.473, 3.2, 3.2);
    label(h, QStringLiteral("ppLblImprimeMovimentacaoBancaria"),
          QStringLiteral("Imprime Movimentação Bancária"), 153.459, 58.473, 50, 8);
    auto* cost = h->add<ReportCheckBox>(QStringLiteral("myCheckBoxQuebrarObjetoCusto"));
    cost->setGeometry(149.49, 61.915, 3.2, 3.2);
    label(h, QStringLiteral("ppLblQuebrarObjetoCusto"),
          QStringLiteral("Quebrar por Objeto de Custo"), 153.459, 61.915, 50, 8);

    // The grey box and the report code label share left and width, so the centered code sits
    // inside the box.
    auto* box = h->add<ReportShape>(QStringLiteral("ppShapeCodigoRelatorio"));
    box->setGeometry(252.28, 61.032, 14.552, 5.027);
    box->setFillColor(QColor(201, 201, 201));
    box->setPenWeight(0);
    label(h, QStringLiteral("ppLblCodigoRelatorio"), QStringLiteral("CTB003"), 252.28, 61.4, 14.552,
          10, true, Qt::AlignHCenter);
}

void IncomeStatementPageFrame::buildPageFooter(Report& r) {
    ReportBand* f = r.pageFooter();
    f->setName(QStringLiteral("ppFooterBand1"));
    f->setHeight(4.498);
    hrule(f, QStringLiteral("ppLineRodape"), 0, 0, kWidth);
    const double top = 0.7;
    label(f, QStringLiteral("ppLblSistema"), QStringLiteral("VANTREXA Software"), 2.646, top, 50,
          8);
    // The user name starts empty; beforePrint fills it with the header's nomeUsuario, so this
    // label must exist before that call.
    label(f, QStringLiteral("ppNomeUsuario"), QString(), 77.788, top, 80, 8);
    label(f, QStringLiteral("ppLblEmissao"), QStringLiteral("Emissão:"), 169.6, top, 12.5, 8);
    auto* when = f->add<ReportSystemVariable>(QStringLiteral("ppSystemVariableEmissao"));
    when->setGeometry(182.298, top, 30, lineHeight(8));
    when->setVariable(ReportSystemVariable::Variable::PrintDateTime);
    when->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    when->setFont(8);
    label(f, QStringLiteral("ppLblPagina"), QStringLiteral("Página:"), 252.679, top, 10, 8);
    auto* page = f->add<ReportSystemVariable>(QStringLiteral("ppSystemVariablePagina"));
    // The width is whatever remains up to kWidth, so the page number ends at the right margin:
    // 266.7 − 262.732 = 3.968.
    page->setGeometry(262.732, top, kWidth - 262.732, lineHeight(8));
    page->setVariable(ReportSystemVariable::Variable::PageNumber);
    page->setFont(8);
}

// Both check boxes are found by the names buildPageHeader gave them, so the header must be built
// first.
void IncomeStatementPageFrame::setCheckBoxes(Report& r, bool movimentacaoBancaria,
                                             bool quebrarObjetoCusto) {
    r.find<ReportCheckBox>(QStringLiteral("myCheckBoxImprimeMovimentacaoBancaria"))
        ->setChecked(movimentacaoBancaria);
    r.find<ReportCheckBox>(QStringLiteral("myCheckBoxQuebrarObjetoCusto"))
        ->setChecked(quebrarObjetoCusto);
}

void IncomeStatementPageFrame::beforePrint(
    Report& r, const std::function<std::unique_ptr<QImage>()>& logoProvider,
    const std::function<IncomeStatementHeader()>& headerProvider) {
    auto* logo = r.find<ReportImage>(QStringLiteral("ppImage1"));
    // The tag marks the logo as already attempted. It is set before the provider runs, so a
    // provider that throws or returns null is not called again for this report, and the box stays
    // empty.
    if (logo->isVisible() && logo->tag() == 0) {
        logo->setTag(1);
        try {
            if (logoProvider) {
                if (std::unique_ptr<QImage> image = logoProvider())
                    logo->setPicture(*image);
            }
        } catch (...) {
            // A missing logo never stops the report; the box stays empty.
        }
    }
    // Without a header provider the value labels keep whatever text they already hold.
    if (!headerProvider)
        return;
    const IncomeStatementHeader h = headerProvider();
    const std::pair<const char*, const QString*> values[] = {
        {"ppEmpresaLocal", &h.empresaLocal},
        {"ppEmpresa", &h.empresa},
        {"ppPeriodo", &h.periodo},
        {"ppRelativo", &h.relativo},
        {"ppDataBase", &h.dataBase},
        {"ppContaContabil", &h.contaContabil},
        {"ppAlmoxarifado", &h.almoxarifado},
        {"ppCategoriaCompra", &h.categoriaCompra},
        {"ppTipoGrupo", &h.tipoGrupo},
        {"ppFamilia", &h.familia},
        {"ppGrupo", &h.grupo},
        {"ppDesconsiderarContas", &h.desconsiderarContas},
        {"ppDesconsiderarGrupos", &h.desconsiderarGrupos},
        {"ppNomeUsuario", &h.nomeUsuario},
    };
    // Every name here must match a label made by buildPageHeader or buildPageFooter, since each
    // lookup is dereferenced directly.
    for (const auto& [name, text] : values)
        r.find<ReportLabel>(QString::fromLatin1(name))->setText(*text);
}

} // namespace karve::reports
