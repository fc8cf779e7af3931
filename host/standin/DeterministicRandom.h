#pragma once

#include <QtGlobal>

namespace karve::standin {

// A seeded generator (splitmix64) whose sequence does not depend on the
// standard library, so the same arguments give the same data everywhere.
class DeterministicRandom {
public:
    explicit DeterministicRandom(quint64 seed) : m_state(seed) {}
    quint64 next();
    // Whole number in [low, high].
    int range(int low, int high);
    // Real number in [low, high).
    double real(double low, double high);
    // True with the given probability.
    bool chance(double probability);

private:
    quint64 m_state;
};

} // namespace karve::standin
