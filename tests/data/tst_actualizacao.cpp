// Schema upgrade of older company databases: the ordered steps, their statements per kind, the
// driver on real databases (SQLite and MariaDB) and the upgrade window. OVINTRA_USES_MARIADB
#include "data/Actualizacao.h"
#include "data/Esquema.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoDdl.h"
#include "data/DialectoColacao.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/regras/CabecalhoDocumento.h"
#include "data/regras/OrdemCriacao.h"
#include "data/GravacaoDocumento.h"
#include "data/SaudeLigacao.h"
#include "windows/empresa/FrmVersao.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/Fundos.h"
#include "support/PromptRoteiro.h"
#include "support/ProxyTcp.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QPushButton>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace tst_actualizacao {

using Dialecto::TipoBD;
using testsupport::InstalacaoTeste;

namespace {

constexpr int kEmpresa = 7;
const QString kBase = QStringLiteral("vrel7");

// The shape of a database: per table, its columns with their types, its key and its indexes.
struct Forma {
    QMap<QString, QString> colunas;
    QStringList chave;
    QMap<QString, QString> indices;   // name -> columns
    bool operator==(const Forma&) const = default;
};

// SQLite keeps a declared type only for its affinity.
QString afinidade(const QString& declarado)
{
    const QString t = declarado.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return QStringLiteral("BLOB");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

// A read of the shape; when it fails the test fails with its statement, and it has no rows.
ResultadoDe<QSqlQuery> leForma(QSqlDatabase db, const QString& sql, const QVariantList& valores = {})
{
    ResultadoDe<QSqlQuery> q = testsupport::consulta(db, sql, valores);
    if (!q)
        QTest::qFail(qPrintable(q.mensagem), __FILE__, __LINE__);
    return q;
}

QMap<QString, Forma> formaDe(QSqlDatabase db)
{
    QMap<QString, Forma> r;
    const bool sqlite = Dialecto::tipoDe(db) == TipoBD::SQLite;
    for (const QString& tabela : db.tables()) {
        if (tabela.startsWith(QLatin1String("sqlite_")))
            continue;
        Forma f;
        if (sqlite) {
            ResultadoDe<QSqlQuery> q = leForma(db, QStringLiteral("PRAGMA table_info(%1)").arg(tabela));
            while (q && q->next())
                f.colunas.insert(q->value(1).toString().toLower(),
                                 afinidade(q->value(2).toString()) + (q->value(2).toString().contains(QLatin1String("COLLATE")) ? "+col" : ""));
            QStringList nomes;
            q = leForma(db, QStringLiteral("PRAGMA index_list(%1)").arg(tabela));
            while (q && q->next())
                if (q->value(3).toString() == QLatin1String("c"))
                    nomes << q->value(1).toString();
            for (const QString& n : nomes) {
                QStringList cols;
                q = leForma(db, QStringLiteral("PRAGMA index_info(%1)").arg(n));
                while (q && q->next())
                    cols << q->value(2).toString().toLower();
                f.indices.insert(n.toLower(), cols.join(QLatin1Char(',')));
            }
            // The triggers that number a creation order.
            q = leForma(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?"), {tabela});
            while (q && q->next())
                f.indices.insert(QStringLiteral("gatilho ") + q->value(0).toString().toLower(), QString());
        } else {
            ResultadoDe<QSqlQuery> q = leForma(db,
                                               QStringLiteral("SELECT COLUMN_NAME, CONCAT(COLUMN_TYPE, ' ', EXTRA), IS_NULLABLE, "
                                                              "COLLATION_NAME "
                                                              "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                                              "DATABASE() AND TABLE_NAME = ?"),
                                               {tabela});
            while (q && q->next())
                f.colunas.insert(q->value(0).toString().toLower(), q->value(1).toString() + QLatin1Char(' ')
                                                                       + q->value(2).toString() + QLatin1Char(' ')
                                                                       + q->value(3).toString());
            q = leForma(db,
                        QStringLiteral("SELECT INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS WHERE "
                                       "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND INDEX_NAME <> 'PRIMARY' "
                                       "ORDER BY INDEX_NAME, SEQ_IN_INDEX"),
                        {tabela});
            while (q && q->next()) {
                QString& cols = f.indices[q->value(0).toString().toLower()];
                cols += (cols.isEmpty() ? QString() : QStringLiteral(",")) + q->value(1).toString().toLower();
            }
        }
        const QSqlIndex chave = db.primaryIndex(tabela);
        for (int i = 0; i < chave.count(); ++i)
            f.chave << chave.fieldName(i).toLower();
        r.insert(tabela.toLower(), f);
    }
    return r;
}

// Lists what differs between two shapes, for the failure message.
QString diferencas(const QMap<QString, Forma>& a, const QMap<QString, Forma>& b)
{
    QStringList r;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!b.contains(it.key())) {
            r << QStringLiteral("missing table ") + it.key();
            continue;
        }
        const Forma& fb = b[it.key()];
        for (auto c = it->colunas.cbegin(); c != it->colunas.cend(); ++c)
            if (fb.colunas.value(c.key()) != c.value())
                r << QStringLiteral("%1.%2: %3 / %4").arg(it.key(), c.key(), c.value(), fb.colunas.value(c.key()));
        for (auto c = fb.colunas.cbegin(); c != fb.colunas.cend(); ++c)
            if (!it->colunas.contains(c.key()))
                r << QStringLiteral("extra %1.%2").arg(it.key(), c.key());
        if (it->chave != fb.chave)
            r << QStringLiteral("key of %1: %2 / %3").arg(it.key(), it->chave.join(','), fb.chave.join(','));
        if (it->indices != fb.indices)
            r << QStringLiteral("indexes of %1").arg(it.key());
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key()))
            r << QStringLiteral("extra table ") + it.key();
    return r.join(QLatin1Char('\n'));
}

using testsupport::executa;
using testsupport::valor;

// Document types of the fixture: code, movement type, quantity and value letters, and the
// effects that the upgrade gives them (an invalid value: left empty).
struct TipoDoc {
    int cod;
    const char* tipo;
    const char* qtd;
    const char* val;
    QVariant efeitoQtd;
    QVariant efeitoVal;
};
const QList<TipoDoc>& tiposDoc()
{
    static const QList<TipoDoc> t{
        {1, "V", "S", "N", 1, 0},   {2, "C", "A", "A", 1, 1},   {3, "V", "A", "S", -1, 1},
        {4, "E", "S", "A", -1, 1},  {5, "S", "S", "A", 1, -1},  {6, "T", "S", "N", QVariant(), 0},
        {7, "T", "N", "A", 0, QVariant()}, {8, "C", "X", "S", QVariant(), -1},
    };
    return t;
}

// A company database as it stood before the first step, with a few rows; versao -1 leaves the
// version table without a row.
bool criaAnterior(QSqlDatabase db, int versao)
{
    if (!db.isOpen() || !Dialecto::registaColacao(db))
        return false;
    // One transaction where DDL can take part in it: a file database is built at once.
    std::optional<Dialecto::Transacao> tr;
    if (Dialecto::tipoDe(db) == TipoBD::SQLite)
        tr.emplace(db);
    for (const QString& s : ModBD::ddlAnterior(Dialecto::tipoDe(db)))
        if (!executa(db, s))
            return false;
    for (const TipoDoc& t : tiposDoc())
        if (!executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_QTDSTK, DOC_VALSTK) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                     {t.cod, QString::fromLatin1(t.tipo), QStringLiteral("Tipo %1").arg(t.cod), QString::fromLatin1(t.qtd),
                      QString::fromLatin1(t.val)}))
            return false;
    if (!executa(db, QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER) VALUES (?, ?, ?)"),
                 {QStringLiteral("CLI"), 1, QString::fromUtf8("Álvaro d'Ávila")})
        || !executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"),
                    {30000, QStringLiteral("Diversos")})
        || !executa(db, QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_FAM, ART_PRC1) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("A1"), QStringLiteral("Artigo"), 30000, 12.5}))
        return false;
    if (versao >= 0 && !executa(db, QStringLiteral("INSERT INTO versao (numero) VALUES (?)"), {versao}))
        return false;
    return !tr || tr->confirma();
}

QSqlDatabase abreEmpresa(InstalacaoTeste& inst)
{
    ModMain::ctx().iCodEmpresa = kEmpresa;
    return inst.abreVazia(kBase, QString::fromLatin1(ModMain::kCnEmpresa));
}

// The administrator login of the test kind.
void defineLogin(ModBD::ActualizaBD& d)
{
    if (const auto s = testsupport::servidorMariaDB()) {
        d.setUtilizador(s->utilizador);
        d.setPassword(s->password);
    }
}

double versaoDe(QSqlDatabase db)
{
    return valor(db, QStringLiteral("SELECT numero FROM versao")).toDouble();
}

QStringList textos(const QList<ModBD::Instrucao>& l)
{
    QStringList r;
    for (const auto& i : l)
        r << i.sql;
    return r;
}

const ModBD::Passo& passo(int versao)
{
    for (const ModBD::Passo& p : ModBD::passosActualizacao())
        if (p.versao == versao)
            return p;
    qFatal("no step %d", versao);
}

// What each step changes, as the upgrade's table lists it: "+t.c" adds column c to table t,
// "*t" creates table t, "~t.c" gives column c its new type, "efeitos" fills the stock effects.
const QList<std::pair<int, QStringList>>& mudancasDaTabela()
{
    static const QList<std::pair<int, QStringList>> tabela = [] {
        QList<std::pair<int, QStringList>> r;
        const auto linha = [&](int v, const char* m) { r.append({v, QString::fromLatin1(m).split(QLatin1Char(' '))}); };
        linha(4, "+vrelter.ObsCCO +vrelmov.ObsCCO");
        linha(5, "*vrelperm");
        linha(6, "+vrelart.ART_PRCF");
        linha(7, "+vrelart.ART_DESA");
        linha(8, "+vrelfpc.FPC_CCusto +vrellinstk.nserie");
        linha(9, "*vreloper");
        linha(10, "+vrelcabstk.PerRet +vrelcabstk.ValRet");
        linha(11, "+vrelter.PRet +vrelart.TipoA +vrellinstk.Ret");
        linha(12, "~vrelfam.COD_FAMILIA ~vrelfpc.FPC_COD ~vrelart.ART_FAM ~vreldte.DTE_FAM");
        linha(13, "+vrelprmfac.vencimento");
        linha(14, "*dynatab *dynatoc +vrelprmstk.dynaon +vrelprmstk.dynasize");
        linha(15, "+vrelprmstk.dstipo +vrelprmstk.dsbase +vrelprmstk.dscat +vrelprmstk.dsscat");
        linha(16, "+vrelcabstk.dorsacab");
        linha(17, "+vrelart.pic *vrelgrupos +vrellinstk.tiva +vrelfam.grupo +vrelfam.pic");
        linha(18, "*gave +vrelart.art_abrev *reservas *taloes +vrelter.segcre +vrelter.ckobs");
        linha(19, "+vrelprmstk.fecho +vrelcabstk.dataent");
        linha(20, "+vrelart.dtconf");
        linha(21, "+vrelprmfac.a2 +vrelcabstk.matricula");
        linha(2007, "*excepcoes *vrelartc +vrelcabstk.datcria");
        linha(200704, "*prod *param +vrelprmstk.tipoprod");
        linha(200721, "+vreldocstk.doc_stkqtd +vreldocstk.doc_stkval +vreldocstk.doc_iva efeitos");
        linha(200731, "+vreldocstk.doc_preco +vrelart.art_prcm +vrelart.art_prcu");
        linha(200736, "+vrellinstk.Encomt_ls");
        linha(200740, "+vrelter.desactivado");
        linha(2010001, "+vrelter.AUTOFAC +vreliva.Tipo +vreliva.Regiao +vreliva.Codigo +vreliva.Descr "
                       "+vreliva.DataExp +vreliva.Valor");
        linha(2010012, "+vreldocstk.Doc_Prod +vrelart.Vidragem +vrelart.UniEmbala +vrellinstk.Cor "
                       "+vrellinstk.Tamanho +vrellinstk.Custo");
        linha(2010016, "+vrelart.Larg +vrelart.Compr");
        return r;
    }();
    return tabela;
}

// The named primary key of each table a step creates, with its columns ("gave" has none).
const QHash<QString, QString>& chavesDaTabela()
{
    static const QHash<QString, QString> r{
        {"vrelperm", "PK_CUDT (CodUtil, Doc, Tabela)"}, {"vreloper", "PK_Chave (Chave)"},
        {"dynatab", "PK_codtab (codtab, cod)"},        {"dynatoc", "PK_codt (codt)"},
        {"vrelgrupos", "PK_codgf (codgf)"},            {"gave", ""},
        {"reservas", "PK_tercod_linha (tercod, linha)"}, {"taloes", "PK_Talao (talao)"},
        {"excepcoes", "PK_excepcoes (chave)"},        {"vrelartc", "PK_vrelartc (codart, codartc)"},
        {"prod", "PK_Prod (tipodoc, nrdoc)"},          {"param", "PK_param (chave)"},
    };
    return r;
}

} // namespace

class TstActualizacao : public QObject {
    Q_OBJECT
private slots:
    void init() { ModMain::reiniciaContexto(); }

    // ---- Steps -----------------------------------------------------------------------------

    void passosEmOrdem()
    {
        const QList<int> esperadas{4,      5,      6,      7,      8,      9,      10,     11,      12,
                                   13,     14,     15,     16,     17,     18,     19,     20,      21,
                                   2007,   200704, 200721, 200731, 200736, 200740, 2010001, 2010012, 2010016};
        QList<int> versoes;
        for (const ModBD::Passo& p : ModBD::passosActualizacao())
            versoes << p.versao;
        QCOMPARE(versoes, esperadas);
        QCOMPARE(versoes.last(), Esquema::kVersaoActual);
        // Every object a step names is in the data model (the statements come from it).
        for (const ModBD::Passo& p : ModBD::passosActualizacao())
            for (const ModBD::Mudanca& m : p.mudancas) {
                const Esquema::Tabela* t = Esquema::tabela(m.tabela);
                QVERIFY2(t, qPrintable(m.tabela));
                if (!m.coluna.isEmpty())
                    QVERIFY2(t->campo(m.coluna), qPrintable(m.tabela + '.' + m.coluna));
            }
    }

    // What each step changes, as the upgrade's table lists it: "+t.c" adds column c to table t,
    // "*t" creates table t, "~t.c" gives column c its new type, "efeitos" fills the stock effects.
    // The step holds exactly these changes, and on a database of the older schema run step by
    // step, what it adds is absent before it and present after it: a column moved to another
    // step fails here even though the older schema is derived from the same model.
    void mudancasDosPassos_data()
    {
        QTest::addColumn<int>("versao");
        QTest::addColumn<QStringList>("mudancas");
        for (const auto& [versao, mudancas] : mudancasDaTabela())
            QTest::newRow(qPrintable(QString::number(versao))) << versao << mudancas;
    }
    void mudancasDosPassos()
    {
        QFETCH(int, versao);
        QFETCH(QStringList, mudancas);
        QStringList doPasso;
        for (const ModBD::Mudanca& m : passo(versao).mudancas) {
            using T = ModBD::Mudanca::Tipo;
            switch (m.tipo) {
            case T::CriaTabela: doPasso << QLatin1Char('*') + m.tabela; break;
            case T::AdicionaColuna: doPasso << QLatin1Char('+') + m.tabela + QLatin1Char('.') + m.coluna; break;
            case T::AlteraColuna: doPasso << QLatin1Char('~') + m.tabela + QLatin1Char('.') + m.coluna; break;
            case T::EfeitoStock: doPasso << QStringLiteral("efeitos"); break;
            }
        }
        QCOMPARE(doPasso, mudancas);

        // On SQLite, from the older schema: the steps below this one, then this one.
        InstalacaoTeste inst;
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, 0));
        const auto corre = [&](const ModBD::Passo& p) {
            for (const ModBD::Instrucao& i : ModBD::instrucoesPasso(TipoBD::SQLite, p))
                if (!executa(empresa, i.sql, i.valores))
                    return false;
            return true;
        };
        for (const ModBD::Passo& p : ModBD::passosActualizacao())
            if (p.versao < versao)
                QVERIFY2(corre(p), qPrintable(QString::number(p.versao)));
        const auto existe = [&](const QString& m) {
            const QString tabela = m.mid(1).section(QLatin1Char('.'), 0, 0);
            const QSqlRecord r = empresa.record(tabela);
            if (m.startsWith(QLatin1Char('*')))
                return !r.isEmpty();
            return r.contains(m.section(QLatin1Char('.'), 1));
        };
        for (const QString& m : std::as_const(mudancas))
            if (m.startsWith(QLatin1Char('*')) || m.startsWith(QLatin1Char('+')))
                QVERIFY2(!existe(m), qPrintable(m + QStringLiteral(" before its step")));
        QVERIFY(corre(passo(versao)));
        for (const QString& m : std::as_const(mudancas))
            if (m.startsWith(QLatin1Char('*')) || m.startsWith(QLatin1Char('+')))
                QVERIFY2(existe(m), qPrintable(m + QStringLiteral(" after its step")));
    }

    void passosDevidos_data()
    {
        QTest::addColumn<double>("versao");
        QTest::addColumn<int>("passos");
        QTest::addColumn<int>("primeiro");
        QTest::newRow("0") << 0.0 << 27 << 4;
        QTest::newRow("21") << 21.0 << 9 << 2007;
        QTest::newRow("100") << 100.0 << 9 << 2007;
        QTest::newRow("200725") << 200725.0 << 6 << 200731;
        QTest::newRow("2010012") << 2010012.0 << 1 << 2010016;
        QTest::newRow("2010016") << 2010016.0 << 0 << 0;
        QTest::newRow("acima") << 2020000.0 << 0 << 0;
    }
    void passosDevidos()
    {
        QFETCH(double, versao);
        QFETCH(int, passos);
        QFETCH(int, primeiro);
        const QList<int> r = ModBD::passosDevidos(versao);
        QCOMPARE(r.size(), passos);
        if (passos)
            QCOMPARE(r.first(), primeiro);
    }

    // SQL Server cannot be reached here: its statements are checked for what they must be,
    // step by step. Each statement is one of the forms below, in the server's own types, with
    // one bound value per placeholder. A step adds each of its columns in a statement of its
    // own and nothing else, creates its tables with the named keys of the upgrade's table,
    // retypes its columns with every key and index it dropped for that made again after, and
    // indexes only columns that exist by then.
    void instrucoesSQLServer()
    {
        const QString tipoSql = QStringLiteral(
            "(NVARCHAR\\(\\d+\\)|VARCHAR\\(\\d+\\)|DECIMAL\\(\\d+,\\d+\\)|NUMERIC(\\(\\d+,\\d+\\))?|FLOAT|INT|INTEGER|BIGINT|"
            "SMALLINT|DATETIME|SMALLDATETIME)( IDENTITY\\(1,1\\))?( COLLATE \\w+)?( NOT NULL)?");
        const QRegularExpression adiciona(QStringLiteral("^ALTER TABLE (\\w+) ADD (\\w+) ") + tipoSql + QLatin1Char('$'));
        const QRegularExpression altera(QStringLiteral("^ALTER TABLE (\\w+) ALTER COLUMN (\\w+) ") + tipoSql + QLatin1Char('$'));
        const QRegularExpression cria(QStringLiteral("^CREATE TABLE (\\w+) \\((.*)\\)$"));
        const QRegularExpression colunaCriada(QStringLiteral("^(\\w+) ") + tipoSql + QLatin1Char('$'));
        const QRegularExpression chaveCriada(QStringLiteral(", CONSTRAINT (\\w+) PRIMARY KEY \\(([\\w, ]+)\\)$"));
        const QRegularExpression indice(QStringLiteral("^CREATE (UNIQUE )?INDEX (\\w+) ON (\\w+) \\(([\\w, ]+)\\)$"));
        const QRegularExpression poeChave(QStringLiteral("^ALTER TABLE (\\w+) ADD CONSTRAINT (\\w+) PRIMARY KEY \\(([\\w, ]+)\\)$"));
        // A key made again with the type of third party when the table has it already.
        const QRegularExpression poeChaveSeTem(QStringLiteral(
            "^IF COL_LENGTH\\(\\?, \\?\\) IS NOT NULL ALTER TABLE (\\w+) ADD CONSTRAINT (\\w+) PRIMARY KEY \\([\\w, ]+\\) "
            "ELSE ALTER TABLE \\1 ADD CONSTRAINT \\2 PRIMARY KEY \\([\\w, ]+\\)$"));
        const QRegularExpression tiraChave(QStringLiteral("^DECLARE @pk sysname; .*ALTER TABLE (\\w+) DROP CONSTRAINT .*$"));
        const QRegularExpression tiraIndice(QStringLiteral("^IF EXISTS \\(.*\\) DROP INDEX (\\w+) ON (\\w+)$"));
        const QRegularExpression actualiza(QStringLiteral("^UPDATE (\\w+) SET \\w+ = \\?"));

        // The columns each table has before the first step, then as the steps add them.
        QHash<QString, QSet<QString>> existem;
        for (const Esquema::Tabela& t : ModBD::tabelasAnteriores())
            for (const Esquema::Campo& c : t.campos)
                existem[t.nome.toLower()] << c.nome.toLower();

        for (const auto& [versao, mudancas] : mudancasDaTabela()) {
            const QList<ModBD::Instrucao> l = ModBD::instrucoesPasso(TipoBD::SQLServer, passo(versao));
            const QString onde = QStringLiteral("step %1: ").arg(versao);
            QStringList adicionadas, criadas, alteradas;
            QStringList soltas;   // "t.index" or "t.PK" dropped and not yet made again
            int updates = 0;
            for (const ModBD::Instrucao& i : l) {
                const QString& sql = i.sql;
                QCOMPARE(sql.count(QLatin1Char('?')), i.valores.size());
                QRegularExpressionMatch m;
                if ((m = adiciona.match(sql)).hasMatch()) {
                    adicionadas << m.captured(1) + QLatin1Char('.') + m.captured(2);
                    existem[m.captured(1).toLower()] << m.captured(2).toLower();
                } else if ((m = cria.match(sql)).hasMatch()) {
                    const QString t = m.captured(1);
                    criadas << t;
                    QString colunas = m.captured(2);
                    QString chave;
                    if (const auto k = chaveCriada.match(colunas); k.hasMatch()) {
                        chave = k.captured(1) + QStringLiteral(" (") + k.captured(2) + QLatin1Char(')');
                        colunas.truncate(k.capturedStart());
                    }
                    // A table without a key of its own gets this program's row number as key.
                    const QString chaveRegisto =
                        QStringLiteral(", PRIMARY KEY (%1)").arg(QLatin1String(Esquema::kColunaRegisto));
                    if (chave.isEmpty() && colunas.endsWith(chaveRegisto)) {
                        QVERIFY2(ModBD::tabelasChaveRegisto().contains(t, Qt::CaseInsensitive), qPrintable(onde + t));
                        colunas.chop(chaveRegisto.size());
                    }
                    for (const QString& coluna : colunas.split(QStringLiteral(", "))) {
                        const auto c = colunaCriada.match(coluna);
                        QVERIFY2(c.hasMatch(), qPrintable(onde + coluna));
                        existem[t.toLower()] << c.captured(1).toLower();
                    }
                    QVERIFY2(chavesDaTabela().contains(t), qPrintable(onde + t));
                    QCOMPARE(chave, chavesDaTabela().value(t));
                } else if ((m = altera.match(sql)).hasMatch()) {
                    alteradas << m.captured(1) + QLatin1Char('.') + m.captured(2);
                } else if ((m = indice.match(sql)).hasMatch()) {
                    const QString t = m.captured(3).toLower();
                    for (const QString& c : m.captured(4).split(QStringLiteral(", ")))
                        QVERIFY2(existem.value(t).contains(c.toLower()), qPrintable(onde + sql));
                    soltas.removeAll(t + QLatin1Char('.') + m.captured(2));
                } else if ((m = tiraIndice.match(sql)).hasMatch()) {
                    soltas << m.captured(2).toLower() + QLatin1Char('.') + m.captured(1);
                } else if ((m = tiraChave.match(sql)).hasMatch()) {
                    soltas << m.captured(1).toLower() + QStringLiteral(".PK");
                } else if ((m = poeChave.match(sql)).hasMatch() || (m = poeChaveSeTem.match(sql)).hasMatch()) {
                    soltas.removeAll(m.captured(1).toLower() + QStringLiteral(".PK"));
                } else if ((m = actualiza.match(sql)).hasMatch()) {
                    ++updates;
                } else {
                    QFAIL(qPrintable(onde + QStringLiteral("unexpected statement: ") + sql));
                }
            }
            QStringList esperadas, esperadasCriadas, esperadasAlteradas;
            for (const QString& mud : mudancas) {
                if (mud.startsWith(QLatin1Char('+')))
                    esperadas << mud.mid(1);
                else if (mud.startsWith(QLatin1Char('*')))
                    esperadasCriadas << mud.mid(1);
                else if (mud.startsWith(QLatin1Char('~')))
                    esperadasAlteradas << mud.mid(1);
            }
            QCOMPARE(adicionadas, esperadas);
            QCOMPARE(criadas, esperadasCriadas);
            QCOMPARE(alteradas, esperadasAlteradas);
            QVERIFY2(soltas.isEmpty(), qPrintable(onde + soltas.join(QLatin1Char(' '))));
            // The six stock-effect updates, with their values bound (their effect is checked on
            // real databases below).
            QCOMPARE(updates, mudancas.contains(QStringLiteral("efeitos")) ? 6 : 0);
        }
        const ModBD::Instrucao v = ModBD::instrucaoVersao(200721);
        QCOMPARE(v.sql, QStringLiteral("UPDATE versao SET numero = ?"));
        QCOMPARE(v.valores, QVariantList{200721});
    }

    void instrucoesOutrosTipos()
    {
        // SQLite needs no type change; MySQL changes it in place.
        QVERIFY(ModBD::instrucoesPasso(TipoBD::SQLite, passo(12)).isEmpty());
        QCOMPARE(textos(ModBD::instrucoesPasso(TipoBD::MySQL, passo(12))).first(),
                 QStringLiteral("ALTER TABLE vrelfam MODIFY COLUMN COD_FAMILIA INT NOT NULL"));
        QCOMPARE(textos(ModBD::instrucoesPasso(TipoBD::SQLite, passo(2010001))).size(), 7);
    }

    void esquemaAnterior()
    {
        const auto anteriores = ModBD::tabelasAnteriores();
        const auto nome = [&](const char* t) -> const Esquema::Tabela* {
            for (const auto& x : anteriores)
                if (x.nome.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
                    return &x;
            return nullptr;
        };
        QVERIFY(!nome("vrelperm") && !nome("gave") && !nome("param"));
        QVERIFY(nome("vrelart") && !nome("vrelart")->campo(QStringLiteral("TipoA")));
        QVERIFY(nome("vrelart")->campo(QStringLiteral("ART_NOME")));
        for (const auto& i : nome("vrelart")->indices)
            QVERIFY(!i.colunas.contains(QStringLiteral("TipoA")));
        QCOMPARE(nome("vrelfam")->campo(QStringLiteral("COD_FAMILIA"))->tipo, Dialecto::TipoCampo::Pequeno);
        // Discounts and recurring fees named their third party by the code alone.
        QVERIFY(!nome("vreldte")->campo(QStringLiteral("DTE_TIPO")));
        QCOMPARE(nome("vreldte")->chave, (QStringList{"DTE_COD", "DTE_FAM", "DTE_ART"}));
        QVERIFY(!nome("vrelave")->campo(QStringLiteral("Ave_Tipoter")));
        QCOMPARE(nome("vrelave")->chave, QStringList{"Ave_Codter"});
        // The open items' covering index is the program's own: older databases lack it.
        for (const auto& i : nome("vrelmov")->indices)
            QVERIFY(i.nome != QLatin1String("ix_itensabertos"));
        // So are the index of the headers' save marks, that of a type's documents by date and
        // those of the headers' and movements' creation order.
        const QList<ModBD::IndicePrograma> programa = ModBD::indicesPrograma();
        QCOMPARE(programa.size(), 5);
        QCOMPARE(programa.first().tabela, QStringLiteral("vrelcabstk"));
        QCOMPARE(programa.first().indice.colunas, QStringList{QString::fromLatin1(Esquema::kMarcaGravacao)});
        QCOMPARE(programa.at(1).tabela, QStringLiteral("vrelcabstk"));
        QCOMPARE(programa.at(1).indice.colunas, (QStringList{"TIPO_DOC_S", "DATA_DOC_S"}));
        // No index of the model is on an expression, which every write of its table would pay
        // for: the lines by code upper-cased and date is retired.
        for (const Esquema::Tabela& t : Esquema::tabelasEmpresa())
            for (const Esquema::Indice& i : t.indices)
                for (const TipoBD k : {TipoBD::SQLite, TipoBD::MySQL, TipoBD::SQLServer})
                    QCOMPARE(Esquema::colunasIndice(k, i), i.colunas);
        const Esquema::Tabela* linhas = Esquema::tabela(QStringLiteral("vrellinstk"));
        for (const TipoBD k : {TipoBD::SQLite, TipoBD::MySQL})
            QVERIFY(!Esquema::ddlTabela(k, *linhas).join(' ').contains(QStringLiteral("ix_artmaiusdata")));
        const QList<ModBD::IndicePrograma> retirados = ModBD::indicesRetirados();
        QCOMPARE(retirados.size(), 1);
        QCOMPARE(retirados.first().tabela, QStringLiteral("vrellinstk"));
        QCOMPARE(ModBD::instrucaoRemoveIndiceRetirado(TipoBD::SQLite, retirados.first()).sql,
                 QStringLiteral("DROP INDEX IF EXISTS vrellinstk_ix_artmaiusdata"));
        QCOMPARE(programa.at(2).indice.colunas, QStringList{QString::fromLatin1(Esquema::kOrdemCabecalho)});
        QCOMPARE(programa.last().indice.colunas, QStringList{QString::fromLatin1(Esquema::kOrdemMovimento)});
        const ModBD::IndicePrograma& itens = programa.at(3);
        QCOMPARE(itens.tabela, QStringLiteral("vrelmov"));
        QCOMPARE(itens.indice.colunas, (QStringList{"MV_TIPO", "MV_COD", "MV_NCDL_AB", "MV_NDOC_AB",
                                                    "MV_DATA_AB", "MV_VAL"}));
        QCOMPARE(ModBD::instrucaoIndicePrograma(TipoBD::MySQL, itens).sql,
                 QStringLiteral("CREATE INDEX ix_itensabertos ON vrelmov (MV_TIPO, MV_COD, MV_NCDL_AB, MV_NDOC_AB, "
                                "MV_DATA_AB, MV_VAL)"));
        QCOMPARE(ModBD::instrucaoIndicePrograma(TipoBD::SQLite, itens).sql,
                 QStringLiteral("CREATE INDEX vrelmov_ix_itensabertos ON vrelmov (MV_TIPO, MV_COD, MV_NCDL_AB, "
                                "MV_NDOC_AB, MV_DATA_AB, MV_VAL)"));
    }

    // A company at the current version that lacks the covering index: opening it asks for the
    // upgrade, whose run makes the index (and a second run makes nothing); the company works
    // without it all the same.
    void indicePrograma_data() { testsupport::linhasTiposBD(); }
    void indicePrograma()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, false));
        QVERIFY(!*ModBD::faltaIndicePrograma(empresa));
        const TipoBD t = Dialecto::tipoDe(empresa);
        OVINTRA_EXECUTA(empresa, Dialecto::sqlRemoveIndiceSeExiste(t, QStringLiteral("vrelmov"),
                                                                   QStringLiteral("ix_itensabertos")).sql);
        const ResultadoDe<bool> falta = ModBD::faltaIndicePrograma(empresa);
        OVINTRA_VERIFICA(falta);
        QVERIFY(*falta);
        QVERIFY(Empresas::precisaActualizacao(empresa, Esquema::kVersaoActual));

        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, false));
        QVERIFY(d.passosExecutados().isEmpty());
        QCOMPARE(d.indicesProgramaFeitos(), QStringList{QStringLiteral("vrelmov.ix_itensabertos")});
        QVERIFY(!*ModBD::faltaIndicePrograma(empresa));
        QVERIFY(!Empresas::precisaActualizacao(empresa, Esquema::kVersaoActual));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, false));
        QVERIFY(d.indicesProgramaFeitos().isEmpty());
    }

    // A company of the last version on SQLite has the lines' index on the code upper-cased and
    // date, which every line written paid for: opening it asks for the upgrade, whose run drops
    // it (a second run drops nothing); the article statement reads its order from the index by
    // code and date all the same.
    void indiceRetirado()
    {
        InstalacaoTeste inst;
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, false));
        OVINTRA_EXECUTA(empresa, QStringLiteral("CREATE INDEX vrellinstk_ix_artmaiusdata ON vrellinstk (UPPER(CODART_LS), DATA_DOC_LS)"));
        const ResultadoDe<bool> falta = ModBD::faltaIndicePrograma(empresa);
        OVINTRA_VERIFICA(falta);
        QVERIFY(*falta);
        QVERIFY(Empresas::precisaActualizacao(empresa, Esquema::kVersaoActual));

        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, false));
        QVERIFY(d.passosExecutados().isEmpty());
        QCOMPARE(d.indicesRetiradosFeitos(), QStringList{QStringLiteral("vrellinstk.ix_artmaiusdata")});
        QVERIFY(d.indicesProgramaFeitos().isEmpty());
        QCOMPARE(valor(empresa, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'vrellinstk_ix_artmaiusdata'")).toInt(), 0);
        QCOMPARE(valor(empresa, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'vrellinstk_ix_artdata'")).toInt(), 1);
        QVERIFY(!*ModBD::faltaIndicePrograma(empresa));
        QVERIFY(!Empresas::precisaActualizacao(empresa, Esquema::kVersaoActual));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, false));
        QVERIFY(d.indicesRetiradosFeitos().isEmpty());
    }

    // The change counters of document headers and current-account movements are the program's
    // own: a company at the current version without them asks for the upgrade, whose run adds
    // them with 0 on every row already there (and a second run adds nothing). The statement on
    // the server kinds that are not tested here.
    void colunaPrograma_data() { testsupport::linhasTiposBD(); }
    void colunaPrograma()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, false));
        QVERIFY(!ModBD::faltaColunaPrograma(empresa));
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S) VALUES (1, 1, '7')"));
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_CDL, MV_DO, MV_VAL) VALUES (1, 1001, '7', 10)"));
        const TipoBD t = Dialecto::tipoDe(empresa);
        OVINTRA_EXECUTA(empresa, Dialecto::sqlRemoveColuna(t, QStringLiteral("vrelcabstk"), QStringLiteral("ALTERACOES_S")));
        OVINTRA_EXECUTA(empresa, Dialecto::sqlRemoveColuna(t, QStringLiteral("vrelmov"), QStringLiteral("MV_ALTERACOES")));
        QVERIFY(ModBD::faltaColunaPrograma(empresa));
        QVERIFY(Empresas::precisaActualizacao(empresa, Esquema::kVersaoActual));

        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, false));
        QVERIFY(d.passosExecutados().isEmpty());
        QCOMPARE(d.colunasProgramaFeitas(),
                 (QStringList{QStringLiteral("vrelcabstk.ALTERACOES_S"), QStringLiteral("vrelmov.MV_ALTERACOES")}));
        QVERIFY(!ModBD::faltaColunaPrograma(empresa));
        QVERIFY(!Empresas::precisaActualizacao(empresa, Esquema::kVersaoActual));
        QCOMPARE(valor(empresa, QStringLiteral("SELECT ALTERACOES_S FROM vrelcabstk")).toInt(), 0);
        QCOMPARE(valor(empresa, QStringLiteral("SELECT MV_ALTERACOES FROM vrelmov")).toInt(), 0);
        // New rows that name only their own older columns get 0 too.
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S) VALUES (2, 1, '8')"));
        QCOMPARE(valor(empresa, QStringLiteral("SELECT ALTERACOES_S FROM vrelcabstk WHERE CHAVE_CABECALHO = 2")).toInt(), 0);
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, false));
        QVERIFY(d.colunasProgramaFeitas().isEmpty());

        ModBD::ColunaPrograma cabecalho;
        for (const ModBD::ColunaPrograma& c : ModBD::colunasPrograma())
            if (c.tabela == QLatin1String("vrelcabstk") && c.campo.nome == QLatin1String("ALTERACOES_S"))
                cabecalho = c;
        // The counters (headers, movements, recurring fees, the closing date's period), the
        // headers' save mark and earlier marks, the headers' and movements' creation order, the
        // lines' VAT exemption reason and the currencies' rates by date.
        QCOMPARE(ModBD::colunasPrograma().size(), 10);
        QCOMPARE(ModBD::instrucaoColunaPrograma(TipoBD::SQLServer, cabecalho).sql,
                 QStringLiteral("ALTER TABLE vrelcabstk ADD ALTERACOES_S INT NOT NULL DEFAULT 0"));
        QCOMPARE(ModBD::instrucaoColunaPrograma(TipoBD::MySQL, cabecalho).sql,
                 QStringLiteral("ALTER TABLE vrelcabstk ADD COLUMN ALTERACOES_S INT NOT NULL DEFAULT 0"));
    }

    // The VAT exemption reason a line was issued with is the program's own too: an older
    // company's lines get the column from the upgrade, holding Null (no reason kept: the tax
    // audit file takes their cards', as it did), and a line saved afterwards stores its reason.
    void motivoIsencaoLinha_data() { testsupport::linhasTiposBD(); }
    void motivoIsencaoLinha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, false));
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, IVA_LS) VALUES (1, 1, 0)"));
        const QString coluna = QString::fromLatin1(Esquema::kMotivoIsencaoLinha);
        OVINTRA_EXECUTA(empresa, Dialecto::sqlRemoveColuna(Dialecto::tipoDe(empresa), QStringLiteral("vrellinstk"), coluna));
        QVERIFY(ModBD::faltaColunaPrograma(empresa));
        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, false));
        QCOMPARE(d.colunasProgramaFeitas(), QStringList{QStringLiteral("vrellinstk.") + coluna});
        QVERIFY(!ModBD::faltaColunaPrograma(empresa));
        QVERIFY(valor(empresa, QStringLiteral("SELECT %1 FROM vrellinstk").arg(coluna)).isNull());
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, IVA_LS, %1) VALUES (1, 2, 0, ?)").arg(coluna),
                        {QStringLiteral("Isento")});
        QCOMPARE(valor(empresa, QStringLiteral("SELECT %1 FROM vrellinstk WHERE CAB_LINHA = 2").arg(coluna)).toString(),
                 QStringLiteral("Isento"));
    }

    // The creation order of headers and movements is the program's own: an older company gets
    // it from the upgrade, its rows numbered in the order they were most likely entered (with
    // number keys the key's; with GUID keys, whose order says nothing, the date, then the
    // creation time a writer stored, then the type and number; a movement that settles after the
    // items of its day), and every row stored afterwards through the program's insert numbered
    // after them. Both kinds, both key forms.
    void ordemCriacao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const char* t : {"sqlite", "mariadb"})
            for (const bool g : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(t), g ? QStringLiteral("guid")
                                                                                             : QStringLiteral("números"))))
                    << QString::fromLatin1(t) << g;
    }
    void ordemCriacao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, guid));
        const TipoBD t = Dialecto::tipoDe(empresa);
        // Keys that sort against the order the rows were entered in: with GUID keys the last one
        // entered sorts first.
        const auto chave = [guid](int n, const char* g) { return guid ? QVariant(QString::fromLatin1(g)) : QVariant(n); };
        const QVariant k1 = chave(1, "{C0000000-0000-0000-0000-000000000000}");
        const QVariant k2 = chave(2, "{B0000000-0000-0000-0000-000000000000}");
        const QVariant k3 = chave(3, "{A0000000-0000-0000-0000-000000000000}");
        const QVariant semHora(QMetaType::fromType<QDateTime>());
        // Entered in this order: k1 and k2 on 5 March (k2 an hour later), k3 on 6 March with no time.
        for (const auto& [k, data, hora, numero] :
             {std::tuple{k3, QDate(2024, 3, 6), semHora, QStringLiteral("10")},
              std::tuple{k2, QDate(2024, 3, 5), QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 0))), QStringLiteral("9")},
              std::tuple{k1, QDate(2024, 3, 5), QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 0))), QStringLiteral("8")}})
            OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S, "
                                                    "datcria) VALUES (?, ?, 1, ?, ?)"),
                            {k, data, numero, hora});
        // An invoice's posting and, on the same day, the receipt that settles it (entered after it).
        const QVariant m1 = chave(1, "{F0000000-0000-0000-0000-000000000000}");
        const QVariant m2 = chave(2, "{E0000000-0000-0000-0000-000000000000}");
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_DATA, MV_CDL, MV_DO, MV_NCDL_AB, MV_NDOC_AB, "
                                                "MV_VAL) VALUES (?, ?, 1, 'R1', 1001, 'F1', 10)"),
                        {m2, QDate(2024, 3, 5)});
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_DATA, MV_CDL, MV_DO, MV_VAL) "
                                                "VALUES (?, ?, 1001, 'F1', 10)"),
                        {m1, QDate(2024, 3, 5)});
        // An older company: without the columns (nor, on SQLite, their indexes).
        for (const auto& [tabela, coluna] : {std::pair{QStringLiteral("vrelcabstk"), QString::fromLatin1(Esquema::kOrdemCabecalho)},
                                             std::pair{QStringLiteral("vrelmov"), QString::fromLatin1(Esquema::kOrdemMovimento)}}) {
            if (t == TipoBD::SQLite)
                OVINTRA_EXECUTA(empresa, QStringLiteral("DROP INDEX %1_ix_ordem").arg(tabela));
            OVINTRA_EXECUTA(empresa, Dialecto::sqlRemoveColuna(t, tabela, coluna));
        }
        QVERIFY(ModBD::faltaColunaPrograma(empresa));

        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, !guid));   // the form is read from the tables
        QCOMPARE(d.colunasProgramaFeitas(), (QStringList{QStringLiteral("vrelcabstk.ORDEM_S"), QStringLiteral("vrelmov.MV_ORDEM")}));
        const auto ordem = [&](const QString& sql, const QVariant& k) { return valor(empresa, sql, {k}).toLongLong(); };
        const QString cab = QStringLiteral("SELECT ORDEM_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?");
        QCOMPARE(ordem(cab, k1), 1LL);
        QCOMPARE(ordem(cab, k2), 2LL);
        QCOMPARE(ordem(cab, k3), 3LL);
        const QString mov = QStringLiteral("SELECT MV_ORDEM FROM vrelmov WHERE MV_NR = ?");
        QCOMPARE(ordem(mov, m1), 1LL);
        QCOMPARE(ordem(mov, m2), 2LL);
        // From now on each new row stored through the program's insert is numbered after every other.
        const QVariant k4 = chave(4, "{00000000-0000-0000-0000-000000000000}");
        OVINTRA_VERIFICA(Regras::insereCabecalho(empresa, {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("DATA_DOC_S"),
                                                           QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S")},
                                                 {k4, QDate(2024, 3, 1), 1, QStringLiteral("11")}));
        QCOMPARE(ordem(cab, k4), 4LL);
        const QVariant m3 = chave(3, "{00000000-0000-0000-0000-000000000000}");
        OVINTRA_EXECUTA(empresa, Regras::sqlInsereOrdenado(t, QStringLiteral("vrelmov"), QStringLiteral("MV_NR, MV_DATA, MV_CDL, MV_DO, MV_VAL"),
                                                           QStringLiteral("?, ?, 1001, 'F2', 10")),
                        {m3, QDate(2024, 3, 1)});
        QCOMPARE(ordem(mov, m3), 3LL);
        QVERIFY(!ModBD::faltaColunaPrograma(empresa));
        QVERIFY(!*ModBD::faltaIndicePrograma(empresa));
    }

    // Outside test: an upgrade stopped after the creation-order column was added, before it was
    // given its numbering (on MySQL each DDL statement commits by itself: the column is added
    // empty, filled, and only then made the table's AUTO_INCREMENT). The column is there, so no
    // run finds it missing; a header stored afterwards must still be numbered after every other,
    // never stored without an order. With indiceFeito, an upgrade of the version before this one
    // ran in between: it found the column there and made the program's index it lacked
    // (ix_ordem), and a header was stored without an order; the upgrade must still finish the
    // column (not report success and leave it unfinished, every save then refused).
    void ordemCriacaoInterrompida_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("indiceFeito");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            QTest::newRow(qPrintable(t)) << t << false;
            QTest::newRow(qPrintable(t + QString::fromUtf8(": índice feito por uma actualização anterior"))) << t << true;
        }
    }
    void ordemCriacaoInterrompida()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, indiceFeito);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, false));
        const TipoBD t = Dialecto::tipoDe(empresa);
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S) "
                                                "VALUES (1, ?, 1, '7')"),
                        {QDate(2024, 3, 1)});
        const QString coluna = QString::fromLatin1(Esquema::kOrdemCabecalho);
        if (t == TipoBD::SQLite)
            OVINTRA_EXECUTA(empresa, QStringLiteral("DROP INDEX vrelcabstk_ix_ordem"));
        OVINTRA_EXECUTA(empresa, Dialecto::sqlRemoveColuna(t, QStringLiteral("vrelcabstk"), coluna));
        // The upgrade's first statement alone: the column added empty.
        const QList<Dialecto::Comando> passos = Dialecto::sqlAdicionaOrdemCriacao(
            t, QStringLiteral("vrelcabstk"), coluna, QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("CHAVE_CABECALHO"),
            QStringLiteral("ix_ordem"));
        QVERIFY(!passos.isEmpty());
        OVINTRA_EXECUTA(empresa, passos.first().sql);
        QList<int> antigas{1};
        if (indiceFeito) {
            // The older upgrade's run: the program's index it found missing, made on the column as it stood.
            OVINTRA_EXECUTA(empresa, Dialecto::sqlCriaIndice(t, QStringLiteral("vrelcabstk"), QStringLiteral("ix_ordem"), {coluna}));
            // A header the older build stored meanwhile, with no order.
            OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S) "
                                                    "VALUES (2, ?, 1, '8')"),
                            {QDate(2024, 3, 2)});
            antigas << 2;
        }

        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, false));
        QVERIFY2(!ModBD::faltaColunaPrograma(empresa), "the upgrade succeeded and left the creation order unfinished");
        OVINTRA_VERIFICA(Regras::insereCabecalho(empresa, {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("DATA_DOC_S"),
                                                           QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S")},
                                                 {3, QDate(2024, 3, 3), 1, QStringLiteral("9")}));
        const auto ordem = [&](int k) {
            return valor(empresa, QStringLiteral("SELECT %1 FROM vrelcabstk WHERE CHAVE_CABECALHO = %2").arg(coluna).arg(k));
        };
        const QVariant nova = ordem(3);
        QVERIFY2(!nova.isNull(), "a header stored after the interrupted upgrade has no creation order");
        for (int k : antigas) {
            const QVariant antiga = ordem(k);
            QVERIFY2((t != TipoBD::MySQL && antiga.isNull()) || (!antiga.isNull() && nova.toLongLong() > antiga.toLongLong()),
                     qPrintable(QStringLiteral("%1: %2 / %3").arg(k).arg(antiga.toString(), nova.toString())));
        }
    }

    // Outside test: on MariaDB the creation order is added in three statements, each committed
    // alone (the column added empty, its rows numbered, then made the table's numbering with its
    // index); an upgrade may stop after the first or the second. An older build may then have made
    // the program's index on the half-added column, and stored a header and a movement without an
    // order. The next upgrade finishes both columns on either key form, and a header and a
    // movement stored through the program afterwards are numbered after every other.
    void ordemCriacaoInterrompidaPassos_data()
    {
        QTest::addColumn<int>("feitos");
        QTest::addColumn<bool>("indiceFeito");
        QTest::addColumn<bool>("guid");
        for (int feitos : {1, 2})
            for (bool indice : {false, true})
                for (bool g : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1 passo(s)%2/%3")
                                                 .arg(feitos)
                                                 .arg(indice ? QString::fromUtf8(", índice feito") : QString(),
                                                      g ? QStringLiteral("guid") : QString::fromUtf8("números"))))
                        << feitos << indice << g;
    }
    void ordemCriacaoInterrompidaPassos()
    {
        QFETCH(int, feitos);
        QFETCH(bool, indiceFeito);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        InstalacaoTeste inst(QStringLiteral("mariadb"));
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, guid));
        const TipoBD t = Dialecto::tipoDe(empresa);
        const auto chave = [guid](int n, const char* g) { return guid ? QVariant(QString::fromLatin1(g)) : QVariant(n); };
        const QVariant k1 = chave(1, "{C0000000-0000-0000-0000-000000000000}");
        const QVariant k2 = chave(2, "{B0000000-0000-0000-0000-000000000000}");
        const QVariant k3 = chave(3, "{A0000000-0000-0000-0000-000000000000}");
        const QVariant m1 = chave(1, "{F0000000-0000-0000-0000-000000000000}");
        const QVariant m2 = chave(2, "{E0000000-0000-0000-0000-000000000000}");
        const QVariant m3 = chave(3, "{D0000000-0000-0000-0000-000000000000}");
        const auto cabecalho = [&](const QVariant& k, int dia, const QString& numero) {
            return Regras::insereCabecalho(empresa, {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("DATA_DOC_S"),
                                                     QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S")},
                                           {k, QDate(2024, 3, dia), 1, numero});
        };
        OVINTRA_VERIFICA(cabecalho(k1, 1, QStringLiteral("7")));
        OVINTRA_EXECUTA(empresa, Regras::sqlInsereOrdenado(t, QStringLiteral("vrelmov"), QStringLiteral("MV_NR, MV_DATA, MV_CDL, MV_DO, MV_VAL"),
                                                           QStringLiteral("?, ?, 1001, 'F1', 10")),
                        {m1, QDate(2024, 3, 1)});
        const QList<std::tuple<QString, QString, QString>> colunas{
            {QStringLiteral("vrelcabstk"), QString::fromLatin1(Esquema::kOrdemCabecalho), QStringLiteral("CHAVE_CABECALHO")},
            {QStringLiteral("vrelmov"), QString::fromLatin1(Esquema::kOrdemMovimento), QStringLiteral("MV_NR")}};
        for (const auto& [tabela, coluna, k] : colunas) {
            OVINTRA_EXECUTA(empresa, Dialecto::sqlRemoveColuna(t, tabela, coluna));
            const QList<Dialecto::Comando> passos = Dialecto::sqlAdicionaOrdemCriacao(
                t, tabela, coluna, k, ModBD::ordemInicial(tabela, guid), QStringLiteral("ix_ordem"));
            QCOMPARE(passos.size(), 3);
            for (int i = 0; i < feitos; ++i)
                OVINTRA_EXECUTA(empresa, passos.at(i).sql, passos.at(i).valores);
            if (indiceFeito)
                OVINTRA_EXECUTA(empresa, Dialecto::sqlCriaIndice(t, tabela, QStringLiteral("ix_ordem"), {coluna}));
        }
        // What an older build stored meanwhile, with no order.
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S) "
                                                "VALUES (?, ?, 1, '8')"),
                        {k2, QDate(2024, 3, 2)});
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_DATA, MV_CDL, MV_DO, MV_VAL) "
                                                "VALUES (?, ?, 1001, 'F2', 10)"),
                        {m2, QDate(2024, 3, 2)});
        QVERIFY(ModBD::faltaColunaPrograma(empresa));

        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, !guid));
        QVERIFY2(!ModBD::faltaColunaPrograma(empresa), "the upgrade succeeded and left a creation order unfinished");
        QVERIFY(!*ModBD::faltaIndicePrograma(empresa));
        OVINTRA_VERIFICA(cabecalho(k3, 3, QStringLiteral("9")));
        OVINTRA_EXECUTA(empresa, Regras::sqlInsereOrdenado(t, QStringLiteral("vrelmov"), QStringLiteral("MV_NR, MV_DATA, MV_CDL, MV_DO, MV_VAL"),
                                                           QStringLiteral("?, ?, 1001, 'F3', 10")),
                        {m3, QDate(2024, 3, 3)});
        const auto ordem = [&](const QString& sql, const QVariant& k) { return valor(empresa, sql, {k}); };
        const QString cab = QStringLiteral("SELECT ORDEM_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?");
        const QString mov = QStringLiteral("SELECT MV_ORDEM FROM vrelmov WHERE MV_NR = ?");
        for (const auto& [sql, ks] : {std::pair{cab, QVariantList{k1, k2, k3}}, std::pair{mov, QVariantList{m1, m2, m3}}}) {
            QList<qint64> n;
            for (const QVariant& k : ks) {
                const QVariant v = ordem(sql, k);
                QVERIFY2(!v.isNull(), qPrintable(sql + QStringLiteral(": ") + k.toString()));
                n << v.toLongLong();
            }
            QVERIFY2(n.at(0) < n.at(1) && n.at(1) < n.at(2),
                     qPrintable(QStringLiteral("%1: %2 %3 %4").arg(sql).arg(n.at(0)).arg(n.at(1)).arg(n.at(2))));
        }
    }

    // Older versions numbered the creation order on SQLite with a trigger on each of the two
    // tables, which made every insert of a header or a movement a statement of several writes: a
    // new company has none, one that still has them asks for the upgrade, whose run drops them
    // (a second run finds nothing to do), and the rows stored afterwards are numbered by the
    // insert. The servers never had them.
    void gatilhosRetirados_data() { testsupport::linhasTiposBD(); }
    void gatilhosRetirados()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, false));
        const bool sqlite = Dialecto::tipoDe(empresa) == TipoBD::SQLite;
        const QStringList colunas{QStringLiteral("vrelcabstk.ORDEM_S"), QStringLiteral("vrelmov.MV_ORDEM")};
        const auto gatilhos = [&] {
            return sqlite ? valor(empresa, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'")).toInt() : 0;
        };
        QCOMPARE(gatilhos(), 0);
        QVERIFY(!*ModBD::temGatilhoRetirado(empresa));
        if (sqlite)
            for (const QString& c : colunas) {
                const QStringList tc = c.split(QLatin1Char('.'));
                OVINTRA_EXECUTA(empresa, QStringLiteral("CREATE TRIGGER %1_%2 AFTER INSERT ON %1 FOR EACH ROW WHEN NEW.%2 IS NULL "
                                                        "BEGIN UPDATE %1 SET %2 = (SELECT COALESCE(MAX(%2), 0) + 1 FROM %1) "
                                                        "WHERE rowid = NEW.rowid; END")
                                            .arg(tc.at(0), tc.at(1)));
            }
        QCOMPARE(*ModBD::temGatilhoRetirado(empresa), sqlite);
        QCOMPARE(Empresas::precisaActualizacao(empresa, Esquema::kVersaoActual), sqlite);

        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, false));
        QCOMPARE(d.gatilhosRetiradosFeitos(), sqlite ? colunas : QStringList());
        QCOMPARE(gatilhos(), 0);
        QVERIFY(!Empresas::precisaActualizacao(empresa, Esquema::kVersaoActual));
        OVINTRA_VERIFICA(d.executa(Esquema::kVersaoActual, false));
        QVERIFY(d.gatilhosRetiradosFeitos().isEmpty());
        for (int k = 1; k <= 2; ++k)
            OVINTRA_VERIFICA(Regras::insereCabecalho(empresa, {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"),
                                                               QStringLiteral("NRDOC_S")},
                                                     {k, 1, QString::number(k)}));
        QCOMPARE(valor(empresa, QStringLiteral("SELECT ORDEM_S FROM vrelcabstk WHERE CHAVE_CABECALHO = 2")).toLongLong(), 2LL);
    }

    // The statements that give an older table its type of third party, as text on SQL Server,
    // and the retyping of a key column before that type exists.
    void instrucoesTipoTerceiro()
    {
        QCOMPARE(ModBD::tipoTerceiroPorDefeito(), QStringLiteral("CLI"));
        const ModBD::TipoTerceiro& dte = ModBD::tabelasTipoTerceiro().first();
        QCOMPARE(dte.tabela, QStringLiteral("vreldte"));
        const auto s = ModBD::instrucoesTipoTerceiro(TipoBD::SQLServer, dte);
        QCOMPARE(textos(s), (QStringList{
            QStringLiteral("ALTER TABLE vreldte ADD DTE_TIPO NVARCHAR(3)"),
            QStringLiteral("UPDATE vreldte SET DTE_TIPO = CASE WHEN (SELECT COUNT(*) FROM vrelter WHERE vrelter.CODTER "
                           "= vreldte.DTE_COD) = 1 THEN (SELECT MAX(vrelter.TIPOTER) FROM vrelter WHERE vrelter.CODTER "
                           "= vreldte.DTE_COD) ELSE ? END WHERE DTE_TIPO IS NULL"),
            s[2].sql,
            QStringLiteral("ALTER TABLE vreldte ALTER COLUMN DTE_TIPO NVARCHAR(3) NOT NULL"),
            QStringLiteral("ALTER TABLE vreldte ADD CONSTRAINT PK_vreldte PRIMARY KEY (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART)")}));
        QCOMPARE(s[1].valores, QVariantList{"CLI"});
        QVERIFY(!s[1].ddl);
        QVERIFY2(s[2].sql.startsWith(QLatin1String("DECLARE @pk")) && s[2].sql.contains(QLatin1String("vreldte DROP CONSTRAINT")),
                 qPrintable(s[2].sql));
        QCOMPARE(s[2].valores, QVariantList{"vreldte"});
        // MySQL swaps the key in one statement, and drops none that is not there.
        QCOMPARE(ModBD::instrucoesTipoTerceiro(TipoBD::MySQL, ModBD::tabelasTipoTerceiro().last()).last().sql,
                 QStringLiteral("ALTER TABLE vrelave MODIFY COLUMN Ave_Tipoter VARCHAR(3) NOT NULL, DROP PRIMARY KEY, "
                                "ADD PRIMARY KEY (Ave_Tipoter, Ave_Codter)"));
        QVERIFY(!ModBD::instrucoesTipoTerceiro(TipoBD::MySQL, dte, false).last().sql.contains(QLatin1String("DROP")));
        // Step 12 retypes DTE_FAM, in the key, before the type exists: the key it comes back
        // with is the one the table has then.
        const auto p12 = ModBD::instrucoesPasso(TipoBD::SQLServer, passo(12));
        const auto chave = std::find_if(p12.cbegin(), p12.cend(), [](const ModBD::Instrucao& i) {
            return i.sql.contains(QLatin1String("vreldte ADD CONSTRAINT"));
        });
        QVERIFY(chave != p12.cend());
        QCOMPARE(chave->sql, QStringLiteral("IF COL_LENGTH(?, ?) IS NOT NULL ALTER TABLE vreldte ADD CONSTRAINT PK_vreldte "
                                            "PRIMARY KEY (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART) ELSE ALTER TABLE vreldte "
                                            "ADD CONSTRAINT PK_vreldte PRIMARY KEY (DTE_COD, DTE_FAM, DTE_ART)"));
        QCOMPARE(chave->valores, (QVariantList{"vreldte", "DTE_TIPO"}));
    }

    // ---- Driver on real databases ----------------------------------------------------------

    // An older database is raised to a schema identical to a fresh one, and its rows survive
    // with the values the steps set; a second run changes nothing.
    void actualizaIgualANova_data() { testsupport::linhasTiposBD(); }
    void actualizaIgualANova()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, -1));
        QCOMPARE(*ModBD::leVersaoEmpresa(empresa), 0.0);
        QCOMPARE(valor(empresa, QStringLiteral("SELECT COUNT(*) FROM versao")).toInt(), 1);

        ModBD::ActualizaBD d;
        defineLogin(d);
        // The run tells its progress before each step and pass, and its end.
        QList<std::tuple<int, int, QString>> avanco;
        d.defineAvanco([&](int feitos, int total, const QString& texto) { avanco.append({feitos, total, texto}); });
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(0, false));
        QCOMPARE(d.passosExecutados().size(), 27);
        QCOMPARE(d.passosExecutados().last(), 2010016);
        QCOMPARE(avanco.size(), 27 + 9 + 1);
        for (int i = 0; i < avanco.size(); ++i) {
            QCOMPARE(std::get<0>(avanco.at(i)), i);
            QCOMPARE(std::get<1>(avanco.at(i)), 27 + 9);
            QVERIFY(!std::get<2>(avanco.at(i)).isEmpty());
        }
        QCOMPARE(std::get<2>(avanco.first()), QString::fromUtf8("A actualizar para a versão 4"));
        QCOMPARE(std::get<2>(avanco.last()), QString::fromUtf8("Actualização concluída."));
        // On MariaDB a creation order's index comes with its column, which it numbers.
        QStringList feitos{QStringLiteral("vrelcabstk.ix_gravacao"), QStringLiteral("vrelcabstk.ix_tipodata")};
        if (Dialecto::tipoDe(empresa) == TipoBD::SQLite)
            feitos << QStringLiteral("vrelcabstk.ix_ordem");
        feitos << QStringLiteral("vrelmov.ix_itensabertos");
        if (Dialecto::tipoDe(empresa) == TipoBD::SQLite)
            feitos << QStringLiteral("vrelmov.ix_ordem");
        QCOMPARE(d.indicesProgramaFeitos(), feitos);
        QCOMPARE(versaoDe(empresa), 2010016.0);
        // The planner has figures for the upgraded tables.
        if (Dialecto::tipoDe(empresa) == TipoBD::SQLite)
            QCOMPARE(valor(empresa, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'")).toInt(), 1);

        QSqlDatabase nova = inst.abreVazia(QStringLiteral("teste_nova"), QStringLiteral("nova"));
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(nova, false));
        const auto formaNova = formaDe(nova);
        const auto formaActualizada = formaDe(empresa);
        QVERIFY(formaNova.size() > 40);
        QVERIFY2(formaNova == formaActualizada, qPrintable(diferencas(formaNova, formaActualizada)));

        // The rows, with the stock effects that step 200721 gave the document types.
        for (const TipoDoc& t : tiposDoc()) {
            auto q = testsupport::consulta(empresa,
                                           QStringLiteral("SELECT doc_stkqtd, doc_stkval, DOC_NOME FROM vreldocstk WHERE DOC_COD = ?"),
                                           {t.cod});
            OVINTRA_VERIFICA(q);
            QVERIFY(q->next());
            QCOMPARE(q->value(2).toString(), QStringLiteral("Tipo %1").arg(t.cod));
            QCOMPARE(q->value(0).isNull(), !t.efeitoQtd.isValid());
            QCOMPARE(q->value(1).isNull(), !t.efeitoVal.isValid());
            if (t.efeitoQtd.isValid())
                QCOMPARE(q->value(0).toInt(), t.efeitoQtd.toInt());
            if (t.efeitoVal.isValid())
                QCOMPARE(q->value(1).toInt(), t.efeitoVal.toInt());
        }
        QCOMPARE(valor(empresa, QStringLiteral("SELECT NOMETER FROM vrelter WHERE CODTER = 1")).toString(),
                 QString::fromUtf8("Álvaro d'Ávila"));
        QVERIFY(valor(empresa, QStringLiteral("SELECT ObsCCO FROM vrelter WHERE CODTER = 1")).isNull());
        QCOMPARE(valor(empresa, QStringLiteral("SELECT ART_FAM FROM vrelart WHERE ART_COD = 'A1'")).toInt(), 30000);
        QCOMPARE(valor(empresa, QStringLiteral("SELECT ART_PRC1 FROM vrelart WHERE ART_COD = 'A1'")).toDouble(), 12.5);

        // Again, from the stored version: nothing to do.
        QVERIFY(d.executa(*ModBD::leVersaoEmpresa(empresa), false));
        QVERIFY(d.passosExecutados().isEmpty());
        // And every step once more: what exists counts as done, and nothing changes.
        OVINTRA_VERIFICA(d.executa(0, false));
        QCOMPARE(d.passosExecutados().size(), 27);
        QVERIFY(d.indicesProgramaFeitos().isEmpty());
        QVERIFY2(formaDe(empresa) == formaNova, qPrintable(diferencas(formaNova, formaDe(empresa))));
        QCOMPARE(valor(empresa, QStringLiteral("SELECT COUNT(*) FROM vreldocstk")).toInt(), int(tiposDoc().size()));
        QCOMPARE(valor(empresa, QStringLiteral("SELECT COUNT(*) FROM versao")).toInt(), 1);
        QCOMPARE(versaoDe(empresa), 2010016.0);
    }

    // An older database whose discounts and fees name the third party by code alone: after the
    // steps, the run adds the type, from the one third party with the code or else the
    // customers', and keys the tables by it, so that a supplier's rows no longer clash with a
    // customer's.
    void tipoTerceiro_data() { testsupport::linhasTiposBD(); }
    void tipoTerceiro()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, 0));
        const TipoBD t = Dialecto::tipoDe(empresa);
        // Code 1: a customer (from the fixture) and a supplier; code 2: a supplier only;
        // code 3: no third party. A column the model does not know keeps its values.
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER) VALUES (?, ?, ?)"),
                        {QStringLiteral("FOR"), 1, QStringLiteral("Fornecedor 1")});
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER) VALUES (?, ?, ?)"),
                        {QStringLiteral("FOR"), 2, QStringLiteral("Fornecedor 2")});
        OVINTRA_EXECUTA(empresa, QStringLiteral("ALTER TABLE vreldte ADD DTE_NOTA ")
                                     + Dialecto::tipoColuna(t, Dialecto::TipoCampo::Texto, 20));
        for (int cod : {1, 2, 3}) {
            OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vreldte (DTE_COD, DTE_FAM, DTE_ART, DTE_TERD1, DTE_PRECO, "
                                                    "DTE_NOTA) VALUES (?, ?, ?, ?, ?, ?)"),
                            {cod, 0, QStringLiteral("A1"), QStringLiteral("D1"), 1.5 * cod, QStringLiteral("nota %1").arg(cod)});
            OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelave (Ave_Codter, Ave_Tipo, Ave_Dia, Ave_Valor) "
                                                    "VALUES (?, ?, ?, ?)"),
                            {cod, 3, 10 + cod, 100.0 * cod});
        }
        QVERIFY(ModBD::faltaTipoTerceiro(empresa));

        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(*ModBD::leVersaoEmpresa(empresa), false));
        QCOMPARE(d.passosExecutados().size(), 27);
        QCOMPARE(d.tabelasTipoTerceiroFeitas(), (QStringList{"vreldte", "vrelave"}));
        QVERIFY(!ModBD::faltaTipoTerceiro(empresa));

        const QStringList esperados{QStringLiteral("CLI"), QStringLiteral("FOR"), QStringLiteral("CLI")};
        for (int cod : {1, 2, 3}) {
            auto q = testsupport::consulta(empresa,
                                           QStringLiteral("SELECT DTE_TIPO, DTE_TERD1, DTE_PRECO, DTE_NOTA FROM vreldte "
                                                          "WHERE DTE_COD = ?"),
                                           {cod});
            OVINTRA_VERIFICA(q);
            QVERIFY(q->next());
            QCOMPARE(q->value(0).toString(), esperados[cod - 1]);
            QCOMPARE(q->value(1).toString(), QStringLiteral("D1"));
            QCOMPARE(q->value(2).toDouble(), 1.5 * cod);
            QCOMPARE(q->value(3).toString(), QStringLiteral("nota %1").arg(cod));
            QVERIFY(!q->next());
            q = testsupport::consulta(empresa,
                                      QStringLiteral("SELECT Ave_Tipoter, Ave_Dia, Ave_Valor FROM vrelave WHERE Ave_Codter = ?"),
                                      {cod});
            OVINTRA_VERIFICA(q);
            QVERIFY(q->next());
            QCOMPARE(q->value(0).toString(), esperados[cod - 1]);
            QCOMPARE(q->value(1).toInt(), 10 + cod);
            QCOMPARE(q->value(2).toDouble(), 100.0 * cod);
        }

        // The tables now have the shape of a fresh database's (but for the unknown column).
        QSqlDatabase nova = inst.abreVazia(QStringLiteral("teste_nova"), QStringLiteral("nova"));
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(nova, false));
        const auto formaNova = formaDe(nova);
        auto formaActualizada = formaDe(empresa);
        QVERIFY(formaActualizada[QStringLiteral("vreldte")].colunas.remove(QStringLiteral("dte_nota")) == 1);
        for (const char* nome : {"vreldte", "vrelave"}) {
            const QString tabela = QLatin1String(nome);
            QVERIFY2(formaNova[tabela] == formaActualizada[tabela],
                     qPrintable(diferencas({{tabela, formaNova[tabela]}}, {{tabela, formaActualizada[tabela]}})));
        }

        // A supplier's rows beside the customer's of the same code.
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_PRECO) "
                                                "VALUES (?, ?, ?, ?, ?)"),
                        {QStringLiteral("FOR"), 1, 0, QStringLiteral("A1"), 9.0});
        OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelave (Ave_Tipoter, Ave_Codter, Ave_Tipo) VALUES (?, ?, ?)"),
                        {QStringLiteral("FOR"), 1, 0});
        QCOMPARE(valor(empresa, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_COD = 1")).toInt(), 2);

        // Done once: another run leaves the tables alone.
        OVINTRA_VERIFICA(d.executa(*ModBD::leVersaoEmpresa(empresa), false));
        QVERIFY(d.passosExecutados().isEmpty());
        QVERIFY(d.tabelasTipoTerceiroFeitas().isEmpty());
        QCOMPARE(valor(empresa, QStringLiteral("SELECT COUNT(*) FROM vrelave")).toInt(), 4);
    }

    // Rows that the new key cannot take (a table that had no key) stop the run with the
    // database's message, and nothing of that table changes.
    void tipoTerceiroFalha_data() { testsupport::linhasTiposBD(); }
    void tipoTerceiroFalha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, Esquema::kVersaoActual));
        OVINTRA_EXECUTA(empresa, QStringLiteral("DROP TABLE vrelave"));
        OVINTRA_EXECUTA(empresa, QStringLiteral("CREATE TABLE vrelave (Ave_Codter INT, Ave_Tipo INT, Ave_Dia INT, "
                                                "Ave_Valor FLOAT, Ave_Codart VARCHAR(20), Ave_DataExtra1 DATE, "
                                                "Ave_DataExtra2 DATE)"));
        for (int i = 0; i < 2; ++i)
            OVINTRA_EXECUTA(empresa, QStringLiteral("INSERT INTO vrelave (Ave_Codter, Ave_Tipo) VALUES (?, ?)"), {5, i});

        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        const Resultado r = d.executa(*ModBD::leVersaoEmpresa(empresa), false);
        QVERIFY(!r);
        QVERIFY2(r.mensagem.contains(QLatin1String("vrelave")), qPrintable(r.mensagem));
        QCOMPARE(d.tabelasTipoTerceiroFeitas(), QStringList{"vreldte"});
        QCOMPARE(valor(empresa, QStringLiteral("SELECT COUNT(*) FROM vrelave")).toInt(), 2);
        QVERIFY(empresa.primaryIndex(QStringLiteral("vrelave")).isEmpty());
        QVERIFY(ModBD::faltaTipoTerceiro(empresa));
    }

    // The server gone while the upgrade reads the company: the upgrade stops with the cause (the
    // connection lost, or the server out of reach) and plans nothing from the read that failed,
    // whether the server goes before its first read or after a step it completed; every check
    // that asks for the upgrade asks for it then (and the upgrade says why), never reading a
    // lost server as a company without a table, a column or a key. Back, the company is whole.
    void servidorPerdido()
    {
        using testsupport::ProxyTcp;
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        InstalacaoTeste inst(QStringLiteral("mariadb"));
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, 0));
        {
            ModBD::ActualizaBD d;
            OVINTRA_VERIFICA(d.executaEm(empresa, 0, false));
        }
        const auto faltas = [&] {
            return QList<bool>{ModBD::faltaTipoTerceiro(empresa), ModBD::faltaChaveRegisto(empresa),
                               ModBD::faltaColunaPrograma(empresa), ModBD::faltaTabelaPrograma(empresa)};
        };
        QCOMPARE(faltas(), QList<bool>(4, false));
        ProxyTcp proxy(empresa.hostName(), empresa.port() > 0 ? empresa.port() : 3306);
        QVERIFY(testsupport::passaPeloProxy(empresa, proxy));
        const double versao = versaoDe(empresa);
        const auto perdida = [&](const Resultado& r) {
            return r.ligacaoPerdida()
                   && (r.texto().endsWith(ModBD::textoLigacaoPerdida(empresa))
                       || r.texto().endsWith(ModBD::textoServidorInacessivel(empresa)));
        };

        // The server back, the connection opened again through the relay: the company as it was.
        const auto volta = [&] {
            proxy.defineModo(ProxyTcp::Modo::Passa);
            return bool(ModBD::reabreLigacao(empresa)) && versaoDe(empresa) == versao;
        };

        // Each check the first to meet the server gone.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(volta());
            proxy.defineModo(ProxyTcp::Modo::Recusa);
            QVERIFY2(faltas().at(i), qPrintable(QStringLiteral("check %1 read the lost server as a company that wants nothing").arg(i)));
        }

        // Gone before the upgrade's first read.
        QVERIFY(volta());
        proxy.defineModo(ProxyTcp::Modo::Recusa);
        {
            ModBD::ActualizaBD d;
            const Resultado r = d.executaEm(empresa, 0, false);
            QVERIFY2(!r && perdida(r), qPrintable(r.texto()));
            QVERIFY(d.passosExecutados().isEmpty());
        }

        // Gone right after the last step's commit, before the tables' reads.
        QVERIFY(volta());
        const QList<ModBD::Passo>& passos = ModBD::passosActualizacao();
        proxy.defineModo(ProxyTcp::Modo::CortaAposResposta, ProxyTcp::Modo::Recusa);
        {
            ModBD::ActualizaBD d;
            const Resultado r = d.executaEm(empresa, passos.at(passos.size() - 2).versao, false);
            QVERIFY2(!r && perdida(r), qPrintable(r.texto()));
            QCOMPARE(d.passosExecutados(), QList<int>{passos.last().versao});
            QVERIFY(d.tabelasTipoTerceiroFeitas().isEmpty());
            QVERIFY(d.tabelasChaveRegistoFeitas().isEmpty());
            QVERIFY(d.colunasProgramaFeitas().isEmpty());
            QVERIFY(d.tabelasProgramaFeitas().isEmpty());
            QVERIFY(d.indicesProgramaFeitos().isEmpty());
        }

        QVERIFY(volta());
        QCOMPARE(faltas(), QList<bool>(4, false));
    }

    // The steps run for a stored version, counted on a real database.
    void passosPorVersao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("versao");
        QTest::addColumn<int>("passos");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            const QByteArray n = t.toLatin1();
            QTest::newRow(n + " sem linha") << t << -1 << 27;
            QTest::newRow(n + " 0") << t << 0 << 27;
            QTest::newRow(n + " 21") << t << 21 << 9;
            QTest::newRow(n + " 100") << t << 100 << 9;
            QTest::newRow(n + " 200725") << t << 200725 << 6;
        }
    }
    void passosPorVersao()
    {
        QFETCH(QString, tipo);
        QFETCH(int, versao);
        QFETCH(int, passos);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, versao));
        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        OVINTRA_VERIFICA(d.executa(*ModBD::leVersaoEmpresa(empresa), false));
        QCOMPARE(d.passosExecutados().size(), passos);
        QCOMPARE(versaoDe(empresa), 2010016.0);
    }

    // A failing statement stops the run with the database's message; the version stays at the
    // last completed step and the next run resumes at the step that failed.
    void interrompidaRetoma_data() { testsupport::linhasTiposBD(); }
    void interrompidaRetoma()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, 0));
        OVINTRA_EXECUTA(empresa, QStringLiteral("DROP TABLE vrellinstk"));

        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        const Resultado r = d.executa(*ModBD::leVersaoEmpresa(empresa), false);
        QVERIFY(!r);
        QCOMPARE(d.passosExecutados(), (QList<int>{4, 5, 6, 7}));
        QVERIFY2(r.mensagem.contains(QLatin1String("8")) && r.mensagem.contains(QLatin1String("vrellinstk")),
                 qPrintable(r.mensagem));
        QCOMPARE(versaoDe(empresa), 7.0);
        const bool fpc = QSqlDatabase(empresa).record(QStringLiteral("vrelfpc")).contains(QStringLiteral("FPC_CCusto"));
        // SQLite takes the step whole or not at all; MySQL commits each DDL statement.
        QCOMPARE(fpc, tipo != QLatin1String("sqlite"));

        for (const Esquema::Tabela& t : ModBD::tabelasAnteriores())
            if (t.nome == QLatin1String("vrellinstk"))
                for (const QString& s : Esquema::ddlTabela(Dialecto::tipoDe(empresa), t))
                    OVINTRA_EXECUTA(empresa, s);
        OVINTRA_VERIFICA(d.executa(*ModBD::leVersaoEmpresa(empresa), false));
        QCOMPARE(d.passosExecutados().first(), 8);
        QCOMPARE(d.passosExecutados().size(), 23);
        QVERIFY(empresa.record(QStringLiteral("vrelfpc")).contains(QStringLiteral("FPC_CCusto")));
        QVERIFY(empresa.record(QStringLiteral("vrellinstk")).contains(QStringLiteral("nserie")));
        QCOMPARE(versaoDe(empresa), 2010016.0);
    }

    void leVersao_data()
    {
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<double>("lida");
        QTest::newRow("nulo") << QVariant(QMetaType::fromType<int>()) << 0.0;
        QTest::newRow("número") << QVariant(200740) << 200740.0;
        QTest::newRow("texto com número à frente") << QVariant(QStringLiteral(" 21abc")) << 21.0;
        QTest::newRow("texto") << QVariant(QStringLiteral("abc")) << 0.0;
    }
    void leVersao()
    {
        QFETCH(QVariant, guardado);
        QFETCH(double, lida);
        InstalacaoTeste inst;
        QSqlDatabase db = inst.abreVazia(QStringLiteral("teste_versao"), QStringLiteral("v"));
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE TABLE versao (numero)"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO versao (numero) VALUES (?)"), {guardado});
        QCOMPARE(*ModBD::leVersaoEmpresa(db), lida);
    }

    // ---- Window ----------------------------------------------------------------------------

    void janelaActualiza_data() { testsupport::linhasTiposBD(); }
    void janelaActualiza()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, 21));

        FrmVersao janela(empresa);
        QCOMPARE(janela.windowTitle(), QStringLiteral("Actualização de versão"));
        auto* labVer0 = janela.findChild<QLabel*>(QStringLiteral("labVer0"));
        auto* labVer1 = janela.findChild<QLabel*>(QStringLiteral("labVer1"));
        auto* txtuser = janela.findChild<QLineEdit*>(QStringLiteral("txtuser"));
        auto* txtpass = janela.findChild<QLineEdit*>(QStringLiteral("txtpass"));
        auto* cmdOk = janela.findChild<QPushButton*>(QStringLiteral("cmdOk"));
        QVERIFY(labVer0 && labVer1 && txtuser && txtpass && cmdOk);
        QCOMPARE(labVer0->text(), QStringLiteral("21"));
        QCOMPARE(labVer1->text(), QStringLiteral("2010016"));
        QCOMPARE(cmdOk->text(), QStringLiteral("&Continua >>>"));
        QCOMPARE(txtpass->echoMode(), QLineEdit::Password);
        janela.show();

        if (tipo == QLatin1String("sqlite")) {
            QCOMPARE(txtuser->text(), QStringLiteral("Administrador"));
            QVERIFY(txtpass->text().isEmpty());
            QVERIFY(!txtuser->isEnabled() && !txtpass->isEnabled());
        } else {
            QCOMPARE(txtuser->text(), QStringLiteral("root"));
            QCOMPARE(txtpass->text(), QStringLiteral("corvim"));
            // A refused login: the message, and the window stays for another try.
            const auto s = testsupport::servidorMariaDB();
            txtuser->setText(s->utilizador);
            txtpass->setText(s->password + QStringLiteral("-errada"));
            cmdOk->click();
            QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Ligação falhou"));
            QCOMPARE(prompt.mostrados().last().mensagem.icone, Prompt::Icone::Critico);
            QVERIFY(janela.isVisible());
            QCOMPARE(versaoDe(empresa), 21.0);
            txtpass->setText(s->password);
            prompt.limpa();
        }
        cmdOk->click();
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('\n')));
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        QVERIFY(!janela.isVisible());
        QCOMPARE(versaoDe(empresa), 2010016.0);
        QVERIFY(!QSqlDatabase::contains(QString::fromLatin1(ModMain::kCnVersao)));
    }

    // The window shows the run's progress as it goes, step by step and pass by pass (a long
    // statement on a large company keeps it on the step it belongs to): here a company an older
    // version upgraded without its starting rows, which the run gives back; the company opening
    // asks for the window for it.
    void janelaMostraAndamento_data() { testsupport::linhasTiposBD(); }
    void janelaMostraAndamento()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        InstalacaoTeste inst(tipo);
        testsupport::PromptRoteiro prompt;
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, false));
        const int tipos = testsupport::conta(empresa, QStringLiteral("SELECT COUNT(*) FROM vreldocstk"));
        OVINTRA_EXECUTA(empresa, QStringLiteral("DELETE FROM vreldocstk"));
        QVERIFY(ModBD::faltaLinhasModelo(empresa));
        QVERIFY(Empresas::precisaActualizacao(empresa, Esquema::kVersaoActual));

        // What the window shows each time the run goes on, as the user sees it.
        QStringList vistos;
        bool visivel = true;
        bool mostrada = false;
        QTimer::singleShot(0, this, [&] {
            auto* j = qobject_cast<FrmVersao*>(QApplication::activeModalWidget());
            mostrada = j != nullptr;
            if (!j)
                return;
            auto* barra = j->findChild<QProgressBar*>(QStringLiteral("barProgresso"));
            auto* passo = j->findChild<QLabel*>(QStringLiteral("labPasso"));
            if (!barra || !passo || barra->isVisible())
                return;
            connect(barra, &QProgressBar::valueChanged, j, [&, j, barra, passo](int valor) {
                vistos << QStringLiteral("%1/%2 %3").arg(valor).arg(barra->maximum()).arg(passo->text());
                visivel = visivel && barra->isVisible() && passo->isVisible();
                const QString pasta = QString::fromLocal8Bit(qgetenv("OVINTRA_TEST_ECRAS"));
                if (!pasta.isEmpty() && valor == 7)
                    j->grab().save(QDir(pasta).filePath(QStringLiteral("frmversao_%1.png").arg(tipo)));
            });
            if (const auto s = testsupport::servidorMariaDB(); s && tipo != QLatin1String("sqlite")) {
                j->findChild<QLineEdit*>(QStringLiteral("txtuser"))->setText(s->utilizador);
                j->findChild<QLineEdit*>(QStringLiteral("txtpass"))->setText(s->password);
            }
            j->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        });
        QVERIFY(JanelasEmpresa::VerificaVersaoEmpresa(empresa));
        QVERIFY(mostrada);
        QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        QVERIFY(visivel);
        QCOMPARE(vistos.size(), 10);
        QCOMPARE(vistos.first(), QString::fromUtf8("0/9 O tipo de terceiro dos descontos e das avenças"));
        QCOMPARE(vistos.at(7), QString::fromUtf8("7/9 O conteúdo inicial da empresa"));
        QCOMPARE(vistos.last(), QString::fromUtf8("9/9 Actualização concluída."));
        QCOMPARE(testsupport::conta(empresa, QStringLiteral("SELECT COUNT(*) FROM vreldocstk")), tipos);
        QVERIFY(!ModBD::faltaLinhasModelo(empresa));
    }

    // The administrator's connection of the upgrade waits for each answer as long as a long
    // statement may take, every other connection of the program as long as a read or a save.
    void esperaDaAdministracao()
    {
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        InstalacaoTeste inst(QStringLiteral("mariadb"));
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, false));
        ModBD::ActualizaBD d;
        defineLogin(d);
        OVINTRA_VERIFICA(d.abreBDAdministrador(kEmpresa));
        QCOMPARE(ModBD::esperasDe(d.ligacao()).resposta, ModBD::kEsperaAdministracaoSegundos);
        QCOMPARE(ModBD::esperasDe(d.ligacao()).ligacao, ModBD::kEsperaLigacaoSegundos);
        ModBD::LigacaoTemporaria l(QStringLiteral("espera_normal"));
        const ResultadoDe<QSqlDatabase> normal = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(kEmpresa));
        OVINTRA_VERIFICA(normal);
        QCOMPARE(ModBD::esperasDe(*normal).resposta, ModBD::kEsperaRespostaSegundos);
    }

    // The window paints the main window's texture on its background; its login stands on the
    // plain window colour.
    void janelaFundo()
    {
        InstalacaoTeste inst;
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, 0));
        ModMain::ctx().bFundo = true;
        FrmVersao j(empresa);
        j.show();
        QVERIFY(QTest::qWaitForWindowExposed(&j));
        QVERIFY(testsupport::temTexturaDeFundo(j));
        const QWidget* login = j.findChild<QWidget*>(QStringLiteral("fraLogin"));
        QVERIFY(login->autoFillBackground());
        QCOMPARE(login->palette().brush(QPalette::Window).style(), Qt::SolidPattern);
    }

    // The company opening's check: an older company shows the window; closing it without the
    // upgrade leaves the version and says the company cannot be used; a current one opens.
    void verificaVersaoEmpresa()
    {
        InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, -1));

        bool mostrada = false;
        QTimer::singleShot(0, this, [&] {
            auto* j = qobject_cast<FrmVersao*>(QApplication::activeModalWidget());
            mostrada = j != nullptr;
            if (j)
                j->close();
        });
        QVERIFY(!JanelasEmpresa::VerificaVersaoEmpresa(empresa));
        QVERIFY(mostrada);
        QCOMPARE(versaoDe(empresa), 0.0);   // the missing row, written with 0

        mostrada = false;
        QTimer::singleShot(0, this, [&] {
            auto* j = qobject_cast<FrmVersao*>(QApplication::activeModalWidget());
            mostrada = j != nullptr;
            if (j)
                j->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        });
        QVERIFY(JanelasEmpresa::VerificaVersaoEmpresa(empresa));
        QVERIFY(mostrada);
        QCOMPARE(versaoDe(empresa), 2010016.0);

        // Current: no window.
        QVERIFY(JanelasEmpresa::VerificaVersaoEmpresa(empresa));
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // A current version without the type of third party still needs the upgrade window.
    void verificaVersaoSemTipoTerceiro()
    {
        InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, Esquema::kVersaoActual));
        QVERIFY(ModBD::faltaTipoTerceiro(empresa));
        bool mostrada = false;
        QTimer::singleShot(0, this, [&] {
            auto* j = qobject_cast<FrmVersao*>(QApplication::activeModalWidget());
            mostrada = j != nullptr;
            if (j)
                j->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        });
        QVERIFY(JanelasEmpresa::VerificaVersaoEmpresa(empresa));
        QVERIFY(mostrada);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('\n')));
        QVERIFY(!ModBD::faltaTipoTerceiro(empresa));
        QCOMPARE(versaoDe(empresa), 2010016.0);
    }

    // A current company that lacks only the covering index: the window is shown, and the
    // company may be used even when it is closed without the upgrade.
    void verificaVersaoSemIndice()
    {
        InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        QSqlDatabase empresa = abreEmpresa(inst);
        OVINTRA_VERIFICA(Esquema::criaEsquemaEmpresa(empresa, false));
        OVINTRA_EXECUTA(empresa, QStringLiteral("DROP INDEX vrelmov_ix_itensabertos"));
        bool mostrada = false;
        QTimer::singleShot(0, this, [&] {
            auto* j = qobject_cast<FrmVersao*>(QApplication::activeModalWidget());
            mostrada = j != nullptr;
            if (j)
                j->close();
        });
        QVERIFY(JanelasEmpresa::VerificaVersaoEmpresa(empresa));
        QVERIFY(mostrada);
        QVERIFY(*ModBD::faltaIndicePrograma(empresa));

        mostrada = false;
        QTimer::singleShot(0, this, [&] {
            auto* j = qobject_cast<FrmVersao*>(QApplication::activeModalWidget());
            mostrada = j != nullptr;
            if (j)
                j->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        });
        QVERIFY(JanelasEmpresa::VerificaVersaoEmpresa(empresa));
        QVERIFY(mostrada);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('\n')));
        QVERIFY(!*ModBD::faltaIndicePrograma(empresa));
    }

    // A step that fails: the user reads the database's message, the window closes, and the
    // version stays at the last completed step for the next opening.
    void janelaPassoFalha()
    {
        InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, 0));
        OVINTRA_EXECUTA(empresa, QStringLiteral("DROP TABLE vrellinstk"));
        FrmVersao janela(empresa);
        janela.show();
        janela.findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Actualização de versão"));
        QVERIFY2(prompt.ultimoTexto().contains(QLatin1String("vrellinstk")), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(janela.result(), int(QDialog::Rejected));
        QVERIFY(!janela.isVisible());
        QCOMPARE(versaoDe(empresa), 7.0);
    }

    // A kind without an administrator connection, or a server name that would change the
    // connection: every press shows the failure and nothing runs.
    void ligacaoRecusada_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("utilizador");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("MFOCUS") << "MFOCUS" << "" << "sa" << "" << "não suportado";
        QTest::newRow("SQL, servidor inválido") << "SQL" << "srv;DATABASE=master" << "sa" << "corvim"
                                                << "Nome de servidor inválido";
    }
    void ligacaoRecusada()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, servidor);
        QFETCH(QString, utilizador);
        QFETCH(QString, password);
        QFETCH(QString, motivo);
        InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        QSqlDatabase empresa = abreEmpresa(inst);
        QVERIFY(criaAnterior(empresa, 100));
        ModMain::ctx().sConnect = tipo;
        ModMain::ctx().sODBCPCS = servidor;
        FrmVersao janela(empresa);
        janela.show();
        auto* txtuser = janela.findChild<QLineEdit*>(QStringLiteral("txtuser"));
        QCOMPARE(txtuser->text(), utilizador);
        QVERIFY(txtuser->isEnabled());
        QCOMPARE(janela.findChild<QLineEdit*>(QStringLiteral("txtpass"))->text(), password);
        auto* cmdOk = janela.findChild<QPushButton*>(QStringLiteral("cmdOk"));
        cmdOk->click();
        cmdOk->click();
        QCOMPARE(prompt.mostrados().size(), 2);
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Ligação falhou"));
        QVERIFY2(prompt.ultimoTexto().contains(motivo), qPrintable(prompt.ultimoTexto()));
        QVERIFY(janela.isVisible());
        QCOMPARE(versaoDe(empresa), 100.0);
    }
};

OVINTRA_SUITE(TstActualizacao)

} // namespace tst_actualizacao
#include "tst_actualizacao.moc"
