/*
 * Builds detail rows from the row index alone, so the same index always yields the same row. It
 * serves a document list of m_rows rows or, after drill, a four-row item list for one note. fetch
 * hands rows out in pages from m_next, counts its calls in m_fetches and throws when it reaches
 * m_failAt. The constructor sums every row's value up front.
 */
#include "SyntheticDetailSource.h"

#include "Exception.h"

#include <QDate>

namespace karve::host {

namespace {

using Column = printing::DetailColumn;

const char* const kNames[] = {"Comercial Andrade Ltda", "Distribuidora Boa Vista",
                              "Mercado Central", "Atacadão do Vale", "José da Silva & Filhos"};
const char* const kKinds[] = {"Nota de entrada", "Nota de faturamento", "Devolução"};

} // namespace

SyntheticDetailSource::SyntheticDetailSource(const QString& figure, int rows)
    : m_figure(figure), m_rows(rows) {
    // The total covers every row, whether or not it is ever fetched.
    for (int i = 0; i < rows; ++i)
        m_sum += valueOf(i);
}

double SyntheticDetailSource::valueOf(int i) {
    // i = 2 gives 15838 / 100 + 1 = 159.38, negated because 2 % 3 is 2. i = 0 gives 1. Magnitudes
    // run from 1 to 1000.99.
    const double value = ((i * 7919) % 100000) / 100.0 + 1;
    return i % 3 == 2 ? -value : value; // returns subtract
}

QStringList SyntheticDetailSource::header() const {
    if (m_note)
        return {QStringLiteral("Itens da nota de entrada %1").arg(m_note),
                QStringLiteral("Figura: %1").arg(m_figure)};
    return {QStringLiteral("Documentos de %1").arg(m_figure),
            QStringLiteral("Período: 01/01/2025 a 31/12/2025 · data de emissão"),
            QStringLiteral("Empresa 1 · almoxarifados 10, 20 · sem objeto de custo")};
}

QList<Column> SyntheticDetailSource::columns() const {
    return {{QStringLiteral("Empresa"), Column::Kind::Integer},
            {QStringLiteral("Filial"), Column::Kind::Integer},
            {QStringLiteral("Data"), Column::Kind::Date},
            {QStringLiteral("Documento"), Column::Kind::Text},
            {QStringLiteral("Número"), Column::Kind::Integer},
            {QStringLiteral("Item"), Column::Kind::Integer},
            {QStringLiteral("Cliente/fornecedor"), Column::Kind::Text},
            {QStringLiteral("Material"), Column::Kind::Integer},
            {QStringLiteral("Quantidade"), Column::Kind::Number, 3},
            {QStringLiteral("Valor"), Column::Kind::Number, 2}};
}

QVariantList SyntheticDetailSource::row(int i) const {
    // The document list cycles through the three kinds by index; a drilled item list always uses
    // the first kind.
    const int kind = m_note ? 0 : i % 3;
    return {1,
            1 + i % 2,
            QDate(2025, 1, 1).addDays(i % 365),
            QString::fromUtf8(kKinds[kind]),
            m_note ? m_note : 1000 + i,
            m_note ? i + 1 : 1,
            QString::fromUtf8(kNames[i % 5]),
            2000 + i % 97,
            (i % 50) + 0.5,
            valueOf(i)};
}

QList<QVariantList> SyntheticDetailSource::fetch(int maxRows) {
    ++m_fetches;
    QList<QVariantList> out;
    // Returns at most maxRows and continues from where the last call stopped: 10 rows with maxRows
    // 4 give pages of 4, 4, 2 and then empty lists.
    for (; m_next < m_rows && out.size() < maxRows; ++m_next) {
        // Throws before the row is added and before m_next moves, so every later call throws
        // again. The message counts rows from 1.
        if (m_next == m_failAt)
            throw Exception(QStringLiteral("Leitura interrompida na linha %1.").arg(m_next + 1));
        out << row(m_next);
    }
    return out;
}

bool SyntheticDetailSource::canDrill(const QVariantList& row) const {
    // Only rows of the document list (m_note zero) whose document kind is the first one can drill;
    // these are the rows where i % 3 is 0.
    return !m_note && row.value(kDocumentColumn).toString() == QString::fromUtf8(kKinds[0]);
}

std::unique_ptr<printing::DetailSource> SyntheticDetailSource::drill(const QVariantList& row) {
    if (!canDrill(row))
        return nullptr;
    // The item list has 4 rows and takes the note from the row's number column, so row 3 gives
    // note 1003. Because its m_note is set, it cannot drill further.
    auto items = std::make_unique<SyntheticDetailSource>(m_figure, 4);
    items->m_note = row.value(kNumberColumn).toInt();
    return items;
}

} // namespace karve::host
