// The "Comparativo" option of the income statement window: off by default,
// and when chosen the run prints or previews the periods side by side.
#include "TF_RDemonstrativoResultadoExercicio.h"

#include "ComparativeStatement.h"
#include "DateEdit.h"
#include "DetailFigure.h"
#include "DetailSource.h"
#include "DetailTableModel.h"
#include "DetailWindow.h"
#include "Exception.h"
#include "FixtureSql.h"
#include "MessageRecorder.h"
#include "ModuleApplication.h"
#include "PageViewer.h"
#include "PeriodFixture.h"
#include "Report.h"
#include "ReportDocument.h"
#include "ReportPrintJob.h"
#include "TF_Preview.h"
#include "TNumEdit.h"
#include "TestDatabase.h"
#include "XlsxReader.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <optional>

using namespace karve;
using karve::reports::PeriodSplit;
using karve::reports::TF_RDemonstrativoResultadoExercicio;
using karve::test::FixtureSql;

// Each slot gets a fresh database and window from init(). Slots drive the window through its
// buttons. The preview is shown from inside the click, so a QTimer is started before the click and
// stopped after it, polling every 20 ms for the preview named F_Preview.
class TstComparativeWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;
    // Declared after db, so even without cleanup() the window is destroyed before the database.
    std::unique_ptr<TF_RDemonstrativoResultadoExercicio> w;

private Q_SLOTS:
    void init() {
        db = std::make_unique<test::TestDatabase>();
        db->exec(QStringLiteral("insert into karve.usuario_empresa (usuario, codigo_empresa) "
                                "values ('KARVE', 1)"));
        db->exec(QStringLiteral("insert into karve_fis.empresa (codigo_empresa, razao_social) "
                                "values (1, 'Alfa')"));
        // Runs the package call with company 1 before the period fixture is loaded and the window
        // is built.
        db->exec(QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(1); END;"));
        test::PeriodFixture::load(*db);
        w = std::make_unique<TF_RDemonstrativoResultadoExercicio>();
        // The period is set after FormShow, so every slot starts from 01/01/2024 to 31/03/2024
        // with base date 31/12/2024 unless it changes them.
        w->FormShow(w.get());
        w->Edt_DataInicio->setValue(FixtureSql::day(QStringLiteral("2024-01-01")));
        w->Edt_DataFim->setValue(FixtureSql::day(QStringLiteral("2024-03-31")));
        w->Edt_DataBase->setValue(FixtureSql::day(QStringLiteral("2024-12-31")));
    }
    // Resets in the reverse of the order init() created them, window first.
    void cleanup() {
        w.reset();
        db.reset();
    }

    // A new window reports PeriodSplit::None, and the combo offers the five splits in this order,
    // starting with Nenhum.
    void offersTheSplitsAndStartsWithNone() {
        QCOMPARE(w->comparativo(), PeriodSplit::None);
        QStringList items;
        for (int i = 0; i < w->cbxComparativo->count(); ++i)
            items << w->cbxComparativo->itemText(i);
        QCOMPARE(items, (QStringList{QStringLiteral("Nenhum"), QStringLiteral("Mensal"),
                                     QStringLiteral("Trimestral"), QStringLiteral("Anual"),
                                     QStringLiteral("Ano anterior")}));
    }

    void printsAndPreviewsTheComparison() {
        QStringList failures;
        ui::ModuleApplication::instance().setExceptionHook(
            [&](QObject*, const Exception& e) { failures << e.message(); });
        int pages = 0;
        // Replaces the print handler so B_Imprime only generates the report here and records its
        // page count. The previous handler is put back at the end of the slot.
        const auto previous = printing::ReportPrintJob::setHandler(
            [&](Report& r) { pages = r.generate()->pageCount(); });
        test::MessageRecorder rec;

        w->setComparativo(PeriodSplit::Month);
        w->B_Imprime->click();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY2(rec.messages.isEmpty(), qPrintable(rec.texts().join('\n')));
        QCOMPARE(pages, 1);
        // After a comparative run, comparativoAtual() holds the comparison. January to March by
        // month gives three month columns plus the quarter, four in all.
        QVERIFY(w->comparativoAtual());
        QCOMPARE(w->comparativoAtual()->columns().size(), 4); // three months and the quarter
        // The single statement's data were not run.
        QVERIFY(!w->dados());

        int previews = 0;
        QTimer closer;
        // Counts each time the preview is seen visible and cancels it at once. previews must end
        // at 1, so the preview opened exactly once.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* p = w->findChild<printing::TF_Preview*>(QStringLiteral("F_Preview"));
            if (p && p->isVisible()) {
                ++previews;
                p->setModalResult(ui::ModalResult::Cancel);
            }
        });
        closer.start(20);
        w->setComparativo(PeriodSplit::PreviousYear);
        w->B_Visualiza->click();
        closer.stop();
        QCOMPARE(previews, 1);
        // PreviousYear sets the period beside the year before it, giving two columns.
        QCOMPARE(w->comparativoAtual()->columns().size(), 2);
        // The preview may be destroyed only after the click returns, so this check retries until
        // no TF_Preview child is left.
        QTRY_VERIFY(!w->findChild<printing::TF_Preview*>());
        printing::ReportPrintJob::setHandler(previous);
        ui::ModuleApplication::instance().clearExceptionHook();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }

    // A figure picked in the preview with the keyboard goes to the detail
    // opener, with the preview to open over; a failing opener is reported
    // through the exception hook and the preview stays.
    void pickedFigureGoesToTheDetailOpener() {
        QStringList failures;
        ui::ModuleApplication::instance().setExceptionHook(
            [&](QObject*, const Exception& e) { failures << e.message(); });
        QStringList opened;
        QWidget* over = nullptr;
        // Records each figure key and the widget it opens over. The second call throws, to show
        // the failure goes to the exception hook and not out of the preview.
        w->abrirDetalhe = [&](const QString& figura, QWidget* sobre) {
            opened << figura;
            over = sobre;
            if (opened.size() == 2)
                throw Exception(QStringLiteral("sem detalhe"));
        };
        bool stayed = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* p = w->findChild<printing::TF_Preview*>(QStringLiteral("F_Preview"));
            if (!p || !p->isVisible() || p->ppViewer1->pageCount() == 0)
                return;
            driver.stop();
            // Down then Return opens the first figure, sales@period=1. Right then Return opens the
            // next column's figure, sales@period=2, and that call throws.
            QTest::keyClick(p->NumEdit1, Qt::Key_Down);
            QTest::keyClick(p->NumEdit1, Qt::Key_Return);
            QTest::keyClick(p->NumEdit1, Qt::Key_Right);
            QTest::keyClick(p->NumEdit1, Qt::Key_Return);
            // Checked after the throwing call: the preview is still visible and was the widget
            // handed to the opener.
            stayed = p->isVisible() && over == p;
            p->setModalResult(ui::ModalResult::Cancel);
        });
        driver.start(20);
        w->setComparativo(PeriodSplit::Month);
        w->B_Visualiza->click();
        driver.stop();
        ui::ModuleApplication::instance().clearExceptionHook();
        QCOMPARE(opened,
                 (QStringList{QStringLiteral("sales@period=1"), QStringLiteral("sales@period=2")}));
        QVERIFY(stayed);
        QCOMPARE(failures, QStringList{QStringLiteral("sem detalhe")});
    }

    // Without an opener of its own, a figure picked in the preview opens the
    // documents behind it, read with the run's options and that column's
    // period: their sum is the figure the column prints.
    void pickedFigureOpensItsDocuments_data() {
        // With zero Right presses the first month is picked, column 0; with one press the second
        // month, column 1.
        QTest::addColumn<int>("rights"); // Right presses after the first figure
        QTest::addColumn<int>("column");
        QTest::newRow("first month") << 0 << 0;
        QTest::newRow("second month") << 1 << 1;
    }
    void pickedFigureOpensItsDocuments() {
        QFETCH(int, rights);
        QFETCH(int, column);
        QStringList failures;
        ui::ModuleApplication::instance().setExceptionHook(
            [&](QObject*, const Exception& e) { failures << e.message(); });
        test::MessageRecorder rec;
        // With no opener set, picking a figure opens a DetailWindow as a child of the preview.
        w->abrirDetalhe = nullptr;
        QString header;
        std::optional<double> sum;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* p = w->findChild<printing::TF_Preview*>(QStringLiteral("F_Preview"));
            if (!p || !p->isVisible() || p->ppViewer1->pageCount() == 0)
                return;
            driver.stop();
            QTest::keyClick(p->NumEdit1, Qt::Key_Down);
            for (int i = 0; i < rights; ++i)
                QTest::keyClick(p->NumEdit1, Qt::Key_Right);
            QTest::keyClick(p->NumEdit1, Qt::Key_Return);
            // The window is up at once; its rows come from its reading thread.
            if (QPointer<printing::DetailWindow> detail = p->findChild<printing::DetailWindow*>()) {
                // Waits up to 30 s for the detail to finish opening. The QPointer turns null if
                // the window is destroyed meanwhile, which also ends the wait.
                QTRY_VERIFY_WITH_TIMEOUT(!detail || !detail->opening(), 30000);
                // An empty model leaves sum unset. The check after the run then fails and shows
                // the recorded messages.
                if (detail && detail->model().rowCount() > 0) {
                    header = detail->header()->text();
                    sum = detail->model().sum();
                }
            }
            p->setModalResult(ui::ModalResult::Cancel);
        });
        driver.start(20);
        w->setComparativo(PeriodSplit::Month);
        w->B_Visualiza->click();
        driver.stop();
        ui::ModuleApplication::instance().clearExceptionHook();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY2(sum.has_value(), qPrintable(rec.texts().join('\n')));
        QVERIFY2(header.contains(QStringLiteral("Vendas")), qPrintable(header));
        // Reads the sales figure from the chosen column. The documents' sum must match it within
        // 1e-9 times the value, or within 1e-9 when the value is below 1.
        const reports::DetailFigure sales = reports::DetailFigure::parse(QStringLiteral("sales"));
        const std::optional<double> printed =
            sales.valueIn(w->comparativoAtual()->columns().at(column));
        QVERIFY(printed.has_value());
        QVERIFY2(
            std::abs(*sum - *printed) <= 1e-9 * std::max(1.0, std::abs(*printed)),
            qPrintable(QStringLiteral("%1 != %2").arg(*sum, 0, 'g', 17).arg(*printed, 0, 'g', 17)));
    }

    // The preview's workbook button writes what the preview shows.
    void previewSavesTheWorkbook_data() {
        // PeriodSplit travels through the data table as an int and is cast back in the test.
        QTest::addColumn<int>("split");
        QTest::addColumn<QString>("lastCaption"); // over the last value column
        QTest::newRow("single statement")
            << int(PeriodSplit::None) << QStringLiteral("01/01/2024 a 31/03/2024");
        QTest::newRow("by month") << int(PeriodSplit::Month) << QStringLiteral("Total");
    }
    void previewSavesTheWorkbook() {
        QFETCH(int, split);
        QFETCH(QString, lastCaption);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dre.xlsx"));
        // Replaces the file chooser with a fixed path in the temporary folder, so no dialog opens.
        w->escolherArquivoPlanilha = [path] { return path; };
        w->setComparativo(static_cast<PeriodSplit>(split));
        QStringList failures;
        ui::ModuleApplication::instance().setExceptionHook(
            [&](QObject*, const Exception& e) { failures << e.message(); });
        test::MessageRecorder rec;
        bool visible = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* p = w->findChild<printing::TF_Preview*>(QStringLiteral("F_Preview"));
            if (p && p->isVisible()) {
                visible = p->B_Planilha->isVisible();
                p->B_Planilha->click();
                p->setModalResult(ui::ModalResult::Cancel);
            }
        });
        driver.start(20);
        w->B_Visualiza->click();
        driver.stop();
        ui::ModuleApplication::instance().clearExceptionHook();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY(visible);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Relatório exportado com sucesso")});
        test::XlsxReader book(path);
        QVERIFY2(book.ok(), qPrintable(book.error()));
        QCOMPARE(book.sheetNames(),
                 (QStringList{QStringLiteral("Demonstrativo"), QStringLiteral("Grupos")}));
        int row = 1;
        // Looks for the first row whose column A reads Vendas, scanning rows 1 to 59 only.
        while (row < 60 &&
               book.cell(0, QStringLiteral("A%1").arg(row)).value != QStringLiteral("Vendas"))
            ++row;
        QVERIFY(row < 60);
        // A single statement has one value column, B. By month over January to March has three
        // months and Total, columns B to E.
        const QString lastColumn =
            split == int(PeriodSplit::None) ? QStringLiteral("B") : QStringLiteral("E");
        // The column captions sit in the row just above Vendas.
        const QString caption = book.cell(0, lastColumn + QString::number(row - 1)).value;
        QCOMPARE(caption, lastCaption);
        // Type n marks a numeric cell, so the value was written as a number, not as text.
        QCOMPARE(book.cell(0, QStringLiteral("B%1").arg(row)).type, QStringLiteral("n"));
    }

    // A name typed without an extension gets ".xlsx"; an existing file is
    // replaced only when the user says so.
    void workbookNameGetsItsExtensionAndAsksBeforeReplacing() {
        QTemporaryDir dir;
        // The chooser returns a name with no extension; the save must land on dre2025.xlsx.
        w->escolherArquivoPlanilha = [&dir] { return dir.filePath(QStringLiteral("dre2025")); };
        const QString path = dir.filePath(QStringLiteral("dre2025.xlsx"));
        // Each call opens one preview, clicks the workbook button and cancels. It answers the
        // recorder's questions in the given order and returns every message shown.
        const auto save = [this](QList<ui::ModalResult> answers) {
            test::MessageRecorder rec;
            rec.answers = answers;
            QTimer driver;
            QObject::connect(&driver, &QTimer::timeout, [this] {
                auto* p = w->findChild<printing::TF_Preview*>(QStringLiteral("F_Preview"));
                if (p && p->isVisible()) {
                    p->B_Planilha->click();
                    p->setModalResult(ui::ModalResult::Cancel);
                }
            });
            driver.start(20);
            w->B_Visualiza->click();
            return rec.texts();
        };
        QCOMPARE(save({}), QStringList{QStringLiteral("Relatório exportado com sucesso")});
        QVERIFY(QFile::exists(path));
        // Only the name with .xlsx was written, never the bare name typed.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dre2025"))));
        {
            // Overwrites the workbook with four bytes, so a refused replacement shows as the size
            // staying 4.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("kept");
        }
        const QString question =
            QStringLiteral("O arquivo %1 já existe. Deseja substituí-lo?").arg(path);
        // Answering No shows only the question: no success message, and the file is left as it
        // was.
        QCOMPARE(save({ui::ModalResult::No}), QStringList{question});
        QCOMPARE(QFileInfo(path).size(), qint64(4));
        // Answering Yes replaces the file, which then reads again as a valid workbook.
        QCOMPARE(save({ui::ModalResult::Yes}),
                 (QStringList{question, QStringLiteral("Relatório exportado com sucesso")}));
        test::XlsxReader book(path);
        QVERIFY2(book.ok(), qPrintable(book.error()));
    }

    // A mistyped year would ask for thousands of columns: refused before
    // anything is written or read, the focus on the period, and the window
    // runs again once the period is mended.
    void tooManyColumnsAreRefused_data() {
        QTest::addColumn<int>("split");
        QTest::addColumn<QString>("count");
        // 1900-01-01 to 2099-12-31 spans 200 years: 2400 months or 800 quarters, both over the
        // limit of 120 columns.
        QTest::newRow("by month") << int(PeriodSplit::Month) << "2400";
        QTest::newRow("by quarter") << int(PeriodSplit::Quarter) << "800";
    }
    void tooManyColumnsAreRefused() {
        QFETCH(int, split);
        QFETCH(QString, count);
        w->Edt_DataInicio->setValue(FixtureSql::day(QStringLiteral("1900-01-01")));
        w->Edt_DataFim->setValue(FixtureSql::day(QStringLiteral("2099-12-31")));
        w->setComparativo(static_cast<PeriodSplit>(split));
        // With a warehouse listed, a run that got past the check would add rows to
        // karve.clausula_in. An unchanged count shows the refusal came first.
        w->MAlmoxarifado->setPlainText(QStringLiteral("10"));
        const auto listed = [this] {
            return db->scalar(QStringLiteral("select count(*) from karve.clausula_in")).toInt();
        };
        const int before = listed();
        {
            test::MessageRecorder rec;
            // Called directly rather than through click(), so the EAbort it throws can be caught
            // here.
            QVERIFY_THROWS_EXCEPTION(EAbort, w->B_VisualizaClick(w->B_Visualiza));
            QCOMPARE(rec.messages.size(), 1);
            QCOMPARE(rec.messages.at(0).kind, ui::MessageKind::Warning);
            QCOMPARE(rec.texts().at(0),
                     QStringLiteral("ATENÇÃO: O comparativo admite no máximo 120 colunas de "
                                    "período; o período informado daria %1. Reduza o período ou "
                                    "escolha uma divisão maior.")
                         .arg(count));
        }
        // After the refusal, focus goes to the start date so the period can be corrected.
        QCOMPARE(w->focusWidget(), w->Edt_DataInicio);
        QCOMPARE(listed(), before);
        // A refused run leaves no comparison behind.
        QVERIFY(!w->comparativoAtual());
        // Three months of 2020 are within the limit. The run now passes the column check and stops
        // on the no-data warning instead.
        w->Edt_DataInicio->setValue(FixtureSql::day(QStringLiteral("2020-01-01")));
        w->Edt_DataFim->setValue(FixtureSql::day(QStringLiteral("2020-03-31")));
        test::MessageRecorder rec;
        QVERIFY_THROWS_EXCEPTION(EAbort, w->B_VisualizaClick(w->B_Visualiza));
        QVERIFY2(rec.texts().at(0).startsWith(QStringLiteral("Atenção! Não há dados")),
                 qPrintable(rec.texts().join('|')));
    }

    // A quarterly split over a period with no data in any column ends in EAbort, with exactly one
    // no-data message.
    void noDataInAnyPeriod() {
        w->Edt_DataInicio->setValue(FixtureSql::day(QStringLiteral("2020-01-01")));
        w->Edt_DataFim->setValue(FixtureSql::day(QStringLiteral("2020-03-31")));
        w->setComparativo(PeriodSplit::Quarter);
        test::MessageRecorder rec;
        QVERIFY_THROWS_EXCEPTION(EAbort, w->B_VisualizaClick(w->B_Visualiza));
        QCOMPARE(rec.texts(),
                 QStringList{QStringLiteral("Atenção! Não há dados para a Impressão do Relatório "
                                            "para os parâmetros informados!.")});
    }
};

QTEST_MAIN(TstComparativeWindow)
#include "tst_comparativewindow.moc"
