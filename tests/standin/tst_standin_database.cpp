// Creating stand-in databases: the schema holds every object the report reads,
// the demo data is deterministic and fills every table it should, scale data
// has the promised size, and an existing database is never overwritten.

#include "DateTimeValue.h"
#include "Exception.h"
#include "SqliteStatement.h"
#include "StandInDatabase.h"
#include "StandInSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace karve;
using namespace karve::standin;

namespace {

// Every table and view the module's queries name, with the columns they use.
const char* const kObjects[][2] = {
    {"karve.karve_session", "name c_value n_value"},
    // Each connection keeps its value lists in its temp schema.
    {"temp.clausula_in", "chave numero data caracter"},
    {"karve.dual", "dummy"},
    {"karve.usuario_empresa", "usuario codigo_empresa"},
    {"karve.mensagem_erro", "codigo mensagem"},
    {"karve_fis.empresa", "codigo_empresa razao_social logotipo"},
    {"karve_fis.filial", "codigo_empresa codigo_empresa_filial"},
    {"karve_fis.conta_contabil",
     "codigo_conta_contabil codigo_empresa conta classificacao descricao ativa"},
    {"karve_fis.inconsistencia_contabilizacao",
     "codigo_empresa data chave especie documento descricao_erro"},
    {"karve_mat.material",
     "codigo_material codigo_familia codigo_grupo tipo_material aplicacao_direta"},
    {"karve_mat.v_material", "codigo_material codigo_familia codigo_grupo tipo_material"},
    {"karve_mat.familia", "codigo_familia nome"},
    {"karve_mat.grupo", "codigo_familia codigo_grupo nome ativo"},
    {"karve_mat.almoxarifado", "codigo_almoxarifado codigo_empresa nome ativo"},
    {"karve_mat.estoque", "codigo_almoxarifado codigo_material"},
    {"karve_mat.movimento_estoque",
     "codigo_empresa codigo_almoxarifado codigo_material data quantidade peso valor"},
    {"karve_mat.conversao_unidade", "codigo_material unidade fator"},
    {"karve_mat.nota_entrada",
     "sequencial_nota_entrada codigo_empresa codigo_fornecedor sequencial_categoria_entrada "
     "situacao data_entrada"},
    {"karve_mat.item_entrada",
     "sequencial_nota_entrada codigo_material quantidade unidade_entrada valor_mercadoria "
     "valor_ipi valor_icms_st valor_frete despesas_acessorias valor_desconto_item desconto_nota"},
    {"karve_mat.categoria_nota_entrada", "sequencial_categoria_entrada descricao ativa"},
    {"karve_mat.fornecedor", "codigo_fornecedor"},
    {"karve_mat.nota_saida", "sequencial_nota_saida codigo_empresa situacao"},
    {"karve_ven.produto", "codigo_produto codigo_material"},
    {"karve_ven.categoria_pedido", "sequencial_categoria_pedido nota_complemento"},
    {"karve_ven.v_relacao_faturamento",
     "sequencial_linha codigo_empresa data_faturamento operacao_categoria situacao_nota "
     "categoria_saida codigo_produto codigo_material quantidade_unitaria quantidade_peso "
     "quantidade_devolvida peso_devolvido valor_produto_item valor_frete icms_st valor_ipi "
     "despesas_acessorias"},
    {"karve_fin.titulo_receber",
     "sequencial_titulo_receber codigo_empresa codigo_empresa_local codigo_especie "
     "codigo_tipo_baixa data_baixa_perda"},
    {"karve_fin.recebimento_titulo",
     "sequencial_titulo_receber data acrescimo1 acrescimo2 desconto1 desconto2 "
     "sequencial_movimento_bancario"},
    {"karve_fin.recebimento_titulo_cheque",
     "sequencial_titulo_receber data acrescimo1 acrescimo2 desconto1 desconto2"},
    {"karve_fin.recebimento_fatura",
     "sequencial_titulo_receber codigo_tipo_baixa data acrescimo1 acrescimo2 desconto1 desconto2"},
    {"karve_fin.relacionamento_titulo_receber", "sequencial_titulo_receber sequencial_nota_saida"},
    {"karve_fin.instrucao_titulo", "sequencial_titulo_receber codigo_instrucao data complemento"},
    {"karve_fin.instrucao_cobranca",
     "codigo_instrucao devolucao atualiza_titulo campo_modificacao"},
    {"karve_fin.parametros",
     "codigo_empresa instrucao_integral_deposito codigo_instrucao_integral"},
    {"karve_fin.titulo_pagar",
     "sequencial_titulo_pagar codigo_empresa codigo_empresa_local codigo_especie origem "
     "situacao_aprovacao abatimento taxa_boleto data_emissao data_vencimento data_criacao valor"},
    {"karve_fin.pagamento_titulo",
     "sequencial_titulo_pagar data valor_liquido acrescimo1 acrescimo2 desconto1 desconto2 "
     "sequencial_movimento_bancario"},
    {"karve_fin.pagamento_fatura",
     "sequencial_titulo_pagar codigo_tipo_baixa data valor_liquido acrescimo1 acrescimo2 "
     "desconto1 desconto2"},
    {"karve_fin.custo_titulo_pagar",
     "sequencial_titulo_pagar codigo_empenho codigo_objeto_custo valor"},
    {"karve_fin.especie_titulo", "codigo_especie"},
    {"karve_fin.tipo_baixa", "codigo_tipo_baixa tipo"},
    {"karve_fin.movimento_bancario",
     "sequencial_movimento_bancario codigo_empresa data valor origem codigo_especie_movimento "
     "codigo_historico codigo_empenho codigo_objeto_custo id_movimento_contrapartida"},
    {"karve_fin.historico_bancario",
     "codigo_historico transferencia transferencia_automatica gera_movimento_contrapartida"},
    {"karve_fin.especie_movimento", "codigo_especie_movimento"},
    {"karve_fin.movimento_cheque_pre", "sequencial_movimento_bancario"},
    {"karve_fin.estorno_pagamento", "id_movimento_estornado id_movimento_gerado"},
    {"karve_fin.estorno_pagamento_titulo", "sequencial_estorno_pagamento sequencial_titulo_pagar"},
    {"karve_fin.credito_INDEFINIDO", "sequencial_movimento_bancario"},
    {"karve_fin.item_conversao_pagar", "sequencial_conversao sequencial_titulo_origem"},
    {"karve_fin.conversao_titulo_pagar", "sequencial_conversao data"},
    {"karve_ger.empenho", "codigo_empenho descricao"},
    {"karve_ger.objeto_custo", "codigo_objeto_custo descricao"},
};

// Tables the demo leaves empty on purpose: the module fills them at run time.
const QStringList kEmptyInDemo{"karve.karve_session", "karve_fis.inconsistencia_contabilizacao"};

// Per-table row counts keyed by "schema.table", plus one digest over all rows of those tables, so
// two databases can be compared by equality.
struct Snapshot {
    QMap<QString, qint64> counts;
    QByteArray checksum;
};

// Row counts and a digest of every row of every table, role table aside (its
// salt is random by design).
Snapshot snapshot(const QString& folder) {
    // openRaw gives a bare connection with the schemas reachable by name; snapshot closes it
    // itself when done.
    sqlite3* db = StandInDatabase::openRaw(folder);
    Snapshot s;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& schema : StandInSchema::schemaNames()) {
        // Only real tables are listed, so views such as v_material do not appear in the counts.
        // Sorting by name fixes the order in which tables feed the shared hash.
        SqliteStatement tables(db, QStringLiteral("select name from \"%1\".sqlite_master where "
                                                  "type = 'table' and name not like 'sqlite_%' "
                                                  "and name <> 'papel_banco' order by name")
                                       .arg(schema));
        QStringList names;
        while (tables.step())
            names << tables.columnText(0);
        for (const QString& table : names) {
            const QString qualified = schema + QLatin1Char('.') + table;
            SqliteStatement rows(db,
                                 QStringLiteral("select * from %1 order by rowid").arg(qualified));
            qint64 n = 0;
            while (rows.step()) {
                ++n;
                // Every column is read as raw bytes, whatever its type. A "|" after each value
                // keeps a shift between adjacent columns from giving the same digest.
                const int columns = sqlite3_column_count(rows.handle());
                for (int c = 0; c < columns; ++c) {
                    const auto* bytes =
                        static_cast<const char*>(sqlite3_column_blob(rows.handle(), c));
                    hash.addData(QByteArrayView(bytes, sqlite3_column_bytes(rows.handle(), c)));
                    hash.addData("|");
                }
            }
            // The key is the qualified name, matching the entries in kEmptyInDemo.
            s.counts[qualified] = n;
        }
    }
    sqlite3_close(db);
    // The digest covers every table of every schema in one stream. Any changed value, row order or
    // row count in any table changes it.
    s.checksum = hash.result();
    return s;
}

// A fixed as-of date and role password, so two creations with these options should produce
// identical data outside the role table.
StandInDatabase::CreateOptions demoOptions() {
    StandInDatabase::CreateOptions o;
    o.content = StandInDatabase::Content::Demo;
    o.asOf = DateTimeValue::fromDate(QDate(2026, 6, 15));
    o.rolePassword = QStringLiteral("x");
    return o;
}

} // namespace

// The test case builds two databases once in initTestCase: an empty one and a demo one. The later
// tests read from them, and some tests also create their own databases beside them in the same
// temporary folder.
class TstStandinDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Folder of a database created with default options, which is only read, for its schema.
    QString m_empty;
    QString m_demo;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_empty = m_dir.filePath(QStringLiteral("vazio"));
        m_demo = m_dir.filePath(QStringLiteral("demo"));
        // Default options create the schema without demo content. schemaHoldsNamedObjects runs
        // against this database.
        StandInDatabase::create(m_empty, {});
        StandInDatabase::create(m_demo, demoOptions());
    }

    // One data row per entry of kObjects, named after the object, so a failure names the missing
    // table or view.
    void schemaHoldsNamedObjects_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("columns");
        for (const auto& o : kObjects)
            QTest::newRow(o[0]) << QString::fromLatin1(o[0]) << QString::fromLatin1(o[1]);
    }

    void schemaHoldsNamedObjects() {
        QFETCH(QString, object);
        QFETCH(QString, columns);
        sqlite3* db = StandInDatabase::openRaw(m_empty);
        // The session DDL is run on this fresh connection first, because temp.clausula_in exists
        // only in a connection's temp schema.
        SqliteStatement::execute(db, StandInSchema::sessionDdl());
        const QString schema = object.section(QLatin1Char('.'), 0, 0);
        const QString name = object.section(QLatin1Char('.'), 1);
        QStringList present;
        {
            // finalized before the close, which would otherwise leave the connection open
            SqliteStatement info(db, QStringLiteral("select name from pragma_table_info(?, ?)"));
            info.bind(1, name);
            info.bind(2, schema);
            while (info.step())
                present << info.columnText(0).toLower();
        }
        // The close must succeed. A statement left unfinalized would make sqlite3_close return
        // busy, which is why info lives in its own block.
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
        // An empty column list means the object is missing altogether. Column names are compared
        // lowercased against the expected names.
        QVERIFY2(!present.isEmpty(), qPrintable(object));
        for (const QString& c : columns.split(QLatin1Char(' ')))
            QVERIFY2(present.contains(c), qPrintable(object + QLatin1Char('.') + c));
    }

    // Upper-case schema, table and column names must find the lower-case objects, as they would in
    // a report written in upper case.
    void upperCaseNamesResolve() {
        sqlite3* db = StandInDatabase::openRaw(m_demo);
        SqliteStatement st(db,
                           "SELECT RAZAO_SOCIAL FROM KARVE_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
        QVERIFY(st.step());
        QCOMPARE(st.columnText(0), QStringLiteral("Metalúrgica Karve Ltda"));
        // sqlite3_close_v2 is used because st is destroyed only after this line. The connection is
        // freed once that statement is finalized.
        sqlite3_close_v2(db); // closes once st is finalized
    }

    // Two creations with equal options must give equal counts and an equal digest. Changing only
    // the as-of date must change the digest.
    void demoIsDeterministic() {
        const QString again = m_dir.filePath(QStringLiteral("demo2"));
        StandInDatabase::create(again, demoOptions());
        const Snapshot a = snapshot(m_demo);
        const Snapshot b = snapshot(again);
        QCOMPARE(a.counts, b.counts);
        QCOMPARE(a.checksum.toHex(), b.checksum.toHex());
        // Another date gives other data.
        auto other = demoOptions();
        // Moves the as-of date forty days earlier while keeping every other option.
        other.asOf -= 40;
        const QString shifted = m_dir.filePath(QStringLiteral("demo3"));
        StandInDatabase::create(shifted, other);
        QVERIFY(snapshot(shifted).checksum != a.checksum);
    }

    // Every table in the demo snapshot has rows, except those in kEmptyInDemo, which must have
    // none.
    void demoFillsEveryTable() {
        const Snapshot s = snapshot(m_demo);
        for (auto it = s.counts.cbegin(); it != s.counts.cend(); ++it) {
            if (kEmptyInDemo.contains(it.key()))
                QVERIFY2(it.value() == 0, qPrintable(it.key()));
            else
                QVERIFY2(it.value() > 0, qPrintable(it.key()));
        }
    }

    // Billing dates must end no later than the as-of day and start no earlier than 1 July 2025.
    // They must cover 12 distinct months, July 2025 through June 2026.
    void demoCoversTheYearUpToAsOf() {
        sqlite3* db = StandInDatabase::openRaw(m_demo);
        // Adding the constant turns the stored day number into a value strftime reads as a date,
        // so months can be counted as "YYYY-MM" strings.
        SqliteStatement st(db, "select min(data_faturamento), max(data_faturamento), "
                               "count(distinct strftime('%Y-%m', data_faturamento + 2415018.5)) "
                               "from karve_ven.v_relacao_faturamento");
        QVERIFY(st.step());
        const double asOf = DateTimeValue::fromDate(QDate(2026, 6, 15));
        // Below asOf + 1 admits any time on 15 June 2026 itself but nothing from the next day.
        QCOMPARE_LT(st.columnDouble(1), asOf + 1);
        QCOMPARE_GE(st.columnDouble(0), DateTimeValue::fromDate(QDate(2025, 7, 1)));
        QCOMPARE(st.columnInt64(2), 12);
        sqlite3_close_v2(db); // closes once st is finalized
    }

    // With scale 1, stock, stock movements and the five settlement tables must hold the exact row
    // counts below. Billing lines must reach at least 99000.
    void scaleSizeIsLinear() {
        const QString folder = m_dir.filePath(QStringLiteral("escala"));
        StandInDatabase::CreateOptions o;
        o.content = StandInDatabase::Content::Scale;
        o.scale = 1;
        o.asOf = DateTimeValue::fromDate(QDate(2026, 6, 15));
        StandInDatabase::create(folder, o);
        sqlite3* db = StandInDatabase::openRaw(folder);
        auto count = [&](const char* table) {
            SqliteStatement st(db,
                               QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
            st.step();
            return st.columnInt64(0);
        };
        // The billing view only has a lower bound, while the other counts are exact.
        QCOMPARE_GE(count("karve_ven.v_relacao_faturamento"), 99000);
        QCOMPARE(count("karve_mat.estoque"), 5000);
        QCOMPARE(count("karve_mat.movimento_estoque"), 20000);
        // The 10000 is checked as the sum over receipts and payments of all kinds, not per table.
        QCOMPARE(count("karve_fin.recebimento_titulo") +
                     count("karve_fin.recebimento_titulo_cheque") +
                     count("karve_fin.recebimento_fatura") + count("karve_fin.pagamento_titulo") +
                     count("karve_fin.pagamento_fatura"),
                 10000);
        sqlite3_close(db);
    }

    // create must throw on a folder that already holds any file, leave that file alone, and not
    // leave a database behind. It must also refuse the existing demo folder.
    void refusesFolderWithFiles() {
        const QString folder = m_dir.filePath(QStringLiteral("ocupada"));
        QDir().mkpath(folder);
        QFile keep(folder + QStringLiteral("/notas.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("manter");
        keep.close();
        QVERIFY_THROWS_EXCEPTION(Exception, StandInDatabase::create(folder, {}));
        QVERIFY(QFile::exists(keep.fileName()));
        // A failed create must not make exists report a database in the folder.
        QVERIFY(!StandInDatabase::exists(folder));
        // An existing database is a folder with files too.
        QVERIFY_THROWS_EXCEPTION(Exception, StandInDatabase::create(m_demo, demoOptions()));
    }

    // Deleting a single schema file from a fresh database must make openRaw throw a database error
    // rather than open with that schema missing.
    void openRawNeedsAllFiles() {
        const QString folder = m_dir.filePath(QStringLiteral("incompleta"));
        StandInDatabase::create(folder, {});
        QVERIFY(QFile::remove(folder + QStringLiteral("/karve_ger.db")));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, StandInDatabase::openRaw(folder));
    }
};

QTEST_GUILESS_MAIN(TstStandinDatabase)
#include "tst_standin_database.moc"
