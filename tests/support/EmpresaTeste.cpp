#include "support/EmpresaTeste.h"

#include "base/ModMain.h"
#include "data/ModBD.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>
#include <tuple>

namespace testsupport {

namespace {

// ---- The companies made earlier in this process -----------------------------------------
//
// A company is made once per kind, key form and code in a process, and kept as it stood just
// after it was made (before the program opened it): for the file kind, a copy of each database
// file; on the server, the content of each table that had any, in a database of copies, with
// each table's checksum and counter and a digest of the whole schema. A later company of the
// same kind is put back from there: the files copied again, or on the server only the tables
// whose content or counter differ emptied and filled again. A server database whose schema
// differs (a test that altered, added or dropped a table) or that is gone is made afresh.

struct Chave {
    QString tipo;
    bool guid = false;
    int codigo = 0;
    bool operator<(const Chave& o) const
    {
        return std::tie(tipo, guid, codigo) < std::tie(o.tipo, o.guid, o.codigo);
    }
};

// A server database as it was made.
struct BaseGuardada {
    QString base;                    // "tivorn", "vrel1"
    QString copia;                   // the database of copies of the tables with content
    QByteArray esquema;              // digest of the schema
    QStringList tabelas;             // every table
    QSet<QString> comConteudo;       // the tables copied
    QHash<QString, QVariant> somas;  // CHECKSUM TABLE per table
    QHash<QString, QVariant> contadores;  // AUTO_INCREMENT per table (Null without one)
};

struct Modelo {
    // File kind: the two files as made.
    std::unique_ptr<QTemporaryDir> pasta;
    bool principalGuardado = false;
    bool empresaGuardada = false;
    // Server: the two databases as made.
    std::optional<BaseGuardada> principal;
    std::optional<BaseGuardada> empresa;
};

std::map<Chave, Modelo>& modelos()
{
    static std::map<Chave, Modelo> m;
    return m;
}

QString nomeFicheiroModelo(const QString& qual)
{
    return qual + QStringLiteral(".db");
}

ResultadoDe<QSqlQuery> corre(QSqlDatabase db, const QString& sql, const QVariantList& valores = {})
{
    return consulta(db, sql, valores);
}

QString identificador(const QString& base, const QString& tabela)
{
    return QLatin1Char('`') + base + QStringLiteral("`.`") + tabela + QLatin1Char('`');
}

// A digest of the schema of each database named: tables and views, columns, indexes, checks,
// foreign keys, triggers, routines and the database's own character set. Databases that are
// not there get no entry.
ResultadoDe<QHash<QString, QByteArray>> esquemas(QSqlDatabase adm, const QStringList& bases)
{
    const QString em = QStringLiteral("IN (?, ?)");
    const QStringList partes{
        QStringLiteral("SELECT SCHEMA_NAME s, CONCAT_WS('|', 'd', DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME) l "
                       "FROM information_schema.SCHEMATA WHERE SCHEMA_NAME ")
            + em,
        QStringLiteral("SELECT TABLE_SCHEMA, CONCAT_WS('|', 't', TABLE_NAME, TABLE_TYPE, IFNULL(ENGINE, '~'), "
                       "IFNULL(TABLE_COLLATION, '~'), IFNULL(CREATE_OPTIONS, '~')) FROM information_schema.TABLES "
                       "WHERE TABLE_SCHEMA ")
            + em,
        QStringLiteral("SELECT TABLE_SCHEMA, CONCAT_WS('|', 'c', TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, "
                       "IS_NULLABLE, IFNULL(COLUMN_DEFAULT, '~'), IFNULL(COLLATION_NAME, '~'), EXTRA) "
                       "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA ")
            + em,
        QStringLiteral("SELECT TABLE_SCHEMA, CONCAT_WS('|', 'i', TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, "
                       "NON_UNIQUE, IFNULL(SUB_PART, '~')) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA ")
            + em,
        QStringLiteral("SELECT CONSTRAINT_SCHEMA, CONCAT_WS('|', 'k', TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE) "
                       "FROM information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA ")
            + em,
        QStringLiteral("SELECT CONSTRAINT_SCHEMA, CONCAT_WS('|', 'f', TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME, "
                       "UPDATE_RULE, DELETE_RULE) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA ")
            + em,
        QStringLiteral("SELECT TRIGGER_SCHEMA, CONCAT_WS('|', 'g', TRIGGER_NAME, EVENT_OBJECT_TABLE, EVENT_MANIPULATION, "
                       "ACTION_TIMING, ACTION_STATEMENT) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA ")
            + em,
        QStringLiteral("SELECT ROUTINE_SCHEMA, CONCAT_WS('|', 'r', ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION) "
                       "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA ")
            + em,
        QStringLiteral("SELECT TABLE_SCHEMA, CONCAT_WS('|', 'v', TABLE_NAME, VIEW_DEFINITION) "
                       "FROM information_schema.VIEWS WHERE TABLE_SCHEMA ")
            + em,
    };
    QVariantList valores;
    for (qsizetype i = 0; i < partes.size(); ++i)
        valores << bases.value(0) << bases.value(1, bases.value(0));
    ResultadoDe<QSqlQuery> q = corre(adm, QStringLiteral("SELECT s, l FROM (") + partes.join(QStringLiteral(" UNION ALL "))
                                              + QStringLiteral(") x ORDER BY s, l"),
                                     valores);
    if (!q)
        return Resultado(q);
    QHash<QString, QByteArray> r;
    std::map<QString, std::unique_ptr<QCryptographicHash>> h;
    while (q->next()) {
        auto& d = h[q->value(0).toString()];
        if (!d)
            d = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1);
        d->addData(q->value(1).toString().toUtf8());
        d->addData("\n");
    }
    for (auto& [base, d] : h)
        r.insert(base, d->result());
    return r;
}

// Every table's checksum and counter.
Resultado somasEContadores(QSqlDatabase adm, const QString& base, const QStringList& tabelas,
                           QHash<QString, QVariant>& somas, QHash<QString, QVariant>& contadores)
{
    somas.clear();
    contadores.clear();
    if (!tabelas.isEmpty()) {
        QStringList nomes;
        for (const QString& t : tabelas)
            nomes << identificador(base, t);
        ResultadoDe<QSqlQuery> q = corre(adm, QStringLiteral("CHECKSUM TABLE ") + nomes.join(QStringLiteral(", ")));
        if (!q)
            return q;
        while (q->next()) {
            const QString nome = q->value(0).toString();   // base.tabela
            somas.insert(nome.mid(nome.indexOf(QLatin1Char('.')) + 1), q->value(1));
        }
    }
    ResultadoDe<QSqlQuery> q = corre(adm,
                                     QStringLiteral("SELECT TABLE_NAME, AUTO_INCREMENT FROM information_schema.TABLES "
                                                    "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'"),
                                     {base});
    if (!q)
        return q;
    while (q->next())
        contadores.insert(q->value(0).toString(), q->value(1));
    return {};
}

// Keeps the server database as it stands (just made) in the database of copies.
ResultadoDe<BaseGuardada> guardaBase(QSqlDatabase adm, const QString& base, const QString& copia)
{
    BaseGuardada g;
    g.base = base;
    g.copia = copia;
    for (const QString& sql : {QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(copia),
                               QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(copia)}) {
        if (ResultadoDe<QSqlQuery> q = corre(adm, sql); !q)
            return Resultado(q);
    }
    {
        ResultadoDe<QSqlQuery> q = corre(adm,
                                         QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                        "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"),
                                         {base});
        if (!q)
            return Resultado(q);
        while (q->next())
            g.tabelas << q->value(0).toString();
    }
    for (const QString& t : std::as_const(g.tabelas)) {
        ResultadoDe<QSqlQuery> q = corre(adm, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(identificador(base, t)));
        if (!q)
            return Resultado(q);
        if (!q->next() || q->value(0).toInt() == 0)
            continue;
        for (const QString& sql : {QStringLiteral("CREATE TABLE %1 LIKE %2").arg(identificador(copia, t), identificador(base, t)),
                                   QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(identificador(copia, t), identificador(base, t))}) {
            if (ResultadoDe<QSqlQuery> c = corre(adm, sql); !c)
                return Resultado(c);
        }
        g.comConteudo.insert(t);
    }
    if (Resultado r = somasEContadores(adm, base, g.tabelas, g.somas, g.contadores); !r)
        return r;
    ResultadoDe<QHash<QString, QByteArray>> e = esquemas(adm, {base});
    if (!e)
        return Resultado(e);
    g.esquema = e->value(base);
    return g;
}

// Puts the server database back as it was kept: false (nothing done) when its schema differs
// or it is gone.
ResultadoDe<bool> repoeBase(QSqlDatabase adm, const BaseGuardada& g, const QByteArray& esquemaActual)
{
    if (esquemaActual.isEmpty() || esquemaActual != g.esquema)
        return false;
    QHash<QString, QVariant> somas, contadores;
    if (Resultado r = somasEContadores(adm, g.base, g.tabelas, somas, contadores); !r)
        return r;
    for (const QString& t : g.tabelas) {
        const QVariant contador = g.contadores.value(t);
        const bool conteudo = somas.value(t) != g.somas.value(t);
        const bool contagem = contadores.value(t) != contador;
        if (!conteudo && !contagem)
            continue;
        QStringList sql{QStringLiteral("DELETE FROM %1").arg(identificador(g.base, t))};
        if (g.comConteudo.contains(t))
            sql << QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(identificador(g.base, t), identificador(g.copia, t));
        if (!contador.isNull())
            sql << QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = %2").arg(identificador(g.base, t)).arg(contador.toLongLong());
        for (const QString& s : std::as_const(sql)) {
            if (ResultadoDe<QSqlQuery> q = corre(adm, s); !q)
                return Resultado(q);
        }
    }
    return true;
}

// The server connection of the fixture's own work (ModBD's connection to the server itself,
// without a database), with the settings its statements need.
ResultadoDe<QSqlDatabase> ligaAdministracao(const QString& nome)
{
    ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(nome, QString());
    if (!db)
        return db;
    if (!db->open())
        return Resultado::falha(QStringLiteral("the server cannot be reached: ") + db->lastError().text());
    for (const char* s : {"SET SESSION group_concat_max_len = 67108864", "SET SESSION foreign_key_checks = 0"}) {
        if (ResultadoDe<QSqlQuery> q = corre(*db, QString::fromLatin1(s)); !q)
            return Resultado(q);
    }
    return db;
}

QString nomeCopia(const Chave& c, const QString& base)
{
    return QStringLiteral("modelo_%1%2_%3").arg(c.guid ? QLatin1Char('g') : QLatin1Char('n')).arg(c.codigo).arg(base);
}

} // namespace

EmpresaTeste::EmpresaTeste(const QString& tipo, bool chavesGuid, int codigo, std::source_location onde)
    : m_instalacao(tipo, tipo == QLatin1String("sqlite")
                             ? QStringList()
                             : QStringList{ModBD::nomeBDPrincipal(), ModBD::nomeBDEmpresa(codigo)})
    , m_codigo(codigo)
    , m_chavesGuid(chavesGuid)
{
    // The key form is a setting of the installation, as the configuration file gives it.
    ModMain::ctx().bUseGUID = chavesGuid;
    auto passo = [this](const char* nome, const Resultado& r) {
        if (m_estado && !r)
            m_estado = Resultado::falha(QStringLiteral("company fixture, %1: %2").arg(QLatin1String(nome), r.mensagem),
                                        r.origem, r.codigo, r.tipo);
        return m_estado.ok;
    };
    const Chave chave{tipo, chavesGuid, codigo};
    const bool servidor = m_instalacao.servidor();
    const QString principal = ModBD::nomeBDPrincipal();
    const QString empresa = ModBD::nomeBDEmpresa(codigo);
    Modelo& modelo = modelos()[chave];
    const bool guardado = servidor ? modelo.principal && modelo.empresa : modelo.principalGuardado && modelo.empresaGuardada;

    // Put back the company made earlier, when there is one.
    if (guardado && !servidor) {
        const QString origem = modelo.pasta->path() + QLatin1Char('/');
        m_reposta = passo("putting back the main database",
                          QFile::copy(origem + nomeFicheiroModelo(QStringLiteral("principal")), ModBD::ficheiroBDPrincipal())
                              ? Resultado()
                              : Resultado::falha(QStringLiteral("the file cannot be copied")))
                 && passo("putting back the company database",
                          QFile::copy(origem + nomeFicheiroModelo(QStringLiteral("empresa")), ModBD::ficheiroBDEmpresa(codigo))
                              ? Resultado()
                              : Resultado::falha(QStringLiteral("the file cannot be copied")));
    } else if (guardado) {
        ModBD::LigacaoTemporaria l(QStringLiteral("empresa_teste"));
        ResultadoDe<QSqlDatabase> adm = ligaAdministracao(l.nome());
        ResultadoDe<QHash<QString, QByteArray>> e = Resultado(adm);
        if (adm)
            e = esquemas(*adm, {principal, empresa});
        if (passo("putting back the databases", e)) {
            ResultadoDe<bool> c = repoeBase(*adm, *modelo.principal, e->value(principal));
            if (c && *c)
                c = repoeBase(*adm, *modelo.empresa, e->value(empresa));
            if (passo("putting back the databases", c) && !*c) {
                // A schema the tests changed: made afresh.
                m_instalacao.limpaServidor();
            }
            m_reposta = c && *c;
        }
        if (adm)
            adm->close();
    } else if (servidor) {
        m_instalacao.limpaServidor();   // databases of another company form
    }

    // Or make it, keeping it as made for the next company of its kind.
    auto guardaPrincipal = [&]() -> Resultado {
        if (guardado)
            return {};
        if (!servidor) {
            if (!modelo.pasta)
                modelo.pasta = std::make_unique<QTemporaryDir>();
            const QString destino = modelo.pasta->path() + QLatin1Char('/') + nomeFicheiroModelo(QStringLiteral("principal"));
            QFile::remove(destino);
            modelo.principalGuardado = QFile::copy(ModBD::ficheiroBDPrincipal(), destino);
            return modelo.principalGuardado ? Resultado() : Resultado::falha(QStringLiteral("the file cannot be copied"));
        }
        ModBD::LigacaoTemporaria l(QStringLiteral("empresa_teste"));
        ResultadoDe<QSqlDatabase> adm = ligaAdministracao(l.nome());
        if (!adm)
            return adm;
        ResultadoDe<BaseGuardada> g = guardaBase(*adm, principal, nomeCopia(chave, principal));
        adm->close();
        if (!g)
            return g;
        modelo.principal = std::move(*g);
        return {};
    };
    auto guardaEmpresa = [&]() -> Resultado {
        if (guardado)
            return {};
        if (!servidor) {
            const QString destino = modelo.pasta->path() + QLatin1Char('/') + nomeFicheiroModelo(QStringLiteral("empresa"));
            QFile::remove(destino);
            modelo.empresaGuardada = QFile::copy(ModBD::ficheiroBDEmpresa(codigo), destino);
            return modelo.empresaGuardada ? Resultado() : Resultado::falha(QStringLiteral("the file cannot be copied"));
        }
        ModBD::LigacaoTemporaria l(QStringLiteral("empresa_teste"));
        ResultadoDe<QSqlDatabase> adm = ligaAdministracao(l.nome());
        if (!adm)
            return adm;
        ResultadoDe<BaseGuardada> g = guardaBase(*adm, empresa, nomeCopia(chave, empresa));
        adm->close();
        if (!g)
            return g;
        modelo.empresa = std::move(*g);
        return {};
    };

    if (m_reposta) {
        if (passo("opening the main database", ModBD::AbreBDPrincipal())) {
            ModMain::ctx().iCodEmpresa = qint16(codigo);
            passo("opening the company database", ModBD::AbreBDEmpresa());
        }
    } else if (m_estado && passo("creating the main database", ModBD::criaBDPrincipal())
               && passo("keeping the main database for the next test", guardaPrincipal())
               && passo("opening the main database", ModBD::AbreBDPrincipal())
               && passo("creating the company database", ModBD::criaBDEmpresa(codigo, chavesGuid))
               && passo("keeping the company database for the next test", guardaEmpresa())) {
        // The company chosen in the main window: its code in the working context, then its
        // database opened on the shared company connection with its settings read.
        ModMain::ctx().iCodEmpresa = qint16(codigo);
        passo("opening the company database", ModBD::AbreBDEmpresa());
    }
    if (!m_estado)
        QTest::qFail(qPrintable(m_estado.mensagem), onde.file_name(), int(onde.line()));
}

EmpresaTeste::~EmpresaTeste()
{
    ModBD::fechaBDEmpresa();
    fechaLigacoesPartilhadas();
}

QSqlDatabase EmpresaTeste::bd() const
{
    return ModBD::bdEmpresa();
}

QSqlDatabase EmpresaTeste::principal() const
{
    return ModBD::bdPrincipal();
}

} // namespace testsupport
