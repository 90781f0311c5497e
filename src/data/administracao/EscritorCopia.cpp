#include "data/administracao/EscritorCopia.h"

#include "data/Chaves.h"
#include "data/DialectoErros.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/SaudeLigacao.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace Copias {

namespace {

// A batch of rows on the servers: at most this many bytes of values in one statement, each
// batch committed.
constexpr qint64 kBytesPorInsercao = 1 << 20;
// SQLite commits every so many rows.
constexpr int kLinhasPorTransaccaoSqlite = 50000;

QString semCarga(const QString& tabela, const QString& motivo)
{
    return QString::fromUtf8("Não foi possível carregar as linhas da tabela %1 do arquivo: %2.").arg(tabela, motivo);
}

// A write to the staging file that failed with the code given: a full disk (or the bound the
// restore sets on the file, within the free space) and a file the account may not write named
// as such.
Resultado falhaGravacao(int codigo = SQLITE_ERROR)
{
    switch (codigo & 0xff) {
    case SQLITE_FULL: return Resultado::falha(textoCausaCarga(Dialecto::CausaEscrita::DiscoCheio));
    case SQLITE_READONLY:
    case SQLITE_PERM: return Resultado::falha(textoCausaCarga(Dialecto::CausaEscrita::SemPermissao));
    default: break;
    }
    return Resultado::falha(QString::fromUtf8("Não foi possível gravar as linhas na base de dados temporária do restauro."));
}

// The connection's own SQLite handle, or null when it is not on SQLite.
sqlite3* sqliteDe(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// The column of a table of the program's that the kind numbers by a counter of the table's:
// its auto-numbered column, or on the servers its creation order (SQLite's insert takes the
// highest plus one, and keeps no counter of it); empty when it has none.
QString colunaContador(const QString& tabela, Dialecto::TipoBD tipo)
{
    if (const Esquema::Tabela* t = Esquema::tabela(tabela))
        for (const Esquema::Campo& c : t->campos)
            if (c.tipo == Dialecto::TipoCampo::AutoNumero || (c.ordemCriacao && tipo != Dialecto::TipoBD::SQLite))
                return c.nome;
    return {};
}

} // namespace

QString textoLigacaoPerdida(const QSqlDatabase& db)
{
    return QString::fromUtf8("A ligação ao servidor perdeu-se a meio do restauro. ") + ModBD::textoServidorInacessivel(db);
}

QString textoCausaCarga(Dialecto::CausaEscrita causa)
{
    switch (causa) {
    case Dialecto::CausaEscrita::DiscoCheio:
        return QString::fromUtf8("O disco onde fica a base de dados está cheio: o restauro não tem espaço para a base de dados "
                                 "do arquivo. Liberte espaço nesse disco e restaure de novo.");
    case Dialecto::CausaEscrita::SemPermissao:
        return QString::fromUtf8("O utilizador com que o programa entra na base de dados não tem permissão para fazer o "
                                 "restauro. Peça ao responsável pela base de dados que lhe dê as permissões que o programa "
                                 "precisa e restaure de novo.");
    case Dialecto::CausaEscrita::ValorGrande: return QString::fromUtf8("um valor não cabe na sua coluna");
    case Dialecto::CausaEscrita::Nenhuma: break;
    }
    return {};
}

namespace {

Resultado falhaDaCausa(const QSqlError& e, const QSqlDatabase& db, Dialecto::CausaEscrita* causa)
{
    qWarning("restauro: %s", qPrintable(e.text()));
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    if (Dialecto::erroLigacaoPerdida(e, tipo))
        return Resultado::falha(textoLigacaoPerdida(db), {}, e.nativeErrorCode(), Resultado::Tipo::LigacaoPerdida);
    *causa = Dialecto::causaEscrita(e, tipo);
    if (*causa == Dialecto::CausaEscrita::DiscoCheio || *causa == Dialecto::CausaEscrita::SemPermissao)
        return Resultado::falha(textoCausaCarga(*causa), db.driverName(), e.nativeErrorCode());
    return Resultado::sucesso();
}

} // namespace

Resultado falhaServidor(const QSqlError& e, const QSqlDatabase& db, const QString& outra)
{
    Dialecto::CausaEscrita causa = Dialecto::CausaEscrita::Nenhuma;
    if (Resultado r = falhaDaCausa(e, db, &causa); !r)
        return r;
    return Resultado::falha(outra, db.driverName(), e.nativeErrorCode(), Dialecto::tipoFalha(e, Dialecto::tipoDe(db)));
}

Resultado falhaCarga(const QSqlError& e, const QSqlDatabase& db, const QString& tabela)
{
    Dialecto::CausaEscrita causa = Dialecto::CausaEscrita::Nenhuma;
    if (Resultado r = falhaDaCausa(e, db, &causa); !r)
        return r;
    if (Dialecto::erroChaveDuplicada(e, Dialecto::tipoDe(db)))
        return Resultado::falha(semCarga(tabela, QString::fromUtf8("uma chave repete-se nelas")));
    if (causa == Dialecto::CausaEscrita::ValorGrande)
        return Resultado::falha(semCarga(tabela, textoCausaCarga(causa)));
    const QString codigo = e.nativeErrorCode().trimmed();
    return Resultado::falha(semCarga(tabela, codigo.isEmpty() ? QString::fromUtf8("o servidor recusou-as")
                                                              : QString::fromUtf8("o servidor recusou-as (erro %1)").arg(codigo)),
                            db.driverName(), codigo);
}

ResultadoDe<EsquemaEstagio> esquemaDe(QSqlDatabase db)
{
    return ModBD::tabelas(db).comValor([&](const QStringList& tabelas) -> ResultadoDe<EsquemaEstagio> {
        EsquemaEstagio r;
        for (const QString& t : tabelas) {
            if (t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            TabelaEstagio e{t, {}};
            const Resultado lido = ModBD::registo(db, t).comValor([&](const QSqlRecord& registo) {
                for (int i = 0; i < registo.count(); ++i)
                    e.colunas.insert(registo.fieldName(i).toLower(), registo.fieldName(i));
            });
            if (!lido)
                return lido;
            r.insert(t.toLower(), e);
        }
        return r;
    });
}

Resultado confereTabelas(const TabelasArquivo& arquivo, const EsquemaEstagio& esquema)
{
    QStringList nomes = arquivo.keys();
    std::sort(nomes.begin(), nomes.end());
    for (const QString& n : std::as_const(nomes)) {
        const TabelaArquivo& a = arquivo.value(n);
        const auto e = esquema.constFind(n);
        if (e == esquema.cend())
            return Resultado::recusada(mensagemDesconhecida(QString::fromUtf8("a tabela %1").arg(a.nome), 0));
        for (const QString& c : a.colunas)
            if (!e->colunas.contains(c.toLower()))
                return Resultado::recusada(mensagemDesconhecida(QString::fromUtf8("a coluna %1.%2").arg(a.nome, c), 0));
    }
    QStringList faltam;
    for (auto it = esquema.cbegin(); it != esquema.cend(); ++it)
        if (!arquivo.contains(it.key()))
            faltam << it->nome;
    std::sort(faltam.begin(), faltam.end());
    if (!faltam.isEmpty())
        return Resultado::recusada(QString::fromUtf8("O arquivo não foi restaurado: faltam-lhe tabelas da empresa (%1). A empresa não foi alterada.")
                                       .arg(faltam.join(QStringLiteral(", "))));
    return {};
}

Resultado escreveContadores(QSqlDatabase db, const TabelasArquivo& arquivo, const EsquemaEstagio& esquema)
{
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    // Every creation order is an integer up to the bound the saves keep (a number past it, or one
    // SQLite holds as a real or a text, would leave every later save without a number above it;
    // a row without one has no place among the others), compared by the database itself; the
    // highest of each table, for its counter.
    // The greatest number of a column of a table (0 when it has no rows).
    const auto maiorDe = [&db](const QString& coluna, const QString& tabela, qint64& maior) -> Resultado {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const QString sql = QStringLiteral("SELECT MAX(%1) FROM %2")
                                .arg(Dialecto::citaIdentificador(db, coluna), Dialecto::citaIdentificador(db, tabela));
        if (!Dialecto::corre(q, sql, {}) || !q.next())
            return falhaServidor(q.lastError(), db, semCarga(tabela, QString::fromUtf8("não foi possível lê-las de novo")));
        maior = q.value(0).toLongLong();
        return {};
    };
    QHash<QString, qint64> maiores;
    for (const TabelaEstagio& e : esquema) {
        const QString coluna = Esquema::colunaOrdemCriacao(e.nome);
        if (coluna.isEmpty() || !e.colunas.contains(coluna.toLower()))
            continue;
        const QString c = Dialecto::citaIdentificador(db, e.colunas.value(coluna.toLower()));
        const QString t = Dialecto::citaIdentificador(db, e.nome);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const QString fora = tipo == Dialecto::TipoBD::SQLite
                                 ? QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NULL OR typeof(%1) <> 'integer' OR %1 > ? OR %1 < 1 "
                                                  "LIMIT 1")
                                 : QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NULL OR %1 > ? OR %1 < 1 LIMIT 1");
        if (!Dialecto::corre(q, fora.arg(c, t), {kMaximoContadorOrdem}))
            return falhaServidor(q.lastError(), db, semCarga(e.nome, QString::fromUtf8("não foi possível lê-las de novo")));
        if (q.next())
            return Resultado::recusada(mensagemRecusa(
                q.isNull(0) ? QString::fromUtf8("uma linha da tabela %1 sem ordem de criação").arg(e.nome)
                            : QString::fromUtf8("uma ordem de criação da tabela %1 fora dos limites (%2)")
                                  .arg(e.nome, textoDoArquivo(q.value(0).toString().toUtf8(), 30)),
                0));
        q.finish();
        // Orders place rows one after another: two rows at one order have no place between them.
        if (!Dialecto::corre(q, QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL GROUP BY %1 HAVING COUNT(*) > 1 LIMIT 1").arg(c, t), {}))
            return falhaServidor(q.lastError(), db, semCarga(e.nome, QString::fromUtf8("não foi possível lê-las de novo")));
        if (q.next())
            return Resultado::recusada(
                mensagemRecusa(QString::fromUtf8("duas linhas da tabela %1 com a mesma ordem de criação (%2)")
                                   .arg(e.nome, textoDoArquivo(q.value(0).toString().toUtf8(), 30)),
                               0));
        q.finish();
        qint64 maior = 0;
        if (Resultado r = maiorDe(e.colunas.value(coluna.toLower()), e.nome, maior); !r)
            return r;
        maiores.insert(e.nome.toLower(), maior);
    }
    // The counter of a table, its next number.
    const auto poeContador = [&db, tipo](const QString& tabela, qint64 contador) -> Resultado {
        QSqlQuery q(db);
        bool ok = false;
        if (tipo == Dialecto::TipoBD::SQLite) {
            // SQLite keeps the last number given.
            ok = Dialecto::corre(q, QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {contador - 1, tabela});
            if (ok && q.numRowsAffected() == 0)
                ok = Dialecto::corre(q, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {tabela, contador - 1});
        } else {
            // The servers keep the next; a number the program formats, never the archive's text.
            ok = q.exec(QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = %2").arg(Dialecto::citaIdentificador(db, tabela)).arg(contador));
        }
        if (!ok) {
            qWarning("restauro: %s", qPrintable(q.lastError().text()));
            return Resultado::falha(QString::fromUtf8("Não foi possível repor o contador da tabela %1 na base de dados temporária.").arg(tabela));
        }
        return {};
    };
    // A server's counter of keys, which the archive's counter never sets (below).
    const auto contadorDeChaves = [](const QString& tabela) {
        const QList<Chaves::Sequencia>& s = Chaves::sequencias();
        return std::any_of(s.cbegin(), s.cend(),
                           [&](const Chaves::Sequencia& c) { return tabela.compare(QLatin1String(c.contador), Qt::CaseInsensitive) == 0; });
    };
    for (const TabelaArquivo& a : arquivo) {
        const QString coluna = colunaContador(a.nome, tipo);
        const auto e = esquema.constFind(a.nome.toLower());
        if (a.contador <= 0 || coluna.isEmpty() || e == esquema.cend() || !e->colunas.contains(coluna.toLower()) || contadorDeChaves(a.nome))
            continue;
        // A creation order's counter is what the rows need, the next number after the greatest
        // order (1 when there is none), whatever the archive states: an order only places rows
        // one after another, and a counter past it, up to the bound, would leave fewer saves
        // before every save is refused, or none. Only a table whose greatest order stands at the
        // bound gets the bound's next, and is refused at its next save as the company was.
        const bool ordem = coluna.compare(Esquema::colunaOrdemCriacao(a.nome), Qt::CaseInsensitive) == 0;
        qint64 contador = !ordem ? a.contador : maiores.value(e.key()) + 1;
        // An auto-numbered table's counter as the archive kept it (past the greatest number when
        // the latest rows were deleted), but one past half its column's range, which the few rows
        // of such a table never bring it to and which would leave it few numbers, or one, before
        // every insert into it is refused (a server's column ends there): the next number after
        // the greatest, as its rows need it.
        if (!ordem && contador > kMaximoContador / 2) {
            qint64 maior = 0;
            if (Resultado r = maiorDe(e->colunas.value(coluna.toLower()), e->nome, maior); !r)
                return r;
            contador = maior + 1;
        }
        if (Resultado r = poeContador(e->nome, contador); !r)
            return r;
    }
    // The server's counters of keys (Chaves::sequencias) hold no rows: each gives its table's
    // next key, and is the number after the greatest key the restored rows hold (1 with GUID
    // keys, which it never gives), whatever the archive states. A counter past it would give
    // every later save a key from there, and at its column's end none; one the archive lacks
    // would be moved past the rows by the first key taken anyway. Rows whose greatest key is
    // past what the counter's column holds leave it at 1, as a new table's (no counter gives a
    // key above them). On SQLite, where the insert takes the highest key plus one, such a table keeps
    // no counter at all: none that a backup of the company carries to a server. A row such a
    // table holds (none that the program leaves: a key taken is its row, removed at once) is no
    // row of the company's, and goes, with the counter it moved.
    std::optional<bool> guid;
    for (const Chaves::Sequencia& s : Chaves::sequencias()) {
        const QString coluna = QString::fromLatin1(s.coluna).toLower();
        const auto c = esquema.constFind(QString::fromLatin1(s.contador).toLower());
        const auto t = esquema.constFind(QString::fromLatin1(s.tabela).toLower());
        if (c == esquema.cend() || t == esquema.cend() || !c->colunas.contains(coluna) || !t->colunas.contains(coluna))
            continue;
        {
            QSqlQuery q(db);
            if (!Dialecto::corre(q, QStringLiteral("DELETE FROM %1").arg(Dialecto::citaIdentificador(db, c->nome)), {})
                || (tipo == Dialecto::TipoBD::SQLite && !Dialecto::corre(q, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {c->nome}))) {
                qWarning("restauro: %s", qPrintable(q.lastError().text()));
                return Resultado::falha(QString::fromUtf8("Não foi possível repor o contador da tabela %1 na base de dados temporária.").arg(c->nome));
            }
        }
        if (tipo == Dialecto::TipoBD::SQLite)
            continue;
        if (!guid) {
            const ResultadoDe<bool> g = Chaves::chavesGuidDaBase(db);
            if (!g)
                return Resultado(g);
            guid = *g;
        }
        qint64 maior = 0;
        if (!*guid)
            if (Resultado r = maiorDe(t->colunas.value(coluna), t->nome, maior); !r)
                return r;
        if (Resultado r = poeContador(c->nome, maior < kMaximoContador ? maior + 1 : 1); !r)
            return r;
    }
    return {};
}

// ---- The servers ---------------------------------------------------------------------------

EscritorLinhas::EscritorLinhas(QSqlDatabase db, const EsquemaEstagio& esquema)
    : m_db(db)
    , m_esquema(esquema)
    , m_porInsercao(Dialecto::linhasPorInsercao(Dialecto::tipoDe(db), 200))
    , m_q(db)
{
}

EscritorLinhas::~EscritorLinhas() = default;

Resultado EscritorLinhas::escreve(const LinhaCopia& l)
{
    // The reader hands the same table's rows with one shared list of columns: the insert is
    // made again only when they change.
    if (!m_temTabela || l.tabela != m_tabelaArquivo || l.colunas != m_colunasArquivo) {
        if (Resultado r = despeja(); !r)
            return r;
        const auto t = m_esquema.constFind(l.tabela.toLower());
        if (t == m_esquema.cend())
            return Resultado::recusada(mensagemDesconhecida(QString::fromUtf8("a tabela %1").arg(l.tabela), 0));
        QStringList nomes, marcas;
        for (const QString& c : l.colunas) {
            const QString n = t->colunas.value(c.toLower());
            if (n.isEmpty())
                return Resultado::recusada(mensagemDesconhecida(QString::fromUtf8("a coluna %1.%2").arg(l.tabela, c), 0));
            nomes << Dialecto::citaIdentificador(m_db, n);
            marcas << QStringLiteral("?");
        }
        m_tabela = t->nome;
        m_cabeca = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Dialecto::citaIdentificador(m_db, t->nome), nomes.join(QStringLiteral(", ")));
        m_grupo = QLatin1Char('(') + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
        m_tabelaArquivo = l.tabela;
        m_colunasArquivo = l.colunas;
        m_temTabela = true;
    }
    for (const QVariant& v : l.valores) {
        m_valores << v;
        m_bytes += v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.typeId() == QMetaType::QString ? v.toString().size() * 2 : 8;
    }
    ++m_linhas;
    if (m_linhas >= m_porInsercao || m_bytes >= kBytesPorInsercao)
        return despeja();
    return {};
}

Resultado EscritorLinhas::termina()
{
    return despeja();
}

Resultado EscritorLinhas::despeja()
{
    if (m_linhas == 0)
        return {};
    // Each batch commits by itself (one statement outside a transaction): no transaction grows
    // with the archive, and on a cluster each write set stays small, so that when the other
    // nodes fall behind the load (and the cluster holds every node's commits until they catch
    // up) they catch up in a moment, and the desks' saves on them go on.
    QString sql = m_cabeca;
    for (int i = 0; i < m_linhas; ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + m_grupo;
    const bool ok = Dialecto::correRepetida(m_q, sql, m_valores, m_preparada);
    m_valores.clear();
    m_linhas = 0;
    m_bytes = 0;
    if (!ok)
        return falhaCarga(m_q.lastError(), m_db, m_tabela);
    return {};
}

// ---- SQLite ---------------------------------------------------------------------------------

EscritorSqlite::EscritorSqlite(QSqlDatabase db, const EsquemaEstagio& esquema, const CatalogoCopia& catalogo)
    : m_db(db)
    , m_esquema(esquema)
    , m_catalogo(catalogo)
    , m_handle(sqliteDe(db))
{
}

EscritorSqlite::~EscritorSqlite()
{
    if (m_st)
        sqlite3_finalize(m_st);
    if (m_emTransaccao)
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

Resultado EscritorSqlite::adiaIndices()
{
    if (!m_handle)
        return Resultado::falha(QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro."));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_handle, "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1, &st, nullptr)
        != SQLITE_OK) {
        qWarning("restauro: %s", sqlite3_errmsg(m_handle));
        return falhaGravacao();
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        m_indices.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                          QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))});
    sqlite3_finalize(st);
    for (const Indice& i : std::as_const(m_indices)) {
        const QByteArray sql = (QStringLiteral("DROP INDEX ") + Dialecto::citaIdentificador(m_db, i.nome)).toUtf8();
        if (sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            qWarning("restauro: %s", sqlite3_errmsg(m_handle));
            return falhaGravacao(sqlite3_extended_errcode(m_handle));
        }
    }
    return {};
}

Resultado EscritorSqlite::comeca(const TabelaArquivo& tabela)
{
    if (m_st) {
        sqlite3_finalize(m_st);
        m_st = nullptr;
    }
    if (!m_handle)
        return Resultado::falha(QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro."));
    const auto t = m_esquema.constFind(tabela.nome.toLower());
    if (t == m_esquema.cend())
        return Resultado::recusada(mensagemDesconhecida(QString::fromUtf8("a tabela %1").arg(tabela.nome), 0));
    const CatalogoCopia::Tabela* conhecida = m_catalogo.tabela(tabela.nome);
    QStringList nomes, marcas;
    m_numericas.clear();
    for (const QString& c : tabela.colunas) {
        const QString n = t->colunas.value(c.toLower());
        if (n.isEmpty())
            return Resultado::recusada(mensagemDesconhecida(QString::fromUtf8("a coluna %1.%2").arg(tabela.nome, c), 0));
        if (colunaNumerica(conhecida, tabela, c))
            m_numericas << static_cast<int>(nomes.size());
        nomes << Dialecto::citaIdentificador(m_db, n);
        marcas << QStringLiteral("?");
    }
    m_tabela = t->nome;
    m_colunas = tabela.colunas;
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Dialecto::citaIdentificador(m_db, t->nome), nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")))
                               .toUtf8();
    if (sqlite3_prepare_v3(m_handle, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) != SQLITE_OK) {
        qWarning("restauro: %s", sqlite3_errmsg(m_handle));
        m_st = nullptr;
        return falhaCarga();
    }
    return {};
}

Resultado EscritorSqlite::escreve(sqlite3_stmt* origem)
{
    // A column that holds numbers takes numbers and NULL alone: a text there ("abc" where an
    // amount goes) is no value the program wrote.
    for (int i : std::as_const(m_numericas)) {
        const int t = sqlite3_column_type(origem, i);
        if (t == SQLITE_TEXT || t == SQLITE_BLOB)
            return Resultado::recusada(mensagemRecusa(
                QString::fromUtf8("na coluna %1.%2, que guarda números, um valor que não é um número").arg(m_tabela, m_colunas.at(i)), 0));
    }
    if (!m_emTransaccao) {
        if (sqlite3_exec(m_handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return falhaGravacao(sqlite3_extended_errcode(m_handle));
        m_emTransaccao = true;
        m_linhas = 0;
    }
    int rc = SQLITE_OK;
    const int n = static_cast<int>(m_colunas.size());
    for (int i = 0; i < n && rc == SQLITE_OK; ++i)
        rc = sqlite3_bind_value(m_st, i + 1, sqlite3_column_value(origem, i));
    if (rc == SQLITE_OK)
        rc = sqlite3_step(m_st);
    sqlite3_reset(m_st);
    if (rc != SQLITE_DONE) {
        qWarning("restauro: %s", sqlite3_errmsg(m_handle));
        return falhaCarga();
    }
    if (++m_linhas >= kLinhasPorTransaccaoSqlite)
        return fechaTransaccao();
    return {};
}

Resultado EscritorSqlite::termina()
{
    if (m_st) {
        sqlite3_finalize(m_st);
        m_st = nullptr;
    }
    if (m_emTransaccao)
        if (Resultado r = fechaTransaccao(); !r)
            return r;
    if (m_indices.isEmpty())
        return {};
    // The indexes as the program made them on this file (their text is the staging file's,
    // never the archive's), all in one transaction.
    if (sqlite3_exec(m_handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return falhaGravacao(sqlite3_extended_errcode(m_handle));
    m_emTransaccao = true;
    for (const Indice& i : std::as_const(m_indices))
        if (sqlite3_exec(m_handle, i.sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            qWarning("restauro: %s", sqlite3_errmsg(m_handle));
            m_tabela = i.tabela;
            return falhaCarga();
        }
    m_indices.clear();
    return fechaTransaccao();
}

Resultado EscritorSqlite::fechaTransaccao()
{
    m_emTransaccao = false;
    if (sqlite3_exec(m_handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        qWarning("restauro: %s", sqlite3_errmsg(m_handle));
        const int codigo = sqlite3_extended_errcode(m_handle);
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return falhaGravacao(codigo);
    }
    return {};
}

Resultado EscritorSqlite::falhaCarga() const
{
    const int e = sqlite3_extended_errcode(m_handle);
    if ((e & 0xff) == SQLITE_FULL || (e & 0xff) == SQLITE_READONLY || (e & 0xff) == SQLITE_PERM)
        return falhaGravacao(e);
    if (e == SQLITE_CONSTRAINT_PRIMARYKEY || e == SQLITE_CONSTRAINT_UNIQUE)
        return Resultado::falha(semCarga(m_tabela, QString::fromUtf8("uma chave repete-se nelas")));
    if ((e & 0xff) == SQLITE_CONSTRAINT)
        return Resultado::falha(semCarga(m_tabela, QString::fromUtf8("um valor não cabe na sua coluna")));
    return falhaGravacao(e);
}

} // namespace Copias
