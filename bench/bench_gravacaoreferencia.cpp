// The invoice save (Movimentos::gravaMovimento through the save unit ModBD::GravaDocumento: the
// checks, numbering, header, lines, current-account posting, one transaction per document)
// against the physical limit: the same rows written by the fewest plain statements (the
// header, the lines, the counter, the posting, one transaction per document) through the
// database's own C library, with nothing of the program in between:
//   - SQLite through libsqlite3, write-ahead log with full sync (as the program opens its
//     files), every statement prepared once and reused, the lines in one multi-row insert;
//   - MariaDB through the libmariadb C client in its text protocol, on loopback, when the
//     OVINTRA_TEST_MYSQL_* variables name a server (the server's own durability settings hold):
//     the header, every line in one multi-row insert, the counter and the posting.
// 1-line and 20-line invoices; the two ways alternate in rounds on two databases of the same
// kind; the report gives the medians of wall time and of this process's CPU time per document,
// and their ratios, and the statements each way runs per document (the program's counted by
// the engine: SQLite's statement trace, MariaDB's session count of statements).
//
//   bench_gravacaoreferencia [documentos por ronda] [rondas]
#include "BasesBench.h"
#include "FacturasBench.h"
#include "data/DialectoColacao.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/documentos/GravacaoMovimento.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mysql.h>
#include <sqlite3.h>

namespace {

using benchfacturas::preparaEmpresa;

using benchfacturas::cpuAgora;
using benchfacturas::kData;
using benchfacturas::kTipo;

// One invoice of n lines through the program's save.
bool gravaPrograma(QSqlDatabase db, int linhas, qint64& feitos, QString& erro)
{
    return benchfacturas::grava(db, linhas, feitos, erro);
}

// The statements of the reference, with ? for the values that change from one document to the
// next: key, number (header), key, line, number, code, description, quantity, price, rate
// (line), number (counter), key, number (posting).
const char* const kCabecalho =
    "INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, ARMAZEM_S, TIPO_DOC_S, NRDOC_S, TIPTER_S, NRCLI_S, ARMAZEM_2, "
    "NRVEND_S, COMV_S, MOEDA_S, GREM_S, NENC_S, DESC1_S, DESC2_S, PORTES_S, CONDPAG_S, MEIOEXP_S, HORA_SAIDA_S, "
    "HORA_CHEGADA_S, LOCAL_CARGA_S, LOCAL_DESCARGA_S, DATA_DOCUMENTO_S, NOME_CLIENTE_S, MORADA_CLIENTE_S, "
    "ENDERECO1_CLIENTE_S, ENDERECO2_CLIENTE_S, CONTRIBUINTE_S, UTILIZADOR_S, Obs, matricula, "
    "TBINC_TD_1, TBTAX_TD_1, TBIVA_TD_1, TBINC_TD_2, TBTAX_TD_2, TBIVA_TD_2, TBINC_TD_3, TBTAX_TD_3, TBIVA_TD_3, "
    "TBINC_TD_4, TBTAX_TD_4, TBIVA_TD_4, TBINC_TD_5, TBTAX_TD_5, TBIVA_TD_5, TBINC_TD_6, TBTAX_TD_6, TBIVA_TD_6, "
    "TBINC_TD_7, TBTAX_TD_7, TBIVA_TD_7, TBINC_TD_8, TBTAX_TD_8, TBIVA_TD_8, TBINC_TD_9, TBTAX_TD_9, TBIVA_TD_9, "
    "CAMBIO_S, ILIQ_TD, TOTINC_TD, TOTIVA_TD, DSCFIN_TD, DSCLIN_TD, LIQU_TD, PerRet, ValRet, dataent, MARCA_S, "
    "MARCA_DESPEJOS_S, datcria, GRAVACAO_S) VALUES (%s, '2024-03-05', 1, 1, %s, 'CLI', 1, 0, 0, 0, 1, '', '', 0, 0, 0, 2, 0, "
    "0, 0, '', '', '2024-03-05', 'Cliente', '', '', '', '', 1, '', '', 10.5, 23, 2.42, 10.5, 6, 0.63, 0, 0, 0, 0, 0, 0, "
    "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 21, 21, 3.05, 0, 0, 24.05, 0, 0, NULL, 0, 0, "
    "'2024-03-05 10:00:00', %s)";
const char* const kLinha =
    "INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, ARMAZEM_LS, TIPO_DOC_LS, NRDOC_LS, TIPTER_LS, NRCLI_LS, "
    "LINHA_DOC_LS, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, MEDIDA1_LS, MEDIDA2_LS, PRECO_LS, IVA_LS, DESC1_LS, "
    "DESC2_LS, COMV_LS, DATA_DOC_LS, Encom_LS, Encomt_ls, nserie, Ret, Cor, Tamanho, Custo) VALUES (%s, %s, 1, 1, %s, "
    "'CLI', 1, %s, %s, %s, %s, 0, 0, %s, %s, 0, 0, 0, '2024-03-05', '', 0, '', 0, '', '', 0)";
const char* const kContador =
    "UPDATE vreldocnum SET DOC_ULTNUM = %s WHERE DOC_CODSTK = 1 AND DOC_ANO = 2024 AND DOC_MES = 0";
const char* const kLancamento =
    "INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_MES, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, MV_TRG, MV_VAL, MV_MOEDA, "
    "MV_DTV) VALUES (%s, 'CLI', 3, '2024-03-05', 1, %s, '', 1001, 0, 24.05, 1, '2024-04-04')";

// The statement with its %s as the placeholders given (? on SQLite, the values' text on MariaDB).
std::string comValores(const char* modelo, const std::vector<std::string>& v)
{
    std::string r;
    std::size_t k = 0;
    for (const char* p = modelo; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            r += k < v.size() ? v[k++] : std::string("?");
            ++p;
        } else {
            r += *p;
        }
    }
    return r;
}

// The values of one document: its key, number and save mark, and of each line.
struct Valores {
    qint64 chave;
    qint64 numero;
    std::string marca;
};

// The lines of a document in one multi-row insert: the insert's column list once, then one
// row of values a line, each row as kLinha has it (with its %s as given by valores).
std::string linhasNumaInstrucao(int linhas, const std::function<std::vector<std::string>(int)>& valores)
{
    const std::string modelo(kLinha);
    const std::size_t inicio = modelo.find(" VALUES ") + 8;
    std::string todas = modelo.substr(0, inicio);
    for (int i = 0; i < linhas; ++i) {
        if (i > 0)
            todas += ", ";
        todas += comValores(modelo.c_str() + inicio, valores(i));
    }
    return todas;
}

// The reference on SQLite: one connection of the C library, every statement prepared once (the
// lines' insert once for each count of lines).
class ReferenciaSqlite {
public:
    ReferenciaSqlite(const QString& ficheiro, QString& erro)
    {
        if (sqlite3_open_v2(ficheiro.toUtf8().constData(), &m_h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            erro = QString::fromUtf8(sqlite3_errmsg(m_h));
            return;
        }
        // The program's name collation, which the name columns' indexes are ordered by.
        sqlite3_create_collation_v2(
            m_h, qPrintable(Dialecto::colacao(Dialecto::TipoBD::SQLite)), SQLITE_UTF8, nullptr,
            [](void*, int na, const void* a, int nb, const void* b) {
                return Dialecto::comparaNomes(QString::fromUtf8(static_cast<const char*>(a), na),
                                              QString::fromUtf8(static_cast<const char*>(b), nb));
            },
            nullptr);
        sqlite3_exec(m_h, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_h, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_h, "INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (1, 2024, 0, 0)",
                     nullptr, nullptr, nullptr);
        m_ok = prepara("BEGIN IMMEDIATE", m_inicio) && prepara(comValores(kCabecalho, {}), m_cabecalho)
            && prepara(comValores(kContador, {}), m_contador) && prepara(comValores(kLancamento, {}), m_lancamento)
            && prepara("COMMIT", m_fim);
        if (!m_ok)
            erro = QString::fromUtf8(sqlite3_errmsg(m_h));
    }
    ~ReferenciaSqlite()
    {
        for (sqlite3_stmt* s : {m_inicio, m_cabecalho, m_contador, m_lancamento, m_fim})
            sqlite3_finalize(s);
        for (const auto& [n, s] : m_linhas)
            sqlite3_finalize(s);
        sqlite3_close(m_h);
    }
    bool ok() const { return m_ok; }
    qint64 instrucoes() const { return m_instrucoes; }

    bool grava(const Valores& v, int linhas, QString& erro)
    {
        const std::string numero = std::to_string(v.numero);
        bool ok = corre(m_inicio);
        sqlite3_bind_int64(m_cabecalho, 1, v.chave);
        sqlite3_bind_text(m_cabecalho, 2, numero.c_str(), int(numero.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_cabecalho, 3, v.marca.c_str(), int(v.marca.size()), SQLITE_TRANSIENT);
        ok = ok && corre(m_cabecalho);
        sqlite3_stmt*& l = m_linhas[linhas];
        if (ok && !l)
            ok = prepara(linhasNumaInstrucao(linhas, [](int) { return std::vector<std::string>(); }), l);
        for (int i = 0; ok && i < linhas; ++i) {
            const std::string codigo = "ART" + std::to_string(i), descricao = "Artigo " + std::to_string(i);
            const int b = i * 9;
            sqlite3_bind_int64(l, b + 1, v.chave);
            sqlite3_bind_int(l, b + 2, i + 1);
            sqlite3_bind_text(l, b + 3, numero.c_str(), int(numero.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(l, b + 4, i + 1);
            sqlite3_bind_text(l, b + 5, codigo.c_str(), int(codigo.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(l, b + 6, descricao.c_str(), int(descricao.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(l, b + 7, 1 + i % 3);
            sqlite3_bind_double(l, b + 8, 2.5 + i);
            sqlite3_bind_double(l, b + 9, i % 2 ? 23.0 : 6.0);
        }
        ok = ok && corre(l);
        sqlite3_bind_int64(m_contador, 1, v.numero);
        ok = ok && corre(m_contador);
        sqlite3_bind_int64(m_lancamento, 1, v.chave);
        sqlite3_bind_text(m_lancamento, 2, numero.c_str(), int(numero.size()), SQLITE_TRANSIENT);
        ok = ok && corre(m_lancamento) && corre(m_fim);
        if (!ok) {
            erro = QString::fromUtf8(sqlite3_errmsg(m_h));
            sqlite3_exec(m_h, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return ok;
    }

private:
    bool prepara(const std::string& sql, sqlite3_stmt*& s)
    {
        return sqlite3_prepare_v3(m_h, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) == SQLITE_OK;
    }
    bool corre(sqlite3_stmt* s)
    {
        ++m_instrucoes;
        const int r = sqlite3_step(s);
        sqlite3_reset(s);
        return r == SQLITE_DONE;
    }

    sqlite3* m_h = nullptr;
    sqlite3_stmt *m_inicio = nullptr, *m_cabecalho = nullptr, *m_contador = nullptr, *m_lancamento = nullptr,
                 *m_fim = nullptr;
    std::map<int, sqlite3_stmt*> m_linhas;
    qint64 m_instrucoes = 0;
    bool m_ok = false;
};

// The reference on MariaDB: the C client, each statement sent as text.
class ReferenciaMariaDB {
public:
    ReferenciaMariaDB(const QString& base, QString& erro)
    {
        m_m = mysql_init(nullptr);
        const QByteArray host = qEnvironmentVariableIsEmpty("OVINTRA_TEST_MYSQL_HOST") ? QByteArray("127.0.0.1")
                                                                                       : qgetenv("OVINTRA_TEST_MYSQL_HOST");
        if (!mysql_real_connect(m_m, host.constData(), qgetenv("OVINTRA_TEST_MYSQL_USER").constData(),
                                qgetenv("OVINTRA_TEST_MYSQL_PASSWORD").constData(), base.toUtf8().constData(),
                                qgetenv("OVINTRA_TEST_MYSQL_PORT").toUInt(), nullptr, 0)) {
            erro = QString::fromUtf8(mysql_error(m_m));
            return;
        }
        m_ok = corre("SET NAMES utf8mb4")
            && corre("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (1, 2024, 0, 0)");
        if (!m_ok)
            erro = QString::fromUtf8(mysql_error(m_m));
    }
    ~ReferenciaMariaDB() { mysql_close(m_m); }
    bool ok() const { return m_ok; }
    qint64 instrucoes() const { return m_instrucoes; }

    bool grava(const Valores& v, int linhas, QString& erro)
    {
        const std::string chave = std::to_string(v.chave), numero = "'" + std::to_string(v.numero) + "'";
        bool ok = corre("BEGIN") && corre(comValores(kCabecalho, {chave, numero, "'" + v.marca + "'"}));
        // Every line in one statement.
        char preco[32], taxa[8];
        const std::string todas = linhasNumaInstrucao(linhas, [&](int i) {
            std::snprintf(preco, sizeof preco, "%.2f", 2.5 + i);
            std::snprintf(taxa, sizeof taxa, "%d", i % 2 ? 23 : 6);
            const std::string n = std::to_string(i + 1);
            return std::vector<std::string>{chave, n, numero, n, "'ART" + std::to_string(i) + "'",
                                            "'Artigo " + std::to_string(i) + "'", std::to_string(1 + i % 3), preco, taxa};
        });
        ok = ok && corre(todas);
        ok = ok && corre(comValores(kContador, {std::to_string(v.numero)}))
          && corre(comValores(kLancamento, {chave, numero})) && corre("COMMIT");
        if (!ok) {
            erro = QString::fromUtf8(mysql_error(m_m));
            corre("ROLLBACK");
        }
        return ok;
    }

private:
    bool corre(const std::string& sql)
    {
        ++m_instrucoes;
        return mysql_real_query(m_m, sql.c_str(), static_cast<unsigned long>(sql.size())) == 0;
    }

    MYSQL* m_m = nullptr;
    qint64 m_instrucoes = 0;
    bool m_ok = false;
};

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Medida {
    double parede = 0, cpu = 0;
};

// Counts the statements the program runs on a connection: SQLite's trace of every statement
// begun, or MariaDB's session count of statements received (less the reading of it).
class ContaInstrucoes {
public:
    explicit ContaInstrucoes(QSqlDatabase db) : m_db(std::move(db))
    {
        if (Dialecto::tipoDe(m_db) == Dialecto::TipoBD::SQLite) {
            m_h = *static_cast<sqlite3* const*>(m_db.driver()->handle().constData());
            sqlite3_trace_v2(
                m_h, SQLITE_TRACE_STMT,
                [](unsigned, void* n, void*, void*) {
                    ++*static_cast<qint64*>(n);
                    return 0;
                },
                &m_contadas);
        } else {
            m_inicio = questoes();
        }
    }
    // The statements run since it was made; the count stops.
    qint64 total()
    {
        if (m_h) {
            sqlite3_trace_v2(m_h, 0, nullptr, nullptr);
            return m_contadas;
        }
        return questoes() - m_inicio - 1;
    }

private:
    qint64 questoes()
    {
        QSqlQuery q(m_db);
        return q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'")) && q.next() ? q.value(1).toLongLong() : 0;
    }

    QSqlDatabase m_db;
    sqlite3* m_h = nullptr;
    qint64 m_contadas = 0;
    qint64 m_inicio = 0;
};

// Rounds of documentos saves each way, alternating; medians per document in microseconds. The
// statements of each way are counted in the first round, which warms up and is not timed.
template <typename Referencia>
bool mede(const QString& nome, QSqlDatabase programa, Referencia& referencia, int linhas, int documentos, int rondas)
{
    std::vector<double> pp, pc, rp, rc;
    QString erro;
    qint64 feitos = 0, feitosPrograma = 0;
    double instrucoesPrograma = 0, instrucoesReferencia = 0;
    for (int r = 0; r < rondas + 1; ++r) {   // the first round warms up
        std::optional<ContaInstrucoes> conta;
        if (r == 0)
            conta.emplace(programa);
        QElapsedTimer t;
        t.start();
        double c0 = cpuAgora();
        for (int i = 0; i < documentos; ++i)
            if (!gravaPrograma(programa, linhas, feitosPrograma, erro)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(nome), qPrintable(erro));
                return false;
            }
        const Medida a{double(t.nsecsElapsed()) / 1e3 / documentos, (cpuAgora() - c0) / documentos};
        if (conta)
            instrucoesPrograma = double(conta->total()) / documentos;
        const qint64 antes = referencia.instrucoes();
        t.restart();
        c0 = cpuAgora();
        for (int i = 0; i < documentos; ++i) {
            ++feitos;
            const Valores v{feitos, 2024000000 + feitos,
                            QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString()};
            if (!referencia.grava(v, linhas, erro)) {
                std::fprintf(stderr, "%s (reference): %s\n", qPrintable(nome), qPrintable(erro));
                return false;
            }
        }
        const Medida b{double(t.nsecsElapsed()) / 1e3 / documentos, (cpuAgora() - c0) / documentos};
        if (r == 0)
            instrucoesReferencia = double(referencia.instrucoes() - antes) / documentos;
        if (r > 0) {
            pp.push_back(a.parede);
            pc.push_back(a.cpu);
            rp.push_back(b.parede);
            rc.push_back(b.cpu);
        }
    }
    const double mpp = mediana(pp), mpc = mediana(pc), mrp = mediana(rp), mrc = mediana(rc);
    std::printf("%-24s %2d line(s): program %6.0f us wall %6.0f us CPU %4.1f stmts | plain %6.0f us wall %6.0f us "
                "CPU %4.1f stmts | ratio %.2f wall %.2f CPU\n",
                qPrintable(nome), linhas, mpp, mpc, instrucoesPrograma, mrp, mrc, instrucoesReferencia, mpp / mrp,
                mpc / mrc);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documentos = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int rondas = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    bool ok = true;
    for (const int linhas : {1, 20}) {
        QTemporaryDir dir;
        const QString conexao = QStringLiteral("bench_programa"), modelo = QStringLiteral("bench_referencia");
        const QString ficheiroReferencia = dir.filePath(QStringLiteral("referencia.db"));
        {
            QSqlDatabase programa = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
            programa.setDatabaseName(dir.filePath(QStringLiteral("programa.db")));
            programa.open();
            QSqlDatabase ref = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), modelo);
            ref.setDatabaseName(ficheiroReferencia);
            ref.open();
            QString erro;
            bool feito = preparaEmpresa(programa, erro) && preparaEmpresa(ref, erro);
            ref.close();
            if (feito) {
                ReferenciaSqlite r(ficheiroReferencia, erro);
                feito = r.ok() && mede(QStringLiteral("SQLite (WAL, full sync)"), programa, r, linhas, documentos, rondas);
            }
            if (!feito)
                std::fprintf(stderr, "SQLite: %s\n", qPrintable(erro));
            ok = ok && feito;
            programa.close();
        }
        QSqlDatabase::removeDatabase(conexao);
        QSqlDatabase::removeDatabase(modelo);
    }
    if (!benchbases::mariaDBPedida()) {
        std::printf("MariaDB: OVINTRA_TEST_MYSQL_PORT is not set, not measured\n");
        return ok ? 0 : 1;
    }
    const QStringList bases{QStringLiteral("teste_bench_programa"), QStringLiteral("teste_bench_referencia")};
    for (const int linhas : {1, 20}) {
        for (const QString& b : bases)
            ok = benchbases::criaBaseMariaDB(b) && ok;
        const QString conexao = QStringLiteral("bench_programa"), modelo = QStringLiteral("bench_referencia");
        {
            QSqlDatabase programa = benchbases::ligaMariaDB(conexao, bases.at(0));
            QSqlDatabase ref = benchbases::ligaMariaDB(modelo, bases.at(1));
            QString erro;
            bool feito = preparaEmpresa(programa, erro) && preparaEmpresa(ref, erro);
            ref.close();
            if (feito) {
                ReferenciaMariaDB r(bases.at(1), erro);
                feito = r.ok() && mede(QStringLiteral("MariaDB (text protocol)"), programa, r, linhas, documentos, rondas);
            }
            if (!feito)
                std::fprintf(stderr, "MariaDB: %s\n", qPrintable(erro));
            ok = ok && feito;
            programa.close();
        }
        QSqlDatabase::removeDatabase(conexao);
        QSqlDatabase::removeDatabase(modelo);
    }
    benchbases::apagaBaseMariaDB(bases);
    return ok ? 0 : 1;
}
