#include "StandInDatabase.h"

#include "DateTimeValue.h"
#include "DemoDataGenerator.h"
#include "Exception.h"
#include "MessageArgument.h"
#include "RoleCredentials.h"
#include "ScaleDataGenerator.h"
#include "SqliteStatement.h"
#include "StandInSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace karve::standin {

namespace {

// Closes a raw connection when leaving scope.
struct ConnectionGuard {
    sqlite3* db = nullptr;
    ~ConnectionGuard() { sqlite3_close(db); }
};

void createSchemaFile(const QString& path, const QString& ddl) {
    ConnectionGuard guard;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &guard.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        SqliteStatement::raise(guard.db, path);
    SqliteStatement::execute(guard.db, QStringLiteral("begin;") + ddl + QStringLiteral("commit;"));
}

// The schema files of the folder, in attach order.
QStringList schemaFiles(const QString& folder) {
    const QDir dir(folder);
    QStringList out;
    for (const QString& schema : StandInSchema::schemaNames())
        out << dir.absoluteFilePath(StandInSchema::fileName(schema));
    return out;
}

// Empty when the file opens and checks clean, else what is wrong with it.
QString fileProblem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray head = file.read(16);
    if (!head.isEmpty() && head != QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("file is not a database");
    ConnectionGuard guard;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &guard.db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(guard.db));
    sqlite3_stmt* stmt = nullptr;
    QString problem;
    if (sqlite3_prepare_v2(guard.db, "pragma quick_check(1)", -1, &stmt, nullptr) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(guard.db));
    } else {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (!text || qstrcmp(text, "ok") != 0)
                problem = QStringLiteral("database disk image is malformed");
        } else if (rc != SQLITE_DONE) {
            problem = QString::fromUtf8(sqlite3_errmsg(guard.db));
        }
    }
    sqlite3_finalize(stmt);
    return problem;
}

bool writable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes what the system still holds of a file or folder to the disk, so that
// the unfinished mark goes only after the files it guards.
void syncToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// What a build leaves in the folder besides the schema files.
QStringList buildFiles(const QString& folder) {
    QStringList out;
    for (const QString& path : schemaFiles(folder))
        out << path << path + QStringLiteral("-journal") << path + QStringLiteral("-wal")
            << path + QStringLiteral("-shm");
    return out;
}

// The unfinished mark of the build this process runs. It is locked while the
// build lives (the lock goes with the process, however it ends), so that a
// later create can tell a stopped build, which it replaces, from a running
// one, which it leaves alone.
class BuildMark {
public:
    // takeOver: the mark of an earlier build is there and is taken over when
    // no live process holds it; otherwise the mark must be new.
    BuildMark(const QString& folder, bool takeOver)
        : m_folder(folder), m_path(QDir(folder).filePath(StandInDatabase::unfinishedMarkName())) {
        const QByteArray name = QFile::encodeName(m_path);
        m_fd = ::open(name.constData(),
                      takeOver ? O_RDWR | O_CLOEXEC : O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd < 0 && (errno == EEXIST || errno == ENOENT))
            throw Exception(busy());
        if (m_fd < 0)
            throw Exception(QStringLiteral("Não foi possível criar %1: %2")
                                .arg(MessageArgument::shown(m_path), systemError()));
        // Still the mark of the folder once locked: a build that finished
        // meanwhile has removed the one this descriptor names.
        struct stat locked {};
        struct stat current {};
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(m_fd, &locked) != 0 ||
            ::stat(name.constData(), &current) != 0 || locked.st_ino != current.st_ino) {
            ::close(m_fd);
            m_fd = -1;
            throw Exception(busy());
        }
        if (!takeOver) {
            static const char text[] = "karve-db create: a criação deste banco não terminou.\n";
            (void)!::write(m_fd, text, sizeof text - 1);
            syncToDisk(folder);
        }
    }
    ~BuildMark() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BuildMark(const BuildMark&) = delete;
    BuildMark& operator=(const BuildMark&) = delete;

    // The database is whole: the mark goes, and with it the lock.
    void finish() {
        if (::unlink(QFile::encodeName(m_path).constData()) != 0)
            throw Exception(QStringLiteral("Não foi possível remover %1: %2")
                                .arg(MessageArgument::shown(m_path), systemError()));
        syncToDisk(m_folder);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    QString busy() const {
        return QStringLiteral("Outro karve-db create está criando o banco de dados em %1; "
                              "nada foi feito.")
            .arg(MessageArgument::shown(m_folder));
    }

    QString m_folder;
    QString m_path;
    int m_fd = -1;
};

// Opens :memory: with the six files attached; the caller checked the mark.
sqlite3* attachSchemaFiles(const QString& folder) {
    const QDir dir(folder);
    for (const QString& schema : StandInSchema::schemaNames())
        if (!QFileInfo::exists(dir.filePath(StandInSchema::fileName(schema))))
            throw EDatabaseError(
                QStringLiteral("Banco de dados incompleto em %1: falta %2")
                    .arg(MessageArgument::shown(folder), StandInSchema::fileName(schema)));
    ConnectionGuard guard;
    if (sqlite3_open_v2(":memory:", &guard.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        SqliteStatement::raise(guard.db);
    for (const QString& schema : StandInSchema::schemaNames()) {
        SqliteStatement attach(guard.db, QStringLiteral("attach database ? as \"%1\"").arg(schema));
        attach.exec(
            QDir::toNativeSeparators(dir.absoluteFilePath(StandInSchema::fileName(schema))));
    }
    sqlite3* db = guard.db;
    guard.db = nullptr;
    return db;
}

} // namespace

QString StandInDatabase::describeFailure(const QString& folder, const QString& message) {
    if (message.contains(QLatin1String("file is not a database")) ||
        message.contains(QLatin1String("database disk image is malformed"))) {
        QStringList found;
        for (const QString& path : schemaFiles(folder)) {
            const QString problem = fileProblem(path);
            if (!problem.isEmpty())
                found << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), problem);
        }
        return found.isEmpty() ? message
                               : message + QStringLiteral(" (") + found.join(QStringLiteral("; ")) +
                                     QLatin1Char(')');
    }
    if (message.contains(QLatin1String("readonly database")) ||
        message.contains(QLatin1String("unable to open database file"))) {
        const QString dir = QDir(folder).absolutePath();
        // The journal is written beside the files, so the folder must take writes too.
        if (!writable(dir))
            return message + QStringLiteral(" (a pasta %1 não permite gravação)")
                                 .arg(QDir::toNativeSeparators(dir));
        QStringList readOnly;
        for (const QString& path : schemaFiles(folder))
            if (!writable(path))
                readOnly << QDir::toNativeSeparators(path);
        if (!readOnly.isEmpty())
            return message + QStringLiteral(" (somente leitura: %1)")
                                 .arg(readOnly.join(QStringLiteral(", ")));
    }
    return message;
}

QString StandInDatabase::unfinishedMarkName() {
    return QStringLiteral(".criacao-incompleta");
}

bool StandInDatabase::exists(const QString& folder) {
    return problem(folder).isEmpty();
}

QString StandInDatabase::problem(const QString& folder) {
    const QDir dir(folder);
    const QString shown = MessageArgument::shown(folder);
    if (QFileInfo::exists(dir.filePath(unfinishedMarkName())))
        return QStringLiteral("O banco de dados em %1 está incompleto: a criação dele não "
                              "terminou. Crie-o de novo com karve-db create.")
            .arg(shown);
    QStringList missing;
    for (const QString& schema : StandInSchema::schemaNames())
        if (!QFileInfo(dir.filePath(StandInSchema::fileName(schema))).isFile())
            missing << StandInSchema::fileName(schema);
    if (missing.isEmpty())
        return QString();
    if (missing.size() == StandInSchema::schemaNames().size())
        return QStringLiteral("Não há banco de dados em %1 (crie um com karve-db create).")
            .arg(shown);
    return QStringLiteral("O banco de dados em %1 está incompleto: falta %2. Crie-o de novo com "
                          "karve-db create.")
        .arg(shown, missing.join(QStringLiteral(", ")));
}

sqlite3* StandInDatabase::openRaw(const QString& folder) {
    if (QFileInfo::exists(QDir(folder).filePath(unfinishedMarkName())))
        throw EDatabaseError(problem(folder));
    return attachSchemaFiles(folder);
}

namespace {
// Larger files are read past the mapping as before.
constexpr qint64 kMappedBytes = qint64(1) << 30;
} // namespace

void StandInDatabase::configureConnection(sqlite3* db) {
    // The stock schema is read at random by the balance routines; the large
    // billing tables are read once in order, where a bigger cache only costs.
    SqliteStatement::execute(db, QStringLiteral("pragma \"karve_mat\".cache_size = -16384;"
                                                "pragma temp_store = memory;"));
    // Files made before write-ahead logging was the rule switch over on first
    // use; a read-only file, or one another connection is writing, stays as it is.
    for (const QString& schema : StandInSchema::schemaNames())
        sqlite3_exec(
            db,
            QStringLiteral("pragma \"%1\".journal_mode = wal;").arg(schema).toUtf8().constData(),
            nullptr, nullptr, nullptr);
    // The stock and financial schemas, whose rows the routines and the
    // title checks read at random, are read through a mapping instead of a
    // copy per page read. The large billing file is read once in order, where
    // a mapping would only add its pages to the process's resident memory.
    SqliteStatement::execute(db, QStringLiteral("pragma \"karve_mat\".mmap_size = %1;"
                                                "pragma \"karve_fin\".mmap_size = %1;")
                                     .arg(kMappedBytes));
}

QString StandInDatabase::create(const QString& folder, const CreateOptions& options) {
    QDir dir(folder);
    const QString shown = MessageArgument::shown(folder);
    const bool stopped = QFileInfo::exists(dir.filePath(unfinishedMarkName()));
    if (!stopped && dir.exists() &&
        !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        throw Exception(
            QStringLiteral("A pasta %1 já contém arquivos; nada foi criado.").arg(shown));
    if (!QDir().mkpath(dir.absolutePath()))
        throw Exception(QStringLiteral("Não foi possível criar a pasta %1.").arg(shown));
    BuildMark mark(folder, stopped);
    if (stopped) {
        // A build that was stopped: what it left is replaced, anything else kept.
        for (const QString& path : buildFiles(folder))
            if (QFileInfo::exists(path) && !QFile::remove(path))
                throw Exception(QStringLiteral("Não foi possível remover %1; nada foi criado.")
                                    .arg(MessageArgument::shown(path)));
        if (dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) !=
            QStringList{unfinishedMarkName()})
            throw Exception(
                QStringLiteral("A pasta %1 já contém arquivos; nada foi criado.").arg(shown));
    }

    const double asOf = std::floor(options.asOf > 0 ? options.asOf : DateTimeValue::today());
    const QString password =
        options.rolePassword.isEmpty() ? RoleCredentials::randomPassword() : options.rolePassword;
    try {
        for (const QString& schema : StandInSchema::schemaNames())
            createSchemaFile(dir.filePath(StandInSchema::fileName(schema)),
                             StandInSchema::tableDdl(schema));
        {
            ConnectionGuard guard;
            guard.db = attachSchemaFiles(folder);
            for (const QString& schema : StandInSchema::schemaNames()) {
                // Until the mark goes nobody reads the files, and a stopped
                // build is made again, so the load needs no journal.
                SqliteStatement::execute(guard.db,
                                         QStringLiteral("pragma \"%1\".journal_mode = off;"
                                                        "pragma \"%1\".synchronous = off;")
                                             .arg(schema));
            }
            SqliteStatement::execute(guard.db, QStringLiteral("begin"));
            RoleCredentials::store(guard.db, QStringLiteral("KARVE_USER"), password);
            switch (options.content) {
            case Content::Empty:
                break;
            case Content::Demo:
                DemoDataGenerator::generate(guard.db, asOf);
                break;
            case Content::Scale:
                ScaleDataGenerator::generate(guard.db, options.scale, asOf);
                break;
            }
            SqliteStatement::execute(guard.db, QStringLiteral("commit"));
            for (const QString& schema : StandInSchema::schemaNames()) {
                QString ddl = StandInSchema::indexDdl(schema);
                // Indexes go into the schema's own file.
                ddl.replace(QLatin1String("create index "),
                            QStringLiteral("create index \"%1\".").arg(schema));
                SqliteStatement::execute(guard.db, ddl);
                SqliteStatement::execute(guard.db, QStringLiteral("analyze \"%1\";").arg(schema));
                // Readers keep a snapshot while another connection writes.
                SqliteStatement::execute(
                    guard.db, QStringLiteral("pragma \"%1\".journal_mode = wal;").arg(schema));
            }
        }
        // Closed: every page is in the files, which reach the disk before the mark goes.
        for (const QString& path : schemaFiles(folder))
            syncToDisk(path);
        mark.finish();
    } catch (...) {
        for (const QString& path : buildFiles(folder))
            QFile::remove(path);
        QFile::remove(dir.filePath(unfinishedMarkName()));
        throw;
    }
    return password;
}

} // namespace karve::standin
