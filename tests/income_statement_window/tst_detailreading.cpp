// A figure's detail read on a thread of its own: the window shows at once,
// the first rows and the sum arrive from the reading thread, a cancel or a
// close while reading ends it cleanly, and a failure or an empty detail
// leaves no window, with its message.
#include "DetailFigure.h"
#include "DetailReader.h"
#include "DetailRowSource.h"
#include "DetailTableModel.h"
#include "DetailWindow.h"
#include "IncomeStatementParameters.h"
#include "StatementDetail.h"
#include "StatementDetailSource.h"
#include "StatementRunner.h"

#include "Connection.h"
#include "Database.h"
#include "Exception.h"
#include "FixtureSql.h"
#include "MessageRecorder.h"
#include "ModuleApplication.h"
#include "PeriodFixture.h"
#include "Session.h"
#include "TestDatabase.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace karve;
using karve::printing::DetailReader;
using karve::printing::DetailWindow;
using karve::reports::DetailFigure;
using karve::reports::IncomeStatementParameters;
using karve::reports::StatementDetail;
using karve::reports::StatementDetailSource;
using karve::test::FixtureSql;

namespace {

// Stands for a statement that runs until it is interrupted.
struct Gate {
    // Guards every field below; the reading thread and the test thread both touch them, and
    // changed is notified when open starts and when interrupt is called.
    std::mutex mutex;
    std::condition_variable changed;
    bool interrupted = false;
    bool destroyed = false;
    // Set as open begins, so the test can wait until the reading thread is blocked inside open
    // before it cancels; cancelling earlier would not exercise the interrupt.
    bool opened = false;
    // Set only after any linger and just before open throws; unloadStopsReadersAndWaits reads it
    // right after cancelAndWaitAll returns, to prove that call waited for the statement to end.
    bool openEnded = false;
    int lingerMs = 0; // how long the statement takes to stop once interrupted
    // The thread the source's destructor ran on; the cancel test expects it to differ from the
    // test thread.
    QThread* thread = nullptr;
};

// A source whose open blocks until interrupt is called, then throws EDatabaseError as an
// interrupted statement would; every other member reports an empty, finished detail. It shares its
// Gate through a shared_ptr, so the test can still read the Gate after the source is gone.
class GatedSource : public printing::DetailSource {
public:
    explicit GatedSource(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}
    // Records both the destruction and the destroying thread under the lock, so the test reads
    // them consistently once it takes the mutex.
    ~GatedSource() override {
        std::lock_guard lock(m_gate->mutex);
        m_gate->destroyed = true;
        m_gate->thread = QThread::currentThread();
    }
    // Runs on the reading thread. It marks opened and notifies before it waits. The predicate form
    // also returns at once if interrupt came first, and it ignores spurious wakeups.
    void open() override {
        std::unique_lock lock(m_gate->mutex);
        m_gate->opened = true;
        m_gate->changed.notify_all();
        m_gate->changed.wait(lock, [this] { return m_gate->interrupted; });
        if (m_gate->lingerMs > 0) {
            // The sleep runs with the mutex released, so other threads are not held up while the
            // statement "takes time to stop".
            lock.unlock();
            QThread::msleep(static_cast<unsigned long>(m_gate->lingerMs));
            lock.lock();
        }
        m_gate->openEnded = true;
        // This throw always follows an interrupt here, yet the cancel and unload tests expect no
        // message and no failure from it.
        throw EDatabaseError(QStringLiteral("interrupted"));
    }
    // Called from a thread other than the reading one; it wakes the wait in open.
    void interrupt() override {
        std::lock_guard lock(m_gate->mutex);
        m_gate->interrupted = true;
        m_gate->changed.notify_all();
    }
    // Never reached in practice, since open always throws.
    QStringList header() const override { return {}; }
    QList<printing::DetailColumn> columns() const override { return {}; }
    QList<QVariantList> fetch(int) override { return {}; }
    bool atEnd() const override { return true; }
    int sumColumn() const override { return -1; }
    double sum() const override { return 0; }

private:
    std::shared_ptr<Gate> m_gate;
};

} // namespace

class TstDetailReading : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;
    // Copied from the session's Data_Base connection in init. The factory then builds a
    // StatementDetailSource with its own connection on the reading thread.
    QString m_driver;
    db::ParamList m_connection;
    // Messages caught by the module's exception hook; every test expects this list empty unless it
    // provokes a failure.
    QStringList m_failures;

    // Company 1, the first quarter of 2024, a base date at the year's end and warehouse 10;
    // failureOrNoDocumentsLeaveNoWindow clears the warehouses to provoke the required-warehouse
    // message.
    IncomeStatementParameters parameters() const {
        IncomeStatementParameters p;
        p.company = 1;
        p.from = FixtureSql::day(QStringLiteral("2024-01-01"));
        p.to = FixtureSql::day(QStringLiteral("2024-03-31"));
        p.baseDate = FixtureSql::day(QStringLiteral("2024-12-31"));
        p.warehouses = {10};
        return p;
    }
    // Parses the figure here, on the calling thread. The lambda it returns runs later on the
    // reading thread, so it captures the driver, connection, parameters and figure by value.
    DetailReader::Factory statementDetail(const IncomeStatementParameters& p, const QString& what,
                                          int language, QThread** madeOn = nullptr) const {
        const DetailFigure figure = DetailFigure::parse(what);
        return [driver = m_driver, connection = m_connection, p, figure, language, madeOn] {
            // madeOn points at a local of the calling test, which reads it only after the window
            // has stopped opening.
            if (madeOn)
                *madeOn = QThread::currentThread();
            return std::make_unique<StatementDetailSource>(driver, connection, p, figure, language);
        };
    }

private Q_SLOTS:
    // Each test gets a fresh database: the user linked to company 1, the company row, the package
    // session set to company 1 and the period fixture.
    void init() {
        db = std::make_unique<test::TestDatabase>();
        db->exec(QStringLiteral("insert into karve.usuario_empresa (usuario, codigo_empresa) "
                                "values ('KARVE', 1)"));
        db->exec(QStringLiteral("insert into karve_fis.empresa (codigo_empresa, razao_social) "
                                "values (1, 'Alfa')"));
        db->exec(QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(1); END;"));
        test::PeriodFixture::load(*db);
        const db::Connection* c = db::Session::defaultSession()
                                      .findDatabase(QStringLiteral("Data_Base"))
                                      ->requireConnection();
        m_driver = reports::StatementRunner::driverOf(*c);
        m_connection = c->params();
        m_failures.clear();
        // Exceptions reach m_failures instead of a dialog; the hook captures this, so cleanup
        // removes it first.
        ui::ModuleApplication::instance().setExceptionHook(
            [this](QObject*, const Exception& e) { m_failures << e.message(); });
    }
    void cleanup() {
        ui::ModuleApplication::instance().clearExceptionHook();
        db.reset();
    }

    // The window is up before anything is read; the rows and the sum come
    // from the reading thread, the same as the detail read here.
    void firstRowsAndSumArriveFromTheReadingThread_data() {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("optionLine");
        // Each row pairs a figure with a language number and the warehouse line the window's
        // header should show in that language.
        QTest::newRow("sales, pt") << "sales" << 1 << "Almoxarifado Estoque: 10";
        QTest::newRow("purchases, es") << "purchases" << 2 << "Almacén de Existencias: 10";
        QTest::newRow("sales, en") << "sales" << 3 << "Stock Warehouse: 10";
    }
    void firstRowsAndSumArriveFromTheReadingThread() {
        QFETCH(QString, figure);
        QFETCH(int, language);
        QFETCH(QString, optionLine);
        const IncomeStatementParameters p = parameters();
        // Read synchronously on this thread, to give the row count and the sum the background read
        // must match.
        const auto expected = StatementDetail::open(p, DetailFigure::parse(figure));
        QVERIFY(expected->rowCount() > 0);
        QWidget owner;
        QThread* madeOn = nullptr;
        // Returns at once: the window is already visible, still opening, with an empty model and
        // the "reading" title.
        QPointer<DetailWindow> w = DetailWindow::openInBackground(
            statementDetail(p, figure, language, &madeOn), language, &owner);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->opening());
        QCOMPARE(w->model().rowCount(), 0);
        QCOMPARE(w->windowTitle(), DetailWindow::text("reading", language));
        // Connected before the event loop runs; QTRY_VERIFY spins it, so the batch delivered from
        // the reading thread is still caught.
        QSignalSpy rows(&w->model(), &printing::DetailTableModel::rowsArrived);
        QTRY_VERIFY(!w->opening());
        QVERIFY(madeOn && madeOn != QThread::currentThread());
        // Only the first batch is shown: for example 30 expected rows and a kBatch of 100 give 30
        // rows, and 500 expected rows give 100.
        QCOMPARE(w->model().rowCount(), std::min<int>(printing::DetailTableModel::kBatch,
                                                      static_cast<int>(expected->rowCount())));
        QVERIFY(rows.count() >= 1);
        QCOMPARE(w->model().sum(), expected->sum());
        QVERIFY2(w->foot()->text().endsWith(w->model().sumText()), qPrintable(w->foot()->text()));
        QVERIFY(!w->model().sumText().isEmpty());
        QVERIFY2(w->header()->text().contains(optionLine), qPrintable(w->header()->text()));
        QCOMPARE(w->closeButton()->text(), DetailWindow::text("close", language));
        QVERIFY(m_failures.isEmpty());
        // Closing deletes the window, which the QPointer then reports as null.
        w->close();
        QTRY_VERIFY(!w);
    }

    // Cancel (the button or Esc) or closing the window while the first rows
    // are read interrupts the source, which closes on its own thread; no
    // message, no window.
    void cancelWhileReadingEndsCleanly_data() {
        // Each case ends the window while open is still blocked in the gate.
        QTest::addColumn<int>("how"); // 0 button, 1 Esc, 2 delete
        QTest::newRow("cancel button") << 0;
        QTest::newRow("escape") << 1;
        QTest::newRow("window deleted") << 2;
    }
    void cancelWhileReadingEndsCleanly() {
        QFETCH(int, how);
        auto gate = std::make_shared<Gate>();
        test::MessageRecorder rec;
        QWidget owner;
        QPointer<DetailWindow> w = DetailWindow::openInBackground(
            [gate] { return std::make_unique<GatedSource>(gate); }, 1, &owner);
        QVERIFY(w);
        // While reading, the close button acts as cancel, captioned in language 1.
        QCOMPARE(w->closeButton()->text(), QStringLiteral("&Cancelar"));
        {
            // Waits up to 30 seconds for the reading thread to enter open, so the cancel meets a
            // running statement rather than one not yet started.
            std::unique_lock lock(gate->mutex);
            QVERIFY(gate->changed.wait_for(lock, std::chrono::seconds(30),
                                           [&] { return gate->opened; }));
        }
        if (how == 0)
            w->closeButton()->click();
        else if (how == 1)
            QTest::keyClick(w.data(), Qt::Key_Escape);
        else
            delete w.data();
        // In each of the three ways the window goes away, not only when it is deleted.
        QTRY_VERIFY(!w);
        std::lock_guard lock(gate->mutex);
        QVERIFY(gate->interrupted);
        QVERIFY(gate->destroyed);
        // The source is interrupted from the window's side but destroyed on its own thread.
        QVERIFY(gate->thread && gate->thread != QThread::currentThread());
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join('\n')));
        QVERIFY(rec.messages.isEmpty());
    }

    // Unloading the module stops a detail still reading and waits until its
    // statement has ended; the window itself goes later, with its owner.
    void unloadStopsReadersAndWaits() {
        auto gate = std::make_shared<Gate>();
        // A 300 ms linger keeps open running after the interrupt, so a cancelAndWaitAll that only
        // signalled would return before openEnded is set.
        gate->lingerMs = 300;
        QWidget owner;
        QPointer<DetailWindow> w = DetailWindow::openInBackground(
            [gate] { return std::make_unique<GatedSource>(gate); }, 1, &owner);
        QVERIFY(w);
        {
            std::unique_lock lock(gate->mutex);
            QVERIFY(gate->changed.wait_for(lock, std::chrono::seconds(30),
                                           [&] { return gate->opened; }));
        }
        printing::DetailReader::cancelAndWaitAll();
        {
            std::lock_guard lock(gate->mutex);
            QVERIFY(gate->interrupted);
            QVERIFY(gate->openEnded);
        }
        // The window outlives the unload here; deleting it must still leave the source destroyed
        // and raise no failure.
        delete w.data();
        std::lock_guard lock(gate->mutex);
        QVERIFY(gate->destroyed);
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join('\n')));
    }

    // A real detail closed at once, before its reading thread has answered.
    void closingAtOnceLeavesNothingBehind() {
        QWidget owner;
        QPointer<DetailWindow> w = DetailWindow::openInBackground(
            statementDetail(parameters(), QStringLiteral("sales"), 1), 1, &owner);
        QVERIFY(w);
        // Closed before the reading thread answers; its late answer must raise no failure once the
        // window is gone.
        w->close();
        QTRY_VERIFY(!w);
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join('\n')));
    }

    // A detail that fails to open reaches the window as the module's message
    // and leaves no window; an empty one says so, with no window either.
    void failureOrNoDocumentsLeaveNoWindow() {
        QWidget owner;
        IncomeStatementParameters noWarehouse = parameters();
        noWarehouse.warehouses.clear();
        QPointer<DetailWindow> failing = DetailWindow::openInBackground(
            statementDetail(noWarehouse, QStringLiteral("sales"), 1), 1, &owner);
        QVERIFY(failing);
        // The failing open removes the window by itself, and its message reaches the exception
        // hook as exactly the one string below.
        QTRY_VERIFY(!failing);
        QCOMPARE(m_failures,
                 QStringList{QStringLiteral("Atenção! O Almoxarifado deve ser informado!.")});

        test::MessageRecorder rec;
        QPointer<DetailWindow> empty = DetailWindow::openInBackground(
            statementDetail(parameters(), QStringLiteral("expense:account=987654"), 3), 3, &owner);
        QTRY_VERIFY(!empty);
        QCOMPARE(rec.texts(), QStringList{DetailWindow::text("noDocuments", 3)});
        // An empty detail is reported through the message service, not as a failure, so the count
        // stays at the earlier one.
        QCOMPARE(m_failures.size(), 1);
        // Neither attempt leaves a DetailWindow under the owner.
        QVERIFY(owner.findChildren<DetailWindow*>().isEmpty());
    }

    // Sorting reads the rest on the reading thread, then orders the rows.
    void sortingReadsTheRestInTheBackground() {
        QWidget owner;
        const IncomeStatementParameters p = parameters();
        const auto expected =
            StatementDetail::open(p, DetailFigure::parse(QStringLiteral("sales")));
        QPointer<DetailWindow> w = DetailWindow::openInBackground(
            statementDetail(p, QStringLiteral("sales"), 1), 1, &owner);
        // Sorting is requested only after the first batch, so the rest still has to be read.
        QTRY_VERIFY(!w->opening());
        QSignalSpy sorted(&w->model(), &printing::DetailTableModel::sorted);
        const int amount = w->model().sumColumn();
        // Sorts descending by the sum column; the sorted signal comes once, after all rows are
        // read on the reading thread.
        w->model().sort(amount, Qt::DescendingOrder);
        QTRY_VERIFY(sorted.count() == 1);
        QCOMPARE(w->model().rowCount(), static_cast<int>(expected->rowCount()));
        // Each adjacent pair must be non-increasing, checked across the full row count.
        for (int r = 1; r < w->model().rowCount(); ++r)
            QVERIFY(w->model().value(r - 1, amount).toDouble() >=
                    w->model().value(r, amount).toDouble());
        w->close();
        QTRY_VERIFY(!w);
    }
};

QTEST_MAIN(TstDetailReading)
#include "tst_detailreading.moc"
