/*
 * Builds the header labels of the printed statement. compose turns control texts into the header,
 * joining start and end dates with " a " and codes with their names with " - ". fromParameters
 * fills the same Source from a run's parameters: company texts, dd/MM/yyyy dates, captions for the
 * date rule and group type, code texts, names looked up on Data_Base, comma-joined code lists and
 * the database user name. Each lookup opens its own query, so one fromParameters call may run
 * several queries.
 */
#include "IncomeStatementHeaderTexts.h"

#include "DateTimeValue.h"
#include "Exception.h"
#include "Field.h"
#include "Query.h"
#include "ServerHelpers.h"

#include <QDate>
#include <QStringList>

namespace karve::reports {

namespace {

// Shown for an unchosen account or family; companyText prints it with a leading space for code 0.
const QString kAll = QStringLiteral("<Todas>");

// A function, not a constant: the window's own constants are built from it
// before this file's would be.
QString companyRows() {
    return QStringLiteral(
        "SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, '00') || ') ' || RAZAO_SOCIAL "
        "RAZAO_SOCIAL, RAZAO_SOCIAL DESCRICAO FROM KARVE_FIS.EMPRESA");
}

// One text column of the first row, or empty; the values are bound.
QString lookUp(const QString& sql, std::initializer_list<std::pair<const char*, double>> params) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSqlText(sql);
    for (const auto& [name, value] : params)
        q.paramByName(QLatin1String(name)).setAsFloat(value);
    q.open();
    // Parameters are bound by name as floats. No row, or a null first column, yields an empty
    // string.
    return q.isEmpty() || q.field(0)->isNull() ? QString() : q.field(0)->asString();
}

// {3, 7, 12} becomes "3,7,12"; an empty list gives an empty string.
QString joined(const QList<qint64>& codes) {
    QStringList parts;
    for (qint64 c : codes)
        parts << QString::number(c);
    return parts.join(QLatin1Char(','));
}

QString dateText(double dateTime) {
    // Only the date part of the converted date-time is shown.
    return DateTimeValue::toDateTime(dateTime).date().toString(QStringLiteral("dd/MM/yyyy"));
}

// A code edit's text: empty when nothing is chosen.
QString editText(double code) {
    // 15.0 gives "15"; zero or a negative code gives an empty edit text.
    return code > 0 ? QString::number(static_cast<qint64>(code)) : QString();
}

} // namespace

IncomeStatementHeader IncomeStatementHeaderTexts::compose(const Source& s) {
    IncomeStatementHeader h;
    h.empresaLocal = s.empresaLocal;
    h.empresa = s.empresa;
    h.periodo = s.dataInicio + QStringLiteral(" a ") + s.dataFim;
    h.relativo = s.relativo;
    h.dataBase = s.dataBase;
    // With no account chosen, fromParameters passes an empty code and "<Todas>", giving " -
    // <Todas>".
    h.contaContabil = s.conta + QStringLiteral(" - ") + s.nomeConta;
    h.almoxarifado = s.almoxarifado;
    h.categoriaCompra = s.categoriaCompra;
    h.tipoGrupo = s.tipoGrupo;
    h.familia = s.familia + QStringLiteral(" - ") + s.nomeFamilia;
    // Only the group prints 0 for an empty edit.
    h.grupo =
        (s.grupo.isEmpty() ? QStringLiteral("0") : s.grupo) + QStringLiteral(" - ") + s.nomeGrupo;
    h.desconsiderarContas = s.desconsiderarContas;
    h.desconsiderarGrupos = s.desconsiderarGrupos;
    h.nomeUsuario = s.nomeUsuario;
    return h;
}

QString IncomeStatementHeaderTexts::companyListSql() {
    // The same row shape as companyText's query, restricted to companies the permission function
    // returns 1 for.
    return companyRows() + QStringLiteral(" WHERE KARVE.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1");
}

QString IncomeStatementHeaderTexts::dateRuleCaption(char rule) {
    switch (rule) {
    case 'B':
        return QStringLiteral("Baixa");
    case 'E':
        return QStringLiteral("Emissão");
    case 'C':
        return QStringLiteral("Criação");
    default:
        // Every rule other than B, E and C is captioned "Vencimento".
        return QStringLiteral("Vencimento");
    }
}

QString IncomeStatementHeaderTexts::groupTypeCaption(char type) {
    switch (type) {
    case 'M':
        return QStringLiteral("Materiais e Serviços");
    case 'T':
        return QStringLiteral("Todos");
    default:
        // Every type other than M and T is captioned "Produtos".
        return QStringLiteral("Produtos");
    }
}

QString IncomeStatementHeaderTexts::companyText(double code) {
    if (code <= 0)
        return QLatin1Char(' ') + kAll;
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // Named as the lists name it, whether or not the lists offer it.
    q.setSqlText(companyRows() + QStringLiteral(" WHERE CODIGO_EMPRESA = :codigo"));
    q.paramByName(QStringLiteral("codigo")).setAsFloat(code);
    q.open();
    // Returns the formatted RAZAO_SOCIAL column, code in parentheses before the name, not the bare
    // DESCRICAO; an unknown code gives an empty string.
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("RAZAO_SOCIAL"))->asString();
}

IncomeStatementHeader
IncomeStatementHeaderTexts::fromParameters(const IncomeStatementParameters& p) {
    Source s;
    s.empresaLocal = companyText(p.branch);
    s.empresa = companyText(p.company);
    s.dataInicio = dateText(p.from);
    s.dataFim = dateText(p.to);
    s.dataBase = dateText(p.baseDate);
    s.relativo = dateRuleCaption(p.dateRule);
    s.conta = editText(p.account);
    // The account's row must belong to the chosen company or to a company that FILIAL links to it
    // through CODIGO_EMPRESA_FILIAL; :empresa is bound once and used twice.
    s.nomeConta =
        p.account > 0
            ? lookUp(QStringLiteral(
                         "SELECT DESCRICAO FROM KARVE_FIS.CONTA_CONTABIL WHERE CONTA = :conta AND "
                         "(CODIGO_EMPRESA = :empresa OR CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA "
                         "FROM KARVE_FIS.FILIAL WHERE CODIGO_EMPRESA_FILIAL = :empresa))"),
                     {{"conta", p.account}, {"empresa", p.company}})
            : kAll;
    s.almoxarifado = joined(p.warehouses);
    s.categoriaCompra = joined(p.categories);
    s.tipoGrupo = groupTypeCaption(p.groupType);
    s.familia = editText(p.family);
    s.nomeFamilia = p.family > 0 ? lookUp(QStringLiteral("SELECT NOME FROM KARVE_MAT.FAMILIA "
                                                         "WHERE CODIGO_FAMILIA = :codigo"),
                                          {{"codigo", p.family}})
                                 : kAll;
    s.grupo = editText(p.group);
    s.nomeGrupo = p.group > 0 ? lookUp(QStringLiteral("SELECT NOME FROM KARVE_MAT.GRUPO "
                                                      "WHERE CODIGO_GRUPO = :codigo"),
                                       {{"codigo", p.group}})
                              : QStringLiteral("<Todos>");
    s.desconsiderarContas = joined(p.excludedAccounts);
    s.desconsiderarGrupos = joined(p.excludedGroups);
    // Only karve::Exception is caught; the user name then stays empty.
    try {
        s.nomeUsuario = plugin::ServerHelpers::UsuarioBanco();
    } catch (const Exception&) {
        // The footer's user name is a courtesy; the statement prints without it.
    }
    return compose(s);
}

} // namespace karve::reports
