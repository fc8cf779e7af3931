/*
 * Emulates server routines on an SQLite connection by registering scalar functions and an
 * eponymous table-valued module. One shared Session per connection holds the user name, current
 * company, format flag, lazily prepared statements and a per-statement cache of stock results.
 * Each registration owns a heap SessionPtr, so the session lives until SQLite destroys the last of
 * them. A trace callback watches every statement the caller starts and decides whether cached
 * stock sums still hold. install runs once per connection, and release finalizes the cached
 * statements ahead of closing.
 */
#include "HostRoutines.h"

#include "Exception.h"
#include "RoleCredentials.h"
#include "ServerConversion.h"
#include "StandInSchema.h"
#include "StockMovementHistory.h"

#include <QRegularExpression>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace karve::standin {

namespace {

// Indexes both kSql and Session::stmts; StCount must stay last because it sizes both arrays.
enum Stmt {
    StSaldoQuantidade,
    StSaldoPeso,
    StCustoMedio,
    StConversao,
    StPermissao,
    StConta,
    StContaFilhos,
    StMensagem,
    StGravaInconsistencia,
    StZeraInconsistencia,
    StPapel,
    StCount
};

// Each text must sit at the position of its Stmt. Every movement sum uses data < ?, and callers
// bind dayEnd of the wanted date there, so that whole day counts.
const char* const kSql[StCount] = {
    "select sum(quantidade), count(*) from karve_mat.movimento_estoque "
    "where codigo_empresa = ?1 and codigo_almoxarifado = ?2 and codigo_material = ?3 and data < ?4",
    "select sum(peso) from karve_mat.movimento_estoque "
    "where codigo_almoxarifado = ?1 and codigo_material = ?2 and data < ?3",
    "select sum(valor), sum(peso) from karve_mat.movimento_estoque "
    "where codigo_empresa = ?1 and codigo_material = ?2 and data < ?3 and peso > 0",
    "select fator from karve_mat.conversao_unidade where codigo_material = ?1 and unidade = ?2",
    "select 1 from karve.usuario_empresa where usuario = ?1 and codigo_empresa = ?2",
    "select codigo_empresa, classificacao from karve_fis.conta_contabil "
    "where codigo_conta_contabil = ?1",
    "select 1 from karve_fis.conta_contabil "
    "where codigo_empresa = ?1 and classificacao >= ?2 and classificacao < ?3 limit 1",
    "select mensagem from karve.mensagem_erro where codigo = ?1",
    "insert into karve_fis.inconsistencia_contabilizacao "
    "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
    "select codigo_empresa, data, chave, especie, documento, descricao_erro "
    "from karve_fis.inconsistencia_pendente order by sequencial",
    "delete from karve_fis.inconsistencia_pendente",
    "select sal, iteracoes, hash_senha from karve.papel_banco where nome = ?1",
};

using MemoKey = std::tuple<int, double, double, double>;

// Folds the routine id and the three doubles into one seed in field order, so equal keys always
// hash alike.
struct MemoKeyHash {
    static std::size_t mix(std::size_t seed, double v) {
        return seed ^ (std::hash<double>{}(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    }
    std::size_t operator()(const MemoKey& k) const {
        std::size_t h = std::hash<int>{}(std::get<0>(k));
        h = mix(h, std::get<1>(k));
        h = mix(h, std::get<2>(k));
        return mix(h, std::get<3>(k));
    }
};

struct Session;
// Maps each connection to its session without keeping it alive, so release can find a session that
// only the function holders own.
std::mutex g_registryMutex;
std::map<sqlite3*, std::weak_ptr<Session>> g_registry;

// What a server session keeps for one connection.
struct Session {
    sqlite3* db = nullptr;
    // Bound as SQLITE_STATIC by permissao_empresa, so it must not change while that statement
    // holds the binding.
    QByteArray userName;
    std::optional<double> empresa; // current company, none until set
    // Set by set_nls_parameters and never cleared here; passed to ServerConversion::toNumber by
    // set_empresa and converte_numero.
    bool sessionFormats = false;
    // Set by set_role only after the password digest matches; nothing in this code resets it.
    bool roleEnabled = false;
    // Null until statement() or saldoFilter prepares the entry; finalizeAll sets every entry back
    // to null.
    std::array<sqlite3_stmt*, StCount> stmts{};
    // Results of the stock routines within one read-only statement: a report
    // asks for the same material's cost once per warehouse row, and for one
    // warehouse row's balances at several dates. Cleared whenever a statement
    // of the caller starts a new snapshot.
    std::unordered_map<MemoKey, std::optional<double>, MemoKeyHash> memo;
    // Movement lists used instead of SQL when memoOn holds and the key arguments are numbers;
    // cleared together with memo.
    std::unique_ptr<StockMovementHistory> history;
    // Set by onTrace to whether the caller's current statement is read-only; only then are results
    // cached.
    bool memoOn = false;
    // The last statement of the caller wrote inside an explicit transaction:
    // the next one may see other movements.
    bool wroteInTransaction = false;

    // Lets onTrace tell the routines' own statements apart from the caller's, so a nested query
    // does not clear the cache mid-statement.
    bool owns(const sqlite3_stmt* st) const {
        for (const sqlite3_stmt* own : stmts)
            if (own == st)
                return true;
        return history && history->owns(st);
    }

    // Runs once the last holder is deleted. The entry is erased only when expired, because a later
    // install on the same db may already have stored a live session.
    ~Session() {
        finalizeAll();
        std::lock_guard lock(g_registryMutex);
        auto it = g_registry.find(db);
        if (it != g_registry.end() && it->second.expired())
            g_registry.erase(it);
    }

    // Called on connection close, by release and by the destructor; nulling each pointer means a
    // second call finalizes nothing twice and the next statement() prepares again.
    void finalizeAll() {
        for (auto& s : stmts) {
            sqlite3_finalize(s);
            s = nullptr;
        }
        if (history)
            history->finalize();
    }

    // The cached statement, reset and unbound; null after setting the error.
    sqlite3_stmt* statement(Stmt id, sqlite3_context* ctx) {
        // A reference into stmts, so a newly prepared statement stays cached for later calls.
        sqlite3_stmt*& s = stmts[id];
        if (!s) {
            if (sqlite3_prepare_v3(db, kSql[id], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
                SQLITE_OK) {
                sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
                // Keeps a failed prepare out of the cache so the next call tries again.
                s = nullptr;
                return nullptr;
            }
        }
        return s;
    }
};

using SessionPtr = std::shared_ptr<Session>;

// Every function is registered with a heap SessionPtr as its user data, which makes this cast hold
// for every entry of kRoutines.
Session* sessionOf(sqlite3_context* ctx) {
    return static_cast<SessionPtr*>(sqlite3_user_data(ctx))->get();
}

// SQLite calls this when a function or the module is dropped or the connection closes; each
// deletion drops one reference to the session.
void destroyHolder(void* p) {
    delete static_cast<SessionPtr*>(p);
}

// Runs a cached statement to its first row; returns SQLITE_ROW or SQLITE_DONE,
// or 0 after setting the function's error.
int firstRow(sqlite3_stmt* s, sqlite3_context* ctx, sqlite3* db) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc;
    sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    // Resets the statement so the cache stays usable; callers still call done() to clear bindings.
    sqlite3_reset(s);
    return 0;
}

// Runs after every use so no cached statement keeps a binding that points into a SQLITE_STATIC
// buffer that has gone out of scope.
void done(sqlite3_stmt* s) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

// Chooses the history path, which keys movement lists by numeric arguments.
bool isNumber(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

QString textOf(sqlite3_value* v) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t) : QString();
}

// A date argument: a date-time double, or a date text in the session's format.
std::optional<double> dateArg(sqlite3_value* v, sqlite3_context* ctx) {
    // Callers reject null arguments first, so a nullopt from the other branches means the function
    // error is already set.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        double d = 0;
        QString error;
        if (ServerConversion::toDate(textOf(v), &d, &error))
            return d;
        sqlite3_result_error(ctx, error.toUtf8().constData(), -1);
        return std::nullopt;
    }
    }
}

// First instant after day d: movements strictly before it count for d.
double dayEnd(double d) {
    // For example, d = 45000.75 gives 45001, so every movement of day 45000 counts whatever its
    // time, while one at 45001.0 does not.
    return std::floor(d) + 1.0;
}

// Any null argument makes the stock routines return NULL without running a query.
bool anyNull(sqlite3_value** argv, int n) {
    for (int i = 0; i < n; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

void resultOptional(sqlite3_context* ctx, const std::optional<double>& value) {
    if (value)
        sqlite3_result_double(ctx, *value);
    else
        sqlite3_result_null(ctx);
}

// karve_mat.saldo_anterior / estoque_atual_almoxarifado (mat, alm, d)
void fnSaldoPeso(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Implements both saldo_anterior and estoque_atual_almoxarifado: the summed weight of the
    // material in the warehouse up to the end of day d.
    Session* s = sessionOf(ctx);
    if (anyNull(argv, 3)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto d = dateArg(argv[2], ctx);
    if (!d)
        return;
    // Sums the cached list for (warehouse, material) and stops at the first movement at or after
    // fim, which relies on the list being in date order.
    if (s->memoOn && isNumber(argv[0]) && isNumber(argv[1])) {
        QByteArray error;
        const auto movimentos = s->history->movements(argv[1], argv[0], &error);
        if (!movimentos) {
            sqlite3_result_error(ctx, error.constData(), -1);
            return;
        }
        const double fim = dayEnd(*d);
        StockMovementHistory::Sum peso;
        for (const auto& m : *movimentos) {
            if (!(m.date < fim))
                break;
            peso.add(m.weight);
        }
        // With no movement before fim the result is NULL, as sum() gives over zero rows.
        resultOptional(ctx, peso.empty() ? std::nullopt : std::optional<double>(peso.toDouble()));
        return;
    }
    // Two dates on the same day share one entry, since the key holds dayEnd rather than d.
    const auto key = std::make_tuple(int(StSaldoPeso), sqlite3_value_double(argv[0]),
                                     sqlite3_value_double(argv[1]), dayEnd(*d));
    if (s->memoOn) {
        const auto hit = s->memo.find(key);
        if (hit != s->memo.end()) {
            resultOptional(ctx, hit->second);
            return;
        }
    }
    sqlite3_stmt* st = s->statement(StSaldoPeso, ctx);
    if (!st)
        return;
    // The SQL takes the warehouse (argv[1]) as ?1 and the material (argv[0]) as ?2, the reverse of
    // the argument order.
    sqlite3_bind_value(st, 1, argv[1]);
    sqlite3_bind_value(st, 2, argv[0]);
    sqlite3_bind_double(st, 3, dayEnd(*d));
    // An aggregate always yields one row, so anything else means firstRow has already set the
    // error.
    if (firstRow(st, ctx, s->db) == SQLITE_ROW) {
        std::optional<double> value;
        if (sqlite3_column_type(st, 0) != SQLITE_NULL)
            value = sqlite3_column_double(st, 0);
        // A null sum is cached as an empty optional, so a repeat call also skips the query.
        if (s->memoOn)
            s->memo.emplace(key, value);
        resultOptional(ctx, value);
    }
    done(st);
}

// karve_mat.custo_medio(mat, d, emp)
void fnCustoMedio(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Average cost of the material for the company up to the end of day d, as total value over
    // total weight.
    Session* s = sessionOf(ctx);
    if (anyNull(argv, 3)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto d = dateArg(argv[1], ctx);
    if (!d)
        return;
    // Uses the company's cost movements; the value total takes each movement's quantity field and
    // stops at the first one at or after fim.
    if (s->memoOn && isNumber(argv[0]) && isNumber(argv[2])) {
        QByteArray error;
        const auto movimentos = s->history->costMovements(argv[2], argv[0], &error);
        if (!movimentos) {
            sqlite3_result_error(ctx, error.constData(), -1);
            return;
        }
        const double fim = dayEnd(*d);
        StockMovementHistory::Sum valor;
        StockMovementHistory::Sum peso;
        for (const auto& m : *movimentos) {
            if (!(m.date < fim))
                break;
            valor.add(m.quantity);
            peso.add(m.weight);
        }
        // For example, value 1000 over weight 40 gives 25; no weight, or a total weight of zero,
        // gives NULL rather than a division by zero.
        resultOptional(ctx, !peso.empty() && peso.toDouble() != 0.0
                                ? std::optional<double>(valor.toDouble() / peso.toDouble())
                                : std::nullopt);
        return;
    }
    const auto key = std::make_tuple(int(StCustoMedio), sqlite3_value_double(argv[0]),
                                     sqlite3_value_double(argv[2]), dayEnd(*d));
    if (s->memoOn) {
        const auto hit = s->memo.find(key);
        if (hit != s->memo.end()) {
            resultOptional(ctx, hit->second);
            return;
        }
    }
    sqlite3_stmt* st = s->statement(StCustoMedio, ctx);
    if (!st)
        return;
    // The SQL takes the company (argv[2]) as ?1 and the material (argv[0]) as ?2.
    sqlite3_bind_value(st, 1, argv[2]);
    sqlite3_bind_value(st, 2, argv[0]);
    sqlite3_bind_double(st, 3, dayEnd(*d));
    if (firstRow(st, ctx, s->db) == SQLITE_ROW) {
        std::optional<double> value;
        // Same rule as the history path: a null or zero weight sum leaves the result NULL.
        if (sqlite3_column_type(st, 1) != SQLITE_NULL && sqlite3_column_double(st, 1) != 0.0)
            value = sqlite3_column_double(st, 0) / sqlite3_column_double(st, 1);
        if (s->memoOn)
            s->memo.emplace(key, value);
        resultOptional(ctx, value);
    }
    done(st);
}

// karve_mat.pkg_conta_corrente_estoque.quantidade_convertida(mat, qtd, unidade)
void fnQuantidadeConvertida(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Scales a quantity by the material's factor for the given unit; for example, 3 with factor 12
    // gives 36.
    Session* s = sessionOf(ctx);
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_stmt* st = s->statement(StConversao, ctx);
    if (!st)
        return;
    sqlite3_bind_value(st, 1, argv[0]);
    sqlite3_bind_value(st, 2, argv[2]);
    const int rc = firstRow(st, ctx, s->db);
    // With no row or a null factor the quantity returns unchanged; when firstRow fails (rc 0)
    // neither branch runs, so its error stands.
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        sqlite3_result_double(ctx, sqlite3_value_double(argv[1]) * sqlite3_column_double(st, 0));
    else if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        sqlite3_result_value(ctx, argv[1]);
    done(st);
}

// karve.permissao_empresa(emp)
void fnPermissaoEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Returns 1 when the session user is linked to the company and 0 otherwise; a null company
    // gives 0 without a query.
    Session* s = sessionOf(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_stmt* st = s->statement(StPermissao, ctx);
    if (!st)
        return;
    sqlite3_bind_text(st, 1, s->userName.constData(), static_cast<int>(s->userName.size()),
                      SQLITE_STATIC);
    sqlite3_bind_value(st, 2, argv[0]);
    const int rc = firstRow(st, ctx, s->db);
    // rc is 0 only after an error was set; otherwise a found row means permission.
    if (rc)
        sqlite3_result_int(ctx, rc == SQLITE_ROW ? 1 : 0);
    done(st);
}

// karve_fis.pkg_conta_contabil.possui_filhos(codigo_conta_contabil)
void fnPossuiFilhos(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Returns 1 when another account of the same company has a classification under this
    // account's, and 0 when none does or the account is unknown.
    Session* s = sessionOf(ctx);
    sqlite3_stmt* conta = s->statement(StConta, ctx);
    if (!conta)
        return;
    sqlite3_bind_value(conta, 1, argv[0]);
    const int rc = firstRow(conta, ctx, s->db);
    if (rc != SQLITE_ROW) {
        if (rc)
            sqlite3_result_int(ctx, 0);
        done(conta);
        return;
    }
    const qint64 empresa = sqlite3_column_int64(conta, 0);
    // Copied before done() resets the statement, which would invalidate the column text pointer.
    const QByteArray classificacao =
        QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(conta, 1)));
    done(conta);
    sqlite3_stmt* filhos = s->statement(StContaFilhos, ctx);
    if (!filhos)
        return;
    // Children sort between "<cls>." and "<cls>/" ('/' follows '.'), so "1.10" is no child of
    // "1.1".
    const QByteArray low = classificacao + '.';
    // For example, "1.1" gives the bounds "1.1." and "1.1/", so "1.1.3" is found.
    const QByteArray high = classificacao + '/';
    sqlite3_bind_int64(filhos, 1, empresa);
    sqlite3_bind_text(filhos, 2, low.constData(), static_cast<int>(low.size()), SQLITE_STATIC);
    sqlite3_bind_text(filhos, 3, high.constData(), static_cast<int>(high.size()), SQLITE_STATIC);
    const int found = firstRow(filhos, ctx, s->db);
    if (found)
        sqlite3_result_int(ctx, found == SQLITE_ROW ? 1 : 0);
    done(filhos);
}

// Whole values below 9e15 in magnitude return as integers, so 12.0 gives 12 while 12.5 stays a
// real.
void resultCode(sqlite3_context* ctx, double d) {
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void fnGetEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    Session* s = sessionOf(ctx);
    // NULL until set_empresa has stored a company for this connection.
    if (s->empresa)
        resultCode(ctx, *s->empresa);
    else
        sqlite3_result_null(ctx);
}

void fnSetEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Sets or clears the session's current company; a text that fails to parse sets an error and
    // leaves the company unchanged.
    Session* s = sessionOf(ctx);
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        s->empresa.reset();
        break;
    case SQLITE_TEXT: {
        double d = 0;
        QString error;
        // Parsing text depends on whether set_nls_parameters has already run on this connection.
        if (!ServerConversion::toNumber(textOf(v), s->sessionFormats, &d, &error)) {
            sqlite3_result_error(ctx, error.toUtf8().constData(), -1);
            return;
        }
        s->empresa = d;
        break;
    }
    default:
        // Integer and real arguments are stored as doubles; get_empresa turns whole ones back into
        // integers.
        s->empresa = sqlite3_value_double(v);
    }
    sqlite3_result_null(ctx);
}

void fnSetNls(sqlite3_context* ctx, int, sqlite3_value**) {
    // Stays in effect for the rest of the connection; nothing here clears it.
    sessionOf(ctx)->sessionFormats = true;
    sqlite3_result_null(ctx);
}

// karve.pkg_erro.mensagem_erro(msg): the text registered for the first known
// error code in msg ("ORA-01476", "KARVE-00001"), else msg itself.
void fnMensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // For example, "falha ORA-01476 em X" looks up "ORA-01476" and returns its registered text
    // when there is one.
    Session* s = sessionOf(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Static, so the pattern is compiled once for all calls and connections.
    static const QRegularExpression code(QStringLiteral("\\b(ORA|KARVE)-(\\d{5})\\b"));
    const QString message = textOf(argv[0]);
    sqlite3_stmt* st = s->statement(StMensagem, ctx);
    if (!st)
        return;
    // Codes are tried in the order they appear; the first one with a non-null stored message
    // decides the result.
    auto it = code.globalMatch(message);
    while (it.hasNext()) {
        const QByteArray key = it.next().captured(0).toUtf8();
        sqlite3_bind_text(st, 1, key.constData(), static_cast<int>(key.size()), SQLITE_STATIC);
        const int rc = firstRow(st, ctx, s->db);
        // A step error is already set on ctx; returning here keeps it.
        if (!rc) {
            done(st);
            return;
        }
        if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
            sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
            done(st);
            return;
        }
        done(st);
    }
    // When no code matches or none has a message, the original text comes back unchanged.
    sqlite3_result_value(ctx, argv[0]);
}

// Runs a statement without parameters and returns NULL on success; a failure leaves firstRow's
// error set.
void runWrite(sqlite3_context* ctx, Stmt id) {
    Session* s = sessionOf(ctx);
    sqlite3_stmt* st = s->statement(id, ctx);
    if (!st)
        return;
    const int rc = firstRow(st, ctx, s->db);
    if (rc)
        sqlite3_result_null(ctx);
    done(st);
}

// Copies every pending inconsistency, ordered by sequencial, into the stored inconsistency table.
void fnGravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    runWrite(ctx, StGravaInconsistencia);
}

// Deletes all pending inconsistencies.
void fnZeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**) {
    runWrite(ctx, StZeraInconsistencia);
}

// set_role(role, password)
void fnSetRole(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Enables the role when the password digest, salted and iterated as stored for that role,
    // matches the stored hash.
    Session* s = sessionOf(ctx);
    // Trimmed and upper-cased, so " admin " looks up "ADMIN", and the error messages show that
    // form.
    const QString role = textOf(argv[0]).trimmed().toUpper();
    const QString password = textOf(argv[1]);
    sqlite3_stmt* st = s->statement(StPapel, ctx);
    if (!st)
        return;
    const QByteArray roleUtf8 = role.toUtf8();
    sqlite3_bind_text(st, 1, roleUtf8.constData(), static_cast<int>(roleUtf8.size()),
                      SQLITE_STATIC);
    const int rc = firstRow(st, ctx, s->db);
    if (!rc) {
        done(st);
        return;
    }
    // No row means the role is unknown, reported with the server's error text.
    if (rc == SQLITE_DONE) {
        done(st);
        const QByteArray msg =
            QStringLiteral("ORA-01919: role '%1' does not exist").arg(role).toUtf8();
        sqlite3_result_error(ctx, msg.constData(), -1);
        return;
    }
    // All three columns are copied before done() resets the statement and invalidates their
    // pointers.
    const QByteArray salt = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    const int iterations = sqlite3_column_int(st, 1);
    const QString expected =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    done(st);
    // A null password fails without comparing; a wrong digest fails the same way, and roleEnabled
    // keeps its earlier value.
    if (argv[1] == nullptr || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        RoleCredentials::digest(password, salt, iterations) != expected) {
        const QByteArray msg =
            QStringLiteral("ORA-01979: missing or invalid password for role '%1'")
                .arg(role)
                .toUtf8();
        sqlite3_result_error(ctx, msg.constData(), -1);
        return;
    }
    s->roleEnabled = true;
    sqlite3_result_null(ctx);
}

// Conversions applied by the value-list trigger.
void fnConverteNumero(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Non-text values pass through unchanged; only text is parsed.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString text = textOf(argv[0]);
    // Whitespace-only text also becomes NULL, since the check trims first.
    if (text.trimmed().isEmpty()) { // the host's server reads an empty text as null
        sqlite3_result_null(ctx);
        return;
    }
    double d = 0;
    QString error;
    // Uses the session's number format once set_nls_parameters has run.
    if (!ServerConversion::toNumber(text, sessionOf(ctx)->sessionFormats, &d, &error)) {
        sqlite3_result_error(ctx, error.toUtf8().constData(), -1);
        return;
    }
    resultCode(ctx, d);
}

// Same rules as converte_numero, but for dates; text becomes a date-time double and the session
// formats play no part.
void fnConverteData(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString text = textOf(argv[0]);
    if (text.trimmed().isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    double d = 0;
    QString error;
    if (!ServerConversion::toDate(text, &d, &error)) {
        sqlite3_result_error(ctx, error.toUtf8().constData(), -1);
        return;
    }
    sqlite3_result_double(ctx, d);
}

// ---- karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual(emp, alm, mat, d) ----

struct SaldoVtab {
    // base comes first because the callbacks cast the sqlite3_vtab pointer SQLite passes back into
    // SaldoVtab.
    sqlite3_vtab base{};
    // A strong reference, so the session outlives the function holders while the table stays
    // connected.
    SessionPtr session;
};

// Yields at most one row: eof is false only after xFilter found movements.
struct SaldoCursor {
    sqlite3_vtab_cursor base{};
    bool eof = true;
    StockMovementHistory::Sum quantidade;
};

// Column 0 is the quantity; hidden columns 1 to 4 are the company, warehouse, material and date,
// which reach xFilter as argv[0] to argv[3].
constexpr int kHiddenFirst = 1; // columns 1..4 are the arguments

// Reached through xConnect only, since xCreate is null; this makes the module an eponymous table
// named after itself.
int saldoConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = sqlite3_declare_vtab(
        db, "create table x(quantidade, codigo_empresa hidden, codigo_almoxarifado hidden, "
            "codigo_material hidden, data hidden)");
    if (rc != SQLITE_OK)
        return rc;
    auto* vt = new SaldoVtab;
    vt->session = *static_cast<SessionPtr*>(aux);
    *out = &vt->base;
    return SQLITE_OK;
}

int saldoDisconnect(sqlite3_vtab* vt) {
    delete reinterpret_cast<SaldoVtab*>(vt);
    return SQLITE_OK;
}

// For example, codigo_material is column 3, so it gets argvIndex 3 and sets bit 2; all four
// arguments give 0xF.
int saldoBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    int found = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn < kHiddenFirst || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        // An equality that cannot be used in this plan rejects the plan, as does a missing
        // argument below, so SQLite looks for another plan or reports an error.
        if (!c.usable)
            return SQLITE_CONSTRAINT;
        info->aConstraintUsage[i].argvIndex = c.iColumn - kHiddenFirst + 1;
        info->aConstraintUsage[i].omit = 1;
        found |= 1 << (c.iColumn - kHiddenFirst);
    }
    if (found != 0xF)
        return SQLITE_CONSTRAINT;
    info->estimatedCost = 10;
    info->estimatedRows = 1;
    // At most one row per argument set, which lets SQLite treat this as a unique lookup.
    info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    return SQLITE_OK;
}

int saldoOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* c = new SaldoCursor;
    *out = &c->base;
    return SQLITE_OK;
}

int saldoClose(sqlite3_vtab_cursor* cur) {
    delete reinterpret_cast<SaldoCursor*>(cur);
    return SQLITE_OK;
}

// Frees any earlier message before storing the new one, which SQLite reads from zErrMsg.
int saldoFail(sqlite3_vtab* vt, const char* message) {
    sqlite3_free(vt->zErrMsg);
    vt->zErrMsg = sqlite3_mprintf("%s", message);
    return SQLITE_ERROR;
}

int saldoFilter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<SaldoCursor*>(cur);
    auto* vt = reinterpret_cast<SaldoVtab*>(cur->pVtab);
    Session* s = vt->session.get();
    // Cleared because SQLite may filter the same cursor again with new arguments.
    c->quantidade = StockMovementHistory::Sum();
    c->eof = true;
    // A missing or null argument gives an empty result, not an error.
    if (argc != 4 || anyNull(argv, 4))
        return SQLITE_OK;
    double d = 0;
    // Text dates are parsed here; numbers are taken as date-time doubles.
    if (sqlite3_value_type(argv[3]) == SQLITE_TEXT) {
        QString error;
        if (!ServerConversion::toDate(textOf(argv[3]), &d, &error))
            return saldoFail(cur->pVtab, error.toUtf8().constData());
    } else {
        d = sqlite3_value_double(argv[3]);
    }
    // The history lists are keyed by warehouse and material only, so the company is checked on
    // each movement.
    if (s->memoOn && isNumber(argv[0]) && isNumber(argv[1]) && isNumber(argv[2])) {
        QByteArray error;
        const auto movimentos = s->history->movements(argv[1], argv[2], &error);
        if (!movimentos)
            return saldoFail(cur->pVtab, error.constData());
        const double empresa = sqlite3_value_double(argv[0]);
        const double fim = dayEnd(d);
        for (const auto& m : *movimentos) {
            if (!(m.date < fim))
                break;
            if (m.company == empresa) {
                c->quantidade.add(m.quantity);
                c->eof = false; // a movement gives a row, even one of null quantity
            }
        }
        return SQLITE_OK;
    }
    // Prepared here and not through statement(), which reports errors through an sqlite3_context
    // that xFilter does not have.
    sqlite3_stmt*& st = s->stmts[StSaldoQuantidade];
    if (!st && sqlite3_prepare_v3(s->db, kSql[StSaldoQuantidade], -1, SQLITE_PREPARE_PERSISTENT,
                                  &st, nullptr) != SQLITE_OK) {
        st = nullptr;
        return saldoFail(cur->pVtab, sqlite3_errmsg(s->db));
    }
    // Binds company, warehouse and material in argument order, which matches ?1 to ?3.
    for (int i = 0; i < 3; ++i)
        sqlite3_bind_value(st, i + 1, argv[i]);
    sqlite3_bind_double(st, 4, dayEnd(d));
    const int rc = sqlite3_step(st);
    // The aggregate always returns a row, so any other code is an error.
    if (rc != SQLITE_ROW) {
        const int result = saldoFail(cur->pVtab, sqlite3_errmsg(s->db));
        done(st);
        return result;
    }
    // A positive count gives a row even when the summed quantity is null; zero movements give no
    // row.
    if (sqlite3_column_int64(st, 1) > 0) {
        c->quantidade.add(StockMovementHistory::Number::of(st, 0));
        c->eof = false;
    }
    done(st);
    return SQLITE_OK;
}

int saldoNext(sqlite3_vtab_cursor* cur) {
    // The cursor never has a second row.
    reinterpret_cast<SaldoCursor*>(cur)->eof = true;
    return SQLITE_OK;
}

int saldoEof(sqlite3_vtab_cursor* cur) {
    return reinterpret_cast<SaldoCursor*>(cur)->eof;
}

int saldoColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int column) {
    const StockMovementHistory::Sum& q = reinterpret_cast<SaldoCursor*>(cur)->quantidade;
    qint64 whole = 0;
    // Hidden columns read as NULL; the quantity comes back as an integer when the decimal sum
    // holds whole terms only and converts to qint64, otherwise as a double.
    if (column != 0 || q.empty())
        sqlite3_result_null(ctx);
    else if (q.decimal.wholeTermsOnly() && q.decimal.toWhole(&whole))
        sqlite3_result_int64(ctx, whole);
    else
        sqlite3_result_double(ctx, q.toDouble());
    return SQLITE_OK;
}

int saldoRowid(sqlite3_vtab_cursor*, sqlite3_int64* rowid) {
    *rowid = 1;
    return SQLITE_OK;
}

const sqlite3_module* saldoModule() {
    // Built once; the other callbacks stay null because the table is read-only.
    static const sqlite3_module module = [] {
        sqlite3_module m{};
        m.iVersion = 0;
        m.xCreate = nullptr; // eponymous only: no CREATE VIRTUAL TABLE
        m.xConnect = saldoConnect;
        m.xBestIndex = saldoBestIndex;
        m.xDisconnect = saldoDisconnect;
        m.xOpen = saldoOpen;
        m.xClose = saldoClose;
        m.xFilter = saldoFilter;
        m.xNext = saldoNext;
        m.xEof = saldoEof;
        m.xColumn = saldoColumn;
        m.xRowid = saldoRowid;
        return m;
    }();
    return &module;
}

// context is the raw Session pointer given at install; the holders keep that session alive for as
// long as the connection can trace.
int onTrace(unsigned type, void* context, void* p, void*) {
    auto* session = static_cast<Session*>(context);
    if (type == SQLITE_TRACE_CLOSE) {
        // Finalizes the cached statements when the connection closes, so sqlite3_close finds none
        // left open.
        session->finalizeAll();
    } else if (type == SQLITE_TRACE_STMT) {
        // The routines' own statements run inside the caller's; any other
        // statement starts a new snapshot. Writing statements get no memo,
        // since they may change the movements they read.
        auto* st = static_cast<sqlite3_stmt*>(p);
        // Statements prepared by the routines or by the history run nested in the caller's
        // statement and leave the cache alone.
        if (!session->owns(st)) {
            // Inside an explicit transaction the snapshot lasts until it
            // ends, so what was read stays true for the next reading
            // statement, unless this connection wrote in between.
            const bool readOnly = sqlite3_stmt_readonly(st) != 0;
            const bool sameSnapshot =
                !sqlite3_get_autocommit(session->db) && readOnly && !session->wroteInTransaction;
            if (!sameSnapshot) {
                session->memo.clear();
                session->history->clear();
            }
            // For example, in BEGIN; INSERT; SELECT; SELECT the INSERT sets this flag, the first
            // SELECT clears the cache and resets the flag, and the second SELECT keeps the first
            // one's results.
            session->wroteInTransaction = !readOnly && !sqlite3_get_autocommit(session->db);
            // Writing statements get no caching, since they may change the movements they read.
            session->memoOn = readOnly;
        }
    }
    return 0;
}

struct Routine {
    const char* name;
    int args;
    int flags;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

// Deterministic functions let SQLite reuse a result within one statement; kSide functions are
// called every time.
constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
constexpr int kSide = SQLITE_UTF8;

// saldo_anterior and estoque_atual_almoxarifado share one implementation; every name is registered
// for exactly the argument count given.
const Routine kRoutines[] = {
    {"karve_mat.saldo_anterior", 3, kPure, fnSaldoPeso},
    {"karve_mat.estoque_atual_almoxarifado", 3, kPure, fnSaldoPeso},
    {"karve_mat.custo_medio", 3, kPure, fnCustoMedio},
    {"karve_mat.pkg_conta_corrente_estoque.quantidade_convertida", 3, kPure,
     fnQuantidadeConvertida},
    {"karve.permissao_empresa", 1, kPure, fnPermissaoEmpresa},
    {"karve_fis.pkg_conta_contabil.possui_filhos", 1, kPure, fnPossuiFilhos},
    {"karve.pkg_karve.get_empresa", 0, kSide, fnGetEmpresa},
    {"karve.pkg_karve.set_empresa", 1, kSide, fnSetEmpresa},
    {"karve.set_nls_parameters", 0, kSide, fnSetNls},
    {"karve.pkg_erro.mensagem_erro", 1, kPure, fnMensagemErro},
    {"karve_fis.pkg_inconsistencia_contabil.grava_inconsistencia", 0, kSide, fnGravaInconsistencia},
    {"karve_fis.pkg_inconsistencia_contabil.zera_inconsistencia", 0, kSide, fnZeraInconsistencia},
    {"set_role", 2, kSide, fnSetRole},
    {"karve.converte_numero", 1, kSide | SQLITE_INNOCUOUS, fnConverteNumero},
    {"karve.converte_data", 1, kPure | SQLITE_INNOCUOUS, fnConverteData},
};

} // namespace

namespace {
// Atomic because tests may set it from another thread; read only when install runs.
std::atomic<int> g_testDelay{0};

// The delay travels inside the pointer value itself; returning 0 lets the statement continue.
int pauseForTests(void* micros) {
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<int>(reinterpret_cast<quintptr>(micros))));
    return 0;
}
} // namespace

void HostRoutines::setTestDelay(int microsecondsPerHundredSteps) {
    g_testDelay = microsecondsPerHundredSteps;
}

// Each registration receives its own new SessionPtr, so the session lives until SQLite has
// destroyed every one of them.
void HostRoutines::install(sqlite3* db, const QString& userName) {
    if (const int delay = g_testDelay.load(); delay > 0)
        sqlite3_progress_handler(db, 100, pauseForTests,
                                 reinterpret_cast<void*>(static_cast<quintptr>(delay)));
    auto session = std::make_shared<Session>();
    session->db = db;
    session->history = std::make_unique<StockMovementHistory>(db);
    session->userName = userName.toUtf8();
    for (const Routine& r : kRoutines) {
        const int rc =
            sqlite3_create_function_v2(db, r.name, r.args, r.flags, new SessionPtr(session), r.fn,
                                       nullptr, nullptr, destroyHolder);
        if (rc != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    if (sqlite3_create_module_v2(db, "karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual",
                                 saldoModule(), new SessionPtr(session),
                                 destroyHolder) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Registered before the session DDL runs, so those statements already pass through onTrace.
    sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE | SQLITE_TRACE_STMT, onTrace, session.get());
    char* error = nullptr;
    if (sqlite3_exec(db, StandInSchema::sessionDdl().toUtf8().constData(), nullptr, nullptr,
                     &error) != SQLITE_OK) {
        // Prefers the message from sqlite3_exec and falls back to the connection's last error.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw EDatabaseError(message);
    }
    std::lock_guard lock(g_registryMutex);
    // Recorded last, so release sees a session only after installation has succeeded.
    g_registry[db] = session;
}

// Finalizes the session's statements without dropping the session, which the function holders
// still own.
void HostRoutines::release(sqlite3* db) {
    SessionPtr session;
    {
        // The lock is held only to take a strong reference, so finalizeAll runs unlocked.
        std::lock_guard lock(g_registryMutex);
        auto it = g_registry.find(db);
        if (it != g_registry.end())
            session = it->second.lock();
    }
    if (session)
        session->finalizeAll();
}

} // namespace karve::standin
