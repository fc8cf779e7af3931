// Output files are written whole or not at all, and never over what they must
// not replace.

#include "Exception.h"
#include "OutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using karve::OutputFile;

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file and an
// empty one compare alike.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY returns only from this helper, so a file that cannot be created marks the test
// failed while the caller keeps running.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Files may grow to `bytes` only while it lives: the disk is "full" past it.
class FileSizeLimit {
public:
    // Saves the current file-size limit and SIGXFSZ handler, then lowers only the soft limit;
    // ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit first and then the handler, so tests that run later can write files of
    // any size again.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The limit in force before the constructor ran, put back whole by the destructor.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Each row gives a path inside the temporary folder and a word the refusal message must
    // contain; db is the protected folder handed to check, and link, socket and other are created
    // by the refused test itself.
    void refused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder") << QStringLiteral("db") << QStringLiteral("pasta");
        QTest::newRow("a file in the protected folder")
            << QStringLiteral("db/karve.db") << QStringLiteral("banco de dados");
        QTest::newRow("a new file in the protected folder")
            << QStringLiteral("db/new.json") << QStringLiteral("banco de dados");
        // The path goes through other and back up with .., so only after resolving it does it lie
        // inside the protected folder.
        QTest::newRow("through a dot-dot")
            << QStringLiteral("other/../db/karve.db") << QStringLiteral("banco de dados");
        QTest::newRow("a link into the protected folder")
            << QStringLiteral("link") << QStringLiteral("banco de dados");
        QTest::newRow("a socket") << QStringLiteral("socket") << QStringLiteral("arquivo comum");
        QTest::newRow("in a missing folder")
            << QStringLiteral("missing/x.json") << QStringLiteral("não existe");
        // The empty row is passed on as an empty path rather than being joined to the folder.
        QTest::newRow("empty") << QString() << QStringLiteral("Informe");
    }

    void refused() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        const QString db = m_dir.filePath(QStringLiteral("db"));
        // m_dir lives across all rows, so mkpath and link simply find what an earlier row already
        // made.
        QDir().mkpath(db);
        QDir().mkpath(m_dir.filePath(QStringLiteral("other")));
        put(db + QStringLiteral("/karve.db"), "database");
        QFile::link(db + QStringLiteral("/karve.db"), m_dir.filePath(QStringLiteral("link")));
        const QString socketPath = m_dir.filePath(QStringLiteral("socket"));
        // The socket is bound once only, since binding a second time to a path that exists fails
        // and the folder keeps the socket from the first row.
        if (!QFile::exists(socketPath)) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // qstrncpy always ends the copy with a terminator within the size of sun_path.
            qstrncpy(addr.sun_path, QFile::encodeName(socketPath).constData(),
                     sizeof(addr.sun_path));
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
            ::close(fd);
        }
        // Only a non-empty path is placed inside the temporary folder.
        const QString full = path.isEmpty() ? path : m_dir.filePath(path);
        try {
            // check must throw for every row; reaching QFAIL means the path was accepted.
            OutputFile::check(full, {db});
            QFAIL("accepted");
        } catch (const karve::Exception& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // After every refusal the protected database file must still hold its original bytes.
        QCOMPARE(contents(db + QStringLiteral("/karve.db")), QByteArray("database"));
    }

    // Accepted are standard output written as -, a new file, a file beside the protected folder,
    // and a character device.
    void accepted_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("standard output") << QStringLiteral("-");
        QTest::newRow("a new file") << m_dir.filePath(QStringLiteral("new.json"));
        // db.json starts with the same letters as the protected folder db but is not inside it.
        QTest::newRow("a file beside the protected folder")
            << m_dir.filePath(QStringLiteral("db.json"));
        QTest::newRow("a character device") << QStringLiteral("/dev/null");
    }

    void accepted() {
        QFETCH(QString, path);
        OutputFile::check(path, {m_dir.filePath(QStringLiteral("db"))});
    }

    // The disk fills while the bytes sit in the buffer: the error shows only at
    // the flush, and the earlier file must survive it.
    void fullDiskKeepsTheEarlierFile_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("small output") << 200;
        QTest::newRow("large output") << 200000;
    }

    // Both sizes exceed the 64-byte limit, which holds only inside the inner block, so the checks
    // afterwards run without it.
    void fullDiskKeepsTheEarlierFile() {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.csv"));
        put(path, "earlier");
        bool failed = false;
        {
            FileSizeLimit limit(64);
            try {
                OutputFile::write(path, QByteArray(size, 'x'));
            } catch (const karve::Exception& e) {
                // The failure only counts when its message names the output path.
                failed = e.message().contains(path);
            }
        }
        QVERIFY(failed);
        QCOMPARE(contents(path), QByteArray("earlier"));
        // Exactly one entry, hidden ones included, means no temporary file was left beside
        // report.csv.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void replacesARegularFile() {
        const QString path = m_dir.filePath(QStringLiteral("again.csv"));
        put(path, "earlier");
        // Replacing a file with new content must succeed when nothing is in the way.
        OutputFile::write(path, "later");
        QCOMPARE(contents(path), QByteArray("later"));
    }

    // Written piece by piece, the file is replaced only once the last piece
    // came; a producer that fails halfway leaves the earlier file alone.
    void piecesReplaceOnlyWhenComplete() {
        // The producer fills piece and returns true for each piece, and false once it has no more;
        // here it throws on its third call after two 100000-byte pieces.
        const QString path = m_dir.filePath(QStringLiteral("pieces.csv"));
        put(path, "earlier");
        int given = 0;
        QVERIFY_THROWS_EXCEPTION(karve::Exception, OutputFile::write(path, [&](QByteArray& piece) {
                                     if (given == 2)
                                         throw karve::Exception(QStringLiteral("stopped"));
                                     piece = QByteArray(100000, 'a' + char(given++));
                                     return true;
                                 }));
        QCOMPARE(contents(path), QByteArray("earlier"));
        // Only pieces.csv may match, so no partly written sibling named after it remains.
        QCOMPARE(
            QDir(m_dir.path()).entryList({QStringLiteral("pieces*")}, QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("pieces.csv")});
        given = 0;
        // Three one-byte pieces a, b and c, then false, must give the file abc.
        OutputFile::write(path, [&](QByteArray& piece) {
            if (given == 3)
                return false;
            piece = QByteArray(1, 'a' + char(given++));
            return true;
        });
        QCOMPARE(contents(path), QByteArray("abc"));
    }

    // Every write to /dev/full fails, so write must throw, and afterwards the path must still be a
    // character device rather than a regular file put in its place.
    void fullDeviceFails() {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        QVERIFY_THROWS_EXCEPTION(karve::Exception,
                                 OutputFile::write(QStringLiteral("/dev/full"), "x"));
        struct stat st {};
        QCOMPARE(::stat("/dev/full", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    }

    // A pipe is written as it is, never replaced by a file.
    void pipeIsWrittenDirectly() {
        const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QByteArray received;
        // The reader runs in its own thread because a fifo's writer and reader each wait for the
        // other to open it; the thread reads until write closes its end.
        std::thread reader([&] { received = contents(fifo); });
        OutputFile::write(fifo, "through the pipe");
        reader.join();
        QCOMPARE(received, QByteArray("through the pipe"));
        struct stat st {};
        // The path must still be a fifo afterwards, showing the bytes went through it rather than
        // into a file that replaced it.
        QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
};

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
