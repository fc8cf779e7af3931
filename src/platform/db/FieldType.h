#pragma once

namespace karve::db {

// Types the engine reports for fields and parameters. Dates are the host's
// date-time doubles whatever the driver delivers.
enum class FieldType { Unknown, String, Integer, Float, Date, DateTime, Blob, Boolean };

} // namespace karve::db
