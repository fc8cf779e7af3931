// The statement is read in the background: the window keeps handling events
// while it runs, shows which query is being read, and "Cancelar" or Esc stops
// the run at any step leaving nothing of it behind. The stand-in is slowed on
// purpose; on the server a table of the step held locked by another session
// keeps the run waiting there.
#include "TF_RDemonstrativoResultadoExercicio.h"

#include "ComparativeStatement.h"
#include "DateEdit.h"
#include "Exception.h"
#include "FixtureSql.h"
#include "HostRoutines.h"
#include "IncomeStatementData.h"
#include "IncomeStatementFigures.h"
#include "MessageRecorder.h"
#include "ModuleApplication.h"
#include "PeriodFixture.h"
#include "Query.h"
#include "Report.h"
#include "ReportPrintJob.h"
#include "ServerConnection.h"
#include "ServerTestDatabase.h"
#include "StatementProgressDialog.h"
#include "TestDatabase.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace karve;
using karve::reports::PeriodSplit;
using karve::reports::StatementProgressDialog;
using karve::reports::StatementStep;
using karve::reports::TF_RDemonstrativoResultadoExercicio;
using karve::test::FixtureSql;

namespace {

// A table read first by each step's query, for the server's lock.
const char* const kStepTables[] = {"karve_mat.estoque", "karve_fin.recebimento_titulo",
                                   "karve_fin.pagamento_titulo", "karve_ger.objeto_custo", nullptr};

} // namespace

class TstStatementRunWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;
    std::unique_ptr<TF_RDemonstrativoResultadoExercicio> w;
    bool server = false;

    static QString text(const reports::ComparativeStatement& statement) {
        QString out;
        for (const auto& line : statement.lines()) {
            out += line.caption;
            for (double v : line.values)
                out += QLatin1Char(' ') + QString::number(v, 'f', 4);
            out += QLatin1Char('\n');
        }
        return out;
    }
    static QString text(const reports::IncomeStatementData& data) {
        QString out;
        for (const auto& q : reports::IncomeStatementFigures::read(data, {}).queries) {
            out += q.name + QLatin1Char(':');
            for (const auto& row : q.rows)
                for (const QVariant& v : row)
                    out += QLatin1Char(' ') + v.toString();
            out += QLatin1Char('\n');
        }
        return out;
    }

    // Another session that holds a table locked in its open transaction
    // (null off the server); a statement reading the table waits for it.
    std::unique_ptr<test::ServerConnection> hold(const QString& table) const {
        if (!server)
            return nullptr;
        auto holder =
            std::make_unique<test::ServerConnection>(test::ServerTestDatabase::scratchUri());
        if (!holder->ok() || !holder->exec(QStringLiteral("begin")) ||
            !holder->exec(QStringLiteral("lock table %1 in access exclusive mode").arg(table)))
            qFatal("cannot hold %s: %s", qPrintable(table), qPrintable(holder->error()));
        return holder;
    }

    // What a run left to show: the six queries' rows, or the comparison's lines.
    QString result() const {
        if (w->comparativo() != PeriodSplit::None)
            return w->comparativoAtual() ? text(*w->comparativoAtual()) : QString();
        return w->dados() && w->dados()->relatorio()->active() ? text(*w->dados()) : QString();
    }

    // Prints the statement; while the run goes on, watch is called every few
    // milliseconds with the progress window (null until the run made it).
    // Returns how many times the printer was reached.
    int print(const std::function<void(StatementProgressDialog*)>& watch = {}) {
        int printed = 0;
        const auto previous = printing::ReportPrintJob::setHandler([&](Report&) { ++printed; });
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (watch && w->executando())
                watch(w->findChild<StatementProgressDialog*>());
        });
        watcher.start(5);
        w->B_Imprime->click();
        watcher.stop();
        printing::ReportPrintJob::setHandler(previous);
        return printed;
    }

private Q_SLOTS:
    void initTestCase() {
        server = test::ServerTestDatabase::wanted();
        if (server && test::ServerTestDatabase::uri().isEmpty())
            QSKIP("KARVE_TEST_PG_URI is not set");
        // Each run lasts seconds on the small fixture.
        if (!server)
            standin::HostRoutines::setTestDelay(3000);
    }
    void cleanupTestCase() { standin::HostRoutines::setTestDelay(0); }

    void init() {
        db = std::make_unique<test::TestDatabase>();
        db->exec(QStringLiteral("insert into karve.usuario_empresa (usuario, codigo_empresa) "
                                "values ('KARVE', 1)"));
        db->exec(QStringLiteral("insert into karve_fis.empresa (codigo_empresa, razao_social) "
                                "values (1, 'Alfa')"));
        db->exec(QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(1); END;"));
        test::PeriodFixture::load(*db);
        w = std::make_unique<TF_RDemonstrativoResultadoExercicio>();
        w->FormShow(w.get());
        w->Edt_DataInicio->setValue(FixtureSql::day(QStringLiteral("2024-01-01")));
        w->Edt_DataFim->setValue(FixtureSql::day(QStringLiteral("2024-06-30")));
        w->Edt_DataBase->setValue(FixtureSql::day(QStringLiteral("2024-12-31")));
        ui::ModuleApplication::instance().setExceptionHook(
            [this](QObject*, const Exception& e) { failures << e.message(); });
        failures.clear();
    }
    void cleanup() {
        ui::ModuleApplication::instance().clearExceptionHook();
        w.reset();
        db.reset();
    }

    // While the statement is read the window handles its events, its
    // parameters are disabled, a second click does nothing, and the progress
    // names each query in turn; the figures are those of a run on the
    // window's thread.
    void runLeavesTheWindowResponsive_data() {
        QTest::addColumn<int>("split");
        QTest::newRow("single") << int(PeriodSplit::None);
        QTest::newRow("monthly") << int(PeriodSplit::Month);
    }
    void runLeavesTheWindowResponsive() {
        QFETCH(int, split);
        // Long enough for the progress window to show.
        if (!server)
            standin::HostRoutines::setTestDelay(30000);
        w->setComparativo(static_cast<PeriodSplit>(split));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        test::MessageRecorder rec;
        int ticks = 0;
        bool enabledDuringRun = false;
        bool shown = false;
        QStringList steps;
        // On the server the first step waits for a table held by another
        // session until the progress has shown.
        std::unique_ptr<test::ServerConnection> holder = hold(QStringLiteral("karve_mat.estoque"));
        const int printed = print([&](StatementProgressDialog* progress) {
            ++ticks;
            enabledDuringRun = enabledDuringRun || w->clientArea()->isEnabled();
            if (ticks == 2)
                w->B_Visualiza->click(); // ignored: a run is going on
            if (!progress)
                return;
            shown = shown || progress->isVisible();
            if (shown && holder) {
                holder->exec(QStringLiteral("rollback"));
                holder.reset();
            }
            if (steps.isEmpty() || steps.last() != progress->stepText())
                steps << progress->stepText();
        });
        if (!server)
            standin::HostRoutines::setTestDelay(3000);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY2(rec.messages.isEmpty(), qPrintable(rec.texts().join('\n')));
        QCOMPARE(printed, 1);
        // A run on the window's thread would let no tick through.
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        QVERIFY(!enabledDuringRun);
        QVERIFY(w->clientArea()->isEnabled());
        QVERIFY(shown);
        QVERIFY(!w->findChild<StatementProgressDialog*>());
        QVERIFY(!steps.isEmpty());
        QCOMPARE(steps.first(), StatementProgressDialog::stepName(StatementStep::Stock, 1));
        // The steps go forward only.
        QStringList order;
        for (int s = 0; s < int(StatementStep::Count); ++s)
            order << StatementProgressDialog::stepName(StatementStep(s), 1);
        for (qsizetype i = 1; i < steps.size(); ++i)
            QVERIFY(order.indexOf(steps.at(i)) > order.indexOf(steps.at(i - 1)));

        // The same figures as on the window's thread, without any slowing.
        const QString background = result();
        QVERIFY(!background.isEmpty());
        reports::IncomeStatementParameters p = w->parametros();
        QString direct;
        if (split == int(PeriodSplit::None)) {
            reports::IncomeStatementData data;
            data.run(p);
            direct = text(data);
        } else {
            reports::ComparativeStatement st;
            st.run(p, PeriodSplit::Month);
            direct = text(st);
        }
        QCOMPARE(background, direct);
    }

    // Cancel at each step, by the button or by Esc: no error, no report, no
    // figures, the window ready; the next run gives what an uncancelled one does.
    void cancelAtEachStep_data() {
        QTest::addColumn<int>("split");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("escape");
        for (int split : {int(PeriodSplit::None), int(PeriodSplit::Month)})
            for (int step = 0; step < int(StatementStep::Count); ++step)
                for (bool escape : {false, true})
                    QTest::addRow("%s step %d %s", split ? "monthly" : "single", step,
                                  escape ? "esc" : "button")
                        << split << step << escape;
    }
    void cancelAtEachStep() {
        QFETCH(int, split);
        QFETCH(int, step);
        QFETCH(bool, escape);
        if (server && !kStepTables[step])
            QSKIP("this step reads no table another session can hold");
        w->setComparativo(static_cast<PeriodSplit>(split));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(print(), 1);
        const QString uncancelled = result();
        QVERIFY(!uncancelled.isEmpty());

        const QString countBackends = QStringLiteral(
            "select count(*) from pg_stat_activity where datname = current_database()");
        std::unique_ptr<test::ServerConnection> holder =
            hold(QString::fromLatin1(kStepTables[step]));
        QString backends;
        if (holder)
            QVERIFY(holder->exec(countBackends, &backends));
        const QString target =
            StatementProgressDialog::stepName(static_cast<StatementStep>(step), 1);
        test::MessageRecorder rec;
        bool asked = false;
        bool following = false;
        const auto cancel = [&](StatementProgressDialog* progress) {
            asked = true;
            if (escape)
                QTest::keyClick(progress->isVisible() ? static_cast<QWidget*>(progress) : w.get(),
                                Qt::Key_Escape);
            else
                progress->cancelButton()->click();
        };
        const int printed = print([&](StatementProgressDialog* progress) {
            if (asked || !progress)
                return;
            if (server) {
                // The run waits at the locked table: the progress shows there.
                if (progress->isVisible() && progress->stepText() == target)
                    cancel(progress);
                return;
            }
            // The first step lasts longer than the polling: every later step
            // is caught as the window learns of it.
            if (!following) {
                following = true;
                QObject::connect(progress, &StatementProgressDialog::stepShown, progress,
                                 [&, progress](int shown) {
                                     if (!asked && shown == step)
                                         cancel(progress);
                                 });
                if (progress->stepText() == target)
                    cancel(progress);
            }
        });
        if (holder)
            QVERIFY(holder->exec(QStringLiteral("rollback")));
        QVERIFY(asked);
        QCOMPARE(printed, 0);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY2(rec.messages.isEmpty(), qPrintable(rec.texts().join('\n')));
        QCOMPARE(result(), QString()); // nothing of the run, nor of the one before
        QVERIFY(!w->executando());
        QVERIFY(w->isVisible()); // Esc stopped the run, not the window
        QVERIFY(w->clientArea()->isEnabled());
        if (server) {
            // The run's own session (and its value lists) is gone.
            QString now;
            QTRY_VERIFY(holder->exec(countBackends, &now) && now == backends);
        }
        QCOMPARE(print(), 1);
        QCOMPARE(result(), uncancelled);
    }

    // Closing the window during a run stops the run first, then closes.
    void closingStopsTheRunThenCloses() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        test::MessageRecorder rec;
        bool closeAsked = false;
        bool stillOpenAfterAsking = false;
        std::unique_ptr<test::ServerConnection> holder = hold(QStringLiteral("karve_mat.estoque"));
        const int printed = print([&](StatementProgressDialog* progress) {
            if (closeAsked || !progress)
                return;
            closeAsked = true;
            w->close();
            stillOpenAfterAsking = w->isVisible() && w->executando();
        });
        if (holder)
            QVERIFY(holder->exec(QStringLiteral("rollback")));
        QVERIFY(closeAsked);
        QVERIFY(stillOpenAfterAsking);
        QCOMPARE(printed, 0);
        QVERIFY(rec.messages.isEmpty());
        QVERIFY(failures.isEmpty());
        QTRY_VERIFY(!w->isVisible());
    }

private:
    QStringList failures;
};

QTEST_MAIN(TstStatementRunWindow)
#include "tst_statementrunwindow.moc"
