/*
 * Registers SQLite functions that behave like the server's built-ins, so adapted statements give
 * the same results on SQLite. install walks kFunctions and registers each scalar function wrapped
 * in guarded, which turns any thrown FunctionError into the statement's error. It then replaces
 * sum and avg with window functions built on DecimalSum and adds the partial-sum pair and user.
 * Inside the functions, textOf and numberOf mimic the server's implicit conversions, and
 * resultText maps empty text to NULL. install works on the one connection it is given.
 */
#include "SqliteOracleFunctions.h"

#include "DateTimeValue.h"
#include "DecimalSum.h"
#include "Exception.h"
#include "OracleFormat.h"

#include <QDateTime>
#include <QList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace karve::db {

namespace {

using Number = OracleFormat::Number;

// A failure inside a function; its message becomes the statement's error.
class FunctionError : public karve::Exception {
public:
    using Exception::Exception;
};

// These texts become the statement's error message once guarded catches the FunctionError that
// carries them.
const QString kInvalidNumber = QStringLiteral("ORA-01722: invalid number");
const QString kDivisorZero = QStringLiteral("ORA-01476: divisor is equal to zero");
const QString kTooFewArguments = QStringLiteral("ORA-00938: not enough arguments for function");
const QString kDefaultDateModel = QStringLiteral("DD/MM/YYYY");
// The longest text the module's text types hold on the server.
constexpr int kMaxTextLength = 4000;
// pad throws this when the requested width exceeds kMaxTextLength.
const QString kTextTooLong =
    QStringLiteral("padded text longer than %1 characters").arg(kMaxTextLength);

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

bool isNumeric(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// A single NULL argument makes most functions here return NULL without looking at the rest.
bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

// Reads the value as SQLite renders it as UTF-8 text, with an explicit byte count. SQLite writes a
// float such as 2.0 as "2.0", which is why textOf exists.
QString rawText(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

// Text of a value as the server would convert it: numbers without SQLite's ".0".
QString textOf(sqlite3_value* v) {
    // Integers go through QString::number, so 42 reads as "42". Floats use OracleFormat's number
    // text, and everything else is SQLite's text.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return OracleFormat::numberToText(sqlite3_value_double(v));
    default:
        return rawText(v);
    }
}

// Number of a non-null value; text is converted as the server does implicitly.
Number numberOf(sqlite3_value* v) {
    // An integer keeps its exact int64 alongside a double copy. A float has only the double. Text
    // goes through OracleFormat::parseNumber, and text it rejects, such as '12a', or a blob throws
    // invalid number.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const qint64 i = sqlite3_value_int64(v);
        return Number{true, i, static_cast<double>(i)};
    }
    case SQLITE_FLOAT:
        return Number{false, 0, sqlite3_value_double(v)};
    case SQLITE_TEXT: {
        Number n;
        if (OracleFormat::parseNumber(rawText(v), &n))
            return n;
        break;
    }
    default:
        break;
    }
    throw FunctionError(kInvalidNumber);
}

// Truncates toward zero and then clamps to the int range. For example, 2.9 gives 2, -2.9 gives -2,
// and 1e12 gives INT_MAX.
int integerOf(sqlite3_value* v) {
    const double d = std::trunc(numberOf(v).value());
    if (d > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (d < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
// returns.
void resultText(sqlite3_context* ctx, const QString& text) {
    if (text.isEmpty()) {
        sqlite3_result_null(ctx); // the server has no empty text
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, const Number& n) {
    if (n.isInteger)
        sqlite3_result_int64(ctx, n.integer);
    else
        sqlite3_result_double(ctx, n.real);
}

// A whole double back as a number of the same kind as the input.
Number sameKind(const Number& input, double value) {
    // The 9.2e18 bound keeps the cast inside the qint64 range. Larger whole values stay doubles.
    if (input.isInteger && std::fabs(value) < 9.2e18)
        return Number{true, static_cast<qint64>(value), value};
    return Number{false, 0, value};
}

// Decode and greatest/least compare like the server: numbers by value, texts by
// their characters; a number against a text compares numerically when the text
// is a number.
int compareValues(sqlite3_value* a, sqlite3_value* b, bool* comparable) {
    *comparable = true;
    // If either side is a number, both are compared as numbers, so 10 equals '10.0'. Text that
    // does not parse, such as 'abc' against 10, marks the pair as not comparable and returns 0, so
    // callers must check comparable.
    if (isNumeric(a) || isNumeric(b)) {
        Number x;
        Number y;
        if ((!isNumeric(a) && !OracleFormat::parseNumber(rawText(a), &x)) ||
            (!isNumeric(b) && !OracleFormat::parseNumber(rawText(b), &y))) {
            *comparable = false;
            return 0;
        }
        if (isNumeric(a))
            x = numberOf(a);
        if (isNumeric(b))
            y = numberOf(b);
        // Two integers are compared exactly. Going through doubles could call two different values
        // above 2^53 equal.
        if (x.isInteger && y.isInteger)
            return x.integer < y.integer ? -1 : (x.integer > y.integer ? 1 : 0);
        return x.value() < y.value() ? -1 : (x.value() > y.value() ? 1 : 0);
    }
    // Texts and blobs compare byte by byte and then by length, so 'ab' sorts before 'abc'.
    const int na = sqlite3_value_bytes(a);
    const int nb = sqlite3_value_bytes(b);
    // An empty value may come without any buffer at all.
    const int c = std::min(na, nb) == 0 ? 0
                                        : std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b),
                                                      static_cast<size_t>(std::min(na, nb)));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

// ---- the functions -------------------------------------------------------

void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

void fnNvl2(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

// Decode's test: null matches null, values compare as the server compares them.
bool decodeMatches(sqlite3_value* expr, sqlite3_value* search) {
    // NULL matches only NULL, unlike the = operator.
    if (isNull(expr) || isNull(search))
        return isNull(expr) && isNull(search);
    bool comparable = false;
    return compareValues(expr, search, &comparable) == 0 && comparable;
}

// The arguments are expr, search1, result1, and so on, with an optional default. Example decode(2,
// 1,'a', 2,'b', 'z') with argc 6: i=1 does not match, i=3 matches, so the result is 'b'. If
// nothing matches, the loop leaves i=5 < 6 and 'z' is returned. With no default (argc 5), i ends
// at 5 and the result is NULL.
void fnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3)
        throw FunctionError(kTooFewArguments);
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeMatches(argv[0], argv[i])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(ctx, argv[i]);
    else
        sqlite3_result_null(ctx);
}

void fnDecodeEq(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Returns 1 or 0, using decode's NULL-matches-NULL test in place of =.
    sqlite3_result_int(ctx, decodeMatches(argv[0], argv[1]) ? 1 : 0);
}

// trunc(date, 'mm'), round(date, 'mm') and the like: a second argument that
// is a text but no number names a date model. True when it answered.
bool byDateModel(sqlite3_context* ctx, int argc, sqlite3_value** argv, const Number& n,
                 bool (*model)(double, const QString&, double*)) {
    // Only the two-argument form with a non-numeric text second argument counts as a date model.
    // trunc(d, 'MM') goes there, while trunc(x, '2') falls through to digits.
    if (argc != 2 || sqlite3_value_type(argv[1]) != SQLITE_TEXT)
        return false;
    Number digits;
    if (OracleFormat::parseNumber(rawText(argv[1]), &digits))
        return false;
    double out = 0;
    if (!model(n.value(), rawText(argv[1]), &out))
        throw FunctionError(QStringLiteral("ORA-01899: bad precision specifier"));
    sqlite3_result_double(ctx, out);
    return true;
}

void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Number n = numberOf(argv[0]);
    if (byDateModel(ctx, argc, argv, n, OracleFormat::truncDate))
        return;
    const int digits = argc == 2 ? integerOf(argv[1]) : 0;
    // A whole number cannot lose digits to the right of the point, so it is returned unchanged.
    // trunc(17, -1) still goes through truncate and gives 10.
    if (n.isInteger && digits >= 0) {
        resultNumber(ctx, n);
        return;
    }
    // sameKind keeps an integer input's result integer, for example 17 with -1 digits gives the
    // integer 10.
    resultNumber(ctx, sameKind(n, OracleFormat::truncate(n.value(), digits)));
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Number n = numberOf(argv[0]);
    if (byDateModel(ctx, argc, argv, n, OracleFormat::roundDate))
        return;
    const int digits = argc == 2 ? integerOf(argv[1]) : 0;
    // As in trunc, a whole number with non-negative digits needs no rounding. Negative digits
    // round half away from zero, so round(15, -1) gives 20.
    if (n.isInteger && digits >= 0) {
        resultNumber(ctx, n);
        return;
    }
    resultNumber(ctx, sameKind(n, OracleFormat::roundHalfAway(n.value(), digits)));
}

// Codes stored as text are mostly plain digits; reading them without going
// through a QString keeps per-row conversions cheap.
bool plainInteger(sqlite3_context* ctx, sqlite3_value* v) {
    // At most 18 bytes keeps the value below the int64 limit. A lone "-", a "+", spaces or a
    // decimal point are refused here, and the caller falls back to parseNumber. Example: '-042'
    // gives -42.
    const auto* text = sqlite3_value_text(v);
    const int size = sqlite3_value_bytes(v);
    if (!text || size == 0 || size > 18)
        return false;
    int i = text[0] == '-' ? 1 : 0;
    if (i == size)
        return false;
    qint64 value = 0;
    for (int k = i; k < size; ++k) {
        if (text[k] < '0' || text[k] > '9')
            return false;
        value = value * 10 + (text[k] - '0');
    }
    sqlite3_result_int64(ctx, i ? -value : value);
    return true;
}

void fnToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // A value that is already a number is returned as it is.
    if (isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    if (argc == 1 && plainInteger(ctx, argv[0]))
        return;
    QString text = rawText(argv[0]);
    if (argc == 2) {
        // Group separators of the model are not part of the value.
        const QString model = rawText(argv[1]).toUpper();
        if (model.contains(QLatin1Char(',')) || model.contains(QLatin1Char('G')))
            text.remove(QLatin1Char(','));
    }
    Number n;
    if (!OracleFormat::parseNumber(text, &n))
        throw FunctionError(kInvalidNumber);
    resultNumber(ctx, n);
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 1) {
        resultText(ctx, textOf(argv[0]));
        return;
    }
    const QString model = rawText(argv[1]);
    // The value is read as a number first because dates travel as doubles. isDateModel then
    // decides between the date and the number formatter.
    const Number n = numberOf(argv[0]);
    QString out;
    if (OracleFormat::isDateModel(model)) {
        if (!OracleFormat::formatDate(n.value(), model, &out))
            throw FunctionError(QStringLiteral("ORA-01821: date format not recognized"));
    } else if (!OracleFormat::formatNumber(n.value(), model, &out)) {
        throw FunctionError(QStringLiteral("ORA-01481: invalid number format model"));
    }
    resultText(ctx, out);
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (isNumeric(argv[0])) {
        // Already a date value (dates travel as doubles).
        sqlite3_result_double(ctx, numberOf(argv[0]).value());
        return;
    }
    // With one argument the text is read with kDefaultDateModel.
    const QString model = argc == 2 ? rawText(argv[1]) : kDefaultDateModel;
    double out = 0;
    QString error;
    if (!OracleFormat::parseDate(rawText(argv[0]), model, &out, &error))
        throw FunctionError(error);
    sqlite3_result_double(ctx, out);
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Counts code points through UCS-4, so a surrogate pair is one character. Start 0 acts as 1,
    // and a negative start counts from the end: "hello" with -3 gives offset 2 and "llo". A start
    // past either end, or a length below 1, gives NULL.
    const QList<uint> chars = textOf(argv[0]).toUcs4();
    const qsizetype size = chars.size();
    qsizetype start = integerOf(argv[1]);
    if (start == 0)
        start = 1;
    start = start > 0 ? start - 1 : size + start;
    if (start < 0 || start >= size) {
        sqlite3_result_null(ctx);
        return;
    }
    qsizetype count = size - start;
    if (argc == 3) {
        const int length = integerOf(argv[2]);
        if (length < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        count = std::min<qsizetype>(count, length);
    }
    const QList<uint> part = chars.mid(start, count);
    resultText(ctx,
               QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size()));
}

// A value joined to a text: numbers written as the server writes them.
void fnOraText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Only floats are rewritten into the server's number text. Integers and texts are passed
    // through as they are.
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        resultText(ctx, textOf(argv[0]));
    else
        sqlite3_result_value(ctx, argv[0]);
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Numbers are converted with textOf first, so upper(2.0) gives "2".
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textOf(argv[0]).toUpper());
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textOf(argv[0]).toLower());
}

// The first argument's type decides the comparison for all of them. If it is numeric, a later text
// that is not a number throws invalid number. Only a strictly greater or smaller value replaces
// best, so ties keep the earlier argument. The chosen argument is returned unconverted, so
// greatest(3, '10') returns the text '10'.
void pick(sqlite3_context* ctx, int argc, sqlite3_value** argv, int wanted) {
    if (argc < 1)
        throw FunctionError(kTooFewArguments);
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    int best = 0;
    const bool numeric = isNumeric(argv[0]);
    for (int i = 1; i < argc; ++i) {
        if (numeric) {
            const double a = numberOf(argv[i]).value();
            const double b = numberOf(argv[best]).value();
            if ((a > b && wanted > 0) || (a < b && wanted < 0))
                best = i;
        } else {
            const int c = textOf(argv[i]).compare(textOf(argv[best]));
            if ((c > 0 && wanted > 0) || (c < 0 && wanted < 0))
                best = i;
        }
    }
    sqlite3_result_value(ctx, argv[best]);
}

void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pick(ctx, argc, argv, 1);
}

void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pick(ctx, argc, argv, -1);
}

void fnOraDiv(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Number a = numberOf(argv[0]);
    const Number b = numberOf(argv[1]);
    // Division by zero is an error here, unlike in SQLite, where it gives NULL.
    if (b.value() == 0.0)
        throw FunctionError(kDivisorZero);
    // The integer path is taken only for exact quotients: 6/3 gives the integer 2, while 7/2 gives
    // the double 3.5. A divisor of -1 is sent to the double path because INT64_MIN / -1 overflows
    // qint64.
    if (a.isInteger && b.isInteger && b.integer != -1 && a.integer % b.integer == 0) {
        sqlite3_result_int64(ctx, a.integer / b.integer);
        return;
    }
    sqlite3_result_double(ctx, a.value() / b.value());
}

void fnMod(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Number a = numberOf(argv[0]);
    const Number b = numberOf(argv[1]);
    if (b.value() == 0.0) {
        resultNumber(ctx, a); // the server's mod(x, 0) is x
        return;
    }
    // C++ % takes the sign of the dividend, as std::fmod does, so mod(-7, 3) is -1. A divisor of
    // -1 is excluded for the same overflow reason as in ora_div.
    if (a.isInteger && b.isInteger && b.integer != -1) {
        sqlite3_result_int64(ctx, a.integer % b.integer);
        return;
    }
    sqlite3_result_double(ctx, std::fmod(a.value(), b.value()));
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Widths count code points. Example: lpad('abc', 7, 'xy') builds the fill 'xyxy' and gives
    // 'xyxyabc'. lpad('abcdef', 3) cuts the text to 'abc'. An empty filler or a width below 1
    // gives NULL.
    const QList<uint> text = textOf(argv[0]).toUcs4();
    const int width = integerOf(argv[1]);
    const QList<uint> filler = argc == 3 ? textOf(argv[2]).toUcs4() : QList<uint>{' '};
    if (width < 1 || filler.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (width > kMaxTextLength)
        throw FunctionError(kTextTooLong);
    QList<uint> out;
    if (text.size() >= width) {
        out = text.mid(0, width);
    } else {
        QList<uint> fill;
        while (fill.size() < width - text.size())
            fill.append(filler.at(fill.size() % filler.size()));
        out = left ? fill + text : text + fill;
    }
    resultText(ctx,
               QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size()));
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, true);
}

void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, false);
}

// The date functions: null in, null out.
void fnAddMonths(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx,
                          OracleFormat::addMonths(numberOf(argv[0]).value(), integerOf(argv[1])));
}

void fnLastDay(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, OracleFormat::lastDay(numberOf(argv[0]).value()));
}

void fnNextDay(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    double out = 0;
    // An unknown day name makes nextDay fail, which becomes an error.
    if (!OracleFormat::nextDay(numberOf(argv[0]).value(), rawText(argv[1]), &out))
        throw FunctionError(QStringLiteral("ORA-01846: not a valid day of the week"));
    sqlite3_result_double(ctx, out);
}

void fnMonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(
        ctx, OracleFormat::monthsBetween(numberOf(argv[0]).value(), numberOf(argv[1]).value()));
}

// instr(s, sub, start, occurrence): forwards from start, backwards from the
// end for a negative start, counting characters; 0 when not found.
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A positive start scans forward from that position. A negative start scans backward from
    // n+start+1, but never from later than n-m+1, the last place where sub still fits. Example: s
    // "abcabc", sub "bc", start -1 gives n=6, m=2, a first position of min(6,5)=5, and a match at
    // 5. The loop bound keeps std::equal inside s.
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QList<uint> s = textOf(argv[0]).toUcs4();
    const QList<uint> sub = textOf(argv[1]).toUcs4();
    const int start = integerOf(argv[2]);
    const int occurrence = argc == 4 ? integerOf(argv[3]) : 1;
    if (occurrence < 1)
        throw FunctionError(
            QStringLiteral("ORA-01428: argument '%1' is out of range").arg(occurrence));
    const qsizetype n = s.size();
    const qsizetype m = sub.size();
    if (start == 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int step = start > 0 ? 1 : -1;
    int found = 0;
    for (qsizetype pos = start > 0 ? start : std::min<qsizetype>(n + start + 1, n - m + 1);
         pos >= 1 && pos + m - 1 <= n; pos += step) {
        if (std::equal(sub.cbegin(), sub.cend(), s.cbegin() + (pos - 1)) && ++found == occurrence) {
            sqlite3_result_int64(ctx, pos);
            return;
        }
    }
    sqlite3_result_int(ctx, 0);
}

// Each word's first letter upper case, the rest lower case; words are runs
// of letters and digits.
void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString text = textOf(argv[0]);
    bool wordStart = true;
    // Works on UTF-16 units. "hELLO wORLD-x1y" becomes "Hello World-X1y": the digit 1 continues
    // the word, so y stays lower case.
    for (QChar& c : text) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = !c.isLetterOrNumber();
    }
    resultText(ctx, text);
}

// Each character of from becomes the one at its place in to, or goes when
// to is shorter.
void fnTranslate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QList<uint> from = textOf(argv[1]).toUcs4();
    const QList<uint> to = textOf(argv[2]).toUcs4();
    QList<uint> out;
    // indexOf takes the first place of a repeated character in from. translate('a-b', 'a-', 'A')
    // gives 'Ab': 'a' maps to 'A', '-' has no partner in to and is dropped, and 'b' is kept.
    for (const uint c : textOf(argv[0]).toUcs4()) {
        const qsizetype k = from.indexOf(c);
        if (k < 0)
            out.append(c);
        else if (k < to.size())
            out.append(to.at(k));
    }
    resultText(ctx,
               QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size()));
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    // The server's clock has whole seconds.
    QDateTime now = QDateTime::currentDateTime();
    // Dropping the milliseconds makes two calls within the same second return equal values.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sqlite3_result_double(ctx, DateTimeValue::fromDateTime(now));
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**) {
    // The user data is the Settings copy that install handed to SQLite.
    const auto* settings =
        static_cast<const SqliteOracleFunctions::Settings*>(sqlite3_user_data(ctx));
    resultText(ctx, settings->userName);
}

// No exception may leave a SQLite callback: failures become the statement's error.
template <void (*F)(sqlite3_context*, int, sqlite3_value**)>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // An exception derived from std::exception reports its what() text; anything else reports a
    // fixed message. A length of -1 makes SQLite read up to the NUL terminator.
    try {
        F(ctx, argc, argv);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "internal error in a SQL function", -1);
    }
}

// SUM and AVG as the server adds its decimal numbers (DecimalSum): exact
// and independent of the order the rows come in. They replace SQLite's own
// under the same names, window use included, so the host's routines on the
// connection add that way too. SUM stays whole while every term is whole,
// as SQLite's does.
// SQLite's aggregate memory is aligned for 8 bytes, a DecimalSum needs 16:
// the context holds a pointer to one.
struct SumState {
    karve::DecimalSum* decimal;
    karve::DecimalSum& sum() { return *decimal; }
};

// SQLite zeroes the aggregate memory when it first allocates it, so decimal starts null and the
// DecimalSum is created on the first step. With create false and no step run yet, the call returns
// NULL, which callers treat as no rows.
SumState* sumState(sqlite3_context* ctx, bool create) {
    auto* state =
        static_cast<SumState*>(sqlite3_aggregate_context(ctx, create ? sizeof(SumState) : 0));
    if (state && !state->decimal)
        state->decimal = new karve::DecimalSum();
    return state;
}

void sumTerm(sqlite3_context* ctx, sqlite3_value* v, bool add) {
    // Text counts as the number it reads as, as in SQLite's own sum.
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL)
        return;
    SumState* state = sumState(ctx, true);
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (type == SQLITE_INTEGER) {
        const qint64 n = sqlite3_value_int64(v);
        // remove serves window frames, whose inverse step takes out rows that leave the frame.
        add ? state->sum().add(n) : state->sum().remove(n);
    } else {
        const double d = sqlite3_value_double(v);
        add ? state->sum().add(d) : state->sum().remove(d);
    }
}

// A wide sum allocates: no exception may leave a SQLite callback.
void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        sumTerm(ctx, argv[0], true);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        sumTerm(ctx, argv[0], false);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

const char* const kNumericOverflow = "ORA-01426: numeric overflow";

void sumResult(sqlite3_context* ctx, bool average) {
    SumState* state = sumState(ctx, false);
    // No rows, or only NULL terms, give NULL, as SQL's SUM does.
    if (!state || state->sum().count() == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const karve::DecimalSum& sum = state->sum();
    qint64 whole = 0;
    double value = 0;
    // SUM returns an integer only when every term was whole and the total fits. Otherwise it
    // returns a double, and a total too large for a double raises a numeric overflow error. AVG
    // divides by the number of non-null terms.
    if (!average && sum.wholeTermsOnly() && sum.toWhole(&whole))
        sqlite3_result_int64(ctx, whole);
    else if (!sum.toDouble(&value))
        sqlite3_result_error(ctx, kNumericOverflow, -1);
    else
        sqlite3_result_double(ctx, average ? value / static_cast<double>(sum.count()) : value);
}

void sumValue(sqlite3_context* ctx) {
    sumResult(ctx, false);
}

void averageValue(sqlite3_context* ctx) {
    sumResult(ctx, true);
}

// Used as the window value callback, which may run many times, so the state is kept.
template <void (*Value)(sqlite3_context*)> void currentValue(sqlite3_context* ctx) {
    try {
        Value(ctx);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

// The final callback runs once per group, so it also frees the DecimalSum. SQLite releases the
// context memory itself but not what it points to.
template <void (*Value)(sqlite3_context*)> void finalValue(sqlite3_context* ctx) {
    try {
        Value(ctx);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
    if (SumState* state = sumState(ctx, false)) {
        delete state->decimal;
        state->decimal = nullptr;
    }
}

// A comparative statement adds a period's sums from those of its parts:
// karve_soma_parcial(x) is SUM's exact state as text (DecimalSum::exactText)
// and karve_soma_parcelas(p) adds such texts and ends as SUM does, so the
// parts' sums add up to the very SUM of all their rows.
void partialValue(sqlite3_context* ctx) {
    // The exact text, fed to karve_soma_parcelas, rebuilds the same DecimalSum, so no precision is
    // lost between the parts.
    SumState* state = sumState(ctx, false);
    if (!state || state->sum().count() == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string text = state->sum().exactText();
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void partsStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        // NULL parts are skipped. A text that addExact refuses makes the statement fail.
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            return;
        SumState* state = sumState(ctx, true);
        if (!state) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (!text || !state->sum().addExact(text))
            sqlite3_result_error(ctx, "karve_soma_parcelas: not a partial sum", -1);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

struct FunctionDef {
    const char* name;
    // -1 lets SQLite pass any number of arguments, which fnDecode, fnGreatest and fnLeast check
    // themselves.
    int argCount;
    bool deterministic;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

// The same name with different argument counts is a separate SQLite registration. Only sysdate is
// not deterministic, so SQLite may not treat its calls as equal.
const FunctionDef kFunctions[] = {
    {"nvl", 2, true, guarded<fnNvl>},
    {"nvl2", 3, true, guarded<fnNvl2>},
    {"decode", -1, true, guarded<fnDecode>},
    {"decode_eq", 2, true, guarded<fnDecodeEq>},
    {"trunc", 1, true, guarded<fnTrunc>},
    {"trunc", 2, true, guarded<fnTrunc>},
    {"round", 1, true, guarded<fnRound>},
    {"round", 2, true, guarded<fnRound>},
    {"to_number", 1, true, guarded<fnToNumber>},
    {"to_number", 2, true, guarded<fnToNumber>},
    {"to_char", 1, true, guarded<fnToChar>},
    {"to_char", 2, true, guarded<fnToChar>},
    {"to_date", 1, true, guarded<fnToDate>},
    {"to_date", 2, true, guarded<fnToDate>},
    {"substr", 2, true, guarded<fnSubstr>},
    {"substr", 3, true, guarded<fnSubstr>},
    {"upper", 1, true, guarded<fnUpper>},
    {"lower", 1, true, guarded<fnLower>},
    {"greatest", -1, true, guarded<fnGreatest>},
    {"least", -1, true, guarded<fnLeast>},
    {"ora_div", 2, true, guarded<fnOraDiv>},
    {"mod", 2, true, guarded<fnMod>},
    {"lpad", 2, true, guarded<fnLpad>},
    {"lpad", 3, true, guarded<fnLpad>},
    {"rpad", 2, true, guarded<fnRpad>},
    {"rpad", 3, true, guarded<fnRpad>},
    {"sysdate", 0, false, guarded<fnSysdate>},
    {"add_months", 2, true, guarded<fnAddMonths>},
    {"last_day", 1, true, guarded<fnLastDay>},
    {"next_day", 2, true, guarded<fnNextDay>},
    {"months_between", 2, true, guarded<fnMonthsBetween>},
    // instr with two arguments is SQLite's own, which counts characters too.
    {"instr", 3, true, guarded<fnInstr>},
    {"instr", 4, true, guarded<fnInstr>},
    {"initcap", 1, true, guarded<fnInitcap>},
    {"ora_text", 1, true, guarded<fnOraText>},
    {"translate", 3, true, guarded<fnTranslate>},
};

void check(sqlite3* db, int rc, const char* what) {
    // Turns any failed registration into an exception naming the function, with SQLite's message.
    if (rc != SQLITE_OK)
        throw karve::EDatabaseError(QStringLiteral("%1: %2").arg(
            QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

void destroySettings(void* p) {
    // Called by SQLite when it drops the user function, freeing the Settings copy made by install.
    delete static_cast<SqliteOracleFunctions::Settings*>(p);
}

} // namespace

void SqliteOracleFunctions::install(sqlite3* db, const Settings& settings) {
    // Without a connection nothing can be registered.
    if (!db)
        throw karve::EDatabaseError(QStringLiteral("No SQLite connection"));
    for (const FunctionDef& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        check(db,
              sqlite3_create_function_v2(db, f.name, f.argCount, flags, nullptr, f.fn, nullptr,
                                         nullptr, nullptr),
              f.name);
    }
    struct Aggregate {
        const char* name;
        void (*value)(sqlite3_context*);
        void (*final)(sqlite3_context*);
    };
    // Registered as window functions: sumStep adds rows, the final callback ends a group, the
    // value callback reports the current frame, and sumInverse removes rows. The same functions
    // also serve plain grouping.
    for (const Aggregate& a :
         {Aggregate{"sum", currentValue<sumValue>, finalValue<sumValue>},
          Aggregate{"avg", currentValue<averageValue>, finalValue<averageValue>}})
        check(db,
              sqlite3_create_window_function(db, a.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                             nullptr, sumStep, a.final, a.value, sumInverse,
                                             nullptr),
              a.name);
    // This is a plain aggregate: it shares sumStep with sum and ends by emitting the exact partial
    // text.
    check(db,
          sqlite3_create_function_v2(db, "karve_soma_parcial", 1,
                                     SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, sumStep,
                                     finalValue<partialValue>, nullptr),
          "karve_soma_parcial");
    // It adds the partial texts and ends through sumValue, so the total has SUM's result type.
    check(db,
          sqlite3_create_function_v2(db, "karve_soma_parcelas", 1,
                                     SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                     partsStep, finalValue<sumValue>, nullptr),
          "karve_soma_parcelas");
    // SQLite frees the copy when the function is replaced or the connection closes.
    check(db,
          sqlite3_create_function_v2(db, "user", 0, SQLITE_UTF8, new Settings(settings),
                                     guarded<fnUser>, nullptr, nullptr, destroySettings),
          "user");
    check(db, sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr),
          "case_sensitive_like");
}

} // namespace karve::db
