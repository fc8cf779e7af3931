#pragma once

#include <QString>

namespace karve::standin {

// The server's implicit text conversions, as the stand-in applies them to
// values the module sends as text (the value-list table, date arguments).
class ServerConversion {
public:
    // Number text: optional sign, digits and one decimal separator. Before the
    // session formats are set either '.' or ',' is the separator; once set,
    // ',' is the separator and '.' may group thousands ("1.234,5").
    // On failure returns false and sets *error to the server's message.
    static bool toNumber(const QString& text, bool sessionFormats, double* out, QString* error);
    // Date text "dd/mm/yyyy" optionally followed by " hh:mm" or " hh:mm:ss",
    // as a host date-time double.
    static bool toDate(const QString& text, double* out, QString* error);
};

} // namespace karve::standin
