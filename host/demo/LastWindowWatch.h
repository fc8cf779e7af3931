#pragma once

#include <QObject>

namespace karve::host {

// Keeps a host without a window of its own running while any window is on
// screen, and ends its event loop once the last one has gone. Which window
// closes last (a report window, a dialog it opened) does not matter, so a
// dialog closing over a report window never ends the host.
class LastWindowWatch : public QObject {
    Q_OBJECT
public:
    // Turns the application's own quit-on-last-window rule off while it lives.
    explicit LastWindowWatch(QObject* parent = nullptr);
    ~LastWindowWatch() override;

    // True while a window (other than a hidden owner window) is visible.
    static bool anyWindowVisible();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();

    bool m_checkQueued = false;
    bool m_previousQuitOnLastWindowClosed = true;
};

} // namespace karve::host
