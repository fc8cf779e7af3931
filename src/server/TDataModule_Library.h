#pragma once

#include <QObject>

namespace karve::db {
class Database;
}
namespace karve::ui {
class LanguageDispatcher;
class ControlLocalizer;
class ToolkitTranslations;
} // namespace karve::ui

namespace karve::plugin {

// What every window of the module shares: the one database component through
// which all queries run (alias Data_Base), the language dispatcher and the
// control library's localizer, and the toolkit's own translations.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    karve::db::Database* Database1;
    karve::ui::LanguageDispatcher* siLangDispatcher_Main;
    karve::ui::ControlLocalizer* cxLocalizer;
    // The toolkit's dialogs and buttons follow the dispatcher's language.
    karve::ui::ToolkitTranslations* qtTranslations;

    // Runs on creation: loads "traducaodevexpress.ini" from the host executable's folder.
    void DataModuleCreate(QObject* sender);
    void Database1AfterConnect(QObject* sender);
    void SetEmpresa(double codigoEmpresa);

    static QStringList initialParams();
};

} // namespace karve::plugin
