#include "DetailExport.h"
#include "DetailTableModel.h"
#include "DetailWindow.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "MessageRecorder.h"
#include "ModuleApplication.h"
#include "SyntheticDetailSource.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <thread>

using namespace karve;
using karve::host::SyntheticDetailSource;
using karve::printing::DetailExport;
using karve::printing::DetailTableModel;
using karve::printing::DetailWindow;

namespace {

constexpr int kRows = 100000;

// A window over a synthetic detail; the source stays reachable for counting.
struct Opened {
    SyntheticDetailSource* source = nullptr;
    DetailWindow* window = nullptr;
    QWidget owner;
    explicit Opened(int rows, int failAt = -1, int language = 1) {
        auto s = std::make_unique<SyntheticDetailSource>(QStringLiteral("sales:group=10"), rows);
        s->setFailAt(failAt);
        source = s.get();
        window = DetailWindow::open(std::move(s), language, &owner);
    }
};

} // namespace

class TstDetailWindow : public QObject {
    Q_OBJECT
    std::function<QString(QWidget*, const QString&)> m_chooser = DetailWindow::fileChooser();

private Q_SLOTS:
    void init() {
        FormatSettings::setDecimalSeparator(QLatin1Char(','));
        FormatSettings::setThousandSeparator(QLatin1Char('.'));
        FormatSettings::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    }
    void cleanup() {
        FormatSettings::resetToSystem();
        DetailWindow::fileChooser() = m_chooser;
    }

    // The window shows its first rows having read a few of them; scrolling
    // reads on in steps; the foot line has the figure before the end is read.
    void showsTheFirstRowsWithoutReadingAll() {
        Opened o(kRows);
        QVERIFY(o.window);
        QVERIFY(o.window->isVisible());
        QCOMPARE(o.window->parentWidget(), &o.owner);
        QTableView* grid = o.window->grid();
        QVERIFY(QTest::qWaitForWindowExposed(o.window));
        QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("1000"));
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("01/01/2025"));
        QVERIFY(o.source->served() <= 2 * DetailTableModel::kBatch);
        QVERIFY(o.window->foot()->text().endsWith(
            o.window->model().format(SyntheticDetailSource::kValueColumn, o.source->sum())));
        QCOMPARE(o.window->windowTitle(), QStringLiteral("Documentos de sales:group=10"));
        const int before = o.source->served();
        grid->scrollToBottom();
        QTest::qWait(50);
        grid->scrollToBottom();
        QTest::qWait(50);
        QVERIFY(o.source->served() > before);
        QVERIFY(o.source->served() < kRows / 10);
        o.window->close();
    }

    void noDocumentsSaysSoInsteadOfAnEmptyGrid_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("pt") << 1 << "Não há documentos que componham este valor.";
        QTest::newRow("es") << 2 << "No hay documentos que compongan este valor.";
        QTest::newRow("en") << 3 << "There are no documents behind this figure.";
    }
    void noDocumentsSaysSoInsteadOfAnEmptyGrid() {
        QFETCH(int, language);
        QFETCH(QString, message);
        test::MessageRecorder rec;
        Opened o(0, -1, language);
        QVERIFY(!o.window);
        QVERIFY(o.owner.findChildren<DetailWindow*>().isEmpty());
        QCOMPARE(rec.texts(), QStringList{message});
    }

    // A source that fails on its first rows: the failure leaves open(), no window stays.
    void firstReadingFailsWithoutAWindow() {
        QWidget owner;
        auto s = std::make_unique<SyntheticDetailSource>(QStringLiteral("sales"), 10);
        s->setFailAt(0);
        QVERIFY_THROWS_EXCEPTION(Exception, DetailWindow::open(std::move(s), 1, &owner));
        QVERIFY(owner.findChildren<DetailWindow*>().isEmpty());
    }

    // Sorting by a column (the header's indicator) reads every row, then orders them, equal values
    // in the source's order; a second click turns the order round.
    void sortingReadsEveryRowFirst() {
        Opened o(kRows);
        QHeaderView* header = o.window->grid()->horizontalHeader();
        const int value = SyntheticDetailSource::kValueColumn;
        QCOMPARE(header->sortIndicatorSection(), -1);
        header->setSortIndicator(value, Qt::AscendingOrder);
        QCOMPARE(o.source->served(), kRows);
        DetailTableModel& m = o.window->model();
        QCOMPARE(m.rowCount(), kRows);
        const double first = m.value(0, value).toDouble();
        for (int r = 1; r < kRows; r += 997)
            QVERIFY(m.value(r - 1, value).toDouble() <= m.value(r, value).toDouble());
        header->setSortIndicator(value, Qt::DescendingOrder);
        QVERIFY(m.value(0, value).toDouble() > first);
        QCOMPARE(m.value(kRows - 1, value).toDouble(), first);
        // Text columns: empty first, then by text without regard to case.
        m.sort(SyntheticDetailSource::kDocumentColumn, Qt::AscendingOrder);
        QCOMPARE(m.value(0, SyntheticDetailSource::kDocumentColumn).toString(),
                 QStringLiteral("Devolução"));
        QCOMPARE(m.value(0, SyntheticDetailSource::kNumberColumn).toLongLong(), 1002);
        m.sort(-1);
        QCOMPARE(m.value(0, SyntheticDetailSource::kNumberColumn).toLongLong(), 1000);
    }

    // Repeated texts are kept once, however many rows carry them.
    void repeatedTextsAreShared() {
        DetailTableModel m(std::make_unique<SyntheticDetailSource>(QStringLiteral("x"), 5000));
        m.visitAll([](int) {});
        const QString a = m.value(0, 6).toString();
        const QString b = m.value(5, 6).toString();
        QCOMPARE(a, b);
        QVERIFY(a.constData() == b.constData());
    }

    // Every row goes to the workbook, numbers as numbers, dates as dates,
    // the sum under its column; the rows are read in steps as it is written.
    void workbookHasEveryRowAndTheSum() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("detalhe"));
        Opened o(kRows);
        DetailWindow::fileChooser() = [&](QWidget*, const QString& filter) {
            return filter.contains(QStringLiteral("xlsx")) ? path : QString();
        };
        test::MessageRecorder rec;
        o.window->workbookButton()->click();
        QCOMPARE(rec.texts(),
                 QStringList{QStringLiteral("Detalhe exportado para %1.xlsx.").arg(path)});
        QCOMPARE(o.source->served(), kRows);
        // Steps of the export's size, not one reading of everything.
        QVERIFY(o.source->fetches() >= kRows / DetailTableModel::kExportBatch);
        test::XlsxReader book(path + QStringLiteral(".xlsx"));
        QVERIFY2(book.ok(), qPrintable(book.error()));
        const int captions = 5; // three header lines, a blank row, the captions
        QCOMPARE(book.cell(0, QStringLiteral("A1")).value,
                 QStringLiteral("Documentos de sales:group=10"));
        QCOMPARE(book.cell(0, QStringLiteral("J5")).value, QStringLiteral("Valor"));
        QCOMPARE(book.lastRow(0), captions + kRows + 1);
        const auto value = book.cell(0, QStringLiteral("J%1").arg(captions + 3));
        QCOMPARE(value.type, QStringLiteral("n"));
        QCOMPARE(value.number(), SyntheticDetailSource::valueOf(2));
        QCOMPARE(book.cell(0, QStringLiteral("E%1").arg(captions + kRows)).number(),
                 1000.0 + kRows - 1);
        QCOMPARE(book.cell(0, QStringLiteral("C%1").arg(captions + 1)).type, QStringLiteral("n"));
        const auto sum = book.cell(0, QStringLiteral("J%1").arg(captions + kRows + 1));
        QCOMPARE(sum.number(), o.source->sum());
        QCOMPARE(book.cell(0, QStringLiteral("A%1").arg(captions + kRows + 1)).value,
                 QStringLiteral("Total"));
    }

    void csvHasEveryRowInTheGridsOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("detalhe.csv"));
        Opened o(300);
        o.window->model().sort(SyntheticDetailSource::kValueColumn, Qt::DescendingOrder);
        DetailExport::toCsv(o.window->model(), path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.size(), 300 + 2); // captions, rows, the empty rest after the last
        QCOMPARE(lines.at(0), QByteArray("Empresa,Filial,Data,Documento,Número,Item,"
                                         "Cliente/fornecedor,Material,Quantidade,Valor"));
        const QList<QByteArray> top = lines.at(1).split(',');
        QCOMPARE(top.at(9).toDouble(), o.window->model().value(0, 9).toDouble());
        QVERIFY(top.at(2).startsWith("2025-"));
    }

    // Whole or nothing: a reading that fails half-way leaves the earlier
    // file as it was; a folder is refused before anything is read.
    void exportFailuresLeaveNothingWritten_data() {
        QTest::addColumn<bool>("workbook");
        QTest::newRow("workbook") << true;
        QTest::newRow("csv") << false;
    }
    void exportFailuresLeaveNothingWritten() {
        QFETCH(bool, workbook);
        QTemporaryDir dir;
        const QString path =
            dir.filePath(workbook ? QStringLiteral("d.xlsx") : QStringLiteral("d.csv"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("antes");
        old.close();
        Opened o(20000, 15000);
        auto write = [&](const QString& target) {
            if (workbook)
                DetailExport::toWorkbook(o.window->model(), target, QStringLiteral("Total"));
            else
                DetailExport::toCsv(o.window->model(), target);
        };
        QVERIFY_THROWS_EXCEPTION(Exception, write(path));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("antes"));
        old.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
        const int served = o.source->served();
        QVERIFY_THROWS_EXCEPTION(Exception, write(dir.path()));
        QCOMPARE(o.source->served(), served);
    }

    // A pipe gets the bytes as they come and is never replaced.
    void csvToAPipe() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("saida"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Opened o(50);
        QByteArray got;
        std::thread reader([&] {
            QFile in(fifo);
            if (in.open(QIODevice::ReadOnly))
                got = in.readAll();
        });
        DetailExport::toCsv(o.window->model(), fifo);
        reader.join();
        QCOMPARE(got.count('\n'), 51);
        QCOMPARE(QFileInfo(fifo).isFile(), false);
    }

    // A failure while the grid scrolls goes to the exception hook, and the
    // grid reads no further instead of asking again and again.
    void failureWhileScrollingIsReportedOnce() {
        QStringList failures;
        ui::ModuleApplication::instance().setExceptionHook(
            [&](QObject*, const Exception& e) { failures << e.message(); });
        Opened o(kRows, 2 * DetailTableModel::kBatch + 10);
        for (int i = 0; i < 5; ++i) {
            o.window->grid()->scrollToBottom();
            QTest::qWait(20);
        }
        ui::ModuleApplication::instance().clearExceptionHook();
        QCOMPARE(failures, QStringList{QStringLiteral("Leitura interrompida na linha 411.")});
        QVERIFY(o.window->model().failed());
        QVERIFY(!o.window->model().canFetchMore(QModelIndex()));
    }

    // Enter on an entry note opens its items over the window; a billing note
    // has nothing further; Esc closes.
    void drillFromANoteToItsItems() {
        Opened o(30);
        QTableView* grid = o.window->grid();
        grid->setFocus();
        QVERIFY(o.window->drillButton()->isEnabled());
        QTest::keyClick(grid, Qt::Key_Return);
        const auto children = o.window->findChildren<DetailWindow*>();
        QCOMPARE(children.size(), 1);
        DetailWindow* items = children.first();
        QCOMPARE(items->windowTitle(), QStringLiteral("Itens da nota de entrada 1000"));
        QCOMPARE(items->model().rowCount(), 4);
        QVERIFY(!items->drillButton()->isEnabled());
        QTest::keyClick(items->grid(), Qt::Key_Escape);
        QTRY_VERIFY(o.window->findChildren<DetailWindow*>().isEmpty());
        QTest::keyClick(grid, Qt::Key_Down);
        QVERIFY(!o.window->drillButton()->isEnabled());
        test::MessageRecorder rec;
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Esta linha não tem outros documentos.")});
        QTest::keyClick(grid, Qt::Key_Escape);
        QTRY_VERIFY(o.owner.findChildren<DetailWindow*>().isEmpty());
    }
};

QTEST_MAIN(TstDetailWindow)
#include "tst_detailwindow.moc"
