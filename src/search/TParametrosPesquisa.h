#pragma once

#include "PgStyle.h"

#include <QString>
#include <QVariant>

namespace karve::search {

// What a caller fills in before opening the report search dialog; back at
// these defaults after every use.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3; // "Contendo"
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

} // namespace karve::search
