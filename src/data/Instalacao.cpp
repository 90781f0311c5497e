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
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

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
            return Resultado::falha(tr.erro(), p.driverName());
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
            return Resultado::falha(tr.erro(), p.driverName());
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
            const bool ok = q.exec(QStringLiteral("UPDATE vrelprmstk SET dynaon = 1"));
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

// Writes the file whole, or leaves what was there; the reason in erro.
bool gravaFormato(const QString& caminho, const QByteArray& conteudo, QString& erro)
{
    QSaveFile f(caminho);
    if (f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size() && f.commit())
        return true;
    erro = QString::fromUtf8("Não foi possível gravar o formato %1: %2").arg(QDir::toNativeSeparators(caminho), f.errorString());
    return false;
}

// The installed file's text; nothing (and the reason in erro) when it cannot be read.
std::optional<QByteArray> leFormato(const QString& caminho, QString& erro)
{
    QFile f(caminho);
    if (f.open(QIODevice::ReadOnly))
        return f.readAll();
    erro = QString::fromUtf8("Não foi possível ler o formato %1: %2").arg(QDir::toNativeSeparators(caminho), f.errorString());
    return std::nullopt;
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
    for (const QString& nome : formatosDoPrograma()) {
        const QByteArray actual = leDoPrograma(nome);
        const QByteArray somaActual = somaFormato(actual);
        const QString caminho = d.absoluteFilePath(nome);
        QString erro;
        if (!QFileInfo::exists(caminho)) {
            if (gravaFormato(caminho, actual, erro))
                a.escritos << nome;
            else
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
            if (gravaFormato(caminho, actual, erro))
                a.substituidos << nome;
            else
                a.erros << erro;
            continue;
        }
        // Edited by the user: kept, the current version beside it, in a file of the program's
        // (missing, or one of the versions it wrote there before).
        FormatoMantido m{nome, versaoNovaFormato(nome), true};
        const QString caminhoNovo = d.absoluteFilePath(m.versaoNova);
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
        if (m.versaoNovaEscrita && !gravaFormato(caminhoNovo, actual, erro)) {
            a.erros << erro;
            continue;
        }
        a.mantidos << m;
    }
    // The note file keeps each new version's note once: a version beside an edited one that
    // this update wrote.
    const QString nota = notaFormatosMantidos(a, true);
    if (!nota.isEmpty()) {
        const QString caminho = d.absoluteFilePath(kNotaFormatos);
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

QString notaFormatosMantidos(const ActualizacaoFormatos& a, bool soNovas)
{
    QStringList paragrafos;
    for (const FormatoMantido& m : a.mantidos)
        if (m.versaoNovaEscrita || !soNovas)
            paragrafos << notaFormato(m);
    return paragrafos.join(QLatin1Char('\n'));
}

} // namespace Instalacao
