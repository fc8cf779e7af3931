/*
 * Builds a DetailRowSource for one printed figure of the income statement: it fills in the
 * source's figure, parameters, SQL text, column list and a binder closure, opens a connection of
 * its own, writes the run's value lists and takes the snapshot there, then opens the first rows.
 * The column list is the fixed leading columns followed by the figure kind's amount columns, each
 * made into a DetailColumn from the kColumns table. parametersFor narrows a comparative run's
 * parameters to one column's period before open is called with them. The binder sets the SQL's
 * parameters again each time the source reopens its rows.
 */
#include "StatementDetail.h"

#include "IncomeStatementData.h"
#include "IncomeStatementHeaderTexts.h"
#include "StatementDetailSql.h"
#include "StatementRunner.h"

#include "Connection.h"
#include "ConnectionInterrupt.h"
#include "Database.h"
#include "Exception.h"
#include "Query.h"
#include "ReadSnapshot.h"
#include "Session.h"
#include "ThreadSession.h"

namespace karve::reports {

namespace {

// One row of the column table: the SQL column name, the captions in Portuguese, Spanish and
// English, and a type that columnNamed turns into the DetailColumn flags.
struct ColumnText {
    const char* name;
    const char* pt;
    const char* es;
    const char* en;
    // Code, Number and Summed all become numeric columns; only Summed also gets a foot-line sum,
    // and only Date becomes a date column.
    enum { Text, Date, Code, Number, Summed } type;
    int decimals;
};

// Searched by exact upper-case name, so every leading and amount column must have a row here or
// columnNamed throws.
const ColumnText kColumns[] = {
    {"EMPRESA", "Empresa", "Empresa", "Company", ColumnText::Code, 0},
    {"FILIAL", "Empresa Local", "Empresa Local", "Branch", ColumnText::Code, 0},
    {"DATA", "Data", "Fecha", "Date", ColumnText::Date, 0},
    {"REGRA_DATA", "Data Considerada", "Fecha Considerada", "Date Used", ColumnText::Text, 0},
    {"TIPO_DOCUMENTO", "Documento", "Documento", "Document", ColumnText::Text, 0},
    {"DOCUMENTO", "Número", "Número", "Number", ColumnText::Text, 0},
    {"ITEM", "Item", "Ítem", "Item", ColumnText::Code, 0},
    {"CODIGO_PARCEIRO", "Cliente/Fornecedor", "Cliente/Proveedor", "Client/Supplier",
     ColumnText::Code, 0},
    {"NOME_PARCEIRO", "Nome", "Nombre", "Name", ColumnText::Text, 0},
    {"CODIGO_MATERIAL", "Material", "Material", "Material", ColumnText::Code, 0},
    {"MATERIAL", "Descrição", "Descripción", "Description", ColumnText::Text, 0},
    {"ALMOXARIFADO", "Almoxarifado", "Almacén", "Warehouse", ColumnText::Code, 0},
    {"GRUPO", "Grupo", "Grupo", "Group", ColumnText::Code, 0},
    {"QUANTIDADE", "Quantidade", "Cantidad", "Quantity", ColumnText::Summed, 3},
    {"PESO", "Peso", "Peso", "Weight", ColumnText::Summed, 3},
    {"VALOR_MERCADORIA", "Mercadoria", "Mercadería", "Goods", ColumnText::Summed, 2},
    {"VALOR_IPI", "IPI", "IPI", "IPI", ColumnText::Summed, 2},
    {"VALOR_ICMS_ST", "ICMS ST", "ICMS ST", "ICMS ST", ColumnText::Summed, 2},
    {"VALOR_FRETE", "Frete", "Flete", "Freight", ColumnText::Summed, 2},
    {"DESPESAS_ACESSORIAS", "Despesas Acessórias", "Gastos Accesorios", "Ancillary Costs",
     ColumnText::Summed, 2},
    {"VALOR_DESCONTO_ITEM", "Desconto do Item", "Descuento del Ítem", "Item Discount",
     ColumnText::Summed, 2},
    {"DESCONTO_NOTA", "Desconto da Nota", "Descuento de la Nota", "Note Discount",
     ColumnText::Summed, 2},
    {"CUSTO_MEDIO", "Custo Médio", "Costo Promedio", "Average Cost", ColumnText::Number, 6},
    {"VALOR_RECEBIDO", "Valor Recebido", "Valor Recibido", "Amount Received", ColumnText::Summed,
     2},
    {"VALOR_PAGO", "Valor Pago", "Valor Pagado", "Amount Paid", ColumnText::Number, 2},
    {"DATA_PAGAMENTO", "Pagamento", "Pago", "Payment", ColumnText::Date, 0},
    {"CONTA", "Conta Contábil", "Cuenta Contable", "Account", ColumnText::Code, 0},
    {"OBJETO_CUSTO", "Objeto de Custo", "Objeto de Costo", "Cost Object", ColumnText::Code, 0},
    {"VALOR_TITULO", "Valor do Título", "Valor del Título", "Title Amount", ColumnText::Number, 2},
    {"VALOR_CUSTO", "Valor da Linha de Custo", "Valor de la Línea de Costo", "Cost Line Amount",
     ColumnText::Number, 2},
    {"VALOR", "Valor", "Valor", "Amount", ColumnText::Summed, 2},
};

// The twelve columns every detail starts with, in this order, ahead of the kind's amount columns;
// built once, on first use.
const QStringList& leadingColumns() {
    static const QStringList names{
        QStringLiteral("EMPRESA"),        QStringLiteral("FILIAL"),
        QStringLiteral("DATA"),           QStringLiteral("REGRA_DATA"),
        QStringLiteral("TIPO_DOCUMENTO"), QStringLiteral("DOCUMENTO"),
        QStringLiteral("ITEM"),           QStringLiteral("CODIGO_PARCEIRO"),
        QStringLiteral("NOME_PARCEIRO"),  QStringLiteral("CODIGO_MATERIAL"),
        QStringLiteral("MATERIAL"),       QStringLiteral("ALMOXARIFADO")};
    return names;
}

// Linear search of kColumns. The key kept is the lowered name, so VALOR_IPI becomes valor_ipi,
// which the exports use as the JSON key and the CSV header.
DetailColumn columnNamed(const QString& name) {
    for (const ColumnText& c : kColumns) {
        if (name != QLatin1String(c.name))
            continue;
        DetailColumn out;
        out.name = name.toLower();
        out.captions = {QString::fromUtf8(c.pt), QString::fromUtf8(c.es), QString::fromUtf8(c.en)};
        out.numeric = c.type == ColumnText::Code || c.type == ColumnText::Number ||
                      c.type == ColumnText::Summed;
        out.date = c.type == ColumnText::Date;
        out.summed = c.type == ColumnText::Summed;
        out.decimals = c.decimals;
        return out;
    }
    // An unknown name stops open before any session or connection is made, because the columns are
    // built first.
    throw Exception(QStringLiteral("no such detail column: %1").arg(name));
}

// Any gives 0, None gives 1 and any other match gives 2, passed as detalhe_conta_modo and
// detalhe_objeto_modo.
int modeOf(DetailFigure::Match match) {
    return match == DetailFigure::Match::Any ? 0 : (match == DetailFigure::Match::None ? 1 : 2);
}

// Sets every parameter the text holds: the statement's, then the figure's.
void bind(db::Query& q, const IncomeStatementParameters& p, const DetailFigure& f) {
    // Each setter looks its parameter up by name and does nothing when the text lacks it, so one
    // bind serves every kind's SQL, whatever subset of the parameters it uses.
    auto number = [&q](const char* name, double value) {
        if (db::Param* param = q.findParam(QString::fromLatin1(name)))
            param->setAsFloat(value);
    };
    auto text = [&q](const char* name, char value) {
        if (db::Param* param = q.findParam(QString::fromLatin1(name)))
            param->setAsString(QString(QLatin1Char(value)));
    };
    auto date = [&q](const char* name, double value) {
        if (db::Param* param = q.findParam(QString::fromLatin1(name)))
            param->setAsDate(value);
    };
    auto integer = [&q](const char* name, int value) {
        if (db::Param* param = q.findParam(QString::fromLatin1(name)))
            param->setAsInteger(value);
    };
    // Codes go as floats, the flags as 0 or 1 integers, and the two one-character rules as
    // one-letter strings.
    number("codigo_empresa", p.company);
    number("codigo_empresa_local", p.branch);
    date("data_inicial", p.from);
    date("data_final", p.to);
    date("data_base", p.baseDate);
    number("codigo_familia", p.family);
    number("codigo_grupo", p.group);
    text("tipo", p.groupType);
    text("tipo_data", p.dateRule);
    number("codigo_empenho", p.account);
    integer("listar_movimento_bancario", p.bankMovements ? 1 : 0);
    integer("listar_objeto_custo", p.costObjects ? 1 : 0);
    // Without a figure group, detalhe_todos_grupos is 1 and detalhe_grupo is 0; with group 7 they
    // are 0 and 7.
    integer("detalhe_todos_grupos", f.group ? 0 : 1);
    number("detalhe_grupo", f.group ? static_cast<double>(*f.group) : 0);
    integer("detalhe_abatimento", f.kind == DetailFigure::Kind::ClientDiscounts ? 1 : 0);
    integer("detalhe_conta_modo", modeOf(f.account));
    number("detalhe_conta", static_cast<double>(f.accountCode));
    integer("detalhe_objeto_modo", modeOf(f.costObject));
    number("detalhe_objeto", static_cast<double>(f.costObjectCode));
}

} // namespace

// A Single period returns the parameters unchanged, without working out the comparative periods.
IncomeStatementParameters StatementDetail::parametersFor(const IncomeStatementParameters& params,
                                                         PeriodSplit split,
                                                         bool baseDateFollowsPeriod,
                                                         const DetailPeriod& period) {
    IncomeStatementParameters out = params;
    if (period.kind == DetailPeriod::Kind::Single)
        return out;
    const StatementPeriod chosen{params.from, params.to};
    const QList<StatementPeriod> periods = ComparativePeriods::periods(chosen, split);
    StatementPeriod picked = chosen;
    // Total keeps the whole chosen range, but only when the split has a total column.
    if (period.kind == DetailPeriod::Kind::Total) {
        if (!ComparativePeriods::hasTotal(split))
            throw Exception(QStringLiteral("Este demonstrativo não tem coluna de total."));
    } else {
        // Columns count from 1: with three periods, column 2 picks periods.at(1), and column 0 or
        // 4 throws with a message naming the count 3.
        if (period.column < 1 || period.column > periods.size())
            throw Exception(QStringLiteral("O período %1 não existe: o demonstrativo tem %2.")
                                .arg(period.column)
                                .arg(periods.size()));
        picked = periods.at(period.column - 1);
    }
    out.from = picked.from;
    out.to = picked.to;
    // Without the flag the base date stays the run's own, even for a narrower period.
    if (baseDateFollowsPeriod)
        out.baseDate = picked.to;
    return out;
}

std::unique_ptr<DetailRowSource> StatementDetail::open(const IncomeStatementParameters& params,
                                                       const DetailFigure& figure,
                                                       const Interruptible& interruptible) {
    // The window's Data_Base supplies only the driver and the connection parameters; the detail
    // never reads through it.
    db::Database* source = db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base"));
    if (!source)
        throw EDatabaseError(QStringLiteral("Unknown database: Data_Base"));
    const db::Connection* connection = source->requireConnection();
    return open(StatementRunner::driverOf(*connection), connection->params(), params, figure,
                interruptible);
}

std::unique_ptr<DetailRowSource> StatementDetail::open(const QString& driver,
                                                       const db::ParamList& connectionParams,
                                                       const IncomeStatementParameters& params,
                                                       const DetailFigure& figure,
                                                       const Interruptible& interruptible) {
    // Checked before anything is built or connected, so an empty warehouse list costs no
    // connection.
    if (params.warehouses.isEmpty())
        throw Exception(QStringLiteral("Atenção! O Almoxarifado deve ser informado!."));

    std::unique_ptr<DetailRowSource> detail(new DetailRowSource);
    detail->m_figure = figure;
    detail->m_params = params;
    detail->m_sql = StatementDetailSql::text(figure.kind);
    QStringList names = leadingColumns();
    names << StatementDetailSql::amountColumns(figure.kind);
    for (const QString& name : names)
        detail->m_columns << columnNamed(name);
    // The figure is the last name: twelve leading columns plus, say, two amount columns make 14
    // names, and the index is 13.
    detail->m_amountColumn = static_cast<int>(names.size()) - 1;
    // Captures params and figure by value, so openRows can rebind on every sortBy long after the
    // caller's objects are gone.
    detail->m_bind = [params, figure](db::Query& q) { bind(q, params, figure); };

    // A connection of its own, as a statement run has: the value lists it
    // writes are its own, and its snapshot lasts as long as the detail.
    detail->m_session = std::make_unique<db::Session>(QStringLiteral("StatementDetail"));
    detail->m_database = std::make_unique<db::Database>(nullptr, detail->m_session.get());
    detail->m_database->setDatabaseName(QStringLiteral("Data_Base"));
    detail->m_database->setDriverName(driver);
    detail->m_database->setParams(connectionParams);
    detail->m_database->open();
    // Created only after open succeeds, because it needs the live connection. It is handed out
    // before any statement runs, so the caller can stop even the value-list writes and the first
    // read.
    detail->m_interrupt =
        std::make_shared<db::ConnectionInterrupt>(*detail->m_database->connection());
    // What interruptible throws passes out of open, and destroying the unique_ptr then disarms the
    // interrupt and closes the connection.
    if (interruptible)
        interruptible(detail->m_interrupt);
    {
        // Inside this block the value lists are written on the detail's own session, and the
        // snapshot is taken only after them.
        db::ThreadSession own(*detail->m_session);
        IncomeStatementData::writeValueLists(params);
        detail->m_snapshot = std::make_unique<db::ReadSnapshot>();
        // The header texts are made here from the run's parameters, inside the same block.
        detail->m_header = IncomeStatementHeaderTexts::fromParameters(params);
    }

    // The first read also brings the count and the sums with the first rows, so rowCount, totals
    // and sum are ready when open returns.
    detail->openRows();
    return detail;
}

} // namespace karve::reports
