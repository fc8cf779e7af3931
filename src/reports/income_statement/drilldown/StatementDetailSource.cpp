#include "StatementDetailSource.h"

#include "Exception.h"
#include "MessageArgument.h"
#include "StatementDetailExport.h"

namespace karve::reports {

StatementDetailSource::StatementDetailSource(std::unique_ptr<DetailRowSource> rows, int language)
    : m_rows(std::move(rows)), m_language(language) {}

QStringList StatementDetailSource::header() const {
    QStringList lines{m_rows->figure().caption(m_language)};
    for (const auto& [label, value] : StatementDetailExport::optionLines(*m_rows)) {
        if (!value.trimmed().isEmpty())
            lines << label + QStringLiteral(": ") + value;
    }
    return lines;
}

QList<printing::DetailColumn> StatementDetailSource::columns() const {
    QList<printing::DetailColumn> out;
    for (const DetailColumn& c : m_rows->columns()) {
        printing::DetailColumn column;
        column.caption = c.caption(m_language);
        column.decimals = c.decimals;
        if (c.date)
            column.kind = printing::DetailColumn::Kind::Date;
        else if (c.numeric)
            column.kind = c.decimals == 0 ? printing::DetailColumn::Kind::Integer
                                          : printing::DetailColumn::Kind::Number;
        out << column;
    }
    return out;
}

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
    const qsizetype at = key.indexOf(QLatin1Char('@'));
    const QString name = at < 0 ? key : key.left(at);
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
