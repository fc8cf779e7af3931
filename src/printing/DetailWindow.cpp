/*
 * Shows the rows behind a figure in a grid window with a header, a total line and buttons to
 * export, drill into a row or close. A DetailTableModel does the reading: read in place, open()
 * has the first rows before any window exists and reports an empty detail or an error without one;
 * read in the background, the window opens in an opening state and the model's signals then fill
 * it, close it or report the failure. An export first has every row read, then writes on its own
 * thread behind a progress dialog, and a close asked meanwhile waits until the export ends.
 * Drilling opens another window as a child of this one, from the reader's drill of the current
 * row.
 */
#include "DetailWindow.h"

#include "DetailExport.h"
#include "DetailTableModel.h"
#include "MessageArgument.h"
#include "MessageService.h"
#include "ModuleApplication.h"
#include "WorkbookFile.h"

#include "Exception.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <cstring>
#include <exception>

namespace karve::printing {

namespace {

// One entry per key: the texts in the order text() indexes them, language 1 first.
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
    {"reading", {"Lendo os documentos…", "Leyendo los documentos…", "Reading the documents…"}},
    {"readingRows",
     {"Lendo os documentos… %1 linhas", "Leyendo los documentos… %1 líneas",
      "Reading the documents… %1 rows"}},
    {"writingRows",
     {"Gravando o arquivo… %1 linhas", "Grabando el archivo… %1 líneas",
      "Writing the file… %1 rows"}},
    {"cancel", {"&Cancelar", "&Cancelar", "&Cancel"}},
    {"nothingFurther",
     {"Esta linha não tem outros documentos.", "Esta línea no tiene otros documentos.",
      "This row has no further documents."}},
};

// Empty when the dialog is cancelled or selects nothing, and callers take empty as cancel.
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

// Linear search by key; a language outside 1 to 3 takes the first text, and an unknown key gives a
// null QString.
QString DetailWindow::text(const char* key, int language) {
    const size_t i = language >= 1 && language <= 3 ? static_cast<size_t>(language - 1) : 0;
    for (const Text& t : kTexts) {
        if (std::strcmp(t.key, key) == 0)
            return QString::fromUtf8(t.texts[i]);
    }
    return QString();
}

// Returned by reference: assigning to it changes the chooser every later export uses.
std::function<QString(QWidget*, const QString&)>& DetailWindow::fileChooser() {
    static std::function<QString(QWidget*, const QString&)> chooser = chooseWithDialog;
    return chooser;
}

DetailWindow* DetailWindow::open(std::unique_ptr<DetailSource> source, int language,
                                 QWidget* over) {
    return open(DetailReader::inPlace(std::move(source)), language, over);
}

DetailWindow* DetailWindow::openInBackground(DetailReader::Factory factory, int language,
                                             QWidget* over) {
    return open(DetailReader::inBackground(std::move(factory)), language, over);
}

// Both public open() overloads end here; returns nullptr only for an in-place detail with no rows.
DetailWindow* DetailWindow::open(std::unique_ptr<DetailReader> reader, int language,
                                 QWidget* over) {
    auto model = std::make_unique<DetailTableModel>(std::move(reader));
    // In place, the model's constructor has already read, so an error is rethrown to the caller
    // and an empty detail gets a message with no window, the model going with the unique_ptr.
    if (!model->reader().inBackgroundThread()) {
        // Read in place: the first rows are here, or their failure.
        if (model->error())
            std::rethrow_exception(model->error());
        if (model->rowCount() == 0) {
            ui::MessageService::information(text("noDocuments", language));
            return nullptr;
        }
    }
    auto* window = new DetailWindow(std::move(model), language, over);
    window->show();
    // Fitted to the rows in view: the rest are not read for it.
    if (!window->opening())
        window->grid()->resizeColumnsToContents();
    window->raise();
    window->activateWindow();
    return window;
}

// m_opening is set on both paths below and only showFirstRows() or a failure or cancel while
// opening clears it.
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
    m_header->setObjectName(QStringLiteral("lbCabecalho"));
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

    // Each handler runs through ModuleApplication's guard, the path readingFailed() also uses to
    // report an error, so what an export or a drill throws goes there and not into Qt's signal
    // dispatch.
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
    connect(m_model.get(), &DetailTableModel::opened, this, [this] { showHeader(); });
    // Only the first arrival matters for the window; later ones just grow the grid through the
    // model.
    connect(m_model.get(), &DetailTableModel::rowsArrived, this, [this] {
        if (m_opening)
            showFirstRows();
    });
    connect(m_model.get(), &DetailTableModel::readingFailed, this, [this] { readingFailed(); });
    // Cancelling the first read leaves nothing to show, so the window goes; later cancels keep it.
    connect(m_model.get(), &DetailTableModel::cancelled, this, [this] {
        if (m_opening)
            close();
    });
    m_grid->setFocus();
    if (m_model->isOpened())
        showHeader();
    // In place the rows, or the end of an empty detail, are here already, so the window is filled
    // at once; in the background it waits with the close button turned into a cancel.
    if (m_model->rowCount() > 0 || m_model->atEnd()) {
        m_opening = true;
        showFirstRows();
    } else {
        m_opening = true;
        setWindowTitle(text("reading", language));
        m_foot->setText(text("reading", language));
        m_close->setText(text("cancel", language));
        m_workbook->setEnabled(false);
        m_csv->setEnabled(false);
        m_drill->setEnabled(false);
    }
}

// QWidget deletes its children only in its own destructor, which runs after m_model and its reader
// are destroyed; deleting them here keeps the reader alive while they go.
DetailWindow::~DetailWindow() {
    // Further details read through this one's reader (and its connection):
    // they go first.
    const QList<DetailWindow*> further =
        findChildren<DetailWindow*>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(further);
}

// While still opening with no rows, the title keeps the reading text set by the constructor.
void DetailWindow::showHeader() {
    const QStringList& lines = m_model->header();
    if (!m_opening || m_model->rowCount() > 0)
        setWindowTitle(lines.isEmpty() ? text("title", m_language) : lines.first());
    m_header->setText(lines.join(QLatin1Char('\n')));
}

// Clears the opening state first, so later rowsArrived signals do nothing here.
void DetailWindow::showFirstRows() {
    m_opening = false;
    if (m_model->rowCount() == 0) {
        // Only in the background: in place, open() says so without a window.
        close();
        ui::MessageService::information(text("noDocuments", m_language));
        return;
    }
    const QStringList& lines = m_model->header();
    setWindowTitle(lines.isEmpty() ? text("title", m_language) : lines.first());
    const QString sum = m_model->sumText();
    // The foot reads, for example, "Total (Amount): 1.234,00", the caption taken from the column
    // at sumColumn().
    if (!sum.isEmpty())
        m_foot->setText(QStringLiteral("%1 (%2): %3")
                            .arg(text("total", m_language),
                                 m_model->columns().at(m_model->sumColumn()).caption, sum));
    else
        m_foot->clear();
    m_close->setText(text("close", m_language));
    m_workbook->setEnabled(true);
    m_csv->setEnabled(true);
    // Making the first row current lets updateDrill() judge it at once.
    m_grid->setCurrentIndex(m_model->index(0, 0));
    // Before show() the columns are not fitted here; open() fits them after showing the window.
    if (isVisible())
        m_grid->resizeColumnsToContents();
    updateDrill();
}

void DetailWindow::readingFailed() {
    // Read in place, the failure leaves the call that read (the grid's
    // reading reports it, an export stops with it).
    if (!m_model->reader().inBackgroundThread())
        return;
    const std::exception_ptr error = m_model->error();
    if (m_opening) {
        // No window stays for a detail that could not be read.
        m_opening = false;
        close();
    }
    ui::ModuleApplication::instance().guard(this, [&] {
        if (error)
            std::rethrow_exception(error);
    });
}

// canDrill() throwing counts as no drill, so a failing check disables the button instead of
// escaping from a selection signal.
void DetailWindow::updateDrill() {
    const QModelIndex current = m_grid->currentIndex();
    bool can = false;
    if (current.isValid()) {
        try {
            can = m_model->reader().canDrill(m_model->rowValues(current.row()));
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
    std::unique_ptr<DetailReader> further = m_model->reader().drill(row);
    // A null reader means the row has nothing under it.
    if (!further) {
        ui::MessageService::information(text("nothingFurther", m_language));
        return;
    }
    // This window is the parent, so the further window goes with it.
    open(std::move(further), m_language, this);
}

// True when every row is here. In place it returns at once, since visitAll() reads the rest during
// the export.
bool DetailWindow::readEveryRow() {
    if (m_model->atEnd() || !m_model->reader().inBackgroundThread())
        return true;
    // Range 0 to 0 makes the dialog a busy indicator, and it appears only if the wait lasts 400
    // ms.
    QProgressDialog progress(text("reading", m_language), text("cancel", m_language), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    QEventLoop loop;
    bool failed = false;
    auto shown = connect(m_model.get(), &DetailTableModel::rowsArrived, &progress, [&] {
        progress.setLabelText(text("readingRows", m_language).arg(m_model->rowCount()));
    });
    // The loop ends on any of the four: all read, failed, cancelled by the reader, or cancelled
    // from the dialog.
    connect(m_model.get(), &DetailTableModel::allRead, &loop, &QEventLoop::quit);
    connect(m_model.get(), &DetailTableModel::readingFailed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    connect(m_model.get(), &DetailTableModel::cancelled, &loop, &QEventLoop::quit);
    connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    m_model->readAll();
    // readAll() can finish or fail before it returns; the loop is entered only if something is
    // still awaited, otherwise it would wait forever.
    if (!m_model->atEnd() && !failed) {
        // closeEvent() quits the loop through m_wait, so closing the window ends the wait.
        m_wait = &loop;
        loop.exec();
        m_wait = nullptr;
    }
    disconnect(shown);
    // Stopping short keeps the rows read and lets the grid go on reading as it scrolls.
    if (!m_model->atEnd())
        m_model->stopReadingAll();
    // A failure is reported by readingFailed().
    return m_model->atEnd();
}

// In place, write runs on this thread with no progress and no busy state, its exceptions going
// straight to the caller.
void DetailWindow::runExport(const std::function<void(DetailExport::Progress*)>& write) {
    if (!m_model->reader().inBackgroundThread()) {
        write(nullptr);
        return;
    }
    m_busy = true;
    // Its destructor runs on every way out, exceptions included, and a close asked during the
    // export is posted so it runs after this call has unwound.
    struct Done {
        DetailWindow* window;
        ~Done() {
            window->m_busy = false;
            if (window->m_closeAfter)
                QTimer::singleShot(0, window, &QWidget::close);
        }
    } done{this};
    if (!readEveryRow())
        Abort();
    // Every row is here: the file is written on a thread of its own from the
    // rows kept, which do not change while the progress window is up.
    DetailExport::Progress state;
    std::exception_ptr error;
    QProgressDialog progress(text("writingRows", m_language).arg(0), text("cancel", m_language), 0,
                             m_model->rowCount(), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    QEventLoop loop;
    // What write throws is caught on the writer thread and rethrown below on this one, once the
    // thread has been joined.
    QThread* writer = QThread::create([&] {
        try {
            write(&state);
        } catch (...) {
            error = std::current_exception();
        }
    });
    connect(writer, &QThread::finished, &loop, &QEventLoop::quit);
    connect(&progress, &QProgressDialog::canceled, this, [&] { state.stop = true; });
    QTimer tick;
    // The bar is held to the row count it was given as maximum; the label shows the rows written
    // as read from state.
    connect(&tick, &QTimer::timeout, &progress, [&] {
        progress.setValue(std::min(state.rows.load(), m_model->rowCount()));
        progress.setLabelText(text("writingRows", m_language).arg(state.rows.load()));
    });
    tick.start(100);
    writer->start();
    m_wait = &loop;
    // closeEvent() sets this flag to stop the writer and quits the loop through m_wait.
    m_stop = &state.stop;
    loop.exec();
    m_wait = nullptr;
    m_stop = nullptr;
    // The loop can end on a close before the thread does, so the thread is joined before deleting
    // it and before state and error leave scope.
    writer->wait();
    delete writer;
    if (error)
        std::rethrow_exception(error);
}

void DetailWindow::exportWorkbook() {
    const QString chosen = fileChooser()(this, text("workbookFilter", m_language));
    if (chosen.isEmpty())
        return;
    // The replacement question is asked for the path with the extension added, hence
    // DontConfirmOverwrite in the dialog.
    const QString path = xlsx::WorkbookFile::withExtension(chosen);
    if (QFileInfo::exists(path) &&
        !ui::MessageService::confirm(text("replace", m_language).arg(MessageArgument::shown(path))))
        return;
    runExport([&](DetailExport::Progress* progress) {
        DetailExport::toWorkbook(*m_model, path, text("total", m_language), progress);
    });
    // Reached only when runExport() returns without throwing.
    ui::MessageService::information(text("exported", m_language).arg(MessageArgument::shown(path)));
}

void DetailWindow::exportCsv() {
    QString path = fileChooser()(this, text("csvFilter", m_language));
    if (path.isEmpty())
        return;
    // ".csv" is added only when the chosen name has no suffix at all.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // Only an existing file asks for replacement; an existing directory of that name is not asked
    // about.
    if (QFileInfo::exists(path) && QFileInfo(path).isFile() &&
        !ui::MessageService::confirm(text("replace", m_language).arg(MessageArgument::shown(path))))
        return;
    runExport(
        [&](DetailExport::Progress* progress) { DetailExport::toCsv(*m_model, path, progress); });
    ui::MessageService::information(text("exported", m_language).arg(MessageArgument::shown(path)));
}

void DetailWindow::closeEvent(QCloseEvent* event) {
    // The close is refused for now; Done's destructor in runExport() posts it again once the
    // export has unwound.
    if (m_busy) {
        // The export stops first (nothing written); the window goes after it.
        m_closeAfter = true;
        if (m_stop)
            *m_stop = true;
        if (m_wait)
            m_wait->quit();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void DetailWindow::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier goes to QWidget; a plain Escape goes through close(), so a running
    // export stops first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace karve::printing
