// The main window's opening of a company: what the data layer reports is shown through the
// prompt service as the program has always shown it, and a missing company database is offered
// for creation through the program's hook.
#include "data/Actualizacao.h"
#include "data/ModBD.h"
#include "data/administracao/EsquemaPrincipal.h"
#include "data/empresa/AberturaEmpresa.h"
#include "shell/EstadoPrograma.h"
#include "shell/FrmMain.h"
#include "base/Texto1252.h"
#include "platform/Barras.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace tst_abreempresa {

using ModMain::ctx;

namespace {

const QString kSemMoedas = QStringLiteral("ATENÇÃO! As moedas não estão definidas.\n"
                                          "Por favor defina as moedas em Ficheiros\\Tabelas\\Moedas.");
const QString kErroAcesso = QStringLiteral("Erro ao aceder à base de dados\n");

std::unique_ptr<FrmMain> janela(FrmMain::Ganchos ganchos = {})
{
    auto m = std::make_unique<FrmMain>(std::move(ganchos));
    m->setAttribute(Qt::WA_DeleteOnClose, false);
    m->Abar->defineDisposicao(FrmMain::disposicaoBase());
    return m;
}

// The main database, open, and company 1's database, for the tests of its opening.
Resultado prepara()
{
    Resultado r = ModBD::criaBDPrincipal();
    if (r)
        r = ModBD::AbreBDPrincipal();
    if (r)
        r = ModBD::criaBDEmpresa(1, false);
    return r;
}

} // namespace

class TstAbreEmpresa : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A company without currency settings opens, with the warning.
    void avisoMoedas()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vrelmda"));
        auto m = janela();
        QVERIFY(m->AlteraLocal());
        QCOMPARE(prompt.mostrados().size(), 1);
        const Prompt::Mensagem& aviso = prompt.mostrados().first().mensagem;
        QCOMPARE(aviso.texto, kSemMoedas);
        QCOMPARE(aviso.titulo, QStringLiteral("Protector do software"));
        QCOMPARE(aviso.botoes, Prompt::Botoes::Ok);
        QCOMPARE(aviso.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
    }

    // A restore of the company killed halfway (its mark left in the main database, its run
    // gone) is told at the opening, with what it left undone and the archive to restore again;
    // the company opens.
    void restauroInterrompido()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(Tivorn::garanteTabelaMarcasRestauro(empresa.principal()));
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("INSERT INTO marcasrestauro (EMPRESA, EXECUCAO, POSTO, INICIO, PASSO, ARQUIVO, CONSULTAS) "
                                                            "VALUES (1, 'a1b2c3d4e5f6', 'balcao', ?, 2, '/copias/vrel1-20240305.zip', '')"),
                        {QDateTime(QDate(2024, 3, 5), QTime(10, 0)).toSecsSinceEpoch()});
        auto m = janela();
        QVERIFY(m->AlteraLocal());
        QCOMPARE(prompt.mostrados().size(), 1);
        const Prompt::Mensagem& aviso = prompt.mostrados().first().mensagem;
        QCOMPARE(aviso.texto, QString::fromUtf8("O restauro da empresa 1 a partir do arquivo /copias/vrel1-20240305.zip, começado no posto "
                                                "balcao em 05-03-2024 10:00:00, foi interrompido enquanto repunha a base de dados da "
                                                "empresa: a base de dados pode ter ficado como estava ou ser já a do arquivo, e nesse caso "
                                                "sem as consultas do arquivo. Restaure de novo esse arquivo (Cópias de segurança, Restore) "
                                                "para ter a empresa como o arquivo a guarda."));
        QCOMPARE(aviso.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
    }

    // A company that cannot be opened: the database's reason under "Erro ao aceder à base de
    // dados", titled "Erro"; a missing file without the creation hook is such a failure too.
    void falha_data()
    {
        QTest::addColumn<bool>("ficheiroEstragado");
        QTest::newRow("ficheiro que não é base de dados") << true;
        QTest::newRow("ficheiro em falta, sem oferta") << false;
    }
    void falha()
    {
        QFETCH(bool, ficheiroEstragado);
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(prepara());
        if (ficheiroEstragado) {
            QFile f(ModBD::ficheiroBDEmpresa(2));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        ctx().iCodEmpresa = 2;
        auto m = janela();
        QVERIFY(!m->AlteraLocal());
        QCOMPARE(prompt.mostrados().size(), 1);
        const Prompt::Mensagem& erro = prompt.mostrados().first().mensagem;
        QVERIFY2(erro.texto.startsWith(kErroAcesso), qPrintable(erro.texto));
        QVERIFY(erro.texto.size() > kErroAcesso.size());
        if (!ficheiroEstragado)
            QCOMPARE(erro.texto, kErroAcesso + QStringLiteral("A base de dados da empresa não existe: ")
                                     + ModBD::ficheiroBDEmpresa(2));
        QCOMPARE(erro.titulo, QStringLiteral("Erro"));
        QCOMPARE(erro.icone, Prompt::Icone::Nenhum);
        QVERIFY(!ModBD::empresaAberta());
    }

    // The program's hook is offered the missing company with its code and name; once it has
    // made the database the company opens, and nothing is shown.
    void ofertaCriacao()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(prepara());
        QList<std::pair<qint16, QString>> ofertas;
        FrmMain::Ganchos g;
        g.ofereceCriacao = [&](qint16 cod, const QString& nome) {
            ofertas << std::make_pair(cod, nome);
            return bool(ModBD::criaBDEmpresa(cod, false));
        };
        ctx().iCodEmpresa = 5;
        ctx().sNomeEmpresa = QStringLiteral("Épsilon, Lda");
        auto m = janela(g);
        QVERIFY(m->AlteraLocal());
        QCOMPARE(ofertas, (QList<std::pair<qint16, QString>>{{qint16(5), QStringLiteral("Épsilon, Lda")}}));
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(5));
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
    }

    // Declining to create the missing database ends the program, the state file written first.
    void criacaoRecusada()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(prepara());
        const QString estado = EstadoPrograma::caminho(ctx().sAppPath);
        QFile::remove(estado);
        bool terminou = false;
        FrmMain::Ganchos g;
        g.ofereceCriacao = [](qint16, const QString&) { return false; };
        g.termina = [&] {
            QVERIFY(QFile::exists(estado));
            terminou = true;
        };
        auto m = janela(g);
        m->CmbEmpresa->addItem(QStringLiteral("Zeta"), 5);
        m->CmbEmpresa->setCurrentIndex(0);
        ctx().iCodEmpresa = 5;
        QVERIFY(!m->AlteraLocal());
        QVERIFY(terminou);
        const auto linhas = Texto1252::leLinhas(estado);
        QVERIFY(linhas);
        QVERIFY2(linhas->contains(QStringLiteral("DefEmp=5")), qPrintable(linhas->join(QLatin1Char('|'))));
        QVERIFY(prompt.mostrados().isEmpty());
        QVERIFY(!QFile::exists(ModBD::ficheiroBDEmpresa(5)));
    }

    // A company that lacks a table of its version is refused with the data layer's words and
    // left closed: nothing is upgraded, nor read, nor saved in a database that would not hold it.
    void incompleta()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DROP TABLE vrelfam"));
        QList<qint32> pedidas;
        FrmMain::Ganchos g;
        g.actualizaEsquema = [&](qint32 v) { pedidas << v; };
        auto m = janela(g);
        QVERIFY(!m->AlteraLocal());
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(prompt.mostrados().first().mensagem.texto, Empresas::textoTabelasEmFalta({QStringLiteral("vrelfam")}));
        QVERIFY(pedidas.isEmpty());
        QVERIFY(!ModBD::empresaAberta());
    }

    // The upgrade window is shown for an older company and for a current one whose special
    // discounts still lack the type of third party; a current, complete company opens without
    // it.
    void actualizacao_data()
    {
        QTest::addColumn<int>("versao");
        QTest::addColumn<bool>("semTipoTerceiro");
        QTest::addColumn<bool>("mostrada");
        QTest::newRow("current") << Esquema::kVersaoActual << false << false;
        QTest::newRow("older") << 2010012 << false << true;
        QTest::newRow("current without the type of third party") << Esquema::kVersaoActual << true << true;
    }
    void actualizacao()
    {
        QFETCH(int, versao);
        QFETCH(bool, semTipoTerceiro);
        QFETCH(bool, mostrada);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        QSqlDatabase e = empresa.bd();
        OVINTRA_EXECUTA(e, QStringLiteral("UPDATE versao SET numero = ?"), {versao});
        if (semTipoTerceiro) {
            // The special discounts as older databases have them: keyed by the code alone.
            OVINTRA_EXECUTA(e, QStringLiteral("DROP TABLE vreldte"));
            const QRegularExpression daTabela(QStringLiteral("\\bvreldte\\b"));
            for (const QString& s : ModBD::ddlAnterior(Dialecto::tipoDe(e)))
                if (s.contains(daTabela))
                    OVINTRA_EXECUTA(e, s);
            QVERIFY(ModBD::faltaTipoTerceiro(e));
        }
        QList<qint32> pedidas;
        FrmMain::Ganchos g;
        g.actualizaEsquema = [&](qint32 v) { pedidas << v; };
        auto m = janela(g);
        QVERIFY(m->AlteraLocal());
        QCOMPARE(pedidas, mostrada ? QList<qint32>{versao} : QList<qint32>{});
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
    }
};

OVINTRA_SUITE(TstAbreEmpresa)

} // namespace tst_abreempresa
#include "tst_abreempresa.moc"
