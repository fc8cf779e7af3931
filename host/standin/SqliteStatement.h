#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sqlite3.h>

namespace karve::standin {

// Thin owner of one prepared statement on a raw connection. Failures raise
// karve::EDatabaseError carrying SQLite's message.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, std::nullptr_t);
    void bind(int index, int value);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const char* value);
    void bind(int index, const QString& value);
    void bind(int index, const QByteArray& blob);
    template <typename T> void bind(int index, const std::optional<T>& value) {
        if (value)
            bind(index, *value);
        else
            bind(index, nullptr);
    }

    // Binds every argument in order, runs to completion and resets.
    template <typename... Args> void exec(const Args&... args) {
        int i = 0;
        (bind(++i, args), ...);
        run();
    }

    // Steps once; true while a row is available.
    bool step();
    void run();
    void reset();

    bool isNull(int column) const;
    double columnDouble(int column) const;
    qint64 columnInt64(int column) const;
    QString columnText(int column) const;
    sqlite3_stmt* handle() const { return m_stmt; }

    // Runs one or more statements without parameters.
    static void execute(sqlite3* db, const QString& sql);
    [[noreturn]] static void raise(sqlite3* db, const QString& context = QString());

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace karve::standin
