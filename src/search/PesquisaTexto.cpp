/*
 * Builds the SQL text that the search dialogs use: the operator lists, the wrapped query with its
 * WHERE and ORDER BY marker lines, the predicate and WHERE clause for a typed value, and the
 * ordering by a clicked column. aplicarWhere edits the lines that layout or layoutRelatorio
 * produced, placing the clause from clausulaWhere, and so from predicado, between the markers.
 * Values are quoted by SqlQuote, and case is folded only for ASCII letters. ordenarPorTitulo works
 * on plain joined text instead and uses no markers.
 */
#include "PesquisaTexto.h"

#include "SqlQuote.h"

#include "SqlText.h"

namespace karve::search {

using karve::ui::SqlText;

namespace {
// Blanks and control characters, as a trim of the dialogs removes them.
QString trimControls(const QString& s) {
    // Strips from both ends every character with a code of 32 or less, blanks and control
    // characters alike; those inside the text stay.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}
} // namespace

QStringList PesquisaTexto::operadores() {
    // Holds the same nine operators as operadoresGeracao2 in a different order, so a 1-based
    // default operator of 1 picks Iniciado here and Contendo there.
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QStringList PesquisaTexto::operadoresGeracao2() {
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

QStringList PesquisaTexto::layout(const QString& sql, const QString& orderField) {
    // The inner query is wrapped so that a WHERE on its result columns can go between the marker
    // lines that aplicarWhere later finds.
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"),
                      SqlText::whereMarker, SqlText::orderByMarker};
    if (!orderField.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + SqlQuote::identifier(orderField.trimmed()));
    return lines;
}

QStringList PesquisaTexto::layoutRelatorio(const QString& sql) {
    return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "), SqlText::whereMarker,
            SqlText::orderByMarker};
}

QString PesquisaTexto::predicado(const QString& operador, const QString& valor) {
    // Example: Contendo with "  abc\t" gives LIKE, the literal of %abc% and a trailing space. Any
    // operator other than the three LIKE names goes in as written, before the quoted value.
    const QString v = trimControls(valor);
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + SqlQuote::literal(percent + v + percent) +
               QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + SqlQuote::literal(v + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + SqlQuote::literal(percent + v) + QLatin1Char(' ');
    return operador + QLatin1Char(' ') + SqlQuote::literal(v) + QLatin1Char(' ');
}

QString PesquisaTexto::upperAscii(const QString& text) {
    QString r = text;
    // Only a to z change and accented letters keep their case, so "ção" becomes "çãO".
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

QString PesquisaTexto::lowerAscii(const QString& text) {
    QString r = text;
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return r;
}

QString PesquisaTexto::clausulaWhere(const QString& coluna, const QString& operador,
                                     const QString& texto, Caso caso) {
    QString valor = texto;
    QString expressao = SqlQuote::identifier(coluna);
    // Upper and Lower fold the column and the value the same way, so the comparison ignores ASCII
    // case; Identico leaves both as typed.
    switch (caso) {
    case Caso::Maiusculas:
        valor = upperAscii(texto);
        expressao = QStringLiteral("Upper(") + expressao + QLatin1Char(')');
        break;
    case Caso::Minusculas:
        valor = lowerAscii(texto);
        expressao = QStringLiteral("Lower(") + expressao + QLatin1Char(')');
        break;
    case Caso::Identico:
        break;
    }
    return QStringLiteral("WHERE ") + expressao + QLatin1Char(' ') + predicado(operador, valor);
}

void PesquisaTexto::aplicarWhere(QStringList& lines, const QString& coluna, const QString& operador,
                                 const QString& texto, Caso caso) {
    // A negative result counts as 0. Example with layout's lines: markers at 3 and 4 remove one
    // line (the old marker), then the marker and the clause go back at 3 and 4. The next search
    // finds 3 and 5 and removes the marker and the old clause, so the clause is replaced, never
    // added twice. With neither marker present, both are 0, nothing is removed and the two lines
    // go at the top.
    const int w = std::max(0, SqlText::lastLineContaining(lines, SqlText::whereMarker));
    const int r = std::max(0, SqlText::lastLineContaining(lines, SqlText::orderByMarker));
    for (int i = 0; i < r - w; ++i)
        lines.removeAt(w);
    lines.insert(w, SqlText::whereMarker);
    lines.insert(w + 1, clausulaWhere(coluna, operador, texto, caso));
}

QString PesquisaTexto::filtroAtivo(const QString& nomeCampoAtivo, bool ativos, bool inativos) {
    // The caller's column name, upper-cased as the server folds plain names.
    const QString coluna = SqlQuote::identifier(nomeCampoAtivo.toUpper());
    // A filter comes only when exactly one of the two flags is set; both or neither give empty
    // text.
    if (ativos && !inativos)
        return QStringLiteral(" AND ") + coluna + QStringLiteral(" = 1 ");
    if (inativos && !ativos)
        return QStringLiteral(" AND ") + coluna + QStringLiteral(" = 0 ");
    return QString();
}

QString PesquisaTexto::padraoGeracao1(const QString& texto, int modo) {
    // Mode 1 gives a prefix pattern, mode 2 a suffix pattern, and any other mode a contains
    // pattern; for example, mode 1 on " ab" gives "AB%".
    const QString t = upperAscii(texto).trimmed();
    switch (modo) {
    case 1:
        return t + QLatin1Char('%');
    case 2:
        return QLatin1Char('%') + t;
    default:
        return QLatin1Char('%') + t + QLatin1Char('%');
    }
}

QString PesquisaTexto::ordenarPorTitulo(const QStringList& lines, const QString& coluna) {
    QString t;
    for (const QString& line : lines)
        t += line + QStringLiteral("\r\n");
    const QString lower = t.toLower();
    const qsizetype len = t.size();
    // "where" and "order by" are found by their first case-insensitive occurrence in the joined
    // text.
    const qsizetype p = lower.indexOf(QLatin1String("where")) + 1;    // 1-based, 0 absent
    const qsizetype o = lower.indexOf(QLatin1String("order by")) + 1; // 1-based, 0 absent
    // From the 1-based position `from` up to the end less the closing line break.
    const auto toEnd = [&](qsizetype from) {
        // Example: lines "select * from t" and "where a = 1" join to 30 characters, with where at
        // position 18. toEnd(24) takes "a = 1", and head is the first line with its line break.
        // The result then ends with where a = 1 followed by order by the quoted column and ASC.
        return t.mid(from - 1, std::max<qsizetype>(0, len - 2 - from + 1));
    };
    QString head = t;
    QString filter;
    QString order;
    if (p > 0 && o == 0) {
        filter = toEnd(p + 6);
        head = t.left(p - 1);
    } else if (o > 0 && p == 0) {
        order = toEnd(o + 9);
        head = t.left(o - 1);
    } else if (p > 0 && o > 0) {
        // Takes the text between the two words: from just after "where " up to the character
        // before "order by".
        filter = t.mid(p + 5, std::max<qsizetype>(0, o - (p + 6)));
        order = toEnd(o + 9);
        head = t.left(p - 1);
    }
    QString result = head;
    if (!filter.trimmed().isEmpty())
        result += QStringLiteral(" where ") + filter.trimmed();
    const QString q = SqlQuote::identifier(coluna);
    // Clicking the same column again toggles the direction: an ASC ordering on it already in the
    // text turns into DESC, and anything else gives ASC.
    const QString direction =
        t.contains(QStringLiteral(" order by ") + q + QStringLiteral(" ASC /* ORDER ASC */"))
            ? QStringLiteral(" DESC /* ORDER DESC */")
            : QStringLiteral(" ASC /* ORDER ASC */");
    // When the old ordering is exactly the quoted column with nothing after it, no ORDER BY is
    // appended.
    if (order != q)
        result += QStringLiteral(" order by ") + q + direction;
    return result;
}

} // namespace karve::search
