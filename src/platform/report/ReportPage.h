#pragma once

#include "ReportDrawItem.h"

#include <vector>

namespace karve {

// A generated page: its size and what is drawn on it, device independent.
struct ReportPage {
    double widthMm = 0;
    double heightMm = 0;
    std::vector<ReportDrawItem> items;
};

} // namespace karve
