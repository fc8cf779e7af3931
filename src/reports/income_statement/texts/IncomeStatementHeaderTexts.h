#pragma once

#include "IncomeStatementHeader.h"
#include "IncomeStatementParameters.h"

#include <QString>

namespace karve::reports {

// Composes the printed header's texts, one way for the window (from what its
// controls show) and the command line (from the run's parameters, with the
// names looked up as the window's lists and labels show them).
class IncomeStatementHeaderTexts {
public:
    // What the parameter controls show.
    struct Source {
        QString empresaLocal; // the branch list's text
        QString empresa;      // the company list's text
        QString dataInicio;
        QString dataFim;
        QString dataBase;
        QString relativo; // the chosen date rule's caption
        QString conta;    // the account edit's text
        QString nomeConta;
        QString almoxarifado;
        QString categoriaCompra;
        QString tipoGrupo; // the chosen group type's caption
        QString familia;   // the family edit's text
        QString nomeFamilia;
        QString grupo; // the group edit's text
        QString nomeGrupo;
        QString desconsiderarContas;
        QString desconsiderarGrupos;
        QString nomeUsuario;
    };

    static IncomeStatementHeader compose(const Source& source);
    // Runs lookups on Data_Base; the user name is left empty when the server
    // cannot tell it.
    static IncomeStatementHeader fromParameters(const IncomeStatementParameters& p);

    // The company lists' rows: code, "( 01) Razão social" and the bare name,
    // of the companies the database user may see.
    static QString companyListSql();
    static QString dateRuleCaption(char rule);
    static QString groupTypeCaption(char type);
    // The text of one company list row; " <Todas>" for 0.
    static QString companyText(double code);
};

} // namespace karve::reports
