#include "data/Instalacao.h"

#include "data/documentos/ConteudoDemo.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "base/ModMain.h"
#include "base/Senhas.h"
#include "base/Texto1252.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace Instalacao {

namespace {

Resultado upsert(QSqlDatabase db, const QString& tabela, const QStringList& colunas, const QStringList& chaves,
                 const QVariantList& valores)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, Dialecto::upsert(Dialecto::tipoDe(db), tabela, colunas, chaves), valores))
        return ModBD::falhaDe(q.lastError(), db, tabela + QStringLiteral(": ") + q.lastError().text());
    return {};
}

} // namespace

Resultado criaDemo(const QString& senhaAdmin, bool chavesGuid)
{
    if (senhaAdmin.trimmed().isEmpty())
        return Resultado::falha(QStringLiteral("A password do administrador não pode ser vazia."));

    const bool ficheiro = ModMain::tipoBD() == QLatin1String("ACCESS");
    // The installation makes the main database when it is missing.
    if (ficheiro ? !QFileInfo::exists(ModBD::ficheiroBDPrincipal()) : !ModBD::AbreBDPrincipal()) {
        if (Resultado r = ModBD::criaBDPrincipal(); !r)
            return r;
    }
    if (Resultado r = ModBD::AbreBDPrincipal(); !r)
        return r;

    QSqlDatabase p = ModBD::bdPrincipal();
    // Whether an earlier run registered the demo company: only then is a server database of its
    // name this installation's own. One that another program or installation made is left as it
    // is, and nothing is written.
    bool registada = false;
    {
        QSqlQuery q(p);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM mainempresas WHERE EMPCOD = ?"), {kEmpresaDemo}))
            return ModBD::falhaDe(q, p);
        registada = q.next() && q.value(0).toLongLong() > 0;
    }
    bool criadaAgora = false;
    if (!ficheiro && !registada) {
        const Resultado r = ModBD::criaBDEmpresa(kEmpresaDemo, chavesGuid);
        const QString jaExiste = QStringLiteral("A base de dados já existe: ");
        if (!r && r.mensagem.startsWith(jaExiste))
            return Resultado::falha(
                QString::fromUtf8("A base de dados %1 já existe no servidor e não foi criada por esta instalação: a "
                                  "demonstração não a usa nem a altera. Apague-a, ou indique outro servidor em "
                                  "tivorn.ini, e volte a correr a instalação.")
                    .arg(r.mensagem.mid(jaExiste.size()).trimmed()));
        if (!r)
            return r;
        criadaAgora = true;
    }
    const QString nome = QStringLiteral("Demonstração Comercial, Lda");
    {
        Dialecto::Transacao tr(p);
        if (!tr.activa())
            return ModBD::falhaTransacao(p, tr);
        if (Resultado r = upsert(p, QStringLiteral("mainutilizadores"),
                                 {QStringLiteral("UTILCOD"), QStringLiteral("UTILNOME"), QStringLiteral("UTILPASSW"),
                                  QStringLiteral("UTILPERM")},
                                 {QStringLiteral("UTILCOD")},
                                 {1, kUtilizadorAdmin, Senhas::cria(senhaAdmin), QStringLiteral("ADMIN")});
            !r)
            return r;
        if (Resultado r = upsert(p, QStringLiteral("mainempresas"), {QStringLiteral("EMPCOD"), QStringLiteral("EMPNOME")},
                                 {QStringLiteral("EMPCOD")}, {kEmpresaDemo, nome});
            !r)
            return r;
        const QStringList colunas{QStringLiteral("EMPCOD"),     QStringLiteral("EMPNOME"),   QStringLiteral("EMPEND1"),
                                  QStringLiteral("EMPEND2"),    QStringLiteral("EMPEND3"),   QStringLiteral("EMPCONTRIB"),
                                  QStringLiteral("EMPCONSERV"), QStringLiteral("EMPCONSERVN"), QStringLiteral("EMPACTP"),
                                  QStringLiteral("EMPCAPSOC"),  QStringLiteral("EMPTELEF1"), QStringLiteral("CAE"),
                                  QStringLiteral("EmpEmail"),   QStringLiteral("EmpWWW"),    QStringLiteral("EmpAnoC"),
                                  QStringLiteral("mesfisco"),   QStringLiteral("EmpReg")};
        const QVariantList valores{kEmpresaDemo,
                                   nome,
                                   QStringLiteral("Rua Augusta, 100"),
                                   QStringLiteral("1.º andar"),
                                   QStringLiteral("1100-053 Lisboa"),
                                   599999993LL,
                                   QStringLiteral("Conservatória do Registo Comercial de Lisboa"),
                                   599999993.0,
                                   QStringLiteral("Comércio a retalho não especializado"),
                                   5000.0,
                                   213000000LL,
                                   47190LL,
                                   QStringLiteral("geral@demonstracao.pt"),
                                   QStringLiteral("www.demonstracao.pt"),
                                   2010,
                                   12,
                                   1};
        if (Resultado r = upsert(p, QStringLiteral("mainempresa"), colunas, {QStringLiteral("EMPCOD")}, valores); !r)
            return r;
        if (!tr.confirma())
            return ModBD::falhaTransacao(p, tr);
    }

    // The demo company's database, unless it is there already.
    const bool existe = ficheiro ? QFileInfo::exists(ModBD::ficheiroBDEmpresa(kEmpresaDemo)) : false;
    if (!existe) {
        const Resultado r = criadaAgora ? Resultado() : ModBD::criaBDEmpresa(kEmpresaDemo, chavesGuid);
        if (!r && (ficheiro || !r.mensagem.startsWith(QStringLiteral("A base de dados já existe"))))
            return r;
        if (r) {
            // The demo company shows what a company may have: its dynamic tables are on, so that
            // their menu is there for a newcomer to see.
            ModMain::ctx().iCodEmpresa = kEmpresaDemo;
            if (Resultado a = ModBD::AbreBDEmpresa(); !a)
                return a;
            QSqlDatabase e = ModBD::bdEmpresa();
            QSqlQuery q(e);
            const bool ok = ModBD::corre(q, QStringLiteral("UPDATE vrelprmstk SET dynaon = 1"), {});
            Resultado falha = ok ? Resultado() : ModBD::falhaCompletaDe(q, e);
            q.finish();
            // Customers, suppliers, articles with stock, and a few stored documents.
            if (falha)
                falha = Movimentos::preencheEmpresaDemo(e, chavesGuid, QDate::currentDate());
            ModBD::fechaBDEmpresa();
            if (!falha)
                return falha;
        }
    }
    return {};
}

// ---- The layouts the program ships -----------------------------------------------------------

namespace {

// The program's copy of the layouts (the build puts the layouts folder of the sources there).
const QString kPastaFormatos = QStringLiteral(":/formatos");

// A layout's checksum: SHA-256 of its text with every CR LF taken as LF, in hexadecimal.
QByteArray somaFormato(const QByteArray& conteudo)
{
    QByteArray texto = conteudo;
    texto.replace("\r\n", "\n");
    return QCryptographicHash::hash(texto, QCryptographicHash::Sha256).toHex();
}

// Every version shipped, by layout name: the lines "<sha256>  <name>" of the program's list.
const QHash<QString, QSet<QByteArray>>& versoesEnviadas()
{
    static const QHash<QString, QSet<QByteArray>> versoes = [] {
        QHash<QString, QSet<QByteArray>> r;
        QFile f(kPastaFormatos + QStringLiteral("/versoes.sha256"));
        if (!f.open(QIODevice::ReadOnly))
            return r;
        for (const QByteArray& linha : f.readAll().split('\n')) {
            const QByteArray l = linha.trimmed();
            const qsizetype espaco = l.indexOf(' ');
            if (l.isEmpty() || l.startsWith('#') || espaco <= 0)
                continue;
            r[QString::fromUtf8(l.mid(espaco).trimmed())].insert(l.left(espaco).toLower());
        }
        return r;
    }();
    return versoes;
}

// Writes the file whole, or leaves what was there; the reason in erro (the system's words go to
// the log).
bool gravaFormato(const QString& caminho, const QByteArray& conteudo, QString& erro)
{
    QSaveFile f(caminho);
    if (f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size() && f.commit())
        return true;
    qWarning().noquote() << QStringLiteral("Formatos: %1: %2").arg(QDir::toNativeSeparators(caminho), f.errorString());
    erro = QString::fromUtf8("Não foi possível gravar o formato \"%1\" na pasta dos formatos %2.")
               .arg(QFileInfo(caminho).fileName(), QDir::toNativeSeparators(QFileInfo(caminho).absolutePath()));
    return false;
}

// The installed file's text; nothing (and the reason in erro) when it cannot be read.
std::optional<QByteArray> leFormato(const QString& caminho, QString& erro)
{
    QFile f(caminho);
    if (f.open(QIODevice::ReadOnly))
        return f.readAll();
    qWarning().noquote() << QStringLiteral("Formatos: %1: %2").arg(QDir::toNativeSeparators(caminho), f.errorString());
    erro = QString::fromUtf8("Não foi possível ler o formato \"%1\" da pasta dos formatos %2.")
               .arg(QFileInfo(caminho).fileName(), QDir::toNativeSeparators(QFileInfo(caminho).absolutePath()));
    return std::nullopt;
}

// A name of the layouts folder that holds something the update may not read or write: a
// symbolic link (which could lead out of the folder), or anything but a regular file. The reason
// in erro; false for a regular file or nothing at all.
bool naoEFicheiro(const QString& caminho, QString& erro)
{
    const QFileInfo i(caminho);
    const QString nome = i.fileName();
    if (i.isSymLink())
        erro = QString::fromUtf8("\"%1\" da pasta dos formatos é uma ligação simbólica e ficou como estava: o programa só "
                                 "lê e grava os ficheiros da própria pasta. Substitua a ligação por um ficheiro (ou "
                                 "apague-a) e volte a abrir o programa.")
                   .arg(nome);
    else if (i.exists() && !i.isFile())
        erro = QString::fromUtf8("\"%1\" da pasta dos formatos não é um ficheiro e ficou como estava. Mude-lhe o nome e "
                                 "volte a abrir o programa.")
                   .arg(nome);
    else
        return false;
    return true;
}

// Whether a new file can be made in the folder (a temporary one, removed at once).
bool pastaAceitaFicheiros(const QString& pasta)
{
    QTemporaryFile t(QDir(pasta).filePath(QStringLiteral("ovintra-XXXXXX.tmp")));
    return t.open();
}

// A layout of the program's copy, read as it stands (empty when it cannot be read).
QByteArray leDoPrograma(const QString& nome)
{
    QFile f(kPastaFormatos + QLatin1Char('/') + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The note of one layout kept.
QString notaFormato(const FormatoMantido& m)
{
    if (m.versaoNovaEscrita)
        return QString::fromUtf8("O formato \"%1\" foi alterado nesta instalação e ficou como estava. A versão que vem com "
                                 "esta versão do programa foi gravada ao lado, em \"%2\": compare os dois e passe para o seu "
                                 "formato as alterações da versão nova, ou substitua-o por ela.")
            .arg(m.nome, m.versaoNova);
    return QString::fromUtf8("O formato \"%1\" foi alterado nesta instalação e ficou como estava. A versão que vem com esta "
                             "versão do programa não foi gravada ao lado, porque \"%2\" também foi alterado: mude o nome a "
                             "\"%2\" e volte a actualizar a instalação.")
        .arg(m.nome, m.versaoNova);
}

} // namespace

QStringList formatosDoPrograma()
{
    return QDir(kPastaFormatos).entryList({QStringLiteral("*.rpx")}, QDir::Files, QDir::Name);
}

QByteArray formatoDoPrograma(const QString& nome)
{
    return formatosDoPrograma().contains(nome) ? leDoPrograma(nome) : QByteArray();
}

bool versaoEnviada(const QString& nome, const QByteArray& conteudo)
{
    return versoesEnviadas().value(nome).contains(somaFormato(conteudo));
}

QString versaoNovaFormato(const QString& nome)
{
    const QFileInfo i(nome);
    return i.completeBaseName() + QStringLiteral("-novo.") + i.suffix();
}

ActualizacaoFormatos actualizaFormatos(const QString& pasta)
{
    ActualizacaoFormatos a;
    const QDir d(pasta);
    if (!QDir().mkpath(pasta)) {
        a.erros << QString::fromUtf8("Não foi possível criar a pasta dos formatos %1.").arg(QDir::toNativeSeparators(pasta));
        return a;
    }
    // A write that fails asks once whether the folder takes files at all: when it does not,
    // nothing more is tried, and the layouts left waiting are named together.
    std::optional<bool> semEscrita;
    QCryptographicHash marca(QCryptographicHash::Sha256);
    marca.addData(QDir::cleanPath(d.absolutePath()).toUtf8());
    const auto grava = [&](const QString& nome, const QString& caminho, const QByteArray& conteudo, QString& erro) {
        if (semEscrita.value_or(false) || !gravaFormato(caminho, conteudo, erro)) {
            if (!semEscrita)
                semEscrita = !pastaAceitaFicheiros(pasta);
            if (*semEscrita) {
                a.pendentes << nome;
                marca.addData(QByteArray("\n") + nome.toUtf8() + ' ' + somaFormato(conteudo));
                erro.clear();
            }
            return false;
        }
        return true;
    };
    for (const QString& nome : formatosDoPrograma()) {
        const QByteArray actual = leDoPrograma(nome);
        const QByteArray somaActual = somaFormato(actual);
        const QString caminho = d.absoluteFilePath(nome);
        QString erro;
        if (naoEFicheiro(caminho, erro)) {
            a.erros << erro;
            continue;
        }
        if (!QFileInfo::exists(caminho)) {
            if (grava(nome, caminho, actual, erro))
                a.escritos << nome;
            else if (!erro.isEmpty())
                a.erros << erro;
            continue;
        }
        const std::optional<QByteArray> instalado = leFormato(caminho, erro);
        if (!instalado) {
            a.erros << erro;
            continue;
        }
        if (somaFormato(*instalado) == somaActual)
            continue;
        if (versaoEnviada(nome, *instalado)) {
            if (grava(nome, caminho, actual, erro))
                a.substituidos << nome;
            else if (!erro.isEmpty())
                a.erros << erro;
            continue;
        }
        // Edited by the user: kept, the current version beside it, in a file of the program's
        // (missing, or one of the versions it wrote there before).
        FormatoMantido m{nome, versaoNovaFormato(nome), true};
        const QString caminhoNovo = d.absoluteFilePath(m.versaoNova);
        if (naoEFicheiro(caminhoNovo, erro)) {
            a.erros << erro;
            continue;
        }
        if (QFileInfo::exists(caminhoNovo)) {
            const std::optional<QByteArray> novo = leFormato(caminhoNovo, erro);
            if (!novo) {
                a.erros << erro;
                continue;
            }
            if (somaFormato(*novo) == somaActual)
                continue;   // written by an earlier update, noted then
            m.versaoNovaEscrita = versaoEnviada(nome, *novo);
        }
        if (m.versaoNovaEscrita && !grava(nome, caminhoNovo, actual, erro)) {
            if (!erro.isEmpty())
                a.erros << erro;
            continue;
        }
        a.mantidos << m;
    }
    a.pastaSemEscrita = semEscrita.value_or(false);
    if (a.pastaSemEscrita)
        a.marcaPendentes = QString::fromLatin1(marca.result().toHex());
    // The note file keeps each new version's note once: a version beside an edited one that
    // this update wrote.
    const QString nota = notaFormatosMantidos(a, true);
    if (!nota.isEmpty()) {
        const QString caminho = d.absoluteFilePath(kNotaFormatos);
        QString erro;
        if (naoEFicheiro(caminho, erro)) {
            a.erros << erro;
            return a;
        }
        QStringList linhas = Texto1252::leLinhas(caminho).value_or(QStringList());
        if (!linhas.isEmpty())
            linhas << QString();
        linhas << QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char(':');
        linhas << nota.split(QLatin1Char('\n'));
        if (!Texto1252::escreveLinhas(caminho, linhas))
            a.erros << QString::fromUtf8("Não foi possível gravar a nota %1.").arg(QDir::toNativeSeparators(caminho));
    }
    return a;
}

QString notaPastaSemEscrita(const ActualizacaoFormatos& a, const QString& pasta)
{
    if (!a.pastaSemEscrita)
        return {};
    QStringList nomes;
    for (const QString& n : a.pendentes)
        nomes << QLatin1Char('"') + n + QLatin1Char('"');
    const bool um = nomes.size() == 1;
    const QString lista = um ? nomes.first()
                             : nomes.mid(0, nomes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + nomes.last();
    return QString::fromUtf8("O programa não consegue gravar ficheiros na pasta dos formatos de impressão (%1), e por isso "
                             "%2 na versão anterior: os documentos continuam a imprimir assim. Para %3 à versão deste "
                             "programa, o administrador deve dar ao utilizador que corre o programa permissão de escrita "
                             "nessa pasta (ou correr o ovintra-instalar com um utilizador que a possa alterar) e voltar a "
                             "abrir o programa.")
        .arg(QDir::toNativeSeparators(pasta),
             um ? QStringLiteral("o formato %1 ficou").arg(lista) : QStringLiteral("os formatos %1 ficaram").arg(lista),
             um ? QStringLiteral("passar esse formato") : QStringLiteral("passar esses formatos"));
}

QString notaFormatosMantidos(const ActualizacaoFormatos& a, bool soNovas)
{
    QStringList paragrafos;
    for (const FormatoMantido& m : a.mantidos)
        if (m.versaoNovaEscrita || !soNovas)
            paragrafos << notaFormato(m);
    return paragrafos.join(QLatin1Char('\n'));
}

} // namespace Instalacao
