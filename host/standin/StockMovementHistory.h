#pragma once

#include <QByteArray>
#include <array>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace karve::standin {

// The stock movements of (warehouse, material) pairs, read once per reading
// statement so that the balance routines answer every date a report asks for
// from memory. A warehouse asked about for many materials is read whole, in
// one pass, instead of one seek per material.
class StockMovementHistory {
public:
    // A number as stored: whole numbers stay whole, as the server's sums keep them.
    struct Number {
        sqlite3_int64 whole = 0;
        double real = 0;
        bool isReal = false;
        bool isNull = false;

        static Number of(sqlite3_stmt* st, int column);
    };

    // A sum as the server's SUM gives it: whole while every term is whole,
    // otherwise every term added as a floating-point number in turn; empty
    // (null) when no term was a number.
    struct Sum {
        sqlite3_int64 whole = 0;
        double real = 0;
        bool isReal = false;
        bool empty = true;

        void add(const Number& n);
        double toDouble() const { return isReal ? real : static_cast<double>(whole); }
    };

    // Rows whose date or company is not a number never match a numeric
    // bound, as on the server; they are not kept.
    struct Movement {
        double date;
        double company;
        Number quantity;
        Number weight;
    };

    // Movements of one pair in date order. Valid until the next call of
    // movements() or clear().
    struct Range {
        const Movement* first = nullptr;
        const Movement* last = nullptr;
        const Movement* begin() const { return first; }
        const Movement* end() const { return last; }
    };

    explicit StockMovementHistory(sqlite3* db);
    ~StockMovementHistory();
    StockMovementHistory(const StockMovementHistory&) = delete;
    StockMovementHistory& operator=(const StockMovementHistory&) = delete;

    // Both arguments must be numbers. Null after storing SQLite's message in *error.
    std::optional<Range> movements(sqlite3_value* warehouse, sqlite3_value* material,
                                   QByteArray* error);

    // Forgets everything read: a new statement may see other movements.
    void clear();

    // True for the statements this history runs inside the caller's.
    bool owns(const sqlite3_stmt* st) const;

    // Releases the prepared statements (the connection is closing).
    void finalize();

    // Distinct materials of one warehouse asked for before it is read whole.
    static constexpr int kWholeWarehouseAfter = 64;

private:
    struct PairHash {
        std::size_t operator()(const std::pair<double, double>& k) const;
    };

    sqlite3_stmt* prepared(int which, QByteArray* error);
    bool readPair(sqlite3_value* warehouse, sqlite3_value* material, QByteArray* error);
    bool readWarehouse(sqlite3_value* warehouse, QByteArray* error);
    void append(sqlite3_stmt* st, int firstColumn);

    sqlite3* m_db;
    std::array<sqlite3_stmt*, 2> m_statements{};
    std::vector<Movement> m_arena;
    // (warehouse, material) -> [begin, end) in m_arena
    std::unordered_map<std::pair<double, double>, std::pair<std::size_t, std::size_t>, PairHash>
        m_ranges;
    std::unordered_map<double, int> m_askedPerWarehouse;
    std::unordered_set<double> m_wholeWarehouses;
};

} // namespace karve::standin
