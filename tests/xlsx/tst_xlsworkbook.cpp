// The spreadsheet component and the automation stand-in, read back from the
// files they write.

#include "DateTimeValue.h"
#include "Exception.h"
#include "SpreadsheetApplication.h"
#include "XlsStyledBook.h"
#include "XlsWorkbook.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace karve;
using karve::test::XlsxReader;
using karve::xlsx::XlsStyledBook;
using karve::xlsx::XlsWorkbook;

namespace {

// One workbook through either writer: the streamed one or the styled one.
void saveOneCell(const QString& path, bool styled) {
    // Both writers put the text "novo" in A1 of the first sheet, so a caller can read back the
    // same cell whichever writer ran. The styled book has no sheet until addSheet, and its setText
    // takes the handle addSheet returns. The streamed book already has sheet 0.
    if (styled) {
        XlsStyledBook book;
        book.setText(book.addSheet(QStringLiteral("Dados")), 0, 0, QStringLiteral("novo"));
        book.save(path);
    } else {
        XlsWorkbook book;
        book.sheet(0).setText(0, 0, QStringLiteral("novo"));
        book.save(path);
    }
}

// lstat does not follow links, so a symlink reports its own type rather than its target's.
// Returning 0 on failure makes every S_IS check false, so a missing path fails the test.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// What the code writes to standard error while it lives.
class StandardErrorRecorder {
public:
    // Flushing first sends text already buffered to the real stream, not into the capture. dup
    // keeps the real descriptor 2 so it can be restored, and dup2 then points descriptor 2 at the
    // temporary file, so both stdio and raw writes are captured.
    StandardErrorRecorder() {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(fileno(m_file), STDERR_FILENO);
    }
    // Restores standard error even when a test leaves early without calling stop.
    ~StandardErrorRecorder() { stop(); }
    // Only the first call restores and reads; later calls return the same text, because m_saved is
    // -1 from then on. The flush before dup2 lands any buffered stderr bytes in the file and not
    // on the restored stream.
    QByteArray stop() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            // Marks capture as over, so the destructor's call does not restore or read twice.
            m_saved = -1;
            // Writing left the position at the end; without rewind, fread would return nothing.
            std::rewind(m_file);
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
                m_text.append(buffer, static_cast<qsizetype>(n));
            std::fclose(m_file);
        }
        return m_text;
    }

private:
    // Receives descriptor 2 while capturing and is closed once its contents are read.
    FILE* m_file = nullptr;
    // Copy of the real standard error, or -1 once it has been restored.
    int m_saved = -1;
    // Everything read back from the file, kept so repeated stop calls agree.
    QByteArray m_text;
};

} // namespace

// Files from tests that make no folder of their own go into m_dir, which lives as long as the test
// object.
class TstXlsWorkbook : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Rows and columns are zero-based: (1,0) is A2, (1,1) is B2 and (3,2) is C4. The integer is
    // compared as its stored text, so its digits must come back exact.
    void cellsKeepTheirTypes() {
        XlsWorkbook book;
        auto& sheet = book.sheet(0);
        sheet.setName(QStringLiteral("Relatório"));
        sheet.setText(0, 0, QStringLiteral("Ação <&> \"x\""));
        sheet.setNumber(1, 0, 1234.5678);
        sheet.setInteger(1, 1, 9007199254740);
        // A3 gets the bare day and B3 the day plus 0.75. The reader expects a date format on the
        // first and a date-and-time format on the second.
        const double day = DateTimeValue::fromDate(QDate(2026, 3, 10));
        sheet.setDateTime(2, 0, day);
        sheet.setDateTime(2, 1, day + 0.75);
        sheet.setText(3, 2, QString()); // empty text leaves no cell
        // The name need not end in .xlsx.
        book.save(path(QStringLiteral("tipos.dat")));

        // XlsxReader opens the file by path, so the ".dat" name checks that nothing depends on the
        // extension.
        const XlsxReader r(path(QStringLiteral("tipos.dat")));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.sheetNames(), QStringList{QStringLiteral("Relatório")});
        QCOMPARE(r.cell(0, QStringLiteral("A1")).type, QStringLiteral("text"));
        QCOMPARE(r.cell(0, QStringLiteral("A1")).value, QStringLiteral("Ação <&> \"x\""));
        QCOMPARE(r.cell(0, QStringLiteral("A2")).number(), 1234.5678);
        // A plain number carries no number format, unlike the date cells below.
        QCOMPARE(r.cell(0, QStringLiteral("A2")).format, QString());
        QCOMPARE(r.cell(0, QStringLiteral("B2")).value, QStringLiteral("9007199254740"));
        QCOMPARE(r.cell(0, QStringLiteral("A3")).number(), day);
        QCOMPARE(r.cell(0, QStringLiteral("A3")).format, QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(r.cell(0, QStringLiteral("B3")).number(), day + 0.75);
        QCOMPARE(r.cell(0, QStringLiteral("B3")).format, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        QCOMPARE(r.cell(0, QStringLiteral("C4")).type, QString());
        // lastRow is one-based: 3 is the row of A3 and B3, so the empty text at C4 added no row.
        QCOMPARE(r.lastRow(0), 3);
    }

    // Text is stored as text, whatever it starts with: a text cell never
    // becomes a formula the spreadsheet program would run.
    void textThatLooksLikeAFormulaStaysText_data() {
        // Each row starts with a character that spreadsheet programs may read as the start of a
        // formula: '=', '+', '@' or '-'.
        QTest::addColumn<QString>("text");
        QTest::newRow("hyperlink") << QStringLiteral("=HYPERLINK(\"http://x.example\",\"abrir\")");
        QTest::newRow("sum") << QStringLiteral("=1+1");
        QTest::newRow("plus") << QStringLiteral("+A1");
        QTest::newRow("at") << QStringLiteral("@SUM(A1:A2)");
        QTest::newRow("minus") << QStringLiteral("-2");
    }
    void textThatLooksLikeAFormulaStaysText() {
        QFETCH(QString, text);
        // Each text goes through both paths. The false pass stores it on the sheet. The true pass
        // hands it to the row feed, and the sheet stays empty.
        for (const bool streamed : {false, true}) {
            XlsWorkbook book;
            if (!streamed)
                book.sheet(0).setText(0, 0, text);
            const QString file = path(QStringLiteral("formula.xlsx"));
            bool fed = false;
            // The feed is called for each streamed row until it returns false. In the kept pass it
            // returns false at once, so only the sheet's own cell is written.
            book.save(file, 0, [&](std::vector<xlsx::XlsCell>& cells) {
                if (!streamed || fed)
                    return false;
                // From the calls below, the XlsCell fields run kind, text, number and integer
                // value. The fed flag limits the stream to this one row.
                cells.assign(1, xlsx::XlsCell{xlsx::XlsCell::Kind::Text, text, 0, 0});
                fed = true;
                return true;
            });
            const XlsxReader r(file);
            QVERIFY2(r.ok(), qPrintable(r.error()));
            QCOMPARE(r.cell(0, QStringLiteral("A1")).type, QStringLiteral("text"));
            QCOMPARE(r.cell(0, QStringLiteral("A1")).value, text);
            // The reader reports a formula separately from type and value, so both must show plain
            // text.
            QVERIFY(!r.cell(0, QStringLiteral("A1")).formula);
        }
    }

    // Streamed rows go below the cells the sheet keeps; the other sheets are
    // written as kept.
    void streamedRowsFollowTheKeptCells() {
        // Sheet 0 keeps only row 1 (A1 and B1). Each feed call fills the next row below it, with
        // the vector index as the column.
        XlsWorkbook book;
        book.sheet(0).setText(0, 0, QStringLiteral("n"));
        book.sheet(0).setText(0, 1, QStringLiteral("metade"));
        book.addSheet().setText(0, 0, QStringLiteral("outra"));
        // Call n writes spreadsheet row n+1. With next=1 the row is A2=1, and B2 stays default.
        // With next=2 the row is A3=2 and B3=1.0. With next=3000 it is A3001.
        int next = 1;
        book.save(path(QStringLiteral("fluxo.xlsx")), 0, [&](std::vector<xlsx::XlsCell>& cells) {
            if (next > 3000)
                return false;
            // Resetting both cells on every call keeps an even row's B value from carrying into
            // the next odd row. B2 reading back empty shows a default cell writes nothing.
            cells.assign(2, {});
            cells[0] = {xlsx::XlsCell::Kind::Integer, {}, 0, next};
            if (next % 2 == 0)
                cells[1] = {xlsx::XlsCell::Kind::Number, {}, next / 2.0, 0};
            ++next;
            return true;
        });
        const XlsxReader r(path(QStringLiteral("fluxo.xlsx")));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.cell(0, QStringLiteral("B1")).value, QStringLiteral("metade"));
        QCOMPARE(r.cell(0, QStringLiteral("A2")).number(), 1.0);
        QCOMPARE(r.cell(0, QStringLiteral("B2")).type, QString());
        QCOMPARE(r.cell(0, QStringLiteral("B3")).number(), 1.0);
        QCOMPARE(r.cell(0, QStringLiteral("A3001")).number(), 3000.0);
        QCOMPARE(r.lastRow(0), 3001);
        QCOMPARE(r.cell(1, QStringLiteral("A1")).value, QStringLiteral("outra"));
        // The component itself keeps only what was set on it.
        QCOMPARE(book.sheet(0).rowCount(), 1);
    }

    void sheetsAndWidths() {
        XlsWorkbook book;
        // Sheets added afterwards must pick default names that skip this taken one, giving
        // Planilha3 and Planilha4.
        book.sheet(0).setName(QStringLiteral("Planilha2")); // a default name taken by hand
        book.addSheet();
        book.addSheet();
        // Sheet 1 is the second sheet, and column index 2 is its third column.
        book.sheet(1).setColumnWidth(2, 20.5);
        book.save(path(QStringLiteral("folhas.xlsx")));
        const XlsxReader r(path(QStringLiteral("folhas.xlsx")));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.sheetNames(),
                 (QStringList{QStringLiteral("Planilha2"), QStringLiteral("Planilha3"),
                              QStringLiteral("Planilha4")}));
        // The file stores the width with the program's cell padding added.
        QVERIFY(r.columnWidth(1, 2) >= 20.5 && r.columnWidth(1, 2) < 21.5);
        // A column with no width set stores none in the file and reads back 0. The component
        // itself reports the default width for it.
        QCOMPARE(r.columnWidth(1, 1), 0.0);
        QCOMPARE(book.sheet(1).columnWidth(1), xlsx::XlsSheet::kDefaultColumnWidth);
    }

    // clear drops cells and widths, leaving counts at 0 and widths at the default, but the name
    // survives.
    void clearForgetsEverythingButTheName() {
        XlsWorkbook book;
        auto& sheet = book.sheet(0);
        sheet.setName(QStringLiteral("Dados"));
        sheet.setText(5, 5, QStringLiteral("x"));
        sheet.setColumnWidth(1, 30);
        sheet.clear();
        QCOMPARE(sheet.rowCount(), 0);
        QCOMPARE(sheet.columnCount(), 0);
        QCOMPARE(sheet.columnWidth(1), xlsx::XlsSheet::kDefaultColumnWidth);
        QCOMPARE(sheet.name(), QStringLiteral("Dados"));
    }

    // A failed save names the problem and leaves an earlier file whole.
    void failedSaveKeepsTheEarlierFile_data() {
        // Each row makes save throw. Two rows aim at the earlier file itself (a refused sheet
        // name, a feed that throws). The other two aim elsewhere in the same folder and must not
        // touch it.
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("rowsFail");
        QTest::newRow("sheet name the format refuses")
            << QStringLiteral("a/b") << QStringLiteral("anterior.xlsx") << false;
        QTest::newRow("folder that does not exist")
            << QStringLiteral("ok") << QStringLiteral("nao/existe.xlsx") << false;
        QTest::newRow("a folder as the target")
            << QStringLiteral("ok") << QStringLiteral(".") << false;
        QTest::newRow("streamed rows that fail half-way")
            << QStringLiteral("ok") << QStringLiteral("anterior.xlsx") << true;
    }
    void failedSaveKeepsTheEarlierFile() {
        QFETCH(QString, sheetName);
        QFETCH(QString, target);
        QFETCH(bool, rowsFail);
        // A folder of its own per row, so the listing at the end sees only this row's files.
        QTemporaryDir dir;
        const QString earlier = dir.filePath(QStringLiteral("anterior.xlsx"));
        {
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("earlier");
        }
        XlsWorkbook book;
        book.sheet(0).setName(sheetName);
        book.sheet(0).setText(0, 0, QStringLiteral("novo"));
        int rows = 0;
        // The counter rises before the check, so the 501st call throws after 500 rows have been
        // handed over, failing the save mid-write.
        const XlsWorkbook::RowFeed failing = [&](std::vector<xlsx::XlsCell>& cells) {
            if (++rows > 500)
                throw Exception(QStringLiteral("linha ruim"));
            cells.assign(1, {xlsx::XlsCell::Kind::Integer, {}, 0, rows});
            return true;
        };
        // An empty RowFeed means no streamed rows, so only the three non-streaming rows fail from
        // the name or the target.
        QVERIFY_THROWS_EXCEPTION(Exception, book.save(dir.filePath(target), 0,
                                                      rowsFail ? failing : XlsWorkbook::RowFeed()));
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier"));
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("anterior.xlsx")});
    }

    // Replacing a file follows a link to it and keeps the file's permissions.
    void replacingKeepsLinksAndPermissions() {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.xlsx"));
        const QString link = dir.filePath(QStringLiteral("atalho.xlsx"));
        {
            QFile f(real);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        // Owner read and write plus group read, so a save that kept its own default mode would
        // differ from before.
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(real, permissions));
        const auto before = QFile::permissions(real);
        QVERIFY(QFile::link(real, link));
        XlsWorkbook book;
        book.sheet(0).setText(0, 0, QStringLiteral("novo"));
        // Saved through the link. The link must still be a link, and the file behind it must hold
        // the new cell with unchanged permissions.
        book.save(link);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(XlsxReader(real).cell(0, QStringLiteral("A1")).value, QStringLiteral("novo"));
        QCOMPARE(QFile::permissions(real), before);
    }

    // A pipe, or a link to one, gets the workbook's bytes and stays what it
    // is; nothing is left beside it.
    void pipesGetTheBytes_data() {
        QTest::addColumn<bool>("styled");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("a pipe") << false << false;
        QTest::newRow("a link to a pipe") << false << true;
        QTest::newRow("a pipe, styled workbook") << true << false;
        QTest::newRow("a link to a pipe, styled workbook") << true << true;
    }
    // Every row saves through either the pipe or a link to it. The bytes are copied to a plain
    // file because XlsxReader reads from a path.
    void pipesGetTheBytes() {
        QFETCH(bool, styled);
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        const QString link = dir.filePath(QStringLiteral("atalho.xlsx"));
        // Mode 0600 makes a pipe only this user can open.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, link));
        // A reading end that never blocks: a writer that replaced the pipe
        // instead of writing it fails the test instead of hanging it. A
        // workbook of one cell fits in the pipe's buffer.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        // Opened before saving, because a writer's open of a pipe needs a reader.
        QVERIFY(fd >= 0);
        saveOneCell(throughLink ? link : fifo, styled);
        QByteArray received;
        char buffer[65536];
        // The loop ends when read returns 0 (no writer left) or -1 (nothing more queued on the
        // non-blocking end).
        for (ssize_t n = 0; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
        ::close(fd);
        QVERIFY(S_ISFIFO(modeOf(fifo)));
        QVERIFY(S_ISLNK(modeOf(link)));
        // Only the link and the pipe may remain; any third entry would be a file written beside or
        // in place of them.
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("atalho.xlsx"), QStringLiteral("fifo")}));
        // The copy goes into m_dir, not dir, so it does not show in the listing above.
        const QString copy = path(QStringLiteral("recebido.xlsx"));
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(received);
        out.close();
        const XlsxReader r(copy);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.cell(0, QStringLiteral("A1")).value, QStringLiteral("novo"));
    }

    // A character device is written, never replaced by a file; one that takes
    // no bytes fails in the system's words. The devices are made here, so a
    // fault can only replace these.
    void devicesStayDevices_data() {
        // The minor numbers come from the row names: 3 for the null device, 7 for the full device,
        // both with major 1.
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("failure");
        QTest::newRow("a null device") << 3 << false << QString();
        QTest::newRow("a link to a null device") << 3 << true << QString();
        QTest::newRow("a full device")
            << 7 << false << QString::fromLocal8Bit(std::strerror(ENOSPC));
        QTest::newRow("a link to a full device")
            << 7 << true << QString::fromLocal8Bit(std::strerror(ENOSPC));
    }
    void devicesStayDevices() {
        QFETCH(int, minor);
        QFETCH(bool, throughLink);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("device"));
        // mknod of a character device fails without privileges, and the row is then skipped rather
        // than failed.
        if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
            QSKIP("character devices can be made only with privileges");
        const QString link = dir.filePath(QStringLiteral("atalho.xlsx"));
        QVERIFY(QFile::link(device, link));
        // If save returns, the row must expect no failure. If it throws, the row must expect one,
        // and the message must contain the system's ENOSPC text.
        try {
            saveOneCell(throughLink ? link : device, false);
            QVERIFY2(failure.isEmpty(), "a full device took the workbook");
        } catch (const Exception& e) {
            QVERIFY2(!failure.isEmpty() && e.message().contains(failure), qPrintable(e.message()));
        }
        QVERIFY(S_ISCHR(modeOf(device)));
        QVERIFY(S_ISLNK(modeOf(link)));
        // Two entries, the device and the link, mean no file was written beside them.
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                .size(),
            2);
    }

    // Neither a socket nor a link to one is a file a workbook may take.
    void socketsAreRefused() {
        QTemporaryDir dir;
        const QString socketPath = dir.filePath(QStringLiteral("socket"));
        // bind creates the socket's entry in the folder, and closing the descriptor leaves it in
        // place.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // qstrncpy cuts the path to fit sun_path and always ends it with a terminator.
        qstrncpy(addr.sun_path, QFile::encodeName(socketPath).constData(), sizeof(addr.sun_path));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);
        const QString link = dir.filePath(QStringLiteral("atalho.xlsx"));
        QVERIFY(QFile::link(socketPath, link));
        for (const QString& target : {socketPath, link}) {
            try {
                // Each target must throw. The message must contain "arquivo comum", and the socket
                // and link must keep their types.
                saveOneCell(target, false);
                QFAIL("a socket took the workbook");
            } catch (const Exception& e) {
                QVERIFY2(e.message().contains(QStringLiteral("arquivo comum")),
                         qPrintable(e.message()));
            }
        }
        QVERIFY(S_ISSOCK(modeOf(socketPath)));
        QVERIFY(S_ISLNK(modeOf(link)));
    }

    // The library's own lines never reach standard error: the failure is one
    // message of the program's. Other text printed meanwhile still goes out.
    void libraryLinesStayQuiet_data() {
        QTest::addColumn<bool>("styled");
        QTest::newRow("streamed workbook") << false;
        QTest::newRow("styled workbook") << true;
    }
    // The sheet name "a/b" makes both workbooks fail. The message must name it, and standard error
    // may carry no "[ERROR]" or "[WARNING]" lines.
    void libraryLinesStayQuiet() {
        QFETCH(bool, styled);
        StandardErrorRecorder recorder;
        QString message;
        try {
            if (styled) {
                XlsStyledBook book;
                book.addSheet(QStringLiteral("a/b"));
                book.save(path(QStringLiteral("nome.xlsx")));
            } else {
                XlsWorkbook book;
                book.addSheet().setName(QStringLiteral("a/b"));
                // The streamed feed prints a line and ends the stream. The recorded text must be
                // exactly that line, so only the component's own output is held back.
                book.save(path(QStringLiteral("nome.xlsx")), 0, [](std::vector<xlsx::XlsCell>&) {
                    std::fputs("outra linha\n", stderr);
                    return false;
                });
            }
        } catch (const Exception& e) {
            message = e.message();
        }
        // Stopping restores standard error before the checks run, so nothing printed later is
        // recorded.
        const QByteArray printed = recorder.stop();
        QVERIFY(message.contains(QStringLiteral("a/b")));
        QVERIFY2(!printed.contains("[ERROR]") && !printed.contains("[WARNING]"),
                 printed.constData());
        // The styled workbook has no feed, so nothing at all may be printed.
        QCOMPARE(printed, styled ? QByteArray() : QByteArray("outra linha\n"));
    }

    // The format has no infinite number; such a value must not spoil the file.
    void nonFiniteNumbersGoAsText() {
        // Infinity in A1 and NaN in B1 must read back as text, and the finite 2.5 in C1 stays a
        // number.
        XlsWorkbook book;
        book.sheet(0).setNumber(0, 0, std::numeric_limits<double>::infinity());
        book.sheet(0).setNumber(0, 1, std::numeric_limits<double>::quiet_NaN());
        book.sheet(0).setNumber(0, 2, 2.5);
        book.save(path(QStringLiteral("infinito.xlsx")));
        const XlsxReader r(path(QStringLiteral("infinito.xlsx")));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.cell(0, QStringLiteral("A1")).type, QStringLiteral("text"));
        QCOMPARE(r.cell(0, QStringLiteral("B1")).type, QStringLiteral("text"));
        QCOMPARE(r.cell(0, QStringLiteral("C1")).number(), 2.5);
    }

    // Both a row index of 1048576 and a negative column must be refused with an Exception rather
    // than written.
    void cellOutsideTheSheetFails() {
        XlsWorkbook book;
        QVERIFY_THROWS_EXCEPTION(Exception, book.sheet(0).setText(1048576, 0, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(Exception, book.sheet(0).setNumber(0, -1, 1));
    }

    // Workbook indexes are one-based: saveAs(1) and workbook(1) refer to the one added, and
    // workbook(2) throws. The test also expects addWorkbook(1) to throw. quit empties the list but
    // leaves the saved file readable.
    void automationSavesAndQuits() {
        office::SpreadsheetApplication app;
        QCOMPARE(app.workbookCount(), 0);
        auto& book = app.addWorkbook();
        QCOMPARE(book.sheetCount(), 1);
        book.sheet(0).setText(0, 0, QStringLiteral("x"));
        app.saveAs(1, path(QStringLiteral("auto.xlsx")));
        QCOMPARE(app.workbook(1).fileName(), path(QStringLiteral("auto.xlsx")));
        QVERIFY_THROWS_EXCEPTION(Exception, app.workbook(2));
        QVERIFY_THROWS_EXCEPTION(Exception, app.addWorkbook(1));
        app.quit();
        QCOMPARE(app.workbookCount(), 0);
        QVERIFY(app.hasQuit());
        QVERIFY(XlsxReader(path(QStringLiteral("auto.xlsx"))).ok());
    }
};

// QTEST_GUILESS_MAIN supplies main with a non-GUI application. The moc include is needed because
// this Q_OBJECT class is declared in the .cpp file.
QTEST_GUILESS_MAIN(TstXlsWorkbook)
#include "tst_xlsworkbook.moc"
