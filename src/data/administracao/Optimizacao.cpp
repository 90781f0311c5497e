#include "data/administracao/Optimizacao.h"

#include "base/ModMain.h"
#include "data/Actualizacao.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "data/administracao/Administrador.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace Optimizacao {

using Dialecto::TipoBD;
using Dialecto::TipoCampo;

namespace {

const QString kNaoNulo = QStringLiteral("not null");
const QString kChave = QStringLiteral("chave");

// The key columns made NOT NULL, table by table, in the order they run.
struct ChaveOpt {
    const char* tabela;
    std::initializer_list<const char*> colunas;
};
const std::initializer_list<ChaveOpt> kChavesOpt = {
    {"vrelarm", {"ARZ_COD"}},
    {"vrelart", {"ART_COD"}},
    {"vrelave", {"Ave_Codter"}},
    {"vrelban", {"BANCOS_COD"}},
    {"vrelcabstk", {"CHAVE_CABECALHO"}},
    {"vrelcamb", {"CAMBIO_COD", "CAMBIO_DATA"}},
    {"vrelcob", {"COBRE_COD"}},
    {"vrelcodbar", {"BAR_CODART"}},
    {"vrelcond", {"CONDE_COD"}},
    {"vreldoccco", {"DESCR_COD"}},
    {"vreldocnum", {"DOC_CODSTK", "DOC_ANO", "DOC_MES"}},
    {"vreldocpoc", {"DOC_CODSTK"}},
    {"vreldocstk", {"DOC_COD"}},
    {"vreldte", {"DTE_COD", "DTE_FAM", "DTE_ART"}},
    {"vrelesc", {"ESC_COD"}},
    {"vrelexp", {"EXPEDS_COD"}},
    {"vrelfam", {"COD_FAMILIA"}},
    {"vrelfpc", {"FPC_COD"}},
    {"vrelisiva", {"ISIVA_COD"}},
    {"vreliva", {"COD_IVA"}},
    {"vrellinstk", {"CAB_NUMERO", "CAB_LINHA"}},
    {"vrelmoe", {"MOEDAS_COD"}},
    {"vrelmov", {"MV_NR"}},
    {"vreloper", {"Chave"}},
    {"vrelpai", {"PAISES_COD"}},
    {"vrelperm", {"CodUtil", "Doc", "Tabela"}},
    {"vrelter", {"TIPOTER", "CODTER"}},
    {"vreltip", {"TIPOS_ABRV"}},
    {"vreltrf", {"TIPODOC_ORG1", "NRDOC_ORG1"}},
    {"vreluni", {"COD_UNIDADE"}},
    {"vrelvend", {"VENDE_COD"}},
    {"vrelzon", {"ZONAS_COD"}},
};

// The indexes made, table by table: indice<primeiro> to indice<ultimo>, as the model names them.
struct IndicesOpt {
    const char* tabela;
    int primeiro;
    int ultimo;
};
const std::initializer_list<IndicesOpt> kIndicesOpt = {
    {"vrelart", 1, 5},    {"vrelave", 1, 2},  {"vrelcabstk", 1, 11}, {"vrelcond", 1, 1},
    {"vreldocpoc", 1, 1}, {"vreldocstk", 1, 4}, {"vreldte", 2, 9},   {"vrelfam", 1, 1},
    {"vrellinstk", 1, 8}, {"vrelmov", 1, 14}, {"vrelpai", 1, 1},     {"vrelter", 1, 9},
    {"vreltip", 1, 2},    {"vreltrf", 1, 1},  {"vrelvend", 1, 1},    {"vrelzon", 1, 1},
};

bool mesmoNomeOpt(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The text of a database failure as a row shows it: the database's own message.
QString textoFalhaOpt(const QSqlError& e)
{
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

// What the database says of a table or column it does not have: the failure of an empty read of
// them, in its own words.
QString faltaNaBase(QSqlDatabase db, const QString& tabela, const QString& coluna = QStringLiteral("*"))
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(coluna, tabela), {}))
        return textoFalhaOpt(q.lastError());
    return QStringLiteral("A tabela %1 não tem a coluna %2.").arg(tabela, coluna);
}

// Runs statements in one transaction where the kind allows DDL in one (MySQL commits each by
// itself); the first failure rolls back and is the row's outcome.
QString correInstrucoes(QSqlDatabase db, const QList<ModBD::Instrucao>& instrucoes)
{
    std::optional<Dialecto::Transacao> tr;
    if (Dialecto::tipoDe(db) != TipoBD::MySQL) {
        tr.emplace(db);
        if (!tr->activa())
            return tr->erro();
    }
    for (const ModBD::Instrucao& i : instrucoes) {
        QSqlQuery q(db);
        const bool feito = ModBD::corre(q, i.sql, i.valores);
        if (!feito)
            return textoFalhaOpt(q.lastError());
    }
    if (tr && !tr->confirma())
        return tr->erro();
    return estadoOk();
}

// What the database has of one table, read once before its actions.
struct EstadoTabela {
    bool existe = false;
    QSqlRecord registo;
    QList<Dialecto::ColunaTabela> colunas;
    QStringList chave;
};

// A failed read is the row's outcome: a lost server read as empty would look like a table
// without the column or the key.
ResultadoDe<EstadoTabela> leEstado(QSqlDatabase db, const QString& tabela)
{
    return Dialecto::existeTabela(db, tabela).comValor([&](bool existe) -> ResultadoDe<EstadoTabela> {
        EstadoTabela e;
        e.existe = existe;
        if (!e.existe)
            return e;
        if (const Resultado r = ModBD::registo(db, tabela).comValor([&](const QSqlRecord& registo) { e.registo = registo; }); !r)
            return r;
        const ResultadoDe<QList<Dialecto::ColunaTabela>> c = Dialecto::colunasTabela(db, tabela);
        if (!c)
            return Resultado(c);
        e.colunas = *c;
        return ModBD::chavePrimaria(db, tabela).comValor([&](const QSqlIndex& pk) -> ResultadoDe<EstadoTabela> {
            for (int i = 0; i < pk.count(); ++i)
                e.chave << pk.fieldName(i);
            return e;
        });
    });
}

const Dialecto::ColunaTabela* colunaLida(const EstadoTabela& e, const QString& nome)
{
    for (const Dialecto::ColunaTabela& c : e.colunas)
        if (mesmoNomeOpt(c.nome, nome))
            return &c;
    return nullptr;
}

bool naoNula(const EstadoTabela& e, const QString& coluna)
{
    const int i = e.registo.indexOf(coluna);
    return i >= 0 && e.registo.field(i).requiredStatus() == QSqlField::Required;
}

// A key column of the model's key type keeps the form the company has: GUID text when the
// database holds it as text.
bool guidNaBase(const Esquema::Tabela& t, const EstadoTabela& e)
{
    for (const Esquema::Campo& c : t.campos)
        if (c.tipo == TipoCampo::Chave)
            if (const Dialecto::ColunaTabela* l = colunaLida(e, c.nome))
                if (l->tipo == TipoCampo::Texto || l->tipo == TipoCampo::Memo)
                    return true;
    return false;
}

// A key column made NOT NULL with the model's type: a text keeps the larger of its size and the
// model's, a key keeps the company's form, the default stays. SQLite cannot change a column: the
// key's action makes the table again with the model's declarations.
QString naoNulo(QSqlDatabase db, const Esquema::Tabela& t, const EstadoTabela& e, const QString& coluna)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    const Esquema::Campo* c = t.campo(coluna);
    const Dialecto::ColunaTabela* lida = colunaLida(e, coluna);
    if (!e.existe || !lida || e.registo.indexOf(coluna) < 0)
        return faltaNaBase(db, t.nome, coluna);
    if (!c)
        return QStringLiteral("A coluna %1 não faz parte do modelo da tabela %2.").arg(coluna, t.nome);
    if (naoNula(e, coluna) || tipo == TipoBD::SQLite)
        return estadoOk();
    int tamanho = c->tamanho;
    if (c->tipo == TipoCampo::Texto && lida->tipo == TipoCampo::Texto)
        tamanho = std::max(tamanho, lida->tamanho);
    QString tipoSql = Dialecto::tipoColuna(tipo, c->tipo, tamanho, c->nomeColuna,
                                           c->tipo == TipoCampo::Chave && guidNaBase(t, e))
                    + QStringLiteral(" NOT NULL");
    if (!c->defeito.isEmpty())
        tipoSql += QStringLiteral(" DEFAULT ") + c->defeito;
    return correInstrucoes(db, {ModBD::Instrucao{Dialecto::sqlAlteraColuna(tipo, t.nome, c->nome, tipoSql), {}}});
}

// The model's key: left alone when the table has it (on SQLite with its columns NOT NULL too).
QString chave(QSqlDatabase db, const Esquema::Tabela& t, const EstadoTabela& e)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    if (!e.existe)
        return faltaNaBase(db, t.nome);
    bool igual = e.chave.size() == t.chave.size();
    for (qsizetype i = 0; igual && i < t.chave.size(); ++i)
        igual = mesmoNomeOpt(e.chave.at(i), t.chave.at(i));
    if (igual && tipo == TipoBD::SQLite)
        for (const QString& k : t.chave)
            igual = igual && naoNula(e, k);
    if (igual)
        return estadoOk();
    QStringList colunas;
    for (int i = 0; i < e.registo.count(); ++i)
        colunas << e.registo.fieldName(i);
    return correInstrucoes(db, ModBD::instrucoesChaveModelo(tipo, t.nome, !e.chave.isEmpty(), colunas,
                                                            guidNaBase(t, e)));
}

// An index of the model under its own name: left alone when the table has it.
QString indice(QSqlDatabase db, const Esquema::Tabela& t, const QString& nome)
{
    const Esquema::Indice* modelo = nullptr;
    for (const Esquema::Indice& i : t.indices)
        if (mesmoNomeOpt(i.nome, nome))
            modelo = &i;
    if (!modelo)
        return QStringLiteral("O índice %1 não faz parte do modelo da tabela %2.").arg(nome, t.nome);
    const ResultadoDe<bool> existe = Dialecto::existeIndice(db, t.nome, nome);
    if (!existe)
        return existe.texto();
    if (*existe)
        return estadoOk();
    const TipoBD tipo = Dialecto::tipoDe(db);
    return correInstrucoes(
        db, {ModBD::Instrucao{Dialecto::sqlCriaIndice(tipo, t.nome, modelo->nome, Esquema::colunasIndice(tipo, *modelo)), {}}});
}

} // namespace

QString estadoOk()
{
    return QStringLiteral("OK");
}

QList<Linha> accoes(bool chaves, bool indices)
{
    QList<Linha> r;
    if (chaves)
        for (const ChaveOpt& k : kChavesOpt) {
            const QString tabela = QString::fromLatin1(k.tabela);
            for (qsizetype i = 0; i < qsizetype(k.colunas.size()); ++i)
                r << Linha{tabela, kNaoNulo, {}};
            r << Linha{tabela, kChave, {}};
        }
    if (indices)
        for (const IndicesOpt& x : kIndicesOpt)
            for (int n = x.primeiro; n <= x.ultimo; ++n)
                r << Linha{QString::fromLatin1(x.tabela), QStringLiteral("indice%1").arg(n), {}};
    return r;
}

Execucao optimiza(QSqlDatabase db, const QString& perfil, bool chaves, bool indices, const Avanco& avanco,
                  const std::atomic<bool>* parar)
{
    Execucao ex;
    if (Resultado r = Administracao::exigeAdministrador(perfil); !r) {
        static_cast<Resultado&>(ex) = r;
        return ex;
    }
    if (!db.isOpen()) {
        ex.ok = false;
        ex.mensagem = QStringLiteral("A base de dados não está aberta.");
        return ex;
    }
    const auto continua = [&] { return !parar || !parar->load(); };

    if (chaves)
        for (const ChaveOpt& k : kChavesOpt) {
            if (!continua())
                return ex;
            const QString nome = QString::fromLatin1(k.tabela);
            const Esquema::Tabela* t = Esquema::tabela(nome);
            Q_ASSERT_X(t, "Optimizacao::optimiza", k.tabela);
            if (!t)
                continue;
            // Each action sees what the one before it left.
            for (const char* coluna : k.colunas) {
                if (!continua())
                    return ex;
                const ResultadoDe<EstadoTabela> e = leEstado(db, nome);
                ex.linhas << Linha{nome, kNaoNulo, e ? naoNulo(db, *t, *e, QString::fromLatin1(coluna)) : e.texto()};
                if (avanco)
                    avanco(int(ex.linhas.size()));
            }
            if (!continua())
                return ex;
            const ResultadoDe<EstadoTabela> e = leEstado(db, nome);
            ex.linhas << Linha{nome, kChave, e ? chave(db, *t, *e) : e.texto()};
            if (avanco)
                avanco(int(ex.linhas.size()));
        }
    if (indices)
        for (const IndicesOpt& x : kIndicesOpt) {
            const QString nome = QString::fromLatin1(x.tabela);
            const Esquema::Tabela* t = Esquema::tabela(nome);
            Q_ASSERT_X(t, "Optimizacao::optimiza", x.tabela);
            if (!t)
                continue;
            for (int n = x.primeiro; n <= x.ultimo; ++n) {
                if (!continua())
                    return ex;
                const QString accao = QStringLiteral("indice%1").arg(n);
                ex.linhas << Linha{nome, accao, indice(db, *t, accao)};
                if (avanco)
                    avanco(int(ex.linhas.size()));
            }
        }
    return ex;
}

Execucao optimizaEmpresa(const Pedido& pedido, const Avanco& avanco, const std::atomic<bool>* parar)
{
    Execucao ex;
    if (Resultado r = Administracao::exigeAdministrador(pedido.perfil); !r) {
        static_cast<Resultado&>(ex) = r;
        return ex;
    }
    ModBD::LigacaoTemporaria nome(QStringLiteral("optimizar"));
    Resultado aberta;
    {
        const TipoBD tipo = Dialecto::tipoBDActual();
        ResultadoDe<QSqlDatabase> db;
        if (tipo == TipoBD::SQLite && !QFileInfo(ModBD::ficheiroBDEmpresa(pedido.codEmpresa)).isFile())
            // Opening a missing file would make an empty database in its place.
            db = Resultado::falha(
                QString::fromUtf8("A base de dados \"%1\" não existe.").arg(ModBD::ficheiroBDEmpresa(pedido.codEmpresa)));
        else
            db = ModBD::preparaLigacao(nome.nome(), ModBD::nomeBDEmpresa(pedido.codEmpresa), ModBD::Espera::Administracao);
        if (db && tipo == TipoBD::SQLServer) {
            db->setUserName(pedido.utilizador);
            db->setPassword(pedido.password);
        }
        if (db && !db->open()) {
            QString texto = textoFalhaOpt(db->lastError());
            if (texto.isEmpty())
                texto = QString::fromUtf8("Não foi possível abrir a base de dados %1.")
                            .arg(ModBD::nomeBDEmpresa(pedido.codEmpresa));
            aberta = Resultado::falha(texto);
        } else if (db && !Dialecto::preparaSessao(*db)) {
            aberta = Resultado::falha(QString::fromUtf8("Não foi possível preparar a sessão da base de dados."));
        } else if (!db) {
            aberta = db;
        }
        if (aberta) {
            ex = optimiza(*db, pedido.perfil, pedido.chaves, pedido.indices, avanco, parar);
        } else {
            // Every action selected holds the reason, as if each had failed on the closed
            // connection; nothing runs.
            static_cast<Resultado&>(ex) = aberta;
            ex.linhas = accoes(pedido.chaves, pedido.indices);
            for (Linha& l : ex.linhas)
                l.estado = aberta.texto();
        }
        if (db) {
            // The login goes with the connection.
            db->setPassword(QString());
            db->close();
        }
    }
    return ex;
}

} // namespace Optimizacao
