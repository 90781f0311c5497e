// The layouts the program ships reach the installations already out there. An installation laid
// out by earlier versions (the settlement letter before its mend, the first invoice layout, the
// first stock document layout moved through Windows with CR LF line ends, a receipt layout the
// user edited and a layout of the user's own) is updated by the installation tool run again and
// by the program's start: the layouts the user did not edit become the program's, the edited one
// stays with the new version beside it and a note naming it, the user's own is not touched, and
// the letters print the mended totals. A second update changes nothing and says nothing. The
// program's list of shipped versions holds every layout it ships. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/Instalacao.h"
#include "data/listagens/PedidosLiquidacao.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "shell/Arranque.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/MoedasTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace tst_actualizacaoformatos {

using namespace Instalacao;

namespace {

const QString kLetra = QStringLiteral("pedidoliquidacao.rpx");
const QString kRecibo = QStringLiteral("recibo.rpx");
const QByteArray kAlteracao = "<!-- O nosso recibo, alterado aqui. -->\n";
const QByteArray kProprio = "<relatorio nome=\"O meu formato\"/>\n";

QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem ficheiro)");
}

bool grava(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
}

QByteArray anterior(const QString& nome)
{
    return le(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/tests/tools/formatos-anteriores/") + nome);
}

// The installation as earlier versions left it: the main folder with the program's folder and
// the layouts folder, every shipped layout in it, some as earlier versions shipped them.
bool instalacaoAnterior(const QString& raiz)
{
    const QDir r(raiz);
    if (!r.mkpath(QStringLiteral("Ovintra")) || !r.mkpath(QStringLiteral("Erps")))
        return false;
    const QDir erps(r.filePath(QStringLiteral("Erps")));
    for (const QString& nome : formatosDoPrograma())
        if (!grava(erps.filePath(nome), formatoDoPrograma(nome)))
            return false;
    return grava(erps.filePath(kLetra), anterior(kLetra)) && grava(erps.filePath(QStringLiteral("factura.rpx")), anterior(QStringLiteral("factura.rpx")))
           && grava(erps.filePath(QStringLiteral("documentostock.rpx")), anterior(QStringLiteral("documentostock.rpx")).replace("\n", "\r\n"))
           && grava(erps.filePath(kRecibo), formatoDoPrograma(kRecibo) + kAlteracao)
           && grava(erps.filePath(QStringLiteral("meu.rpx")), kProprio);
}

// The letters of Alfa (owes 203,00) and Bravo through the letter layout of a layouts folder: the
// text of each page.
QStringList cartas(QSqlDatabase db, const QString& pasta)
{
    using namespace Listagens;
    FiltroPedidos f;
    f.terceiros.tipo = QStringLiteral("CLI");
    f.terceiros.aoCodigo = 2;
    f.de = QDate(2026, 1, 1);
    f.ate = f.hoje = moedasteste::kHoje;
    Movimentos::ValoresLayout v;
    v.sEmpNome = QStringLiteral("Empresa Teste");
    auto doc = listagensteste::corre(pedidosLiquidacao(db, f, pasta, kLetra, v));
    if (!doc)
        return {QStringLiteral("(falhou)")};
    QStringList paginas;
    for (int i = 0; i < doc->paginas(); ++i)
        paginas << Relatorios::Exportacao::linhasTexto(*doc, i).join(QLatin1Char(' ')).simplified();
    return paginas;
}

} // namespace

class TstActualizacaoFormatos : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ModMain::reiniciaContexto(); }

    // Every layout the program ships is one of its listed versions, and they are the layouts of
    // the sources; an earlier version counts as shipped whatever its line ends, an edited one
    // does not.
    void versoes()
    {
        const QStringList nomes = formatosDoPrograma();
        QCOMPARE(nomes, QDir(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts"))
                            .entryList({QStringLiteral("*.rpx")}, QDir::Files, QDir::Name));
        for (const QString& nome : nomes)
            QVERIFY2(versaoEnviada(nome, formatoDoPrograma(nome)), qPrintable(nome + QStringLiteral(" falta em versoes.sha256")));
        QVERIFY(versaoEnviada(kLetra, anterior(kLetra)));
        QVERIFY(versaoEnviada(kLetra, anterior(kLetra).replace("\n", "\r\n")));
        QVERIFY(!versaoEnviada(kLetra, anterior(QStringLiteral("factura.rpx"))));
        QVERIFY(!versaoEnviada(kRecibo, formatoDoPrograma(kRecibo) + kAlteracao));
        QVERIFY(formatoDoPrograma(QStringLiteral("meu.rpx")).isEmpty());
        QCOMPARE(versaoNovaFormato(kLetra), QStringLiteral("pedidoliquidacao-novo.rpx"));
    }

    // An earlier installation updated by the installation tool or by the program's start.
    void actualizacao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("arranque");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(": ovintra-instalar"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral(": arranque"))) << t << true;
        }
    }
    void actualizacao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, arranque);
        OVINTRA_REQUER_TIPO(tipo);
        QTemporaryDir dir;
        QVERIFY(instalacaoAnterior(dir.path()));
        const QDir erps(QDir(dir.path()).filePath(QStringLiteral("Erps")));
        testsupport::PromptRoteiro prompt;
        // The update, twice: the second changes nothing and says nothing.
        QStringList notas;
        for (int vez = 0; vez < 2; ++vez) {
            if (arranque) {
                ModMain::reiniciaContexto();
                prompt.limpa();
                ModMain::PassosArranque passos;
                passos.actualizaFormatos = ModMain::ActualizaFormatos;
                bool login = false;
                passos.mostraLogin = [&] { login = true; return false; };
                ModMain::Main(QDir(dir.path()).filePath(QStringLiteral("Ovintra")), {}, passos);
                QVERIFY(login);
                notas << prompt.textos().join(QLatin1Char('|'));
            } else {
                QProcess p;
                p.start(qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin/ovintra-instalar"), {dir.path()});
                QVERIFY(p.waitForFinished(60000));
                QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
                notas << QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            }
            QCOMPARE(le(erps.filePath(kLetra)), formatoDoPrograma(kLetra));
            QCOMPARE(le(erps.filePath(QStringLiteral("factura.rpx"))), formatoDoPrograma(QStringLiteral("factura.rpx")));
            QCOMPARE(le(erps.filePath(QStringLiteral("documentostock.rpx"))), formatoDoPrograma(QStringLiteral("documentostock.rpx")));
            QCOMPARE(le(erps.filePath(kRecibo)), formatoDoPrograma(kRecibo) + kAlteracao);
            QCOMPARE(le(erps.filePath(QStringLiteral("recibo-novo.rpx"))), formatoDoPrograma(kRecibo));
            QCOMPARE(le(erps.filePath(QStringLiteral("meu.rpx"))), kProprio);
        }
        // The note names the layout kept and the new version beside it, once.
        QVERIFY2(notas.at(0).contains(QStringLiteral("\"recibo.rpx\" foi alterado nesta instalação"))
                     && notas.at(0).contains(QStringLiteral("\"recibo-novo.rpx\"")),
                 qPrintable(notas.at(0)));
        QCOMPARE(notas.at(1), QString());
        const QString nota = QString::fromLatin1(le(erps.filePath(kNotaFormatos)));
        QCOMPARE(nota.count(QStringLiteral("recibo-novo.rpx")), 1);
        QCOMPARE(erps.entryList({QStringLiteral("*.rpx")}, QDir::Files).size(), formatosDoPrograma().size() + 2);

        // The letters through the updated folder: what Alfa owes, the credit note taking off,
        // each letter numbering its own pages.
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(moedasteste::prepara(e.bd()));
        const QStringList paginas = cartas(e.bd(), erps.path());
        QCOMPARE(paginas.size(), 2);
        const QString alfa = paginas.at(0);
        QVERIFY2(alfa.contains(QStringLiteral("Alfa Lda")), qPrintable(alfa));
        QVERIFY2(alfa.contains(QStringLiteral("293,00 90,00 203,00")), qPrintable(alfa));
        QVERIFY2(alfa.contains(QStringLiteral("-123,00 0,00 -123,00")), qPrintable(alfa));
        QVERIFY2(alfa.contains(QString::fromUtf8("Página 1 de 1")), qPrintable(alfa));
        QVERIFY2(!alfa.contains(QStringLiteral("539,00")), qPrintable(alfa));
    }

    // A layout that cannot be written is said, and the update goes on with the others; an
    // edited layout whose new version's file the user edited too keeps both.
    void falhas()
    {
        QTemporaryDir dir;
        QVERIFY(instalacaoAnterior(dir.path()));
        const QDir erps(QDir(dir.path()).filePath(QStringLiteral("Erps")));
        const QByteArray novoAlterado = formatoDoPrograma(kRecibo) + "<!-- também este -->\n";
        QVERIFY(grava(erps.filePath(QStringLiteral("recibo-novo.rpx")), novoAlterado));
        // The letter's place taken by a folder.
        QVERIFY(QFile::remove(erps.filePath(kLetra)));
        QVERIFY(erps.mkpath(kLetra));
        const ActualizacaoFormatos a = actualizaFormatos(erps.path());
        QCOMPARE(a.erros.size(), 1);
        QVERIFY2(a.erros.at(0).contains(kLetra), qPrintable(a.erros.at(0)));
        QCOMPARE(a.substituidos, (QStringList{QStringLiteral("documentostock.rpx"), QStringLiteral("factura.rpx")}));
        QCOMPARE(a.mantidos.size(), 1);
        QVERIFY(!a.mantidos.at(0).versaoNovaEscrita);
        QCOMPARE(le(erps.filePath(QStringLiteral("recibo-novo.rpx"))), novoAlterado);
        QVERIFY(notaFormatosMantidos(a, true).isEmpty());
        QVERIFY2(notaFormatosMantidos(a).contains(QStringLiteral("não foi gravada ao lado")), qPrintable(notaFormatosMantidos(a)));
        QVERIFY(!QFile::exists(erps.filePath(kNotaFormatos)));
    }
};

OVINTRA_SUITE(TstActualizacaoFormatos)

} // namespace tst_actualizacaoformatos
#include "tst_actualizacaoformatos.moc"
