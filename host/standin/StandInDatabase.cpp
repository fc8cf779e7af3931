#include "StandInDatabase.h"

#include "DateTimeValue.h"
#include "DemoDataGenerator.h"
#include "Exception.h"
#include "RoleCredentials.h"
#include "ScaleDataGenerator.h"
#include "SqliteStatement.h"
#include "StandInSchema.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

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

} // namespace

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
