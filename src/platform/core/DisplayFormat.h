#pragma once

#include <QString>

namespace karve {

// The host's numeric display formats ("##,#0.00", "#,0;-#,0", "0.000" ...), as
// report fields and grids print them with the workstation's separators.
//   0  digit, always printed          #  digit, printed when significant
//   ,  anywhere in the integer part: group thousands
//   .  decimal point                  ;  positive;negative;zero sections
//   "..." or '...'  literal text; any other character is printed as is.
// A negative section prints the absolute value with its own literals; with a
// single section a minus sign leads. Rounding is half away from zero on the
// value's 15 significant digits, so 1.005 prints "1.01" with two decimals.
class DisplayFormat {
public:
    // An empty format gives the general format (FormatSettings::floatToStr).
    static QString formatFloat(const QString& format, double value);
};

} // namespace karve
