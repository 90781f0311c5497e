// The document register on a company: its tabs and type lists, the list with the user's column
// set (the default set written, captions, widths, translated situation), the date range from
// "DiasDif" and its saving, the order kept across reloads, the filter row, the column set
// changed through the chooser, opening documents (one editor per document, new documents each
// in their own, tabs without an editor listing only), cancelling, the mark tools and "Print"
// through the issuing window. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/ModBD.h"
#include "support/DadosTeste.h"
#include "data/MovimentosTeste.h"
#include "windows/PrincipalTeste.h"

#include "platform/Barras.h"
#include "platform/Registo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/dialogos/FrmPerCampos.h"
#include "windows/documentos/FrmMan.h"
#include "windows/documentos/FrmStkMov.h"
#include "windows/recibos/FrmRecibos.h"
#include "support/Suites.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace tst_frmman {

using namespace testemov;
using ColunasLista::Lista;
using testejanelas::PrincipalFalsa;

namespace {

const QDate kHoje(2024, 3, 20);

class EmissaoFalsa : public QWidget, public Janelas::EmissaoDocumentos {
public:
    void preVisualiza(const QString& textoTipo, int tipoDoc, const QString& numero, bool ordemNumerica) override
    {
        pedido = QStringLiteral("%1|%2|%3|%4").arg(textoTipo).arg(tipoDoc).arg(numero).arg(ordemNumerica ? 1 : 0);
    }
    QString pedido;
};

void limpaDefinicoes()
{
    const QString v = ColunasLista::definicao(Lista::Docs).valor;
    for (const QString& s : {v, v + QLatin1Char('C'), v + QLatin1Char('L')})
        Registo::apagar(Registo::Raiz::Utilizador, ColunasLista::kChaveListas, s);
    for (const char* s : {"DiasDif", "OrdemNumerica"})
        Registo::apagar(Registo::Raiz::Maquina, Registo::kChavePrograma, QString::fromLatin1(s));
}

void eliminaAdiadas()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A company with sales of type 1 in March 2024 (numbers 1 to 4: 2 cancelled, 3 closed) and
// one older, the program's field catalogue beside the program.
struct Empresa {
    explicit Empresa(const QString& tipo)
        : empresa(tipo)
    {
        db = empresa.bd();
        ModMain::Contexto& c = ModMain::ctx();
        c.dDataTrabalho = kHoje;
        c.iCodUtil = 3;
        c.iTipoMov = 0;
        c.vDataFecho.reset();
        testedocs::defineTerceiro(db, QStringLiteral("CLI"), 12);
        const struct {
            int chave;
            const char* nome;
            QDate data;
            int marca;
        } docs[] = {{1, "Zacarias", QDate(2024, 3, 14), 0},
                    {2, "Álvaro", QDate(2024, 3, 15), 1},
                    {3, "Bernardo", QDate(2024, 3, 16), 2},
                    {4, "Carla", QDate(2024, 3, 20), 0},
                    {5, "Antigo", QDate(2024, 1, 5), 0}};
        for (const auto& d : docs) {
            Cabecalho h;
            h.chave = d.chave;
            h.sNumero = QString::number(d.chave);
            h.dData = d.data;
            h.nome = QString::fromUtf8(d.nome);
            h.marca = d.marca;
            insereCabecalho(db, h);
            insereLinha(db, d.chave, Linha{});
        }
        const QString catalogo = qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/campos.mdb");
        QFile::copy(catalogo, ColunasLista::ficheiroCatalogo(c.sAppPath));
    }

    testsupport::EmpresaTeste empresa;
    QSqlDatabase db;
    testsupport::PromptRoteiro prompt;
};

// The visible columns' captions, in order.
QStringList legendas(const FrmMan& f)
{
    QStringList r;
    const QAbstractItemModel* m = f.Grid->tabela()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!f.Grid->colunaOculta(c))
            r << m->headerData(c, Qt::Horizontal).toString();
    return r;
}

// The cells of a column by name, in the grid's order.
QStringList coluna(const FrmMan& f, const QString& nome)
{
    QStringList r;
    const Grelhas::ModeloConsulta* m = f.modelo();
    const int c = m->indiceColuna(nome);
    for (int l = 0; l < m->rowCount(); ++l)
        r << m->data(m->index(l, c)).toString();
    return r;
}

int linhaDoNumero(const FrmMan& f, const QString& numero)
{
    return coluna(f, QStringLiteral("ORDEM_NUMERO")).indexOf(numero);
}

} // namespace

class TstFrmMan : public QObject {
    Q_OBJECT
    // The machine's settings of this run only: the register writes values other suites read.
    QTemporaryDir m_maquina;

private slots:
    void initTestCase()
    {
        QVERIFY(m_maquina.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_maquina.path());
    }
    void init() { limpaDefinicoes(); }
    void cleanupTestCase() { limpaDefinicoes(); }

    void abasETipos_data() { testsupport::linhasTiposBD(); }
    void abasETipos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("DiasDif"), QStringLiteral("731"));
        PrincipalFalsa principal;
        FrmMan f(&principal);
        QCOMPARE(f.windowTitle(), QStringLiteral("Manutenção"));
        QCOMPARE(f.TabStrip1->count(), 5);
        QCOMPARE(f.TabStrip1->tabText(4), QStringLiteral("Recibos/Liquidações"));
        // 731 days is out of bounds: a week up to the working date.
        QCOMPARE(f.TxtData1->date(), kHoje);
        QCOMPARE(f.TxtData0->date(), kHoje.addDays(-7));
        QCOMPARE(f.cmbSitua->count(), 6);
        QCOMPARE(f.CmbDoc->itemText(0), QStringLiteral("(FT ) Factura"));
        QCOMPARE(f.CmbDoc->count(), 5);

        // The navigation panel's tab and type.
        f.mostraAba(3);
        QCOMPARE(f.CmbDoc->count(), 6);
        for (int i = 0; i < f.CmbDoc->count(); ++i)
            QVERIFY(f.CmbDoc->itemData(i).toInt() != Manutencao::kTipoFechoStock);
        f.mostraAba(1);
        f.seleccionaTipo(3);
        QCOMPARE(f.tipoSeleccionado(), std::optional<int>(3));
        f.seleccionaTipo(999);
        QCOMPARE(f.tipoSeleccionado(), std::optional<int>(3));

        // The accounting tab has no types: the list keeps its rows, and nothing opens.
        f.seleccionaTipo(1);
        const int linhas = f.modelo()->rowCount();
        QCOMPARE(linhas, 4);
        f.mostraAba(4);
        QCOMPARE(f.CmbDoc->count(), 0);
        QCOMPARE(f.modelo()->rowCount(), linhas);
        QVERIFY(!f.AbreDocumento(2));
        QVERIFY(!f.Abar->ferramentaActiva(QStringLiteral("Com"), QStringLiteral("Novo")));
        // Receipts open in a receipt window of their own, for the type selected.
        f.mostraAba(5);
        QCOMPARE(f.CmbDoc->count(), 2);
        {
            QPointer<QWidget> recibo = f.AbreDocumento(2);
            auto* r = qobject_cast<FrmRecibos*>(recibo.data());
            QVERIFY(r);
            QCOMPARE(r->CmbDocs->currentText(), f.CmbDoc->currentText());
            QVERIFY(f.Abar->ferramentaActiva(QStringLiteral("Com"), QStringLiteral("Novo")));
            delete recibo.data();
        }
        QVERIFY(!f.Abar->ferramentaActiva(QStringLiteral("Menu"), QStringLiteral("Marcar")));

        // Closing keeps the range and the numeric order.
        f.mostraAba(1);
        f.TxtData0->setDate(kHoje.addDays(-30));
        f.CKVal->setChecked(true);
        f.close();
        QCOMPARE(Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("DiasDif")),
                 std::optional<QString>(QStringLiteral("30")));
        QCOMPARE(Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("OrdemNumerica")),
                 std::optional<QString>(QStringLiteral("1")));
        FrmMan g(&principal);
        QCOMPARE(g.TxtData0->date(), kHoje.addDays(-30));
        QVERIFY(g.CKVal->isChecked());
    }

    void lista_data() { testsupport::linhasTiposBD(); }
    void lista()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        FrmMan f;
        f.resize(1000, 600);
        f.show();
        // No set stored: the default set is written and listed (the key and the order's
        // columns hidden).
        QCOMPARE(ColunasLista::leTextos(Lista::Docs), *ColunasLista::definicao(Lista::Docs).padrao);
        QCOMPARE(legendas(f), (QStringList{"Data", " Numero", " Tipo", " Código", " Nome terceiro", " ArmazemS",
                                           " ArmazemE", " Situação"}));
        QCOMPARE(f.Grid->tabela()->columnWidth(5), Barras::twipsParaPixeis(4500));
        QCOMPARE(coluna(f, QStringLiteral("NRDOC_S")), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(coluna(f, QStringLiteral("MARCA_S")), (QStringList{" ", "Eliminado", "Entregue", " "}));

        // Situations.
        f.cmbSitua->setCurrentIndex(2);
        QCOMPARE(coluna(f, QStringLiteral("NRDOC_S")), QStringList{"2"});
        f.cmbSitua->setCurrentIndex(0);

        // Sorted by the name's header: kept when the dates change.
        const int nome = f.modelo()->indiceColuna(QStringLiteral("NOME_CLIENTE_S"));
        f.Grid->ordena(nome);
        QCOMPARE(coluna(f, QStringLiteral("NOME_CLIENTE_S")), (QStringList{"Álvaro", "Bernardo", "Carla", "Zacarias"}));
        f.TxtData0->setDate(QDate(2024, 1, 1));
        QCOMPARE(coluna(f, QStringLiteral("NOME_CLIENTE_S")),
                 (QStringList{"Álvaro", "Antigo", "Bernardo", "Carla", "Zacarias"}));

        // The filter row: the text anywhere in a text column, accents ignored.
        f.Grid->defineAtrasoFiltro(0);
        f.Grid->filtro(nome)->setText(QStringLiteral("ar"));
        f.Grid->aplicaFiltros();
        QCOMPARE(coluna(f, QStringLiteral("NOME_CLIENTE_S")), (QStringList{"Álvaro", "Bernardo", "Carla", "Zacarias"}));
        const int situacao = f.modelo()->indiceColuna(QStringLiteral("MARCA_S"));
        f.Grid->filtro(situacao)->setText(QStringLiteral("elim"));
        f.Grid->aplicaFiltros();
        QCOMPARE(coluna(f, QStringLiteral("NOME_CLIENTE_S")), QStringList{"Álvaro"});

        // A resized column writes the widths, in twips, without blanks: those shown, the
        // warehouses' columns (345 twips in the list's definition) as wide as their captions.
        f.Grid->tabela()->setColumnWidth(1, 100);
        const int armazem = f.modelo()->indiceColuna(QStringLiteral("ARMAZEM_S"));
        const int larguraArmazem = Barras::pixeisParaTwips(f.Grid->tabela()->columnWidth(armazem));
        QVERIFY(larguraArmazem > 345);
        QCOMPARE(Barras::pixeisParaTwips(f.Grid->tabela()->columnWidth(f.modelo()->indiceColuna(QStringLiteral("ARMAZEM_2")))), larguraArmazem);
        QCOMPARE(ColunasLista::leTextos(Lista::Docs).larguras,
                 QStringLiteral("1500,1080,495,1080,4500,%1,%1,1350").arg(larguraArmazem));
    }

    // A long document number is shown whole: its column widens to it.
    void numeroInteiro_data() { testsupport::linhasTiposBD(); }
    void numeroInteiro()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        Cabecalho h;
        h.chave = 6;
        h.sNumero = QStringLiteral("2024000000123");
        h.dData = QDate(2024, 3, 18);
        h.nome = QStringLiteral("Longo");
        insereCabecalho(e.db, h);
        FrmMan f;
        f.resize(1000, 600);
        f.show();
        QVERIFY(coluna(f, QStringLiteral("NRDOC_S")).contains(h.sNumero));
        const int c = f.modelo()->indiceColuna(QStringLiteral("NRDOC_S"));
        const QTableView* t = f.Grid->tabela();
        QVERIFY2(t->columnWidth(c) > t->fontMetrics().horizontalAdvance(h.sNumero),
                 qPrintable(QString::number(t->columnWidth(c))));
    }

    // The register opens with the size and maximised state it last closed with.
    void tamanhoGuardado_data() { testsupport::linhasTiposBD(); }
    void tamanhoGuardado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        for (const char* v : {"Largura", "Altura", "Maximizada"})
            Registo::apagar(Registo::Raiz::Utilizador, Registo::kChavePrograma + QStringLiteral("\\Janelas\\FrmMan"),
                            QString::fromLatin1(v));
        PrincipalFalsa principal;
        principal.resize(1300, 950);
        principal.show();
        const auto abre = [&principal] {
            auto* f = new FrmMan(&principal);
            principal.acolhe(f);
            return qobject_cast<QMdiSubWindow*>(f->parentWidget());
        };
        QPointer<QMdiSubWindow> s = abre();
        QVERIFY(s);
        s->resize(1050, 700);
        QVERIFY(s->close());
        eliminaAdiadas();
        QVERIFY(!s);
        s = abre();
        QCOMPARE(s->size(), QSize(1050, 700));
        s->showMaximized();
        QVERIFY(s->close());
        eliminaAdiadas();
        s = abre();
        QVERIFY(s->isMaximized());
        s->showNormal();
        QCOMPARE(s->size(), QSize(1050, 700));
        QVERIFY(s->close());
        eliminaAdiadas();
    }

    // Fields of the settings that the catalogue does not offer or no table has are left out;
    // the chooser changes the set and the register follows.
    void colunasPeloEscolhedor_data() { testsupport::linhasTiposBD(); }
    void colunasPeloEscolhedor()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        ColunasLista::gravaTextos(Lista::Docs, {QStringLiteral("NRDOC_S,1 AS x,NOME_CLIENTE_S,UTILPASSW,MARCA_S"),
                                                QStringLiteral("Nº,X,Nome,Senha,Estado"),
                                                QStringLiteral("900,1,2000,1,1000")});
        FrmMan f;
        f.show();
        QCOMPARE(legendas(f), (QStringList{"Nº", "Nome", "Estado"}));
        QCOMPARE(f.Grid->tabela()->columnWidth(2), Barras::twipsParaPixeis(2000));

        // In the chooser: the situation goes, the date comes, and OK.
        bool visto = false;
        QTimer::singleShot(0, this, [&] {
            auto* c = qobject_cast<FrmPerCampos*>(QApplication::activeModalWidget());
            QVERIFY(c);
            visto = true;
            QCOMPARE(c->ListView2->topLevelItemCount(), 3);
            c->ListView2->setCurrentItem(c->ListView2->topLevelItem(2));
            c->Remover();
            for (int i = 0; i < c->ListView1->topLevelItemCount(); ++i)
                if (FrmPerCampos::campo(c->ListView1->topLevelItem(i)) == QLatin1String("DATA_DOC_S"))
                    c->ListView1->setCurrentItem(c->ListView1->topLevelItem(i));
            c->Adicionar();
            QTest::mouseClick(c->cmdOk, Qt::LeftButton);
        });
        f.Personalizar();
        QVERIFY(visto);
        QCOMPARE(ColunasLista::leTextos(Lista::Docs).campos, QStringLiteral("NRDOC_S,NOME_CLIENTE_S,DATA_DOC_S"));
        QCOMPARE(legendas(f), (QStringList{"Numero", "Nome terceiro", "Data"}));
        QCOMPARE(coluna(f, QStringLiteral("NRDOC_S")), (QStringList{"1", "2", "3", "4"}));
    }

    void abreDocumentos_data() { testsupport::linhasTiposBD(); }
    void abreDocumentos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        PrincipalFalsa principal;
        auto* f = new FrmMan(&principal);
        principal.acolhe(f);
        principal.show();

        // Two "Novo": two editors of their own, each with an empty document of the type.
        QPointer<QWidget> n1 = f->AbreDocumento(2);
        QPointer<QWidget> n2 = f->AbreDocumento(2);
        QVERIFY(n1 && n2 && n1 != n2);
        QCOMPARE(qobject_cast<FrmStkMov*>(n1.data())->CmbDoc->currentText(), QStringLiteral("(FT ) Factura"));
        QCOMPARE(ModMain::ctx().byOrigemDoc, quint8(1));
        QCOMPARE(ModMain::ctx().iTipoMov, qint16(1));

        // "Abrir": the selected row's document; again, the same editor comes forward.
        f->Grid->defineLinhaActual(linhaDoNumero(*f, QStringLiteral("3")));
        QPointer<QWidget> a = f->AbreDocumento(3);
        QVERIFY(a && a != n1 && a != n2);
        auto* editor = qobject_cast<FrmStkMov*>(a.data());
        QCOMPARE(editor->TxtNum->text(), QStringLiteral("3"));
        QCOMPARE(editor->documento().vChave.toString(), QStringLiteral("3"));
        QCOMPARE(f->AbreDocumento(3), a.data());
        f->Grid->defineLinhaActual(linhaDoNumero(*f, QStringLiteral("1")));
        QPointer<QWidget> b = f->AbreDocumento(3);
        QVERIFY(b && b != a);

        // Closing an editor reloads the register and enables it.
        f->setEnabled(false);
        corre(e.db, QStringLiteral("UPDATE vrelcabstk SET NOME_CLIENTE_S = ? WHERE CHAVE_CABECALHO = 1"),
              {QStringLiteral("Mudado")});
        qobject_cast<FrmStkMov*>(b.data())->fecha();
        eliminaAdiadas();
        QVERIFY(f->isEnabled());
        QVERIFY(coluna(*f, QStringLiteral("NOME_CLIENTE_S")).contains(QStringLiteral("Mudado")));

        // "Eliminar": opened, cancelled with the user's Yes, closed; the list shows it.
        f->Grid->defineLinhaActual(linhaDoNumero(*f, QStringLiteral("4")));
        e.prompt.responde(Prompt::Sim);
        QVERIFY(!f->AbreDocumento(4));
        eliminaAdiadas();
        QCOMPARE(valor(e.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = 4")).toInt(), 1);
        QCOMPARE(coluna(*f, QStringLiteral("MARCA_S")).at(linhaDoNumero(*f, QStringLiteral("4"))),
                 QStringLiteral("Eliminado"));

        // No row: "Abrir" and "Eliminar" do nothing.
        f->TxtData0->setDate(kHoje.addDays(1));
        QCOMPARE(f->modelo()->rowCount(), 0);
        QVERIFY(!f->AbreDocumento(3));
        QVERIFY(!f->AbreDocumento(4));
        for (QWidget* w : {n1.data(), n2.data(), a.data()})
            if (auto* s = qobject_cast<FrmStkMov*>(w))
                s->fecha();
        eliminaAdiadas();
    }

    void marcasEImpressao_data() { testsupport::linhasTiposBD(); }
    void marcasEImpressao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        PrincipalFalsa principal;
        FrmMan f(&principal);
        const auto marca = [&](int chave) {
            return valor(e.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toInt();
        };

        f.Grid->defineLinhaActual(linhaDoNumero(f, QStringLiteral("1")));
        e.prompt.responde(Prompt::Nao);
        f.Abar->clica(FrmMan::IdFechado, QStringLiteral("Fechado"));
        QCOMPARE(e.prompt.ultimoTexto(),
                 QStringLiteral("Tem a certeza que pretende mudar a situação desta encomenda para Fechado?"));
        QCOMPARE(marca(1), 0);
        e.prompt.responde(Prompt::Sim);
        f.marcaSituacao(2);
        QCOMPARE(marca(1), 2);
        // The list shows it at once, on the same row.
        QCOMPARE(f.chaveSeleccionada().toString(), QStringLiteral("1"));
        QCOMPARE(coluna(f, QStringLiteral("MARCA_S")).at(linhaDoNumero(f, QStringLiteral("1"))),
                 QStringLiteral("Entregue"));

        // The closing date refuses, without the question.
        ModMain::ctx().vDataFecho = QDate(2024, 3, 31);
        QVERIFY(testsupport::defineDataFecho(ModBD::bdEmpresa(), QDate(2024, 3, 31)));
        e.prompt.limpa();
        f.marcaSituacao(0);
        QCOMPARE(e.prompt.ultimoTitulo(), QStringLiteral("Fecho existente"));
        QCOMPARE(e.prompt.mostrados().size(), 1);
        QCOMPARE(marca(1), 2);
        ModMain::ctx().vDataFecho.reset();
        QVERIFY(testsupport::defineDataFecho(ModBD::bdEmpresa(), std::nullopt));

        // "Print": off while the program has no issuing window; with one, it previews the row.
        QVERIFY(!f.Abar->ferramentaActiva(QStringLiteral("Com"), QStringLiteral("Print")));
        EmissaoFalsa emissao;
        principal.janelas.insert(FrmMan::kJanelaEmissao, &emissao);
        f.activaImpressao(true);
        QVERIFY(f.Abar->ferramentaActiva(QStringLiteral("Com"), QStringLiteral("Print")));
        f.CKVal->setChecked(true);
        f.Abar->clica(FrmMan::IdPrint, QStringLiteral("Print"));
        QCOMPARE(emissao.pedido, QStringLiteral("(FT ) Factura|1|1|1"));
        f.activaImpressao(false);
        QVERIFY(!f.Abar->ferramentaActiva(QStringLiteral("Com"), QStringLiteral("Print")));
    }
};

OVINTRA_SUITE(TstFrmMan)

} // namespace tst_frmman
#include "tst_frmman.moc"
