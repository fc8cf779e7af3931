#pragma once

#include <sys/resource.h>

namespace karve::bench {

// The most memory the process has held so far, in MB.
inline double peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace karve::bench
