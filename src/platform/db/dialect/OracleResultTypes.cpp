/*
 * Works out, for one Oracle query text, the type of each result column: Date, Null, Other or
 * Unknown. columns() tokenizes the text and hands the tokens to Reader, which walks half-open
 * index ranges [b, e) recursively. queryBody reads a WITH clause, then the FROM list, then the
 * select list. fromList and fromItem build a Scope of sources whose columns come from WITH
 * queries, sub-selects or the table lookup. Each select item is typed by a descent from additive
 * to multiplicative to primary, and from there to call, caseType or columnType. Scopes link
 * outward so correlated sub-selects see enclosing sources, and an empty result means the column
 * count could not be told.
 */
#include "OracleResultTypes.h"

#include "SqlTokenizer.h"

#include <QSet>

namespace karve::db {

namespace {

using Type = OracleResultTypes::Type;

// A select-list column as the Reader sees it: its name, used by outer queries and WITH renaming,
// and its inferred type.
struct ResultColumn {
    QString name; // upper case; empty for an expression without a name
    Type type;
};

// A FROM item: its name or alias and its columns (unknown: none are known).
struct Source {
    // Upper-case name that alias.column and alias.* are matched against; it is the last name part
    // unless an alias follows, and empty for an unaliased sub-select.
    QString alias;
    QList<ResultColumn> columns;
    // False when the columns list may be incomplete (an unknown table, TABLE(...), a failed
    // sub-select); lookups then give Unknown instead of searching further out.
    bool known;
};

struct Scope {
    QList<Source> sources;
    // The enclosing query's scope for correlated references, or null at the top; it points at a
    // Scope on the caller's stack, valid only while that call runs.
    const Scope* outer;
};

// Deeper than the adapter lets a statement nest, the answer is Unknown.
constexpr int kMaxDepth = 160;

// A name as the host folds it: unquoted ones in upper case.
QString upperName(const SqlToken& t) {
    // Quoted and unquoted names are both upper-cased here, so comparisons between them ignore
    // case.
    return unquote(t).toUpper();
}

// A table's name part as the engines store it: unquoted ones in lower case.
QString storedName(const SqlToken& t) {
    // Quoted parts keep their case and lose their quotes; the result feeds both the table lookup
    // and its cache key.
    return t.kind == SqlTokenKind::QuotedIdentifier ? unquote(t) : t.text.toLower();
}

// Words that never name a value or an alias.
const QSet<QString>& keywords() {
    static const QSet<QString> s{
        QStringLiteral("SELECT"),    QStringLiteral("FROM"),     QStringLiteral("WHERE"),
        QStringLiteral("AND"),       QStringLiteral("OR"),       QStringLiteral("NOT"),
        QStringLiteral("THEN"),      QStringLiteral("ELSE"),     QStringLiteral("WHEN"),
        QStringLiteral("CASE"),      QStringLiteral("END"),      QStringLiteral("ON"),
        QStringLiteral("BY"),        QStringLiteral("HAVING"),   QStringLiteral("IN"),
        QStringLiteral("IS"),        QStringLiteral("LIKE"),     QStringLiteral("BETWEEN"),
        QStringLiteral("AS"),        QStringLiteral("DISTINCT"), QStringLiteral("ALL"),
        QStringLiteral("UNION"),     QStringLiteral("MINUS"),    QStringLiteral("EXCEPT"),
        QStringLiteral("INTERSECT"), QStringLiteral("GROUP"),    QStringLiteral("ORDER"),
        QStringLiteral("INTO"),      QStringLiteral("JOIN"),     QStringLiteral("INNER"),
        QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),    QStringLiteral("FULL"),
        QStringLiteral("OUTER"),     QStringLiteral("CROSS"),    QStringLiteral("NATURAL"),
        QStringLiteral("USING"),     QStringLiteral("CONNECT"),  QStringLiteral("START"),
        QStringLiteral("FOR"),       QStringLiteral("WITH"),     QStringLiteral("OVER"),
        QStringLiteral("PRIOR"),     QStringLiteral("EXISTS"),   QStringLiteral("ESCAPE"),
        QStringLiteral("FETCH"),     QStringLiteral("OFFSET"),   QStringLiteral("MODEL")};
    return s;
}

bool isKeyword(const SqlToken& t) {
    // Only plain identifiers count, so a quoted identifier spelled like a keyword is still a name.
    return t.kind == SqlTokenKind::Identifier && keywords().contains(t.text.toUpper());
}

// Words that end a FROM list.
const QSet<QString>& fromEnders() {
    // Matched only on top-level tokens, so these words inside a parenthesised sub-select in the
    // FROM list do not end it.
    static const QSet<QString> s{
        QStringLiteral("WHERE"),  QStringLiteral("GROUP"),     QStringLiteral("ORDER"),
        QStringLiteral("HAVING"), QStringLiteral("UNION"),     QStringLiteral("MINUS"),
        QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("CONNECT"),
        QStringLiteral("START"),  QStringLiteral("FOR"),       QStringLiteral("MODEL"),
        QStringLiteral("FETCH"),  QStringLiteral("OFFSET"),    QStringLiteral("WINDOW")};
    return s;
}

// Functions whose value is a date.
const QSet<QString>& dateFunctions() {
    static const QSet<QString> s{QStringLiteral("TO_DATE"), QStringLiteral("ADD_MONTHS"),
                                 QStringLiteral("LAST_DAY"), QStringLiteral("NEXT_DAY"),
                                 QStringLiteral("SYSDATE")};
    return s;
}

// Functions whose value has the type of their first argument that is not null.
const QSet<QString>& firstTypeFunctions() {
    static const QSet<QString> s{
        QStringLiteral("NVL"),    QStringLiteral("COALESCE"),    QStringLiteral("GREATEST"),
        QStringLiteral("LEAST"),  QStringLiteral("MAX"),         QStringLiteral("MIN"),
        QStringLiteral("NULLIF"), QStringLiteral("FIRST_VALUE"), QStringLiteral("LAST_VALUE"),
        QStringLiteral("LAG"),    QStringLiteral("LEAD")};
    return s;
}

// Pseudo-columns that are not dates.
const QSet<QString>& otherPseudoColumns() {
    // Date pseudo-columns such as SYSDATE are recognised in primary directly.
    static const QSet<QString> s{QStringLiteral("USER"), QStringLiteral("ROWNUM"),
                                 QStringLiteral("LEVEL"), QStringLiteral("ROWID")};
    return s;
}

// An empty list gives Unknown and an all-Null list gives Null; for example, (Null, Date, Other)
// gives Date.
Type firstKnown(const QList<Type>& types) {
    for (Type t : types) {
        if (t != Type::Null)
            return t;
    }
    return types.isEmpty() ? Type::Unknown : Type::Null;
}

// Walks half-open index ranges [b, e) of one statement's tokens; the WITH names, table cache and
// depth counter last for that statement.
class Reader {
public:
    // The table lookup is held by reference, so it must outlive the Reader.
    Reader(QList<SqlToken> tokens, const OracleResultTypes::TableColumns& tables)
        : m_t(std::move(tokens)), m_tables(tables) {}

    // The columns of the query in [b, e); ok false when their number is not known.
    QList<ResultColumn> query(int b, int e, const Scope* outer, bool* ok) {
        *ok = false;
        // expression() uses the same depth counter, so nested sub-selects and nested parentheses
        // count against one limit; past it the query is reported unknown.
        if (b >= e || ++m_depth > kMaxDepth) {
            --m_depth;
            return {};
        }
        QList<ResultColumn> result = queryBody(b, e, outer, ok);
        --m_depth;
        return result;
    }

private:
    QList<SqlToken> m_t;
    const OracleResultTypes::TableColumns& m_tables;
    // Filled by withClause and never cleared, so a WITH name stays visible for the rest of the
    // statement, nested or not.
    QHash<QString, QList<ResultColumn>> m_named; // WITH queries
    // Keyed by the dotted stored name; an empty result is cached too, so a missing table is asked
    // for only once.
    QHash<QString, QList<ResultColumn>> m_tableCache;
    int m_depth = 0;

    // Index of the ')' closing the '(' at i, or -1.
    int close(int i, int e) const {
        // Counts '(' up and ')' down from i, and the ')' that brings the count back to zero is the
        // match: for "( a ( b ) )" the depth goes 1, 2, 1, 0.
        int depth = 0;
        for (int j = i; j < e; ++j) {
            if (isPunct(m_t.at(j), '('))
                ++depth;
            else if (isPunct(m_t.at(j), ')') && --depth == 0)
                return j;
        }
        return -1;
    }

    // Index of the END closing the CASE at i, or -1.
    int caseEnd(int i, int e) const {
        // Parenthesised groups are jumped over whole, so a CASE or END inside them is not counted;
        // nested CASEs raise the count so that only the matching END returns.
        int cases = 0;
        for (int j = i; j < e; ++j) {
            if (isPunct(m_t.at(j), '(')) {
                j = close(j, e);
                if (j < 0)
                    return -1;
            } else if (isWord(m_t.at(j), "CASE")) {
                ++cases;
            } else if (isWord(m_t.at(j), "END") && --cases == 0) {
                return j;
            }
        }
        return -1;
    }

    // The index after the piece at i: a parenthesised group or CASE whole.
    int after(int i, int e) const {
        int j = -1;
        if (isPunct(m_t.at(i), '('))
            j = close(i, e);
        else if (isWord(m_t.at(i), "CASE"))
            j = caseEnd(i, e);
        // An unmatched '(' or CASE advances by one token, so scans still finish.
        return j < 0 ? i + 1 : j + 1;
    }

    // Indices in [b, e) of the top-level tokens that satisfy pred.
    template <typename Pred> QList<int> topLevel(int b, int e, Pred pred) const {
        // Stepping by after() skips everything inside parentheses and CASE...END, but the opening
        // token itself is still tested.
        QList<int> found;
        for (int i = b; i < e; i = after(i, e)) {
            if (pred(m_t.at(i)))
                found << i;
        }
        return found;
    }

    QList<QPair<int, int>> splitOnCommas(int b, int e) const {
        // Always gives at least one part, and an empty range gives the single part (b, b); "a,
        // f(b, c), d" gives three parts because the comma inside f(...) is skipped.
        QList<QPair<int, int>> parts;
        int start = b;
        for (int c : topLevel(b, e, [](const SqlToken& t) { return isPunct(t, ','); })) {
            parts << qMakePair(start, c);
            start = c + 1;
        }
        parts << qMakePair(start, e);
        return parts;
    }

    // A dotted name starting at i; returns the index after it.
    int chain(int i, int e, QList<int>* parts) const {
        // Stops before a '.' not followed by a name, so for "t.*" it returns the index of the '.',
        // with parts holding only t.
        parts->clear();
        if (i >= e || !isName(m_t.at(i)))
            return i;
        parts->append(i);
        int j = i + 1;
        while (j + 1 < e && isPunct(m_t.at(j), '.') && isName(m_t.at(j + 1))) {
            parts->append(j + 1);
            j += 2;
        }
        return j;
    }

    // Only the first branch of a set operation is read, because the select list ends at the first
    // top-level UNION, MINUS, INTERSECT or EXCEPT.
    QList<ResultColumn> queryBody(int b, int e, const Scope* outer, bool* ok) {
        int i = b;
        if (isWord(m_t.at(i), "WITH")) {
            // WITH queries are registered before the main query so that its FROM list can name
            // them.
            i = withClause(i + 1, e, outer);
            if (i >= e)
                return {};
        }
        // A parenthesised query gives that query's columns; tokens after its closing ')' are not
        // read.
        if (isPunct(m_t.at(i), '(')) {
            const int c = close(i, e);
            return c < 0 ? QList<ResultColumn>() : query(i + 1, c, outer, ok);
        }
        // Any other statement gives no columns, with ok left false.
        if (!isWord(m_t.at(i), "SELECT"))
            return {};
        ++i;
        while (i < e && (isWord(m_t.at(i), "DISTINCT") || isWord(m_t.at(i), "ALL") ||
                         isWord(m_t.at(i), "UNIQUE")))
            ++i;
        const QList<int> ends = topLevel(i, e, [](const SqlToken& t) {
            return isWord(t, "FROM") || isWord(t, "UNION") || isWord(t, "MINUS") ||
                   isWord(t, "INTERSECT") || isWord(t, "EXCEPT") || isWord(t, "INTO");
        });
        // INTO also ends the list; a FROM after it is then not read and the scope stays empty.
        const int listEnd = ends.isEmpty() ? e : ends.first();
        Scope scope{{}, outer};
        if (listEnd < e && isWord(m_t.at(listEnd), "FROM")) {
            const QList<int> fromEnd = topLevel(listEnd + 1, e, [](const SqlToken& t) {
                return t.kind == SqlTokenKind::Identifier &&
                       fromEnders().contains(t.text.toUpper());
            });
            // The FROM list is read before the select items so their column references resolve
            // against its sources.
            fromList(listEnd + 1, fromEnd.isEmpty() ? e : fromEnd.first(), outer, &scope);
        }
        QList<ResultColumn> columns;
        // One item whose columns cannot be told fails the whole query. A bare "SELECT" gives one
        // empty item and fails this way.
        for (const auto& [s, x] : splitOnCommas(i, listEnd)) {
            if (!selectItem(s, x, scope, &columns))
                return {};
        }
        *ok = true;
        return columns;
    }

    // WITH name [(columns)] AS (query), ...; returns the index of the main query.
    int withClause(int i, int e, const Scope* outer) {
        // Each named query is read with only the outer scope, and earlier WITH names stay
        // reachable through m_named.
        while (i < e && isName(m_t.at(i))) {
            const QString name = upperName(m_t.at(i));
            ++i;
            QStringList names;
            if (i < e && isPunct(m_t.at(i), '(')) {
                const int c = close(i, e);
                if (c < 0)
                    return e;
                // Only the name tokens of the column list are kept, so the commas drop out.
                for (int j = i + 1; j < c; ++j) {
                    if (isName(m_t.at(j)))
                        names << upperName(m_t.at(j));
                }
                i = c + 1;
            }
            // Malformed input returns e, which makes queryBody give up with ok false.
            if (i >= e || !isWord(m_t.at(i), "AS") || i + 1 >= e || !isPunct(m_t.at(i + 1), '('))
                return e;
            const int c = close(i + 1, e);
            if (c < 0)
                return e;
            bool ok = false;
            QList<ResultColumn> columns = query(i + 2, c, outer, &ok);
            // Columns are renamed by position up to the shorter list: names (A, B) over a
            // three-column query leave the third column its own name.
            for (int k = 0; k < names.size() && k < columns.size(); ++k)
                columns[k].name = names.at(k);
            // A query whose columns can't be told is not registered, so a later use of its name is
            // looked up as a table.
            if (ok)
                m_named.insert(name, columns);
            i = c + 1;
            if (i < e && isPunct(m_t.at(i), ','))
                ++i;
            else
                break;
        }
        return i;
    }

    // The items of a FROM list: tables, sub-selects and joins with their conditions.
    void fromList(int b, int e, const Scope* outer, Scope* scope) {
        static const QSet<QString> joinWords{QStringLiteral("JOIN"),  QStringLiteral("INNER"),
                                             QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
                                             QStringLiteral("FULL"),  QStringLiteral("OUTER"),
                                             QStringLiteral("CROSS"), QStringLiteral("NATURAL")};
        int start = b;
        bool inCondition = false;
        // Items are cut at commas and join words, and tokens after ON or USING up to the next cut
        // are a condition and are dropped. "a LEFT OUTER JOIN b ON a.x = b.x, c" gives a, b and c;
        // the empty piece between LEFT and OUTER is skipped since start is not below end.
        auto finish = [&](int end) {
            if (!inCondition && start < end)
                scope->sources << fromItem(start, end, outer);
        };
        for (int i = b; i < e; i = after(i, e)) {
            const SqlToken& t = m_t.at(i);
            const bool join =
                t.kind == SqlTokenKind::Identifier && joinWords.contains(t.text.toUpper());
            if (isPunct(t, ',') || join) {
                finish(i);
                inCondition = false;
                start = i + 1;
            } else if (isWord(t, "ON") || isWord(t, "USING")) {
                finish(i);
                inCondition = true;
            }
        }
        finish(e);
    }

    // A sub-select takes its own query's columns. TABLE(...) stays unknown. A one-part WITH name
    // takes m_named's columns, and DUAL is known with none. Any other name goes through the table
    // lookup and is known only when columns come back.
    Source fromItem(int b, int e, const Scope* outer) {
        Source source{QString(), {}, false};
        int next = b;
        if (isPunct(m_t.at(b), '(')) {
            const int c = close(b, e);
            if (c < 0)
                return source;
            bool ok = false;
            source.columns = query(b + 1, c, outer, &ok);
            source.known = ok;
            next = c + 1;
        } else if (isWord(m_t.at(b), "TABLE")) {
            // Only the group after TABLE is stepped over, and its columns stay unknown.
            next = after(b + 1 < e ? b + 1 : b, e);
        } else {
            QList<int> parts;
            next = chain(b, e, &parts);
            if (parts.isEmpty())
                return source;
            source.alias = upperName(m_t.at(parts.last()));
            QStringList name;
            for (int p : parts)
                name << storedName(m_t.at(p));
            // Only a one-part name can refer to a WITH query, and such a name hides a table of the
            // same name.
            if (parts.size() == 1 && m_named.contains(source.alias)) {
                source.columns = m_named.value(source.alias);
                source.known = true;
            } else if (source.alias == QLatin1String("DUAL")) {
                source.known = true;
            } else {
                source.columns = table(name);
                source.known = !source.columns.isEmpty();
            }
        }
        if (next < e && isWord(m_t.at(next), "AS"))
            ++next;
        // An alias after the item replaces the default, but a keyword such as WHERE or JOIN is not
        // taken as one.
        if (next < e && isName(m_t.at(next)) && !isKeyword(m_t.at(next)))
            source.alias = upperName(m_t.at(next));
        return source;
    }

    // The lookup's boolean marks a date column; false means any other type.
    QList<ResultColumn> table(const QStringList& name) {
        const QString key = name.join(QLatin1Char('.'));
        auto it = m_tableCache.constFind(key);
        if (it != m_tableCache.constEnd())
            return it.value();
        QList<ResultColumn> columns;
        // Without a lookup every table comes back empty and so is unknown.
        if (m_tables) {
            for (const OracleResultTypes::Column& c : m_tables(name))
                columns << ResultColumn{c.first.toUpper(), c.second ? Type::Date : Type::Other};
        }
        m_tableCache.insert(key, columns);
        return columns;
    }

    // One item of a select list; false when its columns cannot be told.
    bool selectItem(int b, int e, const Scope& scope, QList<ResultColumn>* out) {
        // An empty item, as from "SELECT a,", fails the query.
        if (b >= e)
            return false;
        // A bare * takes every source's columns in FROM order and fails if any source is unknown;
        // with no FROM list it gives no columns yet succeeds.
        if (e - b == 1 && isOperator(m_t.at(b), "*")) {
            for (const Source& s : scope.sources) {
                if (!s.known)
                    return false;
                *out << s.columns;
            }
            return true;
        }
        QList<int> parts;
        // alias.* is recognised when the dotted chain stops two tokens before e at '.' followed by
        // '*'. The first source with that alias supplies the columns, and no match fails.
        if (chain(b, e, &parts) + 2 == e && isPunct(m_t.at(e - 2), '.') &&
            isOperator(m_t.at(e - 1), "*")) {
            const QString alias = upperName(m_t.at(parts.last()));
            for (const Source& s : scope.sources) {
                if (s.alias == alias) {
                    if (!s.known)
                        return false;
                    *out << s.columns;
                    return true;
                }
            }
            return false;
        }
        int x = e;
        QString name;
        const int last = e - 1;
        // The last token is an alias when it is a non-keyword name not preceded by '.' or an
        // operator. In "hire_date + 1 d" it follows the number 1, so D names the column; in "a +
        // b" it follows '+' and belongs to the expression. "count(*) n" is named N because ')' is
        // punctuation.
        if (e - b >= 2 && isName(m_t.at(last)) && !isKeyword(m_t.at(last)) &&
            !isPunct(m_t.at(last - 1), '.') && m_t.at(last - 1).kind != SqlTokenKind::Operator) {
            name = upperName(m_t.at(last));
            x = isWord(m_t.at(last - 1), "AS") ? last - 1 : last;
        }
        // Without an alias, a bare column reference is named by its last part and any other
        // expression stays unnamed.
        if (name.isEmpty() && chain(b, x, &parts) == x && !parts.isEmpty())
            name = upperName(m_t.at(parts.last()));
        *out << ResultColumn{name, expression(b, x, scope)};
        return true;
    }

    // A token after which '+', '-' and '||' are binary operators.
    bool endsOperand(const SqlToken& t) const {
        // This keeps the second '-' in "a - -1" as a sign of its operand. END counts as an operand
        // so that "CASE ... END || 'x'" splits at '||'.
        switch (t.kind) {
        case SqlTokenKind::Number:
        case SqlTokenKind::String:
        case SqlTokenKind::Parameter:
        case SqlTokenKind::QuotedIdentifier:
            return true;
        case SqlTokenKind::Identifier:
            return !keywords().contains(t.text.toUpper()) || isWord(t, "END");
        case SqlTokenKind::Punctuation:
            return isPunct(t, ')');
        default:
            return false;
        }
    }

    Type expression(int b, int e, const Scope& scope) {
        // An empty range types as Unknown.
        if (b >= e || ++m_depth > kMaxDepth) {
            --m_depth;
            return Type::Unknown;
        }
        const Type type = additive(b, e, scope);
        --m_depth;
        return type;
    }

    // Terms joined by '+', '-' and '||', from left to right.
    Type additive(int b, int e, const Scope& scope) {
        Type acc = Type::Unknown;
        int start = b;
        QString op;
        // Folds each term into acc by Oracle date arithmetic. || gives Other, Date minus Date is a
        // day count (Other), and Date minus a term that is neither Date nor Unknown stays Date.
        // Date plus anything, or anything plus Date, is Date. Otherwise the result is Unknown if
        // either side is, else Other. So "hire_date - 7" is Date, "d1 - d2" is Other and "7 + d"
        // is Date.
        auto combine = [&](int end) {
            const Type term = multiplicative(start, end, scope);
            if (op.isEmpty())
                acc = term;
            else if (op == QLatin1String("||"))
                acc = Type::Other;
            else if (acc == Type::Date && op == QLatin1String("-"))
                acc = term == Type::Date ? Type::Other
                                         : (term == Type::Unknown ? Type::Unknown : Type::Date);
            else if (acc == Type::Date || (term == Type::Date && op == QLatin1String("+")))
                acc = Type::Date;
            else if (acc == Type::Unknown || term == Type::Unknown)
                acc = Type::Unknown;
            else
                acc = Type::Other;
        };
        for (int i = b; i < e; i = after(i, e)) {
            const SqlToken& t = m_t.at(i);
            // i > start keeps a sign that opens a term inside that term, for multiplicative to
            // read.
            if (i > start && (isOperator(t, "+") || isOperator(t, "-") || isOperator(t, "||")) &&
                endsOperand(m_t.at(i - 1))) {
                combine(i);
                op = t.text;
                start = i + 1;
            } else if (t.kind == SqlTokenKind::Operator && !isOperator(t, "+") &&
                       !isOperator(t, "-") && !isOperator(t, "*") && !isOperator(t, "/") &&
                       !isOperator(t, "||")) {
                return Type::Unknown; // a comparison: not a value the host selects
            }
        }
        combine(e);
        return acc;
    }

    Type multiplicative(int b, int e, const Scope& scope) {
        // Any top-level '*' or '/' after the first token makes the whole term Other, whatever its
        // operands.
        const QList<int> ops = topLevel(
            b, e, [](const SqlToken& t) { return isOperator(t, "*") || isOperator(t, "/"); });
        if (!ops.isEmpty() && ops.first() > b)
            return Type::Other;
        int i = b;
        bool signed_ = false;
        // Leading signs are dropped, but a signed date such as "-sysdate" becomes Other.
        while (i < e && (isOperator(m_t.at(i), "+") || isOperator(m_t.at(i), "-"))) {
            signed_ = true;
            ++i;
        }
        const Type type = primary(i, e, scope);
        return signed_ && type == Type::Date ? Type::Other : type;
    }

    Type primary(int b, int e, const Scope& scope) {
        if (b >= e)
            return Type::Unknown;
        const SqlToken& t = m_t.at(b);
        // Single-token literals and pseudo-columns; a single name not listed here goes on to the
        // column lookup.
        if (e - b == 1) {
            if (t.kind == SqlTokenKind::Number || t.kind == SqlTokenKind::String)
                return Type::Other;
            if (isWord(t, "NULL"))
                return Type::Null;
            if (isWord(t, "SYSDATE") || isWord(t, "CURRENT_DATE") || isWord(t, "SYSTIMESTAMP"))
                return Type::Date;
            if (t.kind == SqlTokenKind::Identifier &&
                otherPseudoColumns().contains(t.text.toUpper()))
                return Type::Other;
        }
        if (e - b == 2 && (isWord(t, "DATE") || isWord(t, "TIMESTAMP")) &&
            m_t.at(b + 1).kind == SqlTokenKind::String)
            return Type::Date;
        // When a group spans the whole range, a scalar sub-select takes its first column's type,
        // with this scope as its outer one so correlated names resolve. Any other group is typed
        // as the expression inside it.
        if (isPunct(t, '(') && close(b, e) == e - 1) {
            if (b + 1 < e && (isWord(m_t.at(b + 1), "SELECT") || isWord(m_t.at(b + 1), "WITH"))) {
                bool ok = false;
                const QList<ResultColumn> columns = query(b + 1, e - 1, &scope, &ok);
                return ok && !columns.isEmpty() ? columns.first().type : Type::Unknown;
            }
            return expression(b + 1, e - 1, scope);
        }
        // Taken only when the END found closes the whole range.
        if (isWord(t, "CASE") && caseEnd(b, e) == e - 1)
            return caseType(b + 1, e - 1, scope);
        QList<int> parts;
        const int n = chain(b, e, &parts);
        if (parts.isEmpty())
            return Type::Unknown;
        if (n == e)
            return columnType(parts, scope);
        // A name followed by anything other than a call's '(' is Unknown.
        if (!isPunct(m_t.at(n), '('))
            return Type::Unknown;
        const int c = close(n, e);
        // A call, perhaps analytic: name(...) OVER (...).
        if (c < 0 || !(c == e - 1 || (c + 2 < e && isWord(m_t.at(c + 1), "OVER") &&
                                      isPunct(m_t.at(c + 2), '(') && close(c + 2, e) == e - 1)))
            return Type::Unknown;
        if (parts.size() > 1)
            return Type::Unknown; // a routine of the host's schemas
        // The call's name is the first token's text in upper case, and its arguments are the range
        // inside the parentheses.
        return call(m_t.at(b).text.toUpper(), n + 1, c, scope);
    }

    Type caseType(int b, int e, const Scope& scope) {
        // Only THEN and ELSE branches are typed; a simple CASE's operand before the first WHEN and
        // the WHEN conditions are skipped. "CASE WHEN x THEN NULL ELSE hire_date END" gives Date
        // through firstKnown.
        const QList<int> marks = topLevel(b, e, [](const SqlToken& t) {
            return isWord(t, "WHEN") || isWord(t, "THEN") || isWord(t, "ELSE");
        });
        QList<Type> results;
        for (int k = 0; k < marks.size(); ++k) {
            const int m = marks.at(k);
            if (isWord(m_t.at(m), "WHEN"))
                continue;
            const int end = k + 1 < marks.size() ? marks.at(k + 1) : e;
            results << expression(m + 1, end, scope);
        }
        return firstKnown(results);
    }

    Type call(const QString& name, int b, int e, const Scope& scope) {
        // A leading DISTINCT or ALL in the first argument, as in COUNT(DISTINCT x), is stepped
        // over.
        QList<QPair<int, int>> args = splitOnCommas(b, e);
        if (!args.isEmpty() && args.first().first < args.first().second &&
            (isWord(m_t.at(args.first().first), "DISTINCT") ||
             isWord(m_t.at(args.first().first), "ALL")))
            ++args.first().first;
        // Arguments are typed only when a branch below asks for them.
        auto arg = [&](int k) {
            return k < args.size() ? expression(args.at(k).first, args.at(k).second, scope)
                                   : Type::Unknown;
        };
        // Date functions give Date without looking at their arguments.
        if (dateFunctions().contains(name))
            return Type::Date;
        if (name == QLatin1String("TRUNC") || name == QLatin1String("ROUND")) {
            // TRUNC and ROUND of a date stay Date, of an unknown stay Unknown, and of anything
            // else give Other.
            const Type first = arg(0);
            return first == Type::Date || first == Type::Unknown ? first : Type::Other;
        }
        if (name == QLatin1String("CAST")) {
            // The target type is the token after the last top-level AS, so an AS inside a nested
            // group does not count.
            const QList<int> as = topLevel(b, e, [](const SqlToken& t) { return isWord(t, "AS"); });
            if (as.isEmpty() || as.last() + 1 >= e)
                return Type::Unknown;
            const SqlToken& to = m_t.at(as.last() + 1);
            return isWord(to, "DATE") || isWord(to, "TIMESTAMP") ? Type::Date : Type::Other;
        }
        // For NVL(NULL, hire_date) the first argument is Null, so the second argument's Date is
        // used.
        if (firstTypeFunctions().contains(name)) {
            QList<Type> types;
            // NULLIF, LAG and LEAD take their type from the first argument alone.
            const int count = name == QLatin1String("NULLIF") || name == QLatin1String("LAG") ||
                                      name == QLatin1String("LEAD")
                                  ? 1
                                  : args.size();
            for (int k = 0; k < count; ++k)
                types << arg(k);
            return firstKnown(types);
        }
        // NVL2's value is its second or third argument; the first is only tested.
        if (name == QLatin1String("NVL2"))
            return firstKnown({arg(1), arg(2)});
        if (name == QLatin1String("DECODE")) {
            QList<Type> types;
            // In DECODE(x, s1, r1, s2, r2, default) the results sit at even positions from 2, and
            // an even argument count means a trailing default. DECODE(x, 1, 'a', 2, 'b', 'c') has
            // six arguments, so 'a', 'b' and then 'c' are tried.
            for (int k = 2; k < args.size(); k += 2)
                types << arg(k);
            if (args.size() > 2 && args.size() % 2 == 0)
                types << arg(args.size() - 1);
            return firstKnown(types);
        }
        // Every other function, COUNT or TO_CHAR for example, is typed Other.
        return Type::Other;
    }

    Type columnType(const QList<int>& parts, const Scope& scope) const {
        // An unqualified name is searched scope by scope from the innermost, through sources in
        // FROM order, and the first match wins. A scope with an unknown source and no match
        // answers Unknown rather than letting an outer scope's column win.
        const QString column = upperName(m_t.at(parts.last()));
        if (parts.size() == 1) {
            for (const Scope* s = &scope; s; s = s->outer) {
                bool unknownSource = false;
                for (const Source& source : s->sources) {
                    for (const ResultColumn& c : source.columns) {
                        if (c.name == column)
                            return c.type;
                    }
                    unknownSource = unknownSource || !source.known;
                }
                if (unknownSource)
                    return Type::Unknown;
            }
            return Type::Unknown;
        }
        // For a qualified name the part before the column is the alias, so s.t.c matches source T.
        // The innermost source with that alias decides: its column's type, or Unknown, with no
        // search further out.
        const QString alias = upperName(m_t.at(parts.at(parts.size() - 2)));
        for (const Scope* s = &scope; s; s = s->outer) {
            for (const Source& source : s->sources) {
                if (source.alias != alias)
                    continue;
                for (const ResultColumn& c : source.columns) {
                    if (c.name == column)
                        return c.type;
                }
                return Type::Unknown;
            }
        }
        return Type::Unknown;
    }
};

} // namespace

QList<OracleResultTypes::Type> OracleResultTypes::columns(const QString& oracleSql,
                                                          const TableColumns& tableColumns) {
    QList<SqlToken> tokens;
    for (const SqlToken& t : SqlTokenizer::tokenize(oracleSql)) {
        // Whitespace, comments and the end marker are dropped, so each index the Reader sees is a
        // meaningful token.
        if (t.kind != SqlTokenKind::Whitespace && t.kind != SqlTokenKind::Comment &&
            t.kind != SqlTokenKind::End)
            tokens << t;
    }
    // Trailing semicolons are cut so that the query's range ends at its last real token.
    while (!tokens.isEmpty() && isPunct(tokens.last(), ';'))
        tokens.removeLast();
    Reader reader(tokens, tableColumns);
    bool ok = false;
    const QList<ResultColumn> columns =
        reader.query(0, static_cast<int>(tokens.size()), nullptr, &ok);
    QList<Type> types;
    // A failed read returns an empty list, the same as a query that succeeded with no columns.
    if (!ok)
        return types;
    for (const ResultColumn& c : columns)
        types << c.type;
    return types;
}

} // namespace karve::db
