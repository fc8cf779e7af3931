/*
 * Drives the first- and second-generation search dialogs against a fresh test database holding
 * three groups. Each test registers a callback with ModalDriver::whenShown that works the dialog's
 * widgets while it is on screen. The test then reads what the blocking Open call returned,
 * together with the query's SQL and rows. init installs an exception hook that collects messages
 * into hookMessages, and cleanup removes the hook before dropping the database.
 */
#include "Exception.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "ModuleApplication.h"
#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TestDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace karve;

class TstPesquisaGeracoes : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;
    QStringList hookMessages;

    // Reads the NOME column of every row in the query's current order, resolving the column index
    // once, so sort order can be compared as a list.
    QStringList names(db::Query* q) {
        QStringList r;
        const int c = q->fieldByName(QStringLiteral("NOME"))->index();
        for (int row = 0; row < q->recordCount(); ++row)
            r << q->valueAt(row, c).toString();
        return r;
    }

private Q_SLOTS:
    void init() {
        db = std::make_unique<test::TestDatabase>();
        // The rows are inserted out of alphabetical order (Beta, Alfa, Gama) so that an ascending
        // or descending sort visibly reorders them.
        const char* rows[] = {"(1, 10, 'Beta')", "(1, 20, 'Alfa')", "(1, 30, 'Gama')"};
        for (const char* r : rows)
            db->exec(QStringLiteral("insert into karve_mat.grupo (codigo_familia, codigo_grupo, "
                                    "nome) values ") +
                     QLatin1String(r));
        hookMessages.clear();
        // Exceptions that reach the application hook are recorded instead of shown, so tests can
        // assert that none or some arrived.
        ui::ModuleApplication::instance().setExceptionHook(
            [this](QObject*, const Exception& e) { hookMessages << e.message(); });
    }
    void cleanup() {
        ui::ModuleApplication::instance().clearExceptionHook();
        db.reset();
    }

    // In the second generation, Contendo is the default operator and the column chooser lists
    // every selected column, rowid included. A search that finds one row leaves the dialog open,
    // so only Return in the grid confirms. Result column 2 is codigo_grupo, and "alf" matches only
    // Alfa, giving 20.
    void secondGenerationOperatorsAndNoAutoConfirm() {
        search::TF_PesquisaGlobal2 dlg;
        QString op;
        QStringList chooser;
        bool stayed = false;
        test::ModalDriver::whenShown(&dlg, [&] {
            op = dlg.ComboBox2->currentText();
            for (int i = 0; i < dlg.ComboBox1->count(); ++i)
                chooser << dlg.ComboBox1->itemText(i);
            dlg.Word_Search->setText(QStringLiteral("alf"));
            dlg.B_Pesquisar->click(); // one row, still open
            stayed = dlg.isVisible();
            QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
        });
        const QVariant v =
            dlg.Open(QStringLiteral("select rowid, codigo_grupo, nome from karve_mat.grupo"), 2, 3,
                     1, search::pgWordSearch);
        QCOMPARE(op, QStringLiteral("Contendo"));
        QCOMPARE(chooser, QStringList({"rowid", "codigo_grupo", "nome"}));
        QVERIFY(stayed);
        QCOMPARE(v.toInt(), 20);
        // This generation adds no ORDER BY line to the query text.
        for (const QString& line : dlg.Query->sql())
            QVERIFY(!line.startsWith(QStringLiteral("ORDER BY")));
    }

    // In the first generation, the parameter starts as "%%" before anything is typed. After "ga",
    // only Gama matches. ResultField 2 returns nome, and GetResults(1) returns codigo_grupo, 30.
    // ResultValues holds one value per selected column, and the query is closed once Open returns.
    void firstGenerationPatternAndResults() {
        search::TF_PesquisaGlobal dlg;
        dlg.Query->setSqlText(QStringLiteral(
            "select codigo_grupo, nome from karve_mat.grupo where upper(nome) like :WordSearch"));
        dlg.ResultField = 2;
        dlg.WordSearch = true;
        QString firstPattern;
        test::ModalDriver::whenShown(&dlg, [&] {
            firstPattern = dlg.Query->paramByName(QStringLiteral("WordSearch")).value().toString();
            dlg.RadioIniciado->setChecked(true);
            dlg.Word_Search->setText(QStringLiteral("ga"));
            QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
            QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
        });
        const QVariant v = dlg.Open();
        QCOMPARE(firstPattern, QStringLiteral("%%"));
        QCOMPARE(v.toString(), QStringLiteral("Gama"));
        QCOMPARE(dlg.GetResults(1).toInt(), 30);
        QCOMPARE(dlg.ResultValues.size(), 2);
        QVERIFY(!dlg.Query->active());
    }

    // Two clicks on the same title sort NOME ascending and then descending. A rejected filter
    // shows "Erro no filtro!" through the message recorder, restores the previous SQL and keeps
    // the query open. The hook receives nothing, and cancelling makes Open return null.
    void firstGenerationSortAlternatesAndFailsBack() {
        search::TF_PesquisaGlobal dlg;
        dlg.Query->setSqlText(QStringLiteral("select codigo_grupo, nome from karve_mat.grupo"));
        QStringList asc, desc, afterFailure;
        test::MessageRecorder recorder;
        test::ModalDriver::whenShown(&dlg, [&] {
            dlg.DBGrid1->clickTitle(1);
            asc = names(dlg.Query);
            dlg.DBGrid1->clickTitle(1);
            desc = names(dlg.Query);
            // "where" inside a literal splits the text wrongly and the server refuses
            // it: the message, and the old text again.
            dlg.Query->setSqlText(QStringLiteral("select codigo_grupo, nome, 'somewhere' w from "
                                                 "karve_mat.grupo"));
            dlg.Query->open();
            const QStringList good = dlg.Query->sql();
            dlg.DBGrid1->clickTitle(1);
            afterFailure = dlg.Query->sql();
            QCOMPARE(afterFailure, good);
            QVERIFY(dlg.Query->active());
            dlg.B_Cancela->click();
        });
        QVERIFY(dlg.Open().isNull());
        QCOMPARE(asc, QStringList({"Alfa", "Beta", "Gama"}));
        QCOMPARE(desc, QStringList({"Gama", "Beta", "Alfa"}));
        QCOMPARE(recorder.texts(), QStringList({"Erro no filtro!"}));
        QVERIFY(hookMessages.isEmpty()); // ended silently
    }
};

QTEST_MAIN(TstPesquisaGeracoes)
#include "tst_pesquisageracoes.moc"
