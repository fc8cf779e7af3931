#include "IncomeStatementCommand.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    karve::reports::IncomeStatementCommand command;
    return command.run(app.arguments().mid(1), err);
}
