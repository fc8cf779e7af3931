#include "DecimalSum.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace karve {

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Exact powers of ten up to 10^38 as 128-bit integers.
constexpr int kMaxWidePower = 38;
// Largest scale the 128-bit form keeps; a term beyond it goes to Wide.
constexpr int kMaxScale = 36;
// Built once on first use; 10^38 still fits the signed 128-bit range, whose maximum is about
// 1.7e38.
const Int128* powersOfTen() {
    static const auto table = [] {
        std::vector<Int128> t(kMaxWidePower + 1);
        t[0] = 1;
        for (int i = 1; i <= kMaxWidePower; ++i)
            t[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(i) - 1] * 10;
        return t;
    }();
    return table.data();
}

// c × 10^k, false when it does not fit.
bool scaleUp(Int128 c, int k, Int128* out) {
    if (k < 0 || k > kMaxWidePower)
        return false;
    return !__builtin_mul_overflow(c, powersOfTen()[k], out);
}

std::string digitsOf(Int128 v) {
    const bool negative = v < 0;
    UInt128 m = negative ? -static_cast<UInt128>(v) : static_cast<UInt128>(v);
    std::string s;
    do {
        s.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    // Digits come out lowest first, so the sign is pushed last and the string reversed: -120
    // builds "021-", then gives "-120".
    if (negative)
        s.push_back('-');
    std::reverse(s.begin(), s.end());
    return s;
}

// The decimal text "<digits>e-<scale>" read by strtod, which rounds once to
// the nearest double.
bool parseRounded(const std::string& text, double* out) {
    errno = 0;
    const double d = std::strtod(text.c_str(), nullptr);
    // Only an overflow to infinity is refused; an underflow still gives a value, zero or a tiny
    // one.
    if (errno == ERANGE && std::isinf(d))
        return false;
    *out = d + 0.0; // +0 for an exact zero
    return true;
}

} // namespace

// A decimal of any size: sign and magnitude in base 10^9 limbs (lowest
// first), times 10^-scale.
class DecimalSum::Wide {
public:
    // Splits the magnitude into base-10^9 limbs, lowest first; zero gives no limbs, which the
    // other methods treat as zero.
    Wide(Int128 coefficient, int scale) : m_scale(scale) {
        m_negative = coefficient < 0;
        UInt128 m =
            m_negative ? -static_cast<UInt128>(coefficient) : static_cast<UInt128>(coefficient);
        while (m != 0) {
            m_limbs.push_back(static_cast<std::uint32_t>(m % kBase));
            m /= kBase;
        }
    }

    void add(Int128 coefficient, int scale) {
        Wide term(coefficient, scale);
        // A negative scale stands for trailing zeros, so shifting by its size brings the term to
        // scale 0: 12 at scale -3 becomes 12000 at scale 0.
        if (term.m_scale < 0)
            term.shiftUp(-term.m_scale);
        // Both sides are brought to the larger scale by multiplying only, so no digit is lost.
        if (term.m_scale > m_scale)
            shiftUp(term.m_scale - m_scale);
        else if (term.m_scale < m_scale)
            term.shiftUp(m_scale - term.m_scale);
        if (term.m_negative == m_negative) {
            addMagnitude(term.m_limbs);
        } else if (compareMagnitude(term.m_limbs) >= 0) {
            subtractMagnitude(term.m_limbs);
        } else {
            std::vector<std::uint32_t> mine = std::move(m_limbs);
            m_limbs = std::move(term.m_limbs);
            m_negative = term.m_negative;
            subtractMagnitude(mine);
        }
        if (m_limbs.empty())
            m_negative = false;
    }

    std::string text() const {
        if (m_limbs.empty())
            return "0";
        std::string s = m_negative ? "-" : "";
        // The top limb is printed without leading zeros and each lower limb padded to nine digits:
        // limbs {5, 12} print "12000000005".
        s += std::to_string(m_limbs.back());
        for (std::size_t i = m_limbs.size() - 1; i-- > 0;) {
            char piece[16];
            std::snprintf(piece, sizeof piece, "%09u", static_cast<unsigned>(m_limbs[i]));
            s += piece;
        }
        // The exponent is minus the scale, so 12345 at scale 2 prints "12345e-2".
        return s + "e" + std::to_string(-m_scale);
    }

private:
    static constexpr std::uint32_t kBase = 1000000000u;

    void shiftUp(int digits) {
        m_scale += digits;
        if (m_limbs.empty())
            return;
        // Whole groups of nine digits become zero limbs inserted at the low end; the remaining
        // shift, under nine digits, is a multiplication with carry.
        m_limbs.insert(m_limbs.begin(), static_cast<std::size_t>(digits / 9), 0u);
        std::uint64_t factor = 1;
        for (int i = 0; i < digits % 9; ++i)
            factor *= 10;
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : m_limbs) {
            // The factor is at most 10^8, so limb × factor plus a carry below 10^8 fits in 64
            // bits.
            const std::uint64_t v = limb * factor + carry;
            limb = static_cast<std::uint32_t>(v % kBase);
            carry = v / kBase;
        }
        if (carry != 0)
            m_limbs.push_back(static_cast<std::uint32_t>(carry));
    }

    int compareMagnitude(const std::vector<std::uint32_t>& other) const {
        // Leading zero limbs are never kept, so more limbs always means a larger magnitude.
        if (m_limbs.size() != other.size())
            return m_limbs.size() < other.size() ? -1 : 1;
        for (std::size_t i = m_limbs.size(); i-- > 0;)
            if (m_limbs[i] != other[i])
                return m_limbs[i] < other[i] ? -1 : 1;
        return 0;
    }

    void addMagnitude(const std::vector<std::uint32_t>& other) {
        if (m_limbs.size() < other.size())
            m_limbs.resize(other.size(), 0u);
        std::uint32_t carry = 0;
        for (std::size_t i = 0; i < m_limbs.size(); ++i) {
            // Each sum is at most 2 × 999999999 + 1, inside 32 bits, so a carry of 1 is enough.
            std::uint32_t v = m_limbs[i] + carry + (i < other.size() ? other[i] : 0u);
            carry = v >= kBase ? 1 : 0;
            m_limbs[i] = v - carry * kBase;
        }
        if (carry != 0)
            m_limbs.push_back(carry);
    }

    // Magnitude minus a smaller or equal one.
    void subtractMagnitude(const std::vector<std::uint32_t>& other) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < m_limbs.size(); ++i) {
            std::int64_t v =
                static_cast<std::int64_t>(m_limbs[i]) - borrow - (i < other.size() ? other[i] : 0);
            borrow = v < 0 ? 1 : 0;
            m_limbs[i] = static_cast<std::uint32_t>(v + borrow * kBase);
        }
        // Zero limbs at the top are trimmed, so compareMagnitude can compare by length and an
        // exact zero has no limbs.
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
    }

    bool m_negative = false;
    std::vector<std::uint32_t> m_limbs;
    int m_scale = 0;
};

DecimalSum::DecimalSum() = default;
DecimalSum::~DecimalSum() = default;

DecimalSum::DecimalSum(const DecimalSum& other)
    : m_coefficient(other.m_coefficient), m_scale(other.m_scale),
      m_wide(other.m_wide ? std::make_unique<Wide>(*other.m_wide) : nullptr),
      m_count(other.m_count), m_doubleTerms(other.m_doubleTerms),
      m_positiveInfinities(other.m_positiveInfinities),
      m_negativeInfinities(other.m_negativeInfinities), m_nans(other.m_nans) {}

// The copy is made before anything is swapped, so if copying the Wide part throws, this sum is
// left unchanged.
DecimalSum& DecimalSum::operator=(const DecimalSum& other) {
    if (this != &other) {
        DecimalSum copy(other);
        std::swap(m_coefficient, copy.m_coefficient);
        std::swap(m_scale, copy.m_scale);
        std::swap(m_wide, copy.m_wide);
        m_count = other.m_count;
        m_doubleTerms = other.m_doubleTerms;
        m_positiveInfinities = other.m_positiveInfinities;
        m_negativeInfinities = other.m_negativeInfinities;
        m_nans = other.m_nans;
    }
    return *this;
}

void DecimalSum::clear() {
    *this = DecimalSum();
}

bool DecimalSum::decimalOf(double value, Decimal* out) {
    if (!std::isfinite(value))
        return false;
    // Both zeros give coefficient 0 at scale 0, so -0 adds nothing.
    if (value == 0) {
        *out = Decimal{};
        return true;
    }
    // Common amounts have a few decimals, and sums of them computed in
    // doubles lie an ulp or two off. The decimal q = r × 10^-d (|r| < 10^15,
    // so at most 15 significant digits) is the value's 15-digit decimal when
    // the value lies within half the 15-digit spacing of it: that spacing is
    // more than 1e-15 of the value, and |value - q| is at most
    // |value - r / 10^d| (exact: the two doubles are close) plus the
    // quotient's rounding, 1.12e-16 of it; 3.5e-16 leaves room for both.
    for (const int digits : {6, 2, 0}) {
        // 0.1 + 0.2 is 0.30000000000000004: times 10^6 it rounds to 300000, the check passes
        // (5.6e-17 ≤ 1.05e-16), and the result is 300000 at scale 6.
        const double r = std::nearbyint(value * kPowers[digits]);
        if (std::fabs(r) < 1e15 &&
            std::fabs(value - r / kPowers[digits]) <= 3.5e-16 * std::fabs(value)) {
            *out = Decimal{static_cast<std::int64_t>(r), digits};
            return true;
        }
    }
    // Any other value as the C library writes it with 15 significant digits
    // (exact rounding of the binary value, as the server's conversion).
    char text[40];
    // %.14e writes one digit, a point and fourteen more, which makes 15 significant digits, then
    // the exponent.
    std::snprintf(text, sizeof text, "%.14e", value);
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::int64_t coefficient = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            coefficient = coefficient * 10 + (*p - '0');
    const int exponent = std::atoi(p + 1);
    // The fifteen digits are read as one whole number, so the scale is 14 minus the printed
    // exponent: 1.23456789012345e+20 gives scale -6.
    int scale = 14 - exponent;
    // The value is nonzero, so its leading digit is too and this loop ends; dropping trailing
    // zeros keeps the scale small.
    while (coefficient % 10 == 0) {
        coefficient /= 10;
        --scale;
    }
    *out = Decimal{negative ? -coefficient : coefficient, scale};
    return true;
}

void DecimalSum::addTerm(double term, int sign) {
    // Removing passes sign -1, so the counters and the sum go down by exactly what the same term
    // added.
    m_count += sign;
    m_doubleTerms += sign;
    if (std::isnan(term)) {
        m_nans += sign;
        return;
    }
    if (std::isinf(term)) {
        (term > 0 ? m_positiveInfinities : m_negativeInfinities) += sign;
        return;
    }
    Decimal d;
    decimalOf(term, &d);
    addCoefficient(sign * static_cast<Int128>(d.coefficient), d.scale);
}

void DecimalSum::addWhole(qint64 term, int sign) {
    m_count += sign;
    addCoefficient(sign * static_cast<Int128>(term), 0);
}

void DecimalSum::addCoefficient(Int128 coefficient, int scale) {
    if (!m_wide) {
        Int128 term = coefficient;
        int termScale = scale;
        // A negative scale becomes trailing zeros at scale 0 when the product fits; otherwise fits
        // stays false and the term goes to Wide.
        if (termScale < 0 && scaleUp(term, -termScale, &term))
            termScale = 0;
        Int128 sum = m_coefficient;
        // Scales stay small enough for the table of powers.
        bool fits = termScale >= 0 && termScale <= kMaxScale;
        // The side with the smaller scale is multiplied up: 125 at scale 2 plus 3 at scale 0 adds
        // 125 + 300 at scale 2.
        if (fits && termScale > m_scale) {
            fits = scaleUp(sum, termScale - m_scale, &sum);
        } else if (fits && termScale < m_scale) {
            fits = scaleUp(term, m_scale - termScale, &term);
        }
        // Kept below 10^37, so that the next term of at most 15 digits at
        // this scale cannot overflow unnoticed.
        if (fits && !__builtin_add_overflow(sum, term, &sum) && sum < powersOfTen()[37] &&
            sum > -powersOfTen()[37]) {
            m_coefficient = sum;
            m_scale = std::max(m_scale, termScale);
            return;
        }
        // Once wide, the sum never goes back to 128 bits; Wide starts from the current
        // coefficient, then takes the term at its own scale.
        toWide();
    }
    m_wide->add(coefficient, scale);
}

void DecimalSum::toWide() {
    m_wide = std::make_unique<Wide>(m_coefficient, m_scale);
}

bool DecimalSum::toWhole(qint64* out) const {
    if (m_nans || m_positiveInfinities || m_negativeInfinities)
        return false;
    Int128 whole = 0;
    if (m_wide) {
        // "<digits>e<exponent>": whole when the digits past the point are zeros.
        const std::string text = m_wide->text();
        const std::size_t e = text.find('e');
        std::string digits = text.substr(0, e);
        const int exponent = std::atoi(text.c_str() + e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (negative)
            digits.erase(0, 1);
        // Digits past the point must all be zero: "1500e-2" keeps "15", while "1505e-2" is
        // refused.
        if (exponent < 0) {
            const std::size_t cut = static_cast<std::size_t>(-exponent);
            if (digits.size() > cut &&
                digits.find_first_not_of('0', digits.size() - cut) != std::string::npos)
                return false;
            digits = digits.size() > cut ? digits.substr(0, digits.size() - cut) : "0";
        } else {
            digits.append(static_cast<std::size_t>(exponent), '0');
        }
        // More than 19 digits cannot fit a qint64; the range check below settles the 19-digit
        // cases.
        if (digits.size() > 19)
            return false;
        for (const char d : digits)
            whole = whole * 10 + (d - '0');
        if (negative)
            whole = -whole;
    } else {
        // In the 128-bit form the scale never exceeds 36, so the table covers it: 1250 at scale 2
        // gives unit 100 and whole 12, while 1255 is refused.
        const Int128 unit = powersOfTen()[m_scale];
        if (m_coefficient % unit != 0)
            return false;
        whole = m_coefficient / unit;
    }
    if (whole < std::numeric_limits<qint64>::min() || whole > std::numeric_limits<qint64>::max())
        return false;
    *out = static_cast<qint64>(whole);
    return true;
}

std::string DecimalSum::exactText() const {
    if (m_nans != 0 || (m_positiveInfinities != 0 && m_negativeInfinities != 0))
        return "dnan";
    if (m_positiveInfinities != 0 || m_negativeInfinities != 0)
        return m_positiveInfinities != 0 ? "d+inf" : "d-inf";
    // The kind letter lets a merged sum keep track of whether any double was ever added.
    const std::string kind = wholeTermsOnly() ? "w" : "d";
    if (m_wide)
        return kind + m_wide->text();
    // The same "<digits>e<exponent>" form as Wide::text: "d12345e-2" for 123.45 added as a double.
    return kind + digitsOf(m_coefficient) + "e" + std::to_string(-m_scale);
}

bool DecimalSum::addExact(const std::string& text) {
    if (text.size() < 2 || (text[0] != 'w' && text[0] != 'd'))
        return false;
    const bool whole = text[0] == 'w';
    const std::string value = text.substr(1);
    // Special values are accepted only with "d", the only kind exactText writes them with.
    if (!whole && (value == "nan" || value == "+inf" || value == "-inf")) {
        ++m_count;
        ++m_doubleTerms;
        (value == "nan"    ? m_nans
         : value == "+inf" ? m_positiveInfinities
                           : m_negativeInfinities) += 1;
        return true;
    }
    // "[-]<digits>[e[-]<digits>]", bounded so that a stray text cannot ask
    // for a number of any size.
    std::size_t at = 0;
    const bool negative = value[at] == '-';
    if (negative)
        ++at;
    const std::size_t digitsStart = at;
    while (at < value.size() && value[at] >= '0' && value[at] <= '9')
        ++at;
    const std::string digits = value.substr(digitsStart, at - digitsStart);
    long exponent = 0;
    if (at < value.size()) {
        // Anything after the digits must be "e" and an exponent of at most six characters,
        // optionally led by "-".
        if (value[at] != 'e' || at + 1 >= value.size())
            return false;
        const std::string e = value.substr(at + 1);
        std::size_t d = e[0] == '-' ? 1 : 0;
        if (d >= e.size() || e.size() > 6)
            return false;
        for (std::size_t i = d; i < e.size(); ++i)
            if (e[i] < '0' || e[i] > '9')
                return false;
        exponent = std::strtol(e.c_str(), nullptr, 10);
    }
    // At most 1000 digits and an exponent within ±2000 bound how large Wide can grow.
    if (digits.empty() || digits.size() > 1000 || exponent < -2000 || exponent > 2000)
        return false;
    // Counters change only after every check has passed, so a refused text leaves the sum as it
    // was.
    ++m_count;
    if (!whole)
        ++m_doubleTerms;
    // Pieces of 18 digits, from the lowest: each is exact as a coefficient.
    constexpr std::size_t kPiece = 18;
    // Each piece of up to 18 digits is below 10^18 and goes in at its own scale: for 20 digits
    // with exponent -2, the low 18 go at scale 2 and the top 2 at scale -16.
    for (std::size_t end = digits.size(), shift = 0; end > 0; shift += kPiece) {
        const std::size_t begin = end > kPiece ? end - kPiece : 0;
        Int128 piece = 0;
        for (std::size_t i = begin; i < end; ++i)
            piece = piece * 10 + (digits[i] - '0');
        // Zero pieces are skipped, so a run of zeros at a large scale never forces the sum wide.
        if (piece != 0)
            addCoefficient(negative ? -piece : piece,
                           -static_cast<int>(exponent + static_cast<long>(shift)));
        end = begin;
    }
    return true;
}

bool DecimalSum::toDouble(double* out) const {
    if (m_nans != 0 || (m_positiveInfinities != 0 && m_negativeInfinities != 0)) {
        *out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (m_positiveInfinities != 0 || m_negativeInfinities != 0) {
        *out = m_positiveInfinities != 0 ? std::numeric_limits<double>::infinity()
                                         : -std::numeric_limits<double>::infinity();
        return true;
    }
    if (m_wide)
        return parseRounded(m_wide->text(), out);
    // Both exact as doubles: their quotient is the nearest double to the
    // exact one.
    constexpr Int128 kExact = Int128(1) << 53;
    // Both operands are exact doubles, below 2^53 and at most 10^22, so the division rounds once:
    // 12345 at scale 2 gives the double nearest 123.45.
    if (m_coefficient > -kExact && m_coefficient < kExact && m_scale <= 22) {
        *out =
            static_cast<double>(static_cast<std::int64_t>(m_coefficient)) / kPowers[m_scale] + 0.0;
        return true;
    }
    return parseRounded(digitsOf(m_coefficient) + "e-" + std::to_string(m_scale), out);
}

} // namespace karve
