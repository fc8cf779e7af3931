#pragma once

#include <QString>

namespace karve::plugin {

// The module's own settings. The role password comes from the environment
// (KARVE_ROLE_PASSWORD) or from the file karve/karve-dre.conf in the user's
// configuration folder (line "role_password=..."); it is never built in,
// logged or shown.
class ModuleConfig {
public:
    static QString configFilePath();
    static QString rolePassword();
};

} // namespace karve::plugin
