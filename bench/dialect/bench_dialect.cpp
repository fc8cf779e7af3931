// Times the work done on the client before a long statement reaches the
// engine: the dialect rewrite for both engines, the placeholders, and the
// query's parameter list (built from the text, every value set by name).
// Usage: bench_dialect [KB] [ROUNDS]
#include "OracleDialectAdapter.h"
#include "Query.h"
#include "Spread.h"
#include "SqlParameterParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

using namespace karve;

namespace {

// Repeats the piece made by part(i) until the text holds about size bytes.
QString grown(const QString& head, const std::function<QString(int)>& part, const QString& joint,
              const QString& tail, int size) {
    // The length check runs before each piece is added, so the text can pass size by up to one
    // joint and piece, and the tail comes on top of that. For example, size 10 with piece "ab" and
    // joint ", " gives "ab", then "ab, ab" (6), then "ab, ab, ab" (10), and stops there. A head
    // already at size gets no piece at all. The sizes counted are QString characters, not bytes.
    QString s = head;
    for (int i = 1; s.size() < size; ++i) {
        // Joints go only between pieces, so the text never starts with " UNION ALL " or a comma.
        if (i > 1)
            s += joint;
        s += part(i);
    }
    return s + tail;
}

// One statement to time, with the label printed in the first column.
struct Shape {
    const char* name;
    QString sql;
};

// Runs work once and returns its wall time in milliseconds, taken from the timer's nanoseconds.
double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // When an argument is not a number, toInt gives 0. A KB of 0 leaves each statement as head
    // plus tail only, and 0 rounds leaves every list empty, so the medians print as 0.
    const int kb = args.size() > 1 ? args.at(1).toInt() : 100;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 3;
    const int size = kb * 1024;
    // Each shape is grown to about the same size, so the times compare across statement forms
    // rather than lengths.
    const QList<Shape> shapes{
        {"union_all",
         grown(
             QString(),
             [](int i) { return QStringLiteral("SELECT %1 AS n, 'a' AS t FROM dual").arg(i); },
             QStringLiteral(" UNION ALL "), QString(), size)},
        {"parameters", grown(
                           QStringLiteral("SELECT count(*) FROM karve.cliente WHERE codigo IN ("),
                           [](int i) { return QStringLiteral(":p%1").arg(i); },
                           QStringLiteral(", "), QStringLiteral(")"), size)},
        {"divisions",
         grown(
             QStringLiteral("SELECT "), [](int i) { return QStringLiteral("a%1 / b").arg(i); },
             QStringLiteral(", "), QStringLiteral(" FROM t"), size)},
        {"decodes", grown(
                        QStringLiteral("SELECT "),
                        [](int i) { return QStringLiteral("decode(a, %1, 'x', 'y')").arg(i); },
                        QStringLiteral(", "), QStringLiteral(" FROM t"), size)},
        {"number_checks",
         grown(
             QStringLiteral("SELECT 1 FROM t WHERE "),
             [](int i) { return QStringLiteral("to_number(t.c%1) IS NOT NULL").arg(i); },
             QStringLiteral(" AND "), QString(), size)},
        {"table_functions",
         grown(
             QString(),
             [](int i) {
                 return QStringLiteral("SELECT s.q FROM table(karve_mat.pkg.f(%1)) s").arg(i);
             },
             QStringLiteral(" UNION ALL "), QString(), size)},
    };
    using Target = db::OracleDialectAdapter::Target;
    // The header widths match the row format below, so the columns line up.
    std::printf("%-16s %8s %10s %12s %12s %12s\n", "statement", "bytes", "parameters", "sqlite_ms",
                "server_ms", "params_ms");
    for (const Shape& shape : shapes) {
        QList<double> sqlite;
        QList<double> server;
        QList<double> params;
        int count = 0;
        // Within a round the three measurements run one after another on the same text, so each
        // one's cost is timed on its own.
        for (int r = 0; r < rounds; ++r) {
            // adapt returns a list of statements. Each one is also turned to positional
            // placeholders inside the timing, because both steps happen before the text reaches
            // the engine.
            sqlite << millisecondsOf([&] {
                for (const QString& s : db::OracleDialectAdapter::adapt(shape.sql, Target::Sqlite))
                    db::SqlParameterParser::toPositional(s);
            });
            server << millisecondsOf([&] {
                for (const QString& s :
                     db::OracleDialectAdapter::adapt(shape.sql, Target::Postgres))
                    db::SqlParameterParser::toPositional(s);
            });
            // Building the Query from the text is timed along with setting every value. count
            // keeps the last round's parameter count for the printed row.
            params << millisecondsOf([&] {
                db::Query q;
                q.setSqlText(shape.sql);
                count = q.paramCount();
                // The names P1 to Pcount follow the numbering of the :pN placeholders in the
                // "parameters" shape.
                for (int i = 0; i < count; ++i)
                    q.paramByName(QStringLiteral("P%1").arg(i + 1)).setAsInteger(i);
            });
        }
        // The byte column is the UTF-8 size, which can differ from the character count grown aimed
        // at. Each time column is the median over the rounds.
        std::printf("%-16s %8lld %10d %12.1f %12.1f %12.1f\n", shape.name,
                    static_cast<long long>(shape.sql.toUtf8().size()), count,
                    bench::Spread::of(sqlite).median, bench::Spread::of(server).median,
                    bench::Spread::of(params).median);
    }
    return 0;
}
