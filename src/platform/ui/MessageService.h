#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace karve::ui {

enum class MessageKind { Warning, Error, Information, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class ModalResult {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};

// Every message box of the module goes through here, so tests can replace the
// boxes with a recorder that answers as told.
class MessageService {
public:
    struct Request {
        MessageKind kind;
        QString text;
        MessageButtons buttons;
        QString caption; // empty: the kind's caption in the module's language
    };
    using Handler = std::function<ModalResult(const Request&)>;

    static ModalResult show(MessageKind kind, const QString& text,
                            MessageButtons buttons = MessageButtons::Ok);
    // The system's message box with a caption of the caller's.
    static ModalResult showWithCaption(const QString& caption, MessageKind kind,
                                       const QString& text,
                                       MessageButtons buttons = MessageButtons::Ok);
    static void warning(const QString& text) { show(MessageKind::Warning, text); }
    static void error(const QString& text) { show(MessageKind::Error, text); }
    static void information(const QString& text) { show(MessageKind::Information, text); }
    static bool confirm(const QString& text) {
        return show(MessageKind::Confirmation, text, MessageButtons::YesNo) == ModalResult::Yes;
    }

    // Replaces the boxes (null restores them); returns the previous handler.
    static Handler setHandler(Handler handler);
    // Captions follow the module's language (1 Portuguese, 2 Spanish, 3 English).
    static void setLanguage(int language);
    static int language();
    static QString caption(MessageKind kind);
    static QString buttonText(ModalResult button);
    // The standard dialogs' texts by key ("warning", "yes", "no to all" ...)
    // in a language (1 Portuguese, 2 Spanish, 3 English).
    static QStringList dialogTextKeys();
    static QString dialogText(const QString& key, int language);
};

} // namespace karve::ui
