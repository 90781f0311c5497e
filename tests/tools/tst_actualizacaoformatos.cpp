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
#include "platform/Registo.h"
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
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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

// For as long as it lives, the process acts as a user without privileges over files that are not
// its own (the superuser writes in any folder, whatever its permissions): it takes the user
// "nobody" as its effective user and gives it back at the end.
class SemPrivilegios {
public:
    SemPrivilegios()
    {
#ifdef Q_OS_UNIX
        if (::geteuid() == 0)
            m_trocado = ::seteuid(65534) == 0;
#endif
    }
    ~SemPrivilegios()
    {
#ifdef Q_OS_UNIX
        if (m_trocado)
            (void)::seteuid(0);
#endif
    }

private:
    bool m_trocado = false;
};

// Whether a new file can be made in the folder.
bool aceitaFicheiros(const QString& pasta)
{
    QFile f(QDir(pasta).filePath(QStringLiteral("sonda.tmp")));
    const bool ok = f.open(QIODevice::WriteOnly);
    if (ok)
        f.remove();
    return ok;
}

const QString kChaveFormatos = Registo::kChavePrograma + QStringLiteral("\\Formatos");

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

    // A layout, the file of its new version or the note file that is a symbolic link is neither
    // read nor written through: the file it leads to, out of the folder, stays as it was, and a
    // link that leads nowhere makes no file there; the update says so, naming it, and goes on
    // with the other layouts.
    void ligacoesSimbolicas()
    {
        QTemporaryDir dir;
        QTemporaryDir fora;
        QVERIFY(instalacaoAnterior(dir.path()));
        const QDir erps(QDir(dir.path()).filePath(QStringLiteral("Erps")));
        const QDir f(fora.path());
        // The invoice's layout leads to an earlier version of it out of the folder (which the
        // update would replace), the stock document's to a file that does not exist (which it
        // would write), and the edited receipt's new version to another.
        const QString alvo = f.filePath(QStringLiteral("alvo.rpx"));
        QVERIFY(grava(alvo, anterior(QStringLiteral("factura.rpx"))));
        const struct {
            const char* nome;
            const char* destino;
        } ligacoes[] = {{"factura.rpx", "alvo.rpx"}, {"documentostock.rpx", "nada.rpx"}, {"recibo-novo.rpx", "novo.rpx"}};
        for (const auto& l : ligacoes) {
            QFile::remove(erps.filePath(QString::fromLatin1(l.nome)));
            QVERIFY(QFile::link(f.filePath(QString::fromLatin1(l.destino)), erps.filePath(QString::fromLatin1(l.nome))));
        }
        ActualizacaoFormatos a = actualizaFormatos(erps.path());
        QCOMPARE(le(alvo), anterior(QStringLiteral("factura.rpx")));
        QCOMPARE(f.entryList(QDir::Files), QStringList{QStringLiteral("alvo.rpx")});
        for (const auto& l : ligacoes)
            QVERIFY(QFileInfo(erps.filePath(QString::fromLatin1(l.nome))).isSymLink());
        QCOMPARE(a.erros.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(a.erros.at(i).contains(QString::fromUtf8("é uma ligação simbólica e ficou como estava")),
                     qPrintable(a.erros.at(i)));
        }
        QVERIFY(a.erros.at(0).contains(QStringLiteral("\"documentostock.rpx\"")));
        QVERIFY(a.erros.at(1).contains(QStringLiteral("\"factura.rpx\"")));
        QVERIFY(a.erros.at(2).contains(QStringLiteral("\"recibo-novo.rpx\"")));
        QCOMPARE(a.substituidos, QStringList{kLetra});
        QVERIFY(a.mantidos.isEmpty());

        // The note file a link: the receipt's new version is written, its note is not.
        QVERIFY(QFile::remove(erps.filePath(QStringLiteral("recibo-novo.rpx"))));
        QVERIFY(QFile::link(f.filePath(QStringLiteral("leia.txt")), erps.filePath(kNotaFormatos)));
        a = actualizaFormatos(erps.path());
        QCOMPARE(le(erps.filePath(QStringLiteral("recibo-novo.rpx"))), formatoDoPrograma(kRecibo));
        QVERIFY(!QFile::exists(f.filePath(QStringLiteral("leia.txt"))));
        QVERIFY2(a.erros.last().contains(QStringLiteral("\"") + kNotaFormatos + QStringLiteral("\"")), qPrintable(a.erros.last()));
    }

    // A layouts folder the program cannot write: nothing is written and no message of the system
    // in English reaches the user; the update names the layouts left waiting, and the start-up
    // tells it once, in Portuguese, with what the administrator must do. Told again when other
    // layouts wait, or when it happens again after the folder took them.
    void pastaSemEscrita()
    {
        QTemporaryDir dir;
        QVERIFY(instalacaoAnterior(dir.path()));
        const QDir erps(QDir(dir.path()).filePath(QStringLiteral("Erps")));
        const QFileDevice::Permissions leitura = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                 | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(dir.path(), leitura | QFileDevice::WriteOwner));
        QVERIFY(QFile::setPermissions(erps.path(), leitura));
        Registo::apagar(Registo::Raiz::Utilizador, kChaveFormatos, QStringLiteral("PastaSemEscrita"));
        ActualizacaoFormatos a;
        {
            SemPrivilegios sem;
            if (aceitaFicheiros(erps.path())) {
                QFile::setPermissions(erps.path(), leitura | QFileDevice::WriteOwner);
                QSKIP("the folder cannot be made read-only for this process");
            }
            a = actualizaFormatos(erps.path());
        }
        QVERIFY(a.pastaSemEscrita);
        QCOMPARE(a.pendentes, (QStringList{QStringLiteral("documentostock.rpx"), QStringLiteral("factura.rpx"), kLetra, kRecibo}));
        QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join(QLatin1Char('\n'))));
        QVERIFY(a.escritos.isEmpty() && a.substituidos.isEmpty() && a.mantidos.isEmpty());
        QCOMPARE(le(erps.filePath(QStringLiteral("factura.rpx"))), anterior(QStringLiteral("factura.rpx")));
        QVERIFY(!QFile::exists(erps.filePath(QStringLiteral("recibo-novo.rpx"))));
        const QString nota = notaPastaSemEscrita(a, erps.path());
        for (const QString& parte : {QStringLiteral("\"documentostock.rpx\", \"factura.rpx\", \"pedidoliquidacao.rpx\" e "
                                                    "\"recibo.rpx\" ficaram na versão anterior"),
                                     QStringLiteral("permissão de escrita"), QStringLiteral("ovintra-instalar"),
                                     QDir::toNativeSeparators(erps.path())})
            QVERIFY2(nota.contains(parte), qPrintable(nota));

        // Once for the same layouts waiting.
        testsupport::PromptRoteiro prompt;
        ModMain::AvisaFormatos(erps.path(), a);
        QCOMPARE(prompt.textos().size(), 1);
        QVERIFY2(prompt.textos().at(0).contains(nota), qPrintable(prompt.textos().at(0)));
        prompt.limpa();
        ModMain::AvisaFormatos(erps.path(), a);
        QVERIFY(prompt.textos().isEmpty());
        ActualizacaoFormatos outra = a;
        outra.pendentes.removeFirst();
        outra.marcaPendentes = QStringLiteral("outra");
        ModMain::AvisaFormatos(erps.path(), outra);
        QCOMPARE(prompt.textos().size(), 1);

        // The folder takes the layouts again: nothing to tell of it, and what was told is
        // forgotten, so that a folder that stops taking them is told again.
        prompt.limpa();
        QVERIFY(QFile::setPermissions(erps.path(), leitura | QFileDevice::WriteOwner));
        const ActualizacaoFormatos b = actualizaFormatos(erps.path());
        QVERIFY(!b.pastaSemEscrita && b.erros.isEmpty());
        QCOMPARE(le(erps.filePath(QStringLiteral("factura.rpx"))), formatoDoPrograma(QStringLiteral("factura.rpx")));
        ModMain::AvisaFormatos(erps.path(), b);
        QVERIFY2(!prompt.textos().join(QLatin1Char('|')).contains(QStringLiteral("permissão de escrita")),
                 qPrintable(prompt.textos().join(QLatin1Char('|'))));
        prompt.limpa();
        ModMain::AvisaFormatos(erps.path(), a);
        QCOMPARE(prompt.textos().size(), 1);
    }
};

OVINTRA_SUITE(TstActualizacaoFormatos)

} // namespace tst_actualizacaoformatos
#include "tst_actualizacaoformatos.moc"
