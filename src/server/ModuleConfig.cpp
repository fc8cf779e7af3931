#include "ModuleConfig.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace karve::plugin {

QString ModuleConfig::configFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/karve/karve-dre.conf");
}

QString ModuleConfig::rolePassword() {
    const QString fromEnv = qEnvironmentVariable("KARVE_ROLE_PASSWORD");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QFile f(configFilePath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1String("role_password=")))
            return line.mid(int(qstrlen("role_password=")));
    }
    return QString();
}

} // namespace karve::plugin
