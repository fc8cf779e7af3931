/*
 * Derives integers, reals and coin flips from one 64-bit splitmix state; every call advances that
 * state once, so the order of calls fixes all later values.
 */
#include "DeterministicRandom.h"

namespace karve::standin {

quint64 DeterministicRandom::next() {
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int DeterministicRandom::range(int low, int high) {
    if (high <= low)
        return low;
    const quint64 span = static_cast<quint64>(high - low) + 1;
    return low + static_cast<int>(next() % span);
}

double DeterministicRandom::real(double low, double high) {
    // The top 53 bits of next() divided by 2^53 give a unit value in [0, 1).
    const double unit = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
    return low + (high - low) * unit;
}

bool DeterministicRandom::chance(double probability) {
    return real(0.0, 1.0) < probability;
}

} // namespace karve::standin
