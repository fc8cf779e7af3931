#pragma once

#include <QObject>
#include <QPointer>

class QTranslator;

namespace karve::ui {

class LanguageDispatcher;

// The toolkit's own texts (standard buttons, the print and file dialogs) in
// the module's language: the Qt translation of the dispatcher's active
// language (1 Brazilian Portuguese, 2 Spanish, 3 English; any other number
// Portuguese) is installed in the application while this object lives.
class ToolkitTranslations : public QObject {
    Q_OBJECT
public:
    ToolkitTranslations(LanguageDispatcher* dispatcher, QObject* parent = nullptr);
    ~ToolkitTranslations() override;

    // The Qt locale name of a module language ("pt_BR", "es", "en").
    static QString localeName(int language);
    // Installs the translation of the language; false when its file is missing.
    bool apply(int language);

private:
    void remove();

    QTranslator* m_translator = nullptr;
};

} // namespace karve::ui
