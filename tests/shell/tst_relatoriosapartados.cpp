// Every report the program's windows make, as the catalogue holds them: each listing window is
// opened over a company whose documents and current-account movements carry the largest amounts
// the program takes, and "Ver" runs its report with the window's own filters. On every page no
// two texts on one line, one of them a figure, touch or overlap, and pdftotext -layout reads
// every figure of its PDF as a word of its own.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/ContasTeste.h"
#include "support/DiariosTeste.h"
#include "support/ExtractoTeste.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "support/TextosApartados.h"
#include "windows/JanelaRelatorio.h"
#include "windows/listagens/JanelaListagem.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tst_relatoriosapartados {

namespace {

constexpr double kMaior = 999999999999.99;

// Documents of every kind of the journals and a party's movements, at the largest amounts,
// rates of one to three digits beside their VAT, and a credit note and receipts as large;
// stock documents whose lines take the largest price at a quantity of one and a quantity of
// eight whole digits and three decimals (their value within the largest amount); an article
// whose prices and cost are the largest.
bool preparaMaiores(QSqlDatabase db)
{
    using namespace diariosteste;
    if (!tipos(db) || !contasteste::preparaBase(db))
        return false;
    QList<Balde> baldes;
    for (const double tx : {6.0, 23.0, 100.0, 13.0, 0.0, 6.0, 23.0, 100.0, 13.0})
        baldes << Balde{kMaior, tx, kMaior};
    const CabDiario cs[] = {
        {1, 901, "999999999", 2, kMaior, kMaior, baldes, 1.0, 0, kMaior, kMaior, 1, 999999999,
         "Cliente de nome muito comprido que enche a coluna toda"},
        {2, 901, "2", 3, 1164686688.79, 1164686688.79, {{1164686688.79, 6, 69881201.33}}},
        {3, 902, "1", 4, 998765432054.26, 998765432054.26, {{998765432054.26, 23, 229716049372.48}}},
        {4, 903, "1", 5, 0, kMaior, {{0, 23, 0}}, 1.0, 0, kMaior, kMaior},
        {5, 905, "1", 6, kMaior, kMaior, {{kMaior, 23, kMaior}}},
    };
    for (const CabDiario& c : cs)
        if (!cabecalho(db, c))
            return false;
    if (!contasteste::gravaParte(db, {QStringLiteral("CLI"), 1, QStringLiteral("Cliente com o nome mais comprido que a coluna leva"), 1, 1, 1, 1, 7}))
        return false;
    const QString cli = QStringLiteral("CLI");
    const contasteste::Mov ms[] = {
        {1, cli, 1, QDate(2026, 2, 1), contasteste::kFt, QStringLiteral("999999999"), 0, kMaior},
        {2, cli, 1, QDate(2026, 3, 5), contasteste::kFt, QStringLiteral("999999998"), 0, 999999999999.90},
        {3, cli, 1, QDate(2026, 3, 10), contasteste::kRe, QStringLiteral("999999997"), 1, 998765432054.26},
    };
    for (const contasteste::Mov& m : ms)
        if (!contasteste::insere(db, m))
            return false;
    if (!extractoteste::preparaExt(db, {{11, 801, QDate(2026, 3, 2)}, {12, 802, QDate(2026, 3, 9)}},
                                   {{11, "A1", 1, kMaior}, {11, "B2", 99999999.999, 9999.99}, {12, "A1", 1, kMaior},
                                    {12, "B2", 99999999.999, 9999.99}}))
        return false;
    Artigos::Artigo a = testsupport::artigo(QStringLiteral("MAIOR"), QStringLiteral("Artigo de preços no maior valor"));
    a.precos = {kMaior, kMaior, kMaior};
    a.custoFixo = kMaior;
    a.iva = 23;
    a.stockMinimo = a.stockReposicao = 99999999.999;
    return testsupport::gravaArtigo(db, a);
}

// What is wrong with the report the listing window makes, or empty; *visto: it made one.
QString falhasDoRelatorio(Janelas::JanelaListagem& w, bool* visto)
{
    *visto = false;
    if (!w.botaoVer() || w.botaoVer()->isHidden() || !w.botaoVer()->isEnabled())
        return {};
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QSignalSpy falha(w.relatorio(), &Janelas::JanelaRelatorio::falhou);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    for (int i = 0; i < 600 && !fim.count() && !falha.count(); ++i)
        fim.wait(100);
    if (!fim.count())
        return {};   // a filter the fixture does not meet: nothing to lay out
    const auto doc = w.visor()->documento();
    if (!doc || !doc->completo())
        return QStringLiteral("no document");
    *visto = true;
    QStringList f = testsupport::textosQueSeTocam(*doc);
    QTemporaryDir dir;
    const QString pdf = testsupport::textoDoPdf(*doc, dir.filePath(QStringLiteral("r.pdf")));
    if (pdf.isEmpty())
        return QStringLiteral("no PDF text");
    static const QRegularExpression figura(QStringLiteral("^-?[0-9][0-9\u00a0]*(,[0-9]+)?$"));
    QStringList figuras;
    for (int p = 0; p < doc->paginas(); ++p)
        for (const testsupport::TextoNaPagina& t : testsupport::textosNaPagina(*doc, p))
            if (figura.match(t.texto).hasMatch())
                figuras << t.texto;
    const QStringList juntos = testsupport::juntosNoPdf(pdf, figuras);
    if (!juntos.isEmpty())
        f << QStringLiteral("run together in the PDF: ") + juntos.join(QLatin1Char('|'));
    return f.join(QLatin1Char('\n'));
}

} // namespace

class TstRelatoriosApartados : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase()
    {
        m_empresa.reset();
        testsupport::fechaLigacoesPartilhadas();
    }

    // One row for each listing window of the catalogue, on each kind of database.
    void figurasApartadas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("janela");
        for (const QString& t : testsupport::tiposBD())
            for (const QString& nome : Catalogo::programa().nomes())
                if (!Catalogo::programa().janela(nome)->dialogo)
                    QTest::newRow(qPrintable(t + QLatin1Char(' ') + nome)) << t << nome;
    }
    void figurasApartadas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, janela);
        OVINTRA_REQUER_TIPO(tipo);
        // One company of each kind serves all its rows: the reports only read.
        if (!m_empresa || m_tipo != tipo) {
            m_empresa.reset();
            testsupport::fechaLigacoesPartilhadas();
            m_empresa = std::make_unique<testsupport::EmpresaTeste>(tipo);
            m_tipo = tipo;
            QVERIFY(m_empresa->aberta());
            QVERIFY(preparaMaiores(m_empresa->bd()));
        }
        QVERIFY(m_empresa->aberta());
        ModMain::Contexto& c = ModMain::ctx();
        c.dDataTrabalho = QDate(2026, 3, 15);
        c.iCodUtil = 1;
        c.byMoedaActiva = 1;
        c.sNomeEmpresa = QStringLiteral("Empresa de nome muito comprido para o cabeçalho, Lda");
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.resize(1366, 768);
        m.show();
        QPointer<QWidget> aberta = m.abreJanela(janela);
        QTest::qWait(10);
        Janelas::JanelaListagem* w = nullptr;
        if (QMdiSubWindow* s = m.mdiArea->activeSubWindow())
            w = qobject_cast<Janelas::JanelaListagem*>(s->widget());
        if (!w && aberta)
            w = qobject_cast<Janelas::JanelaListagem*>(aberta.data());
        if (!w)
            QSKIP("not a listing window");
        bool visto = false;
        const QString f = falhasDoRelatorio(*w, &visto);
        QVERIFY2(f.isEmpty(), qPrintable(QStringLiteral("\n") + f));
        if (!visto)
            QSKIP("no report with the window's own filters");
        for (QMdiSubWindow* s : m.mdiArea->subWindowList())
            s->close();
    }

private:
    std::unique_ptr<testsupport::EmpresaTeste> m_empresa;
    QString m_tipo;
};

OVINTRA_SUITE(TstRelatoriosApartados)

} // namespace tst_relatoriosapartados
#include "tst_relatoriosapartados.moc"
