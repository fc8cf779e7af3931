#include "DetailWindow.h"

#include "DetailExport.h"
#include "DetailTableModel.h"
#include "MessageArgument.h"
#include "MessageService.h"
#include "ModuleApplication.h"
#include "WorkbookFile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <cstring>

namespace karve::printing {

namespace {

struct Text {
    const char* key;
    std::array<const char*, 3> texts;
};

const Text kTexts[] = {
    {"noDocuments",
     {"Não há documentos que componham este valor.", "No hay documentos que compongan este valor.",
      "There are no documents behind this figure."}},
    {"title", {"Documentos", "Documentos", "Documents"}},
    {"total", {"Total", "Total", "Total"}},
    {"workbook", {"&Planilha", "&Hoja de cálculo", "&Workbook"}},
    {"csv", {"&CSV", "&CSV", "&CSV"}},
    {"drill", {"&Detalhar", "&Detallar", "&Details"}},
    {"close", {"&Fechar", "&Cerrar", "&Close"}},
    {"workbookFilter", {"Planilha (*.xlsx)", "Hoja de cálculo (*.xlsx)", "Workbook (*.xlsx)"}},
    {"csvFilter",
     {"Texto separado por vírgulas (*.csv)", "Texto separado por comas (*.csv)",
      "Comma-separated text (*.csv)"}},
    {"replace",
     {"O arquivo %1 já existe. Deseja substituí-lo?",
      "El archivo %1 ya existe. ¿Desea reemplazarlo?", "The file %1 already exists. Replace it?"}},
    {"exported",
     {"Detalhe exportado para %1.", "Detalle exportado a %1.", "Detail exported to %1."}},
    {"nothingFurther",
     {"Esta linha não tem outros documentos.", "Esta línea no tiene otros documentos.",
      "This row has no further documents."}},
};

QString chooseWithDialog(QWidget* over, const QString& filter) {
    QFileDialog dialog(over);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    // The replacement question comes after the extension is added, from the window.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

QString DetailWindow::text(const char* key, int language) {
    const size_t i = language >= 1 && language <= 3 ? static_cast<size_t>(language - 1) : 0;
    for (const Text& t : kTexts) {
        if (std::strcmp(t.key, key) == 0)
            return QString::fromUtf8(t.texts[i]);
    }
    return QString();
}

std::function<QString(QWidget*, const QString&)>& DetailWindow::fileChooser() {
    static std::function<QString(QWidget*, const QString&)> chooser = chooseWithDialog;
    return chooser;
}

DetailWindow* DetailWindow::open(std::unique_ptr<DetailSource> source, int language,
                                 QWidget* over) {
    auto model = std::make_unique<DetailTableModel>(std::move(source));
    if (model->rowCount() == 0) {
        ui::MessageService::information(text("noDocuments", language));
        return nullptr;
    }
    auto* window = new DetailWindow(std::move(model), language, over);
    window->show();
    // Fitted to the rows in view: the rest are not read for it.
    window->grid()->resizeColumnsToContents();
    window->raise();
    window->activateWindow();
    return window;
}

DetailWindow::DetailWindow(std::unique_ptr<DetailTableModel> model, int language, QWidget* over)
    : QWidget(over, Qt::Window), m_model(std::move(model)), m_language(language),
      m_header(new QLabel(this)), m_grid(new QTableView(this)), m_foot(new QLabel(this)),
      m_workbook(new QPushButton(text("workbook", language), this)),
      m_csv(new QPushButton(text("csv", language), this)),
      m_drill(new QPushButton(text("drill", language), this)),
      m_close(new QPushButton(text("close", language), this)) {
    setObjectName(QStringLiteral("F_DetalheFigura"));
    // A child of the window it opens over, so a modal preview does not block
    // it; it goes when it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    const QStringList lines = m_model->source().header();
    setWindowTitle(lines.isEmpty() ? text("title", language) : lines.first());
    m_header->setObjectName(QStringLiteral("lbCabecalho"));
    m_header->setText(lines.join(QLatin1Char('\n')));
    m_header->setTextFormat(Qt::PlainText);
    m_header->setWordWrap(true);
    m_grid->setObjectName(QStringLiteral("grdDetalhe"));
    m_grid->setModel(m_model.get());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->hide();
    // No sort until the user asks: enabling sorting sorts by the indicator's
    // column, and a sort reads every row.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_grid->setSortingEnabled(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_foot->setObjectName(QStringLiteral("lbTotal"));
    const QString sum = m_model->sumText();
    const int sumColumn = m_model->source().sumColumn();
    if (!sum.isEmpty())
        m_foot->setText(
            QStringLiteral("%1 (%2): %3")
                .arg(text("total", language), m_model->columns().at(sumColumn).caption, sum));
    m_foot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_foot->font();
    bold.setBold(true);
    m_foot->setFont(bold);
    m_workbook->setObjectName(QStringLiteral("btnPlanilha"));
    m_csv->setObjectName(QStringLiteral("btnCsv"));
    m_drill->setObjectName(QStringLiteral("btnDetalhar"));
    m_close->setObjectName(QStringLiteral("btnFechar"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_drill);
    buttons->addStretch(1);
    buttons->addWidget(m_workbook);
    buttons->addWidget(m_csv);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_foot);
    layout->addLayout(buttons);
    resize(900, 520);

    auto guarded = [this](void (DetailWindow::*handler)()) {
        return [this, handler] {
            ui::ModuleApplication::instance().guard(this, [&] { (this->*handler)(); });
        };
    };
    connect(m_workbook, &QPushButton::clicked, this, guarded(&DetailWindow::exportWorkbook));
    connect(m_csv, &QPushButton::clicked, this, guarded(&DetailWindow::exportCsv));
    connect(m_drill, &QPushButton::clicked, this, guarded(&DetailWindow::drillCurrent));
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &QTableView::activated, this, guarded(&DetailWindow::drillCurrent));
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateDrill(); });
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] { updateDrill(); });
    m_grid->setCurrentIndex(m_model->index(0, 0));
    m_grid->setFocus();
    updateDrill();
}

DetailWindow::~DetailWindow() = default;

void DetailWindow::updateDrill() {
    const QModelIndex current = m_grid->currentIndex();
    bool can = false;
    if (current.isValid()) {
        try {
            can = m_model->source().canDrill(m_model->rowValues(current.row()));
        } catch (...) {
            can = false;
        }
    }
    m_drill->setEnabled(can);
}

void DetailWindow::drillCurrent() {
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const QVariantList row = m_model->rowValues(current.row());
    if (!m_model->source().canDrill(row)) {
        ui::MessageService::information(text("nothingFurther", m_language));
        return;
    }
    std::unique_ptr<DetailSource> further = m_model->source().drill(row);
    if (!further) {
        ui::MessageService::information(text("nothingFurther", m_language));
        return;
    }
    open(std::move(further), m_language, this);
}

void DetailWindow::exportWorkbook() {
    const QString chosen = fileChooser()(this, text("workbookFilter", m_language));
    if (chosen.isEmpty())
        return;
    const QString path = xlsx::WorkbookFile::withExtension(chosen);
    if (QFileInfo::exists(path) &&
        !ui::MessageService::confirm(text("replace", m_language).arg(MessageArgument::shown(path))))
        return;
    DetailExport::toWorkbook(*m_model, path, text("total", m_language));
    ui::MessageService::information(text("exported", m_language).arg(MessageArgument::shown(path)));
}

void DetailWindow::exportCsv() {
    QString path = fileChooser()(this, text("csvFilter", m_language));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    if (QFileInfo::exists(path) && QFileInfo(path).isFile() &&
        !ui::MessageService::confirm(text("replace", m_language).arg(MessageArgument::shown(path))))
        return;
    DetailExport::toCsv(*m_model, path);
    ui::MessageService::information(text("exported", m_language).arg(MessageArgument::shown(path)));
}

void DetailWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace karve::printing
