/*
 * Tests the server helpers against the test database: company-name lookup, the clausula_in value
 * list kept per chave, period validation with its messages and focus, questions answered by the
 * server, and removal of a graphic header. init sets a comma decimal separator and adds company 1,
 * so number conversion is shown not to depend on the separator. cleanup restores the system format
 * settings.
 */
#include "Currency.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "MessageRecorder.h"
#include "ServerHelpers.h"
#include "TestDatabase.h"

#include <QBuffer>
#include <QDataStream>
#include <QLineEdit>
#include <QTest>

using namespace karve;
using karve::plugin::ServerHelpers;

class TstServerHelpers : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;

private Q_SLOTS:
    void init() {
        FormatSettings::setDecimalSeparator(QLatin1Char(','));
        db = std::make_unique<test::TestDatabase>();
        db->exec(QStringLiteral("insert into karve_fis.empresa (codigo_empresa, razao_social) "
                                "values (1, 'ação comercial ltda')"));
    }
    void cleanup() {
        db.reset();
        FormatSettings::resetToSystem();
    }

    // Codes of zero or below give "<Todas>", and an unknown code gives an empty string. Known
    // names are upper-cased, but the accented letters ç and ã stay lowercase.
    void companyName_data() {
        QTest::addColumn<double>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("zero means all") << 0.0 << "<Todas>";
        QTest::newRow("negative means all") << -3.0 << "<Todas>";
        QTest::newRow("accented letters keep their case") << 1.0 << "AçãO COMERCIAL LTDA";
        QTest::newRow("unknown company") << 99.0 << "";
    }
    void companyName() {
        QFETCH(double, code);
        QFETCH(QString, name);
        QCOMPARE(ServerHelpers::NomeEmpresa(code), name);
    }

    // Each value lands in a column chosen by its type: integers, floats, doubles and currency in
    // numero, dates in data as day numbers, and text in caracter. Midnight gives 46054, and noon
    // adds 0.5.
    void valueList_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("16-bit") << QVariant::fromValue<short>(7) << "numero"
                                << "7";
        QTest::newRow("32-bit") << QVariant(12) << "numero"
                                << "12";
        QTest::newRow("byte") << QVariant::fromValue<uchar>(200) << "numero"
                              << "200";
        QTest::newRow("double with comma") << QVariant(3.5) << "numero"
                                           << "3.5";
        QTest::newRow("single") << QVariant::fromValue<float>(0.25f) << "numero"
                                << "0.25";
        QTest::newRow("currency") << QVariant::fromValue(Currency::fromDouble(10.1234)) << "numero"
                                  << "10.1234";
        QTest::newRow("date at midnight") << QVariant(QDate(2026, 2, 1)) << "data"
                                          << "46054";
        QTest::newRow("date with time")
            << QVariant(QDateTime(QDate(2026, 2, 1), QTime(12, 0))) << "data"
            << "46054.5";
        QTest::newRow("unicode text") << QVariant(QStringLiteral("São")) << "caracter"
                                      << "São";
        QTest::newRow("8-bit text") << QVariant(QByteArray("abc")) << "caracter"
                                    << "abc";
    }
    void valueList() {
        QFETCH(QVariant, value);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        ServerHelpers::LimpaClausulaIn(5);
        ServerHelpers::InsereClausulaIn(5, value);
        const QVariant v = db->scalar(
            QStringLiteral("select %1 from karve.clausula_in where chave = 5").arg(column));
        // Doubles are compared with 15 significant digits, so 3.5 reads back as "3.5" despite the
        // comma separator.
        if (v.typeId() == QMetaType::Double)
            QCOMPARE(QString::number(v.toDouble(), 'g', 15), stored);
        else
            QCOMPARE(v.toString(), stored);
        QCOMPARE(db->count(QStringLiteral("karve.clausula_in where chave = 5")), 1);
    }

    // Booleans, null and empty variants, 64-bit values, unsigned 32- and 16-bit values and signed
    // chars are all rejected with "Tipo de dado inválido!".
    void valueListRejects_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("boolean") << QVariant(true);
        QTest::newRow("null") << QVariant::fromValue(nullptr);
        QTest::newRow("empty") << QVariant();
        QTest::newRow("64-bit") << QVariant(qint64(5));
        QTest::newRow("unsigned 32-bit") << QVariant(5u);
        QTest::newRow("unsigned 16-bit") << QVariant::fromValue<ushort>(5);
        QTest::newRow("signed 8-bit") << QVariant::fromValue<signed char>(5);
    }
    void valueListRejects() {
        QFETCH(QVariant, value);
        ServerHelpers::LimpaClausulaIn(6);
        // A valid row is inserted first, to show that a rejected value neither clears the key nor
        // adds a row.
        ServerHelpers::InsereClausulaIn(6, 1);
        try {
            ServerHelpers::InsereClausulaIn(6, value);
            QFAIL("an unsupported type was accepted");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
        // Earlier values stay, nothing new is inserted.
        QCOMPARE(db->count(QStringLiteral("karve.clausula_in where chave = 6")), 1);
    }

    void clearingTouchesOnlyItsKey() {
        // Clearing key 1 leaves key 2's row in place.
        ServerHelpers::InsereClausulaIn(1, 10);
        ServerHelpers::InsereClausulaIn(2, 20);
        ServerHelpers::LimpaClausulaIn(1);
        QCOMPARE(db->count(QStringLiteral("karve.clausula_in where chave = 1")), 0);
        QCOMPARE(db->count(QStringLiteral("karve.clausula_in where chave = 2")), 1);
    }

    void period_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focused"); // 0 none, 1 start, 2 end
        // Dates are day numbers, and 0 means empty. The start date is checked first, so with both
        // empty only the start is reported. A wrong order focuses the start field.
        QTest::newRow("both empty reports the start only")
            << 0.0 << 0.0 << false << "ATENÇÃO: É necessário informar a data inicial." << 1;
        QTest::newRow("end empty")
            << 46000.0 << 0.0 << false << "ATENÇÃO: É necessário informar a data final." << 2;
        QTest::newRow("end before start")
            << 46001.0 << 46000.0 << false
            << "ATENÇÃO: A data final deve ser maior ou igual a data inicial." << 1;
        // The time of day takes part in the comparison: 46000.5 to 46000.25 ends before it starts.
        QTest::newRow("time of day counts")
            << 46000.5 << 46000.25 << false
            << "ATENÇÃO: A data final deve ser maior ou igual a data inicial." << 1;
        QTest::newRow("equal dates") << 46000.0 << 46000.0 << true << "" << 0;
    }
    void period() {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        QFETCH(int, focused);
        QWidget window;
        auto* start = new QLineEdit(&window);
        auto* end = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focus is placed on a third field first, so "none focused" means the focus did not move.
        other->setFocus();
        test::MessageRecorder recorder;
        QCOMPARE(ServerHelpers::ValidaPeriodo(start, end, from, to), valid);
        QCOMPARE(recorder.texts(), valid ? QStringList() : QStringList{message});
        QWidget* expected = focused == 1 ? start : focused == 2 ? end : other;
        QCOMPARE(QApplication::focusWidget(), expected);
        // Absent controls are simply not focused.
        test::MessageRecorder quiet;
        QCOMPARE(ServerHelpers::ValidaPeriodo(nullptr, nullptr, from, to), valid);
    }

    void serverQuestions() {
        QCOMPARE(ServerHelpers::UsuarioBanco(), QStringLiteral("KARVE"));
        // With no company set, EmpresaAtual is 0 but still typed Int. After SET_EMPRESA(1) it
        // reports 1.
        QCOMPARE(ServerHelpers::EmpresaAtual().toInt(), 0); // null until set
        QCOMPARE(ServerHelpers::EmpresaAtual().typeId(), int(QMetaType::Int));
        db->exec(QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(:e); END;")
                     .replace(QStringLiteral(":e"), QStringLiteral("1")));
        QCOMPARE(ServerHelpers::EmpresaAtual().toInt(), 1);
        const double server = ServerHelpers::DataHoraServidor();
        // The server time must lie within one minute of local time, where 1/24/60 is a minute as a
        // fraction of a day.
        QVERIFY(qAbs(server - DateTimeValue::now()) < 1.0 / 24 / 60);
    }

    void logo() {
        db->exec(QStringLiteral("BEGIN KARVE.PKG_KARVE.SET_EMPRESA(1); END;"));
        // A company without a logo yields an empty result and no message.
        QVERIFY(!ServerHelpers::LogotipoEmpresa()); // no logo: none, silently
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bmp;
        {
            QBuffer buffer(&bmp);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "BMP");
        }
        QByteArray withHeader;
        // Prefixes the BMP with eight little-endian bytes: two 16-bit words and the 32-bit size of
        // the BMP.
        QDataStream s(&withHeader, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::LittleEndian);
        s << quint16(1) << quint16(256) << quint32(bmp.size());
        withHeader += bmp;
        QCOMPARE(ServerHelpers::stripGraphicHeader(withHeader), bmp);
        // stripGraphicHeader removes that prefix and returns a plain BMP unchanged.
        QCOMPARE(ServerHelpers::stripGraphicHeader(bmp), bmp);
    }
};

QTEST_MAIN(TstServerHelpers)
#include "tst_serverhelpers.moc"
