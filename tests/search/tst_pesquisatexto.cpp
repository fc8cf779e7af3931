/*
 * Table-driven tests of the static SQL text builders in PesquisaTexto, run without any application
 * object. predicado turns an operator name and a value into a quoted predicate, and clausulaWhere
 * puts a quoted, case-folded column in front of it. layout builds the statement lines around WHERE
 * and ORDER BY marker comments, and aplicarWhere fills in the WHERE part. filtroAtivo makes the
 * active-flag filter, padraoGeracao1 makes LIKE patterns for a numeric mode, and ordenarPorTitulo
 * switches a caller's statement between ascending and descending order.
 */
#include "PesquisaTexto.h"

#include <QTest>

using karve::search::PesquisaTexto;
using Caso = PesquisaTexto::Caso;

class TstPesquisaTexto : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void predicado_data() {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("predicado");
        // Contendo, Iniciado and Finalizado become LIKE with the value wrapped as %v%, v% and %v.
        // Any other operator is written as given.
        QTest::newRow("contains") << "Contendo"
                                  << "ab"
                                  << "LIKE '%ab%' ";
        QTest::newRow("starts") << "Iniciado"
                                << "ab"
                                << "LIKE 'ab%' ";
        QTest::newRow("ends") << "Finalizado"
                              << "ab"
                              << "LIKE '%ab' ";
        QTest::newRow("comparison") << ">="
                                    << "10"
                                    << ">= '10' ";
        // The value is trimmed, including the tab and newline, before it is quoted.
        QTest::newRow("trimmed with controls") << "="
                                               << "\t x \n"
                                               << "= 'x' ";
        // A single quote is doubled. The next row shows that a value built to close the literal
        // stays inside one literal.
        QTest::newRow("quote doubled") << "="
                                       << "O'Neil"
                                       << "= 'O''Neil' ";
        QTest::newRow("quote cannot end the literal") << "Contendo"
                                                      << "x' or '1'='1"
                                                      << "LIKE '%x'' or ''1''=''1%' ";
        QTest::newRow("empty contains") << "Contendo"
                                        << ""
                                        << "LIKE '%%' ";
        // % and _ in the value are left as they are, so they act as LIKE wildcards.
        QTest::newRow("wildcards pass") << "Iniciado"
                                        << "a_%"
                                        << "LIKE 'a_%%' ";
        // An unknown or empty operator still gives a leading space and the quoted value.
        QTest::newRow("unknown operator") << ""
                                          << "v"
                                          << " 'v' ";
    }
    // Every expected predicate ends with one space, so callers can append further text directly.
    void predicado() {
        QFETCH(QString, operador);
        QFETCH(QString, valor);
        QFETCH(QString, predicado);
        QCOMPARE(PesquisaTexto::predicado(operador, valor), predicado);
    }

    // Maiusculas wraps the column in Upper and uppercases the text, Minusculas uses Lower, and
    // Identico keeps both as typed. The column is double-quoted, with any inner double quote
    // doubled.
    void clause_data() {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("clausula");
        QTest::newRow("upper, accented name")
            << QString("Descrição") << int(Caso::Maiusculas) << "abc"
            << QString("WHERE Upper(\"Descrição\") LIKE 'ABC%' ");
        // Uppercasing leaves ç and ã unchanged, giving AçãO.
        QTest::newRow("upper leaves accents") << "Nome" << int(Caso::Maiusculas) << QString("ação")
                                              << QString("WHERE Upper(\"Nome\") LIKE 'AçãO%' ");
        QTest::newRow("lower") << "Nome" << int(Caso::Minusculas) << "AbC"
                               << "WHERE Lower(\"Nome\") LIKE 'abc%' ";
        QTest::newRow("as typed") << "Nome" << int(Caso::Identico) << "AbC"
                                  << "WHERE \"Nome\" LIKE 'AbC%' ";
        QTest::newRow("quote in column name") << "a\"b" << int(Caso::Identico) << "x"
                                              << "WHERE \"a\"\"b\" LIKE 'x%' ";
    }
    void clause() {
        QFETCH(QString, coluna);
        QFETCH(int, caso);
        QFETCH(QString, texto);
        QFETCH(QString, clausula);
        QCOMPARE(PesquisaTexto::clausulaWhere(coluna, QStringLiteral("Iniciado"), texto,
                                              static_cast<Caso>(caso)),
                 clausula);
    }

    // layout trims the order column to "Código", and an empty order column drops the ORDER BY
    // line, leaving 5 lines. Calling aplicarWhere a second time replaces the WHERE line instead of
    // adding another.
    void layoutAndSearchAndSort() {
        QStringList lines = PesquisaTexto::layout(QStringLiteral("select 1 a from dual"),
                                                  QStringLiteral(" Código "));
        const QStringList start{
            "SELECT * FROM (",      "select 1 a from dual",    ")",
            "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"Código\""};
        QCOMPARE(lines, start);
        QCOMPARE(PesquisaTexto::layout(QStringLiteral("s"), QString()).size(), 5);

        PesquisaTexto::aplicarWhere(lines, QStringLiteral("A"), QStringLiteral("="),
                                    QStringLiteral("1"), Caso::Identico);
        PesquisaTexto::aplicarWhere(lines, QStringLiteral("A"), QStringLiteral("="),
                                    QStringLiteral("2"), Caso::Identico);
        const QStringList searched{
            "SELECT * FROM (",      "select 1 a from dual", ")",
            "/* Clausula WHERE */", "WHERE \"A\" = '2' ",   "/* Clausula ORDER BY */",
            "ORDER BY \"Código\""};
        QCOMPARE(lines, searched); // the order survives, the clause is replaced
    }

    // The column name is uppercased. Active only gives = 1, inactive only gives = 0, and both give
    // an empty string.
    void activeFilter() {
        QCOMPARE(PesquisaTexto::filtroAtivo("ATIVO", true, false), QString(" AND \"ATIVO\" = 1 "));
        QCOMPARE(PesquisaTexto::filtroAtivo("ativo", false, true), QString(" AND \"ATIVO\" = 0 "));
        QCOMPARE(PesquisaTexto::filtroAtivo("ATIVO", true, true), QString());
    }

    // modo 0 means contains, 1 starts with and 2 ends with. The text is trimmed and uppercased,
    // and empty text gives %% for contains but a single % otherwise.
    void firstGenerationPattern_data() {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("padrao");
        QTest::newRow("contents empty") << 0 << ""
                                        << "%%";
        QTest::newRow("starts empty") << 1 << ""
                                      << "%";
        QTest::newRow("ends empty") << 2 << ""
                                    << "%";
        QTest::newRow("contents") << 0 << " ab "
                                  << "%AB%";
        QTest::newRow("starts") << 1 << "ab"
                                << "AB%";
        QTest::newRow("ends") << 2 << "ab"
                              << "%AB";
    }
    void firstGenerationPattern() {
        QFETCH(int, modo);
        QFETCH(QString, texto);
        QFETCH(QString, padrao);
        QCOMPARE(PesquisaTexto::padraoGeracao1(texto, modo), padrao);
    }

    // The caller's lines are joined with CRLF and a space, and the order clause is appended with a
    // marker comment. On the next call that marker turns ASC into DESC, and on the call after that
    // back into ASC.
    void firstGenerationSortAlternates() {
        const QStringList caller{"select nome from t", "where ativo = :WordSearch"};
        const QString asc = PesquisaTexto::ordenarPorTitulo(caller, QStringLiteral("NOME"));
        QCOMPARE(asc, QString("select nome from t\r\n where ativo = :WordSearch order by \"NOME\" "
                              "ASC /* ORDER ASC */"));
        const QString desc = PesquisaTexto::ordenarPorTitulo({asc}, QStringLiteral("NOME"));
        // The filter is kept (blanks may pile up in front of it, which the server ignores).
        QCOMPARE(desc.simplified(), QString("select nome from t where ativo = :WordSearch order by "
                                            "\"NOME\" DESC /* ORDER DESC */"));
        const QString again = PesquisaTexto::ordenarPorTitulo({desc}, QStringLiteral("NOME"));
        QVERIFY(again.endsWith(QStringLiteral("order by \"NOME\" ASC /* ORDER ASC */")));
    }

    // The caller's own ORDER BY on the column is removed first, leaving a trailing space, and the
    // following call adds ASC.
    void firstGenerationSortRemovesCallersOwnOrder() {
        const QStringList caller{"select nome from t order by \"NOME\""};
        const QString removed = PesquisaTexto::ordenarPorTitulo(caller, QStringLiteral("NOME"));
        QCOMPARE(removed, QString("select nome from t "));
        const QString asc = PesquisaTexto::ordenarPorTitulo({removed}, QStringLiteral("NOME"));
        QVERIFY(asc.endsWith(QStringLiteral("order by \"NOME\" ASC /* ORDER ASC */")));
    }
};

QTEST_APPLESS_MAIN(TstPesquisaTexto)
#include "tst_pesquisatexto.moc"
