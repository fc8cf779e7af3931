#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace karve::reports {

// What the printed header shows of the parameters, as the window's controls
// read at print time. The report asks for it just before it generates.
struct IncomeStatementHeader {
    QString empresaLocal;        // "Empresa Local:"
    QString empresa;             // "Empresa:"
    QString periodo;             // "Período:" (start text + " a " + end text)
    QString relativo;            // "Relativo a:"
    QString dataBase;            // "Data Base:"
    QString contaContabil;       // "Conta Contábil:"
    QString almoxarifado;        // "Almoxarifado Estoque:"
    QString categoriaCompra;     // "Categoria Compra:"
    QString tipoGrupo;           // "Listar Somente Grupos do Tipo:"
    QString familia;             // "Família:"
    QString grupo;               // "Grupo:"
    QString desconsiderarContas; // "Desconsiderar Contas:"
    QString desconsiderarGrupos; // "Desconsiderar Grupos:"
    QString nomeUsuario;         // page footer
};

} // namespace karve::reports
