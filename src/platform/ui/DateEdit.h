#pragma once

#include <QLineEdit>

namespace karve::ui {

// A date edit that may be empty: the value is a date-time double, 0 when the
// text is empty. The text follows the module's short date format, typed into
// a mask of its digits (only digits can be typed).
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // Throws EConvertError when the text is not a date.
    double value() const;
    void setValue(double date);
    // No digit typed.
    bool isEmptyDate() const;
    // Empty, or a date that exists.
    bool isValidDate() const;
};

} // namespace karve::ui
