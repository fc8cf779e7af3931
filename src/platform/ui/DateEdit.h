#pragma once

#include <QLineEdit>

namespace karve::ui {

// A date edit that may be empty: the value is a date-time double, 0 when the
// text is empty. The text follows the module's short date format.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // Throws EConvertError when the text is not a date.
    double value() const;
    void setValue(double date);
    bool isEmptyDate() const { return text().trimmed().isEmpty(); }
};

} // namespace karve::ui
