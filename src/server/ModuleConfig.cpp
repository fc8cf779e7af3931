/*
 * Finds the module's settings: the path of its config file in the user folder, and the role
 * password, taken from the environment first and otherwise from that file.
 */
#include "ModuleConfig.h"

#include "ConfigFile.h"

namespace karve::plugin {

QString ModuleConfig::configFilePath() {
    return ConfigFile::userPath(QStringLiteral("karve/karve-dre.conf"));
}

QString ModuleConfig::rolePassword() {
    const QString fromEnv = qEnvironmentVariable("KARVE_ROLE_PASSWORD");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return ConfigFile::value(configFilePath(), QStringLiteral("role_password"));
}

} // namespace karve::plugin
