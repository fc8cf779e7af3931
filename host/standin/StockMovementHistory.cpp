/*
 * Keeps the stock movements of karve_mat.movimento_estoque in memory for two ledgers: balances
 * keyed by (warehouse, material) and average cost keyed by (company, material), the latter with
 * positive weights only. Each lookup tries the ledger's last answer, then its span map, and on a
 * miss reads either the one pair or, once an owner has missed often enough, every row of that
 * owner in one pass. Each read lands in a new block of m_blocks, and spans point into blocks, so
 * ranges handed out stay valid until clear(). Both ledgers share four lazily prepared statements
 * by index, each reset and unbound after every read and released by finalize() or the destructor.
 */
#include "StockMovementHistory.h"

#include <functional>
#include <limits>

namespace karve::standin {

namespace {

// Indexes into both kSql and m_statements, so the order here must match the order of the SQL texts
// below.
enum { PairStatement, WarehouseStatement, CostPairStatement, CostCompanyStatement };

// Sums are exact (DecimalSum), so the order the movements are read in does
// not change them; the cost ledger is read by date, as the routine walks it.
const char* const kSql[] = {
    "select data, codigo_empresa, quantidade, peso from karve_mat.movimento_estoque "
    "where codigo_almoxarifado = ?1 and codigo_material = ?2 order by data",
    "select codigo_material, data, codigo_empresa, quantidade, peso "
    "from karve_mat.movimento_estoque where codigo_almoxarifado = ?1 "
    "order by codigo_material, data",
    "select data, codigo_empresa, valor, peso from karve_mat.movimento_estoque "
    "where codigo_empresa = ?1 and codigo_material = ?2 and peso > 0 "
    "order by data, peso, valor",
    "select codigo_material, data, codigo_empresa, valor, peso "
    "from karve_mat.movimento_estoque where codigo_empresa = ?1 and peso > 0 "
    "order by codigo_material, data, peso, valor",
};

bool isNumber(int type) {
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

void reset(sqlite3_stmt* st) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

} // namespace

// Null and text columns both take the real branch: a null gives isNull with real read as 0.0, and
// text is read through SQLite's conversion to double.
StockMovementHistory::Number StockMovementHistory::Number::of(sqlite3_stmt* st, int column) {
    Number n;
    const int type = sqlite3_column_type(st, column);
    n.isNull = type == SQLITE_NULL;
    n.isReal = type != SQLITE_INTEGER;
    if (n.isReal)
        n.real = sqlite3_column_double(st, column);
    else
        n.whole = sqlite3_column_int64(st, column);
    return n;
}

// Null terms are skipped, so a sum of only nulls stays empty, like SUM over nulls.
void StockMovementHistory::Sum::add(const Number& n) {
    if (n.isNull)
        return;
    if (n.isReal)
        decimal.add(n.real);
    else
        decimal.add(static_cast<qint64>(n.whole));
}

// When DecimalSum cannot give a double, the result is positive infinity if any term was added and
// zero if none was.
double StockMovementHistory::Sum::toDouble() const {
    double value = 0;
    if (!decimal.toDouble(&value))
        return decimal.count() > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return value;
}

// Mixes the second hash into the first, shifted both ways, so (a, b) and (b, a) usually hash to
// different buckets.
std::size_t StockMovementHistory::PairHash::operator()(const std::pair<double, double>& k) const {
    const std::size_t h = std::hash<double>{}(k.first);
    return h ^ (std::hash<double>{}(k.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Each ledger only records which kSql entries it runs; the statements themselves are prepared on
// first use.
StockMovementHistory::StockMovementHistory(sqlite3* db) : m_db(db) {
    m_stock.pairStatement = PairStatement;
    m_stock.wholeStatement = WarehouseStatement;
    m_cost.pairStatement = CostPairStatement;
    m_cost.wholeStatement = CostCompanyStatement;
}

StockMovementHistory::~StockMovementHistory() {
    finalize();
}

// Nulling each slot lets finalize() run again, from the destructor, without touching a released
// statement.
void StockMovementHistory::finalize() {
    for (sqlite3_stmt*& st : m_statements) {
        sqlite3_finalize(st);
        st = nullptr;
    }
}

// Empty slots are skipped, so a null argument never counts as owned.
bool StockMovementHistory::owns(const sqlite3_stmt* st) const {
    for (const sqlite3_stmt* own : m_statements)
        if (own && own == st)
            return true;
    return false;
}

// The prepared statements survive; only what was read goes. hasLast must drop too, because the
// kept range points into the freed blocks.
void StockMovementHistory::clear() {
    m_blocks.clear();
    for (Ledger* l : {&m_stock, &m_cost}) {
        l->spans.clear();
        l->asked.clear();
        l->whole.clear();
        l->hasLast = false;
    }
}

// A failed prepare leaves the slot null, so the next call tries again rather than failing for
// good.
sqlite3_stmt* StockMovementHistory::prepared(int which, QByteArray* error) {
    sqlite3_stmt*& st = m_statements[static_cast<std::size_t>(which)];
    if (!st && sqlite3_prepare_v3(m_db, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
                   SQLITE_OK) {
        st = nullptr;
        *error = sqlite3_errmsg(m_db);
    }
    return st;
}

// first is the date column: 0 for the pair statements, 1 for the whole-owner ones, where
// codigo_material comes first.
void StockMovementHistory::append(std::vector<Movement>& block, sqlite3_stmt* st, int first) {
    // A row whose date or company is not an integer or real is dropped without an error.
    if (!isNumber(sqlite3_column_type(st, first)) || !isNumber(sqlite3_column_type(st, first + 1)))
        return;
    block.push_back({sqlite3_column_double(st, first), sqlite3_column_double(st, first + 1),
                     Number::of(st, first + 2), Number::of(st, first + 3)});
}

bool StockMovementHistory::readPair(Ledger& ledger, sqlite3_value* owner, sqlite3_value* material,
                                    QByteArray* error) {
    sqlite3_stmt* st = prepared(ledger.pairStatement, error);
    if (!st)
        return false;
    sqlite3_bind_value(st, 1, owner);
    sqlite3_bind_value(st, 2, material);
    std::vector<Movement> block;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        append(block, st, 0);
    // Runs whether or not stepping failed, so the statement is free for the next read either way.
    reset(st);
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(m_db);
        return false;
    }
    // The span is stored even when the block is empty, so a pair with no movements is not queried
    // again.
    ledger.spans.emplace(
        std::make_pair(sqlite3_value_double(owner), sqlite3_value_double(material)),
        Span{m_blocks.size(), 0, block.size()});
    m_blocks.push_back(std::move(block));
    return true;
}

bool StockMovementHistory::readWhole(Ledger& ledger, sqlite3_value* owner, QByteArray* error) {
    sqlite3_stmt* st = prepared(ledger.wholeStatement, error);
    if (!st)
        return false;
    sqlite3_bind_value(st, 1, owner);
    const double code = sqlite3_value_double(owner);
    const std::size_t index = m_blocks.size();
    std::vector<std::pair<double, Span>> read;
    std::vector<Movement> block;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Rows whose material is not a number belong to no key and are skipped.
        if (!isNumber(sqlite3_column_type(st, 0)))
            continue;
        const double material = sqlite3_column_double(st, 0);
        // The query orders by material, so each material's rows are consecutive and one span per
        // material is opened when the code changes.
        if (read.empty() || read.back().first != material)
            read.push_back({material, Span{index, block.size(), block.size()}});
        append(block, st, 1);
        // If every row of a material is dropped by append, its span stays empty (begin equals
        // end).
        read.back().second.end = block.size();
    }
    reset(st);
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(m_db);
        return false;
    }
    m_blocks.push_back(std::move(block));
    // Pairs read one by one earlier keep their spans: the same movements.
    for (const auto& [material, span] : read)
        ledger.spans.try_emplace({code, material}, span);
    // Marks the owner as fully read, so any material missing from spans is known to have no
    // movements.
    ledger.whole.insert(code);
    return true;
}

std::optional<StockMovementHistory::Range> StockMovementHistory::lookup(Ledger& ledger,
                                                                        sqlite3_value* owner,
                                                                        sqlite3_value* material,
                                                                        QByteArray* error) {
    const std::pair<double, double> key{sqlite3_value_double(owner),
                                        sqlite3_value_double(material)};
    // Repeated asks for one key return the kept range without hashing the map.
    if (ledger.hasLast && ledger.lastKey == key)
        return ledger.last;
    auto hit = ledger.spans.find(key);
    if (hit == ledger.spans.end()) {
        // Such an empty answer is kept only as the last answer, not in spans; later asks still
        // resolve through the whole set.
        if (ledger.whole.count(key.first))
            return remember(ledger, key, Range{}); // no movement of this material there
        // asked counts misses per owner: misses 1 to 64 read one pair each, and the 65th (65 > 64)
        // reads the whole owner. The count is raised even if the read then fails.
        const bool whole = ++ledger.asked[key.first] > kWholeWarehouseAfter;
        // On failure nothing is cached, so the same key is read again on the next ask.
        if (!(whole ? readWhole(ledger, owner, error) : readPair(ledger, owner, material, error)))
            return std::nullopt;
        hit = ledger.spans.find(key);
        // Reached after a whole read in which the material had no rows.
        if (hit == ledger.spans.end())
            return remember(ledger, key, Range{});
    }
    const Span& span = hit->second;
    // m_blocks may grow later, but each inner vector keeps its buffer, so these pointers stay put.
    const Movement* base = m_blocks[span.block].data();
    return remember(ledger, key, Range{base + span.begin, base + span.end});
}

StockMovementHistory::Range
StockMovementHistory::remember(Ledger& ledger, const std::pair<double, double>& key, Range range) {
    ledger.hasLast = true;
    ledger.lastKey = key;
    ledger.last = range;
    return range;
}

std::optional<StockMovementHistory::Range> StockMovementHistory::movements(sqlite3_value* warehouse,
                                                                           sqlite3_value* material,
                                                                           QByteArray* error) {
    return lookup(m_stock, warehouse, material, error);
}

std::optional<StockMovementHistory::Range>
StockMovementHistory::costMovements(sqlite3_value* company, sqlite3_value* material,
                                    QByteArray* error) {
    return lookup(m_cost, company, material, error);
}

} // namespace karve::standin
