#pragma once

#include "ComponentTransaction.h"

namespace karve::db {

// Groups the writes of one operation on a component's connection into one
// transaction, so that writing many rows costs one commit. What ran before a
// failure stays written, as it would have with a commit per statement: the
// batch commits on every path. Where the connection is already inside a
// transaction the writes simply join it.
class WriteBatch : public ComponentTransaction {
public:
    explicit WriteBatch(const QString& alias = QStringLiteral("Data_Base"),
                        Session* session = nullptr);
    ~WriteBatch();

    // Commits now; throws EDatabaseError when the server refuses.
    void commit();
};

} // namespace karve::db
