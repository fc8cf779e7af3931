#pragma once

#include <QString>

namespace karve::db {

class Session;

// Groups the writes of one operation on a component's connection into one
// transaction, so that writing many rows costs one commit. What ran before a
// failure stays written, as it would have with a commit per statement: the
// batch commits on every path. Where the connection is already inside a
// transaction the writes simply join it.
class WriteBatch {
public:
    explicit WriteBatch(const QString& alias = QStringLiteral("Data_Base"),
                        Session* session = nullptr);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // Commits now; throws EDatabaseError when the server refuses.
    void commit();

private:
    // Reads the rest of a result the connection is still streaming.
    void finishReading();

    QString m_qtName;
    Session* m_session = nullptr;
    quintptr m_handle = 0;
    bool m_active = false;
};

} // namespace karve::db
