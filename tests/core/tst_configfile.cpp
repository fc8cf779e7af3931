// The key=value settings file: which line wins, and how a value is replaced.

#include "ConfigFile.h"
#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using karve::ConfigFile;

// Tests ConfigFile against files written into a temporary folder that lives as long as the test
// object.
class TestConfigFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Writes the text to karve/karve-dre.conf inside the temporary folder, creating the subfolder,
    // and returns the path. Each call overwrites the file.
    QString write(const QByteArray& text) {
        const QString path = m_dir.filePath(QStringLiteral("karve/karve-dre.conf"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("karve")));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

private Q_SLOTS:
    // Each row gives a file and the value expected for role_password. The last non-empty value
    // wins, and keys that only begin with role_password do not match. Blanks and a CR around a
    // line are ignored.
    void lastNonEmptyValueWins_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one line") << QByteArray("role_password=a\n") << QStringLiteral("a");
        QTest::newRow("empty line first")
            << QByteArray("role_password=\nrole_password=b\n") << QStringLiteral("b");
        QTest::newRow("empty line last")
            << QByteArray("role_password=b\nrole_password=\n") << QStringLiteral("b");
        QTest::newRow("two values")
            << QByteArray("role_password=a\nrole_password=b") << QStringLiteral("b");
        QTest::newRow("only empty") << QByteArray("role_password=\n") << QString();
        QTest::newRow("other keys") << QByteArray("other=x\nrole_password_old=y\n") << QString();
        QTest::newRow("blanks around")
            << QByteArray("  role_password=c  \r\n") << QStringLiteral("c");
    }

    void lastNonEmptyValueWins() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QCOMPARE(ConfigFile::value(write(text), QStringLiteral("role_password")), expected);
    }

    void setValueReplacesTheLines() {
        // setValue must drop every role_password line, empty or not, and keep the other lines in
        // order. It then appends the new line with a newline, leaving the file readable and
        // writable by its owner only.
        const QString path = write("# settings\nrole_password=\nlanguage=pt\nrole_password=old");
        ConfigFile::setValue(path, QStringLiteral("role_password"), QStringLiteral("new"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("# settings\nlanguage=pt\nrole_password=new\n"));
        const QFileDevice::Permissions mode = QFile::permissions(path);
        QCOMPARE(mode & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void unwritableFolderIsRefused() {
        // A file where the folder should be: the folder can never be made.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = m_dir.filePath(QStringLiteral("blocker/karve/karve-dre.conf"));
        // Both the check on its own and setValue must throw rather than write.
        QVERIFY_THROWS_EXCEPTION(karve::Exception, ConfigFile::checkWritable(path));
        QVERIFY_THROWS_EXCEPTION(
            karve::Exception, ConfigFile::setValue(path, QStringLiteral("k"), QStringLiteral("v")));
    }
};

QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
