// The window catalogue: registering and building windows, and its agreement with the two
// tables that name windows (the main window's commands and the navigation panel's nodes).
// Every window a table names is either in the program's catalogue or on the one list of
// windows not built yet, and a registered window takes what its openers send it.
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "support/Suites.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <memory>

namespace tst_catalogo {

namespace {

class Simples : public QWidget {};

class Dialogo : public QDialog {};

class Registo : public QWidget, public Janelas::RegistoDocumentos, public Janelas::ComandosRegisto {
public:
    void mostraAba(int) override {}
    void seleccionaTipo(int) override {}
    void activaImpressao(bool) override {}
    void Novo() override {}
    void Abrir() override {}
    void Eliminar() override {}
    void Gravar() override {}
    void Limpar() override {}
};

class Lista : public QWidget, public Janelas::ListaPorGrupo {
public:
    void defineGrupo(const QString&) override {}
    void Carrega() override {}
};

// The windows named by the command table and by the panel's action table.
QSet<QString> nomesDasTabelas()
{
    QSet<QString> r;
    for (const FrmMain::Comando& c : FrmMain::comandos())
        if (c.modo != FrmMain::Modo::Propria)
            r.insert(QString::fromLatin1(c.janela));
    for (const FrmNav::Accao& a : FrmNav::accoesBase())
        if (!a.janela.isEmpty())
            r.insert(a.janela);
    return r;
}

// Where a catalogue and its list of windows not built yet disagree with the tables.
QStringList desacertos(const Catalogo& catalogo, const QStringList& porConstruir)
{
    QStringList r;
    const QSet<QString> nomes = nomesDasTabelas();
    for (const QString& n : nomes) {
        if (catalogo.tem(n) && porConstruir.contains(n))
            r << QStringLiteral("registada e por construir: ") + n;
        else if (!catalogo.tem(n) && !porConstruir.contains(n))
            r << QStringLiteral("nem registada nem por construir: ") + n;
    }
    QSet<QString> vistos;
    for (const QString& n : porConstruir) {
        if (!nomes.contains(n))
            r << QStringLiteral("por construir sem uso nas tabelas: ") + n;
        if (vistos.contains(n))
            r << QStringLiteral("por construir repetida: ") + n;
        vistos.insert(n);
    }
    r.sort();
    return r;
}

// Registered windows that would not take what their openers send them: a modal command's
// window must be a dialog, the panel's document register must take its type and tab, and
// the panel's lists of third parties and articles their group.
QStringList faltas(const Catalogo& catalogo)
{
    QStringList r;
    for (const FrmMain::Comando& c : FrmMain::comandos()) {
        const Catalogo::Janela* j = catalogo.janela(QString::fromLatin1(c.janela));
        if (j && c.modo == FrmMain::Modo::Modal && !j->dialogo)
            r << QStringLiteral("%1 (comando %2) não é um diálogo").arg(QLatin1String(c.janela)).arg(c.id);
    }
    for (const FrmNav::Accao& a : FrmNav::accoesBase()) {
        const Catalogo::Janela* j = catalogo.janela(a.janela);
        if (!j || a.chave != QLatin1String("*"))
            continue;
        if (a.arvore == 0 && !j->registoDocumentos)
            r << a.janela + QStringLiteral(" não é um registo de documentos");
        if ((a.arvore == 1 || a.arvore == 2) && !j->listaPorGrupo)
            r << a.janela + QStringLiteral(" não é uma lista por grupo");
    }
    r.removeDuplicates();
    r.sort();
    return r;
}

} // namespace

class TstCatalogo : public QObject {
    Q_OBJECT

private slots:
    // The program: every window the tables name is registered or waits on the list, never
    // both, and the list names nothing the tables do not.
    void programa()
    {
        const QStringList d = desacertos(Catalogo::programa(), Catalogo::porConstruir());
        QVERIFY2(d.isEmpty(), qPrintable(d.join(QLatin1Char('\n'))));
        const QStringList f = faltas(Catalogo::programa());
        QVERIFY2(f.isEmpty(), qPrintable(f.join(QLatin1Char('\n'))));
        // Windows opened by other windows by name only: the receipt and settlement windows'
        // preview of an open item's document, a dialog.
        const Catalogo c = Catalogo::programa();
        const Catalogo::Janela* previa = c.janela(QStringLiteral("FrmTerceirosPreview"));
        QVERIFY(previa);
        QVERIFY(previa->dialogo);
    }

    // The checks themselves find each kind of disagreement.
    void verificacoes_data()
    {
        QTest::addColumn<QStringList>("registadas");
        QTest::addColumn<QStringList>("tiradas");      // taken off the program's list
        QTest::addColumn<QStringList>("acrescentadas"); // added to it
        QTest::addColumn<QStringList>("esperados");
        // A window that is not built yet (any of the list).
        QVERIFY(!Catalogo::porConstruir().isEmpty());
        const QString espera = Catalogo::porConstruir().first();
        QTest::newRow("registada e tirada da lista") << QStringList{espera} << QStringList{espera} << QStringList()
                                                    << QStringList();
        QTest::newRow("registada e ainda na lista")
            << QStringList{espera} << QStringList() << QStringList()
            << QStringList{QStringLiteral("registada e por construir: ") + espera};
        QTest::newRow("tirada sem registo") << QStringList() << QStringList{espera} << QStringList()
                                            << QStringList{QStringLiteral("nem registada nem por construir: ") + espera};
        QTest::newRow("nome errado na lista")
            << QStringList() << QStringList() << QStringList{espera + QLatin1Char('n')}
            << QStringList{QStringLiteral("por construir sem uso nas tabelas: ") + espera + QLatin1Char('n')};
        QTest::newRow("repetida na lista") << QStringList() << QStringList() << QStringList{espera}
                                           << QStringList{QStringLiteral("por construir repetida: ") + espera};
    }
    void verificacoes()
    {
        QFETCH(QStringList, registadas);
        QFETCH(QStringList, tiradas);
        QFETCH(QStringList, acrescentadas);
        QFETCH(QStringList, esperados);
        // The program's windows, and the case's.
        Catalogo c = Catalogo::programa();
        for (const QString& n : registadas)
            QVERIFY(c.regista(n, [](FrmMain*) { return new Registo; }));
        QStringList lista = Catalogo::porConstruir();
        for (const QString& n : tiradas)
            QVERIFY(lista.removeAll(n) == 1);
        lista << acrescentadas;
        QCOMPARE(desacertos(c, lista), esperados);
    }

    // Windows registered with the wrong class are found.
    void interfaces()
    {
        Catalogo certo;
        QVERIFY(certo.regista(QStringLiteral("FrmMan"), [](FrmMain*) { return new Registo; }));
        QVERIFY(certo.regista(QStringLiteral("FrmTerceiros"), [](FrmMain*) { return new Lista; }));
        QVERIFY(certo.regista(QStringLiteral("FrmProdutos"), [](FrmMain*) { return new Lista; }));
        QVERIFY(certo.regista(QStringLiteral("FrmDocumentos"), [](FrmMain*) { return new Dialogo; }));
        QVERIFY(certo.regista(QStringLiteral("FrmDDocs"), [](FrmMain*) { return new Simples; }));
        QCOMPARE(faltas(certo), QStringList());

        Catalogo errado;
        QVERIFY(errado.regista(QStringLiteral("FrmMan"), [](FrmMain*) { return new Lista; }));
        QVERIFY(errado.regista(QStringLiteral("FrmTerceiros"), [](FrmMain*) { return new Registo; }));
        QVERIFY(errado.regista(QStringLiteral("FrmProdutos"), [](FrmMain*) { return new Simples; }));
        QVERIFY(errado.regista(QStringLiteral("FrmDocumentos"), [](FrmMain*) { return new Simples; }));
        QCOMPARE(faltas(errado), QStringList({QStringLiteral("FrmDocumentos (comando 116) não é um diálogo"),
                                              QStringLiteral("FrmDocumentos (comando 7) não é um diálogo"),
                                              QStringLiteral("FrmMan não é um registo de documentos"),
                                              QStringLiteral("FrmProdutos não é uma lista por grupo"),
                                              QStringLiteral("FrmTerceiros não é uma lista por grupo")}));
    }

    // A name is registered once; a built window carries its name and its class's interfaces
    // are known without building it.
    void registo()
    {
        Catalogo c;
        int criadas = 0;
        FrmMain* recebido = reinterpret_cast<FrmMain*>(quintptr(1));
        QVERIFY(c.regista(QStringLiteral("FrmMan"), [&](FrmMain* m) {
            ++criadas;
            recebido = m;
            return new Registo;
        }));
        QVERIFY(!c.regista(QStringLiteral("FrmMan"), [](FrmMain*) { return new Simples; }));
        QVERIFY(!c.regista(QString(), [](FrmMain*) { return new Simples; }));
        QVERIFY(c.regista(QStringLiteral("FrmNada"), [](FrmMain*) -> Simples* { return nullptr; }));
        QCOMPARE(c.nomes(), QStringList({QStringLiteral("FrmMan"), QStringLiteral("FrmNada")}));
        QCOMPARE(criadas, 0);

        const Catalogo::Janela* j = c.janela(QStringLiteral("FrmMan"));
        QVERIFY(j);
        QVERIFY(j->registoDocumentos && j->comandosRegisto);
        QVERIFY(!j->dialogo && !j->listaPorGrupo);
        QVERIFY(!c.janela(QStringLiteral("frmman")));

        std::unique_ptr<QWidget> w{c.cria(QStringLiteral("FrmMan"), nullptr)};
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("FrmMan"));
        QVERIFY(dynamic_cast<Registo*>(w.get()));
        QCOMPARE(criadas, 1);
        QVERIFY(recebido == nullptr);
        QVERIFY(!c.cria(QStringLiteral("FrmNada"), nullptr));
        QVERIFY(!c.cria(QStringLiteral("FrmOutra"), nullptr));
        QCOMPARE(criadas, 1);
    }
};

OVINTRA_SUITE(TstCatalogo)

} // namespace tst_catalogo
#include "tst_catalogo.moc"
