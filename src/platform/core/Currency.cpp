/*
 * Rounds to the nearest ten-thousandth, halfway cases away from zero.
 */
#include "Currency.h"

#include <cmath>

namespace karve {

Currency Currency::fromDouble(double v) {
    return Currency{std::llround(v * 10000.0)};
}

} // namespace karve
