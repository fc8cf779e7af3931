/*
 * Runs the income statement from the command line. parse turns the arguments into parameters and
 * rejects bad input before any database is opened. run then opens the connection, registers it for
 * signal interruption and fills in the default warehouses. After that it takes one of three paths:
 * a detail listing of one printed figure's documents, a comparative statement (also used for every
 * xlsx run), or a single-period run written as JSON or CSV rows or as a PDF. Each path calls
 * CommandInterruption::check just before writing, so a signal leaves the output untouched, and the
 * exit code tells bad input, no data, failures and signals apart.
 */
#include "IncomeStatementCommand.h"

#include "CommandInterruption.h"

#include "ComparativeColumnLimit.h"
#include "ComparativeExport.h"
#include "ComparativeReport.h"
#include "ComparativeStatement.h"
#include "StatementDetailExport.h"
#include "DetailRowSource.h"
#include "IncomeStatementData.h"
#include "IncomeStatementHeaderTexts.h"
#include "IncomeStatementReport.h"
#include "IncomeStatementWorkbook.h"
#include "StatementDetail.h"
#include "StatementRunProgress.h"
#include "StatementText.h"

#include "ConnectionInterrupt.h"
#include "Database.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "Field.h"
#include "MessageArgument.h"
#include "OutputFile.h"
#include "Query.h"
#include "Report.h"
#include "ReportDocument.h"
#include "ReportPdfDevice.h"
#include "ServerHelpers.h"
#include "Session.h"
#include "StandInDatabase.h"
#include "StandInEngineBinding.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <memory>

namespace karve::reports {

namespace {

// Bad input, told apart from server failures by the exit code.
class UsageError : public Exception {
public:
    using Exception::Exception;
};

// Calendar-invalid text such as 31/02/2024 gives an invalid QDate and is refused.
double parseDate(const QString& option, const QString& text) {
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw UsageError(QStringLiteral("%1: not a date (DD/MM/YYYY): %2")
                             .arg(option, MessageArgument::shown(text)));
    // Date value 0 means "no date" to the period check.
    const double value = DateTimeValue::fromDate(d);
    // Only positive values pass, so no parsed date can collide with the 0 that means no date.
    if (value <= 0)
        throw UsageError(QStringLiteral("%1: dates start on 31/12/1899: %2")
                             .arg(option, MessageArgument::shown(text)));
    return value;
}

// toLongLong refuses non-digits and out-of-range text, and negatives are refused too, so "12"
// gives 12.0 while "-3" or "1x" raise a UsageError; the result is a double because the parameter
// fields hold codes as floating values.
double parseCode(const QString& option, const QString& text) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < 0)
        throw UsageError(
            QStringLiteral("%1: not a code: %2").arg(option, MessageArgument::shown(text)));
    return static_cast<double>(v);
}

// Empty pieces are skipped and the others trimmed, so "3, 5,,7" gives [3, 5, 7] and "," gives an
// empty list, which the caller decides about.
QList<qint64> parseCodes(const QString& option, const QString& text) {
    QList<qint64> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(static_cast<qint64>(parseCode(option, part.trimmed())));
    return out;
}

// Case-insensitive, one character only: with allowed "BEVC", "e" gives 'E' while "EV" or "X" raise
// a UsageError.
char parseLetter(const QString& option, const QString& text, const char* allowed) {
    const QString upper = text.toUpper();
    if (upper.size() != 1 || !QByteArray(allowed).contains(upper.at(0).toLatin1()))
        throw UsageError(QStringLiteral("%1: expected one of %2: %3")
                             .arg(option, QLatin1String(allowed), MessageArgument::shown(text)));
    return upper.at(0).toLatin1();
}

// The fixed order of the six queries; both CSV and JSON output walk this list, so sections come
// out in this order.
const char* const kQueries[] = {"Qr_Relatorio",       "Qr_Recebimentos",
                                "Qr_Pagamento",       "Qr_LucroBrutoAtualizado",
                                "Qr_DespesaContabil", "Qr_LucroLiquido"};

// Looks the query up by object name among the data's children; render dereferences the result, so
// every name here must exist in IncomeStatementData.
db::Query* queryOf(const IncomeStatementData& data, const char* name) {
    return data.findChild<db::Query*>(QString::fromLatin1(name));
}

// These three wrappers only forward to StatementText, so render shares its escaping of cells,
// strings and values.
QString csvCell(const QVariant& v) {
    return StatementText::csvCell(v);
}

QString jsonString(const QString& text) {
    return StatementText::jsonString(text);
}

QString jsonValue(const QVariant& v) {
    return StatementText::jsonValue(v);
}

} // namespace

// Options may come in any order: each is parsed as it is met, and the rules that tie options
// together run after the loop.
void IncomeStatementCommand::parse(const QStringList& arguments) {
    bool haveFrom = false;
    bool haveTo = false;
    bool haveBase = false;
    bool haveCompany = false;
    QSet<QString> given;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString opt = arguments.at(i);
        const QString optShown = MessageArgument::shown(opt);
        // A repeated option is a typing slip more often than a change of mind.
        if (opt.startsWith(QLatin1String("--")) && given.contains(opt))
            throw UsageError(QStringLiteral("%1: given more than once").arg(optShown));
        given.insert(opt);
        // Consumes the next argument as the option's value by advancing i, so the loop never reads
        // a value as an option; an option given last raises "value missing".
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw UsageError(QStringLiteral("%1: value missing").arg(optShown));
            return arguments.at(++i);
        };
        if (opt == QLatin1String("--db"))
            m_database = value();
        else if (opt == QLatin1String("--company")) {
            m_params.company = parseCode(opt, value());
            haveCompany = true;
        } else if (opt == QLatin1String("--branch"))
            m_params.branch = parseCode(opt, value());
        else if (opt == QLatin1String("--from")) {
            m_params.from = parseDate(opt, value());
            haveFrom = true;
        } else if (opt == QLatin1String("--to")) {
            m_params.to = parseDate(opt, value());
            haveTo = true;
        } else if (opt == QLatin1String("--base-date")) {
            // An explicitly empty or blank base date is refused instead of falling back to the
            // period end, which only applies when the option is absent.
            const QString text = value();
            // Without it the client, supplier and expense lines come out empty.
            if (text.trimmed().isEmpty())
                throw UsageError(QStringLiteral("--base-date: the base date is required"));
            m_params.baseDate = parseDate(opt, text);
            haveBase = true;
        } else if (opt == QLatin1String("--date-rule"))
            m_params.dateRule = parseLetter(opt, value(), "BEVC");
        else if (opt == QLatin1String("--account"))
            m_params.account = parseCode(opt, value());
        else if (opt == QLatin1String("--warehouses")) {
            // "--warehouses ," parses to an empty list and is refused; when the list is valid,
            // m_haveWarehouses keeps run from replacing it with the active warehouses.
            m_params.warehouses = parseCodes(opt, value());
            m_haveWarehouses = true;
            if (m_params.warehouses.isEmpty())
                throw UsageError(QStringLiteral("Atenção! O Almoxarifado deve ser informado!."));
        } else if (opt == QLatin1String("--categories"))
            m_params.categories = parseCodes(opt, value());
        else if (opt == QLatin1String("--group-type"))
            m_params.groupType = parseLetter(opt, value(), "PMT");
        else if (opt == QLatin1String("--family"))
            m_params.family = parseCode(opt, value());
        else if (opt == QLatin1String("--group"))
            m_params.group = parseCode(opt, value());
        else if (opt == QLatin1String("--exclude-accounts"))
            m_params.excludedAccounts = parseCodes(opt, value());
        else if (opt == QLatin1String("--exclude-groups"))
            m_params.excludedGroups = parseCodes(opt, value());
        else if (opt == QLatin1String("--bank-movements"))
            m_params.bankMovements = true;
        else if (opt == QLatin1String("--cost-objects"))
            m_params.costObjects = true;
        else if (opt == QLatin1String("--format")) {
            // Lowercased first, so "PDF" and "Xlsx" are accepted and later comparisons use the
            // lowercase form.
            m_format = value().toLower();
            if (m_format != QLatin1String("json") && m_format != QLatin1String("csv") &&
                m_format != QLatin1String("pdf") && m_format != QLatin1String("xlsx"))
                throw UsageError(QStringLiteral("--format: json, csv, pdf or xlsx"));
        } else if (opt == QLatin1String("--periods")) {
            const QString word = value();
            // The split is checked after the word, so whichever of --periods and --compare comes
            // second raises the exclusion error.
            const std::optional<PeriodSplit> split = ComparativePeriods::fromWord(word);
            if (!split)
                throw UsageError(QStringLiteral("--periods: month, quarter or year: %1")
                                     .arg(MessageArgument::shown(word)));
            if (m_split != PeriodSplit::None)
                throw UsageError(QStringLiteral("--periods and --compare exclude each other"));
            m_split = *split;
        } else if (opt == QLatin1String("--compare")) {
            const QString word = value();
            if (word.toLower() != QLatin1String("previous-year"))
                throw UsageError(QStringLiteral("--compare: previous-year: %1")
                                     .arg(MessageArgument::shown(word)));
            if (m_split != PeriodSplit::None)
                throw UsageError(QStringLiteral("--periods and --compare exclude each other"));
            m_split = PeriodSplit::PreviousYear;
        } else if (opt == QLatin1String("--detail")) {
            try {
                // A UsageError passes through as it is; any other parse failure is re-raised as a
                // UsageError with a "--detail: " prefix so the message names the option.
                m_detail = DetailFigure::parse(value());
            } catch (const UsageError&) {
                throw;
            } catch (const Exception& e) {
                throw UsageError(QStringLiteral("--detail: ") + e.message());
            }
        } else if (opt == QLatin1String("--period")) {
            const QString word = value();
            bool ok = false;
            // "total" in any case selects the total column; a whole number from 1 selects a
            // column; "0", "-1" or "x" are refused. The column's upper bound is checked after the
            // loop, once the split is known.
            const int column = word.toInt(&ok);
            if (word.toLower() == QLatin1String("total"))
                m_period = DetailPeriod{DetailPeriod::Kind::Total, 0};
            else if (ok && column >= 1)
                m_period = DetailPeriod{DetailPeriod::Kind::Column, column};
            else
                throw UsageError(
                    QStringLiteral("--period: a column number (1, 2, ...) or total: %1")
                        .arg(MessageArgument::shown(word)));
        } else if (opt == QLatin1String("--output"))
            m_output = value();
        else if (opt == QLatin1String("--help") || opt == QLatin1String("-h")) {
            // Returns at once: options after --help are not read and no later rule runs, so
            // "--help" shows the usage even without the required options, though a bad option
            // before it still fails first.
            m_help = true;
            return;
        } else
            throw UsageError(QStringLiteral("unknown option: %1").arg(optShown));
    }
    // Both binary formats need an explicit output; "-" still selects standard output, as the
    // message says.
    if (m_format == QLatin1String("pdf") && m_output.isEmpty())
        throw UsageError(
            QStringLiteral("--format pdf needs --output FILE (- for standard output)"));
    if (m_format == QLatin1String("xlsx") && m_output.isEmpty())
        throw UsageError(
            QStringLiteral("--format xlsx needs --output FILE (- for standard output)"));
    // Checked after the loop so that the order of the options does not matter.
    if (m_database.isEmpty() || !haveCompany || !haveFrom || !haveTo)
        throw UsageError(QStringLiteral("--db, --company, --from and --to are required"));
    // Equal dates pass, giving a one-day period.
    if (m_params.to < m_params.from)
        throw UsageError(QStringLiteral("the end date is before the start date"));
    // Any message ComparativeColumnLimit returns for this range and split becomes the usage
    // error's text.
    if (const std::optional<QString> refusal =
            ComparativeColumnLimit::refusal({m_params.from, m_params.to}, m_split))
        throw UsageError(*refusal);
    if (m_period && !m_detail)
        throw UsageError(QStringLiteral("--period goes with --detail"));
    // A detail is written as JSON, CSV or xlsx only. A column is required exactly when the run is
    // comparative, and it is checked against the columns the split yields. For example, if
    // periods() gives 4 entries, "--period 5" is refused, and the message adds ", or total" when
    // the split has a total column.
    if (m_detail) {
        if (m_format == QLatin1String("pdf"))
            throw UsageError(QStringLiteral("--detail: json, csv or xlsx"));
        if (m_split == PeriodSplit::None && m_period)
            throw UsageError(QStringLiteral(
                "--period: only a comparative run (--periods, --compare) has columns"));
        if (m_split != PeriodSplit::None && !m_period)
            throw UsageError(
                QStringLiteral("--detail in a comparative run needs --period N or --period total"));
        if (m_period) {
            const qsizetype columns =
                ComparativePeriods::periods({m_params.from, m_params.to}, m_split).size();
            if (m_period->kind == DetailPeriod::Kind::Total &&
                !ComparativePeriods::hasTotal(m_split))
                throw UsageError(QStringLiteral("--period total: this comparison has no total "
                                                "column (columns 1 to %1)")
                                     .arg(columns));
            if (m_period->kind == DetailPeriod::Kind::Column && m_period->column > columns)
                throw UsageError(QStringLiteral("--period %1: out of range (columns 1 to %2%3)")
                                     .arg(m_period->column)
                                     .arg(columns)
                                     .arg(ComparativePeriods::hasTotal(m_split)
                                              ? QStringLiteral(", or total")
                                              : QString()));
            // The chosen column is copied into the detail figure, where writeDetail and
            // StatementDetail read it.
            m_detail->period = *m_period;
        }
    }
    // The base date defaults to the period end. The flag records whether it was given, because
    // comparative runs then give each column its own end instead.
    m_baseDateGiven = haveBase;
    if (!haveBase)
        m_params.baseDate = m_params.to;
    // A server URI is checked by connecting.
    if (!host::StandInEngineBinding::isServer(m_database)) {
        const QString problem = standin::StandInDatabase::problem(m_database);
        if (!problem.isEmpty())
            throw UsageError(problem);
    }
    // Checked before the database opens, so a refused path changes nothing.
    if (!m_output.isEmpty())
        OutputFile::check(m_output, host::StandInEngineBinding::isServer(m_database)
                                        ? QStringList{}
                                        : QStringList{m_database});
}

// With company 0 the OR matches every company, so all active warehouses are returned, ordered by
// code.
QList<qint64> IncomeStatementCommand::activeWarehouses() const {
    db::Query q;
    q.setSqlText(QStringLiteral("SELECT codigo_almoxarifado FROM karve_mat.almoxarifado "
                                "WHERE (codigo_empresa = :codigo_empresa OR :codigo_empresa = 0) "
                                "AND ativo = 1 "
                                "ORDER BY codigo_almoxarifado"));
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(m_params.company);
    q.open();
    QList<qint64> out;
    for (q.first(); !q.eof(); q.next())
        out.append(q.field(0)->asInteger());
    return out;
}

// Called only for json and csv. CSV writes one block per query: the name, a header line of field
// names, one line per row, then a blank line. Anything other than csv is written as JSON.
QByteArray IncomeStatementCommand::render(const IncomeStatementData& data) const {
    if (m_format == QLatin1String("csv")) {
        QString text;
        for (const char* name : kQueries) {
            db::Query* q = queryOf(data, name);
            text += QString::fromLatin1(name) + QLatin1Char('\n');
            QStringList header;
            for (int c = 0; c < q->fieldCount(); ++c)
                header << q->field(c)->fieldName();
            text += header.join(QLatin1Char(',')) + QLatin1Char('\n');
            for (q->first(); !q->eof(); q->next()) {
                QStringList cells;
                for (int c = 0; c < q->fieldCount(); ++c)
                    cells << csvCell(q->field(c)->value());
                text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
            }
            text += QLatin1Char('\n');
        }
        return text.toUtf8();
    }
    // Written by hand so queries and fields keep their order.
    QString text = QStringLiteral("{\n");
    bool firstQuery = true;
    for (const char* name : kQueries) {
        db::Query* q = queryOf(data, name);
        // Produces an object keyed by query name whose value is an array of row objects. A query
        // without rows closes as "[]" on the same line, for example "Qr_Pagamento": [].
        text += (firstQuery ? QString() : QStringLiteral(",\n")) + QStringLiteral("  ") +
                jsonString(QString::fromLatin1(name)) + QStringLiteral(": [");
        firstQuery = false;
        bool firstRow = true;
        for (q->first(); !q->eof(); q->next()) {
            QStringList cells;
            for (int c = 0; c < q->fieldCount(); ++c)
                cells << jsonString(q->field(c)->fieldName()) + QStringLiteral(": ") +
                             jsonValue(q->field(c)->value());
            // The first row gets no leading comma; each later row starts with ",\n".
            text += (firstRow ? QStringLiteral("\n    {") : QStringLiteral(",\n    {")) +
                    cells.join(QStringLiteral(", ")) + QLatin1Char('}');
            firstRow = false;
        }
        text += firstRow ? QStringLiteral("]") : QStringLiteral("\n  ]");
    }
    text += QStringLiteral("\n}\n");
    return text.toUtf8();
}

QString IncomeStatementCommand::usage() {
    return QStringLiteral(
        "Usage: income-statement --db FOLDER --company N --from DD/MM/YYYY --to DD/MM/YYYY "
        "[options]\n"
        "\n"
        "Runs the income statement on a stand-in database and writes the rows of its six\n"
        "queries (JSON or CSV) or the printed statement (PDF).\n"
        "\n"
        "  --db FOLDER|URI           the stand-in database folder or a PostgreSQL URI\n"
        "  --company N               company code (0: any, with the active warehouses of all)\n"
        "  --branch N                branch company code (0: any)\n"
        "  --from DD/MM/YYYY         period start\n"
        "  --to DD/MM/YYYY           period end\n"
        "  --base-date DD/MM/YYYY    base date (default: the period end)\n"
        "  --date-rule B|E|V|C       expense dates: payment, issue, due (default), creation\n"
        "  --account N               one expense account (0: all)\n"
        "  --warehouses N,N,...      warehouses whose stock counts (default: the company's\n"
        "                            active ones)\n"
        "  --categories N,N,...      purchase categories that count (default: all)\n"
        "  --group-type P|M|T        products (default), materials and services, all\n"
        "  --family N                product family (0: all)\n"
        "  --group N                 product group (0: all)\n"
        "  --exclude-accounts N,...  expense accounts left out\n"
        "  --exclude-groups N,...    product groups left out\n"
        "  --bank-movements          list bank movements among the expenses\n"
        "  --cost-objects            break the expenses down by cost object\n"
        "  --periods month|quarter|year  the period split into columns, then the whole period\n"
        "  --compare previous-year   the same period one year earlier beside the chosen one\n"
        "                            (whole months: the same whole months, so February\n"
        "                            2025 is compared with the whole of February 2024)\n"
        "  --format json|csv|pdf|xlsx  output format (default json); xlsx: the statement as a\n"
        "                            workbook\n"
        "  --output FILE             write to FILE instead of standard output (needed for pdf\n"
        "                            and xlsx; - is standard output); a pipe or a device is\n"
        "                            written directly, a regular file replaced only when\n"
        "                            complete; never a folder or a file inside the --db folder\n"
        "  --detail WHAT             the documents behind one printed figure instead of the\n"
        "                            statement: sales, purchases, opening-stock, closing-stock\n"
        "                            (every group, or :group=N), client-discounts,\n"
        "                            client-interest, supplier-discounts, supplier-interest,\n"
        "                            expenses, expense:account=N or expense:no-account (with\n"
        "                            ,cost-object=N|none under --cost-objects); json (figure,\n"
        "                            rows, sum), csv (rows and a Total line) or xlsx\n"
        "  --period N|total          the comparative column a --detail figure is read from\n"
        "  --help                    show this text\n"
        "\n"
        "Each option may be given once. Dates start on 31/12/1899.\n"
        "\n"
        "Exit codes: 0 done, 1 database or file error, 2 bad input (a --detail figure the\n"
        "statement does not print included), 3 no data for the parameters (json and csv\n"
        "still write the empty result, pdf writes nothing).\n");
}

// Builds the single-period printed statement from already-run data and returns the PDF bytes.
QByteArray IncomeStatementCommand::pdf(IncomeStatementData& data) const {
    IncomeStatementReport report(data);
    const IncomeStatementHeader header = IncomeStatementHeaderTexts::fromParameters(m_params);
    // The header is computed once and captured by value, so the report gets the same texts each
    // time it asks.
    report.headerProvider = [header] { return header; };
    const double company = m_params.company;
    // Null stands for no logo in three cases: no row for the company, a null column, or bytes
    // QImage cannot decode.
    report.logoProvider = [company]() -> std::unique_ptr<QImage> {
        db::Query q;
        q.setSqlText(QStringLiteral(
            "SELECT logotipo FROM karve_fis.empresa WHERE codigo_empresa = :codigo"));
        q.paramByName(QStringLiteral("codigo")).setAsFloat(company);
        q.open();
        if (q.isEmpty() || q.field(0)->isNull())
            return nullptr;
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(q.field(0)->asBytes()))
            return nullptr;
        return image;
    };
    // Layout switches are applied after both providers are set and before generate().
    report.applyLayoutSwitches(m_params.costObjects, m_params.bankMovements);
    const std::shared_ptr<ReportDocument> document = report.report().generate();
    return ReportPdfDevice::bytes(*document);
}

// Runs every comparative split, and also a single-period xlsx, since run sends all xlsx requests
// here. Each branch generates fully, then calls check(), then writes.
int IncomeStatementCommand::writeComparative() const {
    ComparativeStatement statement;
    // Without a base date each column's base date is its own end, as a
    // single run of that period would take it.
    statement.run(m_params, m_split, !m_baseDateGiven);
    if (m_format == QLatin1String("xlsx")) {
        IncomeStatementWorkbook::Options options;
        options.header = IncomeStatementHeaderTexts::fromParameters(m_params);
        options.bankMovements = m_params.bankMovements;
        options.costObjects = m_params.costObjects;
        CommandInterruption::check();
        IncomeStatementWorkbook::write(m_output, statement, options);
        // pdf and xlsx always have an output path here, because parse required one.
        return Ok;
    }
    if (m_format == QLatin1String("pdf")) {
        ComparativeReport report(statement);
        report.setHeader(IncomeStatementHeaderTexts::fromParameters(m_params),
                         m_params.bankMovements, m_params.costObjects);
        const std::shared_ptr<ReportDocument> document = report.report().generate();
        CommandInterruption::check();
        ReportPdfDevice::write(*document, m_output);
        return Ok;
    }
    const QByteArray bytes = m_format == QLatin1String("csv") ? ComparativeExport::csv(statement)
                                                              : ComparativeExport::json(statement);
    CommandInterruption::check();
    // JSON and CSV default to standard output when no output was given.
    OutputFile::write(m_output.isEmpty() ? QStringLiteral("-") : m_output, bytes);
    return Ok;
}

// Refuses the detail unless the statement, under the same options, prints the requested figure;
// only then are the documents behind it listed.
int IncomeStatementCommand::writeDetail(QTextStream& err) const {
    // The figure as the statement prints it, from the same options.
    IncomeStatementFigures figures;
    if (m_split == PeriodSplit::None) {
        IncomeStatementData data;
        data.run(m_params);
        // The single-period data are closed once the figures are read, before the detail source
        // opens its own query.
        figures = IncomeStatementFigures::read(data, {m_params.from, m_params.to});
        data.close();
    } else {
        ComparativeStatement statement;
        statement.run(m_params, m_split, !m_baseDateGiven);
        // Total reads the last column and column N reads index N-1. For example, three periods
        // plus a total give 4 columns, and total reads index 3. parse has already kept N within
        // range.
        const int column = m_period->kind == DetailPeriod::Kind::Total
                               ? static_cast<int>(statement.columns().size())
                               : m_period->column;
        figures = statement.columns().at(column - 1);
    }
    const std::optional<double> value = m_detail->valueIn(figures);
    // A figure the statement does not print writes nothing and returns BadInput, listing the
    // figures it does print so the user can pick one.
    if (!value) {
        QStringList printed;
        for (const DetailFigure& f : DetailFigure::printedIn(figures))
            printed << f.text();
        err << QStringLiteral("--detail %1: the statement prints no such figure under these "
                              "options. It prints: %2")
                   .arg(MessageArgument::shown(m_detail->text()),
                        printed.join(QStringLiteral(", ")))
            << Qt::endl;
        return BadInput;
    }
    // Derives the parameters of the chosen column, or of the whole period when the run is not
    // comparative, for the detail query.
    const IncomeStatementParameters params =
        StatementDetail::parametersFor(m_params, m_split, !m_baseDateGiven, m_detail->period);
    // With the progress hook that run installs, this step is also a point where a pending signal
    // aborts.
    StatementRunProgress::step(StatementStep::Results);
    const std::unique_ptr<DetailRowSource> source = StatementDetail::open(params, *m_detail);
    CommandInterruption::check();
    const QString output = m_output.isEmpty() ? QStringLiteral("-") : m_output;
    if (m_format == QLatin1String("csv"))
        StatementDetailExport::csv(*source, output);
    else if (m_format == QLatin1String("xlsx"))
        StatementDetailExport::workbook(*source, output);
    else
        StatementDetailExport::json(*source, output, value);
    return Ok;
}

// Exit codes: BadInput for anything parse refuses, Ok after help, ServerError for a missing
// QGuiApplication or a failure, NoData for an empty single-period run, and 128 plus the signal's
// number whenever a signal came.
int IncomeStatementCommand::run(const QStringList& arguments, QTextStream& err, QTextStream* out) {
    try {
        parse(arguments);
    } catch (const Exception& e) {
        err << e.message() << Qt::endl;
        return BadInput;
    }
    if (m_help) {
        // A given stream receives the usage text; otherwise its UTF-8 bytes go straight to stdout.
        if (out) {
            *out << usage();
            out->flush();
        } else {
            const QByteArray text = usage().toUtf8();
            std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
            std::fflush(stdout);
        }
        return Ok;
    }
    // Laying text out needs the fonts of a graphical application object.
    if (m_format == QLatin1String("pdf") &&
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        err << "--format pdf: this program was started without fonts (no QGuiApplication)"
            << Qt::endl;
        return ServerError;
    }
    // Stays 0 until a connection opens, so the final close is skipped when opening itself failed.
    quintptr handle = 0;
    try {
        handle = host::StandInEngineBinding::openConnection(m_database);
        int code = Ok;
        {
            db::Database database;
            database.setDatabaseName(QStringLiteral("Data_Base"));
            database.adoptHandle(handle);
            // SIGINT and SIGTERM stop the query running then, and every
            // later step, before anything is written.
            db::ConnectionInterrupt interrupt(*database.connection());
            CommandInterruption::setTarget(&interrupt);
            // Declared after the interrupt, so it is destroyed first and clears the target even
            // when an exception leaves the block; the watcher thread then never reaches a
            // destroyed interrupt.
            struct Untarget {
                ~Untarget() { CommandInterruption::setTarget(nullptr); }
            } untarget;
            StatementRunProgress steps([](StatementStep) { CommandInterruption::check(); });
            // The active warehouses need an open connection, so the default is filled here rather
            // than in parse.
            if (!m_haveWarehouses)
                m_params.warehouses = activeWarehouses();
            // No warehouse at all is bad input, reported without writing anything.
            if (m_params.warehouses.isEmpty()) {
                err << "Atenção! O Almoxarifado deve ser informado!." << Qt::endl;
                code = BadInput;
            } else if (m_detail) {
                code = writeDetail(err);
            } else if (m_split != PeriodSplit::None || m_format == QLatin1String("xlsx")) {
                code = writeComparative();
            } else {
                IncomeStatementData data;
                data.run(m_params);
                // Only the main query decides "no data". JSON and CSV still write all six queries,
                // while PDF writes nothing.
                const bool noData = data.relatorio()->isEmpty();
                if (noData)
                    err << "Atenção! Não há dados para a Impressão do Relatório para os "
                           "parâmetros informados!."
                        << Qt::endl;
                // A statement without rows prints nothing; the rows' formats
                // still write their (empty) result.
                if (m_format == QLatin1String("pdf")) {
                    if (!noData) {
                        const QByteArray bytes = pdf(data);
                        CommandInterruption::check();
                        OutputFile::write(m_output, bytes);
                    }
                } else {
                    const QByteArray bytes = render(data);
                    CommandInterruption::check();
                    OutputFile::write(m_output.isEmpty() ? QStringLiteral("-") : m_output, bytes);
                }
                if (noData)
                    code = NoData;
            }
        }
        db::Session::defaultSession().closeConnection(handle);
        // A signal overrides the path's own code with 128 plus the signal's number.
        return CommandInterruption::signal() ? CommandInterruption::exitCode() : code;
    } catch (const Exception& e) {
        // An interrupted query is no failure to tell.
        if (!CommandInterruption::signal())
            err << standin::StandInDatabase::describeFailure(m_database, e.message()) << Qt::endl;
    } catch (const std::exception& e) {
        if (!CommandInterruption::signal())
            err << e.what() << Qt::endl;
    }
    if (handle)
        db::Session::defaultSession().closeConnection(handle);
    // Any other exception ends with ServerError, after the connection closes if it had opened.
    return CommandInterruption::signal() ? CommandInterruption::exitCode() : ServerError;
}

} // namespace karve::reports
