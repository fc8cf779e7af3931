#pragma once

namespace karve {

// Millimetres are the report's unit; layouts written in inches or points convert here.
class ReportUnits {
public:
    static constexpr double mmPerInch = 25.4;
    static constexpr double fromInches(double inches) { return inches * mmPerInch; }
    static constexpr double toInches(double mm) { return mm / mmPerInch; }
    static constexpr double fromPoints(double points) { return points * mmPerInch / 72.0; }
    static constexpr double toPoints(double mm) { return mm * 72.0 / mmPerInch; }
};

} // namespace karve
