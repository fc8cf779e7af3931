// The spreadsheet export of a large query: rows × 14 columns (an integer, a
// text, a date and eleven numbers, the shape of the income statement's
// detail) written to an .xlsx file in one of three ways, one way per run so
// each run's peak memory is its own:
//
//   bench_export create DIR ROWS  makes the data set once
//   bench_export streamed DIR     the export as the windows run it
//   bench_export kept DIR         every cell kept in the component until save
//   bench_export direct DIR       the same statement read with the raw SQLite
//                                 API and the same cells written with
//                                 libxlsxwriter directly (the floor)
//
// The last line is always `rows=N seconds=S peak_mb=M`; run.sh alternates
// the ways over several rounds.
#include "Exception.h"
#include "Query.h"
#include "QueryWorkbookExport.h"
#include "StandInDatabase.h"
#include "XlsWorkbook.h"

#include "BenchConnection.h"
#include "PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

using namespace karve;
using karve::bench::peakMb;

namespace {

// All three engine ways and the direct way run this same text. The order by linha makes every way
// write the rows in the same order.
const char* const kSelect =
    "select linha, codigo_grupo, nome_grupo, data_movimento, quantidade_inicial, peso_inicial, "
    "valor_inicial, compra_quantidade, compra_peso, compra_valor, venda_quantidade, venda_peso, "
    "venda_valor, valor_final from karve_ger.bench_exporta order by linha";

// SQLITE_DONE and SQLITE_ROW count as success as well as SQLITE_OK, so the same check can wrap
// sqlite3_step. Any other code throws the connection's latest error message.
void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw Exception(QString::fromUtf8(sqlite3_errmsg(db)));
}

void create(const QString& folder, int rows) {
    standin::StandInDatabase::CreateOptions options;
    options.content = standin::StandInDatabase::Content::Empty;
    options.rolePassword = QStringLiteral("bench");
    standin::StandInDatabase::create(folder, options);
    sqlite3* db = standin::StandInDatabase::openRaw(folder);
    // The script ends with "begin", so the table is made and a transaction opened in one call.
    // Every insert then waits for the single commit below instead of committing row by row.
    check(db, sqlite3_exec(db,
                           "create table karve_ger.bench_exporta (linha integer primary key, "
                           "codigo_grupo integer, nome_grupo varchar2(40), data_movimento date, "
                           "quantidade_inicial number, peso_inicial number, valor_inicial number, "
                           "compra_quantidade number, compra_peso number, compra_valor number, "
                           "venda_quantidade number, venda_peso number, venda_valor number, "
                           "valor_final number); begin",
                           nullptr, nullptr, nullptr));
    // The insert is prepared once and reset after each row; each iteration binds every parameter
    // afresh.
    sqlite3_stmt* insert = nullptr;
    check(db, sqlite3_prepare_v2(db,
                                 "insert into karve_ger.bench_exporta values "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                 -1, &insert, nullptr));
    for (int i = 1; i <= rows; ++i) {
        sqlite3_bind_int(insert, 1, i);
        // Values come only from i, so the same ROWS always gives the same data. For example, i =
        // 1234 gives group 234 and the name "GRUPO DE PRODUTOS 70".
        sqlite3_bind_int(insert, 2, i % 1000);
        const QByteArray name = QStringLiteral("GRUPO DE PRODUTOS %1").arg(i % 97).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because name is freed at
        // the end of the iteration.
        sqlite3_bind_text(insert, 3, name.constData(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, 45658 + i % 365); // days of 2025
        // Columns where c % 3 == 2 (5, 8, 11 and 14) get integers; the rest get doubles. For
        // example, i = 1 and c = 6 gives 1234.567 + 0.75 = 1235.317.
        for (int c = 5; c <= 14; ++c) {
            if (c % 3 == 2)
                sqlite3_bind_int(insert, c, (i * c) % 5000);
            else
                sqlite3_bind_double(insert, c, (i % 1000) * 1234.567 + c * 0.125);
        }
        // A finished insert returns SQLITE_DONE, which check accepts.
        check(db, sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "commit", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

// The floor: the rows read with the raw API and written cell by cell.
int direct(const QString& folder, const QString& target) {
    sqlite3* db = standin::StandInDatabase::openRaw(folder);
    sqlite3_stmt* rows = nullptr;
    check(db, sqlite3_prepare_v2(db, kSelect, -1, &rows, nullptr));
    // Constant-memory mode writes each row out as it goes, so memory stays flat. Rows must then
    // arrive in increasing order, which the ordered select and the counter below keep.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(target).constData(), &options);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Relatório");
    const int columns = sqlite3_column_count(rows);
    // Row 0 holds the column names. Data starts at row 1 because row is incremented before each
    // row is written, so the value returned counts data rows only.
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), sqlite3_column_name(rows, c),
                               nullptr);
    int row = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        ++row;
        for (int c = 0; c < columns; ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            // The cell kind follows each value's own storage class. Integers go through as
            // doubles, column 3 (data_movimento) gets the date format, and NULLs leave the cell
            // empty.
            switch (sqlite3_column_type(rows, c)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                worksheet_write_number(sheet, static_cast<lxw_row_t>(row), col,
                                       sqlite3_column_double(rows, c), c == 3 ? date : nullptr);
                break;
            case SQLITE_TEXT:
                worksheet_write_string(sheet, static_cast<lxw_row_t>(row), col,
                                       reinterpret_cast<const char*>(sqlite3_column_text(rows, c)),
                                       nullptr);
                break;
            default:
                break;
            }
        }
    }
    workbook_add_worksheet(book, nullptr);
    sqlite3_finalize(rows);
    sqlite3_close(db);
    // Closing writes the file and frees the book; a failure ends the run with an exception.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw Exception(QStringLiteral("libxlsxwriter failed"));
    return row;
}

// The inner block ends the query and workbook before the connection, which is declared outside it
// and closes last.
void throughTheEngine(const QString& folder, const QString& target, bool streamed) {
    const bench::BenchConnection connection(folder);
    {
        db::Query q;
        q.setSqlText(QString::fromLatin1(kSelect));
        q.open();
        xlsx::XlsWorkbook book;
        if (streamed) {
            printing::QueryWorkbookExport::save(q, book, target);
        } else {
            printing::QueryWorkbookExport::write(q, book, target);
            book.save(target);
        }
        q.close();
    }
}

// Counts the rows on a raw connection of its own, because the engine ways do not report how many
// rows they wrote.
int countRows(const QString& folder) {
    sqlite3* db = standin::StandInDatabase::openRaw(folder);
    sqlite3_stmt* s = nullptr;
    check(db,
          sqlite3_prepare_v2(db, "select count(*) from karve_ger.bench_exporta", -1, &s, nullptr));
    sqlite3_step(s);
    const int n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_export create DIR ROWS | streamed|kept|direct DIR\n");
        return 2;
    }
    const QString mode = args.at(1);
    const QString folder = args.at(2);
    try {
        if (mode == QLatin1String("create")) {
            // ROWS defaults to 200000; a non-number gives 0 rows.
            create(folder, args.value(3, QStringLiteral("200000")).toInt());
            std::printf("created %s\n", qPrintable(folder));
            return 0;
        }
        // The file goes into the data folder and is named by the way, for example
        // export-kept.xlsx.
        const QString target = QDir(folder).filePath(QStringLiteral("export-%1.xlsx").arg(mode));
        QElapsedTimer clock;
        clock.start();
        int rows = 0;
        if (mode == QLatin1String("direct"))
            rows = direct(folder, target);
        else if (mode == QLatin1String("streamed") || mode == QLatin1String("kept"))
            throughTheEngine(folder, target, mode == QLatin1String("streamed"));
        else
            throw Exception(QStringLiteral("unknown mode %1").arg(mode));
        // The clock stops before the row count, so countRows stays outside the measured seconds.
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (mode != QLatin1String("direct"))
            rows = countRows(folder);
        // Processor time is far less swayed than wall time by other work on the machine.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // User and system time of the whole process since it started, startup included.
        const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                           usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
        std::printf("file %.1f MB, processor %.3f s\n", QFile(target).size() / 1048576.0, cpu);
        // The file is removed after its size is printed, so successive runs do not fill the
        // folder.
        QFile::remove(target);
        std::printf("rows=%d seconds=%.3f peak_mb=%.1f\n", rows, seconds, peakMb());
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
