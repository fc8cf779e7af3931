/*
 * Answers small questions put to the server and keeps the value list used by IN clauses, each
 * routine building its own Query on the Data_Base alias. Values go into KARVE.CLAUSULA_IN under a
 * key. clausulaInText picks the column and the text for a value, InsereClausulaIn inserts that
 * row, and LimpaClausulaIn deletes every row of the key. Other routines read the company name, the
 * logo, the user, the current company and the server time. The rest consume the session's *BDE*
 * parameters and check a date period.
 */
#include "ServerHelpers.h"

#include "Currency.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "MessageService.h"
#include "Query.h"

#include <QDateTime>
#include <QWidget>
#include <QtEndian>

namespace karve::plugin {

using karve::db::Query;

namespace {
const QString kDataBase = QStringLiteral("Data_Base");

// Only ASCII a to z are raised, so accented letters keep their case: "ação" becomes "AçãO".
QString upperAscii(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}
} // namespace

QString ServerHelpers::NomeEmpresa(double codigoEmpresa) {
    // Any code of zero or below stands for all companies.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    Query q;
    q.setDatabaseName(kDataBase);
    q.setSqlText(QStringLiteral(
        "select RAZAO_SOCIAL NOME from KARVE_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.open();
    // An unknown code gives an empty name.
    return upperAscii(q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("NOME"))->asString());
}

QByteArray ServerHelpers::stripGraphicHeader(const QByteArray& raw) {
    // The header is 8 bytes, all little-endian: a 16-bit count, a 16-bit type and a 32-bit size.
    // It is skipped only when count is 1, type is 256 and size equals the bytes that follow. For
    // example, 108 bytes with size 100 lose their first 8; anything else is returned unchanged.
    if (raw.size() > 7) {
        const auto* p = reinterpret_cast<const uchar*>(raw.constData());
        const quint16 count = qFromLittleEndian<quint16>(p);
        const quint16 type = qFromLittleEndian<quint16>(p + 2);
        const quint32 size = qFromLittleEndian<quint32>(p + 4);
        if (count == 1 && type == 256 && size == quint32(raw.size() - 8))
            return raw.mid(8);
    }
    return raw;
}

std::unique_ptr<QImage> ServerHelpers::LogotipoEmpresa() {
    try {
        Query q;
        q.setDatabaseName(kDataBase);
        q.setSql({QStringLiteral("SELECT LOGOTIPO FROM KARVE_FIS.EMPRESA"),
                  QStringLiteral(" WHERE CODIGO_EMPRESA = KARVE.PKG_KARVE.GET_EMPRESA")});
        q.open();
        // No row or a null column gives no image, and so do bytes that do not load as BMP.
        if (q.isEmpty() || q.fieldByName(QStringLiteral("LOGOTIPO"))->isNull())
            return nullptr;
        const QByteArray bytes =
            stripGraphicHeader(q.fieldByName(QStringLiteral("LOGOTIPO"))->asBytes());
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(bytes, "BMP"))
            return nullptr;
        return image;
    } catch (...) {
        // A missing or broken logo is no reason to stop a report.
        return nullptr;
    }
}

QString ServerHelpers::UsuarioBanco() {
    Query q;
    q.setDatabaseName(kDataBase);
    q.setSqlText(QStringLiteral("select user \"USER\" from dual"));
    q.open();
    return q.fieldByName(QStringLiteral("USER"))->asString();
}

QVariant ServerHelpers::EmpresaAtual() {
    Query q;
    q.setDatabaseName(kDataBase);
    q.setSqlText(QStringLiteral("select KARVE.PKG_KARVE.Get_Empresa EMPRESA from dual"));
    q.open();
    // The package value is read as an integer and narrowed to 32 bits.
    return QVariant(static_cast<qint32>(q.fieldByName(QStringLiteral("EMPRESA"))->asInteger()));
}

double ServerHelpers::DataHoraServidor() {
    Query q;
    q.setDatabaseName(kDataBase);
    q.setSqlText(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("Data"))->asDateTime();
}

void ServerHelpers::LimpaClausulaIn(int chave) {
    Query q;
    q.setDatabaseName(kDataBase);
    q.setSqlText(QStringLiteral("DELETE KARVE.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.execSql();
}

QString ServerHelpers::clausulaInText(const QVariant& valor, QString* coluna) {
    // An invalid QVariant falls to the default case and throws.
    const int t = valor.isValid() ? valor.typeId() : QMetaType::UnknownType;
    switch (t) {
    // Each case also picks the column text, which closes the column list with ")" so the VALUES
    // part can follow it directly.
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        *coluna = QStringLiteral("NUMERO ) ");
        // Whole numbers are widened to 64 bits before writing, so 255 as an 8-bit unsigned value
        // gives "255".
        return QString::number(valor.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        *coluna = QStringLiteral("NUMERO ) ");
        return FormatSettings::floatToStr(valor.toDouble());
    case QMetaType::QDate:
        *coluna = QStringLiteral("DATA )");
        // Dates and date-times both go through DateTimeValue and are written with the shared
        // format settings.
        return FormatSettings::formatDateTime(DateTimeValue::fromDate(valor.toDate()));
    case QMetaType::QDateTime:
        *coluna = QStringLiteral("DATA )");
        return FormatSettings::formatDateTime(DateTimeValue::fromDateTime(valor.toDateTime()));
    case QMetaType::QString:
        *coluna = QStringLiteral("CARACTER ) ");
        return valor.toString();
    case QMetaType::QByteArray:
        *coluna = QStringLiteral("CARACTER ) ");
        // Byte arrays are read as Latin-1, one character per byte.
        return QString::fromLatin1(valor.toByteArray());
    default:
        // The Currency type id is only known at run time, so it cannot be a case label and is
        // checked here.
        if (t == QMetaType::fromType<Currency>().id()) {
            *coluna = QStringLiteral("NUMERO ) ");
            return FormatSettings::floatToStr(valor.value<Currency>().toDouble());
        }
        throw Exception(QStringLiteral("Tipo de dado inválido!"));
    }
}

void ServerHelpers::InsereClausulaIn(int chave, const QVariant& valor) {
    QString coluna;
    const QString dados = clausulaInText(valor, &coluna);
    Query q;
    q.setDatabaseName(kDataBase);
    // Once joined, this gives a statement like INSERT INTO KARVE.CLAUSULA_IN ( CHAVE , NUMERO )
    // VALUES ( :CHAVE , :DADOS ). The data is bound as a string whatever its type.
    q.setSql({QStringLiteral("INSERT INTO KARVE.CLAUSULA_IN ( CHAVE , "), coluna,
              QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.paramByName(QStringLiteral("DADOS")).setAsString(dados);
    q.execSql();
}

QString ServerHelpers::LeParametrosSessao() {
    Query q;
    q.setDatabaseName(QStringLiteral("data_base"));
    q.setSqlText(QStringLiteral(
        "select * from karve.karve_session where name like '*BDE*%' order by n_value"));
    q.open();
    QString text;
    // Rows come in n_value order; each name loses its *BDE* marker and becomes one name=value line
    // ended by CRLF.
    while (!q.eof()) {
        QString key = q.fieldByName(QStringLiteral("name"))->asString();
        key.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        text += key + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value"))->asString() +
                QStringLiteral("\r\n");
        q.next();
    }
    q.close();
    // The rows read are deleted afterwards, so a second call finds none.
    q.setSqlText(QStringLiteral("delete karve.karve_session where name like '*BDE*%'"));
    q.execSql();
    return text;
}

bool ServerHelpers::ValidaPeriodo(QWidget* controleInicial, QWidget* controleFinal,
                                  double dataInicial, double dataFinal) {
    // Each failure warns, moves focus to the control when it exists and is enabled, and returns
    // false.
    auto fail = [](const QString& message, QWidget* focus) {
        ui::MessageService::warning(message);
        if (focus && focus->isEnabled())
            focus->setFocus();
        return false;
    };
    // Zero or negative dates count as not given. A reversed period focuses the initial date, while
    // equal dates pass.
    if (dataInicial <= 0)
        return fail(QStringLiteral("ATENÇÃO: É necessário informar a data inicial."),
                    controleInicial);
    if (dataFinal <= 0)
        return fail(QStringLiteral("ATENÇÃO: É necessário informar a data final."), controleFinal);
    if (dataFinal < dataInicial)
        return fail(QStringLiteral("ATENÇÃO: A data final deve ser maior ou igual a data inicial."),
                    controleInicial);
    return true;
}

} // namespace karve::plugin
