/*
 * Drives the report form TF_RDemonstrativoResultadoExercicio against a test database that init
 * refills from kFixture before each test. init also builds the form, sends its single-pick
 * searches to one TF_PesquisaGlobal5 owned by the test and counted in pesquisas, and calls
 * FormShow. The tests then call the form's Exit and Click handlers directly, or send real keys and
 * clicks. They check labels, focus, recorded messages and the numbers the form writes to
 * karve.clausula_in, which lista reads back by key (1 warehouses, 2 excluded accounts, 3 excluded
 * groups, 4 purchase categories). Multiple-pick dialogs are answered through
 * aoAbrirMultiplaSelecao with ModalDriver, and printing through ReportPrintJob's handler.
 */
#include "TF_RDemonstrativoResultadoExercicio.h"

#include "DateEdit.h"
#include "DateTimeValue.h"
#include "Exception.h"
#include "Field.h"
#include "FormTranslator.h"
#include "IncomeStatementData.h"
#include "LookupComboBox.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "ModuleApplication.h"
#include "PageViewer.h"
#include "Query.h"
#include "Report.h"
#include "ReportPrintJob.h"
#include "TF_PesquisaGlobal5.h"
#include "TF_PesquisaMultiplaSelecao5.h"
#include "TF_Preview.h"
#include "TNumEdit.h"
#include "TestDatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace karve;
using karve::reports::TF_RDemonstrativoResultadoExercicio;
using karve::ui::MessageKind;

namespace {

// Every row's first column of a search dialog's result.
QStringList codes(karve::db::Query* q) {
    QStringList out;
    const int n = q->recordCount();
    // Rows are read by index, so the list keeps the dialog query's own order.
    for (int row = 0; row < n; ++row)
        out << q->valueAt(row, 0).toString();
    return out;
}

// Companies 1 and 2 are linked to user KARVE, and company 3 is not. Company 1's accounts are 300
// with classification '3', 310 and 320, the inactive 330, and 340 belonging to company 3. There
// are warehouses of each company, among them the inactive 11. Families and groups include the
// inactive group 200. Materials 1, 2 and 3 are of type P, M and M. Purchase categories include the
// inactive 8. The last statement sets company 1 in the package.
const char* const kFixture[] = {
    "insert into karve.usuario_empresa (usuario, codigo_empresa) values ('KARVE', 1)",
    "insert into karve.usuario_empresa (usuario, codigo_empresa) values ('KARVE', 2)",
    "insert into karve_fis.empresa (codigo_empresa, razao_social) values (1, 'Alfa')",
    "insert into karve_fis.empresa (codigo_empresa, razao_social) values (2, 'Beta')",
    "insert into karve_fis.empresa (codigo_empresa, razao_social) values (3, 'Oculta')",
    // Company 2 is a branch of company 1 and uses its chart of accounts.
    "insert into karve_fis.filial (codigo_empresa, codigo_empresa_filial) values (1, 2)",
    "insert into karve_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, "
    "classificacao, descricao, ativa) values (1, 1, 300, '3', 'Despesas', 1)",
    "insert into karve_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, "
    "classificacao, descricao, ativa) values (2, 1, 310, '3.1', 'Aluguel', 1)",
    "insert into karve_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, "
    "classificacao, descricao, ativa) values (3, 1, 320, '3.2', 'Energia', 1)",
    "insert into karve_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, "
    "classificacao, descricao, ativa) values (4, 1, 330, '3.3', 'Antiga', 0)",
    "insert into karve_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, "
    "classificacao, descricao, ativa) values (5, 3, 340, '3.4', 'De outra', 1)",
    "insert into karve_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) "
    "values (12, 1, 'Doze')",
    "insert into karve_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) "
    "values (10, 1, 'Dez')",
    "insert into karve_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome, ativo) "
    "values (11, 1, 'Fechado', 0)",
    "insert into karve_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) "
    "values (20, 2, 'Vinte')",
    "insert into karve_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) "
    "values (30, 3, 'Trinta')",
    "insert into karve_mat.familia (codigo_familia, nome) values (1, 'Familia A')",
    "insert into karve_mat.familia (codigo_familia, nome) values (2, 'Familia B')",
    "insert into karve_mat.familia (codigo_familia, nome) values (3, 'Familia C')",
    "insert into karve_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 100, 'Grupo A')",
    "insert into karve_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 150, 'Grupo M')",
    "insert into karve_mat.grupo (codigo_familia, codigo_grupo, nome, ativo) "
    "values (1, 200, 'Grupo Inativo', 0)",
    "insert into karve_mat.grupo (codigo_familia, codigo_grupo, nome) values (2, 300, 'Grupo B')",
    "insert into karve_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo, "
    "tipo_material, aplicacao_direta) values (1, 'Produto', 1, 100, 'P', 0)",
    "insert into karve_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo, "
    "tipo_material) values (2, 'Servico', 1, 150, 'M')",
    "insert into karve_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo, "
    "tipo_material) values (3, 'Material', 2, 300, 'M')",
    "insert into karve_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) "
    "values (4, 'Compra')",
    "insert into karve_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) "
    "values (7, 'Outras')",
    "insert into karve_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, "
    "ativa) values (8, 'Velha', 0)",
    "BEGIN KARVE.PKG_KARVE.SET_EMPRESA(1); END;",
};

} // namespace

class TstIncomeStatementWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> db;
    std::unique_ptr<TF_RDemonstrativoResultadoExercicio> w;
    // Owned by the test, so ModalDriver can be armed on it before the form opens it.
    std::unique_ptr<search::TF_PesquisaGlobal5> pesquisa;
    // Counts calls to pesquisaGlobal5Provider, that is, how many single-pick searches the form
    // opened.
    int pesquisas = 0;

    // Returns the numbers stored under a key in ascending order, whatever order the memo shows
    // them in.
    QList<qint64> lista(int key) const {
        QList<qint64> out;
        karve::db::Query q;
        q.setSqlText(QStringLiteral(
            "select numero from karve.clausula_in where chave = :k order by numero"));
        q.paramByName(QStringLiteral("k")).setAsInteger(key);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field(0)->asInteger();
        return out;
    }
    // Treats 0 as "no code" and leaves the edit empty, matching the 0.0 entries in the data
    // tables.
    static void setCode(forms::TNumEdit* edit, double v) {
        if (v == 0)
            edit->clear();
        else
            edit->setValue(v);
    }

private Q_SLOTS:
    void init() {
        db = std::make_unique<test::TestDatabase>();
        for (const char* sql : kFixture)
            db->exec(QString::fromUtf8(sql));
        w = std::make_unique<TF_RDemonstrativoResultadoExercicio>();
        pesquisa = std::make_unique<search::TF_PesquisaGlobal5>();
        pesquisas = 0;
        // Set before FormShow, so every single-pick search the form opens goes through the test's
        // dialog.
        w->pesquisaGlobal5Provider = [this] {
            ++pesquisas;
            return pesquisa.get();
        };
        // FormShow fills the starting values and already writes the company's warehouses under key
        // 1; runValidation relies on that.
        w->FormShow(w.get());
    }
    void cleanup() {
        // The form goes first, then the dialog it borrowed through the provider, then the
        // database.
        w.reset();
        pesquisa.reset();
        db.reset();
    }

    void showSetsTheStartingValues() {
        QCOMPARE(w->cbxEmpresa->keyValue().toInt(), 1);
        QCOMPARE(w->cbxEmpresa->currentText(), QStringLiteral("( 01) Alfa"));
        // Company 3 is not linked to KARVE, so only companies 1 and 2 are offered.
        QCOMPARE(w->cbxEmpresa->count(), 2); // the hidden company is not offered
        QCOMPARE(w->cbxEmpresaLocal->keyValue().toInt(), 0);
        QCOMPARE(w->cbxEmpresaLocal->currentText(), QStringLiteral(" <Todas>"));
        const double hoje = DateTimeValue::today();
        QCOMPARE(w->Edt_DataInicio->value(), hoje);
        QCOMPARE(w->Edt_DataFim->value(), hoje);
        QCOMPARE(w->Edt_DataBase->value(), hoje);
        QCOMPARE(w->tipoData(), 'V');
        QCOMPARE(w->grupoTipo(), 'P');
        // Sorted by code although 12 was inserted first; the inactive 11 and other companies'
        // warehouses are left out.
        QCOMPARE(w->MAlmoxarifado->toPlainText(), QStringLiteral("10\n12"));
        QCOMPARE(lista(1), (QList<qint64>{10, 12}));
        QCOMPARE(w->lbNomeEmpenho->text(), QStringLiteral("<Todas>"));
        QCOMPARE(w->Label11->text(), QStringLiteral("<Todas>"));
        QCOMPARE(w->Label8->text(), QStringLiteral("<Todos>"));
        for (QWidget* c :
             {static_cast<QWidget*>(w->Edt_Grupo), static_cast<QWidget*>(w->Btn_PesquisaGrupo),
              static_cast<QWidget*>(w->MDesconsideraGrupo),
              static_cast<QWidget*>(w->Btn_PesquisaDesconsiderarGrupo)})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    }

    void leavingTheCompanyReloadsTheWarehouses() {
        w->MAlmoxarifado->setPlainText(QStringLiteral("10\n99"));
        // Leaving the company reloads its warehouses even when it did not change, so the typed 99
        // is dropped.
        w->cbxEmpresaExit(w->cbxEmpresa); // same company: the edits are discarded
        QCOMPARE(w->MAlmoxarifado->toPlainText(), QStringLiteral("10\n12"));
        w->cbxEmpresa->setKeyValue(2);
        w->cbxEmpresaExit(w->cbxEmpresa);
        // Company 2's only warehouse replaces the list, both in the memo and under key 1.
        QCOMPARE(w->MAlmoxarifado->toPlainText(), QStringLiteral("20"));
        QCOMPARE(lista(1), QList<qint64>{20});
    }

    void closingTheCompanyListReloadsTheWarehouses_data() {
        QTest::addColumn<bool>("mouse");
        QTest::newRow("clicked") << true;
        QTest::newRow("Down and Enter") << false;
    }
    void closingTheCompanyListReloadsTheWarehouses() {
        QFETCH(bool, mouse);
        // The popup needs a shown, active window for real mouse and key input.
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->cbxEmpresa->setFocus();
        w->cbxEmpresa->showPopup();
        QAbstractItemView* view = w->cbxEmpresa->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const QModelIndex beta = view->model()->index(
            w->cbxEmpresa->findText(QStringLiteral("( 02)"), Qt::MatchStartsWith), 0);
        if (mouse) {
            // The list ignores a release that comes within a double-click of opening.
            QTest::qWait(QApplication::doubleClickInterval() + 20);
            const QPoint at = view->visualRect(beta).center();
            QTest::mouseMove(view->viewport(), at);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        } else {
            // Down from company 1, which is current, moves to company 2.
            QTest::keyClick(view, Qt::Key_Down);
            QCOMPARE(view->currentIndex(), beta);
            QTest::keyClick(view, Qt::Key_Return);
        }
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(w->cbxEmpresa->keyValue().toInt(), 2);
        // The close-up reloads the picked company's warehouses, not the old one's.
        QTRY_COMPARE(w->MAlmoxarifado->toPlainText(), QStringLiteral("20"));
        QCOMPARE(lista(1), QList<qint64>{20});
        QVERIFY(w->cbxEmpresa->hasFocus()); // before the focus leaves
    }

    void rejectedAccount_data() {
        QTest::addColumn<double>("conta");
        QTest::addColumn<QString>("message");
        // 340 exists only for company 3, which is unrelated to company 1, so it counts as missing;
        // 330 is inactive and 300 is not analytic.
        QTest::newRow("not found") << 999.0 << QStringLiteral("Conta Contábil inexistente!");
        QTest::newRow("of a company not related")
            << 340.0 << QStringLiteral("Conta Contábil inexistente!");
        QTest::newRow("inactive") << 330.0 << QStringLiteral("Conta Contábil Inativa!");
        QTest::newRow("synthetic")
            << 300.0 << QStringLiteral("Conta Contábil não é do tipo analítica!");
    }
    void rejectedAccount() {
        QFETCH(double, conta);
        QFETCH(QString, message);
        test::MessageRecorder rec;
        // Accepting 310 first puts a name in the label, so the test can see the rejection empty
        // it.
        w->Edt_ContaContabil->setValue(310);
        w->Edt_ContaContabilExit(w.get());
        w->Edt_ContaContabil->setValue(conta);
        // After the warning the handler throws EAbort, the silent abort that stops the focus
        // change.
        QVERIFY_THROWS_EXCEPTION(EAbort, w->Edt_ContaContabilExit(w.get()));
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(rec.messages.at(0).kind, MessageKind::Warning);
        QCOMPARE(w->lbNomeEmpenho->text(), QString());
    }

    void accountOfTheHeadOfficeIsAcceptedForItsBranch() {
        // Company 2 is a branch of company 1, so company 1's account 310 is accepted for it.
        w->cbxEmpresa->setKeyValue(2);
        w->Edt_ContaContabil->setValue(310);
        w->Edt_ContaContabilExit(w.get());
        QCOMPARE(w->lbNomeEmpenho->text(), QStringLiteral("Aluguel"));
    }

    void changingTheAccountClearsTheExcludedAccounts() {
        w->Edt_ContaContabil->setValue(310);
        w->Edt_ContaContabilExit(w.get());
        w->MDesconsideraContas->setPlainText(QStringLiteral("320"));
        // Writes the excluded account under key 2 by hand, so the test can see whether re-entering
        // the account rewrites it.
        db->exec(QStringLiteral("insert into karve.clausula_in (chave, numero) values (2, 320)"));
        w->Edt_ContaContabilExit(w.get()); // the same account again
        QCOMPARE(w->MDesconsideraContas->toPlainText(), QStringLiteral("320"));
        QCOMPARE(lista(2), QList<qint64>{320});
        // Another account empties both the memo and its key 2 rows.
        w->Edt_ContaContabil->setValue(320);
        w->Edt_ContaContabilExit(w.get());
        QCOMPARE(w->lbNomeEmpenho->text(), QStringLiteral("Energia"));
        QVERIFY(w->MDesconsideraContas->toPlainText().isEmpty());
        QVERIFY(lista(2).isEmpty());
        w->Edt_ContaContabil->clear();
        // An empty account shows "<Todas>" instead of a name.
        w->Edt_ContaContabilExit(w.get());
        QCOMPARE(w->lbNomeEmpenho->text(), QStringLiteral("<Todas>"));
    }

    void familyEnablesAndClearsTheGroup() {
        test::MessageRecorder rec;
        w->Edt_Familia->setValue(1);
        w->Edt_FamiliaExit(w.get());
        QCOMPARE(w->Label11->text(), QStringLiteral("Familia A"));
        QVERIFY(w->Edt_Grupo->isEnabled());
        QVERIFY(w->Btn_PesquisaDesconsiderarGrupo->isEnabled());
        w->Edt_Grupo->setValue(100);
        w->Edt_GrupoExit(w.get());
        QCOMPARE(w->Label8->text(), QStringLiteral("Grupo A"));
        w->MDesconsideraGrupo->setPlainText(QStringLiteral("300"));

        // Another family clears the group but keeps the excluded groups.
        w->Edt_Familia->setValue(2);
        w->Edt_FamiliaExit(w.get());
        QCOMPARE(w->Label11->text(), QStringLiteral("Familia B"));
        QVERIFY(w->Edt_Grupo->text().isEmpty());
        QCOMPARE(w->Label8->text(), QStringLiteral("<Todos>"));
        QCOMPARE(w->MDesconsideraGrupo->toPlainText(), QStringLiteral("300"));

        // No family: "<Todas>", and the group controls are emptied and disabled.
        w->Edt_Familia->setValue(0);
        w->Edt_FamiliaExit(w.get());
        QCOMPARE(w->Label11->text(), QStringLiteral("<Todas>"));
        QCOMPARE(w->Label8->text(), QStringLiteral("<Todos>"));
        QVERIFY(w->MDesconsideraGrupo->toPlainText().isEmpty());
        for (QWidget* c :
             {static_cast<QWidget*>(w->Edt_Grupo), static_cast<QWidget*>(w->Btn_PesquisaGrupo),
              static_cast<QWidget*>(w->MDesconsideraGrupo),
              static_cast<QWidget*>(w->Btn_PesquisaDesconsiderarGrupo)})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(rec.messages.isEmpty());
    }

    void unknownFamilyWarnsWithoutAbort() {
        test::MessageRecorder rec;
        w->Edt_Familia->setValue(99);
        w->Edt_FamiliaExit(w.get()); // no abort
        QCOMPARE(rec.texts(), QStringList{"Família inválida ou não cadastrada!"});
        QCOMPARE(w->Label11->text(), QString());
    }

    void groupChecks() {
        test::MessageRecorder rec;
        w->Edt_Familia->setValue(1);
        w->Edt_FamiliaExit(w.get());
        w->Edt_Grupo->setValue(100);
        w->Edt_GrupoExit(w.get());
        // An excluded group is typed in, so the test can see an accepted new group clear it.
        w->MDesconsideraGrupo->setPlainText(QStringLiteral("150"));

        // Not found (group 300 belongs to another family): warning, label kept, no abort.
        w->Edt_Grupo->setValue(300);
        w->Edt_GrupoExit(w.get());
        QCOMPARE(rec.texts(), QStringList{"Grupo inválido ou não cadastrado!"});
        QCOMPARE(rec.messages.last().kind, MessageKind::Warning);
        QCOMPARE(w->Label8->text(), QStringLiteral("Grupo A"));

        // Inactive: an error and the silent abort; the label is emptied.
        w->Edt_Grupo->setValue(200);
        QVERIFY_THROWS_EXCEPTION(EAbort, w->Edt_GrupoExit(w.get()));
        QCOMPARE(rec.texts().last(), QStringLiteral("Atenção! Grupo Informado não está ativo!"));
        QCOMPARE(rec.messages.last().kind, MessageKind::Error);
        QCOMPARE(w->Label8->text(), QString());

        // Another accepted group clears the excluded groups.
        w->Edt_Grupo->setValue(150);
        w->Edt_GrupoExit(w.get());
        QCOMPARE(w->Label8->text(), QStringLiteral("Grupo M"));
        QVERIFY(w->MDesconsideraGrupo->toPlainText().isEmpty());
    }

    void f3OpensTheSearchOnlyWhileItsButtonIsEnabled() {
        // F3 is ignored while the search button is disabled, so the provider is never called.
        w->Btn_PesquisaEmpenho->setEnabled(false);
        QTest::keyClick(w->Edt_ContaContabil, Qt::Key_F3);
        QCOMPARE(pesquisas, 0);
        w->Btn_PesquisaEmpenho->setEnabled(true);
        // Cancels the dialog as soon as it shows; otherwise the modal search would block the key
        // click.
        test::ModalDriver::whenShown(pesquisa.get(), [this] { pesquisa->B_Cancela->click(); });
        QTest::keyClick(w->Edt_ContaContabil, Qt::Key_F3);
        QCOMPARE(pesquisas, 1);
        // The group search button is disabled while no family is chosen.
        QTest::keyClick(w->Edt_Grupo, Qt::Key_F3);
        QCOMPARE(pesquisas, 1);
    }

    // A single-pick search opens centred over the report window, not at the
    // screen's corner.
    void singlePickSearchOpensOverTheWindow() {
        w->move(420, 310);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QPoint centre;
        test::ModalDriver::whenShown(pesquisa.get(), [this, &centre] {
            centre = pesquisa->frameGeometry().center();
            pesquisa->B_Cancela->click();
        });
        QTest::keyClick(w->Edt_Familia, Qt::Key_F3);
        QCOMPARE(pesquisas, 1);
        // Difference between the dialog's centre and the form's centre, both taken from the frame
        // geometry.
        const QPoint off = centre - w->frameGeometry().center();
        // Within the rounding of the two rectangles' centres.
        QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
                 qPrintable(QStringLiteral("%1,%2 off the centre").arg(off.x()).arg(off.y())));
    }

    void accountSearchListsAnalyticActiveAccounts() {
        QStringList listed;
        test::ModalDriver::whenShown(pesquisa.get(), [&] {
            listed = codes(pesquisa->Query);
            // The pick lands on 320, the second account listed, as the checks below expect.
            pesquisa->Query->gotoBookmark(1);
            pesquisa->B_OK->click();
        });
        w->Btn_PesquisaEmpenho->click();
        // 300 is not analytic, 330 is inactive and 340 belongs to company 3, so only 310 and 320
        // remain.
        QCOMPARE(listed, (QStringList{"310", "320"}));
        QCOMPARE(w->Edt_ContaContabil->value(), 320.0);
        QCOMPARE(w->lbNomeEmpenho->text(), QStringLiteral("Energia"));
    }

    void familyAndGroupSearchesFollowTheGroupType_data() {
        QTest::addColumn<char>("tipo");
        QTest::addColumn<QStringList>("familias");
        QTest::addColumn<QStringList>("grupos");
        // Each list starts with a "0" row. 'P' keeps family 1, the only one with a type-P
        // material. 'M' keeps families 1 and 2, and 'T' keeps all three. Family 1's groups follow
        // the same rule, and the inactive 200 never appears.
        QTest::newRow("products") << 'P' << QStringList{"0", "1"} << QStringList{"0", "100"};
        QTest::newRow("materials") << 'M' << QStringList{"0", "1", "2"} << QStringList{"0", "150"};
        QTest::newRow("all") << 'T' << QStringList{"0", "1", "2", "3"}
                             << QStringList{"0", "100", "150"};
    }
    void familyAndGroupSearchesFollowTheGroupType() {
        QFETCH(char, tipo);
        QFETCH(QStringList, familias);
        QFETCH(QStringList, grupos);
        w->setGrupoTipo(tipo);
        QStringList listed;
        test::ModalDriver::whenShown(pesquisa.get(), [&] {
            listed = codes(pesquisa->Query);
            pesquisa->Query->gotoBookmark(1);
            pesquisa->B_OK->click();
        });
        w->Btn_PesquisaFamilia->click();
        QCOMPARE(listed, familias);
        QCOMPARE(w->Edt_Familia->value(), 1.0);
        QCOMPARE(w->Label11->text(), QStringLiteral("Familia A"));
        QVERIFY(w->Btn_PesquisaGrupo->isEnabled());
        test::ModalDriver::whenShown(pesquisa.get(), [&] {
            listed = codes(pesquisa->Query);
            pesquisa->Query->gotoBookmark(1);
            pesquisa->B_OK->click();
        });
        w->Btn_PesquisaGrupo->click();
        QCOMPARE(listed, grupos);
        // The label has to match whichever group the pick landed on.
        QCOMPARE(w->Label8->text(), w->Edt_Grupo->value() == 100 ? QStringLiteral("Grupo A")
                                                                 : QStringLiteral("Grupo M"));
    }

    void multipleSearchesLeaveOutWhatIsListed_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("key");
        // Each search leaves out what its memo already lists, as well as inactive codes. The
        // account search also leaves out the chosen account 310, and the group search leaves out
        // the chosen group 100.
        QTest::newRow("warehouses") << "Btn_PesquisaAlmoxarifado"
                                    << "MAlmoxarifado"
                                    << "12\n  " << QStringList{"10"} << 1;
        QTest::newRow("categories") << "Btn_CategoriaCompra"
                                    << "MCategoriaCompra"
                                    << "4" << QStringList{"7"} << 4;
        QTest::newRow("accounts") << "Btn_PesquisaDesconsiderarConta"
                                  << "MDesconsideraContas"
                                  << "" << QStringList{"320"} << 2;
        QTest::newRow("groups") << "Btn_PesquisaDesconsiderarGrupo"
                                << "MDesconsideraGrupo"
                                << "300" << QStringList{"150"} << 3;
    }
    void multipleSearchesLeaveOutWhatIsListed() {
        QFETCH(QString, button);
        QFETCH(QString, memo);
        QFETCH(QString, before);
        QFETCH(QStringList, listed);
        QFETCH(int, key);
        w->Edt_ContaContabil->setValue(310);
        w->Edt_ContaContabilExit(w.get());
        w->Edt_Familia->setValue(1);
        w->Edt_FamiliaExit(w.get());
        w->Edt_Grupo->setValue(100);
        w->Edt_GrupoExit(w.get());
        // Set without running the exit, so the group controls stay enabled while the search spans
        // every family.
        w->Edt_Familia->setValue(0); // every family's groups
        auto* m = w->findChild<QPlainTextEdit*>(memo);
        m->setEnabled(true);
        m->setPlainText(before);
        QStringList got;
        // The first pass cancels and the second picks all, each on a new dialog that needs its own
        // ModalDriver hook.
        for (bool pick : {false, true}) {
            w->aoAbrirMultiplaSelecao = [&](search::TF_PesquisaMultiplaSelecao5* d) {
                test::ModalDriver::whenShown(d, [&, d, pick] {
                    got = codes(d->QueryConsulta);
                    if (pick) {
                        d->B_SelecionarTudo->click();
                        d->B_OK->click();
                    } else {
                        d->B_Cancela->click();
                    }
                });
            };
            auto* b = w->findChild<QToolButton*>(button);
            b->setEnabled(true);
            b->click();
            QCOMPARE(got, listed);
            QList<qint64> expected;
            for (const QString& line : before.split('\n'))
                if (!line.trimmed().isEmpty())
                    expected << line.toLongLong();
            // The key is rewritten from the memo before the search opens, and blank lines are
            // dropped: "12\n  " gives just [12].
            QCOMPARE(lista(key), expected); // rewritten from the memo before the search
            if (!pick)
                QCOMPARE(m->toPlainText(), before);
        }
        // Picks are appended on new lines: "4" plus 7 gives "4\n7", an empty memo plus 320 gives
        // "320", and "12\n  " plus 10 gives "12\n  \n10".
        QCOMPARE(m->toPlainText(),
                 before.isEmpty() ? listed.join('\n') : before + '\n' + listed.join('\n'));
    }

    // F3 in each list memo opens its search, as it does in the code edits,
    // while the search's button is enabled.
    void f3InAListMemoOpensItsSearch_data() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("button");
        QTest::newRow("warehouses") << "MAlmoxarifado"
                                    << "Btn_PesquisaAlmoxarifado";
        QTest::newRow("categories") << "MCategoriaCompra"
                                    << "Btn_CategoriaCompra";
        QTest::newRow("accounts") << "MDesconsideraContas"
                                  << "Btn_PesquisaDesconsiderarConta";
        QTest::newRow("groups") << "MDesconsideraGrupo"
                                << "Btn_PesquisaDesconsiderarGrupo";
    }
    void f3InAListMemoOpensItsSearch() {
        QFETCH(QString, memo);
        QFETCH(QString, button);
        auto* m = w->findChild<QPlainTextEdit*>(memo);
        auto* b = w->findChild<QToolButton*>(button);
        m->setEnabled(true);
        // An empty memo makes it easy to see that F3 typed nothing into it.
        m->setPlainText(QString());
        int opened = 0;
        w->aoAbrirMultiplaSelecao = [&](search::TF_PesquisaMultiplaSelecao5* d) {
            ++opened;
            test::ModalDriver::whenShown(d, [d] { d->B_Cancela->click(); });
        };
        b->setEnabled(false);
        QTest::keyClick(m, Qt::Key_F3);
        QCOMPARE(opened, 0);
        b->setEnabled(true);
        QTest::keyClick(m, Qt::Key_F3);
        QCOMPARE(opened, 1);
        QCOMPARE(m->toPlainText(), QString()); // F3 types nothing
    }

    // With every active warehouse listed the search has nothing to offer:
    // a message says so instead of an empty dialog.
    void warehouseSearchWithEveryWarehouseListed() {
        // Both active warehouses are already listed; the inactive 11 is never offered.
        w->MAlmoxarifado->setPlainText(QStringLiteral("12\n10"));
        int opened = 0;
        w->aoAbrirMultiplaSelecao = [&](search::TF_PesquisaMultiplaSelecao5* d) {
            ++opened;
            test::ModalDriver::whenShown(d, [d] { d->B_Cancela->click(); });
        };
        {
            test::MessageRecorder rec;
            // Called directly; the information message replaces an empty dialog, and the memo is
            // left as it was.
            w->Btn_PesquisaAlmoxarifadoClick(w.get());
            QCOMPARE(rec.texts(), QStringList{"Todos os almoxarifados ativos já estão na lista."});
            QCOMPARE(rec.messages.at(0).kind, MessageKind::Information);
        }
        QCOMPARE(opened, 0);
        QCOMPARE(w->MAlmoxarifado->toPlainText(), QStringLiteral("12\n10"));
        // One left out: the search opens on it.
        w->MAlmoxarifado->setPlainText(QStringLiteral("12"));
        test::MessageRecorder rec;
        w->Btn_PesquisaAlmoxarifadoClick(w.get());
        QCOMPARE(opened, 1);
        QVERIFY(rec.texts().isEmpty());
    }

    void blankLineFailsOutsideTheWarehouseSearch() {
        // The category search rejects a line of blanks, although the warehouse search tolerates
        // one; the offending memo keeps the focus.
        w->MCategoriaCompra->setPlainText(QStringLiteral("4\n  "));
        test::MessageRecorder rec;
        QVERIFY_THROWS_EXCEPTION(EAbort, w->Btn_CategoriaCompraClick(w.get()));
        QCOMPARE(rec.texts(),
                 QStringList{"ATENÇÃO: \"Categoria Compra\" aceita um código numérico por "
                             "linha; \"  \" não é um código válido."});
        QCOMPARE(w->focusWidget(), w->MCategoriaCompra);
    }

    void runValidation_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("base");
        QTest::addColumn<double>("conta");
        QTest::addColumn<double>("familia");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        QTest::newRow("period first")
            << ""
            << "" << 999.0 << 0.0 << QStringList{"ATENÇÃO: É necessário informar a data inicial."}
            << "Edt_DataInicio";
        QTest::newRow("impossible start date")
            << "31/02/2026"
            << "today" << 0.0 << 0.0
            << QStringList{"ATENÇÃO: Data inválida em \"Período\": 31/02/2026."}
            << "Edt_DataInicio";
        QTest::newRow("base date after the period")
            << "today"
            << "" << 999.0 << 0.0 << QStringList{"ATENÇÃO: É necessário informar a data base."}
            << "Edt_DataBase";
        QTest::newRow("impossible base date")
            << "today"
            << "30/02/2026" << 0.0 << 0.0
            << QStringList{"ATENÇÃO: Data inválida em \"Data Base\": 30/02/2026."}
            << "Edt_DataBase";
        QTest::newRow("account before warehouses")
            << "today"
            << "today" << 999.0 << 0.0 << QStringList{"Conta Contábil inexistente!"}
            << "Edt_ContaContabil";
        QTest::newRow("unknown family goes on")
            << "today"
            << "today" << 0.0 << 99.0
            << QStringList{"Família inválida ou não cadastrada!",
                           "Atenção! O Almoxarifado deve ser informado!."}
            << "MAlmoxarifado";
        QTest::newRow("warehouses")
            << "today"
            << "today" << 0.0 << 0.0 << QStringList{"Atenção! O Almoxarifado deve ser informado!."}
            << "MAlmoxarifado";
    }
    void runValidation() {
        QFETCH(QString, start);
        QFETCH(QString, base);
        QFETCH(double, conta);
        QFETCH(double, familia);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        // "" empties the edit, "today" keeps the value FormShow set, and anything else is typed as
        // text.
        if (start.isEmpty())
            w->Edt_DataInicio->clear();
        else if (start != QLatin1String("today"))
            w->Edt_DataInicio->setText(start);
        if (base.isEmpty())
            w->Edt_DataBase->clear();
        else if (base != QLatin1String("today"))
            w->Edt_DataBase->setText(base);
        setCode(w->Edt_ContaContabil, conta);
        setCode(w->Edt_Familia, familia);
        // The memo is emptied, so the warehouse check fails whenever validation reaches it.
        w->MAlmoxarifado->clear();
        const auto keyOne = [this] {
            return db
                ->scalar(QStringLiteral("select count(*) from karve.clausula_in "
                                        "where chave = 1"))
                .toInt();
        };
        const int before = keyOne();
        QVERIFY(before > 0); // the company's warehouses, written at start
        test::MessageRecorder rec;
        QVERIFY_THROWS_EXCEPTION(EAbort, w->B_VisualizaClick(w->B_Visualiza));
        QCOMPARE(rec.texts(), messages);
        for (const auto& m : rec.messages)
            QCOMPARE(m.kind, MessageKind::Warning);
        QVERIFY(w->focusWidget());
        QCOMPARE(w->focusWidget()->objectName(), focus);
        // dados() stays null because no statement was run.
        QVERIFY(!w->dados()); // nothing ran
        // The warehouse check comes after its key was rewritten (emptied).
        const bool reachedTheLists =
            messages.last().startsWith(QStringLiteral("Atenção! O Almoxarifado"));
        // Key 1 is emptied only when validation got as far as the lists; earlier failures leave
        // FormShow's rows.
        QCOMPARE(keyOne(), reachedTheLists ? 0 : before);
    }

    void runJoinsTheMemosAndReportsNoData() {
        // An empty line between codes is skipped in the run, unlike a line of blanks.
        w->MCategoriaCompra->setPlainText(QStringLiteral("7\n\n12"));
        w->MDesconsideraContas->setPlainText(QStringLiteral("320"));
        test::MessageRecorder rec;
        QVERIFY_THROWS_EXCEPTION(EAbort, w->B_VisualizaClick(w->B_Visualiza));
        QCOMPARE(rec.texts(), QStringList{"Atenção! Não há dados para a Impressão do Relatório "
                                          "para os parâmetros informados!."});
        QCOMPARE(rec.messages.at(0).kind, MessageKind::Information);
        // The memos are joined with commas, in memo order, into the fields the report uses.
        QCOMPARE(w->CategoriaCompra, QStringLiteral("7,12"));
        QCOMPARE(w->Almoxarifado, QStringLiteral("10,12"));
        QCOMPARE(w->DesconsideraContas, QStringLiteral("320"));
        QCOMPARE(w->DesconsideraGrupo, QString());
        QCOMPARE(lista(4), (QList<qint64>{7, 12}));
        QCOMPARE(lista(1), (QList<qint64>{10, 12}));
        QCOMPARE(lista(2), QList<qint64>{320});
        // dados() exists because the statement ran, even though it found no data.
        QVERIFY(w->dados());
    }

    // The header lists each code once, without the blanks typed around it.
    void headerListsAreTrimmedWithoutRepeats() {
        // Codes are trimmed and each is kept at its first position: " 12 \n10\n12" gives "12,10".
        w->MAlmoxarifado->setPlainText(QStringLiteral(" 12 \n10\n12"));
        w->MCategoriaCompra->setPlainText(QStringLiteral("7\n 7\n\n12 "));
        test::MessageRecorder rec;
        QVERIFY_THROWS_EXCEPTION(EAbort, w->B_VisualizaClick(w->B_Visualiza)); // no data
        QCOMPARE(w->Almoxarifado, QStringLiteral("12,10"));
        QCOMPARE(w->CategoriaCompra, QStringLiteral("7,12"));
    }

    // The statement is read under the wait cursor; the message that follows
    // it, and the error dialog when the read fails, see the usual cursor.
    void waitCursorOnlyWhileTheStatementIsRead() {
        // Returns -1 while no override cursor is set.
        const auto cursor = [] {
            const QCursor* c = QApplication::overrideCursor();
            return c ? int(c->shape()) : -1;
        };
        QList<int> atMessages;
        // Replaces the message dialogs, recording the cursor at each message instead.
        const auto previous =
            ui::MessageService::setHandler([&](const ui::MessageService::Request&) {
                atMessages << cursor();
                return ui::ModalResult::Ok;
            });
        // The first run creates dados(), whose report query the connect below needs.
        QVERIFY_THROWS_EXCEPTION(EAbort, w->B_VisualizaClick(w->B_Visualiza)); // no data
        QList<int> whileReading;
        QObject::connect(w->dados()->relatorio(), &karve::db::Query::opened,
                         [&] { whileReading << cursor(); });
        QVERIFY_THROWS_EXCEPTION(EAbort, w->B_VisualizaClick(w->B_Visualiza));
        QCOMPARE(whileReading, QList<int>{Qt::WaitCursor});
        // Two messages, one from each run, both shown after the wait cursor was restored.
        QCOMPARE(atMessages, (QList<int>{-1, -1}));
        QCOMPARE(cursor(), -1);

        // Dropping the table makes the read fail, so the cursor must be restored on that path too.
        db->exec(QStringLiteral("drop table karve_mat.estoque"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, w->B_VisualizaClick(w->B_Visualiza));
        QCOMPARE(cursor(), -1);
        ui::MessageService::setHandler(previous);
    }

    void nonIntegerLineStopsTheRun_data() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "MDesconsideraContas"
                                 << "320\n3x"
                                 << "ATENÇÃO: \"Desconsidera Contas\" aceita um código numérico "
                                    "por linha; \"3x\" não é um código válido.";
        QTest::newRow("a tab") << "MCategoriaCompra"
                               << "4\n\t"
                               << "ATENÇÃO: \"Categoria Compra\" aceita um código numérico por "
                                  "linha; \"\t\" não é um código válido.";
        QTest::newRow("blanks") << "MAlmoxarifado"
                                << "10\n  "
                                << "ATENÇÃO: \"Almoxarifado Estoque\" aceita um código numérico "
                                   "por linha; \"  \" não é um código válido.";
        QTest::newRow("a negative code") << "MAlmoxarifado"
                                         << "5\n-3"
                                         << "ATENÇÃO: \"Almoxarifado Estoque\" aceita um código "
                                            "numérico por linha; \"-3\" não é um código válido.";
    }
    void nonIntegerLineStopsTheRun() {
        QFETCH(QString, memo);
        QFETCH(QString, lines);
        QFETCH(QString, message);
        auto* m = w->findChild<QPlainTextEdit*>(memo);
        m->setPlainText(lines);
        const QList<qint64> keyOne = lista(1);
        test::MessageRecorder rec;
        // Passing B_Imprime as the sender runs the same checks as a print.
        QVERIFY_THROWS_EXCEPTION(EAbort, w->B_VisualizaClick(w->B_Imprime));
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(rec.messages.at(0).kind, MessageKind::Warning);
        QCOMPARE(w->focusWidget(), m);
        // The offending line is selected in the memo that gets the focus.
        QCOMPARE(m->textCursor().selectedText(), lines.split('\n').last());
        // Validation stops before any key is rewritten.
        QCOMPARE(lista(1), keyOne); // no list was rewritten
        QVERIFY(!w->dados());
    }

    void printAndPreviewOfAStatement() {
        // Stock of material 1 (family 1, group 100) in warehouse 10 since 2000.
        db->exec(QStringLiteral("insert into karve_mat.estoque (codigo_almoxarifado, "
                                "codigo_material) values (10, 1)"));
        db->exec(QStringLiteral("insert into karve_mat.movimento_estoque (codigo_empresa, "
                                "codigo_almoxarifado, codigo_material, data, quantidade, peso, "
                                "valor) values (1, 10, 1, %1, 10, 100, 500)")
                     .arg(DateTimeValue::fromDate(QDate(2000, 1, 3))));
        QStringList failures;
        ui::ModuleApplication::instance().setExceptionHook(
            [&](QObject*, const Exception& e) { failures << e.message(); });
        int printed = 0;
        QList<Report*> reports;
        QStringList devices;
        // Stands in for printing; it records each Report it is handed and that report's device.
        const auto previous = printing::ReportPrintJob::setHandler([&](Report& r) {
            ++printed;
            reports << &r;
            devices << r.deviceType();
            // The PDF export passes through the same handler; the print-dialog checks apply only
            // to printer runs.
            if (r.deviceType() == QLatin1String(Report::kPdfFileDevice))
                return; // the export
            QVERIFY(r.showPrintDialog());
            QVERIFY(r.allowPrintToFile());
            QCOMPARE(QFileInfo(r.printFileName()).fileName(), QStringLiteral("Report.pdf"));
        });
        test::MessageRecorder rec;

        w->B_Imprime->click();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY2(rec.messages.isEmpty(), qPrintable(rec.texts().join('\n')));
        QCOMPARE(printed, 1);
        // An export to a PDF file in between points the report at that file ...
        QTemporaryDir exportDir;
        w->exportar_pdf(reports.at(0), exportDir.filePath(QStringLiteral("dre-export.pdf")));
        QCOMPARE(reports.at(0)->deviceType(), QString::fromLatin1(Report::kPdfFileDevice));
        rec.messages.clear();
        // ... and a second run prints the same report (its logo fetched once)
        // on the printer again, not into that file.
        w->B_Imprime->click();
        // The export counted one and the second click another, so the count is 3.
        QCOMPARE(printed, 3);
        // The second run reuses the Report object but prints it on the printer again.
        QCOMPARE(reports.at(2), reports.at(0));
        QCOMPARE(devices.at(0), QString::fromLatin1(Report::kPrinterDevice));
        QCOMPARE(devices.at(2), QString::fromLatin1(Report::kPrinterDevice));
        // Reset to 1 so that any print made by the preview would show in the check at the end.
        printed = 1;
        QVERIFY(!w->findChild<printing::TF_Preview*>());
        QString previewDevice;
        QVERIFY(!w->dados()->relatorio()->isEmpty());

        int previews = 0;
        QTimer closer;
        // The preview is modal and blocks click(), so a 20 ms timer looks for it and cancels it.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* p = w->findChild<printing::TF_Preview*>(QStringLiteral("F_Preview"));
            if (p && p->isVisible()) {
                ++previews;
                previewDevice = p->ppViewer1->report()->deviceType();
                p->setModalResult(ui::ModalResult::Cancel);
            }
        });
        closer.start(20);
        w->B_Visualiza->click();
        closer.stop();
        QCOMPARE(previews, 1);
        QCOMPARE(previewDevice, QString::fromLatin1(Report::kScreenDevice));
        QCOMPARE(printed, 1);
        // QTRY because the closed preview is released after an event.
        QTRY_VERIFY(!w->findChild<printing::TF_Preview*>()); // released after closing
        printing::ReportPrintJob::setHandler(previous);
        ui::ModuleApplication::instance().clearExceptionHook();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY(rec.messages.isEmpty());
        QVERIFY(!w->botaoClicado());
    }

    void leavingTheEditsRunsTheirChecks() {
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        test::MessageRecorder rec;
        w->Edt_Familia->setFocus();
        QTRY_VERIFY(w->Edt_Familia->hasFocus());
        QTest::keyClicks(w->Edt_Familia, QStringLiteral("2"));
        QTest::keyClick(w->Edt_Familia, Qt::Key_Return); // Enter moves on like Tab
        // Enter runs the family's exit check just as Tab would.
        QCOMPARE(w->Label11->text(), QStringLiteral("Familia B"));
        QTRY_VERIFY(w->Edt_Grupo->hasFocus()); // a new family asks for its group
        w->Edt_ContaContabil->setFocus();
        QTRY_VERIFY(w->Edt_ContaContabil->hasFocus());
        QTest::keyClicks(w->Edt_ContaContabil, QStringLiteral("999"));
        // The toolbar takes the focus away first: the check stops the run.
        w->B_Visualiza->click();
        QCOMPARE(rec.texts(), QStringList{"Conta Contábil inexistente!"});
        QVERIFY(!w->dados());
        // botaoClicado() is false after the stopped run.
        QVERIFY(!w->botaoClicado());
    }

    void tabMovesOnFromMemosAndRadioGroups() {
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Finds a radio button by caption, or returns nullptr if none has it.
        const auto radio = [](QWidget* group, const QString& caption) {
            for (auto* r : group->findChildren<QRadioButton*>())
                if (r->text() == caption)
                    return r;
            return static_cast<QRadioButton*>(nullptr);
        };
        w->setTipoData('B');
        w->setGrupoTipo('T');
        struct Step {
            QWidget* from;
            QWidget* to;
        };
        const Step steps[] = {
            {w->Edt_DataFim, radio(w->cxRadioGroup1, QStringLiteral("Baixa"))},
            {radio(w->cxRadioGroup1, QStringLiteral("Baixa")), w->Edt_DataBase},
            {w->MAlmoxarifado, w->MCategoriaCompra},
            {w->MCategoriaCompra, radio(w->RdG_GrupoTipo, QStringLiteral("Todos"))},
            {radio(w->RdG_GrupoTipo, QStringLiteral("Todos")), w->Edt_Familia},
            // The excluded-group memo is disabled while no family is chosen.
            {w->MDesconsideraContas, w->ChkBxMovimentacaoBancaria},
        };
        const QString memoText = w->MAlmoxarifado->toPlainText();
        for (const Step& step : steps) {
            step.from->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(step.from->hasFocus());
            // The key goes to whatever has the focus, which for a radio group is one of its
            // buttons.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_VERIFY2(step.to->hasFocus(),
                         qPrintable(step.from->objectName() + " -> " +
                                    QApplication::focusWidget()->objectName()));
        }
        // Tab moved the focus on instead of being typed into the memos.
        QCOMPARE(w->MAlmoxarifado->toPlainText(), memoText); // no tab typed into the memo
        QVERIFY(!w->MCategoriaCompra->toPlainText().contains(QLatin1Char('\t')));
        // Back-tab lands on the chosen item too.
        w->Edt_DataBase->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w->Edt_DataBase->hasFocus());
        QTest::keyClick(w->Edt_DataBase, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(radio(w->cxRadioGroup1, QStringLiteral("Baixa"))->hasFocus());
    }

    void captionStaysPortugueseWhenTheLanguageChanges() {
        // Language 3 changes the base form's buttons but leaves this form's caption in Portuguese.
        w->siLang_F_Print_Form5->apply(3);
        QCOMPARE(w->windowTitle(), QStringLiteral("Demonstrativo do Resultado do Exercício"));
        QCOMPARE(w->B_Sair->text(), QStringLiteral("E&xit")); // the base's buttons do change
        w->siLang_F_Print_Form5->apply(1);
        QCOMPARE(w->B_Sair->text(), QStringLiteral("&Sair"));
    }

    void headerComposesTheControls() {
        w->Edt_Familia->setValue(1);
        w->Edt_FamiliaExit(w.get());
        const auto h = w->cabecalho();
        QCOMPARE(h.empresa, QStringLiteral("( 01) Alfa"));
        QCOMPARE(h.empresaLocal, QStringLiteral(" <Todas>"));
        QCOMPARE(h.periodo, w->Edt_DataInicio->text() + " a " + w->Edt_DataFim->text());
        QCOMPARE(h.relativo, QStringLiteral("Vencimento"));
        QCOMPARE(h.tipoGrupo, QStringLiteral("Produtos"));
        QCOMPARE(h.familia, w->Edt_Familia->text() + " - Familia A");
        // An empty group edit prints as "0" in the header, while an empty family edit prints as
        // nothing.
        QCOMPARE(h.grupo, QStringLiteral("0 - <Todos>"));
        // Only the group prints 0 for an empty edit.
        w->Edt_Familia->setText(QString());
        w->Label11->setText(QStringLiteral("<Todas>"));
        QCOMPARE(w->cabecalho().familia, QStringLiteral(" - <Todas>"));
    }
};

QTEST_MAIN(TstIncomeStatementWindow)
#include "tst_incomestatementwindow.moc"
