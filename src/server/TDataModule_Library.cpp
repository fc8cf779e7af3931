/*
 * Sets up the module's shared database component on the Data_Base alias with a fixed Oracle
 * parameter list, plus its localization helpers. Each time the database connects,
 * Database1AfterConnect sets the role, the NLS parameters and the company taken from the DEFAULT
 * COMPANY parameter. SetEmpresa changes the company later on. On construction, DataModuleCreate
 * runs under the application's guard and loads control translations when their file exists.
 */
#include "TDataModule_Library.h"

#include "ControlLocalizer.h"
#include "Database.h"
#include "FormatSettings.h"
#include "LanguageDispatcher.h"
#include "ModuleApplication.h"
#include "ModuleConfig.h"
#include "Query.h"
#include "SqlQuote.h"
#include "ToolkitTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace karve::plugin {

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner), Database1(new db::Database(this)),
      siLangDispatcher_Main(new ui::LanguageDispatcher(this)),
      cxLocalizer(new ui::ControlLocalizer(this)),
      qtTranslations(new ui::ToolkitTranslations(siLangDispatcher_Main, this)) {
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setDatabaseName(QStringLiteral("Data_Base"));
    Database1->setDriverName(QStringLiteral("ORACLE"));
    Database1->setParams(db::ParamList(initialParams()));
    // The lambda ignores its argument and passes Database1, so the handler's cast gets the
    // component itself.
    Database1->afterConnect = [this](db::Database*) { Database1AfterConnect(Database1); };
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));
    // A broken localization file must not stop module start.
    ui::ModuleApplication::instance().guard(this, [this] { DataModuleCreate(this); });
}

TDataModule_Library::~TDataModule_Library() = default;

// These are name=value strings handed whole to Database1's parameters. DEFAULT COMPANY is read
// back from them on connect.
QStringList TDataModule_Library::initialParams() {
    return {QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),
            QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),
            QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),
            QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),
            QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("SCHEMA CACHE DIR="),
            QStringLiteral("ENABLE BCD=FALSE"),
            QStringLiteral("ENABLE INTEGERS=FALSE"),
            QStringLiteral("LIST SYNONYMS=NONE"),
            QStringLiteral("ROWSET SIZE=20"),
            QStringLiteral("BLOBS TO CACHE=6144"),
            QStringLiteral("BLOB SIZE=8192"),
            QStringLiteral("DEFAULT COMPANY=1")};
}

// Looks next to the executable when an application object exists, and otherwise in the current
// folder. With no file, nothing is loaded or activated.
void TDataModule_Library::DataModuleCreate(QObject*) {
    const QString dir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString path = QDir(dir).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer->loadFromFile(path);
    cxLocalizer->setLanguageIndex(1);
    cxLocalizer->setActive(true);
}

void TDataModule_Library::Database1AfterConnect(QObject* sender) {
    auto* database = qobject_cast<db::Database*>(sender);
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // A role password cannot be bound; it goes in as one quoted identifier.
    q.setSqlText(QStringLiteral("SET ROLE KARVE_USER IDENTIFIED BY ") +
                 SqlQuote::identifier(ModuleConfig::rolePassword()));
    // Three statements run in turn on one query: the role, then the NLS parameters, then the
    // company.
    q.execSql();
    q.setSqlText(QStringLiteral("BEGIN KARVE.SET_NLS_PARAMETERS; END;"));
    q.execSql();
    q.setSqlText(QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(:empresa); END;"));
    // The company falls back to 1 when there is no database, no DEFAULT COMPANY entry, or text
    // that is not a number. The "DEFAULT COMPANY=1" in initialParams also gives 1.
    double empresa = 1;
    const QString text =
        database ? database->params().value(QStringLiteral("DEFAULT COMPANY")) : QString();
    if (!FormatSettings::tryStrToFloat(text, &empresa))
        empresa = 1;
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
}

// Makes the same server call as the connect handler, but with the caller's code.
void TDataModule_Library::SetEmpresa(double codigoEmpresa) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.execSql();
}

} // namespace karve::plugin
