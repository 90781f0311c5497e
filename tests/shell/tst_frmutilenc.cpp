// The window "Encerramento Stocks" as the main window's command 213 opens it, modal, both boxes
// ticked: one unticked asks first and "Não" writes nothing; a closing with both boxes ticked
// says first that it moves the company's closing date and asks for the administrator's password
// (cancelled, or a wrong one, writes nothing) and, given it, ends with "Encerramento concluído!"
// and its row in the history; the Delete key on that row,
// answered Yes, deletes the date's closing, and the history is empty again. While a run goes
// the window cannot be closed.
#include "base/ModMain.h"
#include "data/documentos/EncerramentoStock.h"
#include "platform/Barras.h"
#include "platform/PromptWidgets.h"
#include "platform/grelhas/Grelha.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/documentos/FrmUtilEnc.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace tst_frmutilenc {

namespace {

template <typename T>
T* filhoEnc(QWidget* w, const QString& nome)
{
    T* c = w->findChild<T*>(nome);
    if (!c)
        QTest::qFail(qPrintable(nome), __FILE__, __LINE__);
    return c;
}

const QString kSenhaAdministrador = QStringLiteral("Chave do Fecho");

bool preparaEnc(QSqlDatabase db)
{
    Artigos::Artigo a = testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"));
    if (!testsupport::gravaArtigo(db, a))
        return false;
    // An entry of 12 at 2.5 into warehouse 1, straight into the tables.
    return testsupport::executa(db,
                                QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                               "MOEDA_S, CAMBIO_S, ARMAZEM_S, MARCA_S) VALUES (900, 23, 'EI1', ?, 1, 1, 1, 0)"),
                                {QDate(2024, 1, 5)})
        && testsupport::executa(db,
                                QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, ARMAZEM_LS, "
                                               "TIPO_DOC_LS, NRDOC_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS) "
                                               "VALUES (900, 1, ?, 1, 23, 'EI1', 'A1', 12, 2.5)"),
                                {QDate(2024, 1, 5)});
}

} // namespace

class TstFrmUtilEnc : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void encerraEElimina()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaEnc(db));
        QVERIFY(testsupport::defineAdministrador(empresa.principal(), kSenhaAdministrador));
        ModMain::ctx().iCodUtil = 1;
        testsupport::PromptRoteiro prompt;

        bool visto = false;
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<FrmUtilEnc*>(QApplication::activeModalWidget());
            if (!w) {
                QTest::qFail("the window did not open modal", __FILE__, __LINE__);
                return;
            }
            visto = true;
            auto* data = filhoEnc<QDateEdit>(w, QStringLiteral("txtdata"));
            auto* quanta = filhoEnc<QCheckBox>(w, QStringLiteral("ckquanta"));
            auto* custo = filhoEnc<QCheckBox>(w, QStringLiteral("ckcusto"));
            auto* val = filhoEnc<QComboBox>(w, QStringLiteral("CmbVal"));
            auto* ok = filhoEnc<QPushButton>(w, QStringLiteral("cmdOK"));
            auto* grelha = filhoEnc<Grelhas::Grelha>(w, QStringLiteral("Grid"));
            if (QTest::currentTestFailed()) {
                w->reject();
                return;
            }
            QCOMPARE(data->date(), QDate::currentDate());
            QCOMPARE(val->currentText(), QStringLiteral("Preço custo médio"));
            QVERIFY(quanta->isChecked());
            QVERIFY(custo->isChecked());
            QCOMPARE(grelha->modelo()->rowCount(), 0);

            if (const QString ficheiro = qEnvironmentVariable("OVINTRA_CAPTURA_ENCERRAMENTO"); !ficheiro.isEmpty())
                w->grab().save(ficheiro);

            // A box unticked: the question names what goes to zero; "Não" writes nothing.
            data->setDate(QDate(2024, 6, 30));
            quanta->setChecked(false);
            prompt.responde(Prompt::Nao);
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(prompt.textos().size(), 1);
            QVERIFY2(prompt.ultimoTexto().contains(QStringLiteral("põe a zero as quantidades em stock"))
                         && prompt.ultimoTexto().contains(QStringLiteral("30-06-2024")),
                     qPrintable(prompt.ultimoTexto()));
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002")), 0);
            QCOMPARE(grelha->modelo()->rowCount(), 0);
            QVERIFY(ok->isEnabled());

            // Both ticked: the closing moves the company's closing date, says so first and asks
            // for the administrator's password; cancelled, nothing is written and the period
            // stays open.
            quanta->setChecked(true);
            prompt.limpa();
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(prompt.textos().size(), 1);
            const testsupport::PromptRoteiro::Registo pedido = prompt.mostrados().value(0);
            QCOMPARE(pedido.tipo, testsupport::PromptRoteiro::Registo::Tipo::Texto);
            QVERIFY2(pedido.mensagem.texto.contains(QStringLiteral("data de fecho da empresa"))
                         && pedido.mensagem.texto.contains(QStringLiteral("30-06-2024"))
                         && pedido.mensagem.texto.contains(QStringLiteral("deixam de poder ser criados, alterados, anulados ou eliminados"))
                         && pedido.mensagem.texto.contains(QStringLiteral("password do administrador")),
                     qPrintable(pedido.mensagem.texto));
            QCOMPARE(pedido.mensagem.titulo, QStringLiteral("Protector da base de dados"));
            const auto nadaEscrito = [&] {
                QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002")), 0);
                QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelprmstk WHERE fecho IS NOT NULL")), 0);
                QCOMPARE(grelha->modelo()->rowCount(), 0);
                QVERIFY(ok->isEnabled());
            };
            nadaEscrito();
            // A wrong password: told so, nothing written.
            prompt.limpa();
            prompt.respondeTexto(QStringLiteral("errada"));
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(prompt.textos().size(), 2);
            QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Password incorrecta!"));
            nadaEscrito();
            if (const QString ficheiro = qEnvironmentVariable("OVINTRA_CAPTURA_FECHO"); !ficheiro.isEmpty()) {
                // The request as the program shows it, over the window.
                QTimer::singleShot(200, w, [ficheiro] {
                    if (auto* caixa = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                        caixa->setTextValue(QStringLiteral("senha"));
                        caixa->window()->grab().save(ficheiro);
                        caixa->reject();
                    }
                });
                Prompt::ServicoWidgets().pedeTexto(pedido.mensagem.titulo, pedido.mensagem.texto, {}, true);
            }

            // The administrator's password: the closing, and the period up to its date closed.
            prompt.limpa();
            prompt.respondeTexto(kSenhaAdministrador);
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(prompt.textos().size(), 2);
            QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Encerramento concluído!"));
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelprmstk WHERE fecho = ?"),
                                        {QDate(2024, 6, 30)}),
                     1);
            QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Informação"));
            QCOMPARE(grelha->modelo()->rowCount(), 1);
            QCOMPARE(grelha->modelo()->index(0, 0).data(Qt::EditRole).toDate(), QDate(2024, 6, 30));
            QCOMPARE(grelha->modelo()->index(0, 1).data().toString(),
                     EncerramentoStock::numero(QDate::currentDate(), 1));
            QVERIFY(ok->isEnabled());

            // Delete on the row: the question, then the date's closing goes.
            prompt.limpa();
            prompt.responde(Prompt::Sim);
            grelha->tabela()->setFocus();
            grelha->defineLinhaActual(0);
            QTest::keyClick(grelha->tabela(), Qt::Key_Delete);
            QCOMPARE(prompt.textos().value(0), QStringLiteral("Deseja realmente eliminar este encerramento?"));
            QCOMPARE(prompt.mostrados().value(0).mensagem.titulo, QStringLiteral("Protector da base de dados"));
            QCOMPARE(grelha->modelo()->rowCount(), 0);
            w->reject();
        });
        testsupport::PrincipalTeste m;
        m.Abar_ToolClick(213);
        QVERIFY(visto);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 1002")), 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = 1002")), 0);
    }

    // A run in progress keeps the window open: reject and close are ignored until it ends.
    void fechoBloqueadoDuranteCorrida()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaEnc(db));
        QVERIFY(testsupport::defineAdministrador(empresa.principal(), kSenhaAdministrador));
        ModMain::ctx().iCodUtil = 1;
        testsupport::PromptRoteiro prompt;
        prompt.respondeTexto(kSenhaAdministrador);   // the closing date moves
        FrmUtilEnc w(db, empresa.principal());
        w.show();
        auto* ok = filhoEnc<QPushButton>(&w, QStringLiteral("cmdOK"));
        auto* sair = filhoEnc<QPushButton>(&w, QStringLiteral("CmdClose"));
        if (QTest::currentTestFailed())
            return;
        bool aberta = false, bloqueado = false;
        // The timer fires from inside the run, when its progress lets the window repaint.
        QTimer t;
        t.setInterval(0);
        QObject::connect(&t, &QTimer::timeout, &w, [&] {
            if (!w.aCorrer())
                return;
            w.reject();
            w.close();
            aberta = w.isVisible();
            bloqueado = !sair->isEnabled() && !ok->isEnabled();
            t.stop();
        });
        t.start();
        w.Encerra();
        t.stop();
        QVERIFY(bloqueado);
        QVERIFY(aberta);
        QVERIFY(w.isVisible());
        QVERIFY(ok->isEnabled());
        QVERIFY(prompt.mostrou(QStringLiteral("Encerramento concluído!")));
    }
};

OVINTRA_SUITE(TstFrmUtilEnc)

} // namespace tst_frmutilenc
#include "tst_frmutilenc.moc"
