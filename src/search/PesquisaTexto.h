#pragma once

#include <QString>
#include <QStringList>

namespace karve::search {

// The query texts of the search dialogs, apart from the windows: the wrapped
// layout with its marker lines, the search predicate and clause, and the
// re-sorting of the first generation. Typed text only ever becomes one SQL
// character literal and a column name one quoted identifier.
class PesquisaTexto {
public:
    enum class Caso { Maiusculas, Minusculas, Identico };

    // The operators of the current dialogs, in list order.
    static QStringList operadores();
    // The second generation's order ("Contendo" first).
    static QStringList operadoresGeracao2();

    // "SELECT * FROM (", the statement, ")", both markers and, when given, the
    // initial ORDER BY on the quoted column.
    static QStringList layout(const QString& sql, const QString& orderField);
    // The report dialog's bare statement.
    static QStringList layoutRelatorio(const QString& sql);

    // The text that follows the column expression: LIKE or a comparison with
    // the trimmed value as one literal.
    static QString predicado(const QString& operador, const QString& valor);
    // Only a to z change case; accented letters stay as typed.
    static QString upperAscii(const QString& text);
    static QString lowerAscii(const QString& text);
    // "WHERE " + column expression + " " + predicate.
    static QString clausulaWhere(const QString& coluna, const QString& operador,
                                 const QString& texto, Caso caso);
    // Replaces the clause between the markers by a new one.
    static void aplicarWhere(QStringList& lines, const QString& coluna, const QString& operador,
                             const QString& texto, Caso caso);
    // The report dialog's active/inactive continuation line.
    static QString filtroAtivo(const QString& nomeCampoAtivo, bool ativos, bool inativos);

    // First generation: the pattern given to the WordSearch parameter
    // (0 contents, 1 starts with, 2 ends with).
    static QString padraoGeracao1(const QString& texto, int modo);
    // First generation: the text after a title click on the column, ascending
    // and descending alternating.
    static QString ordenarPorTitulo(const QStringList& lines, const QString& coluna);
};

} // namespace karve::search
