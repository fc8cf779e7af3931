// Export of the report windows: the rows of a query to a workbook file or
// through the spreadsheet program, the report to a PDF file, and the dialog
// that chooses between them. Files are read back; message boxes and the
// programs that open a file are replaced by recorders.

#include "ControlEvents.h"
#include "DesktopOpener.h"
#include "Exception.h"
#include "FixtureSql.h"
#include "MessageRecorder.h"
#include "ModalRunner.h"
#include "Query.h"
#include "QueryAutomationExport.h"
#include "QueryWorkbookExport.h"
#include "Report.h"
#include "ReportBand.h"
#include "ReportLabel.h"
#include "SpreadsheetApplication.h"
#include "TF_Print_Form5.h"
#include "TF_RelatorioExportar.h"
#include "TestDatabase.h"
#include "XlsWorkbook.h"
#include "XlsxReader.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace karve;
using karve::printing::TF_Print_Form5;
using karve::printing::TF_RelatorioExportar;
using karve::test::FixtureSql;
using karve::test::MessageRecorder;
using karve::test::XlsxReader;
using karve::ui::MessageKind;
using karve::ui::ModalResult;
using Program = karve::office::DesktopOpener::Program;

namespace {

// Exact text of the message the workbook export shows when it finishes, including the \r\n. The
// tests answer it Yes or No through MessageRecorder, and only a Yes leads to a program being asked
// to open the file.
const QString kDone = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
// The only message expected when the workbook export cannot write its file. This covers both a
// directory that does not exist and a row that fails while the query is being read.
const QString kWriteError = QStringLiteral(
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
    "OpenOffice.");
// Question the PDF and automation exports ask when the target already exists. Answering No must
// leave the file's bytes exactly as they were.
const QString kExists =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
// Message expected after a PDF or automation export has written its file. When no overwrite
// question was asked, it is the only message.
const QString kExported = QStringLiteral("Relatório exportado com sucesso");
// Warning expected only when the user answered Yes and both the Spreadsheet and the OfficeSuite
// requests returned false. Its caption is checked separately.
const QString kNoProgram = QStringLiteral(
    "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes "
    "softwares estão instalado!");

// Records which programs were asked to open which file, answering as told.
struct OpenerRecorder {
    // Each request in the order it was made. This lets a test check that the spreadsheet program
    // is tried before the office suite, and with which file path.
    QList<QPair<Program, QString>> calls;
    // Answer given to a Spreadsheet request. It defaults to false, so a test that sets nothing
    // sees every start fail.
    bool spreadsheetStarts = false;
    // Answer given to any other program; the tests use it for OfficeSuite.
    bool suiteStarts = false;
    // Handler that was installed before this recorder; the destructor puts it back.
    karve::office::DesktopOpener::Handler previous;
    OpenerRecorder() {
        // setHandler returns the handler it replaces. The lambda captures this, so the recorder
        // must stay alive and in place for as long as its handler is installed.
        previous = karve::office::DesktopOpener::setHandler([this](Program p, const QString& f) {
            calls.append({p, f});
            return p == Program::Spreadsheet ? spreadsheetStarts : suiteStarts;
        });
    }
    // Restoring on destruction limits the replacement to the scope of the test that declared the
    // recorder. Later tests therefore never see its recorded calls or answers.
    ~OpenerRecorder() { karve::office::DesktopOpener::setHandler(std::move(previous)); }
};

// Returns an empty array when the file cannot be opened. A missing file therefore compares unequal
// to "earlier" and fails a startsWith("%PDF") check.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the file or truncates it. A failing QVERIFY here only returns from this helper, but
// QTest still records the failure against the running test.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace

// The database is built once in initTestCase and shared by every test slot. The temporary
// directory and everything written into it live as long as the test object.
class TstExport : public QObject {
    Q_OBJECT

    std::unique_ptr<karve::test::TestDatabase> m_db;
    // Holds every file the tests write, except in tests that make their own QTemporaryDir. It is
    // removed with its contents when the object is destroyed.
    QTemporaryDir m_dir;
    // Serial day number of the first fixture date, as FixtureSql computes it. The exports are
    // expected to store dates as this number; a time of day adds a fraction, so 18:00 gives m_day
    // + 0.75.
    const double m_day = FixtureSql::day(QStringLiteral("2026-03-10"));

    // Builds the path of a file inside m_dir.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Rows of every kind the exports tell apart, in a fixed order.
    std::unique_ptr<db::Query> rows(const QString& where = QString()) {
        // The where text is spliced between the table name and the order by. It must be empty or a
        // whole clause such as "where 1 = 0". Because rows come back by ordem, sheet row n holds
        // ordem n - 1 (row 2 is ordem 1).
        auto q = std::make_unique<db::Query>();
        q->setSqlText(QStringLiteral("select codigo, valor, data, nome from karve_ger.exporta ") +
                      where + QStringLiteral(" order by ordem"));
        q->open();
        // Only the valor column gets a display label. The tests expect exports to use it as the
        // header text, while the other columns keep their field names.
        q->field(1)->setDisplayLabel(QStringLiteral("Valor (R$)"));
        return q;
    }

    // One row per case the exports must tell apart: ordinary values, all nulls, digit text with a
    // timed date, a large number with text shaped like a date, and zero with long text. Each
    // statement goes through FixtureSql::withDates before it runs. The +0.75 on ordem 3 is 18
    // hours.
    void createRowsInTheFixture() {
        m_db = std::make_unique<karve::test::TestDatabase>();
        m_db->exec(QStringLiteral("create table karve_ger.exporta (ordem integer, codigo integer, "
                                  "valor number, data date, nome varchar2(40))"));
        for (const QString& row :
             {QStringLiteral("1, 1, 10.5, {2026-03-10}, 'Caixa'"),
              QStringLiteral("2, null, null, null, null"),
              QStringLiteral("3, 3, 2.25, {2026-03-10}+0.75, '00123'"),
              QStringLiteral("4, 4, 1234567.5, {2026-01-01}, '10/03/2026'"),
              QStringLiteral("5, 5, 0, {2026-01-01}, 'Fornecedor de materiais'")})
            m_db->exec(FixtureSql::withDates(
                QStringLiteral("insert into karve_ger.exporta values (%1)").arg(row)));
    }

    // A title band 10 high with a single label, which is enough for the PDF export to produce a
    // file.
    static std::unique_ptr<Report> oneLineReport() {
        auto report = std::make_unique<Report>();
        report->title()->setHeight(10);
        report->title()
            ->add<ReportLabel>(QStringLiteral("Titulo"))
            ->setText(QStringLiteral("Demonstrativo"));
        return report;
    }

private Q_SLOTS:
    // The directory is checked first so that a failed temporary directory stops the run before the
    // table is created. An Exception from the fixture is turned into QFAIL so that its message
    // appears in the log.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        try {
            createRowsInTheFixture();
        } catch (const Exception& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // Releases the shared database once every slot has run.
    void cleanupTestCase() { m_db.reset(); }

    // The workbook export writes each column with its declared type. Numbers and dates go in as
    // numbers, dates get the dd/mm/yyyy format, and the header row takes the display labels.
    void workbookHoldsTypedRowsUnderTheDisplayNames() {
        auto q = rows();
        xlsx::XlsWorkbook book;
        // write fills the workbook in memory and records the target as its file name. The file
        // only appears when the next line saves to that name.
        printing::QueryWorkbookExport::write(*q, book, path(QStringLiteral("linhas.xlsx")));
        book.save(book.fileName());
        const XlsxReader r(path(QStringLiteral("linhas.xlsx")));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        // Alongside the rows' sheet, each write appends one empty sheet; see
        // everyRunAppendsAnEmptySheetAndRewritesTheFirst.
        QCOMPARE(r.sheetNames(),
                 (QStringList{QStringLiteral("Relatório"), QStringLiteral("Planilha2")}));
        QCOMPARE(r.cell(0, QStringLiteral("A1")).value, QStringLiteral("codigo"));
        QCOMPARE(r.cell(0, QStringLiteral("B1")).value, QStringLiteral("Valor (R$)"));
        QCOMPARE(r.cell(0, QStringLiteral("A2")).number(), 1.0);
        QCOMPARE(r.cell(0, QStringLiteral("B2")).number(), 10.5);
        // Row 2 is ordem 1, whose date has no time, so the stored number is exactly m_day.
        QCOMPARE(r.cell(0, QStringLiteral("C2")).number(), m_day);
        QCOMPARE(r.cell(0, QStringLiteral("C2")).format, QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(r.cell(0, QStringLiteral("D2")).value, QStringLiteral("Caixa"));
        // Nulls: numbers and dates as 0, text as nothing.
        QCOMPARE(r.cell(0, QStringLiteral("A3")).value, QStringLiteral("0"));
        QCOMPARE(r.cell(0, QStringLiteral("B3")).value, QStringLiteral("0"));
        QCOMPARE(r.cell(0, QStringLiteral("C3")).value, QStringLiteral("0"));
        // An empty type means no typed value was written for the null text.
        QCOMPARE(r.cell(0, QStringLiteral("D3")).type, QString());
        // Text stays text, whatever it looks like.
        QCOMPARE(r.cell(0, QStringLiteral("D4")).type, QStringLiteral("text"));
        QCOMPARE(r.cell(0, QStringLiteral("D4")).value, QStringLiteral("00123"));
        // Row 4 is ordem 3, whose date carries 18:00, so the stored number is m_day + 0.75.
        QCOMPARE(r.cell(0, QStringLiteral("C4")).number(), m_day + 0.75);
        // The header plus five fixture rows gives a last row of 6.
        QCOMPARE(r.lastRow(0), 6);
    }

    // An expression column has no declared type: each cell takes its kind
    // from its own value, never from the first row's.
    void expressionColumnsAreTypedByEachValue_data() {
        // order flips which row comes first. streamed chooses between save, which writes the file
        // itself, and write followed by an explicit save.
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("streamed");
        for (const bool streamed : {false, true}) {
            const char* how = streamed ? "streamed" : "kept";
            QTest::addRow("integer first, %s", how) << QStringLiteral("asc") << streamed;
            QTest::addRow("null first, %s", how) << QStringLiteral("desc") << streamed;
        }
    }
    // The sort key maps ordem 1, 3, 2 to 1, 2, 3. Ascending, rows 2 to 4 hold ordem 1, 3, 2;
    // descending, they hold 2, 3, 1. Ordem 3, with 10.5 and "00123", lands on row 3 both ways.
    void expressionColumnsAreTypedByEachValue() {
        QFETCH(QString, order);
        QFETCH(bool, streamed);
        db::Query q;
        // ordem 1, 2, 3: 10, 10.5, null; backwards: null, 10.5, 10. The
        // text column holds a number's text, which stays text.
        q.setSqlText(
            QStringLiteral("select ordem, case ordem when 1 then 10 when 3 then 10.5 end valor, "
                           "case when ordem = 1 then '7' else nome end texto "
                           "from karve_ger.exporta where ordem in (1, 2, 3) order by "
                           "case ordem when 1 then 1 when 3 then 2 else 3 end ") +
            order);
        q.open();
        const QString file = path(QStringLiteral("calculado.xlsx"));
        xlsx::XlsWorkbook book;
        // save writes the file from the query directly. The other branch builds the whole workbook
        // first and saves it afterwards.
        if (streamed) {
            printing::QueryWorkbookExport::save(q, book, file);
        } else {
            printing::QueryWorkbookExport::write(q, book, file);
            book.save(file);
        }
        const XlsxReader r(file);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        // Cell references follow from the trace above: ascending puts 10 in B2 and the null in B4,
        // and descending swaps them.
        const bool asc = order == QLatin1String("asc");
        const QString ten = asc ? QStringLiteral("B2") : QStringLiteral("B4");
        const QString tenAndAHalf = QStringLiteral("B3");
        const QString null = asc ? QStringLiteral("B4") : QStringLiteral("B2");
        QCOMPARE(r.cell(0, ten).type, QStringLiteral("n"));
        QCOMPARE(r.cell(0, ten).number(), 10.0);
        QCOMPARE(r.cell(0, tenAndAHalf).type, QStringLiteral("n"));
        QCOMPARE(r.cell(0, tenAndAHalf).number(), 10.5);
        // A null value gets no typed cell, whichever row it falls on.
        QCOMPARE(r.cell(0, null).type, QString());
        const QString seven = asc ? QStringLiteral("C2") : QStringLiteral("C4");
        // "7" comes from a text expression, so it is written as text even though it reads as a
        // number.
        QCOMPARE(r.cell(0, seven).type, QStringLiteral("text"));
        QCOMPARE(r.cell(0, seven).value, QStringLiteral("7"));
        QCOMPARE(r.cell(0, QStringLiteral("C3")).value, QStringLiteral("00123"));
        QCOMPARE(r.cell(0, QStringLiteral("C3")).type, QStringLiteral("text"));
    }

    // The streamed export writes the same cells as the one kept in memory.
    void streamedExportMatchesTheKeptOne() {
        // Both exports run from the same query with its cursor moved off the first record.
        // Matching cells therefore also show that each export rewinds.
        auto q = rows();
        q->next(); // the export starts from the first record wherever the query is
        xlsx::XlsWorkbook kept;
        printing::QueryWorkbookExport::write(*q, kept, path(QStringLiteral("kept.xlsx")));
        kept.save(kept.fileName());
        xlsx::XlsWorkbook streamed;
        // save into a fresh workbook still records the file name and leaves the same two sheets as
        // write.
        printing::QueryWorkbookExport::save(*q, streamed, path(QStringLiteral("fluxo.xlsx")));
        QCOMPARE(streamed.fileName(), path(QStringLiteral("fluxo.xlsx")));
        QCOMPARE(streamed.sheetCount(), 2);
        const XlsxReader a(path(QStringLiteral("kept.xlsx")));
        const XlsxReader b(path(QStringLiteral("fluxo.xlsx")));
        QVERIFY2(b.ok(), qPrintable(b.error()));
        QCOMPARE(b.sheetNames(), a.sheetNames());
        QCOMPARE(b.lastRow(0), a.lastRow(0));
        // Compares type, value and format cell by cell over columns A to D and every row up to the
        // last one.
        for (int row = 1; row <= a.lastRow(0); ++row)
            for (const QChar column : QStringLiteral("ABCD")) {
                const QString ref = column + QString::number(row);
                QCOMPARE(b.cell(0, ref).type, a.cell(0, ref).type);
                QCOMPARE(b.cell(0, ref).value, a.cell(0, ref).value);
                QCOMPARE(b.cell(0, ref).format, a.cell(0, ref).format);
            }
        // Local changes are not in the statement: such a query is read as it stands.
        q->first();
        // Field 3 is nome, so the local change shows in D2, the first record's row.
        q->field(3)->setLocalValue(QStringLiteral("Alterado"));
        printing::QueryWorkbookExport::save(*q, streamed, path(QStringLiteral("local.xlsx")));
        QCOMPARE(XlsxReader(path(QStringLiteral("local.xlsx"))).cell(0, QStringLiteral("D2")).value,
                 QStringLiteral("Alterado"));
    }

    // A row that fails half-way leaves the earlier file whole and nothing beside it.
    void failingRowLeavesTheEarlierFile() {
        // Uses its own directory so that the listing below sees only this test's files.
        MessageRecorder messages;
        OpenerRecorder opener;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("anterior.xlsx"));
        // Existing content that must survive the failed export byte for byte.
        writeFile(target, "earlier");
        db::Query q;
        // The division fails on the row whose ordem is 3, read in the table's
        // own order (a sort would compute every row before the first one).
        q.setSqlText(
            QStringLiteral("select ordem, 1 / (ordem - 3) inverso from karve_ger.exporta"));
        q.open();
        TF_Print_Form5 form;
        // The form catches the failure itself and reports it through a message instead of throwing
        // to the test.
        form.exportar_excel2(&q, target);
        QCOMPARE(messages.texts(), QStringList{kWriteError});
        QCOMPARE(contents(target), QByteArray("earlier"));
        // Hidden files are listed too, so a leftover file whose name starts with a dot would also
        // fail the comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("anterior.xlsx")});
    }

    // Reusing one workbook across writes adds one more sheet each time and rewrites sheet 0. The
    // recorded file name becomes the latest target.
    void everyRunAppendsAnEmptySheetAndRewritesTheFirst() {
        xlsx::XlsWorkbook book;
        auto all = rows();
        printing::QueryWorkbookExport::write(*all, book, path(QStringLiteral("a.xlsx")));
        auto none = rows(QStringLiteral("where 1 = 0"));
        printing::QueryWorkbookExport::write(*none, book, path(QStringLiteral("b.xlsx")));
        QCOMPARE(book.fileName(), path(QStringLiteral("b.xlsx")));
        QCOMPARE(book.sheetCount(), 3);
        // An empty query leaves the header row only.
        QCOMPARE(book.sheet(0).rowCount(), 1);
        // XlsSheet cells are zero-based (row, column), so (0, 3) is the header of column D.
        QCOMPARE(book.sheet(0).cell(0, 3).text, QStringLiteral("nome"));
    }

    // Unlike the workbook export, the automation export decides each cell's kind from the text of
    // its value.
    void automationTypesValuesByTheirText() {
        auto q = rows();
        office::SpreadsheetApplication app;
        // write returns 1 here, the same number the next line passes to workbook().
        QCOMPARE(printing::QueryAutomationExport::write(*q, app, 0), 1);
        const xlsx::XlsSheet& s = app.workbook(1).sheet(0);
        using Kind = xlsx::XlsCell::Kind;
        QCOMPARE(s.cell(0, 1).text, QStringLiteral("Valor (R$)"));
        QCOMPARE(s.cell(1, 0).kind, Kind::Number);
        QCOMPARE(s.cell(1, 1).number, 10.5);
        QCOMPARE(s.cell(1, 2).kind, Kind::DateTime);
        QCOMPARE(s.cell(1, 2).number, m_day);
        QCOMPARE(s.cell(1, 3).kind, Kind::Text);
        // A null field is empty text.
        QCOMPARE(s.cell(2, 1).kind, Kind::Text);
        QCOMPARE(s.cell(2, 1).text, QString());
        // Digits become a number, a date in the module's format a date.
        QCOMPARE(s.cell(3, 3).kind, Kind::Number);
        QCOMPARE(s.cell(3, 3).number, 123.0);
        // Row 4 is ordem 4, whose nome "10/03/2026" becomes the date m_day.
        QCOMPARE(s.cell(4, 3).kind, Kind::DateTime);
        QCOMPARE(s.cell(4, 3).number, m_day);
        // A date with a time of day reads as neither: it stays text.
        QCOMPARE(s.cell(3, 2).kind, Kind::Text);
    }

    // Widths are compared exactly, so any change in how the automation export sizes a column from
    // the lengths of its name and values shows up here.
    void automationWidensColumnsToNamesAndValues() {
        auto q = rows();
        office::SpreadsheetApplication app;
        printing::QueryAutomationExport::write(*q, app, 0);
        const xlsx::XlsSheet& s = app.workbook(1).sheet(0);
        // "codigo" and its values fit the default width.
        QCOMPARE(s.columnWidth(0), xlsx::XlsSheet::kDefaultColumnWidth);
        // The name "Valor (R$)" (10) gives 13; "1234567,5" (9) fits in 13.
        QCOMPARE(s.columnWidth(1), 13.0);
        // "10/03/2026" (10) gives 20, wide enough for "10/03/2026 18:00:00" (19).
        QCOMPARE(s.columnWidth(2), 20.0);
        // "Fornecedor de materiais" (23) gives 33.
        QCOMPARE(s.columnWidth(3), 33.0);
    }

    // A count of 0 writes all four fields; a positive count writes that many leading fields.
    void automationColumnCount_data() {
        QTest::addColumn<int>("columnCount");
        QTest::addColumn<int>("written");
        QTest::newRow("0 means every field") << 0 << 4;
        QTest::newRow("the first two") << 2 << 2;
    }
    void automationColumnCount() {
        QFETCH(int, columnCount);
        QFETCH(int, written);
        auto q = rows();
        office::SpreadsheetApplication app;
        printing::QueryAutomationExport::write(*q, app, columnCount);
        QCOMPARE(app.workbook(1).sheet(0).columnCount(), written);
    }

    // Unlike the workbook export, which keeps the header row, an empty query leaves the automation
    // sheet with no rows at all.
    void automationOfAnEmptyQueryWritesNothing() {
        auto q = rows(QStringLiteral("where 1 = 0"));
        office::SpreadsheetApplication app;
        printing::QueryAutomationExport::write(*q, app, 0);
        QCOMPARE(app.workbook(1).sheet(0).rowCount(), 0);
    }

    // programsAsked traces the fallback. No asks nothing. Yes asks the spreadsheet program first
    // and stops if it starts; otherwise it asks the office suite. The warning is expected only
    // when neither starts.
    void workbookExportOffersToOpenTheFile_data() {
        QTest::addColumn<ModalResult>("answer");
        QTest::addColumn<bool>("spreadsheetStarts");
        QTest::addColumn<bool>("suiteStarts");
        QTest::addColumn<int>("programsAsked");
        QTest::addColumn<bool>("noProgramMessage");
        QTest::newRow("not opened") << ModalResult::No << false << false << 0 << false;
        QTest::newRow("spreadsheet program") << ModalResult::Yes << true << false << 1 << false;
        QTest::newRow("office suite") << ModalResult::Yes << false << true << 2 << false;
        QTest::newRow("neither") << ModalResult::Yes << false << false << 2 << true;
    }
    void workbookExportOffersToOpenTheFile() {
        QFETCH(ModalResult, answer);
        QFETCH(bool, spreadsheetStarts);
        QFETCH(bool, suiteStarts);
        QFETCH(int, programsAsked);
        QFETCH(bool, noProgramMessage);
        MessageRecorder messages;
        messages.answers << answer;
        OpenerRecorder opener;
        opener.spreadsheetStarts = spreadsheetStarts;
        opener.suiteStarts = suiteStarts;
        auto q = rows();
        TF_Print_Form5 form;
        // A name with no extension: the file is expected at exactly this path, read back as a
        // workbook.
        const QString target = path(QStringLiteral("sem extensao"));
        form.exportar_excel2(q.get(), target);
        QVERIFY(XlsxReader(target).ok());
        // The completion prompt always comes first, with its caption and Yes/No buttons, whatever
        // the answer.
        QCOMPARE(messages.messages.first().text, kDone);
        QCOMPARE(messages.messages.first().caption, QStringLiteral(".:: Processo Concluído ::."));
        QCOMPARE(messages.messages.first().buttons, ui::MessageButtons::YesNo);
        QCOMPARE(opener.calls.size(), programsAsked);
        if (programsAsked > 0)
            QCOMPARE(opener.calls.first(), qMakePair(Program::Spreadsheet, target));
        if (programsAsked > 1)
            QCOMPARE(opener.calls.at(1).first, Program::OfficeSuite);
        QCOMPARE(messages.messages.size(), noProgramMessage ? 2 : 1);
        if (noProgramMessage) {
            QCOMPARE(messages.messages.last().text, kNoProgram);
            QCOMPARE(messages.messages.last().caption, QStringLiteral(".:: Advertência ::."));
        }
    }

    // The subdirectory "nao" does not exist in m_dir, so writing fails. The test expects one
    // Information message, no program asked, and the override cursor removed again.
    void workbookExportFailureHasOneMessage() {
        MessageRecorder messages;
        OpenerRecorder opener;
        auto q = rows();
        TF_Print_Form5 form;
        form.exportar_excel2(q.get(), path(QStringLiteral("nao/existe.xlsx")));
        QCOMPARE(messages.texts(), QStringList{kWriteError});
        QCOMPARE(messages.messages.first().kind, MessageKind::Information);
        QVERIFY(opener.calls.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    // The overwrite question is asked only when the file exists. A new file goes straight to
    // writing and the success message.
    void pdfExportAsksBeforeOverwriting_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<ModalResult>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << false << ModalResult::Ok << true;
        QTest::newRow("overwrite") << true << ModalResult::Yes << true;
        QTest::newRow("keep") << true << ModalResult::No << false;
    }
    void pdfExportAsksBeforeOverwriting() {
        QFETCH(bool, exists);
        QFETCH(ModalResult, answer);
        QFETCH(bool, written);
        const QString target = path(QStringLiteral("relatorio.pdf"));
        // Removes what an earlier data row left, so the "new file" row really starts without a
        // file.
        QFile::remove(target);
        if (exists)
            writeFile(target, "earlier");
        MessageRecorder messages;
        if (exists)
            messages.answers << answer;
        auto report = oneLineReport();
        TF_Print_Form5 form;
        form.exportar_pdf(report.get(), target);
        QStringList expected;
        if (exists)
            expected << kExists;
        if (written)
            expected << kExported;
        QCOMPARE(messages.texts(), expected);
        // A written PDF starts with the %PDF signature; a kept file still starts with "earlier".
        QCOMPARE(contents(target).startsWith("%PDF"), written);
        // The report keeps the device it was given.
        QCOMPARE(report->deviceType() == QLatin1String(Report::kPdfFileDevice), written);
        if (written) {
            // After writing, the report's output file is the target and its print dialog is
            // switched off.
            QCOMPARE(report->outputFileName(), target);
            QVERIFY(!report->showPrintDialog());
        }
    }

    // exportar_excel goes through the spreadsheet application. Its last argument 0 means every
    // column, as in automationColumnCount. The application must have quit once the file is saved.
    void automationExportSavesWithFittedColumns() {
        MessageRecorder messages;
        auto q = rows();
        TF_Print_Form5 form;
        const QString target = path(QStringLiteral("automacao.xlsx"));
        form.exportar_excel(q.get(), target, 0);
        QCOMPARE(messages.texts(), QStringList{kExported});
        const XlsxReader r(target);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.cell(0, QStringLiteral("D4")).number(), 123.0);
        // At least the 33 computed for nome in automationWidensColumnsToNamesAndValues.
        QVERIFY(r.columnWidth(0, 3) >= 33.0);
        QVERIFY(form.ExcelApp()->hasQuit());
        // Existing now: "No" leaves it alone.
        messages.messages.clear();
        // Answers the overwrite question, since the file written above now exists.
        messages.answers << ModalResult::No;
        const QByteArray before = contents(target);
        // An empty query would write different content, so identical bytes show that nothing was
        // written.
        auto empty = rows(QStringLiteral("where 1 = 0"));
        form.exportar_excel(empty.get(), target, 0);
        QCOMPARE(messages.texts(), QStringList{kExists});
        QCOMPARE(contents(target), before);
    }

    // Asking for 9 columns from a four-field query throws Exception out of exportar_excel. Before
    // it leaves, the cursor is restored and the application quits, with no file and no message
    // left behind.
    void automationFailureRestoresTheCursorAndQuits() {
        MessageRecorder messages;
        auto q = rows();
        TF_Print_Form5 form;
        const QString target = path(QStringLiteral("demais.xlsx"));
        QVERIFY_THROWS_EXCEPTION(Exception, form.exportar_excel(q.get(), target, 9));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(form.ExcelApp()->hasQuit());
        QVERIFY(!QFile::exists(target));
        QVERIFY(messages.messages.isEmpty());
    }

    // The format is typed into the editable combo. "Excel", and "excel" as the first entry in
    // lower case, keep the typed path. Every other text, including one that names no entry,
    // appends .pdf even when the name already ends in .pdf.
    void dialogSavesInTheChosenFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("Excel, path as typed")
            << QStringLiteral("Excel") << QStringLiteral("planilha") << QStringLiteral("planilha");
        QTest::newRow("PDF gets .pdf")
            << QStringLiteral("PDF") << QStringLiteral("rel") << QStringLiteral("rel.pdf");
        QTest::newRow("PDF gets .pdf even after .pdf")
            << QStringLiteral("PDF") << QStringLiteral("rel.pdf") << QStringLiteral("rel.pdf.pdf");
        QTest::newRow("the first format typed in lower case")
            << QStringLiteral("excel") << QStringLiteral("planilha") << QStringLiteral("planilha");
        QTest::newRow("a format named by no entry is PDF")
            << QStringLiteral("Planilha") << QStringLiteral("outro") << QStringLiteral("outro.pdf");
    }
    void dialogSavesInTheChosenFormat() {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir dir;
        MessageRecorder messages;
        messages.answers << ModalResult::No; // not opened afterwards
        OpenerRecorder opener;
        auto q = rows();
        auto report = oneLineReport();
        TF_RelatorioExportar dialog;
        dialog.Q_Registro = q.get();
        dialog.ppRelatorio = report.get();
        dialog.show();
        // QTRY polls the event loop until the combo has selected its first entry after show. Only
        // then is the edit text overwritten.
        QTRY_COMPARE(dialog.cxComboFormaExportar->currentIndex(), 0);
        dialog.cxComboFormaExportar->setEditText(format);
        dialog.caminho->setText(dir.filePath(typed));
        // Clicking B_Localiza runs the export with the combo's text and the typed path.
        ui::ControlEvents::of(dialog.B_Localiza).click();
        // Exactly one file, under the expected name, is in the test's own directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QVERIFY(dialog.isVisible()); // stays open for another export
    }

    // With an empty path, the click shows one Information message and moves the keyboard focus to
    // caminho.
    void dialogWithoutPathAsksForOne() {
        MessageRecorder messages;
        auto q = rows();
        TF_RelatorioExportar dialog;
        dialog.Q_Registro = q.get();
        dialog.show();
        // Waits until the window is active so that the focus check below is meaningful.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        ui::ControlEvents::of(dialog.B_Localiza).click();
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("Não foi informado o caminho para salvar o arquivo. "
                                            "Por favor, verifique!")});
        QCOMPARE(messages.messages.first().kind, MessageKind::Information);
        QTRY_COMPARE(QApplication::focusWidget(), dialog.caminho);
    }

    // Two exports from one dialog reuse one workbook, so the second file holds one sheet more than
    // the first. Each export's completion prompt is answered No.
    void secondWorkbookFromTheDialogHasOneMoreSheet() {
        MessageRecorder messages;
        messages.answers << ModalResult::No << ModalResult::No;
        auto q = rows();
        TF_RelatorioExportar dialog;
        dialog.Q_Registro = q.get();
        dialog.show();
        QTRY_COMPARE(dialog.cxComboFormaExportar->currentIndex(), 0);
        dialog.caminho->setText(path(QStringLiteral("primeira.xlsx")));
        ui::ControlEvents::of(dialog.B_Localiza).click();
        dialog.caminho->setText(path(QStringLiteral("segunda.xlsx")));
        ui::ControlEvents::of(dialog.B_Localiza).click();
        QCOMPARE(XlsxReader(path(QStringLiteral("primeira.xlsx"))).sheetNames().size(), 2);
        QCOMPARE(XlsxReader(path(QStringLiteral("segunda.xlsx"))).sheetNames().size(), 3);
    }

    void fileButtonPutsTheChosenNameInThePath() {
        QTemporaryDir dir;
        // The runner replaces showing the save dialog. It picks a directory and name and returns
        // true as if the user accepted.
        const auto previous = TF_RelatorioExportar::setSaveDialogRunner([&](QFileDialog& d) {
            d.setDirectory(dir.path());
            d.selectFile(QStringLiteral("escolhido"));
            return true;
        });
        TF_RelatorioExportar dialog;
        ui::ControlEvents::of(dialog.b_arquivo).click();
        // The previous runner is restored before the comparison, because a failing QCOMPARE
        // returns from the test and would otherwise leave the stub installed.
        TF_RelatorioExportar::setSaveDialogRunner(previous);
        // The dialog's default extension comes first, whatever the format.
        QCOMPARE(dialog.caminho->text(), dir.filePath(QStringLiteral("escolhido.xlsx")));
    }

    void reportWindowsOpenTheDialogWithTheirRowsAndReport() {
        auto q = rows();
        auto report = oneLineReport();
        QPointer<TF_RelatorioExportar> seen;
        // Intercepts modal forms. Any form that is not the export dialog gets ModalResult::None,
        // and the dialog is answered Cancel without being shown.
        const auto previous = printing::ModalRunner::setHandler([&](ui::Form* form) {
            seen = qobject_cast<TF_RelatorioExportar*>(form);
            if (!seen)
                return ModalResult::None;
            // The checks run in a void lambda because a failing QCOMPARE returns from its
            // function, and the handler itself must return a ModalResult.
            [&] {
                QCOMPARE(seen->Q_Registro, q.get());
                QCOMPARE(seen->ppRelatorio, report.get());
                // Receives the column count that was passed to exportar_relatorio.
                QCOMPARE(seen->NumeroTotalColunas, 3);
                QVERIFY(seen->F_Print_Form5);
                QVERIFY(!seen->F_Print_Form5->isVisible());
                // While it is open, the dialog is also reachable through the global
                // F_RelatorioExportar pointer.
                QCOMPARE(printing::F_RelatorioExportar.data(), seen.data());
            }();
            return ModalResult::Cancel;
        });
        TF_Print_Form5 form;
        form.exportar_relatorio(q.get(), report.get(), 3);
        // Restored before the checks below, so a failure cannot leave the handler installed for
        // later tests.
        printing::ModalRunner::setHandler(previous);
        QVERIFY(seen);
        // QPointer becomes null once the dialog is destroyed. QTRY keeps the event loop running,
        // so destruction that happens later in that loop can still complete.
        QTRY_VERIFY(!seen); // released after it closed
    }
};

// QTEST_MAIN creates the QApplication that the widgets, focus and override cursor checks need. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstExport)
#include "tst_export.moc"
