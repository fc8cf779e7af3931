#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace karve::ui {

// Sees every key press before the focused control does and hands it to the
// control's form (menu shortcuts, key preview). Installed once on the application.
class FormKeyRouter : public QObject {
    Q_OBJECT
public:
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FormKeyRouter() = default;
    // The event being propagated to the parents of its first receiver; those
    // later deliveries are not routed again.
    const QEvent* m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
};

} // namespace karve::ui
