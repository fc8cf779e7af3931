/*
 * Compares a text dump line by line with golden/<name>.txt under the KARVE_TEST_DATA folder. It
 * can first rewrite that file from the dump, then reports the first line that differs.
 */
#include "GoldenText.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

namespace karve::test {

QString GoldenText::mismatch(const QString& dump, const QString& name) {
    const QString path = qEnvironmentVariable("KARVE_TEST_DATA") + QStringLiteral("/golden/") +
                         name + QStringLiteral(".txt");
    // The rewrite happens before the read, so in update mode the check runs against the file just
    // written.
    if (qEnvironmentVariableIntValue("KARVE_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(dump.toUtf8()) < 0)
            return QStringLiteral("cannot rewrite %1").arg(path);
        qInfo("rewrote %s", qPrintable(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(path);
    const QStringList want = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QStringList got = dump.split(QLatin1Char('\n'));
    // Runs to the longer list; value(i) gives an empty string past the end, so an extra or missing
    // line shows as differing from an empty one.
    for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
        if (got.value(i) != want.value(i))
            return QStringLiteral("line %1\n  got:  %2\n  want: %3")
                .arg(i + 1)
                .arg(got.value(i), want.value(i));
    }
    return QString();
}

} // namespace karve::test
