#pragma once

#include "ControlEvents.h"
#include "NumEditFormat.h"

#include <QLineEdit>

namespace karve::forms {

// A one-line edit for one number: while focused the user edits plain text with
// a fixed number of decimals, filtered so only a well-formed number can be
// typed; while unfocused the control paints the value formatted and aligned.
// An optional range is checked when the focus leaves.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    using Alignment = NumEditFormat::Align;

    explicit TNumEdit(QWidget* parent = nullptr);

    Alignment alignment() const { return FAlignment; }
    void setAlignment(Alignment alignment);
    int decimals() const { return FDecimals; }
    void setDecimals(int decimals);
    double maxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }
    double minValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }
    bool showSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool on);
    double value() const;
    void setValue(double v);
    // Called instead of the beep when the range check fails.
    karve::ui::ControlEvents::NotifyEvent FOnOutOfRange;

    // True when the value lies in the range (or no range is set).
    bool rangeOk() const;
    // The text painted while the control does not have the focus.
    QString paintedText() const;

Q_SIGNALS:
    // A refused keystroke or range (the system sound is played as well).
    void beeped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Painted as the plain text being edited rather than the formatted value.
    bool editing() const;
    void beep();
    bool checkRangeOnExit();
    void selectAllWhenFocused();
    bool fits(const QString& candidate) const;

    Alignment FAlignment = Alignment::Right;
    quint8 FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    bool m_selectOnPress = false;
};

} // namespace karve::forms
