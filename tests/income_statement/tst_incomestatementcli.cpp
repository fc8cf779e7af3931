/*
 * Tests the income-statement command-line tool by running its executable as a child process
 * against test databases built by TestDatabase and StockFixture, then checking its exit code, its
 * standard error and the bytes it wrote. The helpers in the anonymous namespace start the tool
 * (runTool), build the shared January arguments (january), read a FIFO without blocking
 * (runIntoPipe with drain), and check that output bytes parse in the chosen format (wellFormed).
 * The exit codes the cases expect are 2 for refused input, 3 for a statement with no data, 1 for a
 * write or database failure, and 0 for success. Cases that need root, device nodes, unshare,
 * chattr or /dev/full skip themselves when these are missing.
 */
#include "IncomeStatementData.h"
#include "IncomeStatementParameters.h"

#include "DateTimeValue.h"
#include "Field.h"
#include "Query.h"
#include "SnapshotGate.h"
#include "StandInDatabase.h"
#include "StockFixture.h"
#include "TestDatabase.h"
#include "XlsxReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// One run's exit code and the whole of its standard output and error; exitCode stays -1 only in a
// default-built Result, because runTool fills all three.
struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Qt's diagnostics about a missing runtime folder must not reach the user.
QProcessEnvironment withoutRuntimeFolder() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the copy is changed: the test process keeps its own environment, and just the children
    // started with this one lose the variable.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    return env;
}

// Waits up to 60 seconds and then aborts the whole test run with qFatal rather than failing one
// case. Both streams are read only after the process has exited, so each is complete.
Result runTool(const QStringList& arguments) {
    QProcess p;
    p.setProcessEnvironment(withoutRuntimeFolder());
    p.start(QStringLiteral(INCOME_STATEMENT_EXE), arguments);
    if (!p.waitForFinished(60000))
        qFatal("income-statement did not finish");
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QString dbFolder(const karve::test::TestDatabase& db) {
    return db.folder();
}

// The base argument list shared by most cases: the test database, company 1, and the period
// 01/01/2024 to 31/01/2024 written day first. Index 3 holds the company value, which
// companyZeroTakesEveryWarehouse overwrites.
QStringList january(const karve::test::TestDatabase& db) {
    return {QStringLiteral("--db"),      db.folder(),
            QStringLiteral("--company"), QStringLiteral("1"),
            QStringLiteral("--from"),    QStringLiteral("01/01/2024"),
            QStringLiteral("--to"),      QStringLiteral("31/01/2024")};
}

// The exact text the tool prints on standard error when the statement has no rows; noData compares
// the trimmed error stream with it as a whole.
const QString kNoData = QStringLiteral(
    "Atenção! Não há dados para a Impressão do Relatório para os parâmetros informados!.");

// What a pipe holds now, without waiting for more.
QByteArray drain(int fd) {
    QByteArray out;
    char buffer[65536];
    for (;;) {
        // On the non-blocking descriptor, -1 (EAGAIN) means the pipe is empty for now and 0 means
        // every writer has closed it; either one ends this call, and the caller decides whether to
        // poll again.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return out;
        out.append(buffer, n);
    }
}

// Runs the tool with a pipe's reading end open, and returns what came
// through. The reader never blocks, so a run that replaces the pipe instead
// of writing it ends the test instead of hanging it.
QByteArray runIntoPipe(QProcess& p, const QStringList& arguments, const QString& fifo) {
    // O_NONBLOCK lets this open return before any writer exists; a blocking open of a FIFO for
    // reading would wait for the tool, which has not been started yet.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        qFatal("cannot open the pipe");
    p.start(QStringLiteral(INCOME_STATEMENT_EXE), arguments);
    QByteArray received;
    // Polls every 10 ms for at most 6000 turns, about 60 seconds, draining between polls so the
    // tool is never stuck on a full pipe. On timeout the loop simply ends, and the caller's
    // exit-status check fails.
    for (int turn = 0; turn < 6000 && !p.waitForFinished(10); ++turn)
        received += drain(fd);
    // A last drain after exit picks up whatever was written between the final poll and the end of
    // the process.
    received += drain(fd);
    ::close(fd);
    return received;
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    // lstat rather than stat, so a symbolic link reports its own type instead of its target's; a
    // missing path gives 0, which fails every S_IS check.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

QStringList entriesOf(const QString& folder) {
    // Hidden and system entries are included so that FIFOs, devices, links and dot files all show
    // up. QDir sorts by name by default, which is why the expected lists are written in
    // alphabetical order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

// The bytes as the format's reader sees them.
bool wellFormed(const QString& format, const QByteArray& bytes, const QString& scratch) {
    if (format == QLatin1String("json"))
        return QJsonDocument::fromJson(bytes).isObject();
    if (format == QLatin1String("csv"))
        return bytes.startsWith("Qr_Relatorio\n");
    // Any other format is taken for a workbook: the bytes are written to the scratch path so
    // XlsxReader can open them from disk, and they count only if they open with at least one
    // sheet.
    QFile f(scratch);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(bytes);
    f.close();
    const karve::test::XlsxReader r(scratch);
    return r.ok() && !r.sheetNames().isEmpty();
}

// The rows of a test that runs once for a text format and once for the workbook.
void jsonAndWorkbookRows() {
    QTest::addColumn<QString>("format");
    QTest::newRow("json") << "json";
    QTest::newRow("workbook") << "xlsx";
}

// The lines of one query's block in the CSV output, header first.
QStringList csvBlock(const QString& text, const QString& query) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype at = lines.indexOf(query);
    QStringList out;
    // Takes the lines after the one equal to the query name, up to the first empty line. When the
    // name is missing, at is -1 and the at >= 0 test yields an empty list. For example,
    // "Qr_Relatorio\nH\nR\n\nQr_X" gives {H, R}.
    for (qsizetype i = at + 1; at >= 0 && i < lines.size() && !lines.at(i).isEmpty(); ++i)
        out << lines.at(i);
    return out;
}

} // namespace

// QTest runs each private slot as a test case; a slot named X_data supplies the rows for X.
class TestIncomeStatementCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badInput_data();
    void badInput();
    void jsonOfTheSixQueries();
    void outputFileAndCsv();
    void refusedOutputChangesNothing_data();
    void refusedOutputChangesNothing();
    void streamsAreWrittenDirectly_data();
    void streamsAreWrittenDirectly();
    void devicesStayDevices_data();
    void devicesStayDevices();
    void fullDiskIsNamed_data();
    void fullDiskIsNamed();
    void nonUtf8NameIsRefused_data();
    void nonUtf8NameIsRefused();
    void missingSchemaFileIsNamed();
    void fullDeviceFails();
    void csvCells();
    void noData_data();
    void noData();
    void companyZeroTakesEveryWarehouse();
    void damagedDatabaseNamesTheFile_data();
    void damagedDatabaseNamesTheFile();
    void readOnlyIsNamed_data();
    void readOnlyIsNamed();
};

// Each row gives extra arguments and a text the single error line must contain, with exit code 2.
// In badInput, a row's option that already appears in the base list replaces that option's value;
// any other option is appended.
void TestIncomeStatementCli::badInput_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus")} << QStringLiteral("--bogus");
    QTest::newRow("bad date") << QStringList{QStringLiteral("--base-date"),
                                             QStringLiteral("31/02/2024")}
                              << QStringLiteral("31/02/2024");
    // An empty value cannot be quoted back, so the message is expected to name the field instead.
    QTest::newRow("empty base date")
        << QStringList{QStringLiteral("--base-date"), QString()} << QStringLiteral("base date");
    // This replaces the base end date of 31/01/2024, so the period ends before its start of
    // 01/01/2024.
    QTest::newRow("end before start")
        << QStringList{QStringLiteral("--to"), QStringLiteral("31/12/2023")}
        << QStringLiteral("end date");
    // The comma splits into no warehouse code at all.
    QTest::newRow("empty warehouse list")
        << QStringList{QStringLiteral("--warehouses"), QStringLiteral(",")}
        << QStringLiteral("Almoxarifado");
    // The company has no active warehouse in the empty database.
    QTest::newRow("no active warehouse") << QStringList{} << QStringLiteral("Almoxarifado");
    // Replaces the test database folder, so the tool must name this path in its error.
    QTest::newRow("missing database")
        << QStringList{QStringLiteral("--db"), QStringLiteral("/nonexistent/karve")}
        << QStringLiteral("/nonexistent/karve");
    QTest::newRow("bad rule") << QStringList{QStringLiteral("--date-rule"), QStringLiteral("X")}
                              << QStringLiteral("--date-rule");
    // Date value 0 means "no date" to the period check.
    QTest::newRow("date value 0") << QStringList{QStringLiteral("--base-date"),
                                                 QStringLiteral("30/12/1899")}
                                  << QStringLiteral("30/12/1899");
    QTest::newRow("date before 1899")
        << QStringList{QStringLiteral("--base-date"), QStringLiteral("01/01/1700")}
        << QStringLiteral("01/01/1700");
    // badInput keeps --company out of the replacement, so this row appends a second --company to
    // the one in the base list.
    QTest::newRow("option twice") << QStringList{QStringLiteral("--company"), QStringLiteral("2")}
                                  << QStringLiteral("--company");
    // A line break inside an argument is shown escaped: one message, one line.
    QTest::newRow("line break in a date")
        << QStringList{QStringLiteral("--base-date"), QStringLiteral("01/01\n2024")}
        << QStringLiteral("01/01\\n2024");
    QTest::newRow("line break in the database")
        << QStringList{QStringLiteral("--db"), QStringLiteral("/nonexistent\nkarve")}
        << QStringLiteral("/nonexistent\\nkarve");
    QTest::newRow("line break in an option")
        << QStringList{QStringLiteral("--bogus\nError: forged")}
        << QStringLiteral("--bogus\\nError: forged");
    // A switch that takes no value and is absent from the base list, so both copies are appended.
    QTest::newRow("switch twice") << QStringList{QStringLiteral("--cost-objects"),
                                                 QStringLiteral("--cost-objects")}
                                  << QStringLiteral("--cost-objects");
}

void TestIncomeStatementCli::badInput() {
    QFETCH(QStringList, extra);
    QFETCH(QString, message);
    karve::test::TestDatabase db;
    QStringList args{QStringLiteral("--db"),      dbFolder(db),
                     QStringLiteral("--company"), QStringLiteral("1"),
                     QStringLiteral("--from"),    QStringLiteral("01/01/2024"),
                     QStringLiteral("--to"),      QStringLiteral("31/01/2024")};
    // An option of the case replaces the base one: each may be given once.
    for (int i = 0; i + 1 < extra.size(); ++i) {
        // Trace for "end before start": --to is found at index 6, args[7] becomes 31/12/2023, the
        // pair is removed from extra, and i steps back so the next pair is read from the same
        // index. A single-element extra such as {--bogus} never enters the loop and is appended
        // whole.
        const qsizetype at = args.indexOf(extra.at(i));
        if (at >= 0 && extra.at(i) != QLatin1String("--company")) {
            args[at + 1] = extra.at(i + 1);
            extra.remove(i, 2);
            --i;
        }
    }
    args << extra;
    const Result r = runTool(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    // Exactly one newline on standard error, so an argument's embedded line break has to be
    // escaped rather than starting a second line.
    QCOMPARE(r.err.count('\n'), 1);
    // A refused run writes nothing to standard output.
    QVERIFY(r.out.isEmpty());
}

void TestIncomeStatementCli::jsonOfTheSixQueries() {
    karve::test::TestDatabase db;
    // Gives company 1 a warehouse, so the run gets past the warehouse check and reaches the
    // queries instead of exiting with 2.
    db.exec(QStringLiteral("insert into karve_mat.almoxarifado (codigo_almoxarifado, "
                           "codigo_empresa, nome) values (10, 1, 'A')"));
    const Result r =
        runTool({QStringLiteral("--db"), dbFolder(db), QStringLiteral("--company"),
                 QStringLiteral("1"), QStringLiteral("--from"), QStringLiteral("01/01/2024"),
                 QStringLiteral("--to"), QStringLiteral("31/01/2024")});
    // No statement line: the empty result is still written.
    QVERIFY2(r.exitCode == 3, r.err.constData());
    QVERIFY(QString::fromUtf8(r.err).contains(kNoData));
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    for (const char* name : {"Qr_Relatorio", "Qr_Recebimentos", "Qr_Pagamento",
                             "Qr_LucroBrutoAtualizado", "Qr_DespesaContabil", "Qr_LucroLiquido"})
        QVERIFY2(root.value(QLatin1String(name)).isArray(), name);
    // The statement's own query is empty, while the five summary queries are still present as
    // arrays.
    QCOMPARE(root.value(QStringLiteral("Qr_Relatorio")).toArray().size(), 0);
    // The net profit query still yields a row; if its array were empty, at(0) would give an empty
    // object and the isDouble check below would fail.
    const QJsonObject net =
        root.value(QStringLiteral("Qr_LucroLiquido")).toArray().at(0).toObject();
    QVERIFY(net.value(QStringLiteral("PERC_SOBRE_FATURAMENTO")).isDouble());
    QCOMPARE(net.value(QStringLiteral("LUCRO_LIQUIDO")).toDouble(), 0.0);
    // The run's value lists were its own connection's: none reached this one.
    QCOMPARE(db.count(QStringLiteral("karve.clausula_in")), 0);
}

void TestIncomeStatementCli::outputFileAndCsv() {
    karve::test::TestDatabase db;
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("dre.csv"));
    const Result r = runTool(
        {QStringLiteral("--db"), dbFolder(db), QStringLiteral("--company"), QStringLiteral("1"),
         QStringLiteral("--from"), QStringLiteral("01/01/2024"), QStringLiteral("--to"),
         QStringLiteral("31/01/2024"), QStringLiteral("--warehouses"), QStringLiteral("10"),
         QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--output"), file});
    // Exit 3 (no data), yet the file is still written, and standard output stays empty because the
    // output went to the file.
    QVERIFY2(r.exitCode == 3, r.err.constData());
    QVERIFY(r.out.isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.startsWith(QStringLiteral("Qr_Relatorio\nCODIGO_GRUPO,NOME_GRUPO,")));
    QVERIFY(text.contains(QStringLiteral("Qr_LucroLiquido\nLUCRO_BRUTO,LUCRO_LIQUIDO,")));
    // Only the report file is in the folder, so nothing else is left beside it.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
}

void TestIncomeStatementCli::refusedOutputChangesNothing_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    // DB, LINK and OUT are tokens that the test replaces with the database folder, a link into it,
    // and a scratch folder.
    QTest::newRow("a database file") << QStringLiteral("DB/karve_fin.db") << QStringLiteral("DB");
    QTest::newRow("a new file in the database folder")
        << QStringLiteral("DB/report.json") << QStringLiteral("DB");
    QTest::newRow("the database folder through a dot-dot")
        << QStringLiteral("DB/../db/karve_mat.db") << QStringLiteral("DB");
    QTest::newRow("a link into the database folder")
        << QStringLiteral("LINK") << QStringLiteral("DB");
    // The database folder itself given as the output; the expected word is the tool's Portuguese
    // for folder.
    QTest::newRow("a folder") << QStringLiteral("DB") << QStringLiteral("pasta");
    QTest::newRow("a missing folder")
        << QStringLiteral("OUT/missing/report.json") << QStringLiteral("não existe");
}

// The path is refused before the database opens: no file is touched and the
// value lists keep what they held.
void TestIncomeStatementCli::refusedOutputChangesNothing() {
    QFETCH(QString, output);
    QFETCH(QString, message);
    karve::test::TestDatabase db;
    karve::test::StockFixture::create(db);
    // A value-list row whose number must still read 99 after the refused run.
    db.exec(QStringLiteral("insert into karve.clausula_in (chave, numero) values (1, 99)"));
    QTemporaryDir out;
    const QString link = out.filePath(QStringLiteral("link.json"));
    // link.json lies outside the database folder but points at karve_fin.db inside it.
    QVERIFY(QFile::link(db.folder() + QStringLiteral("/karve_fin.db"), link));
    // The message token is replaced too, so "DB" rows expect the error to name the actual database
    // folder.
    output.replace(QStringLiteral("DB"), db.folder())
        .replace(QStringLiteral("LINK"), link)
        .replace(QStringLiteral("OUT"), out.path());
    message.replace(QStringLiteral("DB"), db.folder());
    QFile fin(db.folder() + QStringLiteral("/karve_fin.db"));
    QVERIFY(fin.open(QIODevice::ReadOnly));
    // A byte copy of karve_fin.db taken before the run, compared after it to show the file was not
    // written.
    const QByteArray before = fin.readAll();
    fin.close();

    const Result r = runTool(january(db) << QStringLiteral("--output") << output);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QVERIFY(fin.open(QIODevice::ReadOnly));
    QCOMPARE(fin.readAll(), before);
    QCOMPARE(db.scalar(QStringLiteral("select numero from karve.clausula_in where chave = 1")),
             QVariant(99LL));
    // The six schema files, their write-ahead logs and the snapshot lock,
    // nothing else.
    QStringList files = QDir(db.folder()).entryList(QDir::Files);
    // Write-ahead logs, shared-memory files and the snapshot lock may appear when the database is
    // opened; any other extra file would push the count past six.
    files.removeIf([](const QString& f) {
        return f.endsWith(QLatin1String("-wal")) || f.endsWith(QLatin1String("-shm")) ||
               f == karve::db::SnapshotGate::lockFileName();
    });
    QCOMPARE(files.size(), 6);
}

void TestIncomeStatementCli::streamsAreWrittenDirectly_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("target");
    // "-" asks for standard output; "pipe" and "link" are replaced with the FIFO and the link
    // pointing to it.
    QTest::newRow("json to standard output") << "json"
                                             << "-";
    QTest::newRow("csv through a pipe") << "csv"
                                        << "pipe";
    QTest::newRow("workbook to standard output") << "xlsx"
                                                 << "-";
    QTest::newRow("workbook through a pipe") << "xlsx"
                                             << "pipe";
    QTest::newRow("workbook through a link to a pipe") << "xlsx"
                                                       << "link";
}

// Standard output, a pipe or a link to one gets every format's bytes as they
// come; the pipe and the link stay what they are, and no file named "-"
// appears in the working folder.
void TestIncomeStatementCli::streamsAreWrittenDirectly() {
    QFETCH(QString, format);
    QFETCH(QString, target);
    karve::test::TestDatabase db;
    karve::test::StockFixture::create(db);
    QTemporaryDir dir;
    QTemporaryDir scratch;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    const QString link = dir.filePath(QStringLiteral("atalho"));
    // The FIFO must be created, with owner-only permissions, before the tool starts.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QFile::link(fifo, link));
    QProcess p;
    p.setProcessEnvironment(withoutRuntimeFolder());
    // The working folder is the one checked at the end, so a file named "-" or a replacement of
    // the FIFO would show up in its listing.
    p.setWorkingDirectory(dir.path());
    const QStringList arguments = january(db) << QStringLiteral("--format") << format
                                              << QStringLiteral("--output")
                                              << (target == QLatin1String("pipe")   ? fifo
                                                  : target == QLatin1String("link") ? link
                                                                                    : target);
    QByteArray bytes;
    if (target == QLatin1String("-")) {
        p.start(QStringLiteral(INCOME_STATEMENT_EXE), arguments);
        QVERIFY(p.waitForFinished(60000));
        // QProcess buffers standard output while the process runs, so reading after exit gets
        // everything.
        bytes = p.readAllStandardOutput();
    } else {
        bytes = runIntoPipe(p, arguments, fifo);
    }
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             p.readAllStandardError().constData());
    // The workbook copy goes to a separate scratch folder so that it does not appear in the
    // listing of dir.
    QVERIFY(wellFormed(format, bytes, scratch.filePath(QStringLiteral("copia.") + format)));
    QVERIFY(S_ISFIFO(modeOf(fifo)));
    QVERIFY(S_ISLNK(modeOf(link)));
    // Only the FIFO and its link remain, under their own types as checked above.
    QCOMPARE(entriesOf(dir.path()),
             (QStringList{QStringLiteral("atalho"), QStringLiteral("fifo")}));
}

void TestIncomeStatementCli::devicesStayDevices_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("exitCode");
    // The row names tell which device each minor number makes with major 1: the null device takes
    // every byte (exit 0), the full device refuses them (exit 1).
    QTest::newRow("json to a null device") << "json" << 3 << 0;
    QTest::newRow("workbook to a null device") << "xlsx" << 3 << 0;
    QTest::newRow("json to a full device") << "json" << 7 << 1;
    QTest::newRow("workbook to a full device") << "xlsx" << 7 << 1;
}

// A character device, reached through a link, is written and never replaced
// by a file; one that takes no bytes fails in the system's words, with one
// message of the program's own. The devices are made here, so a fault can only
// replace these.
void TestIncomeStatementCli::devicesStayDevices() {
    QFETCH(QString, format);
    QFETCH(int, minor);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("device"));
    // Without the privilege to make device nodes, the case is skipped rather than failed.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
        QSKIP("character devices can be made only with privileges");
    const QString link = dir.filePath(QStringLiteral("atalho"));
    QVERIFY(QFile::link(device, link));
    karve::test::TestDatabase db;
    karve::test::StockFixture::create(db);
    // Output goes through the link, so the tool has to follow it to the device and not replace the
    // link with a file.
    const Result r = runTool(january(db) << QStringLiteral("--format") << format
                                         << QStringLiteral("--output") << link);
    QVERIFY2(r.exitCode == exitCode, r.err.constData());
    if (exitCode != 0) {
        const QString err = QString::fromUtf8(r.err);
        // The message must name the path as given (the link) and carry the system's text for
        // ENOSPC in the local encoding.
        QVERIFY2(err.contains(link) && err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 r.err.constData());
        QCOMPARE(r.err.count('\n'), 1);
    }
    QVERIFY(S_ISCHR(modeOf(device)));
    QVERIFY(S_ISLNK(modeOf(link)));
    QCOMPARE(entriesOf(dir.path()),
             (QStringList{QStringLiteral("atalho"), QStringLiteral("device")}));
}

void TestIncomeStatementCli::fullDiskIsNamed_data() {
    jsonAndWorkbookRows();
}

// A disk that fills says so and names the file, in one message; the earlier
// file stays whole and nothing is left beside it. The disk is a small memory
// file system in a mount namespace of the run's own.
void TestIncomeStatementCli::fullDiskIsNamed() {
    QFETCH(QString, format);
    // Both the effective root check and the presence of unshare are needed, because the script
    // mounts a file system.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("a private file system needs privileges and unshare");
    karve::test::TestDatabase db;
    karve::test::StockFixture::create(db);
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disco"));
    QVERIFY(QDir().mkpath(disk));
    const QString name = QStringLiteral("dre.") + format;
    // Inside a private mount namespace: mount a 256 KiB tmpfs on disk (exit 99 on failure), write
    // the earlier file, fill the remaining space with zeros, run the tool passed as "$@", then
    // save the listing and a copy of the target into KEEP. KEEP is outside the tmpfs, so these
    // survive the mount ending. The script exits with the tool's code.
    const QString script = QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$DISK\" || exit 99\n"
                                          "printf earlier > \"$DISK/$NAME\"\n"
                                          "cat /dev/zero > \"$DISK/fill\" 2>/dev/null\n"
                                          "\"$@\"\n"
                                          "rc=$?\n"
                                          "ls -A \"$DISK\" > \"$KEEP/listing\"\n"
                                          "cp \"$DISK/$NAME\" \"$KEEP/after\"\n"
                                          "exit $rc\n");
    QProcessEnvironment env = withoutRuntimeFolder();
    env.insert(QStringLiteral("DISK"), disk);
    env.insert(QStringLiteral("NAME"), name);
    env.insert(QStringLiteral("KEEP"), dir.path());
    QProcess p;
    p.setProcessEnvironment(env);
    // The lone "sh" after the script becomes $0, so "$@" is the executable followed by its
    // arguments.
    p.start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                        QStringLiteral("sh"), QStringLiteral(INCOME_STATEMENT_EXE)}
                << january(db) << QStringLiteral("--format") << format << QStringLiteral("--output")
                << disk + QLatin1Char('/') + name);
    QVERIFY(p.waitForFinished(60000));
    if (p.exitCode() == 99)
        QSKIP("no memory file system could be mounted here");
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(p.exitCode() == 1, err.constData());
    QVERIFY2(QString::fromUtf8(err).contains(name) &&
                 QString::fromUtf8(err).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
             err.constData());
    // No "[ERROR]" line on top of the named failure: the error is a single message.
    QVERIFY2(!err.contains("[ERROR]"), err.constData());
    QCOMPARE(err.count('\n'), 1);
    QFile after(dir.filePath(QStringLiteral("after")));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("earlier"));
    QFile listing(dir.filePath(QStringLiteral("listing")));
    QVERIFY(listing.open(QIODevice::ReadOnly));
    // Only the earlier file and the filler are on the disk, so no temporary file was left behind.
    QCOMPARE(QString::fromUtf8(listing.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{name, QStringLiteral("fill")}));
}

void TestIncomeStatementCli::nonUtf8NameIsRefused_data() {
    jsonAndWorkbookRows();
}

// A name that is not valid UTF-8 has no text that gives its bytes back: it
// is refused, and no file under another name appears.
void TestIncomeStatementCli::nonUtf8NameIsRefused() {
    QFETCH(QString, format);
    karve::test::TestDatabase db;
    karve::test::StockFixture::create(db);
    QTemporaryDir dir;
    QProcessEnvironment env = withoutRuntimeFolder();
    env.insert(QStringLiteral("OUT"), dir.path());
    env.insert(QStringLiteral("EXT"), format);
    QProcess p;
    p.setProcessEnvironment(env);
    // printf turns the octal escape into the single byte 0xFF, which is never valid UTF-8, and the
    // shell passes the name to the tool as raw bytes. "$0" is the executable.
    p.start(QStringLiteral("sh"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("exec \"$0\" \"$@\" --output \"$(printf "
                                       "'%s/out\\377.%s' \"$OUT\" \"$EXT\")\""),
                        QStringLiteral(INCOME_STATEMENT_EXE)}
                << january(db) << QStringLiteral("--format") << format);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(p.exitCode() == 2, err.constData());
    // The refused byte is shown escaped as \xff in the message.
    QVERIFY2(err.contains("\\xff"), err.constData());
    // No file appeared under any name, including one with the byte dropped or replaced.
    QCOMPARE(entriesOf(dir.path()), QStringList());
}

// A database without one of its files names the file and how to make it again.
void TestIncomeStatementCli::missingSchemaFileIsNamed() {
    karve::test::TestDatabase db;
    QVERIFY(QFile::remove(db.folder() + QStringLiteral("/karve_fin.db")));
    const Result r = runTool(january(db));
    QCOMPARE(r.exitCode, 2);
    const QString err = QString::fromUtf8(r.err);
    // The message has to name the missing file and the command that makes it again.
    QVERIFY2(err.contains(QStringLiteral("karve_fin.db")) &&
                 err.contains(QStringLiteral("karve-db create")),
             r.err.constData());
}

// A device that takes no bytes fails the run and stays a device.
void TestIncomeStatementCli::fullDeviceFails() {
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    karve::test::TestDatabase db;
    karve::test::StockFixture::create(db);
    const Result r =
        runTool(january(db) << QStringLiteral("--output") << QStringLiteral("/dev/full"));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("/dev/full")), r.err.constData());
    struct stat st {};
    // stat follows the path, so this confirms /dev/full is still a character device after the run.
    QCOMPARE(::stat("/dev/full", &st), 0);
    QVERIFY(S_ISCHR(st.st_mode));
}

void TestIncomeStatementCli::csvCells() {
    karve::test::TestDatabase db;
    karve::test::StockFixture::Group group;
    // A formula name holding commas and quotes, which exercises CSV quoting and formula defusing
    // together.
    group.name = QStringLiteral("=HYPERLINK(\"http://x\",\"y\")");
    // Three stock values whose exact sum the cell has to show.
    group.stockValues = {0.1, 0.2, 294187.5693080001};
    karve::test::StockFixture::create(db, group);
    // A second group whose name starts with @, added to the same database before the run.
    db.exec(QStringLiteral("insert into karve_mat.grupo (codigo_familia, codigo_grupo, nome) "
                           "values (3, 31, '@SUM(A1)')"));

    // The exact figure, from the same statement run here.
    karve::reports::IncomeStatementParameters params;
    params.company = 1;
    params.from = karve::DateTimeValue::fromDate(QDate(2024, 1, 1));
    params.to = params.baseDate = karve::DateTimeValue::fromDate(QDate(2024, 1, 31));
    params.warehouses = {10};
    karve::reports::IncomeStatementData data;
    data.run(params);
    const double stock =
        data.relatorio()->fieldByName(QStringLiteral("VALOR_ESTOQUE_INICIAL"))->asFloat();

    const Result r = runTool(january(db) << QStringLiteral("--format") << QStringLiteral("csv"));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QStringList block = csvBlock(QString::fromUtf8(r.out), QStringLiteral("Qr_Relatorio"));
    // Header plus exactly one statement row.
    QCOMPARE(block.size(), 2);
    const QStringList header = block.at(0).split(QLatin1Char(','));
    const qsizetype valueColumn = header.indexOf(QStringLiteral("VALOR_ESTOQUE_INICIAL"));
    QVERIFY(valueColumn >= 0);
    // The name has commas, so it is quoted; inside, the formula is defused.
    QVERIFY2(block.at(1).contains(QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"")),
             qPrintable(block.at(1)));
    const QString line = block.at(1);
    // Everything after the closing quote of the name. For a line such as 1,"'=...",0.1,5 the tail
    // is ",0.1,5", so splitting gives a leading empty cell, which is why the columns are counted
    // from the end.
    const QString tail = line.mid(line.lastIndexOf(QLatin1Char('"')) + 1);
    const QStringList cells = tail.split(QLatin1Char(','));
    // Columns after the quoted name line up from the end.
    const QString cell = cells.at(cells.size() - (header.size() - valueColumn));
    // As the server prints it (15 significant digits); the exact sum of the
    // three values has fewer, so the text reads back as the same double.
    QCOMPARE(cell, QString::number(stock, 'g', 15));
    QCOMPARE(cell.toDouble(), stock);
}

void TestIncomeStatementCli::noData_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("written");
    QTest::newRow("json") << QStringLiteral("json") << true;
    QTest::newRow("csv") << QStringLiteral("csv") << true;
    // A PDF holds the printed statement, which is not written when there is nothing to print.
    QTest::newRow("pdf") << QStringLiteral("pdf") << false;
}

// A family without stock: the window's message, exit 3; the rows' formats
// still write their empty result, the printed statement is not written.
void TestIncomeStatementCli::noData() {
    QFETCH(QString, format);
    QFETCH(bool, written);
    karve::test::TestDatabase db;
    karve::test::StockFixture::create(db);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out"));
    // Family 99 is passed so that no group has stock in the period.
    const Result r = runTool(january(db) << QStringLiteral("--family") << QStringLiteral("99")
                                         << QStringLiteral("--format") << format
                                         << QStringLiteral("--output") << file);
    QCOMPARE(r.exitCode, 3);
    // After trimming, the error stream is this message alone.
    QCOMPARE(QString::fromUtf8(r.err).trimmed(), kNoData);
    QCOMPARE(QFile::exists(file), written);
}

// Company 0 is any company: its warehouses are every active one.
void TestIncomeStatementCli::companyZeroTakesEveryWarehouse() {
    karve::test::TestDatabase db;
    karve::test::StockFixture::create(db);
    QStringList args = january(db);
    // Index 3 is the company value in the list january() builds.
    args[3] = QStringLiteral("0");
    const Result r = runTool(args);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // Without a runtime folder Qt has something to say; the user hears nothing.
    QCOMPARE(r.err, QByteArray());
    // The same statement as with every active warehouse named.
    karve::db::Query q;
    q.setSqlText(QStringLiteral(
        "select codigo_almoxarifado from karve_mat.almoxarifado where ativo = 1 order by 1"));
    QStringList all;
    // Collects the active warehouse codes as text, in ascending order, for the --warehouses list.
    for (q.open(); !q.eof(); q.next())
        all << q.field(0)->asString();
    QVERIFY(!all.isEmpty());
    const Result named =
        runTool(args << QStringLiteral("--warehouses") << all.join(QLatin1Char(',')));
    QVERIFY2(named.exitCode == 0, named.err.constData());
    // The two runs must give byte-identical output.
    QCOMPARE(r.out, named.out);
}

void TestIncomeStatementCli::damagedDatabaseNamesTheFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a database")
        << QStringLiteral("karve_fin.db") << qint64(0) << QStringLiteral("file is not a database");
    // Offset 0 overwrites the file header; offset 4096 leaves the first 4096 bytes, header
    // included, untouched and damages what follows.
    QTest::newRow("damaged page") << QStringLiteral("karve_mat.db") << qint64(4096)
                                  << QStringLiteral("database disk image is malformed");
}

void TestIncomeStatementCli::damagedDatabaseNamesTheFile() {
    QFETCH(QString, file);
    QFETCH(qint64, offset);
    QFETCH(QString, message);
    // The folder and keep outlive the TestDatabase in the inner block, so the damage is done to
    // copies that are independent of it.
    QString folder;
    QTemporaryDir keep;
    {
        karve::test::TestDatabase db;
        karve::test::StockFixture::create(db);
        // Everything into the schema files, so that the damage is what a reader meets.
        sqlite3* raw = karve::standin::StandInDatabase::openRaw(db.folder());
        // A truncating checkpoint moves the write-ahead log's contents into the database files, so
        // the copies below hold all of the data.
        sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_close(raw);
        folder = keep.filePath(QStringLiteral("db"));
        QVERIFY(QDir().mkpath(folder));
        // Only *.db files are copied, so no log sits beside a damaged file to supply the lost
        // pages.
        for (const QString& name :
             QDir(db.folder()).entryList({QStringLiteral("*.db")}, QDir::Files))
            QVERIFY(QFile::copy(db.folder() + QLatin1Char('/') + name,
                                folder + QLatin1Char('/') + name));
    }
    QFile damaged(folder + QLatin1Char('/') + file);
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    QVERIFY(damaged.seek(offset));
    // 32 KiB of one fixed filler byte, written from the offset.
    damaged.write(QByteArray(4096 * 8, '\xA5'));
    damaged.close();
    QStringList args{QStringLiteral("--db"),      folder,
                     QStringLiteral("--company"), QStringLiteral("1"),
                     QStringLiteral("--from"),    QStringLiteral("01/01/2024"),
                     QStringLiteral("--to"),      QStringLiteral("31/01/2024")};
    const Result r = runTool(args);
    // A damaged file fails the run with exit 1, and the message carries SQLite's text together
    // with the file's name.
    QCOMPARE(r.exitCode, 1);
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.contains(message) && err.contains(file), r.err.constData());
}

void TestIncomeStatementCli::readOnlyIsNamed_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // The journal goes beside the files, so the folder must take writes too.
    QTest::newRow("folder") << QString() << QStringLiteral("a pasta %1 não permite gravação");
    QTest::newRow("file") << QStringLiteral("karve.db")
                          << QStringLiteral("somente leitura: %1/karve.db");
}

void TestIncomeStatementCli::readOnlyIsNamed() {
    QFETCH(QString, target);
    QFETCH(QString, message);
    karve::test::TestDatabase db;
    karve::test::StockFixture::create(db);
    const QString folder = QDir(db.folder()).absolutePath();
    const QString path = target.isEmpty() ? folder : folder + QLatin1Char('/') + target;
    // Root writes through permissions; the immutable attribute stops even root.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
        QSKIP("cannot make a file read-only here");
    // A statement only reads (its value lists are its connection's own), so
    // it runs on a read-only database; a refused write names what refuses it.
    const Result r = runTool(january(db));
    // Builds the message the tool would give for SQLite's read-only write error on this folder,
    // and checks that it names what refuses the write.
    const QString described = karve::standin::StandInDatabase::describeFailure(
        folder, QStringLiteral("attempt to write a readonly database"));
    // The attribute is removed before any check, so a failing check cannot leave behind a file or
    // folder that TestDatabase cannot delete.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(described.contains(message.arg(folder)), qPrintable(described));
}

// Runs the cases under QCoreApplication with no GUI; the moc include is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestIncomeStatementCli)
#include "tst_incomestatementcli.moc"
