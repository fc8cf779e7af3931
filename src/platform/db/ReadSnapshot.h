#pragma once

#include "ComponentTransaction.h"

namespace karve::db {

// Reads of one operation from a single snapshot of the database: every
// statement run on the component's connection while it lives sees the same
// data, and the stand-in's routines may keep what they read from one
// statement to the next. Ends without writing anything when it goes out of
// scope. Where the connection is already inside a transaction the reads
// simply join it.
class ReadSnapshot : public ComponentTransaction {
public:
    explicit ReadSnapshot(const QString& alias = QStringLiteral("Data_Base"),
                          Session* session = nullptr);
    ~ReadSnapshot();
};

} // namespace karve::db
