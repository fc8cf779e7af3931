/*
 * Serves the document rows behind one income-statement figure to a detail window. The rows are
 * either handed in or opened here with StatementDetail::open from the stored driver, connection
 * parameters, statement parameters and figure. open() must run first: header(), columns(),
 * fetch(), atEnd(), sumColumn() and sum() all dereference m_rows, and only rowCount() tolerates it
 * unset. interrupt() may come from another thread at any moment; a flag plus a mutex-guarded
 * connection interrupt ensure that either the opening callback or interrupt() itself acts on it.
 * Header labels and yes/no answers are translated from Portuguese through a three-language table.
 */
#include "StatementDetailSource.h"

#include "ConnectionInterrupt.h"
#include "Exception.h"
#include "MessageArgument.h"
#include "StatementDetail.h"
#include "StatementDetailExport.h"

#include <array>

namespace karve::reports {

namespace {

// The header's labels as the printed statement's header names them, and the
// answers of its two check boxes.
const std::array<const char*, 3> kOptionLabels[] = {
    {"Empresa", "Empresa", "Company"},
    {"Empresa Local", "Empresa Local", "Branch"},
    {"Período", "Período", "Period"},
    {"Relativo a", "Relativo a", "Date Used"},
    {"Data Base", "Fecha Base", "Base Date"},
    {"Conta Contábil", "Cuenta Contable", "Account"},
    {"Almoxarifado Estoque", "Almacén de Existencias", "Stock Warehouse"},
    {"Categoria Compra", "Categoría de Compra", "Purchase Category"},
    {"Listar Somente Grupos do Tipo", "Listar Solo Grupos del Tipo", "Only Groups of Type"},
    {"Família", "Familia", "Family"},
    {"Grupo", "Grupo", "Group"},
    {"Desconsiderar Contas", "Desconsiderar Cuentas", "Accounts Left Out"},
    {"Desconsiderar Grupos", "Desconsiderar Grupos", "Groups Left Out"},
    {"Imprime Movimentação Bancária", "Imprime Movimiento Bancario", "Bank Movements"},
    {"Quebrar por Objeto de Custo", "Separar por Objeto de Costo", "By Cost Object"},
    {"Sim", "Sí", "Yes"},
    {"Não", "No", "No"},
};

} // namespace

StatementDetailSource::StatementDetailSource(std::unique_ptr<DetailRowSource> rows, int language)
    : m_rows(std::move(rows)), m_language(language) {}

StatementDetailSource::StatementDetailSource(const QString& driver,
                                             const db::ParamList& connectionParams,
                                             const IncomeStatementParameters& params,
                                             const DetailFigure& figure, int language)
    : m_language(language), m_driver(driver), m_connectionParams(connectionParams),
      m_params(params), m_figure(figure) {}

StatementDetailSource::~StatementDetailSource() {
    // The rows' connection closes here; the interrupt was disarmed by it.
    m_rows.reset();
}

void StatementDetailSource::open() {
    // Rows given to the first constructor are used as they are, and a second call after a
    // successful open does nothing.
    if (m_rows)
        return;
    m_rows =
        StatementDetail::open(m_driver, m_connectionParams, m_params, m_figure,
                              [this](const std::shared_ptr<db::ConnectionInterrupt>& interrupt) {
                                  // The connection's interrupt is stored under the mutex before
                                  // the flag is checked. An interrupt() that raised the flag
                                  // before this store is honoured here, and one that comes later
                                  // finds m_interrupt set and forwards to it.
                                  std::lock_guard lock(m_interruptMutex);
                                  m_interrupt = interrupt;
                                  if (m_interrupted)
                                      Abort();
                              });
    // A flag raised at any point during the open is also acted on here, after m_rows has been
    // assigned.
    if (m_interrupted)
        Abort();
}

void StatementDetailSource::interrupt() {
    // The flag is raised before the lock is taken. If the callback has not stored the interrupt
    // yet, it sees the flag under the same lock; if it has, the pointer is forwarded below.
    m_interrupted = true;
    std::lock_guard lock(m_interruptMutex);
    if (m_interrupt)
        m_interrupt->interrupt();
}

QString StatementDetailSource::optionLabel(const QString& portuguese, int language) {
    // Languages outside 1 to 3 fall back to index 0, Portuguese. Example: optionLabel("Grupo", 3)
    // matches the row {"Grupo", "Grupo", "Group"} and returns "Group", while language 7 returns
    // "Grupo".
    const size_t l = language >= 1 && language <= 3 ? static_cast<size_t>(language - 1) : 0;
    for (const auto& texts : kOptionLabels)
        if (portuguese == QString::fromUtf8(texts[0]))
            return QString::fromUtf8(texts[l]);
    // A label that is not in the table comes back unchanged.
    return portuguese;
}

QStringList StatementDetailSource::header() const {
    // The first header line is the figure's caption in the window's language, and each option
    // follows as "label: value".
    QStringList lines{m_rows->figure().caption(m_language)};
    // Language 1 selects the Portuguese column, so these are "Sim" and "Não", the forms the option
    // values are compared against below.
    const QString yes = optionLabel(QStringLiteral("Sim"), 1);
    const QString no = optionLabel(QStringLiteral("Não"), 1);
    for (const auto& [label, value] : StatementDetailExport::optionLines(*m_rows)) {
        // Options whose value is empty or only blanks are left out of the header.
        if (value.trimmed().isEmpty())
            continue;
        // Only the yes/no answers are translated; any other value prints as given.
        const QString shown = value == yes || value == no ? optionLabel(value, m_language) : value;
        lines << optionLabel(label, m_language) + QStringLiteral(": ") + shown;
    }
    return lines;
}

QList<printing::DetailColumn> StatementDetailSource::columns() const {
    QList<printing::DetailColumn> out;
    for (const DetailColumn& c : m_rows->columns()) {
        printing::DetailColumn column;
        column.caption = c.caption(m_language);
        column.decimals = c.decimals;
        // A date column takes the Date kind even if it is also numeric. A numeric column with 0
        // decimals becomes Integer and one with decimals becomes Number; a column that is neither
        // keeps printing::DetailColumn's default kind.
        if (c.date)
            column.kind = printing::DetailColumn::Kind::Date;
        else if (c.numeric)
            column.kind = c.decimals == 0 ? printing::DetailColumn::Kind::Integer
                                          : printing::DetailColumn::Kind::Number;
        out << column;
    }
    return out;
}

// This and the methods below only delegate to the open rows, so each of them needs m_rows set.
QList<QVariantList> StatementDetailSource::fetch(int maxRows) {
    return m_rows->fetch(maxRows);
}

bool StatementDetailSource::atEnd() const {
    return m_rows->atEnd();
}

int StatementDetailSource::sumColumn() const {
    return m_rows->amountColumn();
}

double StatementDetailSource::sum() const {
    return m_rows->sum();
}

DetailFigure StatementDetailSource::figureOf(const QString& key) {
    // The first '@' splits the key: "x@period=3" gives the name "x" and the period "period=3". A
    // key without '@' keeps whatever period DetailFigure::parse gives.
    const qsizetype at = key.indexOf(QLatin1Char('@'));
    const QString name = at < 0 ? key : key.left(at);
    // Cost of goods sold has no rows of its own, so the message sends the user to the opening
    // stock, purchases and closing stock details instead. The name is refused before parsing, with
    // or without a period.
    if (name == QLatin1String("cost-of-goods-sold"))
        throw Exception(QStringLiteral(
            "O custo das mercadorias vendidas soma o estoque inicial e as compras, menos o "
            "estoque final: abra o detalhe de cada um deles."));
    DetailFigure figure;
    try {
        figure = DetailFigure::parse(name);
    } catch (const Exception&) {
        throw Exception(QStringLiteral("Não há detalhe de documentos para %1.")
                            .arg(MessageArgument::shown(key)));
    }
    if (at >= 0) {
        const QString period = key.mid(at + 1);
        const QString prefix = QStringLiteral("period=");
        bool ok = false;
        // "period=total" also starts with the prefix, but toInt fails on "total" and leaves ok
        // false, so the equality test below is what matches it.
        const int column = period.startsWith(prefix) ? period.mid(prefix.size()).toInt(&ok) : 0;
        if (period == QLatin1String("period=total"))
            figure.period = {DetailPeriod::Kind::Total, 0};
        else if (ok && column >= 1)
            figure.period = {DetailPeriod::Kind::Column, column};
        else
            throw Exception(QStringLiteral("Não há detalhe de documentos para %1.")
                                .arg(MessageArgument::shown(key)));
    }
    return figure;
}

} // namespace karve::reports
