// Every report window of the program's catalogue, run over a small company whose amounts have
// many digits (1 234 567,89, 12 345,67, a line that takes away) and exported to a spreadsheet
// through the export the user chooses: no amount reaches the sheet as a text cell, and every
// amount column of a listing that prints a total adds up to it. A window whose column does not
// add up by design is a row with its reason. SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/documentos/ConteudoDemo.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/LinhasMovimento.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "shell/Catalogo.h"
#include "support/EmpresaTeste.h"
#include "support/FolhaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#include "windows/JanelaRelatorio.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace tst_listagensnafolha {

namespace {

// Windows the catalogue builds that are no report window, or that open elsewhere than as a
// child (the backup window, the SQL console) or only with a document of their own.
bool foraDoTeste(const QString& nome)
{
    return nome == QLatin1String("FrmMan") || nome == QLatin1String("FrmCopias") || nome == QLatin1String("FrmUtilTSql");
}

// One sale through the program's save, with lines of the given quantities and prices.
Resultado venda(QSqlDatabase db, int codTer, const QDate& data, const std::vector<std::pair<double, double>>& linhas)
{
    Movimentos::DocumentoMovimento d;
    d.iTipoDoc = 1;
    d.iTipoMov = 1;
    Movimentos::CabecalhoMovimento& c = d.cabecalho;
    c.sNumero = QStringLiteral("1");
    c.dData = data;
    c.sTipoTer = QStringLiteral("CLI");
    c.lCodTer = codTer;
    c.sNome = QStringLiteral("Cliente %1").arg(codTer);
    c.iMoeda = 1;
    c.vCambio = 1.0;
    c.iArmazem = 1;
    c.iCondPag = 1;
    std::vector<Movimentos::LinhaMovimento> l;
    for (const auto& [quantidade, preco] : linhas) {
        Movimentos::LinhaMovimento m;
        m.celulas[Movimentos::ColCodigo] = QStringLiteral("CAF001");
        m.celulas[Movimentos::ColDescricao] = QStringLiteral("Café em grão 1 kg");
        m.celulas[Movimentos::ColQuantidade] = quantidade;
        m.celulas[Movimentos::ColPreco] = preco;
        m.celulas[Movimentos::ColIva] = 6.0;
        l.push_back(std::move(m));
    }
    d.linhas().defineLinhas(std::move(l));
    Movimentos::ContextoGravacao ctx;
    ctx.iCodUtil = 1;
    ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
    return Movimentos::gravaMovimento(db, d, ctx);
}

// The row of the listing's total: the last row with a text cell that names a total ("Total
// Final:", "TOTAL", "Moeda (EUR) - Total final:"); -1 without one.
int linhaDoTotal(const folhateste::Folha& f)
{
    static const QRegularExpression total(QStringLiteral("\\btotal\\b"), QRegularExpression::CaseInsensitiveOption);
    for (int l = int(f.size()) - 1; l >= 0; --l)
        for (const auto& [c, celula] : f[size_t(l)])
            if (!celula.numero && total.match(celula.texto).hasMatch())
                return l;
    return -1;
}

// The report windows of the catalogue: every window it builds that holds a report window
// helper. Built once over a company of the first kind.
QStringList janelasDeRelatorio()
{
    static QStringList r = [] {
        QStringList nomes;
        testsupport::EmpresaTeste e;
        if (!e.aberta())
            return nomes;
        testsupport::PromptRoteiro prompt;
        for (const QString& nome : Catalogo::programa().nomes()) {
            const Catalogo::Janela* j = Catalogo::programa().janela(nome);
            if (foraDoTeste(nome) || !j || j->dialogo)
                continue;
            std::unique_ptr<QWidget> w{Catalogo::programa().cria(nome, nullptr)};
            if (w && w->findChild<Janelas::JanelaRelatorio*>())
                nomes << nome;
        }
        testsupport::fechaLigacoesPartilhadas();
        return nomes;
    }();
    return r;
}

} // namespace

class TstListagensNaFolha : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void valoresSomam_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("razao");
        QTest::addColumn<QList<int>>("livres");
        const QStringList janelas = janelasDeRelatorio();
        QVERIFY(!janelas.isEmpty());
        // Columns (0-based in the sheet) that do not add up to the total under them by design.
        struct Excecao {
            QList<int> colunas;
            QString razao;
        };
        const std::map<QString, Excecao> excecoes = {
            {QStringLiteral("FrmBalArt"), {{9}, QStringLiteral("the margin in % is a ratio")}},
            {QStringLiteral("FrmDCliArt"), {{7}, QStringLiteral("the price of a total is the average price (value over quantity)")}},
            {QStringLiteral("FrmCCOPend"), {{7}, QStringLiteral("Saldo is a running balance")}},
            {QStringLiteral("FrmCcoCP"), {{9}, QStringLiteral("Saldo is a running balance")}},
            {QStringLiteral("FrmCcoExt"),
             {{10, 11, 12}, QStringLiteral("each third party's statement has its own totals and no grand total; Saldo is a running balance")}},
            {QStringLiteral("FrmDDocs"),
             {{5, 6, 7}, QStringLiteral("incidence, rate and VAT carry a breakdown by rate under each document; a rate is no amount")}},
            {QStringLiteral("FrmInv"), {{5}, QStringLiteral("the average cost's total is an average")}},
            {QStringLiteral("FrmMarLu"), {{7}, QStringLiteral("the margin in % is a ratio")}},
        };
        for (const QString& tipo : testsupport::tiposBD())
            for (const QString& nome : janelas) {
                const auto it = excecoes.find(nome);
                QTest::newRow(qPrintable(nome + QLatin1Char(' ') + tipo))
                    << tipo << nome << (it == excecoes.end() ? QString() : it->second.razao)
                    << (it == excecoes.end() ? QList<int>() : it->second.colunas);
            }
    }
    void valoresSomam()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, janela);
        QFETCH(QString, razao);
        QFETCH(QList<int>, livres);
        // Windows that list nothing until the user picks in them what to list.
        static const std::map<QString, QString> porEscolha = {
            {QStringLiteral("FrmListagens"),
             QStringLiteral("lists nothing until a saved listing is chosen; its chosen-columns listings print each row as "
                            "one line of text by design")},
            {QStringLiteral("FrmPLiq"), QStringLiteral("prints nothing until the open items to request are chosen")},
        };
        if (const auto it = porEscolha.find(janela); it != porEscolha.end())
            QSKIP(qPrintable(it->second));
        if (!razao.isEmpty())
            qInfo().noquote() << "columns" << livres << "not summed:" << razao;
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        const QDate hoje = QDate::currentDate();
        ModMain::ctx().dDataTrabalho = hoje;
        OVINTRA_VERIFICA(Movimentos::preencheEmpresaDemo(e.bd(), false, hoje));
        OVINTRA_VERIFICA(venda(e.bd(), 1, hoje.addDays(-2), {{1, 1234567.89}, {3, 12345.67}}));
        OVINTRA_VERIFICA(venda(e.bd(), 2, hoje.addDays(-1), {{2, 999999.99}, {-1, 12345.67}}));
        testsupport::PromptRoteiro prompt;
        std::unique_ptr<QWidget> w{Catalogo::programa().cria(janela, nullptr)};
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* rel = w->findChild<Janelas::JanelaRelatorio*>();
        QVERIFY(rel);
        QSignalSpy falhou(rel, &Janelas::JanelaRelatorio::falhou);
        rel->ver();
        QTRY_VERIFY_WITH_TIMEOUT(!rel->aCorrer(), 120000);
        QVERIFY2(falhou.isEmpty(), qPrintable(rel->erro() + prompt.textos().join(QLatin1Char('|'))));
        const auto doc = rel->visor()->documento();
        QVERIFY2(doc, qPrintable(prompt.textos().join(QLatin1Char('|'))));
        const QString ficheiro = m_dir.filePath(janela + tipo + QStringLiteral(".xlsx"));
        QString erro;
        QVERIFY2(Relatorios::Exportacao::exporta(*doc, Relatorios::Exportacao::Formato::Folha, ficheiro, &erro), qPrintable(erro));
        if (!QFile::exists(QStringLiteral("/usr/bin/unzip")))
            QSKIP("unzip is not installed: the sheet cannot be read back");
        const folhateste::Folha f = folhateste::le(ficheiro);
        QStringList textos;
        for (size_t l = 0; l < f.size(); ++l)
            for (const auto& [c, celula] : f[l])
                if (!celula.numero && folhateste::pareceValor(celula.texto))
                    textos << QStringLiteral("%1:%2 \"%3\"").arg(l + 1).arg(c).arg(celula.texto);
        int total = linhaDoTotal(f);
        // The recapitulative map prints its total under the amounts with no caption: the last
        // row that holds a number.
        if (janela == QLatin1String("FrmMapRec"))
            for (int l = int(f.size()) - 1; l >= 0 && total < 0; --l)
                for (const auto& [c, celula] : f[size_t(l)])
                    if (celula.numero)
                        total = l;
        // Every window lists something of the company and prints a total, but those stated here.
        static const std::map<QString, QString> semValores = {
            {QStringLiteral("FrmCTransf"), QStringLiteral("the company has no transformation")},
            {QStringLiteral("FrmEncConsulta"), QStringLiteral("the company has no order")},
            {QStringLiteral("FrmListDesc"), QStringLiteral("the company has no discount table")},
            {QStringLiteral("FrmListEntDev"), QStringLiteral("the company has no delivery or return")},
            {QStringLiteral("FrmDVend"), QStringLiteral("no document has a salesperson")},
            {QStringLiteral("FrmDVendArt"), QStringLiteral("no document has a salesperson")},
            {QStringLiteral("FrmCcoLetras"), QStringLiteral("the company has no bill of exchange")},
            {QStringLiteral("FrmMapRet"), QStringLiteral("no document withholds tax")},
        };
        static const std::map<QString, QString> semTotal = {
            {QStringLiteral("FrmListArt"), QStringLiteral("a list of articles, no total")},
            {QStringLiteral("FrmListTerc"), QStringLiteral("a list of third parties, no total")},
            {QStringLiteral("FrmPreco"), QStringLiteral("a price list, no total")},
            {QStringLiteral("FrmListInactivos"), QStringLiteral("a list of customers, no total")},
            {QStringLiteral("FrmExtArt"), QStringLiteral("each article's statement has its own totals and no grand total")},
        };
        int numeros = 0;
        for (size_t l = 0; l < f.size(); ++l)
            if (int(l) != total)
                for (const auto& [c, celula] : f[l])
                    numeros += celula.numero ? 1 : 0;
        if (const auto it = semValores.find(janela); it != semValores.end())
            qInfo().noquote() << "nothing to add up:" << it->second;
        else if (const auto sem = semTotal.find(janela); sem != semTotal.end())
            qInfo().noquote() << "no total:" << sem->second;
        else {
            QVERIFY2(numeros > 0, "the listing shows no number");
            QVERIFY2(total >= 0, "the listing prints no total");
        }
        QStringList falhas;
        for (const int c : folhateste::colunasNumericas(f, total)) {
            if (livres.contains(c))
                continue;
            // Subtotal rows ("Total terceiro:", "Totais:", "TOTAL ARTIGO") are left out of the sum.
            const QString falha = folhateste::confereColuna(f, total, c, QStringLiteral("Tota"));
            // A column with nothing above a zero total (an ageing column no document reaches).
            if (falha.startsWith(QLatin1String("no number above")) && f[size_t(total)].at(c).valor == 0)
                continue;
            if (!falha.isEmpty())
                falhas << QStringLiteral("column %1: %2").arg(c).arg(falha);
        }
        QVERIFY2(textos.isEmpty(), qPrintable(textos.mid(0, 5).join(QStringLiteral("; "))));
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(QStringLiteral("; "))));
    }
};

OVINTRA_SUITE(TstListagensNaFolha)

} // namespace tst_listagensnafolha

#include "tst_listagensnafolha.moc"
