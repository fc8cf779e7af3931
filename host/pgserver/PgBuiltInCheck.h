#pragma once

#include <QString>
#include <QStringList>

namespace karve::pgserver {

// A server database made by an earlier karve-db create lacks the host's
// built-ins added since; a statement calling one then fails only as an
// unknown function. This names them beforehand.
class PgBuiltInCheck {
public:
    // The built-ins this version installs (their names, lower case, sorted)
    // that the database of the component named by alias does not hold.
    // Throws karve::EDatabaseError when the catalogue cannot be read.
    static QStringList missing(const QString& databaseAlias);
};

} // namespace karve::pgserver
