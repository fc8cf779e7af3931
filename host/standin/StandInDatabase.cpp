#include "StandInDatabase.h"

#include "DateTimeValue.h"
#include "DemoDataGenerator.h"
#include "Exception.h"
#include "RoleCredentials.h"
#include "ScaleDataGenerator.h"
#include "SqliteStatement.h"
#include "StandInSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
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

bool StandInDatabase::exists(const QString& folder) {
    const QDir dir(folder);
    for (const QString& schema : StandInSchema::schemaNames())
        if (!QFileInfo::exists(dir.filePath(StandInSchema::fileName(schema))))
            return false;
    return true;
}

sqlite3* StandInDatabase::openRaw(const QString& folder) {
    const QDir dir(folder);
    for (const QString& schema : StandInSchema::schemaNames())
        if (!QFileInfo::exists(dir.filePath(StandInSchema::fileName(schema))))
            throw EDatabaseError(QStringLiteral("Banco de dados incompleto em %1: falta %2")
                                     .arg(folder, StandInSchema::fileName(schema)));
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
    if (dir.exists() &&
        !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        throw Exception(
            QStringLiteral("A pasta %1 já contém arquivos; nada foi criado.").arg(folder));
    if (!QDir().mkpath(dir.absolutePath()))
        throw Exception(QStringLiteral("Não foi possível criar a pasta %1.").arg(folder));

    const double asOf = std::floor(options.asOf > 0 ? options.asOf : DateTimeValue::today());
    const QString password =
        options.rolePassword.isEmpty() ? RoleCredentials::randomPassword() : options.rolePassword;
    try {
        for (const QString& schema : StandInSchema::schemaNames())
            createSchemaFile(dir.filePath(StandInSchema::fileName(schema)),
                             StandInSchema::tableDdl(schema));

        ConnectionGuard guard;
        guard.db = openRaw(folder);
        for (const QString& schema : StandInSchema::schemaNames()) {
            // Creation is all or nothing (the folder is removed on failure), so the
            // load needs no journal.
            SqliteStatement::execute(guard.db, QStringLiteral("pragma \"%1\".journal_mode = off;"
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
    } catch (...) {
        for (const QString& schema : StandInSchema::schemaNames())
            QFile::remove(dir.filePath(StandInSchema::fileName(schema)));
        throw;
    }
    return password;
}

} // namespace karve::standin
