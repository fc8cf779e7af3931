#include "MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace karve::ui {

namespace {
MessageService::Handler& handler() {
    static MessageService::Handler h;
    return h;
}
int& currentLanguage() {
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
    return r.buttons == MessageButtons::Ok ? ModalResult::Ok : ModalResult::Cancel;
}
} // namespace

ModalResult MessageService::show(MessageKind kind, const QString& text, MessageButtons buttons) {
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

QString MessageService::caption(MessageKind kind) {
    const int l = currentLanguage();
    switch (kind) {
    case MessageKind::Warning:
        return l == 3   ? QStringLiteral("Warning")
               : l == 2 ? QStringLiteral("Advertencia")
                        : QStringLiteral("Aviso");
    case MessageKind::Error:
        return l == 1 ? QStringLiteral("Erro") : QStringLiteral("Error");
    case MessageKind::Information:
        return l == 3   ? QStringLiteral("Information")
               : l == 2 ? QStringLiteral("Información")
                        : QStringLiteral("Informação");
    case MessageKind::Confirmation:
        return l == 3   ? QStringLiteral("Confirm")
               : l == 2 ? QStringLiteral("Confirmación")
                        : QStringLiteral("Confirmação");
    }
    return QString();
}

QString MessageService::buttonText(ModalResult button) {
    const int l = currentLanguage();
    switch (button) {
    case ModalResult::Ok:
        return QStringLiteral("OK");
    case ModalResult::Cancel:
        return l == 3 ? QStringLiteral("Cancel") : QStringLiteral("Cancelar");
    case ModalResult::Yes:
        return l == 3   ? QStringLiteral("&Yes")
               : l == 2 ? QStringLiteral("&Sí")
                        : QStringLiteral("&Sim");
    case ModalResult::No:
        return l == 3   ? QStringLiteral("&No")
               : l == 2 ? QStringLiteral("&No")
                        : QStringLiteral("&Não");
    default:
        return QString();
    }
}

} // namespace karve::ui
