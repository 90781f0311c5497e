// The third party and article search dialogs, driven through their controls on a company
// database: return mode answers in the dialog's variables; caller-code mode writes the chosen
// row into the very window instance that asked, field by field as each code says, and never
// into a second instance of the same window; the filter row takes an apostrophe, "%" and an
// accented capital literally; the deactivated box; the list arrangements in "localiza.dat".
// And the older dialog FrmProcura. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/PesquisaTeste.h"
#include "platform/grelhas/FicheiroDisposicoes.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "support/PromptRoteiro.h"
#include "windows/AlvosTeste.h"
#include "windows/dialogos/FrmLocArt.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/dialogos/FrmProcura.h"
#include "support/Suites.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace tst_frmlocaliza {

using namespace testepesquisa;
using testealvos::AlvoFalso;
using testealvos::Escrita;

namespace {

// What the chosen row gives, as the expectations below name it.
enum class Valor { Tipo, Codigo, Nome };

struct Esperado {
    const char* campo;
    Valor valor;
    bool carregando = false;
};

// One caller code as the tables of the program's windows set it: the calling window, where
// the type listed comes from ("" none, "=F" fixed, "Janela.campo" another window's control),
// the fields written in order and whether the window reacts after.
struct Codigo {
    int codigo;
    const char* janela;
    const char* tipo;
    QList<Esperado> escritos;
    bool reage = false;
};

const QList<Codigo>& tabelaGeral()
{
    static const QList<Codigo> c = {
        {1, "FrmTerceirosFicha", "CmbTipo", {{"CmbTipo", Valor::Tipo, true}, {"TxtCodigo", Valor::Codigo}}, true},
        {2, "FrmListTerc", "CmbTerceiro", {{"TxtDoNome", Valor::Nome}}},
        {3, "FrmListTerc", "CmbTerceiro", {{"TxtAoNome", Valor::Nome}}},
        {4, "FrmListTerc", "CmbTerceiro", {{"TxtDoCodigo", Valor::Codigo}}},
        {5, "FrmListTerc", "CmbTerceiro", {{"TxtAoCodigo", Valor::Codigo}}},
        {10, "FrmDCli", "CmbTipo", {{"TxtDoNumero", Valor::Codigo}}},
        {11, "FrmDCli", "CmbTipo", {{"TxtAoNumero", Valor::Codigo}}},
        {14, "FrmCcoExt", "CmbTipo", {{"TxtCod(0)", Valor::Codigo}}},
        {15, "FrmCcoExt", "CmbTipo", {{"TxtCod(1)", Valor::Codigo}}},
        {16, "FrmCCOPend", "CmbTipo", {{"TxtCod(0)", Valor::Codigo}}},
        {17, "FrmCCOPend", "CmbTipo", {{"TxtCod(1)", Valor::Codigo}}},
        {18, "frmCcoMov2", "FrmCcoMov.cmbTip", {{"txtCodTer", Valor::Codigo}}, true},
        {19, "FrmEtiq", "CmbTipo", {{"txtNome(0)", Valor::Nome}, {"CmbTipo", Valor::Tipo}}},
        {20, "FrmEtiq", "CmbTipo", {{"txtNome(1)", Valor::Nome}, {"CmbTipo", Valor::Tipo}}},
        {22, "FrmManContab", "CmbTipo", {{"CmbTipo", Valor::Tipo}, {"TxtCli", Valor::Codigo}}},
        {23, "FrmAve", "cmbTip", {{"TxtCli(0)", Valor::Codigo}}},
        {24, "FrmAve", "cmbTip", {{"TxtCli(1)", Valor::Codigo}}},
        {25, "FrmCheques", "=F", {{"TxtOrdem", Valor::Nome}}},
        {27, "frmCcoTextos", "CmbTipo", {{"TxtCod(0)", Valor::Codigo}}},
        {28, "frmCcoTextos", "CmbTipo", {{"TxtCod(1)", Valor::Codigo}}},
        {29, "FrmPLiq", "CmbTipo", {{"TxtCod(0)", Valor::Codigo}}},
        {30, "FrmPLiq", "CmbTipo", {{"TxtCod(1)", Valor::Codigo}}},
        {31, "FrmCcoCP", "CmbTipo", {{"TxtCod(0)", Valor::Codigo}}},
        {32, "FrmCcoCP", "CmbTipo", {{"TxtCod(1)", Valor::Codigo}}},
        {33, "FrmCcoLetrasMan", "cmbTip", {{"TxtCod", Valor::Codigo}}},
        {34, "FrmProdutosFicha", "CmbTipo", {{"TxtTer", Valor::Codigo}}},
        {35, "FrmMapRec", "cmbTip", {{"txtTerCod(0)", Valor::Codigo}}},
        {36, "FrmMapRec", "cmbTip", {{"txtTerCod(1)", Valor::Codigo}}},
        {37, "FrmMapRet", "cmbTip", {{"txtTerCod(0)", Valor::Codigo}}},
        {38, "FrmMapRet", "cmbTip", {{"txtTerCod(1)", Valor::Codigo}}},
    };
    return c;
}

const QList<Codigo>& tabelaArtigos()
{
    static const QList<Codigo> c = {
        {3, "FrmTerceirosFicha", "", {{"txtArtAv", Valor::Codigo}, {"labArtAvNome", Valor::Nome}}},
        {31, "FrmDArt", "", {{"TxtDoCod", Valor::Codigo}}},
        {32, "FrmDArt", "", {{"TxtAoCod", Valor::Codigo}}},
        {55, "FrmPreco", "", {{"TxtCod(0)", Valor::Codigo}}},
        {56, "FrmPreco", "", {{"TxtCod(1)", Valor::Codigo}}},
        {57, "FrmBalArt", "", {{"TxtCod(0)", Valor::Codigo}}},
        {58, "FrmBalArt", "", {{"TxtCod(1)", Valor::Codigo}}},
        {59, "FrmBalTer", "", {{"TxtCod(0)", Valor::Codigo}}},
        {60, "FrmBalTer", "", {{"TxtCod(1)", Valor::Codigo}}},
        {63, "FrmInv", "", {{"TxtCod(0)", Valor::Codigo}}},
        {64, "FrmInv", "", {{"TxtCod(1)", Valor::Codigo}}},
        {65, "FrmExtArt", "", {{"TxtCod(0)", Valor::Codigo}}},
        {66, "FrmExtArt", "", {{"TxtCod(1)", Valor::Codigo}}},
        {67, "FrmListArt", "", {{"TxtDoCodigo", Valor::Codigo}}},
        {68, "FrmListArt", "", {{"TxtAoCodigo", Valor::Codigo}}},
        {70, "FrmArtEtiq", "", {{"TxtDoCodigo", Valor::Codigo}}},
        {71, "FrmArtEtiq", "", {{"TxtAoCodigo", Valor::Codigo}}},
        {72, "FrmListArt", "", {{"TxtDoNome", Valor::Nome}}},
        {73, "FrmListArt", "", {{"TxtAoNome", Valor::Nome}}},
    };
    return c;
}

// Two instances of the calling window of a code, the second one showing the type "CLI" so
// that a list read from the wrong instance shows.
struct Par {
    std::unique_ptr<AlvoFalso> primeira;
    std::unique_ptr<AlvoFalso> segunda;
    std::unique_ptr<AlvoFalso> lista;   // the entries list of code 18

    Par(const Codigo& c)
    {
        QStringList campos;
        for (const Esperado& e : c.escritos)
            campos << QString::fromLatin1(e.campo);
        const QString tipo = QString::fromLatin1(c.tipo);
        const bool proprio = !tipo.isEmpty() && !tipo.startsWith(QLatin1Char('=')) && !tipo.contains(QLatin1Char('.'));
        if (proprio && !campos.contains(tipo))
            campos << tipo;
        const QString nome = QString::fromLatin1(c.janela);
        primeira = std::make_unique<AlvoFalso>(nome, campos, QStringLiteral("CLI"));
        segunda = std::make_unique<AlvoFalso>(nome, campos, QStringLiteral("FOR"));
        if (tipo.contains(QLatin1Char('.'))) {
            // The entry window shows "CLI" in a list of its own; the list that opened it "FOR".
            segunda->acrescenta(QStringLiteral("cmbTip"), QStringLiteral("CLI"));
            lista = std::make_unique<AlvoFalso>(tipo.section(QLatin1Char('.'), 0, 0), QStringList{QStringLiteral("cmbTip")},
                                                QStringLiteral("FOR"));
            segunda->acrescentaDe(lista->objectName(), QStringLiteral("cmbTip"),
                                  lista->findChild<QWidget*>(QStringLiteral("cmbTip")));
        }
    }
};

void semAtraso(Grelhas::Grelha* g)
{
    g->defineAtrasoFiltro(0);
}

// Types a text into the filter cell of a column (by its name) as a user does.
void filtra(Grelhas::Grelha* g, const QString& coluna, const QString& texto)
{
    auto* e = g->findChild<QLineEdit*>(QStringLiteral("filtro_") + coluna);
    QVERIFY2(e, qPrintable(coluna));
    e->clear();
    // Key by key, with the key's text (accented letters have no key code of their own).
    for (const QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList coluna(Grelhas::ModeloConsulta* m, const QString& nome)
{
    QStringList r;
    if (!m)
        return r;
    while (m->canFetchMore({}))
        m->fetchMore({});
    const int c = m->indiceColuna(nome);
    for (int l = 0; l < m->rowCount(); ++l)
        r << m->valor(l, c).toString();
    return r;
}

QStringList textos(std::initializer_list<const char*> t)
{
    QStringList r;
    for (const char* s : t)
        r << QString::fromUtf8(s);
    return r;
}

void clica(QWidget* janela, const char* botao)
{
    auto* b = janela->findChild<QPushButton*>(QString::fromLatin1(botao));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TstFrmLocaliza : public QObject {
    Q_OBJECT

    Empresas m_empresas;
    testsupport::PromptRoteiro m_prompt;

    void linhasPorTipo()
    {
        testsupport::linhasTiposBD();
    }

private slots:
    void cleanupTestCase() { m_empresas.fecha(); }
    void cleanup() { QVERIFY2(m_prompt.mostrados().isEmpty(), qPrintable(m_prompt.textos().join('\n'))); }

    // Every code of the general dialog: the list is of the type the asking window shows (the
    // entries list's for code 18, "F" for cheques), the row the user chose goes into the asking
    // instance's fields in the table's order, and the other instance receives nothing.
    void codigosGerais_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("indice");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (int i = 0; i < tabelaGeral().size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1:%2").arg(t).arg(tabelaGeral().at(i).codigo))) << t << i;
    }
    void codigosGerais()
    {
        QFETCH(QString, tipo);
        QFETCH(int, indice);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        const Codigo& c = tabelaGeral().at(indice);
        Par par(c);
        const bool fixoF = QString::fromLatin1(c.tipo) == QLatin1String("=F");

        FrmLocaliza f(e.db);
        f.defineChamada({par.segunda.get(), qint16(c.codigo)});
        f.show();
        semAtraso(f.grelha());
        // The type listed: "FOR" from the asking window (or its list), "F" for cheques.
        QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("txtTipo"))->text(),
                 fixoF ? QStringLiteral("F") : QStringLiteral("FOR"));
        if (!fixoF) {
            filtra(f.grelha(), QStringLiteral("NOMETER"), QStringLiteral("EVORA"));
            QCOMPARE(coluna(f.modelo(), QStringLiteral("NOMETER")), textos({"Évora Fornecimentos"}));
        }
        clica(&f, "CmdEscolher");
        QVERIFY(!f.isVisible());

        const QString tipoEscolhido = fixoF ? QStringLiteral("F") : QStringLiteral("FOR");
        const QString codigo = fixoF ? QStringLiteral("1") : QStringLiteral("2");
        const QString nome = fixoF ? QStringLiteral("Banco Fiador") : QStringLiteral("Évora Fornecimentos");
        QList<Escrita> esperadas;
        for (const Esperado& x : c.escritos)
            esperadas << Escrita{QString::fromLatin1(x.campo),
                                 x.valor == Valor::Tipo ? tipoEscolhido : x.valor == Valor::Codigo ? codigo : nome,
                                 x.carregando};
        QCOMPARE(par.segunda->escritas, esperadas);
        for (const Esperado& x : c.escritos)
            QCOMPARE(par.segunda->texto(QString::fromLatin1(x.campo)),
                     x.valor == Valor::Tipo ? tipoEscolhido : x.valor == Valor::Codigo ? codigo : nome);
        QCOMPARE(par.segunda->reaccoes, c.reage ? QList<qint16>{qint16(c.codigo)} : QList<qint16>{});
        QVERIFY(par.primeira->escritas.isEmpty());
        QVERIFY(par.primeira->reaccoes.isEmpty());
        QVERIFY(!ModMain::ctx().bCarregando);
    }

    // Every code of the article dialog.
    void codigosArtigos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("indice");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (int i = 0; i < tabelaArtigos().size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1:%2").arg(t).arg(tabelaArtigos().at(i).codigo))) << t << i;
    }
    void codigosArtigos()
    {
        QFETCH(QString, tipo);
        QFETCH(int, indice);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        const Codigo& c = tabelaArtigos().at(indice);
        Par par(c);

        FrmLocArt f(e.db);
        f.defineChamada({par.segunda.get(), qint16(c.codigo)});
        f.show();
        semAtraso(f.grelha());
        filtra(f.grelha(), QStringLiteral("ART_NOME"), QStringLiteral("ÓLEO D'"));
        QCOMPARE(coluna(f.modelo(), QStringLiteral("ART_COD")), QStringList{QStringLiteral("D004")});
        clica(&f, "CmdEscolher");
        QVERIFY(!f.isVisible());

        QList<Escrita> esperadas;
        for (const Esperado& x : c.escritos)
            esperadas << Escrita{QString::fromLatin1(x.campo),
                                 x.valor == Valor::Codigo ? QStringLiteral("D004") : QStringLiteral("Óleo d'Oliva"), false};
        QCOMPARE(par.segunda->escritas, esperadas);
        for (const Esperado& x : c.escritos)
            QCOMPARE(par.segunda->texto(QString::fromLatin1(x.campo)),
                     x.valor == Valor::Codigo ? QStringLiteral("D004") : QStringLiteral("Óleo d'Oliva"));
        QVERIFY(par.primeira->escritas.isEmpty());
    }

    // A code the dialog's table lacks, or a code sent by another kind of window: an empty list
    // (no type), and a choice writes nothing; the dialog still closes.
    void codigoSemLinha_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("janela");
        QTest::addColumn<int>("codigo");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            QTest::newRow(qPrintable(t + QStringLiteral(":6"))) << t << QStringLiteral("FrmListTerc") << 6;
            QTest::newRow(qPrintable(t + QStringLiteral(":26"))) << t << QStringLiteral("FrmCheques") << 26;
            QTest::newRow(qPrintable(t + QStringLiteral(":artigo 55 no geral"))) << t << QStringLiteral("FrmPreco") << 55;
            QTest::newRow(qPrintable(t + QStringLiteral(":14 de outra janela"))) << t << QStringLiteral("FrmInv") << 14;
        }
    }
    void codigoSemLinha()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, janela);
        QFETCH(int, codigo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        AlvoFalso alvo(janela, {QStringLiteral("CmbTipo"), QStringLiteral("TxtCod(0)"), QStringLiteral("TxtDoNome"),
                                QStringLiteral("TxtOrdem")});
        FrmLocaliza f(e.db);
        f.defineChamada({&alvo, qint16(codigo)});
        f.show();
        QCOMPARE(f.modelo()->rowCount(), 0);
        clica(&f, "CmdEscolher");
        QVERIFY(!f.isVisible());
        QVERIFY(alvo.escritas.isEmpty());
        QVERIFY(alvo.reaccoes.isEmpty());
    }

    // A window that closes while the dialog is open receives nothing, and nothing fails.
    void janelaFechadaEntretanto()
    {
        for (const QString& tipo : testsupport::tiposBD()) {
            Empresa& e = m_empresas.de(tipo);
            auto alvo = std::make_unique<AlvoFalso>(QStringLiteral("FrmDCli"),
                                                    QStringList{QStringLiteral("CmbTipo"), QStringLiteral("TxtDoNumero")});
            FrmLocaliza f(e.db);
            f.defineChamada({alvo.get(), 10});
            f.show();
            QVERIFY(f.modelo()->rowCount() > 0);
            alvo.reset();
            clica(&f, "CmdEscolher");
            QVERIFY(!f.isVisible());
        }
    }

    // Return mode, third parties: only the active ones of the type (or only the deactivated),
    // the answer in lCodTer and sTipoter, STab emptied on closing; closed without a choice or
    // on an empty list, lCodTer is 0.
    void modoRetornoTerceiros_data() { linhasPorTipo(); }
    void modoRetornoTerceiros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        {
            FrmLocaliza f(e.db);
            f.STab = QStringLiteral("Terceiros");
            f.sTipoter = QStringLiteral("CLI");
            f.lCodTer = 99;
            f.show();
            QCOMPARE(f.windowTitle(), QStringLiteral("Localizar..."));
            QCOMPARE(f.lCodTer, 0);
            semAtraso(f.grelha());
            QCOMPARE(coluna(f.modelo(), QStringLiteral("NOMETER")),
                     textos({"Álvaro Nunes", "alvaro pires", "Desconto 50% Lda", "ÉVORA Comércio", "Loja 50 Lda",
                             "O'Neil & Filhos"}));
            // The deactivated box: only the deactivated.
            f.findChild<QCheckBox*>(QStringLiteral("ckDesact"))->click();
            QCOMPARE(coluna(f.modelo(), QStringLiteral("NOMETER")), textos({"Zé Desactivado"}));
            f.findChild<QCheckBox*>(QStringLiteral("ckDesact"))->click();
            filtra(f.grelha(), QStringLiteral("NOMETER"), QStringLiteral("o'n"));
            QCOMPARE(coluna(f.modelo(), QStringLiteral("NOMETER")), textos({"O'Neil & Filhos"}));
            // Enter in the grid chooses the current row.
            f.grelha()->tabela()->setFocus();
            QTest::keyClick(f.grelha()->tabela(), Qt::Key_Return);
            QVERIFY(!f.isVisible());
            QCOMPARE(f.lCodTer, 3);
            QCOMPARE(f.sTipoter, QStringLiteral("CLI"));
            QVERIFY(f.STab.isEmpty());
        }
        {
            FrmLocaliza f(e.db);
            f.STab = QStringLiteral("terceiros");
            f.sTipoter = QStringLiteral("CLI");
            f.show();
            QTest::keyClick(&f, Qt::Key_Escape);
            QVERIFY(!f.isVisible());
            QCOMPARE(f.lCodTer, 0);
            QVERIFY(f.STab.isEmpty());
        }
        {
            FrmLocaliza f(e.db);
            f.STab = QStringLiteral("terceiros");
            f.sTipoter = QStringLiteral("XYZ");
            f.show();
            QCOMPARE(f.modelo()->rowCount(), 0);
            clica(&f, "CmdEscolher");
            QCOMPARE(f.lCodTer, 0);
        }
    }

    // Caller-code mode lists the active and the deactivated together; the box changes
    // nothing there.
    void modoCodigoListaTodos_data() { linhasPorTipo(); }
    void modoCodigoListaTodos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        AlvoFalso alvo(QStringLiteral("FrmDCli"), {QStringLiteral("CmbTipo"), QStringLiteral("TxtDoNumero")},
                       QStringLiteral("CLI"));
        FrmLocaliza f(e.db);
        f.defineChamada({&alvo, 10});
        f.show();
        QCOMPARE(coluna(f.modelo(), QStringLiteral("CODTER")).size(), 7);
        f.findChild<QCheckBox*>(QStringLiteral("ckDesact"))->click();
        QCOMPARE(coluna(f.modelo(), QStringLiteral("CODTER")).size(), 7);
    }

    // Return mode, articles: the code in sCodArt; the filter in "contains" mode; an empty
    // sCodArt after Esc.
    void modoRetornoArtigos_data() { linhasPorTipo(); }
    void modoRetornoArtigos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        {
            FrmLocaliza f(e.db);
            f.STab = QStringLiteral("Produtos");
            f.sCodArt = QStringLiteral("velho");
            f.show();
            QVERIFY(f.sCodArt.isEmpty());
            semAtraso(f.grelha());
            QCOMPARE(coluna(f.modelo(), QStringLiteral("ART_NOME")),
                     textos({"Água Mineral", "Arroz 50% Integral", "Óleo d'Oliva", "Parafuso"}));
            filtra(f.grelha(), QStringLiteral("ART_NOME"), QStringLiteral("50%"));
            QCOMPARE(f.modelo()->rowCount(), 0);
            f.findChild<QCheckBox*>(QStringLiteral("ckContem"))->click();
            QCOMPARE(coluna(f.modelo(), QStringLiteral("ART_COD")), QStringList{QStringLiteral("C003")});
            clica(&f, "CmdEscolher");
            QCOMPARE(f.sCodArt, QStringLiteral("C003"));
            QCOMPARE(f.lCodTer, 0);
        }
        {
            FrmLocaliza f(e.db);
            f.STab = QStringLiteral("produtos");
            f.show();
            clica(&f, "cmdSair");
            QVERIFY(f.sCodArt.isEmpty());
        }
    }

    // The static entries open the dialog modally and answer the choice.
    void entradasModais_data() { linhasPorTipo(); }
    void entradasModais()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        auto escolheQuandoAberto = [](const QString& filtro, const QString& coluna) {
            QTimer::singleShot(0, [=] {
                auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(d);
                auto* g = d->findChild<Grelhas::Grelha*>();
                g->defineAtrasoFiltro(0);
                filtra(g, coluna, filtro);
                clica(d, "CmdEscolher");
            });
        };
        escolheQuandoAberto(QStringLiteral("zé"), QStringLiteral("NOMETER"));
        QVERIFY(!FrmLocaliza::escolheTerceiro(e.db, QStringLiteral("CLI"), nullptr));
        escolheQuandoAberto(QStringLiteral("DESC"), QStringLiteral("NOMETER"));
        const auto t = FrmLocaliza::escolheTerceiro(e.db, QStringLiteral("CLI"), nullptr);
        QVERIFY(t);
        QCOMPARE(t->tipo, QStringLiteral("CLI"));
        QCOMPARE(t->codigo.toInt(), 4);
        QCOMPARE(t->nome, QStringLiteral("Desconto 50% Lda"));
        escolheQuandoAberto(QStringLiteral("parafuso"), QStringLiteral("ART_NOME"));
        QCOMPARE(FrmLocaliza::escolheArtigo(e.db, nullptr).value_or(QString()), QStringLiteral("A001"));

        AlvoFalso alvo(QStringLiteral("FrmCheques"), {QStringLiteral("TxtOrdem")});
        escolheQuandoAberto(QStringLiteral("banco"), QStringLiteral("NOMETER"));
        FrmLocaliza::pesquisa(e.db, {&alvo, 25}, nullptr);
        QCOMPARE(alvo.texto(QStringLiteral("TxtOrdem")), QStringLiteral("Banco Fiador"));
    }

    // The arrangement of each return-mode list is kept in "localiza.dat" when the dialog
    // closes and comes back at the next opening; caller-code mode neither reads nor writes it.
    void disposicaoGuardada_data() { linhasPorTipo(); }
    void disposicaoGuardada()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        QFile::remove(FrmLocaliza::ficheiroDisposicoes());
        int larguraNome = 0;
        int larguraTipo = 0;
        {
            FrmLocaliza f(e.db);
            f.STab = QStringLiteral("terceiros");
            f.sTipoter = QStringLiteral("CLI");
            f.show();
            QHeaderView* h = f.grelha()->tabela()->horizontalHeader();
            // The default widths: 400 (or the least a column takes), 1000 and 2500 twips.
            QCOMPARE(h->sectionSize(1), 1000 / 15);
            QCOMPARE(h->sectionSize(2), 2500 / 15);
            larguraTipo = h->sectionSize(0);
            h->resizeSection(2, 311);
            h->moveSection(h->visualIndex(2), 0);
            larguraNome = h->sectionSize(2);
            clica(&f, "cmdSair");
        }
        QVERIFY(QFile::exists(FrmLocaliza::ficheiroDisposicoes()));
        QVERIFY(Grelhas::FicheiroDisposicoes(FrmLocaliza::ficheiroDisposicoes()).le(QStringLiteral("terceiros")));
        QVERIFY(!Grelhas::FicheiroDisposicoes(FrmLocaliza::ficheiroDisposicoes()).le(QStringLiteral("produtos")));
        {
            FrmLocaliza f(e.db);
            f.STab = QStringLiteral("terceiros");
            f.sTipoter = QStringLiteral("FOR");
            f.show();
            QHeaderView* h = f.grelha()->tabela()->horizontalHeader();
            QCOMPARE(h->sectionSize(2), larguraNome);
            QCOMPARE(h->logicalIndex(0), 2);
            // The arrangement stays when the deactivated box reads the list again.
            f.findChild<QCheckBox*>(QStringLiteral("ckDesact"))->click();
            QCOMPARE(h->sectionSize(2), larguraNome);
            QCOMPARE(h->logicalIndex(0), 2);
            clica(&f, "cmdSair");
        }
        {
            AlvoFalso alvo(QStringLiteral("FrmDCli"), {QStringLiteral("CmbTipo"), QStringLiteral("TxtDoNumero")});
            FrmLocaliza f(e.db);
            f.defineChamada({&alvo, 10});
            f.show();
            QHeaderView* h = f.grelha()->tabela()->horizontalHeader();
            QCOMPARE(h->logicalIndex(0), 0);
            QCOMPARE(h->sectionSize(2), 2500 / 15);
            h->resizeSection(0, 200);
            clica(&f, "cmdSair");
        }
        {
            FrmLocaliza f(e.db);
            f.STab = QStringLiteral("terceiros");
            f.sTipoter = QStringLiteral("CLI");
            f.show();
            QCOMPARE(f.grelha()->tabela()->horizontalHeader()->sectionSize(0), larguraTipo);
        }
    }

    // The article dialog: Esc leaves it open; the price list's dialog stays open beside it
    // and the choice goes to the field of the latest button; a modal request gets a dialog of
    // its own.
    void dialogoArtigos_data() { linhasPorTipo(); }
    void dialogoArtigos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        AlvoFalso preco(QStringLiteral("FrmPreco"), {QStringLiteral("TxtCod(0)"), QStringLiteral("TxtCod(1)")});
        FrmLocArt* d = FrmLocArt::pesquisa(e.db, {&preco, 55}, nullptr);
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("Localiza artigos"));
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        QPointer<FrmLocArt> aberto = d;
        QCOMPARE(FrmLocArt::pesquisa(e.db, {&preco, 56}, nullptr, aberto), d);
        clica(d, "CmdEscolher");
        QVERIFY(preco.texto(QStringLiteral("TxtCod(0)")).isEmpty());
        QCOMPARE(preco.texto(QStringLiteral("TxtCod(1)")), QStringLiteral("B002"));
        QTRY_VERIFY(!aberto);
        // Open again beside the price list, a modal request of another window does not take it.
        aberto = FrmLocArt::pesquisa(e.db, {&preco, 55}, nullptr);
        AlvoFalso inventario(QStringLiteral("FrmInv"), {QStringLiteral("TxtCod(0)")});
        QTimer::singleShot(0, [&] {
            auto* modal = qobject_cast<FrmLocArt*>(QApplication::activeModalWidget());
            QVERIFY(modal && modal != aberto);
            clica(modal, "CmdEscolher");
        });
        QVERIFY(!FrmLocArt::pesquisa(e.db, {&inventario, 63}, nullptr, aberto));
        QCOMPARE(inventario.texto(QStringLiteral("TxtCod(0)")), QStringLiteral("B002"));
        QVERIFY(aberto && aberto->isVisible());
        QCOMPARE(aberto->chamada().codigo, qint16(55));
        delete aberto;
        // Deactivated articles on request.
        FrmLocArt f(e.db);
        QCOMPARE(coluna(f.modelo(), QStringLiteral("ART_COD")).size(), 4);
        f.findChild<QCheckBox*>(QStringLiteral("ckDesact"))->click();
        QCOMPARE(coluna(f.modelo(), QStringLiteral("ART_COD")), QStringList{QStringLiteral("E005")});
    }

    // The older dialog: return mode only, deactivated records listed too, "&Insere" disabled;
    // "&Fechar" leaves sTipoter empty and lCodTer 0.
    void dialogoAntigo_data() { linhasPorTipo(); }
    void dialogoAntigo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        {
            FrmProcura f(e.db);
            f.STab = QStringLiteral("terceiros");
            f.sTipoter = QStringLiteral("CLI");
            f.show();
            QCOMPARE(f.windowTitle(), QStringLiteral("Procurar..."));
            QVERIFY(!f.findChild<QPushButton*>(QStringLiteral("CmdInsere"))->isEnabled());
            QCOMPARE(coluna(f.modelo(), QStringLiteral("CODTER")).size(), 7);
            clica(&f, "cmdSair");
            QVERIFY(f.sTipoter.isEmpty());
            QCOMPARE(f.lCodTer, 0);
        }
        {
            FrmProcura f(e.db);
            f.STab = QStringLiteral("terceiros");
            f.sTipoter = QStringLiteral("CLI");
            f.show();
            f.grelha()->defineAtrasoFiltro(0);
            filtra(f.grelha(), QStringLiteral("NOMETER"), QStringLiteral("zé"));
            clica(&f, "CmdEscolher");
            QCOMPARE(f.lCodTer, 7);
            QCOMPARE(f.sTipoter, QStringLiteral("CLI"));
        }
        {
            FrmProcura f(e.db);
            f.STab = QStringLiteral("produtos");
            f.show();
            QCOMPARE(coluna(f.modelo(), QStringLiteral("ART_COD")).size(), 5);
            f.grelha()->defineAtrasoFiltro(0);
            filtra(f.grelha(), QStringLiteral("ART_NOME"), QStringLiteral("ARROZ 50%"));
            clica(&f, "CmdEscolher");
            QCOMPARE(f.sCodArt, QStringLiteral("C003"));
        }
    }
};

OVINTRA_SUITE(TstFrmLocaliza)

} // namespace tst_frmlocaliza
#include "tst_frmlocaliza.moc"
