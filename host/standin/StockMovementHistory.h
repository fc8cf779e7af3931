#pragma once

#include "DecimalSum.h"

#include <QByteArray>
#include <array>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace karve::standin {

// The stock movements the balance and cost routines sum, read once per
// snapshot so that the routines answer every date a report asks for from
// memory. Two ledgers: by (warehouse, material) for balances and by
// (company, material), weighed movements only, for the average cost. A
// warehouse or company asked about for many materials is read whole, in one
// pass, instead of one seek per material.
class StockMovementHistory {
public:
    // A number as stored: whole numbers stay whole, as the server's sums keep them.
    struct Number {
        union {
            sqlite3_int64 whole;
            double real;
        };
        bool isReal = false;
        bool isNull = false;

        Number() : whole(0) {}
        static Number of(sqlite3_stmt* st, int column);
    };

    // A sum as the server's SUM gives it: the terms' decimals added exactly
    // and rounded once (DecimalSum), so the balances do not depend on the
    // order the movements are read in; empty (null) when no term was a number.
    struct Sum {
        DecimalSum decimal;

        void add(const Number& n);
        bool empty() const { return decimal.count() == 0; }
        // An exact sum beyond the range of doubles gives an infinity.
        double toDouble() const;
    };

    // Rows whose date or company is not a number never match a numeric
    // bound, as on the server; they are not kept. In the cost ledger the
    // quantity holds the movement's value.
    struct Movement {
        double date;
        double company;
        Number quantity;
        Number weight;
    };

    // Movements of one key in the order the server's index gives them
    // (date first). Valid until clear().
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
    // The movements with a positive weight of one material in one company,
    // each with its value in `quantity`.
    std::optional<Range> costMovements(sqlite3_value* company, sqlite3_value* material,
                                       QByteArray* error);

    // Forgets everything read: a new snapshot may see other movements.
    void clear();

    // True for the statements this history runs inside the caller's.
    bool owns(const sqlite3_stmt* st) const;

    // Releases the prepared statements (the connection is closing).
    void finalize();

    // Distinct materials of one warehouse (or company) asked for before it is read whole.
    static constexpr int kWholeWarehouseAfter = 64;

private:
    struct PairHash {
        std::size_t operator()(const std::pair<double, double>& k) const;
    };
    // Where a key's movements are: a block and a span in it.
    struct Span {
        std::size_t block;
        std::size_t begin;
        std::size_t end;
    };
    struct Ledger {
        int pairStatement;
        int wholeStatement;
        std::unordered_map<std::pair<double, double>, Span, PairHash> spans;
        std::unordered_map<double, int> asked;
        std::unordered_set<double> whole;
        // A report asks for one key several times in a row (each routine, at
        // each date): the last answer is kept at hand.
        bool hasLast = false;
        std::pair<double, double> lastKey;
        Range last;
    };

    static Range remember(Ledger& ledger, const std::pair<double, double>& key, Range range);
    std::optional<Range> lookup(Ledger& ledger, sqlite3_value* owner, sqlite3_value* material,
                                QByteArray* error);
    sqlite3_stmt* prepared(int which, QByteArray* error);
    bool readPair(Ledger& ledger, sqlite3_value* owner, sqlite3_value* material, QByteArray* error);
    bool readWhole(Ledger& ledger, sqlite3_value* owner, QByteArray* error);
    static void append(std::vector<Movement>& block, sqlite3_stmt* st, int firstColumn);

    sqlite3* m_db;
    std::array<sqlite3_stmt*, 4> m_statements{};
    // Each read fills a block of its own, so that spans handed out earlier
    // never move.
    std::vector<std::vector<Movement>> m_blocks;
    Ledger m_stock;
    Ledger m_cost;
};

} // namespace karve::standin
