#include "data/empresa/AberturaEmpresa.h"

#include "data/Actualizacao.h"
#include "data/ModBD.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoColacao.h"
#include "data/DialectoLeituraCausal.h"
#include "data/SaudeLigacao.h"
#include "data/ResultadoBD.h"
#include "base/ModMain.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <array>

namespace Empresas {

namespace {

// A value inside an ODBC connection string, between braces.
QString valorOdbc(const QString& v)
{
    return QLatin1Char('{') + QString(v).replace(QLatin1Char('}'), QStringLiteral("}}")) + QLatin1Char('}');
}

} // namespace

QString textoItem(const QString& nome, int codigo)
{
    return nome.left(40).trimmed().leftJustified(40, QLatin1Char(' ')) + QLatin1Char('(')
        + QStringLiteral("%1").arg(codigo, 3, 10, QLatin1Char('0')) + QLatin1Char(')');
}

QString nomeDeItem(const QString& texto)
{
    return texto.left(40).trimmed();
}

void garantePermiemp(QSqlDatabase& principal)
{
    // Tables that cannot be read make nothing: the list's own read then fails and says why.
    Dialecto::existeTabela(principal, QStringLiteral("permiemp")).comValor([&](bool existe) {
        if (existe)
            return;
        QSqlQuery q(principal);
        // A failure here means another desk created it meanwhile; the list reads it either way.
        ModBD::corre(q, QStringLiteral("CREATE TABLE permiemp (aplica INTEGER NOT NULL DEFAULT 0, util INTEGER NOT NULL "
                              "DEFAULT 0, emp INTEGER NOT NULL DEFAULT 0, permi INTEGER, CONSTRAINT PrimaryKey "
                              "PRIMARY KEY(aplica, util, emp))"), {});
    });
}

ResultadoDe<QList<Item>> lista(QSqlDatabase& principal, qint16 codUtil)
{
    garantePermiemp(principal);
    std::array<bool, 1000> barrada{};
    QSqlQuery q(principal);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT emp, permi FROM permiemp WHERE aplica = 1 AND util = ?"), {int(codUtil)}))
        return ModBD::falhaCompletaDe(q, principal);
    while (q.next()) {
        const int emp = q.value(0).toInt();
        if (emp >= 0 && emp < 1000 && !q.value(1).isNull() && q.value(1).toDouble() == 1)
            barrada[emp] = true;
    }
    q.finish();

    QList<Item> itens;
    if (!ModBD::corre(q, QStringLiteral("SELECT empcod, empnome FROM mainempresas"), {}))
        return ModBD::falhaCompletaDe(q, principal);
    while (q.next()) {
        const int cod = q.value(0).toInt();
        if (cod < 0 || cod > 999 || barrada[cod])
            continue;
        itens.append(Item{qint16(cod), textoItem(q.value(1).toString(), cod)});
    }
    std::stable_sort(itens.begin(), itens.end(),
                     [](const Item& a, const Item& b) { return Dialecto::comparaNomes(a.texto, b.texto) < 0; });
    return itens;
}

bool precisaActualizacao(QSqlDatabase& empresa, qint32 versaoGuardada)
{
    return versaoGuardada < kVersaoEsquema || ModBD::faltaTipoTerceiro(empresa) || ModBD::faltaColunaPrograma(empresa)
        || ModBD::faltaTabelaPrograma(empresa) || *ModBD::faltaIndicePrograma(empresa) || *ModBD::temGatilhoRetirado(empresa)
        || ModBD::faltaLinhasModelo(empresa);
}

namespace {

// A company database's tables (their names in lower case) and the row of its versao table, when
// it has one.
struct TabelasEVersao {
    QSet<QString> tem;
    bool temVersao = false;
    QVariant versao;
};

ResultadoDe<TabelasEVersao> leTabelasEVersao(QSqlDatabase empresa)
{
    // On a cluster node, a company another node made or upgraded a moment ago is read whole,
    // not as far as this node has applied it yet: a missing table is then a real one.
    const Dialecto::LeituraCausal causal(empresa);
    TabelasEVersao r;
    if (const Resultado lidas = ModBD::tabelas(empresa).comValor([&](const QStringList& tabelas) {
            for (const QString& t : tabelas)
                r.tem.insert(t.toLower());
        });
        !lidas)
        return lidas;
    // No table at all: an empty database, or on SQLite a file that is no database (damaged,
    // overwritten), which the list of tables does not tell apart.
    if (r.tem.isEmpty() && Dialecto::tipoDe(empresa) == Dialecto::TipoBD::SQLite) {
        QSqlQuery q(empresa);
        if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), {})) {
            qWarning("empresa: %s", qPrintable(q.lastError().text()));
            // A folder or a file that only lets it be read is no damage: named as such.
            if (const QString s = ModBD::textoSoLeitura(q.lastError(), empresa.databaseName()); !s.isEmpty())
                return Resultado::falha(s);
            return Resultado::falha(textoBaseDanificada());
        }
    }
    if (r.tem.contains(QStringLiteral("versao"))) {
        QSqlQuery q(empresa);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT numero FROM versao"), {}))
            return ModBD::falhaCompletaDe(q, empresa);
        if (q.next()) {
            r.temVersao = true;
            r.versao = q.value(0);
        }
    }
    return r;
}

QStringList emFalta(const TabelasEVersao& e)
{
    const double versaoGuardada = e.temVersao ? e.versao.toDouble() : 0;
    QStringList devidas;
    for (const Esquema::Tabela& t : ModBD::tabelasAnteriores())
        devidas << t.nome;
    for (const ModBD::Passo& p : ModBD::passosActualizacao())
        if (p.versao <= versaoGuardada)
            for (const ModBD::Mudanca& m : p.mudancas)
                if (m.tipo == ModBD::Mudanca::Tipo::CriaTabela)
                    devidas << m.tabela;
    QStringList falta;
    for (const QString& t : std::as_const(devidas))
        if (!e.tem.contains(t.toLower()) && !falta.contains(t, Qt::CaseInsensitive))
            falta << t;
    return falta;
}

} // namespace

ResultadoDe<QStringList> tabelasEmFalta(QSqlDatabase empresa)
{
    const auto e = leTabelasEVersao(empresa);
    if (!e)
        return static_cast<const Resultado&>(e);
    return emFalta(*e);
}

QString textoTabelasEmFalta(const QStringList& tabelas)
{
    // A list too long to read (a database with no table at all) is cut short.
    constexpr qsizetype kNomeadas = 8;
    QString quais = tabelas.size() == 1 ? QString::fromUtf8("falta-lhe a tabela %1").arg(tabelas.first())
                                        : QString::fromUtf8("faltam-lhe as tabelas %1").arg(tabelas.mid(0, kNomeadas).join(QStringLiteral(", ")));
    if (tabelas.size() > kNomeadas)
        quais += QString::fromUtf8(" e mais %1").arg(tabelas.size() - kNomeadas);
    return QString::fromUtf8("A base de dados desta empresa está incompleta: %1. Não trabalhe "
                             "nela assim: nada do que gravasse ficaria certo. Se a base de dados está num cluster de servidores, peça ao "
                             "administrador do servidor que volte a juntar ao cluster o nó a que este posto liga, com uma cópia "
                             "completa dos outros; se não, restaure a última cópia de segurança da empresa (Cópias de segurança).")
        .arg(quais);
}

QString textoBaseDanificada()
{
    return QString::fromUtf8("A base de dados desta empresa não pode ser lida: está danificada, ou não é uma base de dados. "
                             "Restaure a última cópia de segurança da empresa (Cópias de segurança).");
}

ResultadoDe<qint32> versao(QSqlDatabase& empresa)
{
    // The tables and the version read once: the version says which tables the database must have.
    const auto e = leTabelasEVersao(empresa);
    if (!e)
        return static_cast<const Resultado&>(e);
    if (const QStringList falta = emFalta(*e); !falta.isEmpty())
        return Resultado::recusada(textoTabelasEmFalta(falta), QString(), Prompt::Icone::Critico);
    if (e->temVersao)
        return qint32(e->versao.toLongLong());
    QSqlQuery q(empresa);
    if (!ModBD::corre(q, QStringLiteral("INSERT INTO versao (numero) VALUES (0)"), {}))
        return ModBD::falhaCompletaDe(q, empresa);
    return 0;
}

bool paraBooleano(const QString& texto)
{
    const QString t = texto.trimmed();
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (ok)
        return n != 0;
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("verdadeiro"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("sim"), Qt::CaseInsensitive) == 0;
}

ResultadoDe<Parametros> leParametros(QSqlDatabase& empresa)
{
    Parametros p;
    QSqlQuery q(empresa);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT dynaon, dstipo, dsbase, fecho FROM vrelprmstk"), {}))
        return ModBD::falhaCompletaDe(q, empresa);
    if (q.next()) {
        p.tabelasDinamicas = !q.value(0).isNull() && q.value(0).toInt() == 1;
        p.tipoTesouraria = q.value(1).isNull() ? 0 : q.value(1).toInt();
        p.baseTesouraria = q.value(2).isNull() ? QString() : q.value(2).toString();
        if (!q.value(3).isNull()) {
            const QDate d = q.value(3).toDate();
            if (d.isValid())
                p.fecho = d;
        }
    }
    q.finish();
    if (const Resultado r = leGestaoDocumental(empresa, p.expPelmora, p.pelmoraDir); !r)
        return r;
    return p;
}

Resultado leGestaoDocumental(QSqlDatabase& empresa, std::optional<bool>& usa, std::optional<QString>& pasta)
{
    QSqlQuery q(empresa);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT chave, dados FROM param WHERE chave LIKE ?"),
                      {QStringLiteral("GestaoDocumental%")}))
        return ModBD::falhaCompletaDe(q, empresa);
    while (q.next()) {
        const QString chave = q.value(0).toString().toUpper();
        const QString dados = q.value(1).isNull() ? QString() : q.value(1).toString();
        if (chave == QLatin1String("GESTAODOCUMENTALUSA"))
            usa = paraBooleano(dados);
        else if (chave == QLatin1String("GESTAODOCUMENTALDIR"))
            pasta = dados;
    }
    return {};
}

void fechaTesouraria()
{
    fechaLigacao(QString::fromLatin1(ModMain::kCnTesouraria));
}

void fechaLigacao(const QString& nome)
{
    if (QSqlDatabase::contains(nome)) {
        {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            ModBD::esqueceLigacao(db.driver());
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
}

QSqlDatabase bdTesouraria()
{
    const QString nome = QString::fromLatin1(ModMain::kCnTesouraria);
    return QSqlDatabase::contains(nome) ? QSqlDatabase::database(nome, false) : QSqlDatabase();
}

Resultado abreLigacaoTesouraria(int tipo, const QString& base, const QString& nome)
{
    fechaLigacao(nome);
    if (base.isEmpty())
        return {};
    const ModMain::Contexto& c = ModMain::ctx();
    QSqlDatabase db;
    switch (tipo) {
    case 0: {
        // The treasury file lives in the data folder; only its bare name is taken.
        const QString ficheiro = QFileInfo(base).fileName();
        if (ficheiro.isEmpty() || ficheiro == QLatin1String("..") || ficheiro == QLatin1String("."))
            return Resultado::falha(QStringLiteral("Nome de base de dados da tesouraria inválido: ") + base);
        db = QSqlDatabase::addDatabase(Dialecto::driverDe(TipoBD::SQLite), nome);
        db.setDatabaseName(QDir(c.sDataDir).filePath(ficheiro));
        if (!QFileInfo::exists(db.databaseName())) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
            return Resultado::falha(QStringLiteral("A base de dados da tesouraria não existe: ") + ficheiro);
        }
        break;
    }
    case 1:
        if (!Dialecto::identificadorValido(base))
            return Resultado::falha(QStringLiteral("Nome de base de dados da tesouraria inválido: ") + base);
        db = QSqlDatabase::addDatabase(Dialecto::driverDe(TipoBD::SQLServer), nome);
        db.setDatabaseName(QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5;TDS_Version=7.3;")
                               .arg(valorOdbc(c.sODBCPCS), QString::number(c.iPortaServidor ? c.iPortaServidor : 1433),
                                    valorOdbc(base), valorOdbc(c.sUtilSQL), valorOdbc(c.sPassSQL)));
        db.setConnectOptions(ModBD::opcoesLigacaoServidor(true));
        break;
    case 2:
        if (!Dialecto::identificadorValido(base))
            return Resultado::falha(QStringLiteral("Nome de base de dados da tesouraria inválido: ") + base);
        db = QSqlDatabase::addDatabase(Dialecto::driverDe(TipoBD::MySQL), nome);
        db.setHostName(c.sODBCPCS);
        if (c.iPortaServidor)
            db.setPort(c.iPortaServidor);
        db.setDatabaseName(base);
        db.setUserName(c.sUtilMySQL);
        db.setPassword(c.sPassMySQL);
        // A paused or unreachable treasury server frees the desk as the company's does.
        db.setConnectOptions(ModBD::opcoesLigacaoServidor(false));
        break;
    default:
        return Resultado::falha(QStringLiteral("Tipo de base de dados da tesouraria desconhecido: %1").arg(tipo));
    }
    if (!db.open()) {
        const Resultado r = ModBD::falhaDe(db.lastError(), db, db.lastError().text());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
        return r;
    }
    // A treasury file that only lets the desk read it (the file, or its folder) is refused
    // here, named as such: its movements could not be written. SQLite opens the file at its
    // first read.
    if (tipo == 0) {
        QString s;
        {
            QSqlQuery q(db);
            s = ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), {})
                    ? ModBD::textoSoLeitura(db)
                    : ModBD::textoSoLeitura(q.lastError(), db.databaseName());
        }
        if (!s.isEmpty()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
            return Resultado::falha(s);
        }
    }
    // The session as the company's: a desk that waits for another desk's lock on a document's
    // movement waits as long as for any lock of the company (two seconds; on SQLite the same busy
    // wait), and the connection is known to the health module, which opens it again when lost.
    Dialecto::preparaSessao(db);
    return {};
}

Resultado abreTesouraria(int tipo, const QString& base)
{
    return abreLigacaoTesouraria(tipo, base, QString::fromLatin1(ModMain::kCnTesouraria));
}

Resultado trocaTesouraria(int tipo, const QString& base)
{
    if (base.isEmpty()) {
        fechaTesouraria();
        return {};
    }
    // The new link is opened beside the one in use, which stays as it was when it fails.
    const QString nova = QStringLiteral("cnTesourariaNova");
    if (const Resultado r = abreLigacaoTesouraria(tipo, base, nova); !r)
        return r;
    const QString nome = QString::fromLatin1(ModMain::kCnTesouraria);
    const QString anterior = QStringLiteral("cnTesourariaAnterior");
    fechaLigacao(anterior);
    if (QSqlDatabase::contains(nome))
        QSqlDatabase::cloneDatabase(nome, anterior);
    fechaTesouraria();
    bool aberta = false;
    QString erro;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(nova, nome);
        aberta = db.open();
        if (!aberta)
            erro = db.lastError().text();
    }
    fechaLigacao(nova);
    if (aberta) {
        fechaLigacao(anterior);
        return {};
    }
    // Opened a moment ago and not now: the link in use comes back.
    fechaTesouraria();
    if (QSqlDatabase::contains(anterior)) {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(anterior, nome);
            db.open();
        }
        fechaLigacao(anterior);
    }
    return Resultado::falha(QString::fromUtf8("Não foi possível abrir a base de dados da tesouraria: ") + erro);
}

} // namespace Empresas
