/*
 * Routes every message box through one function: show and showWithCaption build a Request and pass
 * it to the installed handler, or to a QMessageBox when none is set. Captions and button texts
 * come from a fixed table looked up by key in the module-wide language that setLanguage stores.
 * The box maps the clicked button back to a ModalResult.
 */
#include "MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace karve::ui {

namespace {
// Empty until setHandler installs one; an empty function means the real box is shown.
MessageService::Handler& handler() {
    static MessageService::Handler h;
    return h;
}
int& currentLanguage() {
    // Portuguese until setLanguage is called.
    static int language = 1;
    return language;
}

ModalResult showBox(const MessageService::Request& r) {
    QMessageBox box(QApplication::activeWindow());
    switch (r.kind) {
    case MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setWindowTitle(r.caption.isEmpty() ? MessageService::caption(r.kind) : r.caption);
    box.setText(r.text);
    QList<std::pair<QPushButton*, ModalResult>> buttons;
    // Remembers each added button with its result, since the box only tells which button was
    // clicked.
    auto add = [&](ModalResult result, QMessageBox::ButtonRole role) {
        buttons.append({box.addButton(MessageService::buttonText(result), role), result});
    };
    switch (r.buttons) {
    case MessageButtons::Ok:
        add(ModalResult::Ok, QMessageBox::AcceptRole);
        break;
    case MessageButtons::OkCancel:
        add(ModalResult::Ok, QMessageBox::AcceptRole);
        add(ModalResult::Cancel, QMessageBox::RejectRole);
        break;
    case MessageButtons::YesNo:
        add(ModalResult::Yes, QMessageBox::YesRole);
        add(ModalResult::No, QMessageBox::NoRole);
        break;
    case MessageButtons::YesNoCancel:
        add(ModalResult::Yes, QMessageBox::YesRole);
        add(ModalResult::No, QMessageBox::NoRole);
        add(ModalResult::Cancel, QMessageBox::RejectRole);
        break;
    }
    box.exec();
    for (const auto& [button, result] : buttons)
        if (box.clickedButton() == button)
            return result;
    // Reached when the box closes without a button click, e.g. Escape: an Ok-only box answers Ok,
    // all others Cancel, even YesNo, which has no Cancel button.
    return r.buttons == MessageButtons::Ok ? ModalResult::Ok : ModalResult::Cancel;
}
} // namespace

ModalResult MessageService::show(MessageKind kind, const QString& text, MessageButtons buttons) {
    // An empty caption makes showBox use the kind's caption in the current language.
    const Request request{kind, text, buttons, {}};
    if (handler())
        return handler()(request);
    return showBox(request);
}

ModalResult MessageService::showWithCaption(const QString& caption, MessageKind kind,
                                            const QString& text, MessageButtons buttons) {
    const Request request{kind, text, buttons, caption};
    if (handler())
        return handler()(request);
    return showBox(request);
}

MessageService::Handler MessageService::setHandler(Handler h) {
    // Moved out before the new one goes in, so the caller can put the previous handler back later.
    Handler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

void MessageService::setLanguage(int language) {
    currentLanguage() = language;
}
int MessageService::language() {
    return currentLanguage();
}

namespace {
// One row per key with its text in each language, in language order.
struct DialogText {
    const char* key;
    const char* texts[3]; // Portuguese, Spanish, English
};

// The standard dialogs' captions and buttons; the Portuguese column keeps the
// English defaults.
const DialogText kDialogTexts[] = {
    {"warning", {"Warning", "Advertencia", "Warning"}},
    {"error", {"Error", "Error", "Error"}},
    {"information", {"Information", "Información", "Information"}},
    {"confirmation", {"Confirm", "Confirmar", "Confirm"}},
    {"yes", {"&Yes", "&Sí", "&Yes"}},
    {"no", {"&No", "&No", "&No"}},
    {"ok", {"OK", "OK", "OK"}},
    {"cancel", {"Cancel", "Cancelar", "Cancel"}},
    {"abort", {"&Abort", "&Abortar", "&Abort"}},
    {"retry", {"&Retry", "&Reintente", "&Retry"}},
    {"ignore", {"&Ignore", "&Pasar por alto", "&Ignore"}},
    {"all", {"&All", "&Todo", "&All"}},
    {"no to all", {"N&o to All", "N&o a todo", "N&o to All"}},
    {"yes to all", {"Yes to &All", "Sí &a todo", "Yes to &All"}},
    {"help", {"&Help", "&Ayudar", "&Help"}},
};
} // namespace

QStringList MessageService::dialogTextKeys() {
    QStringList keys;
    for (const DialogText& d : kDialogTexts)
        keys << QString::fromLatin1(d.key);
    return keys;
}

QString MessageService::dialogText(const QString& key, int language) {
    // Language 2 reads column 1 (Spanish); 0, 4 or any other number outside 1..3 reads column 0,
    // the Portuguese texts.
    const int column = language >= 1 && language <= 3 ? language - 1 : 0;
    for (const DialogText& d : kDialogTexts)
        if (key == QLatin1String(d.key))
            return QString::fromUtf8(d.texts[column]);
    // Unknown keys give an empty string.
    return QString();
}

// Reads the language on each call, so a later setLanguage changes the captions of the next box.
QString MessageService::caption(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return dialogText(QStringLiteral("warning"), language());
    case MessageKind::Error:
        return dialogText(QStringLiteral("error"), language());
    case MessageKind::Information:
        return dialogText(QStringLiteral("information"), language());
    case MessageKind::Confirmation:
        return dialogText(QStringLiteral("confirmation"), language());
    }
    return QString();
}

QString MessageService::buttonText(ModalResult button) {
    switch (button) {
    case ModalResult::Ok:
        return dialogText(QStringLiteral("ok"), language());
    case ModalResult::Cancel:
        return dialogText(QStringLiteral("cancel"), language());
    case ModalResult::Abort:
        return dialogText(QStringLiteral("abort"), language());
    case ModalResult::Retry:
        return dialogText(QStringLiteral("retry"), language());
    case ModalResult::Ignore:
        return dialogText(QStringLiteral("ignore"), language());
    case ModalResult::Yes:
        return dialogText(QStringLiteral("yes"), language());
    case ModalResult::No:
        return dialogText(QStringLiteral("no"), language());
    // None and any other result without a table entry get no text.
    default:
        return QString();
    }
}

} // namespace karve::ui
