/*
 * Formats a double through a numeric display format. The format is split into sections on
 * semicolons outside quotes, and each section is parsed once into literal text and digit counts,
 * with a cache per thread. formatFloat picks the negative, positive or zero section. roundDigits
 * turns the absolute value into rounded digit strings, and render pads, groups and trims them with
 * the separators from FormatSettings.
 */
#include "DisplayFormat.h"

#include "FormatSettings.h"

#include <QHash>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace karve {

namespace {

// One section of a format, split into literal text around the number.
struct Section {
    QString prefix;
    QString suffix;
    bool hasNumber = false;
    bool thousands = false;
    int intRequired = 0; // integer digits always printed
    // decMax counts every decimal placeholder, while decRequired is the position of the last '0'
    // among them: "0.0#" gives decMax 2 and decRequired 1.
    int decRequired = 0;
    int decMax = 0;
};

// Quotes stay in the text so parseSection can still tell literals apart, and a semicolon inside
// quotes does not split. At least one entry is always returned (empty for an empty format), so
// sections.at(0) exists.
QStringList splitSections(const QString& format) {
    QStringList out;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

// Example: "##,#0.00" turns thousands on and gives intRequired 1, since only placeholders from the
// first '0' on count, plus decMax 2 and decRequired 2. A comma after the point is literal text,
// and an unclosed quote makes the rest of the section literal.
Section parseSection(const QString& text) {
    Section s;
    bool inDecimals = false;
    bool seenIntZero = false;
    int intAfterZero = 0;
    QString literal;
    QChar quote;
    auto flushLiteral = [&] {
        if (s.hasNumber)
            s.suffix += literal;
        else
            s.prefix += literal;
        literal.clear();
    };
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        const bool numberChar =
            placeholder || c == QLatin1Char('.') || (c == QLatin1Char(',') && !inDecimals);
        if (!numberChar) {
            literal += c;
            continue;
        }
        // Text between two parts of the number goes after it; the layouts never put any there.
        if (!s.hasNumber)
            flushLiteral();
        s.hasNumber = true;
        if (c == QLatin1Char(',')) {
            s.thousands = true;
        } else if (c == QLatin1Char('.')) {
            inDecimals = true;
        } else if (inDecimals) {
            ++s.decMax;
            if (c == QLatin1Char('0'))
                s.decRequired = s.decMax;
        } else {
            if (c == QLatin1Char('0'))
                seenIntZero = true;
            if (seenIntZero)
                ++intAfterZero;
        }
    }
    flushLiteral();
    s.intRequired = intAfterZero;
    return s;
}

// Decimal digits of |value| rounded half away from zero to `decimals` places,
// after reducing it to 15 significant digits as the host does.
struct Digits {
    QString integer;  // no leading zeros; empty for zero
    QString fraction; // exactly `decimals` digits
    bool isZero() const {
        if (!integer.isEmpty())
            return false;
        for (const QChar c : fraction) {
            if (c != QLatin1Char('0'))
                return false;
        }
        return true;
    }
};

// Rounding works on the 15 significant digits printed by %.14e rather than on the binary value.
// For 1.005 the mantissa is "100500000000000", the exponent 0, pointPos 1 and keep 3. The digit at
// index 3 is '5', so "100" becomes "101", giving integer "1" and fraction "01".
Digits roundDigits(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf = d.dddddddddddddde[+-]xx
    QString mantissa;
    mantissa += QLatin1Char(buf[0]);
    int i = 2;
    while (buf[i] != 'e')
        mantissa += QLatin1Char(buf[i++]);
    const int exponent = std::atoi(buf + i + 1);
    // The value is 0.mantissa × 10^(exponent + 1); pointPos = digits before the point.
    int pointPos = exponent + 1;
    QString all = mantissa;
    // Below 1, zeros are prepended so the point stays inside the string: 0.0004 has exponent -4
    // and pointPos -3, so three zeros go in front and pointPos becomes 0.
    if (pointPos < 0) {
        all = QString(-pointPos, QLatin1Char('0')) + all;
        pointPos = 0;
    }
    if (pointPos > all.size())
        all += QString(pointPos - all.size(), QLatin1Char('0'));
    const int keep = pointPos + decimals;
    if (all.size() < keep)
        all += QString(keep - all.size(), QLatin1Char('0'));
    bool roundUp = all.size() > keep && all.at(keep) >= QLatin1Char('5');
    all.truncate(keep);
    // The carry runs left through nines. When every kept digit was 9, a leading 1 is added and the
    // integer part grows: 999.996 with two decimals gives "1000" and "00".
    if (roundUp) {
        int k = keep - 1;
        while (k >= 0) {
            if (all.at(k) == QLatin1Char('9')) {
                all[k] = QLatin1Char('0');
                --k;
            } else {
                all[k] = QChar(all.at(k).unicode() + 1);
                break;
            }
        }
        if (k < 0) {
            all.prepend(QLatin1Char('1'));
            ++pointPos;
        }
    }
    Digits d;
    d.integer = all.left(pointPos);
    d.fraction = all.mid(pointPos);
    int lead = 0;
    while (lead < d.integer.size() && d.integer.at(lead) == QLatin1Char('0'))
        ++lead;
    d.integer.remove(0, lead);
    return d;
}

// A section without placeholders prints only its literals. Integer digits are padded to
// intRequired and then grouped from the right, so "1234567" becomes "1,234,567" with a comma.
// Trailing fraction zeros are dropped down to decRequired, and the separator is written only if a
// fraction digit remains.
QString render(const Section& s, const Digits& d) {
    if (!s.hasNumber)
        return s.prefix + s.suffix;
    QString integer = d.integer;
    if (integer.size() < s.intRequired)
        integer.prepend(QString(s.intRequired - integer.size(), QLatin1Char('0')));
    if (s.thousands && integer.size() > 3) {
        const QChar sep = FormatSettings::thousandSeparator();
        for (int pos = integer.size() - 3; pos > 0; pos -= 3)
            integer.insert(pos, sep);
    }
    QString fraction = d.fraction;
    while (fraction.size() > s.decRequired && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = s.prefix + integer;
    if (!fraction.isEmpty())
        out += FormatSettings::decimalSeparator() + fraction;
    return out + s.suffix;
}

struct Parsed {
    Section positive;
    std::optional<Section> negative;
    std::optional<Section> zero;
};

// Reports print the same few formats thousands of times; parse each once.
const Parsed& parsed(const QString& format) {
    thread_local QHash<QString, Parsed> cache;
    auto it = cache.constFind(format);
    if (it != cache.constEnd())
        return *it;
    const QStringList texts = splitSections(format);
    Parsed p;
    p.positive = parseSection(texts.at(0));
    if (texts.size() > 1 && !texts.at(1).isEmpty())
        p.negative = parseSection(texts.at(1));
    if (texts.size() > 2 && !texts.at(2).isEmpty())
        p.zero = parseSection(texts.at(2));
    if (cache.size() > 256)
        cache.clear();
    return *cache.insert(format, p);
}

} // namespace

// A negative section prints the absolute value. Without one, the positive section is used with a
// leading minus. When the rounded digits are all zero (-0.004 with "0.00"), the zero path runs and
// no sign appears.
QString DisplayFormat::formatFloat(const QString& format, double value) {
    if (format.isEmpty() || std::isnan(value) || std::isinf(value))
        return FormatSettings::floatToStr(value);
    const Parsed& p = parsed(format);
    if (value < 0 && p.negative) {
        const Digits d = roundDigits(value, p.negative->decMax);
        if (!d.isZero())
            return render(*p.negative, d);
    } else {
        const Digits d = roundDigits(value, p.positive.decMax);
        if (!d.isZero())
            return (value < 0 ? QStringLiteral("-") : QString()) + render(p.positive, d);
    }
    // The value prints as zero: the zero section when there is one, else the first.
    const Section& s = p.zero ? *p.zero : p.positive;
    return render(s, roundDigits(0.0, s.decMax));
}

} // namespace karve
