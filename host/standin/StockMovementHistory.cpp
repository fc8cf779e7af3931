#include "StockMovementHistory.h"

#include <functional>

namespace karve::standin {

namespace {

enum { PairStatement, WarehouseStatement };

const char* const kSql[] = {
    "select data, codigo_empresa, quantidade, peso from karve_mat.movimento_estoque "
    "where codigo_almoxarifado = ?1 and codigo_material = ?2 order by data",
    "select codigo_material, data, codigo_empresa, quantidade, peso "
    "from karve_mat.movimento_estoque where codigo_almoxarifado = ?1 "
    "order by codigo_material, data",
};

bool isNumber(int type) {
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

void reset(sqlite3_stmt* st) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

} // namespace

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

void StockMovementHistory::Sum::add(const Number& n) {
    if (n.isNull)
        return;
    empty = false;
    real += n.isReal ? n.real : static_cast<double>(n.whole);
    isReal = isReal || n.isReal;
    if (!isReal)
        whole += n.whole;
}

std::size_t StockMovementHistory::PairHash::operator()(const std::pair<double, double>& k) const {
    const std::size_t h = std::hash<double>{}(k.first);
    return h ^ (std::hash<double>{}(k.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

StockMovementHistory::StockMovementHistory(sqlite3* db) : m_db(db) {}

StockMovementHistory::~StockMovementHistory() {
    finalize();
}

void StockMovementHistory::finalize() {
    for (sqlite3_stmt*& st : m_statements) {
        sqlite3_finalize(st);
        st = nullptr;
    }
}

bool StockMovementHistory::owns(const sqlite3_stmt* st) const {
    for (const sqlite3_stmt* own : m_statements)
        if (own && own == st)
            return true;
    return false;
}

void StockMovementHistory::clear() {
    m_arena.clear();
    m_ranges.clear();
    m_askedPerWarehouse.clear();
    m_wholeWarehouses.clear();
}

sqlite3_stmt* StockMovementHistory::prepared(int which, QByteArray* error) {
    sqlite3_stmt*& st = m_statements[which];
    if (!st && sqlite3_prepare_v3(m_db, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
                   SQLITE_OK) {
        st = nullptr;
        *error = sqlite3_errmsg(m_db);
    }
    return st;
}

void StockMovementHistory::append(sqlite3_stmt* st, int first) {
    if (!isNumber(sqlite3_column_type(st, first)) || !isNumber(sqlite3_column_type(st, first + 1)))
        return;
    m_arena.push_back({sqlite3_column_double(st, first), sqlite3_column_double(st, first + 1),
                       Number::of(st, first + 2), Number::of(st, first + 3)});
}

bool StockMovementHistory::readPair(sqlite3_value* warehouse, sqlite3_value* material,
                                    QByteArray* error) {
    sqlite3_stmt* st = prepared(PairStatement, error);
    if (!st)
        return false;
    sqlite3_bind_value(st, 1, warehouse);
    sqlite3_bind_value(st, 2, material);
    const std::size_t begin = m_arena.size();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        append(st, 0);
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(m_db);
        m_arena.resize(begin);
        reset(st);
        return false;
    }
    reset(st);
    m_ranges.emplace(
        std::make_pair(sqlite3_value_double(warehouse), sqlite3_value_double(material)),
        std::make_pair(begin, m_arena.size()));
    return true;
}

bool StockMovementHistory::readWarehouse(sqlite3_value* warehouse, QByteArray* error) {
    sqlite3_stmt* st = prepared(WarehouseStatement, error);
    if (!st)
        return false;
    sqlite3_bind_value(st, 1, warehouse);
    const double code = sqlite3_value_double(warehouse);
    std::vector<std::pair<double, std::pair<std::size_t, std::size_t>>> read;
    const std::size_t start = m_arena.size();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!isNumber(sqlite3_column_type(st, 0)))
            continue;
        const double material = sqlite3_column_double(st, 0);
        if (read.empty() || read.back().first != material)
            read.push_back({material, {m_arena.size(), m_arena.size()}});
        append(st, 1);
        read.back().second.second = m_arena.size();
    }
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(m_db);
        m_arena.resize(start);
        reset(st);
        return false;
    }
    reset(st);
    // Pairs read one by one earlier keep their ranges: the same movements.
    for (const auto& [material, range] : read)
        m_ranges.try_emplace({code, material}, range);
    m_wholeWarehouses.insert(code);
    return true;
}

std::optional<StockMovementHistory::Range> StockMovementHistory::movements(sqlite3_value* warehouse,
                                                                           sqlite3_value* material,
                                                                           QByteArray* error) {
    const std::pair<double, double> key{sqlite3_value_double(warehouse),
                                        sqlite3_value_double(material)};
    auto hit = m_ranges.find(key);
    if (hit == m_ranges.end()) {
        if (m_wholeWarehouses.count(key.first))
            return Range{}; // the warehouse has no movement of this material
        const bool whole = ++m_askedPerWarehouse[key.first] > kWholeWarehouseAfter;
        if (!(whole ? readWarehouse(warehouse, error) : readPair(warehouse, material, error)))
            return std::nullopt;
        hit = m_ranges.find(key);
        if (hit == m_ranges.end())
            return Range{};
    }
    const Movement* base = m_arena.data();
    return Range{base + hit->second.first, base + hit->second.second};
}

} // namespace karve::standin
