#include "IncomeStatementCommand.h"

#include "IncomeStatementData.h"

#include "Database.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "Field.h"
#include "Query.h"
#include "Session.h"
#include "StandInEngineBinding.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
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

double parseDate(const QString& option, const QString& text) {
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw UsageError(QStringLiteral("%1: not a date (DD/MM/YYYY): %2").arg(option, text));
    return DateTimeValue::fromDate(d);
}

double parseCode(const QString& option, const QString& text) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < 0)
        throw UsageError(QStringLiteral("%1: not a code: %2").arg(option, text));
    return static_cast<double>(v);
}

QList<qint64> parseCodes(const QString& option, const QString& text) {
    QList<qint64> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(static_cast<qint64>(parseCode(option, part.trimmed())));
    return out;
}

char parseLetter(const QString& option, const QString& text, const char* allowed) {
    const QString upper = text.toUpper();
    if (upper.size() != 1 || !QByteArray(allowed).contains(upper.at(0).toLatin1()))
        throw UsageError(
            QStringLiteral("%1: expected one of %2: %3").arg(option, QLatin1String(allowed), text));
    return upper.at(0).toLatin1();
}

const char* const kQueries[] = {"Qr_Relatorio",       "Qr_Recebimentos",
                                "Qr_Pagamento",       "Qr_LucroBrutoAtualizado",
                                "Qr_DespesaContabil", "Qr_LucroLiquido"};

db::Query* queryOf(const IncomeStatementData& data, const char* name) {
    return data.findChild<db::Query*>(QString::fromLatin1(name));
}

QString csvCell(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    QString text = v.toString();
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n'))) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

QString jsonString(const QString& text) {
    // QJsonDocument escapes exactly as JSON wants; reuse it for one string.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Numbers with 15 significant digits, so sums print as the server's values
// rather than as binary noise.
QString jsonValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QStringLiteral("null");
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    default:
        return jsonString(v.toString());
    }
}

} // namespace

void IncomeStatementCommand::parse(const QStringList& arguments) {
    bool haveFrom = false;
    bool haveTo = false;
    bool haveBase = false;
    bool haveCompany = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString opt = arguments.at(i);
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw UsageError(QStringLiteral("%1: value missing").arg(opt));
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
            m_params.baseDate = parseDate(opt, value());
            haveBase = true;
        } else if (opt == QLatin1String("--date-rule"))
            m_params.dateRule = parseLetter(opt, value(), "BEVC");
        else if (opt == QLatin1String("--account"))
            m_params.account = parseCode(opt, value());
        else if (opt == QLatin1String("--warehouses")) {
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
            m_format = value().toLower();
            if (m_format != QLatin1String("json") && m_format != QLatin1String("csv"))
                throw UsageError(QStringLiteral("--format: json or csv"));
        } else if (opt == QLatin1String("--output"))
            m_output = value();
        else
            throw UsageError(QStringLiteral("unknown option: %1").arg(opt));
    }
    if (m_database.isEmpty() || !haveCompany || !haveFrom || !haveTo)
        throw UsageError(QStringLiteral("--db, --company, --from and --to are required"));
    if (m_params.to < m_params.from)
        throw UsageError(QStringLiteral("the end date is before the start date"));
    if (!haveBase)
        m_params.baseDate = m_params.to;
    const QDir dir(m_database);
    if (!dir.exists() || dir.entryList({QStringLiteral("*.db")}, QDir::Files).isEmpty())
        throw UsageError(QStringLiteral("no database at %1").arg(m_database));
}

QList<qint64> IncomeStatementCommand::activeWarehouses() const {
    db::Query q;
    q.setSqlText(QStringLiteral("SELECT codigo_almoxarifado FROM karve_mat.almoxarifado "
                                "WHERE codigo_empresa = :codigo_empresa AND ativo = 1 "
                                "ORDER BY codigo_almoxarifado"));
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(m_params.company);
    q.open();
    QList<qint64> out;
    for (q.first(); !q.eof(); q.next())
        out.append(q.field(0)->asInteger());
    return out;
}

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
        text += (firstQuery ? QString() : QStringLiteral(",\n")) + QStringLiteral("  ") +
                jsonString(QString::fromLatin1(name)) + QStringLiteral(": [");
        firstQuery = false;
        bool firstRow = true;
        for (q->first(); !q->eof(); q->next()) {
            QStringList cells;
            for (int c = 0; c < q->fieldCount(); ++c)
                cells << jsonString(q->field(c)->fieldName()) + QStringLiteral(": ") +
                             jsonValue(q->field(c)->value());
            text += (firstRow ? QStringLiteral("\n    {") : QStringLiteral(",\n    {")) +
                    cells.join(QStringLiteral(", ")) + QLatin1Char('}');
            firstRow = false;
        }
        text += firstRow ? QStringLiteral("]") : QStringLiteral("\n  ]");
    }
    text += QStringLiteral("\n}\n");
    return text.toUtf8();
}

int IncomeStatementCommand::run(const QStringList& arguments, QTextStream& err) {
    try {
        parse(arguments);
    } catch (const Exception& e) {
        err << e.message() << Qt::endl;
        return BadInput;
    }
    quintptr handle = 0;
    try {
        handle = host::StandInEngineBinding::openConnection(m_database);
        int code = Ok;
        {
            db::Database database;
            database.setDatabaseName(QStringLiteral("Data_Base"));
            database.adoptHandle(handle);
            if (!m_haveWarehouses)
                m_params.warehouses = activeWarehouses();
            if (m_params.warehouses.isEmpty()) {
                err << "Atenção! O Almoxarifado deve ser informado!." << Qt::endl;
                code = BadInput;
            } else {
                IncomeStatementData data;
                data.run(m_params);
                const QByteArray bytes = render(data);
                if (m_output.isEmpty()) {
                    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
                    std::fflush(stdout);
                } else {
                    // Written beside the target and renamed at the end, so a
                    // failure never leaves half a file.
                    QSaveFile file(m_output);
                    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                        !file.commit()) {
                        err << "cannot write " << m_output << ": " << file.errorString()
                            << Qt::endl;
                        code = ServerError;
                    }
                }
            }
        }
        db::Session::defaultSession().closeConnection(handle);
        return code;
    } catch (const Exception& e) {
        err << e.message() << Qt::endl;
    } catch (const std::exception& e) {
        err << e.what() << Qt::endl;
    }
    if (handle)
        db::Session::defaultSession().closeConnection(handle);
    return ServerError;
}

} // namespace karve::reports
