// karve-db: maintenance tool of the stand-in database.
//
//   karve-db create DB [--demo | --scale N] [--as-of DD/MM/YYYY] [--role-password-stdin]
//   karve-db sql DB [FILE|-]          (see runSql below)
// DB is a stand-in folder or the URI of a PostgreSQL database.
//
// Exit codes: 0 done, 1 failure, 2 bad arguments.

#include "CommandLineArguments.h"
#include "ConfigFile.h"
#include "Database.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "MessageArgument.h"
#include "PgBuiltInCheck.h"
#include "PgServerDatabase.h"
#include "QtDiagnostics.h"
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

// Created on first use and shared by every message, so output from all callers goes through one
// stream.
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

// Always returns 2, the bad-arguments exit code, so callers can return its value directly.
int usage(const QString& problem) {
    if (!problem.isEmpty())
        err() << "karve-db: " << problem << "\n";
    err() << "Uso:\n"
             "  karve-db create DB [--demo | --scale N] [--as-of DD/MM/YYYY] "
             "[--role-password-stdin]\n"
             "  karve-db sql DB [FILE|-]\n"
             "DB é uma pasta do banco local ou a URI de um banco PostgreSQL\n"
             "(postgresql://... ou host=... dbname=...), que create exige vazio.\n"
             "A senha do papel KARVE_USER vem da entrada padrão (--role-password-stdin), da\n"
             "variável KARVE_ROLE_PASSWORD ou do arquivo de configuração do módulo (gerada ao\n"
             "acaso e gravada nele quando falta); nunca da linha de comando.\n"
             "sql roda as instruções do arquivo (ou da entrada padrão), separadas por ';',\n"
             "na ordem, sem transação em volta do roteiro: cada uma fica gravada ao terminar.\n"
             "A primeira que falha encerra o roteiro com código 1 e a mensagem do erro; ela\n"
             "não grava nada, as anteriores ficam gravadas e as seguintes não rodam. Um bloco\n"
             "BEGIN ... END; roda suas instruções uma a uma: as que vêm antes da que falha\n"
             "ficam gravadas.\n";
    err().flush();
    return 2;
}

QString configPath() {
    return karve::ConfigFile::userPath(QStringLiteral("karve/karve-dre.conf"));
}

const QString kPasswordKey = QStringLiteral("role_password");

// The first line of standard input, without its line break.
QString passwordFromStdin() {
    // Gives an empty string when standard input cannot be opened, which create then rejects.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return QString();
    QByteArray line = in.readLine();
    // Strips every trailing CR and LF, so a line ended by "\r\n" loses both.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Removes what create made of a database folder.
void removeDatabase(const QString& folder, bool folderExisted) {
    // Only files directly in the folder, hidden ones included, are removed; subfolders stay.
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    // The folder itself is removed only when create made it, and rmdir does nothing if something
    // is left in it.
    if (!folderExisted)
        QDir().rmdir(dir.absolutePath());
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
        // Takes the next argument as the option's value and moves i past it, so the value is not
        // parsed as an option too.
        auto value = [&](QString* v) {
            if (i + 1 >= args.size())
                return false;
            *v = args.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--demo")) {
            // contentChosen also rejects a repeated --demo, with the same message.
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
            // Accepts only 1 to 1000; "0", "abc" and "1001" are all rejected.
            if (!ok || n < 1 || n > 1000)
                return usage(QStringLiteral("--scale pede um número de 1 a 1000: %1")
                                 .arg(karve::MessageArgument::shown(v)));
            contentChosen = true;
            options.content = StandInDatabase::Content::Scale;
            options.scale = n;
        } else if (a == QLatin1String("--as-of")) {
            if (!value(&v))
                return usage(QStringLiteral("--as-of pede uma data DD/MM/YYYY."));
            const QDate d = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid())
                return usage(QStringLiteral("data inválida em --as-of: %1")
                                 .arg(karve::MessageArgument::shown(v)));
            options.asOf = karve::DateTimeValue::fromDate(d);
        } else if (a == QLatin1String("--role-password-stdin")) {
            passwordGiven = true;
        } else if (a == QLatin1String("--role-password") ||
                   a.startsWith(QLatin1String("--role-password="))) {
            // Every local user can read a process's command line.
            return usage(QStringLiteral("a senha não vai na linha de comando: use "
                                        "--role-password-stdin ou KARVE_ROLE_PASSWORD."));
        } else if (a.startsWith(QLatin1String("-"))) {
            return usage(
                QStringLiteral("opção desconhecida: %1").arg(karve::MessageArgument::shown(a)));
        } else if (folder.isEmpty()) {
            folder = a;
        } else {
            return usage(
                QStringLiteral("argumento a mais: %1").arg(karve::MessageArgument::shown(a)));
        }
    }
    if (folder.isEmpty())
        return usage(QStringLiteral("informe a pasta do banco de dados."));
    // Password sources in order: standard input when asked for, then KARVE_ROLE_PASSWORD, then the
    // configuration file. If all are empty, the value the create call returns is stored.
    if (passwordGiven) {
        options.rolePassword = passwordFromStdin();
        if (options.rolePassword.isEmpty())
            return usage(
                QStringLiteral("--role-password-stdin: a entrada padrão não trouxe senha."));
    } else {
        options.rolePassword = qEnvironmentVariable("KARVE_ROLE_PASSWORD");
    }
    // Computed before the configuration fallback, so it is true only when the environment variable
    // itself gave the password.
    const bool fromEnvironment = !passwordGiven && !options.rolePassword.isEmpty();
    const QString config = configPath();
    bool generated = false;
    if (options.rolePassword.isEmpty()) {
        // Reuse the module's configured password so that it keeps working.
        options.rolePassword = karve::ConfigFile::value(config, kPasswordKey);
        generated = options.rolePassword.isEmpty();
    }
    // A generated password that cannot be stored would leave a database
    // nobody can use: the configuration must take it before anything is made.
    if (generated)
        karve::ConfigFile::checkWritable(config);
    const bool server = karve::host::StandInEngineBinding::isServer(folder);
    // Read before the create call, so cleanup knows whether the folder was there before.
    const bool folderExisted = !server && QFileInfo::exists(folder);
    const QString password = server ? karve::pgserver::PgServerDatabase::create(folder, options)
                                    : StandInDatabase::create(folder, options);
    if (generated) {
        try {
            karve::ConfigFile::setValue(config, kPasswordKey, password);
        } catch (const karve::Exception&) {
            // Only a local folder is undone; a server database made by this run is left as it is.
            if (!server)
                removeDatabase(folder, folderExisted);
            throw;
        }
    }
    if (server)
        out() << "Banco de dados criado no servidor PostgreSQL\n";
    else
        out() << "Banco de dados criado em " << QDir(folder).absolutePath() << "\n";
    // Nothing is printed about a password that came from standard input or the environment.
    if (generated)
        out() << "Senha do papel KARVE_USER gerada e gravada em " << config << "\n";
    else if (!passwordGiven && !fromEnvironment)
        out() << "Senha do papel KARVE_USER lida de " << config << "\n";
    out().flush();
    return 0;
}

// A server database made by an earlier version runs the script all the same;
// the statements that call a built-in it lacks fail, and this says why first.
void warnOfMissingBuiltIns(const QString& alias) {
    const QStringList missing = karve::pgserver::PgBuiltInCheck::missing(alias);
    // Prints nothing when the server database has every built-in.
    if (missing.isEmpty())
        return;
    err() << "karve-db: aviso: este banco no servidor foi criado por uma versão anterior e não "
             "tem as funções "
          << missing.join(QStringLiteral(", "))
          << " do dialeto do host; as instruções que as usam falham. Crie um banco novo com "
             "karve-db create para tê-las.\n";
    err().flush();
}

// ---------------------------------------------------------------------------
// karve-db sql DB [FILE|-]
// Runs SQL written in the host's dialect on a stand-in database through the
// module's database engine, so the dialect adapter and the host routines
// apply exactly as they do for the module.
int runSql(const QStringList& args) {
    // Takes the database and at most one script path; no arguments or more than two is a usage
    // error.
    if (args.isEmpty() || args.size() > 2)
        return usage(QStringLiteral("sql precisa do banco e, opcionalmente, do arquivo"));
    const QString folder = args.at(0);
    // The folder check runs only for a local database; a server URI goes straight to the
    // connection.
    if (!karve::host::StandInEngineBinding::isServer(folder)) {
        const QString problem = StandInDatabase::problem(folder);
        if (!problem.isEmpty()) {
            err() << "karve-db: " << problem << "\n";
            err().flush();
            return 2;
        }
    }
    QString script;
    // With no file, or "-", the whole of standard input is the script, read as UTF-8.
    if (args.size() == 1 || args.at(1) == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return usage(QStringLiteral("não foi possível ler a entrada padrão"));
        script = QString::fromUtf8(in.readAll());
    } else {
        QFile in(args.at(1));
        if (!in.open(QIODevice::ReadOnly)) {
            err() << "karve-db: não foi possível abrir "
                  << karve::MessageArgument::shown(args.at(1)) << "\n";
            err().flush();
            return 2;
        }
        script = QString::fromUtf8(in.readAll());
    }
    try {
        // The handle is opened before the Closer exists, so a failure here leaves nothing to
        // close.
        const quintptr handle = karve::host::StandInEngineBinding::openConnection(folder);
        // The connection is closed on every path, before the process tears Qt down.
        struct Closer {
            quintptr handle;
            ~Closer() { karve::db::Session::defaultSession().closeConnection(handle); }
        } closer{handle};
        karve::db::Database database;
        // The same name is then passed to the built-in check and the script runner, which find the
        // adopted connection by it.
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.adoptHandle(handle);
        if (karve::host::StandInEngineBinding::isServer(folder))
            warnOfMissingBuiltIns(database.databaseName());
        karve::host::SqlScript::run(script, database.databaseName(), out());
    } catch (const karve::Exception& e) {
        // The server's text does not say which of the folder's files it means.
        throw karve::Exception(StandInDatabase::describeFailure(folder, e.message()));
    }
    return 0;
}
// ---------------------------------------------------------------------------

} // namespace

int main(int argc, char** argv) {
    // Called before QCoreApplication is constructed, so it applies from the start of the
    // application.
    karve::QtDiagnostics::keepQuiet();
    QCoreApplication app(argc, argv);
    QStringList args;
    try {
        args = karve::CommandLineArguments::decode(argc, argv);
    } catch (const karve::Exception& e) {
        return usage(e.message());
    }
    // With no arguments only the usage text is printed, and the exit code is 2.
    if (args.isEmpty())
        return usage(QString());
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("create"))
            return create(args);
        if (command == QLatin1String("sql"))
            return runSql(args);
        if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
            // usage returns 2, but help that was asked for ends with 0.
            usage(QString());
            return 0;
        }
        return usage(QStringLiteral("subcomando desconhecido: %1")
                         .arg(karve::MessageArgument::shown(command)));
    } catch (const karve::Exception& e) {
        // Errors from either subcommand end here: the message goes to standard error and the exit
        // code is 1.
        err() << "karve-db: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err() << "karve-db: " << e.what() << "\n";
    }
    err().flush();
    return 1;
}
