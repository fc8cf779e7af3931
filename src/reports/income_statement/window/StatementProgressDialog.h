#pragma once

#include "StatementRunProgress.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace karve::reports {

// The progress of a statement run over its window: shown only once the run
// has taken half a second, modal to that window alone, it names the query
// being read and the period, with a bar over the steps and "Cancelar". While
// it lives, Esc and closing the window ask for a cancel instead of acting on
// the window (the close is remembered, so the window can close after the run).
class StatementProgressDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;

    // language: 1 Portuguese, 2 Spanish, 3 English.
    StatementProgressDialog(QWidget* window, int language, const QString& periods);
    ~StatementProgressDialog() override;

    void setStep(int step);
    QString stepText() const;
    bool closeRequested() const { return m_closeRequested; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The name of a step in a language.
    static QString stepName(StatementStep step, int language);
    // "Período: 01/01/2025 a 31/12/2025", with the number of columns of a
    // comparative (all read at once) when there are several.
    static QString periodText(int language, const QString& from, const QString& to, int columns);

Q_SIGNALS:
    void cancelRequested();
    // The step now shown.
    void stepShown(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    bool belongsToRun(QObject* watched) const;

    QWidget* m_window;
    int m_language;
    QLabel* m_step;
    QLabel* m_periods;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QTimer* m_showTimer;
    bool m_closeRequested = false;
    bool m_cancelled = false;
};

} // namespace karve::reports
