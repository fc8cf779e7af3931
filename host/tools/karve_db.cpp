// karve-db: maintenance tool of the stand-in database.
//
//   karve-db create DB [--demo | --scale N] [--as-of DD/MM/YYYY] [--role-password P]
//   karve-db sql DB [FILE|-]          (see runSql below)
// DB is a stand-in folder or the URI of a PostgreSQL database.
//
// Exit codes: 0 done, 1 failure, 2 bad arguments.

#include "Database.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "PgServerDatabase.h"
#include "Session.h"
#include "SqlScript.h"
#include "StandInDatabase.h"
#include "StandInEngineBinding.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

using karve::standin::StandInDatabase;

namespace {

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

int usage(const QString& problem) {
    if (!problem.isEmpty())
        err() << "karve-db: " << problem << "\n";
    err() << "Uso:\n"
             "  karve-db create DB [--demo | --scale N] [--as-of DD/MM/YYYY] [--role-password P]\n"
             "  karve-db sql DB [FILE|-]\n"
             "DB é uma pasta do banco local ou a URI de um banco PostgreSQL\n"
             "(postgresql://... ou host=... dbname=...), que create exige vazio.\n"
             "A senha do papel KARVE_USER vem de --role-password, da variável KARVE_ROLE_PASSWORD\n"
             "ou do arquivo de configuração do módulo (gerada ao acaso quando falta).\n";
    err().flush();
    return 2;
}

QString configPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/karve/karve-dre.conf");
}

// The role_password line of the module's configuration file, if any.
QString configuredPassword(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("role_password=")))
            return line.mid(14);
    }
    return QString();
}

// Adds role_password to the configuration file, readable by its owner only.
void storePassword(const QString& path, const QString& password) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw karve::Exception(QStringLiteral("Não foi possível gravar %1.").arg(path));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.size() > 0) {
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly)) {
            const QByteArray all = probe.readAll();
            if (!all.endsWith('\n'))
                file.write("\n");
        }
    }
    file.write("role_password=" + password.toUtf8() + "\n");
}

int create(const QStringList& args) {
    if (args.isEmpty())
        return usage(QStringLiteral("informe a pasta do banco de dados."));
    StandInDatabase::CreateOptions options;
    QString folder;
    bool contentChosen = false;
    bool passwordGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        auto value = [&](QString* v) {
            if (i + 1 >= args.size())
                return false;
            *v = args.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--demo")) {
            if (contentChosen)
                return usage(QStringLiteral("--demo e --scale não podem ser combinados."));
            contentChosen = true;
            options.content = StandInDatabase::Content::Demo;
        } else if (a == QLatin1String("--scale")) {
            if (contentChosen)
                return usage(QStringLiteral("--demo e --scale não podem ser combinados."));
            if (!value(&v))
                return usage(QStringLiteral("--scale pede um número."));
            bool ok = false;
            const int n = v.toInt(&ok);
            if (!ok || n < 1 || n > 1000)
                return usage(QStringLiteral("--scale pede um número de 1 a 1000: %1").arg(v));
            contentChosen = true;
            options.content = StandInDatabase::Content::Scale;
            options.scale = n;
        } else if (a == QLatin1String("--as-of")) {
            if (!value(&v))
                return usage(QStringLiteral("--as-of pede uma data DD/MM/YYYY."));
            const QDate d = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid())
                return usage(QStringLiteral("data inválida em --as-of: %1").arg(v));
            options.asOf = karve::DateTimeValue::fromDate(d);
        } else if (a == QLatin1String("--role-password")) {
            if (!value(&v) || v.isEmpty())
                return usage(QStringLiteral("--role-password pede uma senha."));
            options.rolePassword = v;
            passwordGiven = true;
        } else if (a.startsWith(QLatin1String("-"))) {
            return usage(QStringLiteral("opção desconhecida: %1").arg(a));
        } else if (folder.isEmpty()) {
            folder = a;
        } else {
            return usage(QStringLiteral("argumento a mais: %1").arg(a));
        }
    }
    if (folder.isEmpty())
        return usage(QStringLiteral("informe a pasta do banco de dados."));
    if (!passwordGiven)
        options.rolePassword = qEnvironmentVariable("KARVE_ROLE_PASSWORD");
    const QString config = configPath();
    bool generated = false;
    if (options.rolePassword.isEmpty()) {
        // Reuse the module's configured password so that it keeps working.
        options.rolePassword = configuredPassword(config);
        generated = options.rolePassword.isEmpty();
    }
    const bool server = karve::host::StandInEngineBinding::isServer(folder);
    const QString password = server ? karve::pgserver::PgServerDatabase::create(folder, options)
                                    : StandInDatabase::create(folder, options);
    if (server)
        out() << "Banco de dados criado no servidor PostgreSQL\n";
    else
        out() << "Banco de dados criado em " << QDir(folder).absolutePath() << "\n";
    if (generated) {
        storePassword(config, password);
        out() << "Senha do papel KARVE_USER gerada e gravada em " << config << "\n";
    } else if (!passwordGiven && qEnvironmentVariable("KARVE_ROLE_PASSWORD").isEmpty()) {
        out() << "Senha do papel KARVE_USER lida de " << config << "\n";
    }
    out().flush();
    return 0;
}

// ---------------------------------------------------------------------------
// karve-db sql DB [FILE|-]
// Runs SQL written in the host's dialect on a stand-in database through the
// module's database engine, so the dialect adapter and the host routines
// apply exactly as they do for the module.
int runSql(const QStringList& args) {
    if (args.isEmpty() || args.size() > 2)
        return usage(QStringLiteral("sql precisa do banco e, opcionalmente, do arquivo"));
    const QString folder = args.at(0);
    if (!karve::host::StandInEngineBinding::isServer(folder) && !StandInDatabase::exists(folder)) {
        err() << "karve-db: banco de dados não encontrado: " << folder << "\n";
        err().flush();
        return 2;
    }
    QString script;
    if (args.size() == 1 || args.at(1) == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return usage(QStringLiteral("não foi possível ler a entrada padrão"));
        script = QString::fromUtf8(in.readAll());
    } else {
        QFile in(args.at(1));
        if (!in.open(QIODevice::ReadOnly)) {
            err() << "karve-db: não foi possível abrir " << args.at(1) << "\n";
            err().flush();
            return 2;
        }
        script = QString::fromUtf8(in.readAll());
    }
    const quintptr handle = karve::host::StandInEngineBinding::openConnection(folder);
    // The connection is closed on every path, before the process tears Qt down.
    struct Closer {
        quintptr handle;
        ~Closer() { karve::db::Session::defaultSession().closeConnection(handle); }
    } closer{handle};
    karve::db::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.adoptHandle(handle);
    karve::host::SqlScript::run(script, database.databaseName(), out());
    return 0;
}
// ---------------------------------------------------------------------------

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage(QString());
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("create"))
            return create(args);
        if (command == QLatin1String("sql"))
            return runSql(args);
        if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
            usage(QString());
            return 0;
        }
        return usage(QStringLiteral("subcomando desconhecido: %1").arg(command));
    } catch (const karve::Exception& e) {
        err() << "karve-db: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err() << "karve-db: " << e.what() << "\n";
    }
    err().flush();
    return 1;
}
