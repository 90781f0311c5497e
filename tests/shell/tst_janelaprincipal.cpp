// From the login to leaving the program, on every database kind: the main window with the
// last company, company and date changes, the schema-upgrade hook and the state file; the
// document register kept open across a company change lists the new company's documents, and
// one left holding another company's rows refuses to open or cancel them, with numbered and
// GUID keys; the working date follows its type, and a "Não" to the unsaved-edits question
// leaves the date where it was. OVINTRA_USES_MARIADB
#include "data/ModBD.h"
#include "data/Chaves.h"
#include "data/MovimentosTeste.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/documentos/FrmMan.h"
#include "base/Texto1252.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/administracao/Empresas.h"
#include "shell/FrmLogin.h"
#include "shell/FrmMain.h"
#include "base/ModMain.h"
#include "base/Senhas.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "windows/Interfaces.h"
#include "windows/documentos/FrmStkMov.h"
#include "support/Suites.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace tst_janelaprincipal {

namespace {

using testsupport::consulta;

// An installation with the demo user, companies 1 Alfa, 2 Beta and 3 Gama (an old schema)
// and 4 Delta (barred to the user), of the key form given; the first step that fails, for
// OVINTRA_VERIFICA.
Resultado preparaInstalacao(bool guid = false)
{
    Resultado r = ModBD::criaBDPrincipal();
    if (r)
        r = ModBD::AbreBDPrincipal();
    if (!r)
        return r;
    QSqlDatabase p = ModBD::bdPrincipal();
    r = consulta(p, QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) VALUES (?, ?, ?, ?)"),
                 {1, QStringLiteral("Administrador"), Senhas::cria(QStringLiteral("demo")), QStringLiteral("ADMIN")});
    const QList<std::pair<int, QString>> empresas = {
        {1, QStringLiteral("Alfa")}, {2, QStringLiteral("Beta")}, {3, QStringLiteral("Gama")}, {4, QStringLiteral("Delta")}};
    for (const auto& [cod, nome] : empresas) {
        if (r)
            r = consulta(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)"), {cod, nome});
        if (r)
            r = consulta(p, QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME) VALUES (?, ?)"), {cod, nome});
        if (r)
            r = ModBD::criaBDEmpresa(cod, guid);
    }
    if (r)
        r = consulta(p, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (?, ?, ?, ?)"), {1, 1, 4, 1});
    // Company 3 is an older database; company 2 has dynamic tables and a closing date.
    ModMain::ctx().iCodEmpresa = 3;
    if (r)
        r = ModBD::AbreBDEmpresa();
    if (r)
        r = consulta(ModBD::bdEmpresa(), QStringLiteral("UPDATE versao SET numero = ?"), {2009001});
    ModMain::ctx().iCodEmpresa = 2;
    if (r)
        r = ModBD::AbreBDEmpresa();
    if (r)
        r = consulta(ModBD::bdEmpresa(), QStringLiteral("UPDATE vrelprmstk SET dynaon = ?, fecho = ?"),
                     {1, QDate(2009, 6, 30)});
    ModBD::fechaBDEmpresa();
    ModMain::ctx().iCodEmpresa = 0;
    return r;
}

// The list of third parties and the document register, as far as a company change sees them.
class ListaFalsa : public QWidget, public Janelas::ListaPorGrupo {
public:
    void defineGrupo(const QString&) override {}
    void Carrega() override {}
};

class RegistoFalso : public QWidget, public Janelas::RegistoDocumentos {
public:
    void mostraAba(int) override {}
    void seleccionaTipo(int) override {}
    void activaImpressao(bool) override {}
    void recarregaEmpresa() override {}
};

QString caminhoEstado()
{
    return QDir(ModMain::ctx().sAppPath).filePath(QStringLiteral("vrel.cfg"));
}

} // namespace

class TstJanelaPrincipal : public QObject {
    Q_OBJECT

    QList<qint32> m_versoes;

    FrmMain* entra(const QString& senha = QStringLiteral("demo"))
    {
        FrmMain::Ganchos g;
        g.actualizaEsquema = [this](qint32 v) { m_versoes << v; };
        QPointer<FrmLogin> login = new FrmLogin(g);
        login->show();
        login->findChild<QLineEdit*>(QStringLiteral("TxtUtil"))->setText(QStringLiteral("Administrador"));
        login->findChild<QLineEdit*>(QStringLiteral("TxtPass"))->setText(senha);
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        FrmMain* m = FrmMain::instancia();
        if (m)
            QTest::qWait(0);   // the login window goes
        return m;
    }

private slots:
    void init() { m_versoes.clear(); }

    void percurso_data() { testsupport::linhasTiposBD(); }
    void percurso()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preparaInstalacao());
        QVERIFY(Texto1252::escreveLinhas(caminhoEstado(), {QStringLiteral("TPData=S"), QStringLiteral("DefEmp=2"),
                                                            QStringLiteral("ACData=31-12-2009"), QStringLiteral("Navegador=0")}));

        // A wrong password first.
        QVERIFY(!entra(QStringLiteral("errada")));
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Login inválido! Tente novamente."));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmLogin"))
                w->close();

        QPointer<FrmMain> m = entra();
        QVERIFY(m);
        QCOMPARE(m->windowTitle(), QStringLiteral("Ovintra 2010 - Zelbor"));
        // The barred company is not listed; the last company is selected and open.
        QStringList listadas;
        for (int i = 0; i < m->CmbEmpresa->count(); ++i)
            listadas << Empresas::nomeDeItem(m->CmbEmpresa->itemText(i));
        QCOMPARE(listadas, QStringList({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama")}));
        QCOMPARE(m->CmbEmpresa->currentData().toInt(), 2);
        QCOMPARE(ModMain::ctx().iCodEmpresa, qint16(2));
        QCOMPARE(ModMain::ctx().sNomeEmpresa, QStringLiteral("Beta"));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(2));
        QCOMPARE(m->CmbTipo->currentText(), QStringLiteral("Manual"));
        QCOMPARE(m->TxtData->date(), QDate(2009, 12, 31));
        QVERIFY(m->TxtData->isEnabled());
        QCOMPARE(ModMain::ctx().iAnoTrabalho, qint16(2009));
        QCOMPARE(ModMain::ctx().vDataFecho, std::optional<QDate>(QDate(2009, 6, 30)));
        QVERIFY(m->Abar->accoes(208).first()->isVisible());
        QVERIFY(!m->Abar->bandaVisivel(QStringLiteral("Navegador")));
        QVERIFY(m_versoes.isEmpty());

        // Changing company closes the other windows (not the register), reopens the company
        // database and shows the upgrade of an old schema.
        auto* lista = new ListaFalsa;
        lista->setObjectName(QStringLiteral("FrmListTerc"));
        lista->setWindowTitle(QStringLiteral("Listagem"));
        QPointer<QMdiSubWindow> sLista = m->abreFilho(lista);
        auto* registo = new RegistoFalso;
        registo->setObjectName(QStringLiteral("FrmMan"));
        registo->setWindowTitle(QStringLiteral("Documentos"));
        QPointer<QMdiSubWindow> sRegisto = m->abreFilho(registo);
        QPointer<QWidget> solta = new QWidget;
        solta->setObjectName(QStringLiteral("FrmTerceirosFicha"));
        solta->show();

        const int gama = m->CmbEmpresa->findData(3);
        m->CmbEmpresa->setCurrentIndex(gama);
        emit m->CmbEmpresa->activated(gama);
        QTRY_VERIFY(!sLista);
        QTRY_VERIFY(!solta);
        QVERIFY(sRegisto);
        QCOMPARE(ModMain::ctx().iCodEmpresa, qint16(3));
        QCOMPARE(ModMain::ctx().sNomeEmpresa, QStringLiteral("Gama"));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(3));
        QCOMPARE(m_versoes, QList<qint32>({2009001}));
        // Company 3 has neither dynamic tables nor a closing date: nothing of company 2 stays.
        QVERIFY(!m->Abar->accoes(208).first()->isVisible());
        QVERIFY(!ModMain::ctx().vDataFecho);
        // A layout file that shows the dynamic-tables menu does not show it for this company.
        {
            const QString f = QDir(inst.pastaLayouts()).filePath(QStringLiteral("Administrador3.tb2"));
            QFile ficheiro(f);
            QVERIFY(ficheiro.open(QIODevice::WriteOnly));
            ficheiro.write(Barras::serializa(FrmMain::disposicaoBase()));
            ficheiro.close();
            m->AlteraMenu();
            QVERIFY(!m->Abar->accoes(208).first()->isVisible());
            QFile::remove(f);
        }

        // Changing the working date reopens the company and closes the windows again.
        auto* outra = new QWidget;
        outra->setWindowTitle(QStringLiteral("Outra"));
        QPointer<QMdiSubWindow> sOutra = m->abreFilho(outra);
        m->TxtData->setDate(QDate(2010, 1, 15));
        emit m->TxtData->editingFinished();
        QTRY_VERIFY(!sOutra);
        QCOMPARE(ModMain::ctx().iAnoTrabalho, qint16(2010));
        QCOMPARE(m_versoes.size(), 2);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(3));
        // The same date again is no change.
        emit m->TxtData->editingFinished();
        QCOMPARE(m_versoes.size(), 2);

        // The date type: "Automática" sets today and locks the picker without reopening the
        // company; "Manual" frees the picker and keeps the date.
        m->CmbTipo->setCurrentIndex(0);
        emit m->CmbTipo->activated(0);
        QCOMPARE(m->TxtData->date(), QDate::currentDate());
        QVERIFY(!m->TxtData->isEnabled());
        m->CmbTipo->setCurrentIndex(1);
        emit m->CmbTipo->activated(1);
        QVERIFY(m->TxtData->isEnabled());
        QCOMPARE(m->TxtData->date(), QDate::currentDate());
        QCOMPARE(m_versoes.size(), 2);
        m->TxtData->setDate(QDate(2010, 1, 15));
        emit m->TxtData->editingFinished();
        QCOMPARE(m_versoes.size(), 3);

        // The navigation band, shown at 3000 twips, is written back as it is.
        m->Abar->mostraBanda(QStringLiteral("Navegador"), true);
        m->Abar->defineLarguraBanda(QStringLiteral("Navegador"), 3000);

        // Leaving writes the state file in its order, Windows-1252 with CR LF.
        m->Abar->clica(13);
        QTRY_VERIFY(!m);
        QVERIFY(!ModBD::empresaAberta());
        QFile f(caminhoEstado());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray conteudo = f.readAll();
        const QList<QByteArray> linhas = conteudo.split('\n');
        QCOMPARE(linhas.size(), 5);
        QCOMPARE(linhas.at(0), QByteArray("TPData=S\r"));
        QCOMPARE(linhas.at(1), QByteArray("DefEmp=3\r"));
        QCOMPARE(linhas.at(2), QByteArray("ACData=15-01-2010\r"));
        QVERIFY(linhas.at(3).startsWith("Navegador="));
        QVERIFY(linhas.at(3).mid(10).trimmed().toInt() > 0);
        QCOMPARE(linhas.at(4), QByteArray());
    }

    // State files: missing, without "DefEmp", naming a company that is not listed, with an
    // automatic date, and with lines that say nothing.
    void ficheiroEstado_data()
    {
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<int>("empresa");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QDate>("data");
        const QDate hoje = QDate::currentDate();
        QTest::newRow("sem ficheiro") << QStringList() << 1 << false << hoje;
        QTest::newRow("sem DefEmp") << QStringList({QStringLiteral("TPData=D")}) << 1 << false << hoje;
        QTest::newRow("empresa barrada") << QStringList({QStringLiteral("DefEmp=4")}) << 1 << false << hoje;
        QTest::newRow("empresa apagada") << QStringList({QStringLiteral("DefEmp=77")}) << 1 << false << hoje;
        QTest::newRow("data automática")
            << QStringList({QStringLiteral("TPData=D"), QStringLiteral("DefEmp=2"), QStringLiteral("ACData=31-12-2009")}) << 2
            << false << hoje;
        QTest::newRow("linhas estranhas")
            << QStringList({QStringLiteral("lixo"), QString(), QStringLiteral("TPData=S"), QStringLiteral("DefEmp=3"),
                            QStringLiteral("ACData=31-12-2009"), QStringLiteral("Navegador=abc")})
            << 3 << true << QDate(2009, 12, 31);
        QTest::newRow("data ilegível")
            << QStringList({QStringLiteral("TPData=S"), QStringLiteral("DefEmp=2"), QStringLiteral("ACData=31-13-2009")}) << 2
            << true << hoje;
    }
    void ficheiroEstado()
    {
        QFETCH(QStringList, linhas);
        QFETCH(int, empresa);
        QFETCH(bool, manual);
        QFETCH(QDate, data);
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preparaInstalacao());
        if (!linhas.isEmpty())
            QVERIFY(Texto1252::escreveLinhas(caminhoEstado(), linhas));
        QPointer<FrmMain> m = entra();
        QVERIFY2(m, qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QCOMPARE(m->CmbEmpresa->currentData().toInt(), empresa);
        QCOMPARE(ModMain::ctx().iCodEmpresa, qint16(empresa));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(empresa));
        QCOMPARE(m->CmbTipo->currentIndex() == 1, manual);
        QCOMPARE(m->TxtData->isEnabled(), manual);
        QCOMPARE(m->TxtData->date(), data);
        QVERIFY(!m->Abar->bandaVisivel(QStringLiteral("Navegador")));
        if (linhas.isEmpty())
            QCOMPARE(Texto1252::leLinhas(caminhoEstado()),
                     std::optional<QStringList>(QStringList({QStringLiteral("TPData=D"), QStringLiteral("DefEmp=1"),
                                                             QStringLiteral("ACData=")
                                                                 + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))})));
        m->close();
        QTRY_VERIFY(!m);
        const auto escritas = Texto1252::leLinhas(caminhoEstado());
        QVERIFY(escritas);
        QCOMPARE(escritas->value(1), QStringLiteral("DefEmp=%1").arg(empresa));
        QCOMPARE(escritas->value(3), QStringLiteral("Navegador=0"));
    }

    // Leaving the program with editors holding changes, one inside the main window and one of
    // its own, asks of each as closing it does; a "Não" keeps the program, that editor and the
    // company open; saying "Sim" to the rest leaves.
    void saidaComAlteracoes()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preparaInstalacao());
        QPointer<FrmMain> m = entra();
        QVERIFY(m);
        const auto editor = [&m] {
            FrmStkMov::Pedido p;
            p.operacao = FrmStkMov::Pedido::Operacao::Novo;
            p.iTipoDoc = 1;
            p.sTextoTipo = QStringLiteral("FT    Factura");
            QPointer<FrmStkMov> f = FrmStkMov::abre(p, m);
            if (f) {
                f->TxtCod->setText(QStringLiteral("0"));
                f->documento().bAlterado = true;
            }
            return f;
        };
        m->Abar->mostraBanda(QStringLiteral("Navegador"), false);
        QPointer<FrmStkMov> dentro = editor();
        QVERIFY(dentro && !dentro->isWindow());
        m->Abar->mostraBanda(QStringLiteral("Navegador"), true);
        QPointer<FrmStkMov> solto = editor();
        QVERIFY(solto && solto->isWindow());
        const QString pergunta = QStringLiteral("Deseja fechar o documento sem guardar as alterações efectuadas?");

        prompt.limpa();
        prompt.responde(Prompt::Sim);
        prompt.responde(Prompt::Nao);
        m->Abar->clica(13);
        QCOMPARE(prompt.textos(), (QStringList{pergunta, pergunta}));
        QVERIFY(m && m->isVisible());
        QVERIFY(ModBD::empresaAberta());
        QVERIFY(solto && solto->isVisible());
        QVERIFY(!dentro || !dentro->isVisible());

        prompt.limpa();
        prompt.responde(Prompt::Sim);
        m->close();
        QCOMPARE(prompt.textos(), QStringList{pergunta});
        QTRY_VERIFY(!m);
        QVERIFY(!solto || !solto->isVisible());
        QVERIFY(!ModBD::empresaAberta());
    }

    // Changing the company with an editor holding changes asks, as closing it does: "Não" keeps
    // the editor, the company and the list on it; "Sim" closes the editor and opens the other.
    void mudancaEmpresaComAlteracoes()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preparaInstalacao());
        QPointer<FrmMain> m = entra();
        QVERIFY(m);
        QCOMPARE(ModMain::ctx().iCodEmpresa, qint16(1));
        FrmStkMov::Pedido p;
        p.operacao = FrmStkMov::Pedido::Operacao::Novo;
        p.iTipoDoc = 1;
        p.sTextoTipo = QStringLiteral("FT    Factura");
        QPointer<FrmStkMov> f = FrmStkMov::abre(p, m);
        QVERIFY(f);
        f->TxtCod->setText(QStringLiteral("0"));
        f->documento().bAlterado = true;
        const QString pergunta = QStringLiteral("Deseja fechar o documento sem guardar as alterações efectuadas?");
        const int beta = m->CmbEmpresa->findData(2);
        QVERIFY(beta >= 0);

        prompt.limpa();
        prompt.responde(Prompt::Nao);
        m->CmbEmpresa->setCurrentIndex(beta);
        emit m->CmbEmpresa->activated(beta);
        QCOMPARE(prompt.textos(), QStringList{pergunta});
        QVERIFY(f && f->isVisible());
        QCOMPARE(ModMain::ctx().iCodEmpresa, qint16(1));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        QCOMPARE(m->CmbEmpresa->currentData().toInt(), 1);

        prompt.limpa();
        prompt.responde(Prompt::Sim);
        m->CmbEmpresa->setCurrentIndex(beta);
        emit m->CmbEmpresa->activated(beta);
        QCOMPARE(prompt.textos(), QStringList{pergunta});
        QTRY_VERIFY(!f);
        QCOMPARE(ModMain::ctx().iCodEmpresa, qint16(2));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(2));
        m->close();
    }

    // The register open in company 1, company 2 chosen: it stays open and lists company 2's
    // documents. A register left with company 1's rows while company 2 is open (its connection
    // changed under it) refuses "Eliminar" and "Abrir" on them, in Portuguese, and company 2's
    // documents with the same keys stay as they were. Both key forms, both kinds.
    void registoSegueEmpresa_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (bool guid : {false, true})
                QTest::newRow(qPrintable(t + (guid ? QStringLiteral(" guid") : QStringLiteral(" números")))) << t << guid;
    }
    void registoSegueEmpresa()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preparaInstalacao(guid));
        ModMain::ctx().bUseGUID = guid;
        // The same two keys in both companies: company 1's invoice FT 2010000001 to "Mercearia
        // Central" and its opening stock EI 1; company 2's invoices FT 2010000003 and 2010000004.
        const QVariant k1 = guid ? QVariant(Chaves::novoGuid()) : QVariant(1);
        const QVariant k2 = guid ? QVariant(Chaves::novoGuid()) : QVariant(2);
        const QDate hoje = QDate::currentDate();
        const auto documentos = [&](int empresa, const QList<std::tuple<QVariant, int, QString, QString>>& docs) {
            ModMain::ctx().iCodEmpresa = qint16(empresa);
            OVINTRA_VERIFICA(ModBD::AbreBDEmpresa());
            for (const auto& [chave, tipoDoc, numero, nome] : docs) {
                testemov::Cabecalho c;
                c.chave = chave;
                c.iTipo = tipoDoc;
                c.sNumero = numero;
                c.dData = hoje;
                c.nome = nome;
                c.marca = 0;
                testemov::insereCabecalho(ModBD::bdEmpresa(), c);
            }
            ModBD::fechaBDEmpresa();
        };
        documentos(1, {{k1, 1, QStringLiteral("2010000001"), QStringLiteral("Mercearia Central")},
                       {k2, 23, QStringLiteral("1"), QStringLiteral("Armazém")}});
        documentos(2, {{k1, 1, QStringLiteral("2010000003"), QStringLiteral("Drogaria Beta")},
                       {k2, 1, QStringLiteral("2010000004"), QStringLiteral("Papelaria Beta")}});
        ModMain::ctx().iCodEmpresa = 0;

        QPointer<FrmMain> m = entra();
        QVERIFY(m);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        QPointer<FrmMan> registo = qobject_cast<FrmMan*>(m->abreJanela(QStringLiteral("FrmMan")));
        QVERIFY(registo);
        const auto numeros = [&registo] {
            QStringList n;
            if (Grelhas::ModeloConsulta* modelo = registo->modelo())
                for (int r = 0; r < modelo->rowCount(); ++r) {
                    registo->Grid->defineLinhaActual(r);
                    n << registo->numeroSeleccionado();
                }
            return n;
        };
        const auto seleccionaNumero = [&registo](const QString& numero) {
            for (int r = 0; registo->modelo() && r < registo->modelo()->rowCount(); ++r) {
                registo->Grid->defineLinhaActual(r);
                if (registo->numeroSeleccionado() == numero)
                    return true;
            }
            return false;
        };
        registo->mostraAba(1);
        registo->seleccionaTipo(1);
        QCOMPARE(numeros().join(QLatin1Char(',')), QStringLiteral("2010000001"));
        QCOMPARE(registo->empresa(), std::optional<qint16>(1));

        // Company 2 chosen: the register stays and lists its documents.
        const int beta = m->CmbEmpresa->findData(2);
        m->CmbEmpresa->setCurrentIndex(beta);
        emit m->CmbEmpresa->activated(beta);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(2));
        QVERIFY(registo);
        QCOMPARE(registo->empresa(), std::optional<qint16>(2));
        registo->mostraAba(1);
        registo->seleccionaTipo(1);
        QCOMPARE(numeros().join(QLatin1Char(',')), QStringLiteral("2010000003,2010000004"));

        // Back in company 1, the register shows its rows; then company 2 is opened under it, as a
        // window left behind by a change would see it.
        const int alfa = m->CmbEmpresa->findData(1);
        m->CmbEmpresa->setCurrentIndex(alfa);
        emit m->CmbEmpresa->activated(alfa);
        QCOMPARE(registo->empresa(), std::optional<qint16>(1));
        const auto abre = [](int empresa) {
            ModMain::ctx().iCodEmpresa = qint16(empresa);
            return ModBD::AbreBDEmpresa();
        };
        const auto estado = [](const QVariant& chave) {
            QStringList e;
            for (const char* c : {"TIPO_DOC_S", "NRDOC_S", "MARCA_S", "NOME_CLIENTE_S"})
                e << testsupport::valor(ModBD::bdEmpresa(),
                                        QStringLiteral("SELECT %1 FROM vrelcabstk WHERE CHAVE_CABECALHO = ?").arg(QLatin1String(c)), {chave})
                         .toString();
            return e;
        };
        OVINTRA_VERIFICA(abre(2));
        const QStringList antes1 = estado(k1);
        const QStringList antes2 = estado(k2);
        const auto semEditor = [] {
            QTest::qWait(0);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("FrmStkMov") && w->isVisible())
                    return false;
            return true;
        };

        // "Abrir" on company 1's opening stock: refused, no editor shown, nothing written.
        OVINTRA_VERIFICA(abre(1));
        registo->recarregaEmpresa();
        registo->mostraAba(3);
        registo->seleccionaTipo(23);
        QVERIFY(seleccionaNumero(QStringLiteral("1")));
        OVINTRA_VERIFICA(abre(2));
        prompt.limpa();
        for (int i = 0; i < 3; ++i)
            prompt.responde(Prompt::Sim);
        QVERIFY(!registo->AbreDocumento(3));
        QVERIFY2(prompt.ultimoTexto().contains(QStringLiteral("empresa 001")), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("Nada foi alterado")));
        QVERIFY(semEditor());
        QCOMPARE(estado(k1), antes1);
        QCOMPARE(estado(k2), antes2);

        // "Eliminar" on company 1's invoice, "Sim" to every question: refused, company 2's
        // invoice of that key kept as it was.
        OVINTRA_VERIFICA(abre(1));
        registo->recarregaEmpresa();
        registo->mostraAba(1);
        registo->seleccionaTipo(1);
        QVERIFY(seleccionaNumero(QStringLiteral("2010000001")));
        OVINTRA_VERIFICA(abre(2));
        prompt.limpa();
        for (int i = 0; i < 3; ++i)
            prompt.responde(Prompt::Sim);
        registo->Eliminar();
        QVERIFY2(prompt.ultimoTexto().contains(QStringLiteral("empresa 001")), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("Nada foi alterado")));
        QVERIFY(semEditor());
        QCOMPARE(estado(k1), antes1);
        QCOMPARE(estado(k2), antes2);

        // The situation marks refuse it the same way.
        OVINTRA_VERIFICA(abre(1));
        registo->recarregaEmpresa();
        registo->mostraAba(1);
        registo->seleccionaTipo(1);
        QVERIFY(seleccionaNumero(QStringLiteral("2010000001")));
        OVINTRA_VERIFICA(abre(2));
        prompt.limpa();
        for (int i = 0; i < 3; ++i)
            prompt.responde(Prompt::Sim);
        registo->marcaSituacao(2);
        QVERIFY2(prompt.ultimoTexto().contains(QStringLiteral("empresa 001")), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QCOMPARE(estado(k1), antes1);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(2));
        m->close();
    }

    // The working date under "Automática" stays locked after the backup window frees the
    // selectors, and is free again under "Manual".
    // A company made in the companion program while the main program runs is in the company
    // list the next time the user opens the list, and one removed there is gone; the company
    // chosen stays chosen and open, and nothing else happens. The open company removed is listed
    // no more and nothing is chosen until the user chooses.
    void listaSegueCompanheiro_data() { testsupport::linhasTiposBD(); }
    void listaSegueCompanheiro()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preparaInstalacao());
        QVERIFY(Texto1252::escreveLinhas(caminhoEstado(), {QStringLiteral("DefEmp=1"), QStringLiteral("Navegador=0")}));
        QPointer<FrmMain> m = entra();
        QVERIFY(m);
        const auto listadas = [&m] {
            QStringList r;
            for (int i = 0; i < m->CmbEmpresa->count(); ++i)
                r << Empresas::nomeDeItem(m->CmbEmpresa->itemText(i));
            return r;
        };
        const auto abreLista = [&m] {
            m->CmbEmpresa->showPopup();
            m->CmbEmpresa->hidePopup();
        };
        QCOMPARE(listadas(), QStringList({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama")}));
        QCOMPARE(m->CmbEmpresa->currentData().toInt(), 1);

        // Made in the companion, through its own service on the main database.
        OVINTRA_VERIFICA(Tivorn::gravaEmpresa(ModBD::bdPrincipal(), 7, {{QStringLiteral("EMPNOME"), QString::fromUtf8("Épsilon")}}, true));
        abreLista();
        QCOMPARE(listadas(), QStringList({QStringLiteral("Alfa"), QStringLiteral("Beta"), QString::fromUtf8("Épsilon"), QStringLiteral("Gama")}));
        QCOMPARE(m->CmbEmpresa->currentData().toInt(), 1);
        QCOMPARE(ModMain::ctx().iCodEmpresa, qint16(1));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        // Opened again with nothing new: as it was.
        abreLista();
        QCOMPARE(listadas().size(), 4);

        // Removed there.
        OVINTRA_VERIFICA(Tivorn::eliminaEmpresa(ModBD::bdPrincipal(), 7));
        abreLista();
        QCOMPARE(listadas(), QStringList({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama")}));
        QCOMPARE(m->CmbEmpresa->currentData().toInt(), 1);

        // The open company removed: gone from the list, none chosen, still open.
        OVINTRA_VERIFICA(Tivorn::eliminaEmpresa(ModBD::bdPrincipal(), 1));
        abreLista();
        QCOMPARE(listadas(), QStringList({QStringLiteral("Beta"), QStringLiteral("Gama")}));
        QCOMPARE(m->CmbEmpresa->currentIndex(), -1);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        QVERIFY(prompt.textos().isEmpty());
        m->close();
    }

    void dataSegueTipo()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preparaInstalacao());
        QPointer<FrmMain> m = entra();
        QVERIFY(m);
        QCOMPARE(m->CmbTipo->currentIndex(), 0);
        m->activaSelectores(false);
        QVERIFY(!m->TxtData->isEnabled());
        QVERIFY(!m->CmbEmpresa->isEnabled());
        m->activaSelectores(true);
        QVERIFY(m->CmbEmpresa->isEnabled());
        QVERIFY(!m->TxtData->isEnabled());
        m->CmbTipo->setCurrentIndex(1);
        m->CmbTipo_Click();
        m->activaSelectores(true);
        QVERIFY(m->TxtData->isEnabled());
        m->close();
    }

    // A working date changed with an editor holding changes: "Não" keeps the editor, the date
    // and every other window (a list) as they were; "Sim" closes them and moves the date.
    void dataComAlteracoes()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preparaInstalacao());
        QVERIFY(Texto1252::escreveLinhas(caminhoEstado(), {QStringLiteral("TPData=S"), QStringLiteral("DefEmp=1"),
                                                            QStringLiteral("ACData=31-12-2009"), QStringLiteral("Navegador=0")}));
        QPointer<FrmMain> m = entra();
        QVERIFY(m);
        QCOMPARE(m->TxtData->date(), QDate(2009, 12, 31));
        auto* lista = new ListaFalsa;
        lista->setObjectName(QStringLiteral("FrmListTerc"));
        lista->setWindowTitle(QStringLiteral("Listagem"));
        QPointer<QMdiSubWindow> sLista = m->abreFilho(lista);
        FrmStkMov::Pedido p;
        p.operacao = FrmStkMov::Pedido::Operacao::Novo;
        p.iTipoDoc = 1;
        p.sTextoTipo = QStringLiteral("FT    Factura");
        m->Abar->mostraBanda(QStringLiteral("Navegador"), true);
        QPointer<FrmStkMov> f = FrmStkMov::abre(p, m);
        QVERIFY(f);
        f->documento().bAlterado = true;
        const QString pergunta = QStringLiteral("Deseja fechar o documento sem guardar as alterações efectuadas?");

        prompt.limpa();
        prompt.responde(Prompt::Nao);
        m->TxtData->setDate(QDate(2009, 11, 30));
        m->TxtData_Change();
        QCOMPARE(prompt.textos(), QStringList{pergunta});
        QCOMPARE(m->TxtData->date(), QDate(2009, 12, 31));
        QVERIFY(f && f->isVisible());
        QVERIFY(sLista);
        QCOMPARE(ModMain::ctx().iAnoTrabalho, qint16(2009));

        prompt.limpa();
        prompt.responde(Prompt::Sim);
        m->TxtData->setDate(QDate(2010, 1, 15));
        m->TxtData_Change();
        QCOMPARE(prompt.textos(), QStringList{pergunta});
        QTRY_VERIFY(!f);
        QTRY_VERIFY(!sLista);
        QCOMPARE(m->TxtData->date(), QDate(2010, 1, 15));
        QCOMPARE(ModMain::ctx().iAnoTrabalho, qint16(2010));
        m->close();
    }

    // A company that cannot be opened leaves the one that was open selected and open.
    void empresaQueFalha()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preparaInstalacao());
        QPointer<FrmMain> m = entra();
        QVERIFY(m);
        QCOMPARE(ModMain::ctx().iCodEmpresa, qint16(1));
        {
            QFile f(ModBD::ficheiroBDEmpresa(2));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("isto não é uma base de dados");
        }
        const int beta = m->CmbEmpresa->findData(2);
        m->CmbEmpresa->setCurrentIndex(beta);
        emit m->CmbEmpresa->activated(beta);
        QVERIFY(!prompt.mostrados().isEmpty());
        QCOMPARE(ModMain::ctx().iCodEmpresa, qint16(1));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
        QCOMPARE(m->CmbEmpresa->currentData().toInt(), 1);
        m->close();
    }
};

OVINTRA_SUITE(TstJanelaPrincipal)

} // namespace tst_janelaprincipal
#include "tst_janelaprincipal.moc"
