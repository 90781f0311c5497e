// The advanced search window: the statement it shows for each choice of table, field,
// condition and value; the value input by the field's kind; a search on headers and one on
// lines found and their document handed to the preview; the types barred to the user left
// out; a result of another table shows no document; F5; a failure in the "Erro " box. On
// SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/PesquisaTeste.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "support/PromptRoteiro.h"
#include "windows/dialogos/FrmUtilProcura.h"
#include "support/Suites.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace tst_frmutilprocura {

using namespace testepesquisa;

namespace {

struct Janela {
    FrmUtilProcura f;
    QComboBox* procura;
    QComboBox* campo;
    QComboBox* conde;
    QDoubleSpinBox* numero;
    QDateEdit* data;
    QLineEdit* texto;
    QPlainTextEdit* cmd;
    QList<std::pair<qint32, QString>> previstos;   // the documents handed to the preview

    explicit Janela(QSqlDatabase db)
        : f(db)
    {
        procura = f.findChild<QComboBox*>(QStringLiteral("cmbProcura"));
        campo = f.findChild<QComboBox*>(QStringLiteral("cmbCampo"));
        conde = f.findChild<QComboBox*>(QStringLiteral("cmbConde"));
        numero = f.findChild<QDoubleSpinBox*>(QStringLiteral("txtWNumero"));
        data = f.findChild<QDateEdit*>(QStringLiteral("txtWData1"));
        texto = f.findChild<QLineEdit*>(QStringLiteral("txtWtexto"));
        cmd = f.findChild<QPlainTextEdit*>(QStringLiteral("txtCmd"));
        f.mostraPreVisualizacao = [this] {
            previstos << std::pair{ModMain::ctx().lPreviewTipoDoc, ModMain::ctx().sPreviewNumDoc};
        };
        f.resize(900, 600);
        f.show();
    }

    void escolhe(QComboBox* c, const QString& texto)
    {
        const int i = c->findText(texto, Qt::MatchFixedString);
        QVERIFY2(i >= 0, qPrintable(texto));
        c->setCurrentIndex(i);
    }
    void escreve(const QString& t)
    {
        texto->clear();
        QTest::keyClicks(texto, t);
    }
    void clica(const char* botao)
    {
        QTest::mouseClick(f.findChild<QPushButton*>(QString::fromLatin1(botao)), Qt::LeftButton);
    }
    // The values of a column of the rows found.
    QStringList coluna(const QString& nome)
    {
        QStringList r;
        Grelhas::ModeloConsulta* m = f.modelo();
        if (!m)
            return r;
        const int c = m->indiceColuna(nome);
        for (int l = 0; l < m->rowCount(); ++l)
            r << m->valor(l, c).toString();
        return r;
    }
    void clicaLinha(int linha)
    {
        QTableView* t = f.grelha()->tabela();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(linha, 0)).center());
    }
};

} // namespace

class TstFrmUtilProcura : public QObject {
    Q_OBJECT

    testepesquisa::Empresas m_empresas;
    testsupport::PromptRoteiro m_prompt;

private slots:
    void cleanupTestCase() { m_empresas.fecha(); }
    void init() { m_prompt.limpa(); }

    // Opening, and the statement and input each choice gives.
    void instrucaoMostrada_data() { testsupport::linhasTiposBD(); }
    void instrucaoMostrada()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        Janela j(e.db);
        QCOMPARE(j.f.windowTitle(), QStringLiteral("Procura"));
        QCOMPARE(j.procura->currentText(), QStringLiteral("Documentos (Cabeçalhos)"));
        // The first field is chosen from the start, so that the statement is always whole.
        QCOMPARE(j.campo->currentText().toUpper(), QStringLiteral("CHAVE_CABECALHO"));
        QCOMPARE(j.cmd->toPlainText(), QStringLiteral("SELECT * FROM vrelcabstk WHERE CHAVE_CABECALHO = 0"));
        QVERIFY(!j.cmd->isEnabled());
        QVERIFY(j.f.findChild<QPushButton*>(QStringLiteral("CmdAbrir"))->isEnabled());
        QVERIFY(j.numero->isVisible() && !j.texto->isVisible() && !j.data->isVisible());

        j.escolhe(j.campo, QStringLiteral("NOME_CLIENTE_S"));
        QVERIFY(j.texto->isVisible() && !j.numero->isVisible() && !j.data->isVisible());
        j.escolhe(j.conde, QStringLiteral("Contenha"));
        j.escreve(QStringLiteral("Porto"));
        QCOMPARE(j.cmd->toPlainText(), QStringLiteral("SELECT * FROM vrelcabstk WHERE NOME_CLIENTE_S LIKE '%Porto%'"));

        j.escolhe(j.campo, QStringLiteral("DATA_DOC_S"));
        QVERIFY(j.data->isVisible() && !j.texto->isVisible());
        QCOMPARE(j.data->date(), dataTrabalho());
        j.escolhe(j.conde, QStringLiteral("Maior ou igual"));
        QCOMPARE(j.cmd->toPlainText(), QStringLiteral("SELECT * FROM vrelcabstk WHERE DATA_DOC_S >= ")
                                           + ModMain::FormataDataSQL(dataTrabalho()));

        // Another table: its own first field, "Mostra documento" off for the movements.
        j.escolhe(j.procura, QStringLiteral("Documentos cco"));
        QCOMPARE(j.campo->currentText().toUpper(), QStringLiteral("MV_NR"));
        QVERIFY(j.cmd->toPlainText().startsWith(QStringLiteral("SELECT * FROM vrelmov WHERE MV_NR >= ")));
        QVERIFY(!j.f.findChild<QPushButton*>(QStringLiteral("CmdAbrir"))->isEnabled());
        QVERIFY(m_prompt.mostrados().isEmpty());
    }

    // A header found, and a line found: each hands its document (type plus 1000, number) to
    // the preview; a barred type's rows are never found.
    void procuraEMostraDocumento_data() { testsupport::linhasTiposBD(); }
    void procuraEMostraDocumento()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        Janela j(e.db);
        j.escolhe(j.campo, QStringLiteral("NOME_CLIENTE_S"));
        j.escolhe(j.conde, QStringLiteral("Contenha"));
        j.escreve(QStringLiteral("ÁLVARO"));
        j.clica("CmdExe");
        // Header 4 is of the barred type.
        QCOMPARE(j.coluna(QStringLiteral("CHAVE_CABECALHO")), QStringList{QStringLiteral("1")});
        j.clicaLinha(0);
        j.clica("CmdAbrir");
        QCOMPARE(j.previstos, (QList<std::pair<qint32, QString>>{{kTipoPermitido + 1000, QStringLiteral("9")}}));

        j.escreve(QStringLiteral("o'neil"));
        j.clica("CmdExe");
        QCOMPARE(j.coluna(QStringLiteral("NRDOC_S")), QStringList{QStringLiteral("10")});

        // Lines: the statement runs by F5 in any control.
        j.escolhe(j.procura, QStringLiteral("Documentos (Linhas)"));
        // The rows shown are still headers: no line to show.
        j.previstos.clear();
        j.clicaLinha(0);
        j.clica("CmdAbrir");
        QVERIFY(j.previstos.isEmpty());
        j.escolhe(j.campo, QStringLiteral("DESIGNACAO_LS"));
        j.escolhe(j.conde, QStringLiteral("Contenha"));
        j.escreve(QStringLiteral("d'oliva 50%"));
        j.f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&j.f));
        j.texto->setFocus();
        QTest::keyClick(j.texto, Qt::Key_F5);
        QCOMPARE(j.coluna(QStringLiteral("NRDOC_LS")),
                 (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("8")}));
        j.clicaLinha(2);
        j.clica("CmdAbrir");
        QCOMPARE(j.previstos, (QList<std::pair<qint32, QString>>{{kTipoPermitido + 1000, QStringLiteral("11")}}));

        // A number field: the barred type finds nothing.
        j.escolhe(j.campo, QStringLiteral("TIPO_DOC_LS"));
        j.escolhe(j.conde, QStringLiteral("Igual"));
        QVERIFY(j.numero->isVisible());
        j.numero->setValue(kTipoBarrado);
        j.clica("CmdExe");
        QCOMPARE(j.f.modelo()->rowCount(), 0);
        j.previstos.clear();
        j.clica("CmdAbrir");
        QVERIFY(j.previstos.isEmpty());
        QVERIFY(m_prompt.mostrados().isEmpty());
    }

    // A search the database fails is shown in the "Erro " box with the database's message and
    // source; the rows shown before stay.
    void falha()
    {
        for (const QString& tipo : testsupport::tiposBD()) {
            Empresa& e = m_empresas.de(tipo);
            {
                QSqlDatabase outra = QSqlDatabase::cloneDatabase(e.db, QStringLiteral("tst_frmutilprocura_outra"));
                QVERIFY(outra.open());
                QVERIFY(Dialecto::preparaSessao(outra));
                Janela j(outra);
                m_prompt.limpa();
                j.clica("CmdExe");
                QCOMPARE(j.f.modelo()->rowCount(), 0);
                j.numero->setValue(1);
                j.clica("CmdExe");
                QCOMPARE(j.f.modelo()->rowCount(), 1);
                outra.close();
                j.clica("CmdExe");
                QCOMPARE(m_prompt.mostrados().size(), 1);
                QCOMPARE(m_prompt.ultimoTitulo(), QStringLiteral("Erro "));
                QVERIFY2(m_prompt.ultimoTexto().startsWith(QStringLiteral("Erro # ")), qPrintable(m_prompt.ultimoTexto()));
                QVERIFY(m_prompt.ultimoTexto().contains(QStringLiteral(" gerado por ") + outra.driverName() + QLatin1Char('\r')));
                QCOMPARE(j.f.modelo()->rowCount(), 1);
            }
            QSqlDatabase::removeDatabase(QStringLiteral("tst_frmutilprocura_outra"));
        }
    }
};

OVINTRA_SUITE(TstFrmUtilProcura)

} // namespace tst_frmutilprocura
#include "tst_frmutilprocura.moc"
