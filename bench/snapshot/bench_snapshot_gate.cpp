// How long readers and writers of a stand-in folder wait at the snapshot
// gate: a writer commits across three schema files while a reader starts
// snapshots and reads, first each alone, then both at once.
// Usage: bench_snapshot_gate DB [SECONDS]
#include "SnapshotGate.h"
#include "Spread.h"
#include "SqliteStatement.h"
#include "StandInDatabase.h"
#include "StandInSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

using namespace karve;

namespace {

// Each Side owns one raw connection with its own SnapshotGate, built on the lock file inside the
// folder and installed on that connection. Each phase makes a reader side and a writer side, so
// the two threads never share a connection or a gate. Only the thread that runs the side appends
// to waitsUs, and it is read only after that thread is joined.
struct Side {
    sqlite3* db = nullptr;
    std::unique_ptr<db::SnapshotGate> gate;
    QList<double> waitsUs;

    explicit Side(const QString& folder) {
        db = standin::StandInDatabase::openRaw(folder);
        gate = std::make_unique<db::SnapshotGate>(
            QDir(folder).filePath(db::SnapshotGate::lockFileName()),
            standin::StandInSchema::schemaNames());
        gate->install(db);
    }
    ~Side() { sqlite3_close(db); }
};

// Scales a few rows of billing, stock and bank movements, one file each.
QString scaleRows(const char* factor) {
    // QString::arg replaces every %1, so all three updates, one per schema file, use the same
    // factor and touch only rows with rowid up to 200.
    return QStringLiteral("update karve_ven.v_relacao_faturamento set valor_produto_item = "
                          "valor_produto_item * %1 where rowid <= 200;"
                          "update karve_mat.movimento_estoque set valor = valor * %1 "
                          "where rowid <= 200;"
                          "update karve_fin.movimento_bancario set valor = valor * %1 "
                          "where rowid <= 200;")
        .arg(QLatin1String(factor));
}

// Times only the commit, which spans the three files. Rounds alternate factor 2 and factor 0.5, so
// each pair leaves the values as they were: 10 becomes 20, then 10 again.
void write(Side& side, std::atomic<bool>& stop) {
    // True while the rows stand at twice their starting value.
    bool doubled = false;
    while (!stop) {
        standin::SqliteStatement::execute(side.db, QStringLiteral("begin;") +
                                                       scaleRows(doubled ? "0.5" : "2"));
        // Flipped once the scaling has run, so it matches what this round's commit leaves behind.
        doubled = !doubled;
        QElapsedTimer t;
        t.start();
        standin::SqliteStatement::execute(side.db, QStringLiteral("commit"));
        // Nanoseconds divided by 1e3 give microseconds: 1,500,000 ns is recorded as 1500.
        side.waitsUs << t.nsecsElapsed() / 1e3;
        // Commits are spaced at least 2 ms apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // After an odd number of rounds the rows are still doubled. This one halving, run outside any
    // begin, puts them back.
    if (doubled)
        standin::SqliteStatement::execute(side.db, scaleRows("0.5"));
}

// Times only openSnapshot. The transaction is begun before it, and the two sums, over the billing
// file and the bank file, run before the commit.
void read(Side& side, std::atomic<bool>& stop) {
    while (!stop) {
        standin::SqliteStatement::execute(side.db, QStringLiteral("begin"));
        QElapsedTimer t;
        t.start();
        side.gate->openSnapshot(side.db);
        side.waitsUs << t.nsecsElapsed() / 1e3;
        standin::SqliteStatement::execute(
            side.db, QStringLiteral("select sum(valor_produto_item) from "
                                    "karve_ven.v_relacao_faturamento; "
                                    "select sum(valor) from karve_fin.movimento_bancario;"));
        standin::SqliteStatement::execute(side.db, QStringLiteral("commit"));
    }
}

// Prints the sample count and the Spread minimum, median and maximum, rounded to whole
// microseconds. The size is cast to long long to match %lld.
void report(const char* what, const QList<double>& us) {
    const bench::Spread s = bench::Spread::of(us);
    std::printf("  %-28s n=%-6lld min_us=%.0f median_us=%.0f max_us=%.0f\n", what,
                static_cast<long long>(us.size()), s.min, s.median, s.max);
}

// Both sides are always opened, even when only one thread runs. The lambdas capture r, w and stop
// by reference, and both threads are joined before those locals go out of scope.
void phase(const QString& folder, bool reader, bool writer, int seconds) {
    Side r(folder), w(folder);
    std::atomic<bool> stop{false};
    std::thread tr, tw;
    if (reader)
        tr = std::thread([&] { read(r, stop); });
    if (writer)
        tw = std::thread([&] { write(w, stop); });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // The loops test stop only at the top, so a round already under way finishes before its thread
    // exits.
    stop = true;
    if (reader)
        tr.join();
    if (writer)
        tw.join();
    std::printf("%s\n", reader && writer ? "reader and writer"
                        : reader         ? "reader alone"
                                         : "writer alone");
    if (reader)
        report("snapshot start (gate shared)", r.waitsUs);
    if (writer)
        report("commit across 3 files", w.waitsUs);
}

} // namespace

// Runs three phases on the same database in a fixed order: reader alone, writer alone, then both
// together. Exits 2 on missing arguments, 1 on any std::exception and 0 otherwise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_snapshot_gate DB [SECONDS]\n");
        return 2;
    }
    // QString::toInt returns 0 for text that is not a number, so a bad SECONDS gives phases that
    // stop at once.
    const int seconds = args.size() > 2 ? args.at(2).toInt() : 5;
    try {
        phase(args.at(1), true, false, seconds);
        phase(args.at(1), false, true, seconds);
        phase(args.at(1), true, true, seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
