#pragma once

#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <string>

namespace karve {

// A sum as the host's server adds its decimal numbers: every double term
// counts as its decimal text of 15 significant digits (the value the server
// would hold for it), whole numbers as themselves, and the terms are added
// exactly; the result is rounded once, to the nearest double. So the result
// does not depend on the order of the terms.
//
// Terms are kept as a 128-bit coefficient at the largest scale seen (digits
// after the point); a term that would not fit moves the sum to a wide
// decimal, which is rare and slower. An infinity carries through and
// opposite infinities or a NaN give NaN, as the server's numeric does.
class DecimalSum {
public:
    DecimalSum();
    ~DecimalSum();
    DecimalSum(const DecimalSum& other);
    DecimalSum& operator=(const DecimalSum& other);

    void add(double term) { addTerm(term, 1); }
    void add(qint64 term) { addWhole(term, 1); }
    // Takes back a term added before (a moving window frame).
    void remove(double term) { addTerm(term, -1); }
    void remove(qint64 term) { addWhole(term, -1); }
    void clear();

    // Terms added and not removed.
    qint64 count() const { return m_count; }
    // Every term was a whole number given as one (never a double).
    bool wholeTermsOnly() const { return m_doubleTerms == 0; }
    // The exact sum as a 64-bit integer when it is whole and fits one.
    bool toWhole(qint64* out) const;
    // The exact sum rounded once to the nearest double; false when it is
    // finite but beyond the range of doubles (+0 for an exact zero).
    bool toDouble(double* out) const;

    // The exact state as text, to be carried through SQL and added to
    // another sum with addExact: "w" (whole terms only) or "d", then the
    // exact decimal "<digits>e<exponent>", or "d+inf", "d-inf", "dnan".
    // Adding the texts of sums over parts of some terms gives, bit for bit,
    // the sum of all those terms, whatever way they were split.
    std::string exactText() const;
    // Adds a text of exactText (counted as one term); false, leaving the sum
    // as it was, when the text is not one.
    bool addExact(const std::string& text);

    // The decimal a double stands for: coefficient × 10^-scale with at most
    // 15 significant digits, as the server's %.15g conversion gives it.
    // False for an infinity or NaN.
    struct Decimal {
        std::int64_t coefficient = 0;
        int scale = 0;
    };
    static bool decimalOf(double value, Decimal* out);

private:
    class Wide;
    // GCC's and Clang's 128-bit integer (__extension__: not ISO C++).
    __extension__ typedef __int128 Int128;

    void addTerm(double term, int sign);
    void addWhole(qint64 term, int sign);
    void addCoefficient(Int128 coefficient, int scale);
    void toWide();

    Int128 m_coefficient = 0;
    int m_scale = 0;
    std::unique_ptr<Wide> m_wide;
    qint64 m_count = 0;
    qint64 m_doubleTerms = 0;
    qint64 m_positiveInfinities = 0;
    qint64 m_negativeInfinities = 0;
    qint64 m_nans = 0;
};

} // namespace karve
