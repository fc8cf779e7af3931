#include "OracleDialectAdapter.h"

#include "Exception.h"
#include "SqlQuote.h"
#include "SqlTokenizer.h"

#include <QHash>
#include <QSet>

namespace karve::db {

namespace {

using Tokens = QList<SqlToken>;

// Schemas whose three-part names without parentheses are routine calls.
const QSet<QString>& routineSchemas() {
    static const QSet<QString> s{QStringLiteral("karve"),     QStringLiteral("karve_fis"),
                                 QStringLiteral("karve_mat"), QStringLiteral("karve_ven"),
                                 QStringLiteral("karve_fin"), QStringLiteral("karve_ger")};
    return s;
}

// Words that end a FROM list.
const QSet<QString>& fromEnders() {
    static const QSet<QString> s{
        QStringLiteral("WHERE"),  QStringLiteral("GROUP"),     QStringLiteral("ORDER"),
        QStringLiteral("HAVING"), QStringLiteral("UNION"),     QStringLiteral("MINUS"),
        QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("CONNECT"),
        QStringLiteral("START"),  QStringLiteral("ON"),        QStringLiteral("USING"),
        QStringLiteral("FOR"),    QStringLiteral("RETURNING"), QStringLiteral("WINDOW"),
        QStringLiteral("LIMIT"),  QStringLiteral("SET"),       QStringLiteral("SELECT"),
        QStringLiteral("VALUES"), QStringLiteral("JOIN"),      QStringLiteral("INNER"),
        QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),     QStringLiteral("FULL"),
        QStringLiteral("CROSS"),  QStringLiteral("NATURAL"),   QStringLiteral("OUTER"),
        QStringLiteral("MODEL"),  QStringLiteral("PIVOT"),     QStringLiteral("UNPIVOT")};
    return s;
}

// Words that never stand for a value, so they bound an operand of '/'.
const QSet<QString>& nonOperandWords() {
    static const QSet<QString> s{
        QStringLiteral("SELECT"),  QStringLiteral("FROM"),      QStringLiteral("WHERE"),
        QStringLiteral("AND"),     QStringLiteral("OR"),        QStringLiteral("NOT"),
        QStringLiteral("THEN"),    QStringLiteral("ELSE"),      QStringLiteral("WHEN"),
        QStringLiteral("CASE"),    QStringLiteral("END"),       QStringLiteral("ON"),
        QStringLiteral("BY"),      QStringLiteral("HAVING"),    QStringLiteral("IN"),
        QStringLiteral("IS"),      QStringLiteral("LIKE"),      QStringLiteral("BETWEEN"),
        QStringLiteral("AS"),      QStringLiteral("DISTINCT"),  QStringLiteral("ALL"),
        QStringLiteral("UNION"),   QStringLiteral("INTERSECT"), QStringLiteral("MINUS"),
        QStringLiteral("EXCEPT"),  QStringLiteral("SET"),       QStringLiteral("VALUES"),
        QStringLiteral("INTO"),    QStringLiteral("EXISTS"),    QStringLiteral("ESCAPE"),
        QStringLiteral("JOIN"),    QStringLiteral("GROUP"),     QStringLiteral("ORDER"),
        QStringLiteral("ASC"),     QStringLiteral("DESC"),      QStringLiteral("PRIOR"),
        QStringLiteral("CONNECT"), QStringLiteral("START"),     QStringLiteral("WITH"),
        QStringLiteral("RETURN"),  QStringLiteral("ANY"),       QStringLiteral("SOME"),
        QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),     QStringLiteral("INNER"),
        QStringLiteral("OUTER"),   QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("USING"),   QStringLiteral("DELETE"),    QStringLiteral("UPDATE"),
        QStringLiteral("INSERT"),  QStringLiteral("OVER")};
    return s;
}

QString upperWord(const SqlToken& t) {
    return t.kind == SqlTokenKind::Identifier ? t.text.toUpper() : QString();
}

// Tokens of a piece of SQL made up by a rewrite.
Tokens lex(const QString& text) {
    Tokens t = SqlTokenizer::tokenize(text);
    t.removeLast();
    for (SqlToken& tok : t)
        tok.position = -1;
    return t;
}

int nextSig(const Tokens& t, int i) {
    ++i;
    while (i < t.size() && isTrivia(t.at(i)))
        ++i;
    return i;
}

int prevSig(const Tokens& t, int i) {
    --i;
    while (i >= 0 && isTrivia(t.at(i)))
        --i;
    return i;
}

int firstSig(const Tokens& t) {
    return nextSig(t, -1);
}

// A dotted name written without blanks ("a", "a.b", "a.b.c"); returns the index
// of its last token, or -1 when t[i] does not start one.
int readChain(const Tokens& t, int i, QStringList* parts) {
    if (i >= t.size() || !isName(t.at(i)))
        return -1;
    parts->clear();
    parts->append(unquote(t.at(i)));
    int e = i;
    while (e + 2 < t.size() && isPunct(t.at(e + 1), '.') && isName(t.at(e + 2))) {
        parts->append(unquote(t.at(e + 2)));
        e += 2;
    }
    return e;
}

QString routineName(const QStringList& parts) {
    return SqlQuote::identifier(parts.join(QLatin1Char('.')).toLower());
}

// Index of the ')' closing the '(' at i, or -1.
int matchClose(const Tokens& t, int i, int end) {
    int depth = 0;
    for (int j = i; j < end; ++j) {
        if (isPunct(t.at(j), '('))
            ++depth;
        else if (isPunct(t.at(j), ')') && --depth == 0)
            return j;
    }
    return -1;
}

// One copy of the list, however long the replacement.
void replaceRange(Tokens& t, int first, int last, const Tokens& with) {
    Tokens out;
    out.reserve(t.size() - (last - first + 1) + with.size());
    out.append(t.mid(0, first));
    out.append(with);
    out.append(t.mid(last + 1));
    t = std::move(out);
}

// For each '(' the index of its ')', else -1; one pass over the statement.
QList<int> closingParens(const Tokens& t) {
    QList<int> close(t.size(), -1);
    QList<int> open;
    for (int i = 0; i < t.size(); ++i) {
        if (isPunct(t.at(i), '(')) {
            open.append(i);
        } else if (isPunct(t.at(i), ')') && !open.isEmpty()) {
            close[open.last()] = i;
            open.removeLast();
        }
    }
    return close;
}

Tokens trimmedTokens(const Tokens& t) {
    int b = 0;
    int e = t.size();
    while (b < e && isTrivia(t.at(b)))
        ++b;
    while (e > b && isTrivia(t.at(e - 1)))
        --e;
    return t.mid(b, e - b);
}

// ---- statement passes ----------------------------------------------------

// The host's server treats the empty text as null.
void emptyStringsToNull(Tokens& t) {
    for (SqlToken& tok : t) {
        if (tok.kind == SqlTokenKind::String && tok.text == QLatin1String("''"))
            tok = SqlToken{SqlTokenKind::Identifier, QStringLiteral("NULL"), tok.position};
    }
}

// Oracle allows "DELETE t WHERE ..."; SQLite wants the FROM.
void deleteWithoutFrom(Tokens& t) {
    const int f = firstSig(t);
    if (f >= t.size() || !isWord(t.at(f), "DELETE"))
        return;
    const int n = nextSig(t, f);
    if (n < t.size() && !isWord(t.at(n), "FROM"))
        replaceRange(t, n, n - 1, lex(QStringLiteral("FROM ")));
}

// table(schema.pkg.function(args)) becomes SQLite's table-valued function
// call; written into a new list, the arguments read on for calls inside them.
void tableFunctions(Tokens& t) {
    Tokens out;
    out.reserve(t.size());
    // Where the closing parenthesis of a table(...) being rewritten starts
    // and ends: dropped when reached, innermost last.
    QList<std::pair<int, int>> drops;
    for (int i = 0; i < t.size(); ++i) {
        if (!drops.isEmpty() && i == drops.last().first) {
            i = drops.last().second;
            drops.removeLast();
            continue;
        }
        if (!isWord(t.at(i), "TABLE") || (i > 0 && isPunct(t.at(i - 1), '.'))) {
            out.append(t.at(i));
            continue;
        }
        const int open = nextSig(t, i);
        const int close =
            open < t.size() && isPunct(t.at(open), '(') ? matchClose(t, open, t.size()) : -1;
        const int head = open < t.size() ? nextSig(t, open) : t.size();
        QStringList parts;
        const int chainEnd = close < 0 ? -1 : readChain(t, head, &parts);
        const int argsOpen = chainEnd < 0 ? close : nextSig(t, chainEnd);
        const int argsClose = chainEnd >= 0 && argsOpen < close && isPunct(t.at(argsOpen), '(')
                                  ? matchClose(t, argsOpen, close)
                                  : -1;
        if (argsClose < 0 || nextSig(t, argsClose) != close) {
            out.append(t.at(i));
            continue;
        }
        out.append(lex(routineName(parts)));
        drops.append({argsClose + 1, close});
        i = argsOpen - 1;
    }
    t = std::move(out);
}

// dual (or schema.dual) in a FROM list becomes a one-row subquery; written
// into a new list, so that a long chain of selects from dual stays linear.
void dualTables(Tokens& t) {
    Tokens out;
    out.reserve(t.size());
    QList<bool> inFrom{false};
    bool expectTable = false;
    for (int i = 0; i < t.size(); ++i) {
        const SqlToken& tok = t.at(i);
        if (isTrivia(tok)) {
            out.append(tok);
            continue;
        }
        if (expectTable) {
            expectTable = false;
            QStringList parts;
            const int e = readChain(t, i, &parts);
            if (e >= 0 && parts.size() <= 2 &&
                parts.last().compare(QLatin1String("dual"), Qt::CaseInsensitive) == 0 &&
                t.at(e).kind == SqlTokenKind::Identifier) {
                const int a = nextSig(t, e);
                const bool hasAlias = a < t.size() && t.at(a).kind == SqlTokenKind::Identifier &&
                                      !fromEnders().contains(upperWord(t.at(a))) &&
                                      !nonOperandWords().contains(upperWord(t.at(a)));
                out.append(lex(hasAlias ? QStringLiteral("(SELECT 'X' AS DUMMY)")
                                        : QStringLiteral("(SELECT 'X' AS DUMMY) dual")));
                i = e;
                continue;
            }
        }
        out.append(tok);
        if (isPunct(tok, '(')) {
            inFrom.append(false);
        } else if (isPunct(tok, ')')) {
            if (inFrom.size() > 1)
                inFrom.removeLast();
        } else if (isWord(tok, "FROM") || isWord(tok, "JOIN")) {
            inFrom.last() = true;
            expectTable = true;
        } else if (isPunct(tok, ',') && inFrom.last()) {
            expectTable = true;
        } else if (fromEnders().contains(upperWord(tok))) {
            inFrom.last() = false;
        }
    }
    t = std::move(out);
}

// Tables whose rows belong to the session that writes them. On SQLite each
// connection keeps them in its own temp schema; PostgreSQL keeps them in the
// session's temporary table, where rows arrive as text through a temporary
// view that converts them.
const QSet<QString>& sessionTables() {
    static const QSet<QString> s{QStringLiteral("karve.clausula_in")};
    return s;
}

void sessionTableNames(Tokens& t, OracleDialectAdapter::Target target) {
    const bool postgres = target != OracleDialectAdapter::Target::Sqlite;
    for (int i = 0; i + 2 < t.size(); ++i) {
        if (!isName(t.at(i)) || (i > 0 && isPunct(t.at(i - 1), '.')))
            continue;
        QStringList parts;
        const int e = readChain(t, i, &parts);
        if (parts.size() == 2 && sessionTables().contains(parts.join(QLatin1Char('.')).toLower()) &&
            !(e + 1 < t.size() && isPunct(t.at(e + 1), '.'))) {
            t[i] = SqlToken{SqlTokenKind::Identifier,
                            postgres ? QStringLiteral("pg_temp") : QStringLiteral("temp"),
                            t.at(i).position};
            const int p = prevSig(t, i);
            if (postgres && p >= 0 && isWord(t.at(p), "INTO"))
                t[e] = SqlToken{SqlTokenKind::Identifier,
                                unquote(t.at(e)).toLower() + QStringLiteral("_entrada"),
                                t.at(e).position};
        }
        i = e;
    }
}

// Schema-qualified routines, DATE literals, SYSDATE, USER and MINUS; written into a new list
// so that many of them cost no more than a few.
void namesAndPseudoColumns(Tokens& t) {
    Tokens out;
    out.reserve(t.size());
    for (int i = 0; i < t.size(); ++i) {
        if (!isName(t.at(i)) || (i > 0 && isPunct(t.at(i - 1), '.'))) {
            out.append(t.at(i));
            continue;
        }
        QStringList parts;
        const int e = readChain(t, i, &parts);
        const int n = nextSig(t, e);
        const bool callFollows = n < t.size() && isPunct(t.at(n), '(');
        if (parts.size() >= 2) {
            const int p = prevSig(t, i);
            // A table's column list follows its name after INTO and TABLE.
            const bool intoTable = p >= 0 && (isWord(t.at(p), "INTO") || isWord(t.at(p), "TABLE"));
            if (callFollows && !intoTable)
                out.append(lex(routineName(parts)));
            else if (!callFollows && parts.size() == 3 &&
                     routineSchemas().contains(parts.first().toLower()))
                out.append(lex(routineName(parts) + QStringLiteral("()")));
            else
                out.append(t.mid(i, e - i + 1));
            i = e;
            continue;
        }
        const SqlToken& tok = t.at(i);
        if (isWord(tok, "DATE") && n < t.size() && t.at(n).kind == SqlTokenKind::String &&
            t.at(n).text.startsWith(QLatin1Char('\''))) {
            // A date literal is written year-month-day.
            out.append(
                lex(QStringLiteral("to_date(") + t.at(n).text + QStringLiteral(", 'yyyy-mm-dd')")));
            i = n;
        } else if (tok.kind == SqlTokenKind::Identifier && isWord(tok, "SYSDATE") && !callFollows) {
            out.append(lex(QStringLiteral("\"sysdate\"()")));
        } else if (tok.kind == SqlTokenKind::Identifier && isWord(tok, "USER") && !callFollows) {
            const int p = prevSig(t, i);
            if (p < 0 || !isWord(t.at(p), "AS"))
                out.append(lex(QStringLiteral("\"user\"()")));
            else
                out.append(tok);
        } else if (tok.kind == SqlTokenKind::Identifier && isWord(tok, "MINUS") && n < t.size() &&
                   (isWord(t.at(n), "SELECT") || isPunct(t.at(n), '('))) {
            out.append(SqlToken{tok.kind, QStringLiteral("EXCEPT"), tok.position});
        } else {
            out.append(tok);
        }
    }
    t = std::move(out);
}

// ---- PostgreSQL: stock routines answered by one join per day --------------

// Host routines whose server also answers every key of one day at once. A
// select list that calls them once per row of its FROM list, on a day that
// does not depend on the row, joins that answer instead: one read of the
// movements per day rather than one function call per row and routine.
struct RoutineSet {
    const char* routine; // the call's name (after the names pass)
    const char* set;     // the server function of the day that answers every key
    int day;             // the day's argument
    int arguments;
};

const RoutineSet kRoutineSets[] = {
    {"karve_mat.saldo_anterior", "karve_mat.saldos_anteriores", 2, 3},
    {"karve_mat.estoque_atual_almoxarifado", "karve_mat.saldos_anteriores", 2, 3},
    {"karve_mat.custo_medio", "karve_mat.custos_medios", 1, 3},
    {"karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual",
     "karve_mat.pkg_saldo_estoque.saldos_estoque_atual", 3, 4},
};

// The set function's key columns in the order of the routine's arguments
// (the day left out), as the server's definitions list them.
QStringList setKeys(const RoutineSet& r) {
    if (QLatin1String(r.set) == QLatin1String("karve_mat.custos_medios"))
        return {QStringLiteral("material"), QStringLiteral("empresa")};
    if (r.arguments == 4)
        return {QStringLiteral("empresa"), QStringLiteral("almoxarifado"),
                QStringLiteral("material")};
    return {QStringLiteral("material"), QStringLiteral("almoxarifado")};
}

const RoutineSet* routineSet(const SqlToken& tok) {
    if (tok.kind != SqlTokenKind::QuotedIdentifier)
        return nullptr;
    const QString name = unquote(tok);
    for (const RoutineSet& r : kRoutineSets)
        if (name == QLatin1String(r.routine))
            return &r;
    return nullptr;
}

// Index of the '(' that the ')' at i closes, or -1.
int matchOpen(const Tokens& t, int i) {
    int depth = 0;
    for (int j = i; j >= 0; --j) {
        if (isPunct(t.at(j), ')'))
            ++depth;
        else if (isPunct(t.at(j), '(') && --depth == 0)
            return j;
    }
    return -1;
}

// The arguments between the parentheses at open and close, blanks trimmed.
QList<Tokens> callArguments(const Tokens& t, int open, int close) {
    QList<Tokens> out;
    int start = open + 1;
    for (int j = open + 1; j <= close; ++j) {
        if (isPunct(t.at(j), '(')) {
            j = matchClose(t, j, close);
            if (j < 0)
                return {};
        } else if (j == close || isPunct(t.at(j), ',')) {
            out.append(trimmedTokens(t.mid(start, j - start)));
            start = j + 1;
        }
    }
    return out;
}

// A qualified column ("e.codigo_material"): the same value on every row it is joined with.
bool isQualifiedColumn(const Tokens& arg) {
    QStringList parts;
    return !arg.isEmpty() && readChain(arg, 0, &parts) == arg.size() - 1 && parts.size() >= 2;
}

// Parameters, literals and arithmetic on them: the same day for every row.
bool isRowFree(const Tokens& arg) {
    static const QSet<QString> functions{QStringLiteral("TRUNC"),   QStringLiteral("ROUND"),
                                         QStringLiteral("NVL"),     QStringLiteral("TO_DATE"),
                                         QStringLiteral("FLOOR"),   QStringLiteral("ADD_MONTHS"),
                                         QStringLiteral("LAST_DAY")};
    if (arg.isEmpty())
        return false;
    for (int j = 0; j < arg.size(); ++j) {
        const SqlToken& tok = arg.at(j);
        switch (tok.kind) {
        case SqlTokenKind::Whitespace:
        case SqlTokenKind::Comment:
        case SqlTokenKind::Number:
        case SqlTokenKind::String:
        case SqlTokenKind::Parameter:
            break;
        case SqlTokenKind::Operator:
            if (tok.text != QLatin1String("+") && tok.text != QLatin1String("-") &&
                tok.text != QLatin1String("||"))
                return false;
            break;
        case SqlTokenKind::Punctuation:
            if (!isPunct(tok, '(') && !isPunct(tok, ')') && !isPunct(tok, ','))
                return false;
            break;
        case SqlTokenKind::Identifier: {
            const int n = nextSig(arg, j);
            if (!functions.contains(upperWord(tok)) || n >= arg.size() || !isPunct(arg.at(n), '('))
                return false;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

QString text(const Tokens& t) {
    QString s;
    for (const SqlToken& tok : t)
        s += tok.text;
    return s;
}

// Where a select list's FROM clause lies.
struct SelectBlock {
    int select = -1;
    int from = -1;
    int fromEnd = -1; // the token the join goes before (t.size() at the end)
};

// The SELECT whose select list holds position at, with its FROM clause; false
// when at is elsewhere or the block is not one a join may be added to
// ("*", FROM items separated by commas, and grouped unless allowed).
bool selectBlockOf(const Tokens& t, int at, SelectBlock* b, bool groupedToo = false) {
    static const QSet<QString> notSelectList{
        QStringLiteral("FROM"),   QStringLiteral("WHERE"),     QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("ON"),        QStringLiteral("BY"),
        QStringLiteral("UNION"),  QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
        QStringLiteral("MINUS"),  QStringLiteral("SET"),       QStringLiteral("VALUES"),
        QStringLiteral("USING"),  QStringLiteral("RETURNING"), QStringLiteral("CONNECT"),
        QStringLiteral("START")};
    static const QSet<QString> clauseEnders{
        QStringLiteral("WHERE"),  QStringLiteral("GROUP"),   QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),  QStringLiteral("UNION"),   QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("MINUS"),   QStringLiteral("WINDOW"),
        QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"),  QStringLiteral("FETCH"),
        QStringLiteral("FOR"),    QStringLiteral("CONNECT"), QStringLiteral("START")};
    int j = at - 1;
    for (; j >= 0; --j) {
        const SqlToken& tok = t.at(j);
        if (isPunct(tok, ')')) {
            j = matchOpen(t, j);
            if (j < 0)
                return false;
        } else if (isWord(tok, "SELECT")) {
            break;
        } else if (notSelectList.contains(upperWord(tok)) || isPunct(tok, ';')) {
            return false;
        }
    }
    if (j < 0)
        return false;
    b->select = j;
    for (int k = j + 1; k < t.size(); ++k) {
        const SqlToken& tok = t.at(k);
        if (isPunct(tok, '(')) {
            k = matchClose(t, k, t.size());
            if (k < 0)
                return false;
            continue;
        }
        if (isPunct(tok, ')') || isPunct(tok, ';')) {
            b->fromEnd = k;
            break;
        }
        if (b->from < 0) {
            const int p = prevSig(t, k);
            if (isOperator(tok, "*") && (isWord(t.at(p), "SELECT") || isWord(t.at(p), "DISTINCT") ||
                                         isPunct(t.at(p), ',') || isPunct(t.at(p), '.')))
                return false;
            if (isWord(tok, "FROM"))
                b->from = k;
            continue;
        }
        if (isPunct(tok, ','))
            return false;
        if (clauseEnders.contains(upperWord(tok))) {
            if (!groupedToo && (isWord(tok, "GROUP") || isWord(tok, "HAVING")))
                return false;
            b->fromEnd = k;
            break;
        }
    }
    if (b->fromEnd < 0)
        b->fromEnd = t.size();
    if (b->from < 0 || b->from > b->fromEnd || at > b->from)
        return false;
    // A grouped block further on still refuses the join.
    for (int k = b->fromEnd; k < t.size(); ++k) {
        const SqlToken& tok = t.at(k);
        if (isPunct(tok, '(')) {
            k = matchClose(t, k, t.size());
            if (k < 0)
                return false;
        } else if (isPunct(tok, ')') || isPunct(tok, ';') || isWord(tok, "UNION") ||
                   isWord(tok, "INTERSECT") || isWord(tok, "EXCEPT") || isWord(tok, "MINUS")) {
            break;
        } else if (!groupedToo && (isWord(tok, "GROUP") || isWord(tok, "HAVING"))) {
            return false;
        }
    }
    return true;
}

// True when every key names a table of the block's own FROM list, so the
// join reads the day's balances once for the block rather than once per
// row of an enclosing query.
bool keysFromBlock(const Tokens& t, const SelectBlock& b, const QList<Tokens>& args, int day) {
    QSet<QString> names;
    for (int k = b.from + 1; k < b.fromEnd; ++k) {
        if (isPunct(t.at(k), '(')) {
            k = matchClose(t, k, b.fromEnd);
            if (k < 0)
                return false;
        } else if (isName(t.at(k)) && !(k + 1 < b.fromEnd && isPunct(t.at(k + 1), '.'))) {
            names.insert(unquote(t.at(k)).toLower());
        }
    }
    for (int a = 0; a < args.size(); ++a) {
        QStringList parts;
        if (a != day && (readChain(args.at(a), 0, &parts) < 0 ||
                         !names.contains(parts.at(parts.size() - 2).toLower())))
            return false;
    }
    return true;
}

// Adds a join after the block's FROM list, apart from what precedes it.
void appendJoin(Tokens& t, const SelectBlock& b, const QString& join) {
    const bool apart = b.fromEnd > 0 && isTrivia(t.at(b.fromEnd - 1));
    replaceRange(t, b.fromEnd, b.fromEnd - 1, lex(apart ? join : QLatin1Char(' ') + join));
}

// One call a join may answer: the tokens its value replaces and what it asks.
struct RoutineCall {
    const RoutineSet* routine = nullptr;
    int first = -1;
    int last = -1;
    QString day;
    QStringList keys; // the key arguments in the routine's order
    SelectBlock block;
};

// The call whose routine name is at i, when a join may answer it: for the
// table function the range is the scalar subquery "(SELECT s.quantidade FROM
// <call> s)" around it.
bool routineCall(const Tokens& t, int i, RoutineCall* c) {
    const RoutineSet* r = routineSet(t.at(i));
    if (!r)
        return false;
    const int open = nextSig(t, i);
    if (open >= t.size() || !isPunct(t.at(open), '('))
        return false;
    const int close = matchClose(t, open, t.size());
    if (close < 0)
        return false;
    const QList<Tokens> args = callArguments(t, open, close);
    if (args.size() != r->arguments || !isRowFree(args.at(r->day)))
        return false;
    for (int a = 0; a < args.size(); ++a)
        if (a != r->day && !isQualifiedColumn(args.at(a)))
            return false;
    int first = i;
    int last = close;
    if (r->arguments == 4) {
        const int from = prevSig(t, i);
        const int column = from >= 0 ? prevSig(t, from) : -1;
        QStringList parts;
        int chain = column;
        while (chain > 1 && isPunct(t.at(chain - 1), '.') && isName(t.at(chain - 2)))
            chain -= 2;
        const int select = chain >= 0 ? prevSig(t, chain) : -1;
        const int paren = select >= 0 ? prevSig(t, select) : -1;
        int alias = nextSig(t, close);
        if (alias < t.size() && isWord(t.at(alias), "AS"))
            alias = nextSig(t, alias);
        const int end = alias < t.size() ? nextSig(t, alias) : t.size();
        if (paren < 0 || !isPunct(t.at(paren), '(') || !isWord(t.at(select), "SELECT") ||
            !isWord(t.at(from), "FROM") || readChain(t, chain, &parts) != column ||
            parts.last().compare(QLatin1String("quantidade"), Qt::CaseInsensitive) != 0 ||
            (parts.size() == 2 && parts.first() != unquote(t.at(alias))) || parts.size() > 2 ||
            alias >= t.size() || !isName(t.at(alias)) || end >= t.size() ||
            !isPunct(t.at(end), ')'))
            return false;
        first = paren;
        last = end;
    }
    if (!selectBlockOf(t, first, &c->block) || !keysFromBlock(t, c->block, args, r->day))
        return false;
    c->routine = r;
    c->first = first;
    c->last = last;
    c->day = text(args.at(r->day));
    c->keys.clear();
    for (int a = 0; a < args.size(); ++a)
        if (a != r->day)
            c->keys << text(args.at(a));
    return true;
}

// The set functions answer two days in one read: a select list that asks
// for the same balances on two days (opening and closing) shares the join.
void routineJoins(Tokens& t) {
    QHash<int, QHash<QString, QString>> joined; // per SELECT: routine, keys, day -> column
    int count = 0;
    for (int i = 0; i < t.size(); ++i) {
        RoutineCall call;
        if (!routineCall(t, i, &call))
            continue;
        const QString set = QLatin1String(call.routine->set);
        const QString keys = set + QLatin1Char('|') + call.keys.join(QLatin1Char(','));
        QHash<QString, QString>& columns = joined[call.block.select];
        QString value = columns.value(keys + QLatin1Char('|') + call.day);
        if (value.isEmpty()) {
            QString second;
            for (int j = call.last + 1; j < call.block.from && second.isEmpty(); ++j) {
                RoutineCall other;
                if (routineCall(t, j, &other) && other.block.select == call.block.select &&
                    QLatin1String(other.routine->set) == set && other.keys == call.keys &&
                    other.day != call.day)
                    second = other.day;
            }
            const QString name = QStringLiteral("karve_junta_%1").arg(++count);
            const QString quoted = SqlQuote::identifier(name);
            const QStringList keyColumns = setKeys(*call.routine);
            QStringList names;
            QStringList on;
            for (int k = 0; k < keyColumns.size(); ++k) {
                names << SqlQuote::identifier(name + QLatin1Char('_') + keyColumns.at(k));
                on << quoted + QLatin1Char('.') + names.last() + QStringLiteral(" = ") +
                          call.keys.at(k);
            }
            const QString first = SqlQuote::identifier(name + QStringLiteral("_valor"));
            const QString other = SqlQuote::identifier(name + QStringLiteral("_outro_dia"));
            names << first << other;
            appendJoin(t, call.block,
                       QStringLiteral("LEFT JOIN %1(%2, %6) AS %3(%4) ON %5 ")
                           .arg(SqlQuote::identifier(set), call.day, quoted,
                                names.join(QStringLiteral(", ")), on.join(QStringLiteral(" AND ")),
                                second.isEmpty() ? QStringLiteral("NULL") : second));
            value = quoted + QLatin1Char('.') + first;
            columns.insert(keys + QLatin1Char('|') + call.day, value);
            if (!second.isEmpty())
                columns.insert(keys + QLatin1Char('|') + second, quoted + QLatin1Char('.') + other);
        }
        const Tokens replacement = lex(value);
        replaceRange(t, call.first, call.last, replacement);
        i = call.first + replacement.size() - 1;
    }
}

// ---- PostgreSQL: unit conversions answered by a join -----------------------

// quantidade_convertida(material, quantity, unit) multiplies the quantity by
// the material's factor for the unit (1 without one). Called per row, the
// server runs its lookup as a query of its own each time; a sum over the
// rows of a block joins the factors instead. The factor table's key is
// (material, unit), so the join finds at most one factor per row and the
// rows the sum adds stay the same.
constexpr const char* kConversion = "karve_mat.pkg_conta_corrente_estoque.quantidade_convertida";

void conversionJoins(Tokens& t) {
    int count = 0;
    for (int i = 0; i < t.size(); ++i) {
        const SqlToken& name = t.at(i);
        if (name.kind != SqlTokenKind::QuotedIdentifier ||
            unquote(name) != QLatin1String(kConversion))
            continue;
        const int open = nextSig(t, i);
        if (open >= t.size() || !isPunct(t.at(open), '('))
            continue;
        const int close = matchClose(t, open, t.size());
        const int sumOpen = prevSig(t, i);
        const int sum = sumOpen >= 0 ? prevSig(t, sumOpen) : -1;
        const int sumClose = close >= 0 ? nextSig(t, close) : t.size();
        // Only the whole argument of a SUM (or a part's sum): the factor is then read per row
        // even in a grouped block.
        if (close < 0 || sum < 0 || !isPunct(t.at(sumOpen), '(') ||
            !(isWord(t.at(sum), "SUM") || isWord(t.at(sum), "KARVE_SOMA_PARCIAL")) ||
            (sum > 0 && isPunct(t.at(sum - 1), '.')) || sumClose >= t.size() ||
            !isPunct(t.at(sumClose), ')'))
            continue;
        const QList<Tokens> args = callArguments(t, open, close);
        SelectBlock block;
        if (args.size() != 3 || !isQualifiedColumn(args.at(0)) || !isQualifiedColumn(args.at(2)) ||
            !selectBlockOf(t, i, &block, true) || !keysFromBlock(t, block, args, 1))
            continue;
        const QString quoted =
            SqlQuote::identifier(QStringLiteral("karve_conversao_%1").arg(++count));
        appendJoin(t, block,
                   QStringLiteral("LEFT JOIN karve_mat.conversao_unidade %1 ON "
                                  "%1.codigo_material = %2 AND %1.unidade = %3 ")
                       .arg(quoted, text(args.at(0)), text(args.at(2))));
        // The routine's argument is a double; so is the product.
        const Tokens value =
            lex(QStringLiteral("CAST(%1 AS double precision) * coalesce(%2.fator, 1)")
                    .arg(text(args.at(1)), quoted));
        replaceRange(t, i, close, value);
        i += value.size() - 1;
    }
}

// ---- PostgreSQL: number checks -----------------------------------------------

// The ')' of a call of the built-in `word` whose name is at i (not a
// qualified name's last part), or -1.
int builtInCall(const Tokens& t, int i, const char* word) {
    if (!isWord(t.at(i), word) || (i > 0 && isPunct(t.at(i - 1), '.')))
        return -1;
    const int open = nextSig(t, i);
    if (open >= t.size() || !isPunct(t.at(open), '('))
        return -1;
    return matchClose(t, open, t.size());
}

// "to_number(c) IS NOT NULL" on a column only asks whether the text is a number
// (to_number fails when it is not). Plain digits, the common case, are told
// by the pattern alone, without converting them; anything else still goes
// through to_number, errors included. Long digit strings too: converting
// them can overflow.
void numberChecks(Tokens& t) {
    Tokens out;
    out.reserve(t.size());
    for (int i = 0; i < t.size(); ++i) {
        out.append(t.at(i));
        const int open = nextSig(t, i);
        const int close = builtInCall(t, i, "TO_NUMBER");
        if (close < 0)
            continue;
        const int is = nextSig(t, close);
        const int notWord = is < t.size() ? nextSig(t, is) : t.size();
        const int null = notWord < t.size() ? nextSig(t, notWord) : t.size();
        if (null >= t.size() || !isWord(t.at(is), "IS") || !isWord(t.at(notWord), "NOT") ||
            !isWord(t.at(null), "NULL"))
            continue;
        const QList<Tokens> args = callArguments(t, open, close);
        if (args.size() != 1 || !isQualifiedColumn(args.at(0)))
            continue;
        const QString c = text(args.at(0));
        out.removeLast();
        // The to_number kept inside is not looked at again.
        out.append(lex(QStringLiteral("(%1 IS NOT NULL AND ((octet_length(%1) < 300 AND "
                                      "%1 ~ '^[0-9]+$') OR to_number(%1) IS NOT NULL))")
                           .arg(c)));
        i = null;
    }
    t = std::move(out);
}

// "x IN (SELECT c.numero FROM pg_temp.clausula_in c WHERE c.chave = 1)"
// becomes a semi-join estimated from the session table's statistics, which
// every list of the run shares: one long list makes another list's estimate
// fall to a row or so and the plan turns to nested loops over large
// aggregates. "x = ANY (ARRAY(...))" is estimated alike for any list, so the
// plan no longer depends on the lists' lengths; it reads its operand exactly
// as IN reads the sub-select, nulls included, and an empty list gives an
// empty array (false), never a null one. NOT IN stays: it is never a join,
// its hashed sub-select is estimated without the table's statistics, and
// "<> ALL" over an array compares each row with every value of the list.
// Only a sub-select of the session table alone is rewritten: anything else
// it names could tie it to the outer row, and the array would be built once
// per row.
bool isValueListSelect(const Tokens& t, int begin, int end) {
    static const QSet<QString> words{QStringLiteral("SELECT"), QStringLiteral("FROM"),
                                     QStringLiteral("WHERE"),  QStringLiteral("AND"),
                                     QStringLiteral("OR"),     QStringLiteral("NOT"),
                                     QStringLiteral("IS"),     QStringLiteral("NULL"),
                                     QStringLiteral("AS"),     QStringLiteral("DISTINCT")};
    static const QSet<QString> columns{QStringLiteral("chave"), QStringLiteral("numero"),
                                       QStringLiteral("data"), QStringLiteral("caracter")};
    int i = nextSig(t, begin - 1);
    if (i >= end || !isWord(t.at(i), "SELECT"))
        return false;
    int from = -1;
    for (int j = i; j < end; ++j)
        if (isWord(t.at(j), "FROM")) {
            from = j;
            break;
        }
    if (from < 0)
        return false;
    QStringList table;
    const int tableStart = nextSig(t, from);
    const int tableEnd = tableStart < end ? readChain(t, tableStart, &table) : -1;
    if (tableEnd < 0 || tableEnd >= end ||
        table.join(QLatin1Char('.')).toLower() != QLatin1String("pg_temp.clausula_in"))
        return false;
    QString alias;
    int k = nextSig(t, tableEnd);
    if (k < end && isWord(t.at(k), "AS"))
        k = nextSig(t, k);
    if (k < end && isName(t.at(k)) && !words.contains(upperWord(t.at(k))))
        alias = unquote(t.at(k)).toLower();
    int columnsInList = 0;
    for (int j = i; j < end; ++j) {
        if (j >= tableStart && j <= tableEnd)
            continue;
        const SqlToken& tok = t.at(j);
        switch (tok.kind) {
        case SqlTokenKind::Whitespace:
        case SqlTokenKind::Comment:
        case SqlTokenKind::Number:
        case SqlTokenKind::String:
        case SqlTokenKind::Parameter:
        case SqlTokenKind::Operator:
            break;
        case SqlTokenKind::Punctuation:
            if (!isPunct(tok, '.'))
                return false;
            break;
        case SqlTokenKind::Identifier:
        case SqlTokenKind::QuotedIdentifier: {
            if (tok.kind == SqlTokenKind::Identifier && words.contains(upperWord(tok)))
                break;
            QStringList parts;
            const int e = readChain(t, j, &parts);
            if (e < 0 || e >= end)
                return false;
            const bool own =
                (parts.size() == 1 && (columns.contains(parts.at(0).toLower()) ||
                                       (!alias.isEmpty() && parts.at(0).toLower() == alias))) ||
                (parts.size() == 2 && !alias.isEmpty() && parts.at(0).toLower() == alias &&
                 columns.contains(parts.at(1).toLower()));
            if (!own)
                return false;
            if (j < from && parts.size() >= 1)
                ++columnsInList;
            j = e;
            break;
        }
        default:
            return false;
        }
    }
    return columnsInList == 1;
}

void valueListArrays(Tokens& t) {
    Tokens out;
    out.reserve(t.size());
    const QList<int> close = closingParens(t);
    for (int i = 0; i < t.size(); ++i) {
        const int open = isWord(t.at(i), "IN") ? nextSig(t, i) : t.size();
        if (open >= t.size() || !isPunct(t.at(open), '(') || close.at(open) < 0 ||
            !isValueListSelect(t, open + 1, close.at(open))) {
            out.append(t.at(i));
            continue;
        }
        int last = out.size() - 1;
        while (last >= 0 && isTrivia(out.at(last)))
            --last;
        if (last >= 0 && isWord(out.at(last), "NOT")) {
            out.append(t.at(i));
            continue;
        }
        out.append(lex(QStringLiteral("= ANY (ARRAY(")));
        out.append(t.mid(open + 1, close.at(open) - open - 1));
        out.append(lex(QStringLiteral("))")));
        i = close.at(open);
    }
    t = std::move(out);
}

// The host's greatest and least are null when any argument is; the server's
// own skip nulls. Each argument is evaluated once, as on the host: they are
// gathered in an array and the answer taken from it. Inner calls come first
// (the list is walked from its end), so each call's arguments are final.
void greatestLeastNulls(Tokens& t) {
    for (int i = t.size() - 1; i >= 0; --i) {
        const bool greatest = isWord(t.at(i), "GREATEST");
        if ((!greatest && !isWord(t.at(i), "LEAST")) || (i > 0 && isPunct(t.at(i - 1), '.')))
            continue;
        const int open = nextSig(t, i);
        if (open >= t.size() || !isPunct(t.at(open), '('))
            continue;
        const int close = matchClose(t, open, t.size());
        if (close < 0 || callArguments(t, open, close).value(0).isEmpty())
            continue;
        // The column keeps the function's name, as the server's own call names it.
        const QString answer = greatest ? QStringLiteral("max") : QStringLiteral("min");
        replaceRange(
            t, i, close,
            lex(QStringLiteral("(SELECT CASE WHEN count(*) = count(karve_v) THEN "
                               "%1(karve_v) END AS %2 FROM unnest(ARRAY[%3]) AS "
                               "karve_g(karve_v))")
                    .arg(answer, greatest ? QStringLiteral("greatest") : QStringLiteral("least"),
                         text(t.mid(open + 1, close - open - 1)))));
    }
}

// ---- PostgreSQL: sums of decimals -------------------------------------------

// SUM and AVG add the terms' decimals (a double as its 15-digit decimal,
// which is the server's own conversion to numeric) exactly and round once,
// so the result depends neither on the order of the rows nor on the plan,
// and equals the stand-in's (its sum and avg add the same decimals). AVG is
// that sum divided by the count, as a double (null without terms, never a
// division by zero). Scanned from the end, so a sum inside another's
// argument is rewritten first. (Adding most terms as whole millionths,
// PostgresExactSum, halves the cost of the casts over the million billing
// lines, but writes the argument about twenty times: the statements' texts
// grow several-fold, and planning them cost more than the casts saved on a
// small database and in the comparative statement.)
QString exactSum(const QString& x, const QString& quantifier, const QString& over) {
    return QStringLiteral("CAST(sum(%1CAST(%2 AS numeric))%3 AS double precision)")
        .arg(quantifier, x, over);
}

void exactSums(Tokens& t) {
    for (int i = t.size() - 1; i >= 0; --i) {
        const bool average = isWord(t.at(i), "AVG");
        const int open = nextSig(t, i);
        const int close = builtInCall(t, i, average ? "AVG" : "SUM");
        if (close < 0)
            continue;
        int argument = nextSig(t, open);
        QString quantifier;
        if (argument < close &&
            (isWord(t.at(argument), "DISTINCT") || isWord(t.at(argument), "ALL"))) {
            quantifier = upperWord(t.at(argument)) + QLatin1Char(' ');
            argument = nextSig(t, argument);
        }
        if (argument >= close)
            continue;
        int last = close;
        QString over;
        const int overWord = nextSig(t, close);
        if (overWord < t.size() && isWord(t.at(overWord), "OVER")) {
            const int window = nextSig(t, overWord);
            last = window < t.size() && isPunct(t.at(window), '(')
                       ? matchClose(t, window, t.size())
                       : (window < t.size() && isName(t.at(window)) ? window : -1);
            if (last < 0)
                continue;
            over = QLatin1Char(' ') + text(t.mid(overWord, last - overWord + 1));
        }
        const QString x =
            QLatin1Char('(') + text(t.mid(argument, close - argument)) + QLatin1Char(')');
        QString sum = exactSum(x, quantifier, over);
        if (average)
            sum = QStringLiteral("(%1 / nullif(count(%2%3)%4, 0))").arg(sum, quantifier, x, over);
        replaceRange(t, i, last, lex(sum));
    }
}

// A comparative statement adds a period's sums from those of its parts:
// karve_soma_parcial(x) is the exact sum, kept as the server's numeric, and
// karve_soma_parcelas(p) adds such sums and rounds once, as SUM does.
void partialSums(Tokens& t) {
    for (int i = t.size() - 1; i >= 0; --i) {
        const bool partial = isWord(t.at(i), "KARVE_SOMA_PARCIAL");
        const int open = nextSig(t, i);
        const int close = builtInCall(t, i, partial ? "KARVE_SOMA_PARCIAL" : "KARVE_SOMA_PARCELAS");
        if (close < 0 || nextSig(t, open) >= close)
            continue;
        const QString x = text(t.mid(open + 1, close - open - 1));
        replaceRange(t, i, close,
                     lex((partial ? QStringLiteral("sum(CAST((%1) AS numeric))")
                                  : QStringLiteral("CAST(sum(%1) AS double precision)"))
                             .arg(x)));
    }
}

// decode(e, s1, r1, ..., d) becomes a CASE so that, as on the server, only the
// chosen result is evaluated: decode(v, 0, 0, x / v) must not divide by zero.
// "decode_eq" compares the way decode does (null matches null).
//
// Each decode's arguments are rewritten once, inner decodes included, in one
// pass. The expression is repeated once per search value, so a decode whose
// expression nests decodes grows the text; past a bound that is refused.
constexpr qsizetype kMaxRewrittenTokens = 1000000;

void appendDecodes(const Tokens& t, int begin, int end, const QList<int>& close, Tokens& out);

// The tokens of t[begin, end) without blanks at either end, decodes rewritten.
Tokens rewrittenArgument(const Tokens& t, int begin, int end, const QList<int>& close) {
    while (begin < end && isTrivia(t.at(begin)))
        ++begin;
    while (end > begin && isTrivia(t.at(end - 1)))
        --end;
    Tokens out;
    appendDecodes(t, begin, end, close, out);
    return out;
}

void appendDecodes(const Tokens& t, int begin, int end, const QList<int>& close, Tokens& out) {
    for (int i = begin; i < end; ++i) {
        if (!isWord(t.at(i), "DECODE") || (i > 0 && isPunct(t.at(i - 1), '.'))) {
            out.append(t.at(i));
            continue;
        }
        const int open = nextSig(t, i);
        const int c = open < end && isPunct(t.at(open), '(') ? close.at(open) : -1;
        if (c < 0 || c >= end) {
            out.append(t.at(i));
            continue;
        }
        QList<std::pair<int, int>> ranges;
        int start = open + 1;
        for (int j = open + 1; j <= c; ++j) {
            if (j < c && isPunct(t.at(j), '(') && close.at(j) > 0) {
                j = close.at(j);
                continue;
            }
            if (j == c || isPunct(t.at(j), ',')) {
                ranges.append({start, j});
                start = j + 1;
            }
        }
        if (ranges.size() < 3) {
            out.append(t.at(i));
            continue;
        }
        const Tokens expr = rewrittenArgument(t, ranges.at(0).first, ranges.at(0).second, close);
        out += lex(QStringLiteral("CASE"));
        int k = 1;
        for (; k + 1 < ranges.size(); k += 2) {
            out += lex(QStringLiteral(" WHEN \"decode_eq\"("));
            out += expr;
            out += lex(QStringLiteral(", "));
            out += rewrittenArgument(t, ranges.at(k).first, ranges.at(k).second, close);
            out += lex(QStringLiteral(") THEN "));
            out += rewrittenArgument(t, ranges.at(k + 1).first, ranges.at(k + 1).second, close);
            if (out.size() > kMaxRewrittenTokens)
                throw EDatabaseError(QStringLiteral("SQL statement too large once rewritten"));
        }
        if (k < ranges.size()) {
            out += lex(QStringLiteral(" ELSE "));
            out += rewrittenArgument(t, ranges.at(k).first, ranges.at(k).second, close);
        }
        out += lex(QStringLiteral(" END"));
        i = c;
    }
}

void decodeToCase(Tokens& t) {
    Tokens out;
    out.reserve(t.size());
    appendDecodes(t, 0, static_cast<int>(t.size()), closingParens(t), out);
    t = std::move(out);
}

// ---- division -------------------------------------------------------------

// One element of a nesting level: a token, a parenthesised group or a CASE
// expression (both already rendered), or an already rewritten division.
struct Item {
    enum Kind { Trivia, Tok, Group, Case, Merged } kind;
    QString text;
    SqlToken tok;
};

QString renderLevel(const Tokens& t, int begin, int end, bool textOperands);

// Index of the END closing the CASE at i, at the same parenthesis depth.
int matchCaseEnd(const Tokens& t, int i, int end) {
    int parens = 0;
    int cases = 0;
    for (int j = i; j < end; ++j) {
        const SqlToken& tok = t.at(j);
        if (isPunct(tok, '('))
            ++parens;
        else if (isPunct(tok, ')'))
            --parens;
        else if (parens == 0 && isWord(tok, "CASE"))
            ++cases;
        else if (parens == 0 && isWord(tok, "END") && --cases == 0)
            return j;
    }
    return -1;
}

QList<Item> buildItems(const Tokens& t, int begin, int end, bool textOperands) {
    QList<Item> items;
    items.reserve(end - begin);
    int i = begin;
    while (i < end) {
        const SqlToken& tok = t.at(i);
        if (isTrivia(tok)) {
            items.append(Item{Item::Trivia, tok.text, tok});
            ++i;
        } else if (isPunct(tok, '(')) {
            const int close = matchClose(t, i, end);
            if (close < 0) {
                items.append(
                    Item{Item::Group, tok.text + renderLevel(t, i + 1, end, textOperands), tok});
                i = end;
            } else {
                items.append(Item{
                    Item::Group,
                    tok.text + renderLevel(t, i + 1, close, textOperands) + t.at(close).text, tok});
                i = close + 1;
            }
        } else if (isWord(tok, "CASE") && matchCaseEnd(t, i, end) >= 0) {
            const int close = matchCaseEnd(t, i, end);
            items.append(Item{
                Item::Case,
                tok.text + renderLevel(t, i + 1, close, textOperands) + t.at(close).text, tok});
            i = close + 1;
        } else {
            items.append(Item{Item::Tok, tok.text, tok});
            ++i;
        }
    }
    return items;
}

int nextSigItem(const QList<Item>& items, int i) {
    while (i < items.size() && items.at(i).kind == Item::Trivia)
        ++i;
    return i < items.size() ? i : -1;
}

int prevSigItem(const QList<Item>& items, int i) {
    while (i >= 0 && items.at(i).kind == Item::Trivia)
        --i;
    return i;
}

bool itemIsOp(const Item& it, const char* op) {
    return it.kind == Item::Tok && isOperator(it.tok, op);
}

bool itemIsDot(const Item& it) {
    return it.kind == Item::Tok && isPunct(it.tok, '.');
}

bool itemIsSign(const Item& it) {
    return itemIsOp(it, "-") || itemIsOp(it, "+");
}

bool itemIsValueName(const QList<Item>& items, int j) {
    const Item& it = items.at(j);
    if (it.kind != Item::Tok)
        return false;
    if (it.tok.kind == SqlTokenKind::QuotedIdentifier)
        return true;
    if (it.tok.kind != SqlTokenKind::Identifier)
        return false;
    // After a dot any word is a column name.
    return !nonOperandWords().contains(it.tok.text.toUpper()) ||
           (j > 0 && itemIsDot(items.at(j - 1)));
}

int chainStartBack(const QList<Item>& items, int j) {
    while (j >= 2 && itemIsDot(items.at(j - 1)) && items.at(j - 2).kind == Item::Tok &&
           isName(items.at(j - 2).tok))
        j -= 2;
    return j;
}

int chainEndForward(const QList<Item>& items, int j) {
    while (j + 2 < items.size() && itemIsDot(items.at(j + 1)) &&
           items.at(j + 2).kind == Item::Tok && isName(items.at(j + 2).tok))
        j += 2;
    return j;
}

bool itemIsLiteral(const Item& it) {
    return it.kind == Item::Tok &&
           (it.tok.kind == SqlTokenKind::Number || it.tok.kind == SqlTokenKind::String ||
            it.tok.kind == SqlTokenKind::Parameter);
}

// First item of the primary expression that ends at item j, or -1.
int primaryStart(const QList<Item>& items, int j) {
    if (j < 0)
        return -1;
    const Item& it = items.at(j);
    if (it.kind == Item::Merged || it.kind == Item::Case || itemIsLiteral(it))
        return j;
    if (it.kind == Item::Group) {
        const int p = prevSigItem(items, j - 1);
        // An analytic call, "sum(x) over (...)", is one operand.
        if (p >= 0 && items.at(p).kind == Item::Tok && isWord(items.at(p).tok, "OVER"))
            return primaryStart(items, prevSigItem(items, p - 1));
        if (p >= 0 && itemIsValueName(items, p))
            return chainStartBack(items, p);
        return j;
    }
    if (itemIsValueName(items, j))
        return chainStartBack(items, j);
    return -1;
}

// Last item of the operand that starts at or after item i (signs included), or -1.
int operandEnd(const QList<Item>& items, int i) {
    int r = nextSigItem(items, i);
    while (r >= 0 && itemIsSign(items.at(r)))
        r = nextSigItem(items, r + 1);
    if (r < 0)
        return -1;
    const Item& it = items.at(r);
    if (it.kind == Item::Merged || it.kind == Item::Case || it.kind == Item::Group ||
        itemIsLiteral(it))
        return r;
    if (!itemIsValueName(items, r))
        return -1;
    const int e = chainEndForward(items, r);
    const int n = nextSigItem(items, e + 1);
    if (n < 0 || items.at(n).kind != Item::Group)
        return e;
    const int over = nextSigItem(items, n + 1);
    const int window = over < 0 ? -1 : nextSigItem(items, over + 1);
    if (window >= 0 && items.at(over).kind == Item::Tok && isWord(items.at(over).tok, "OVER") &&
        items.at(window).kind == Item::Group)
        return window;
    return n;
}

QString joinItems(const QList<Item>& items, int first, int last) {
    QString s;
    for (int k = first; k <= last; ++k)
        s += items.at(k).text;
    return s;
}

// Oracle fails on a zero divisor where SQLite gives null, so every '/' becomes
// a call; '*' and '/' bind tighter than the rest and group to the left.
void mergeDivisions(QList<Item>& items) {
    for (int k = 0; k < items.size(); ++k) {
        if (!itemIsOp(items.at(k), "/"))
            continue;
        int s = primaryStart(items, prevSigItem(items, k - 1));
        if (s < 0)
            continue;
        for (;;) {
            const int p = prevSigItem(items, s - 1);
            if (p < 0)
                break;
            if (itemIsSign(items.at(p))) {
                const int pp = prevSigItem(items, p - 1);
                if (pp >= 0 && itemIsOp(items.at(pp), "*")) {
                    s = p;
                    continue;
                }
                break;
            }
            if (!itemIsOp(items.at(p), "*"))
                break;
            const int s2 = primaryStart(items, prevSigItem(items, p - 1));
            if (s2 < 0)
                break;
            s = s2;
        }
        const int e = operandEnd(items, k + 1);
        if (e < 0)
            continue;
        // Blanks around the operator go; a comment before it stays, a line
        // comment with its line break.
        const int leftLast = prevSigItem(items, k - 1);
        QString left = joinItems(items, s, leftLast);
        bool lineComment = false;
        for (int m = leftLast + 1; m < k; ++m) {
            if (items.at(m).tok.kind == SqlTokenKind::Comment) {
                left += QLatin1Char(' ') + items.at(m).text;
                lineComment = items.at(m).text.startsWith(QLatin1String("--"));
            }
        }
        if (lineComment)
            left += QLatin1Char('\n');
        const QString right = joinItems(items, nextSigItem(items, k + 1), e);
        Item merged{Item::Merged,
                    QStringLiteral("\"ora_div\"(") + left + QStringLiteral(", ") + right +
                        QLatin1Char(')'),
                    SqlToken{SqlTokenKind::Identifier, QString(), -1}};
        // The merged items become empty blanks rather than leaving the list,
        // so many divisions cost no more than a few.
        items[s] = merged;
        for (int m = s + 1; m <= e; ++m)
            items[m] =
                Item{Item::Trivia, QString(), SqlToken{SqlTokenKind::Whitespace, QString(), -1}};
        k = s;
    }
}

// Functions whose value is already text.
const QSet<QString>& textFunctions() {
    static const QSet<QString> s{
        QStringLiteral("TO_CHAR"), QStringLiteral("SUBSTR"),    QStringLiteral("UPPER"),
        QStringLiteral("LOWER"),   QStringLiteral("LPAD"),      QStringLiteral("RPAD"),
        QStringLiteral("TRIM"),    QStringLiteral("LTRIM"),     QStringLiteral("RTRIM"),
        QStringLiteral("INITCAP"), QStringLiteral("TRANSLATE"), QStringLiteral("REPLACE")};
    return s;
}

const QString kTextCall = QStringLiteral("\"ora_text\"(");

// Whether the operand of items [first, last] may be a number: anything but a
// text literal, a call of a text function, or an operand already converted.
bool mayBeNumber(const QList<Item>& items, int first, int last) {
    const Item& head = items.at(first);
    if (first == last && head.kind == Item::Tok && head.tok.kind == SqlTokenKind::String)
        return false;
    if (first == last && head.kind == Item::Merged && head.text.startsWith(kTextCall))
        return false;
    return !(head.kind == Item::Tok && textFunctions().contains(upperWord(head.tok)) &&
             nextSigItem(items, first + 1) == last && items.at(last).kind == Item::Group);
}

// Functions whose value is a number.
const QSet<QString>& numberFunctions() {
    static const QSet<QString> s{
        QStringLiteral("ROUND"),         QStringLiteral("TRUNC"),  QStringLiteral("ABS"),
        QStringLiteral("CEIL"),          QStringLiteral("FLOOR"),  QStringLiteral("SIGN"),
        QStringLiteral("MOD"),           QStringLiteral("POWER"),  QStringLiteral("SQRT"),
        QStringLiteral("COUNT"),         QStringLiteral("LENGTH"), QStringLiteral("INSTR"),
        QStringLiteral("EXP"),           QStringLiteral("LN"),     QStringLiteral("TO_NUMBER"),
        QStringLiteral("MONTHS_BETWEEN")};
    return s;
}

// Whether the operand of items [first, last] is surely a number: a numeric
// literal, a signed operand, a product, a division or a numeric function's call.
bool isNumber(const QList<Item>& items, int first, int last) {
    const Item& head = items.at(first);
    if (first == last)
        return (head.kind == Item::Tok && head.tok.kind == SqlTokenKind::Number) ||
               (head.kind == Item::Merged && head.text.startsWith(QLatin1String("\"ora_div\"(")));
    if (itemIsSign(head))
        return true;
    for (int m = first; m <= last; ++m) {
        if (itemIsOp(items.at(m), "*"))
            return true;
    }
    return head.kind == Item::Tok && numberFunctions().contains(upperWord(head.tok)) &&
           nextSigItem(items, first + 1) == last && items.at(last).kind == Item::Group;
}

// One operand of a chain of '+', '-' and '||' as it stands so far. Its
// text is its end; what wraps it is kept apart as the openings to write
// before it, innermost last, so that a long chain is written in one pass.
struct ChainOperand {
    QString text;
    QStringList openings;
    int first = -1; // its items while it is one term of the statement, else -1
    int last = -1;
    bool joined = false; // the result of a '||'
    bool sum = false;    // the result of a '+' or '-'
};

const QString kNumberTextOpening = QStringLiteral("pg_catalog.regexp_replace(CAST(CAST(");
const QString kNumberTextClosing = QStringLiteral(" AS numeric) AS text), '^(-?)0\\.', '\\1.')");

// Makes the operand text as the host's server writes a number: on SQLite
// every operand that may be a number goes through "ora_text"; the server
// writes what is surely a number by its 15-digit decimal without the zero
// before the point, with built-ins only, and leaves the rest (a column of
// text or of numbers alike) to its own conversion.
void makeText(const QList<Item>& items, ChainOperand* o, bool sqlite) {
    if (o->joined)
        return;
    if (sqlite) {
        if (o->first >= 0 && !mayBeNumber(items, o->first, o->last))
            return;
        o->openings << kTextCall;
        o->text += QLatin1Char(')');
        return;
    }
    if (!o->sum && !(o->first >= 0 && isNumber(items, o->first, o->last)))
        return;
    o->openings << kNumberTextOpening;
    o->text += kNumberTextClosing;
}

QString written(const ChainOperand& o) {
    QString s;
    for (auto it = o.openings.crbegin(); it != o.openings.crend(); ++it)
        s += *it;
    return s + o.text;
}

// The first item of the chain of terms joined by '+', '-', '*' and '||' that
// holds the operator at k, or -1.
int chainStart(const QList<Item>& items, int k) {
    int start = -1;
    for (int j = prevSigItem(items, k - 1); j >= 0;) {
        if (itemIsSign(items.at(j)) || itemIsOp(items.at(j), "*") || itemIsOp(items.at(j), "||")) {
            start = j;
            j = prevSigItem(items, j - 1);
            continue;
        }
        const int s = primaryStart(items, j);
        if (s < 0)
            break;
        start = s;
        j = prevSigItem(items, s - 1);
    }
    return start;
}

// The host's server gives '||' the precedence of '+' and '-', from left to
// right, and writes a number joined to a text without SQLite's ".0" ("3")
// or a zero before the point (".5"). SQLite binds '||' tighter than '*', and
// the server looser than '+': each chain of terms joined by '+', '-' and '||'
// is written grouped from the left, the operands of '||' made text.
// Returns the last item of the chain rewritten from the operator at k, or k.
int concatenationChain(QList<Item>& items, int k, bool sqlite) {
    const int start = chainStart(items, k);
    if (start < 0 || itemIsOp(items.at(start), "*") || itemIsOp(items.at(start), "||"))
        return k;
    ChainOperand acc;
    QString op;
    QString gap; // the operator with the blanks and comments around it
    int pos = start;
    int end = -1;
    for (;;) {
        const int first = nextSigItem(items, pos);
        int last = operandEnd(items, pos);
        while (last >= 0) { // factors of a product
            const int n = nextSigItem(items, last + 1);
            if (n < 0 || !itemIsOp(items.at(n), "*"))
                break;
            last = operandEnd(items, n + 1);
        }
        if (first < 0 || last < first)
            return k;
        const ChainOperand term{joinItems(items, first, last), {}, first, last, false, false};
        // Appended in place, so a long chain costs its length once.
        if (op.isEmpty()) {
            acc = term;
        } else if (op == QLatin1String("||")) {
            makeText(items, &acc, sqlite);
            ChainOperand right = term;
            makeText(items, &right, sqlite);
            acc.text += gap;
            acc.text += written(right);
            acc.joined = true;
            acc.sum = false;
            acc.first = acc.last = -1;
        } else {
            if (acc.joined) {
                acc.openings << QStringLiteral("(");
                acc.text += QLatin1Char(')');
            }
            acc.text += gap;
            acc.text += term.text;
            acc.joined = false;
            acc.sum = true;
            acc.first = acc.last = -1;
        }
        end = last;
        const int n = nextSigItem(items, last + 1);
        if (n < 0 || !(itemIsSign(items.at(n)) || itemIsOp(items.at(n), "||")))
            break;
        op = items.at(n).text;
        gap = joinItems(items, last + 1, n) +
              joinItems(items, n + 1,
                        nextSigItem(items, n + 1) < 0 ? n : nextSigItem(items, n + 1) - 1);
        pos = n + 1;
    }
    if (end < k)
        return k;
    items[start] =
        Item{Item::Merged, written(acc), SqlToken{SqlTokenKind::Identifier, QString(), -1}};
    for (int m = start + 1; m <= end; ++m)
        items[m] = Item{Item::Trivia, QString(), SqlToken{SqlTokenKind::Whitespace, QString(), -1}};
    return end;
}

void concatenationChains(QList<Item>& items, bool sqlite) {
    for (int k = 0; k < items.size(); ++k) {
        if (itemIsOp(items.at(k), "||"))
            k = concatenationChain(items, k, sqlite);
    }
}

QString renderLevel(const Tokens& t, int begin, int end, bool textOperands) {
    QList<Item> items = buildItems(t, begin, end, textOperands);
    mergeDivisions(items);
    concatenationChains(items, textOperands);
    return joinItems(items, 0, items.size() - 1);
}

// ---- statements -------------------------------------------------------------

// SET ROLE r IDENTIFIED BY p: the stand-in database enables roles through a function.
bool setRole(const Tokens& t, QString* out) {
    int i = firstSig(t);
    if (i >= t.size() || !isWord(t.at(i), "SET"))
        return false;
    i = nextSig(t, i);
    if (i >= t.size() || !isWord(t.at(i), "ROLE"))
        return false;
    i = nextSig(t, i);
    if (i >= t.size() || !isName(t.at(i)))
        return false;
    const QString role = unquote(t.at(i));
    QString password = QStringLiteral("NULL");
    i = nextSig(t, i);
    if (i < t.size() && isWord(t.at(i), "IDENTIFIED")) {
        i = nextSig(t, i);
        if (i >= t.size() || !isWord(t.at(i), "BY"))
            return false;
        i = nextSig(t, i);
        if (i >= t.size() || !isName(t.at(i)))
            return false;
        password = SqlQuote::literal(unquote(t.at(i)));
        i = nextSig(t, i);
    }
    if (i < t.size() && isPunct(t.at(i), ';'))
        i = nextSig(t, i);
    if (i < t.size())
        return false;
    *out = QStringLiteral("SELECT \"set_role\"(") + SqlQuote::literal(role) + QStringLiteral(", ") +
           password + QLatin1Char(')');
    return true;
}

QString adaptStatement(Tokens t, OracleDialectAdapter::Target target) {
    QString role;
    if (setRole(t, &role))
        return role;
    emptyStringsToNull(t);
    deleteWithoutFrom(t);
    sessionTableNames(t, target);
    tableFunctions(t);
    dualTables(t);
    namesAndPseudoColumns(t);
    if (target == OracleDialectAdapter::Target::Postgres) {
        routineJoins(t);
        conversionJoins(t);
    }
    if (target != OracleDialectAdapter::Target::Sqlite) {
        numberChecks(t);
        valueListArrays(t);
        greatestLeastNulls(t);
        exactSums(t);
        partialSums(t);
    }
    decodeToCase(t);
    return renderLevel(t, 0, t.size(), target == OracleDialectAdapter::Target::Sqlite);
}

bool startsStatement(const SqlToken& tok) {
    static const QSet<QString> words{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                     QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                     QStringLiteral("WITH"),   QStringLiteral("MERGE")};
    return words.contains(upperWord(tok));
}

// One statement of an anonymous block: DML as at the top level, a procedure
// call as a SELECT of the routine. False when not understood.
bool adaptBlockStatement(const Tokens& stmt, OracleDialectAdapter::Target target,
                         QStringList* out) {
    const SqlToken& head = stmt.first();
    if (startsStatement(head)) {
        out->append(adaptStatement(stmt, target));
        return true;
    }
    if (isWord(head, "NULL") && stmt.size() == 1)
        return true;
    QStringList parts;
    const int e = readChain(stmt, 0, &parts);
    if (e < 0 || (parts.size() == 1 && nonOperandWords().contains(parts.first().toUpper())))
        return false;
    const int n = nextSig(stmt, e);
    Tokens call = lex(QStringLiteral("SELECT ") + routineName(parts));
    if (n >= stmt.size()) {
        call.append(lex(QStringLiteral("()")));
    } else if (isPunct(stmt.at(n), '(') && matchClose(stmt, n, stmt.size()) == stmt.size() - 1) {
        call.append(stmt.mid(n));
    } else {
        return false;
    }
    out->append(adaptStatement(call, target));
    return true;
}

// BEGIN stmt; ... END; as separate statements; false when not such a block.
bool adaptBlock(const Tokens& t, OracleDialectAdapter::Target target, QStringList* out) {
    const int b = firstSig(t);
    if (b >= t.size() || !isWord(t.at(b), "BEGIN"))
        return false;
    int e = prevSig(t, t.size());
    if (e > b && isPunct(t.at(e), ';'))
        e = prevSig(t, e);
    if (e > b && !isWord(t.at(e), "END") && isWord(t.at(prevSig(t, e)), "END"))
        e = prevSig(t, e); // END followed by the block's label
    if (e <= b || !isWord(t.at(e), "END"))
        return false;
    QStringList statements;
    int depth = 0;
    int start = b + 1;
    for (int i = b + 1; i <= e; ++i) {
        const SqlToken& tok = t.at(i);
        if (isPunct(tok, '('))
            ++depth;
        else if (isPunct(tok, ')'))
            --depth;
        if (i < e && (depth != 0 || !isPunct(tok, ';')))
            continue;
        const Tokens stmt = trimmedTokens(t.mid(start, i - start));
        start = i + 1;
        if (stmt.isEmpty())
            continue;
        if (!adaptBlockStatement(stmt, target, &statements))
            return false;
    }
    *out = statements;
    return true;
}

// The rewrite descends one level per parenthesis and CASE; a statement
// nested deeper than the server accepts is refused before it can exhaust the
// stack.
void checkNesting(const Tokens& t) {
    QList<char> open;
    for (const SqlToken& tok : t) {
        if (isPunct(tok, '('))
            open.append('(');
        else if (isWord(tok, "CASE"))
            open.append('C');
        else if (isPunct(tok, ')')) {
            while (!open.isEmpty() && open.last() == 'C')
                open.removeLast();
            if (!open.isEmpty())
                open.removeLast();
        } else if (isWord(tok, "END") && !open.isEmpty() && open.last() == 'C') {
            open.removeLast();
        }
        if (open.size() > OracleDialectAdapter::kMaxNesting)
            throw EDatabaseError(
                QStringLiteral("SQL statement nested too deeply (more than %1 levels)")
                    .arg(OracleDialectAdapter::kMaxNesting));
    }
}

} // namespace

QStringList OracleDialectAdapter::adapt(const QString& oracleSql, Target target) {
    Tokens t = SqlTokenizer::tokenize(oracleSql);
    t.removeLast();
    checkNesting(t);
    QStringList block;
    const int b = firstSig(t);
    if (b < t.size() && isWord(t.at(b), "BEGIN")) {
        if (adaptBlock(t, target, &block))
            return block;
        return {oracleSql};
    }
    return {adaptStatement(t, target)};
}

} // namespace karve::db
