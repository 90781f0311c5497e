#include "data/Actualizacao.h"
#include "data/Chaves.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoDdl.h"
#include "data/DialectoErros.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/documentos/EncerramentoStock.h"
#include "data/SaudeLigacao.h"
#include "base/ModMain.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlIndex>
#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <numeric>
#include <optional>

namespace ModBD {

using Dialecto::TipoBD;
using Dialecto::TipoCampo;
using Esquema::Campo;
using Esquema::Indice;
using Esquema::Tabela;

namespace {

Mudanca cria(const char* t) { return {Mudanca::Tipo::CriaTabela, QString::fromLatin1(t), {}}; }
Mudanca adiciona(const char* t, const char* c)
{
    return {Mudanca::Tipo::AdicionaColuna, QString::fromLatin1(t), QString::fromLatin1(c)};
}
Mudanca altera(const char* t, const char* c)
{
    return {Mudanca::Tipo::AlteraColuna, QString::fromLatin1(t), QString::fromLatin1(c)};
}

// Several columns of one table, each added by its own statement: a statement that adds several
// columns fails whole when one of them exists, and would leave the others out.
QList<Mudanca> adicionaVarias(const char* t, std::initializer_list<const char*> colunas)
{
    QList<Mudanca> r;
    for (const char* c : colunas)
        r << adiciona(t, c);
    return r;
}

QList<Passo> constroiPassos()
{
    QList<Passo> r;
    r << Passo{4, {adiciona("vrelter", "ObsCCO"), adiciona("vrelmov", "ObsCCO")}};
    r << Passo{5, {cria("vrelperm")}};
    r << Passo{6, {adiciona("vrelart", "ART_PRCF")}};
    r << Passo{7, {adiciona("vrelart", "ART_DESA")}};
    r << Passo{8, {adiciona("vrelfpc", "FPC_CCusto"), adiciona("vrellinstk", "nserie")}};
    r << Passo{9, {cria("vreloper")}};
    r << Passo{10, {adiciona("vrelcabstk", "PerRet"), adiciona("vrelcabstk", "ValRet")}};
    r << Passo{11, {adiciona("vrelter", "PRet"), adiciona("vrelart", "TipoA"), adiciona("vrellinstk", "Ret")}};
    r << Passo{12, {altera("vrelfam", "COD_FAMILIA"), altera("vrelfpc", "FPC_COD"), altera("vrelart", "ART_FAM"),
                    altera("vreldte", "DTE_FAM")}};
    r << Passo{13, {adiciona("vrelprmfac", "vencimento")}};
    r << Passo{14, QList<Mudanca>{cria("dynatab"), cria("dynatoc")} + adicionaVarias("vrelprmstk", {"dynaon", "dynasize"})};
    r << Passo{15, adicionaVarias("vrelprmstk", {"dstipo", "dsbase", "dscat", "dsscat"})};
    r << Passo{16, {adiciona("vrelcabstk", "dorsacab")}};
    r << Passo{17, QList<Mudanca>{adiciona("vrelart", "pic"), cria("vrelgrupos"), adiciona("vrellinstk", "tiva")}
                       + adicionaVarias("vrelfam", {"grupo", "pic"})};
    r << Passo{18, {cria("gave"), adiciona("vrelart", "art_abrev"), cria("reservas"), cria("taloes"),
                    adiciona("vrelter", "segcre"), adiciona("vrelter", "ckobs")}};
    r << Passo{19, {adiciona("vrelprmstk", "fecho"), adiciona("vrelcabstk", "dataent")}};
    r << Passo{20, {adiciona("vrelart", "dtconf")}};
    r << Passo{21, {adiciona("vrelprmfac", "a2"), adiciona("vrelcabstk", "matricula")}};
    r << Passo{2007, {cria("excepcoes"), cria("vrelartc"), adiciona("vrelcabstk", "datcria")}};
    r << Passo{200704, {cria("prod"), cria("param"), adiciona("vrelprmstk", "tipoprod")}};
    r << Passo{200721, adicionaVarias("vreldocstk", {"doc_stkqtd", "doc_stkval", "doc_iva"})
                           + QList<Mudanca>{{Mudanca::Tipo::EfeitoStock, QStringLiteral("vreldocstk"), {}}}};
    r << Passo{200731, adicionaVarias("vreldocstk", {"doc_preco"}) + adicionaVarias("vrelart", {"art_prcm", "art_prcu"})};
    r << Passo{200736, {adiciona("vrellinstk", "Encomt_ls")}};
    r << Passo{200740, {adiciona("vrelter", "desactivado")}};
    r << Passo{2010001, adicionaVarias("vrelter", {"AUTOFAC"})
                            + adicionaVarias("vreliva", {"Tipo", "Regiao", "Codigo", "Descr", "DataExp", "Valor"})};
    r << Passo{2010012, adicionaVarias("vreldocstk", {"Doc_Prod"}) + adicionaVarias("vrelart", {"Vidragem", "UniEmbala"})
                            + adicionaVarias("vrellinstk", {"Cor", "Tamanho", "Custo"})};
    r << Passo{2010016, adicionaVarias("vrelart", {"Larg", "Compr"})};
    return r;
}

bool mesmoNome(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool contemNome(const QStringList& l, const QString& nome) { return l.contains(nome, Qt::CaseInsensitive); }

// Where a column of the model is added by a step: the step's position and the change's
// position inside it; nothing for a column of the base schema.
std::optional<std::pair<int, int>> ondeAdicionada(const QString& tabela, const QString& coluna)
{
    const QList<Passo>& passos = passosActualizacao();
    for (int i = 0; i < passos.size(); ++i)
        for (int j = 0; j < passos[i].mudancas.size(); ++j) {
            const Mudanca& m = passos[i].mudancas[j];
            if (m.tipo == Mudanca::Tipo::AdicionaColuna && mesmoNome(m.tabela, tabela) && mesmoNome(m.coluna, coluna))
                return std::make_pair(i, j);
        }
    return std::nullopt;
}

bool tabelaCriadaPorPasso(const QString& tabela)
{
    for (const Passo& p : passosActualizacao())
        for (const Mudanca& m : p.mudancas)
            if (m.tipo == Mudanca::Tipo::CriaTabela && mesmoNome(m.tabela, tabela))
                return true;
    return false;
}

bool doPrograma(const Tabela& t, const QString& coluna)
{
    const Campo* c = t.campo(coluna);
    return c && c->origem == Esquema::Origem::Programa;
}

// The key of a table as older databases have it: without this program's own columns.
QStringList chaveAnterior(const Tabela& t)
{
    QStringList r;
    for (const QString& c : t.chave)
        if (!doPrograma(t, c))
            r << c;
    return r;
}

// The older type of a column that a step retypes.
constexpr TipoCampo kTipoAnteriorAlterado = TipoCampo::Pequeno;

QString tipoSql(TipoBD tipo, const Campo& c, bool guid)
{
    return Dialecto::tipoColuna(tipo, c.tipo, c.tamanho, c.nomeColuna, guid && c.tipo == TipoCampo::Chave);
}

QString sqlIndice(TipoBD tipo, const Tabela& t, const Indice& i)
{
    return Dialecto::sqlCriaIndice(tipo, t.nome, i.nome, Esquema::colunasIndice(tipo, i));
}

Instrucao instrucao(const Dialecto::Comando& c, bool ddl = true)
{
    return Instrucao{c.sql, c.valores, ddl};
}

// The name of a table's primary key on the kinds that name it.
QString nomeChaveDe(const Tabela& t)
{
    return t.nomeChave.isEmpty() ? QStringLiteral("PK_") + t.nome : t.nomeChave;
}

const Tabela& tabelaModelo(const QString& nome)
{
    const Tabela* t = Esquema::tabela(nome);
    Q_ASSERT_X(t, "ModBD::tabelaModelo", qPrintable(nome));
    return *t;
}

const Campo& campoModelo(const Tabela& t, const QString& nome)
{
    const Campo* c = t.campo(nome);
    Q_ASSERT_X(c, "ModBD::campoModelo", qPrintable(t.nome + QLatin1Char('.') + nome));
    return *c;
}

// The statements of a type change. SQLite keeps any value in any column: nothing to do. MySQL
// modifies the column in place, keeping its key. SQL Server cannot retype a column that a key
// or an index uses, so these are dropped first and made again after.
QList<Instrucao> alteraColuna(TipoBD tipo, const Tabela& t, const Campo& c)
{
    QList<Instrucao> r;
    const bool naChave = contemNome(t.chave, c.nome);
    QString tipoNovo = tipoSql(tipo, c, false);
    if (naChave)
        tipoNovo += QStringLiteral(" NOT NULL");
    const QString sqlAltera = Dialecto::sqlAlteraColuna(tipo, t.nome, c.nome, tipoNovo);
    if (sqlAltera.isEmpty())
        return r;
    if (!Dialecto::alteraColunaSoltaChaveEIndices(tipo)) {
        r << Instrucao{sqlAltera, {}};
        return r;
    }

    QList<Indice> indices;
    for (const Indice& i : t.indices)
        if (contemNome(i.colunas, c.nome))
            indices << i;
    if (naChave)
        r << instrucao(Dialecto::sqlRemoveChave(tipo, t.nome));
    for (const Indice& i : indices)
        r << instrucao(Dialecto::sqlRemoveIndiceSeExiste(tipo, t.nome, i.nome));
    r << Instrucao{sqlAltera, {}};
    if (naChave) {
        const QString chave = Dialecto::sqlAdicionaChave(tipo, t.nome, nomeChaveDe(t), t.chave);
        const QStringList anterior = chaveAnterior(t);
        if (anterior == t.chave) {
            r << Instrucao{chave, {}};
        } else {
            // A key with a column of this program's own, which an older database gets only
            // after the steps: the key it has now comes back.
            QStringList doProgramaNaChave;
            for (const QString& k : t.chave)
                if (doPrograma(t, k))
                    doProgramaNaChave << k;
            r << instrucao(Dialecto::sqlSeTemColunas(tipo, t.nome, doProgramaNaChave, chave,
                                                     Dialecto::sqlAdicionaChave(tipo, t.nome, nomeChaveDe(t), anterior)));
        }
    }
    for (const Indice& i : indices)
        r << Instrucao{sqlIndice(tipo, t, i), {}};
    return r;
}

// A new table with the model's columns and key (and any other column the table has,
// untyped, so that its values stay as they are), the rows of the columns copiadas copied, the
// old one replaced and its indexes made again: how SQLite changes a table's key.
QList<Instrucao> refazTabela(TipoBD tipo, const Tabela& t, QStringList copiadas, const QStringList& colunas, bool guid)
{
    QList<Instrucao> r;
    Tabela nova = t;
    nova.nome = t.nome + QStringLiteral("_novo");
    nova.indices.clear();
    QStringList criacao = Esquema::ddlTabela(tipo, nova, guid);
    // The other columns go before the key clause (at the end when the key is declared with its
    // column).
    const QString inicioChave = QStringLiteral(", ") + Dialecto::clausulaChave(tipo, nova.nomeChave, nova.chave);
    for (const QString& outra : colunas)
        if (!t.campo(outra)) {
            // A name read from the database.
            const QString citada = Dialecto::citaNomeLido(tipo, outra);
            copiadas << citada;
            qsizetype onde = criacao.first().lastIndexOf(inicioChave);
            if (onde < 0)
                onde = criacao.first().lastIndexOf(QLatin1Char(')'));
            criacao.first().insert(onde, QStringLiteral(", ") + citada);
        }
    for (const QString& s : criacao)
        r << Instrucao{s, {}, false};
    r << Instrucao{QStringLiteral("INSERT INTO %1 (%3) SELECT %3 FROM %2")
                       .arg(nova.nome, t.nome, copiadas.join(QStringLiteral(", "))),
                   {},
                   false};
    r << Instrucao{QStringLiteral("DROP TABLE %1").arg(t.nome), {}, false};
    r << Instrucao{Dialecto::sqlRenomeiaTabela(tipo, nova.nome, t.nome), {}, false};
    for (const Indice& i : t.indices)
        r << Instrucao{sqlIndice(tipo, t, i), {}};
    return r;
}

// The stock effects of the document types, from their movement type and stock letters:
// outgoing types ('V', 'S') add with 'S' and remove with 'A', incoming ones ('C', 'E') the
// other way round, and 'N' has no effect; other combinations stay empty.
QList<Instrucao> efeitoStock()
{
    QList<Instrucao> r;
    for (const char* coluna : {"doc_stkqtd", "doc_stkval"}) {
        const QString letra = QString::fromLatin1(mesmoNome(QString::fromLatin1(coluna), QStringLiteral("doc_stkqtd"))
                                                      ? "DOC_QTDSTK"
                                                      : "DOC_VALSTK");
        const QString porSinal = QStringLiteral("UPDATE vreldocstk SET %1 = ? WHERE (doc_tipo IN (?, ?) AND %2 = ?) "
                                                "OR (doc_tipo IN (?, ?) AND %2 = ?)")
                                     .arg(QString::fromLatin1(coluna), letra);
        const QString v = QStringLiteral("V"), s = QStringLiteral("S"), c = QStringLiteral("C"),
                      e = QStringLiteral("E"), a = QStringLiteral("A");
        r << Instrucao{porSinal, {1, v, s, s, c, e, a}, false};
        r << Instrucao{porSinal, {-1, v, s, a, c, e, s}, false};
        r << Instrucao{QStringLiteral("UPDATE vreldocstk SET %1 = ? WHERE %2 = ?").arg(QString::fromLatin1(coluna), letra),
                       {0, QStringLiteral("N")},
                       false};
    }
    return r;
}

} // namespace

const QList<Passo>& passosActualizacao()
{
    static const QList<Passo> p = constroiPassos();
    return p;
}

QList<int> passosDevidos(double versaoGuardada)
{
    QList<int> r;
    for (const Passo& p : passosActualizacao())
        if (versaoGuardada < p.versao)
            r << p.versao;
    return r;
}

QList<Instrucao> instrucoesPasso(TipoBD tipo, const Passo& p, bool guid)
{
    QList<Instrucao> r;
    const QList<Passo>& passos = passosActualizacao();
    int posPasso = 0;
    while (posPasso < passos.size() && passos[posPasso].versao != p.versao)
        ++posPasso;
    for (int j = 0; j < p.mudancas.size(); ++j) {
        const Mudanca& m = p.mudancas[j];
        switch (m.tipo) {
        case Mudanca::Tipo::CriaTabela:
            for (const QString& s : Esquema::ddlTabela(tipo, tabelaModelo(m.tabela), guid))
                r << Instrucao{s, {}};
            break;
        case Mudanca::Tipo::AdicionaColuna: {
            const Tabela& t = tabelaModelo(m.tabela);
            const Campo& c = campoModelo(t, m.coluna);
            r << Instrucao{Dialecto::sqlAdicionaColuna(tipo, t.nome, c.nome, tipoSql(tipo, c, guid)), {}};
            // The table's indexes that need this column, once every column they name is there.
            for (const Indice& i : t.indices) {
                if (!contemNome(i.colunas, c.nome))
                    continue;
                bool pronto = true;
                for (const QString& outra : i.colunas) {
                    const auto onde = ondeAdicionada(t.nome, outra);
                    if (onde && std::make_pair(posPasso, j) < *onde)
                        pronto = false;
                }
                if (pronto)
                    r << Instrucao{sqlIndice(tipo, t, i), {}};
            }
            break;
        }
        case Mudanca::Tipo::AlteraColuna: {
            const Tabela& t = tabelaModelo(m.tabela);
            r << alteraColuna(tipo, t, campoModelo(t, m.coluna));
            break;
        }
        case Mudanca::Tipo::EfeitoStock:
            r << efeitoStock();
            break;
        }
    }
    return r;
}

Instrucao instrucaoVersao(int versao)
{
    return Instrucao{QStringLiteral("UPDATE versao SET numero = ?"), {versao}, false};
}

QList<Tabela> tabelasAnteriores()
{
    QList<Tabela> r;
    for (const Tabela& modelo : Esquema::tabelasEmpresa()) {
        if (tabelaCriadaPorPasso(modelo.nome) || modelo.origem == Esquema::Origem::Programa)
            continue;
        Tabela t = modelo;
        t.campos.clear();
        t.chave = chaveAnterior(modelo);
        for (Campo c : modelo.campos) {
            if (ondeAdicionada(t.nome, c.nome) || c.origem == Esquema::Origem::Programa)
                continue;
            for (const Passo& p : passosActualizacao())
                for (const Mudanca& m : p.mudancas)
                    if (m.tipo == Mudanca::Tipo::AlteraColuna && mesmoNome(m.tabela, t.nome)
                        && mesmoNome(m.coluna, c.nome))
                        c.tipo = kTipoAnteriorAlterado;
            t.campos << c;
        }
        t.indices.clear();
        for (const Indice& i : modelo.indices) {
            if (i.origem == Esquema::Origem::Programa)
                continue;
            bool todas = true;
            for (const QString& col : i.colunas)
                todas = todas && t.campo(col) != nullptr;
            if (todas)
                t.indices << i;
        }
        r << t;
    }
    return r;
}

QStringList ddlAnterior(TipoBD tipo, bool guid)
{
    QStringList r;
    for (const Tabela& t : tabelasAnteriores())
        r << Esquema::ddlTabela(tipo, t, guid);
    return r;
}

ResultadoDe<double> leVersaoEmpresa(QSqlDatabase empresa)
{
    QVariant valor;
    bool temLinha = false;
    {
        QSqlQuery q(empresa);
        if (!ModBD::corre(q, QStringLiteral("SELECT numero FROM versao"), {}))
            return falhaCompletaDe(q, empresa);
        if (q.next()) {
            temLinha = true;
            valor = q.value(0);
        }
    }
    if (!temLinha) {
        QSqlQuery q(empresa);
        if (!corre(q, QStringLiteral("INSERT INTO versao (numero) VALUES (?)"), {0}))
            return falhaCompletaDe(q, empresa);
        return 0.0;
    }
    if (valor.isNull())
        return 0.0;
    // The leading number of the text, as the old reader took it ("21", " 200740", "12abc").
    static const QRegularExpression numero(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = numero.match(valor.toString());
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// ---- Type of third party -------------------------------------------------------------------

const QList<TipoTerceiro>& tabelasTipoTerceiro()
{
    static const QList<TipoTerceiro> t{
        {QStringLiteral("vreldte"), QStringLiteral("DTE_TIPO"), QStringLiteral("DTE_COD")},
        {QStringLiteral("vrelave"), QStringLiteral("Ave_Tipoter"), QStringLiteral("Ave_Codter")},
    };
    return t;
}

QString tipoTerceiroPorDefeito()
{
    // The customers' type of a new company: the type whose movement kind is "C".
    static const QString tipo = [] {
        for (const Esquema::LinhaModelo& l : Esquema::linhasModeloEmpresa()) {
            if (!mesmoNome(l.tabela, QStringLiteral("vreltip")))
                continue;
            const qsizetype abrv = l.colunas.indexOf(QStringLiteral("TIPOS_ABRV"));
            const qsizetype tipoMov = l.colunas.indexOf(QStringLiteral("TIPOS_TIPO"));
            if (abrv >= 0 && tipoMov >= 0 && l.valores.value(tipoMov).toString() == QLatin1String("C"))
                return l.valores.value(abrv).toString();
        }
        return QStringLiteral("CLI");
    }();
    return tipo;
}

QList<Instrucao> instrucoesTipoTerceiro(TipoBD tipo, const TipoTerceiro& tt, bool temChave, const QStringList& colunas,
                                        bool guid)
{
    const Tabela& t = tabelaModelo(tt.tabela);
    const Campo& c = campoModelo(t, tt.coluna);
    QList<Instrucao> r;
    r << Instrucao{Dialecto::sqlAdicionaColuna(tipo, t.nome, c.nome, tipoSql(tipo, c, guid)), {}};
    // The type of the one third party with the code; the customers' when there is none, or one
    // of several types.
    const QString terceiro = QStringLiteral("FROM vrelter WHERE vrelter.CODTER = %1.%2").arg(t.nome, tt.codigo);
    r << Instrucao{QStringLiteral("UPDATE %1 SET %2 = CASE WHEN (SELECT COUNT(*) %3) = 1 THEN (SELECT MAX(vrelter.TIPOTER) "
                                  "%3) ELSE ? END WHERE %2 IS NULL")
                       .arg(t.nome, c.nome, terceiro),
                   {tipoTerceiroPorDefeito()},
                   false};
    const QString naoNulo = tipoSql(tipo, c, guid) + QStringLiteral(" NOT NULL");
    if (!Dialecto::refazTabelaParaMudarChave(tipo)) {
        // The servers change the key in place (MySQL in one statement: the table never stands
        // without a key).
        for (const Dialecto::Comando& m : Dialecto::sqlMudaChave(tipo, t.nome, c.nome, naoNulo, temChave, nomeChaveDe(t), t.chave))
            r << instrucao(m);
        return r;
    }

    QStringList copiadas;
    for (const Campo& m : t.campos)
        if (colunas.isEmpty() || contemNome(colunas, m.nome) || mesmoNome(m.nome, c.nome))
            copiadas << m.nome;
    r << refazTabela(tipo, t, copiadas, colunas, guid);
    return r;
}

QList<Instrucao> instrucoesChaveModelo(TipoBD tipo, const QString& tabela, bool temChave, const QStringList& colunas,
                                       bool guid)
{
    const Tabela& t = tabelaModelo(tabela);
    QList<Instrucao> r;
    if (t.chave.isEmpty())
        return r;
    if (!Dialecto::refazTabelaParaMudarChave(tipo)) {
        if (temChave)
            r << instrucao(Dialecto::sqlRemoveChave(tipo, t.nome));
        r << Instrucao{Dialecto::sqlAdicionaChave(tipo, t.nome, nomeChaveDe(t), t.chave), {}, false};
        return r;
    }
    QStringList copiadas;
    for (const Campo& m : t.campos)
        if (colunas.isEmpty() || contemNome(colunas, m.nome))
            copiadas << m.nome;
    return refazTabela(tipo, t, copiadas, colunas, guid);
}

QStringList tabelasChaveRegisto()
{
    QStringList r;
    for (const Tabela& t : Esquema::tabelasEmpresa())
        if (t.chave == QStringList{QString::fromLatin1(Esquema::kColunaRegisto)})
            r << t.nome;
    return r;
}

QList<Instrucao> instrucoesChaveRegisto(TipoBD tipo, const QString& tabela, const QStringList& colunas)
{
    const Tabela& t = tabelaModelo(tabela);
    const Campo& c = campoModelo(t, QString::fromLatin1(Esquema::kColunaRegisto));
    QList<Instrucao> r;
    switch (tipo) {
    case TipoBD::MySQL:
        // The key in the same statement: an auto-numbered column must be a key.
        r << Instrucao{Dialecto::sqlAdicionaColuna(tipo, t.nome, c.nome, tipoSql(tipo, c, false) + QStringLiteral(" NOT NULL"))
                           + QStringLiteral(", ADD PRIMARY KEY (%1)").arg(c.nome),
                       {}};
        return r;
    case TipoBD::SQLServer:
        r << Instrucao{Dialecto::sqlAdicionaColuna(tipo, t.nome, c.nome,
                                                   tipoSql(tipo, c, false) + QStringLiteral(" NOT NULL CONSTRAINT %1 PRIMARY KEY")
                                                                                 .arg(nomeChaveDe(t))),
                       {}};
        return r;
    case TipoBD::SQLite:
        break;
    }

    // A new table with the model's columns and key (and any other column the table has,
    // untyped), the rows copied and numbered by the new key, the old table replaced.
    QStringList copiadas;
    for (const Campo& m : t.campos)
        if (!mesmoNome(m.nome, c.nome) && (colunas.isEmpty() || contemNome(colunas, m.nome)))
            copiadas << m.nome;
    return refazTabela(tipo, t, copiadas, colunas, false);
}

namespace {

// The names of a table's columns, as the database describes them.
ResultadoDe<QStringList> nomesColunas(QSqlDatabase db, const QString& tabela)
{
    return ModBD::registo(db, tabela).comValor([](const QSqlRecord& r) -> ResultadoDe<QStringList> {
        QStringList nomes;
        for (int i = 0; i < r.count(); ++i)
            nomes << r.fieldName(i);
        return nomes;
    });
}

// A column of the program's own of a table the database has, and whether the table has it.
struct ColunaNaBase {
    ColunaPrograma coluna;
    bool existe = false;
};

// The columns of colunasPrograma() that escolhe takes, of the tables the database has (read
// once): a failed read of the tables or of a table's columns, the failure (a lost server read
// as no table or no column would plan them made again).
ResultadoDe<QList<ColunaNaBase>> colunasNaBase(QSqlDatabase db, const std::function<bool(const ColunaPrograma&)>& escolhe)
{
    return ModBD::tabelas(db).comValor([&](const QStringList& tabelas) -> ResultadoDe<QList<ColunaNaBase>> {
        QList<ColunaNaBase> r;
        for (const ColunaPrograma& c : colunasPrograma()) {
            if (!escolhe(c) || !contemNome(tabelas, c.tabela))
                continue;
            const ResultadoDe<QStringList> colunas = nomesColunas(db, c.tabela);
            if (!colunas)
                return Resultado(colunas);
            r << ColunaNaBase{c, contemNome(*colunas, c.campo.nome)};
        }
        return r;
    });
}

// The tables of tabelasChaveRegisto that the database has without a key.
ResultadoDe<QStringList> tabelasSemChaveRegisto(QSqlDatabase db)
{
    return ModBD::tabelas(db).comValor([&](const QStringList& tabelas) -> ResultadoDe<QStringList> {
        QStringList r;
        for (const QString& t : tabelasChaveRegisto()) {
            if (!contemNome(tabelas, t))
                continue;
            const Resultado lida = ModBD::chavePrimaria(db, t).comValor([&](const QSqlIndex& chave) {
                if (chave.isEmpty())
                    r << t;
            });
            if (!lida)
                return lida;
        }
        return r;
    });
}

} // namespace

bool faltaChaveRegisto(QSqlDatabase db)
{
    // A failed read asks for the upgrade, which reads it again and says why.
    const ResultadoDe<QStringList> sem = tabelasSemChaveRegisto(db);
    return !sem || !sem->isEmpty();
}

QList<IndicePrograma> indicesPrograma()
{
    QList<IndicePrograma> r;
    for (const Tabela& t : Esquema::tabelasEmpresa())
        for (const Indice& i : t.indices)
            if (i.origem == Esquema::Origem::Programa)
                r << IndicePrograma{t.nome, i};
    return r;
}

Instrucao instrucaoIndicePrograma(TipoBD tipo, const IndicePrograma& i)
{
    return Instrucao{Dialecto::sqlCriaIndice(tipo, i.tabela, i.indice.nome, Esquema::colunasIndice(tipo, i.indice)), {}};
}

QList<IndicePrograma> indicesRetirados()
{
    // The lines by article code upper-cased and date (SQLite only): every line written paid for
    // the expression; the article statement reads its order from ix_artdata.
    return {IndicePrograma{QStringLiteral("vrellinstk"),
                           Esquema::Indice{QStringLiteral("ix_artmaiusdata"), {QStringLiteral("CODART_LS"), QStringLiteral("DATA_DOC_LS")},
                                           Esquema::Origem::Programa}}};
}

Instrucao instrucaoRemoveIndiceRetirado(TipoBD tipo, const IndicePrograma& i)
{
    const Dialecto::Comando c = Dialecto::sqlRemoveIndiceSeExiste(tipo, i.tabela, i.indice.nome);
    return Instrucao{c.sql, c.valores};
}

QList<ColunaPrograma> colunasPrograma()
{
    QList<ColunaPrograma> r;
    for (const Tabela& t : Esquema::tabelasEmpresa())
        for (const Campo& c : t.campos)
            if (c.origem == Esquema::Origem::Programa && !contemNome(t.chave, c.nome))
                r << ColunaPrograma{t.nome, c};
    return r;
}

Instrucao instrucaoColunaPrograma(TipoBD tipo, const ColunaPrograma& c)
{
    QString tipoColuna = tipoSql(tipo, c.campo, false);
    if (c.campo.naoNulo)
        tipoColuna += QStringLiteral(" NOT NULL");
    if (!c.campo.defeito.isEmpty())
        tipoColuna += QStringLiteral(" DEFAULT ") + c.campo.defeito;
    return Instrucao{Dialecto::sqlAdicionaColuna(tipo, c.tabela, c.campo.nome, tipoColuna), {}};
}

namespace {

// A stock closing without a creation time (an older version's run wrote none) counted what was
// saved at its date before it ran: it goes after the other rows of its date.
QString fechoSemCriacaoNoFim()
{
    return QStringLiteral("CASE WHEN datcria IS NULL AND TIPO_DOC_S = %1 THEN 1 ELSE 0 END").arg(EncerramentoStock::kTipo);
}
bool fechoSemCriacao(const QVariant& tipo, const QDateTime& criacao)
{
    return !criacao.isValid() && tipo.toInt() == EncerramentoStock::kTipo;
}

} // namespace

QString ordemInicial(const QString& tabela, bool guid, const QString& desempate)
{
    if (tabela.compare(QLatin1String("vrelcabstk"), Qt::CaseInsensitive) == 0)
        return guid ? QStringLiteral("DATA_DOC_S, %1, datcria, TIPO_DOC_S, LENGTH(NRDOC_S), NRDOC_S, ").arg(fechoSemCriacaoNoFim())
                          + (desempate.isEmpty() ? QStringLiteral("CHAVE_CABECALHO") : desempate)
                    : QStringLiteral("CHAVE_CABECALHO");
    if (tabela.compare(QLatin1String("vrelmov"), Qt::CaseInsensitive) == 0)
        return guid ? QStringLiteral("MV_DATA, CASE WHEN MV_NDOC_AB IS NULL OR MV_NDOC_AB = '' THEN 0 ELSE 1 END, "
                                     "MV_CDL, LENGTH(MV_DO), MV_DO, ")
                          + (desempate.isEmpty() ? QStringLiteral("MV_NR") : desempate)
                    : QStringLiteral("MV_NR");
    const Esquema::Tabela* t = Esquema::tabela(tabela);
    return t && !t->chave.isEmpty() ? t->chave.join(QStringLiteral(", ")) : QStringLiteral("1");
}

QStringList ddlEmpresaSem(TipoBD tipo, bool guid, const std::function<bool(const ColunaPrograma&)>& falta)
{
    QStringList r;
    for (Tabela t : Esquema::tabelasEmpresa()) {
        QStringList fora;
        for (const Campo& c : t.campos)
            if (c.origem == Esquema::Origem::Programa && !contemNome(t.chave, c.nome) && falta(ColunaPrograma{t.nome, c}))
                fora << c.nome;
        if (!fora.isEmpty()) {
            t.campos.removeIf([&](const Campo& c) { return contemNome(fora, c.nome); });
            t.indices.removeIf([&](const Indice& i) {
                return std::any_of(i.colunas.cbegin(), i.colunas.cend(), [&](const QString& c) { return contemNome(fora, c); });
            });
        }
        r << Esquema::ddlTabela(tipo, t, guid);
    }
    return r;
}

namespace {

QString chaveUnica(const QString& tabela)
{
    const Esquema::Tabela* t = Esquema::tabela(tabela);
    return t && t->chave.size() == 1 ? t->chave.first() : QString();
}

// Rows one statement renumbers.
constexpr int kOrdensPorInstrucao = 400;

// Gives the rows keyed chaves, in the order of their positions in ordem (empty: their own), the
// numbers they hold among them in ascending order: a bounded batch of rows per statement, only
// the rows whose number changes.
Resultado renumera(QSqlDatabase db, const QString& tabela, const QString& coluna, const QString& chave, const QVariantList& chaves,
                   const QList<qint64>& numeros, const QList<qsizetype>& ordem = {})
{
    QList<qint64> ordenados = numeros;
    std::sort(ordenados.begin(), ordenados.end());
    QStringList casos, onde;
    QVariantList valores, chavesMudadas;
    const auto escreve = [&]() -> Resultado {
        if (casos.isEmpty())
            return {};
        QSqlQuery q(db);
        if (!corre(q, QStringLiteral("UPDATE %1 SET %2 = CASE %3 %4 END WHERE %3 IN (%5)")
                          .arg(tabela, coluna, chave, casos.join(QLatin1Char(' ')), onde.join(QStringLiteral(", "))),
                   valores + chavesMudadas))
            return falhaDe(q, db);
        casos.clear();
        onde.clear();
        valores.clear();
        chavesMudadas.clear();
        return {};
    };
    for (qsizetype j = 0; j < chaves.size(); ++j) {
        const qsizetype i = ordem.isEmpty() ? j : ordem.at(j);
        if (numeros.at(i) == ordenados.at(j))
            continue;
        casos << QStringLiteral("WHEN ? THEN ?");
        onde << QStringLiteral("?");
        valores << chaves.at(i) << ordenados.at(j);
        chavesMudadas << chaves.at(i);
        if (casos.size() >= kOrdensPorInstrucao)
            if (Resultado r = escreve(); !r)
                return r;
    }
    return escreve();
}

} // namespace

Resultado reparaOrdensCriacao(QSqlDatabase db)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    // SQL Server numbers the column itself, and no statement changes it.
    if (tipo == TipoBD::SQLServer)
        return {};
    QList<ColunaPrograma> reparar;
    const ResultadoDe<QList<ColunaNaBase>> ordens =
        colunasNaBase(db, [](const ColunaPrograma& c) { return c.campo.ordemCriacao && !chaveUnica(c.tabela).isEmpty(); });
    if (!ordens)
        return ordens;
    for (const auto& [c, existe] : *ordens) {
        if (!existe)
            continue;
        const QString fora = tipo == TipoBD::SQLite
                                 ? QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL OR typeof(%2) <> 'integer' OR %2 < 1 LIMIT 1")
                                 : QStringLiteral("SELECT 1 FROM %1 WHERE %2 < 1 LIMIT 1");
        bool mal = false;
        for (const QString& sql : {fora, QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NOT NULL GROUP BY %2 HAVING COUNT(*) > 1 LIMIT 1")}) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!corre(q, sql.arg(c.tabela, c.campo.nome), {}))
                return falhaDe(q, db);
            if ((mal = q.next()))
                break;
        }
        if (mal)
            reparar << c;
    }
    if (reparar.isEmpty())
        return {};
    const ResultadoDe<bool> guid = Chaves::chavesGuidDaBase(db);
    if (!guid)
        return Resultado(guid);
    {
        Dialecto::Transacao t(db);
        if (!t.activa())
            return falhaDaTransacao(db, t);
        for (const ColunaPrograma& c : reparar) {
            // The fill the upgrade gives a column it adds, by the orders the rows hold first (a
            // row without one, which a typed statement stored last, after them).
            const QList<Dialecto::Comando> k = Dialecto::sqlAdicionaOrdemCriacao(
                tipo, c.tabela, c.campo.nome, chaveUnica(c.tabela),
                QStringLiteral("CASE WHEN %1 IS NULL THEN 1 ELSE 0 END, %1, ").arg(c.campo.nome) + ordemInicial(c.tabela, *guid), QString());
            if (k.size() < 2)
                return Resultado::falha(QStringLiteral("A tabela %1 não tem ordem de criação.").arg(c.tabela));
            QSqlQuery q(db);
            if (!corre(q, k.at(1).sql, k.at(1).valores))
                return falhaDe(q, db);
        }
        if (!t.confirma())
            return falhaDaTransacao(db, t);
    }
    if (tipo == TipoBD::MySQL)
        for (const ColunaPrograma& c : reparar) {
            // The counter after the greatest order now, never below where it stood (the
            // numbers of rows deleted since stay spent); a number the program formats.
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!corre(q,
                       QStringLiteral("SELECT GREATEST(COALESCE((SELECT MAX(%2) FROM %1), 0) + 1, COALESCE((SELECT AUTO_INCREMENT FROM "
                                      "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?), 1))")
                           .arg(c.tabela, c.campo.nome),
                       {c.tabela})
                || !q.next())
                return falhaDe(q, db);
            const qint64 contador = q.value(0).toLongLong();
            q.finish();
            if (!corre(q, QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = %2").arg(c.tabela).arg(contador), {}))
                return falhaDe(q, db);
        }
    for (const ColunaPrograma& c : std::as_const(reparar))
        qWarning().noquote() << QStringLiteral("Ordens de criação da tabela %1 numeradas de novo.").arg(c.tabela);
    return {};
}

Resultado reparaOrdensCriacao(int codEmpresa)
{
    // A company that is not there, or cannot be reached, has nothing to number: the caller's
    // own steps say so (and no SQLite file is made).
    if (Dialecto::tipoBDActual() == TipoBD::SQLite && !QFileInfo::exists(ficheiroBDEmpresa(codEmpresa)))
        return {};
    LigacaoTemporaria l(QStringLiteral("reparaordens"));
    ResultadoDe<QSqlDatabase> db = preparaLigacao(l.nome(), nomeBDEmpresa(codEmpresa), Espera::Administracao);
    if (!db || !db->open())
        return {};
    Dialecto::preparaSessao(*db);
    return reparaOrdensCriacao(*db);
}

ResultadoDe<qint64> ultimaOrdem(QSqlDatabase db, const QString& tabela)
{
    const QString coluna = Esquema::colunaOrdemCriacao(tabela);
    if (coluna.isEmpty())
        return Resultado::falha(QStringLiteral("A tabela %1 não tem ordem de criação.").arg(tabela));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!corre(q, QStringLiteral("SELECT MAX(%1) FROM %2").arg(coluna, tabela), {}))
        return falhaDe(q, db);
    return q.next() ? q.value(0).toLongLong() : 0;
}

Resultado ordenaGuardadas(QSqlDatabase db, const QString& tabela, qint64 acima, const QHash<QString, QDateTime>& criacao)
{
    const QString coluna = Esquema::colunaOrdemCriacao(tabela);
    const QString chave = chaveUnica(tabela);
    if (coluna.isEmpty() || chave.isEmpty())
        return Resultado::falha(QStringLiteral("A tabela %1 não tem ordem de criação.").arg(tabela));
    // The rows in the rule's order and their numbers in their own: a plain read, which on the
    // servers sees this transaction's rows and none another desk stored meanwhile.
    // The header rule's first terms, the date and the creation time, read beside them where the
    // creation times given stand in for the stored ones.
    const bool porCriacao = !criacao.isEmpty() && tabela.compare(QLatin1String("vrelcabstk"), Qt::CaseInsensitive) == 0;
    QVariantList chaves, datas;
    QList<std::pair<bool, QDateTime>> tempos;
    QList<qint64> numeros;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!corre(q, QStringLiteral("SELECT %1, %2%5 FROM %3 WHERE %2 > ? ORDER BY %4")
                          .arg(chave, coluna, tabela, ordemInicial(tabela, true, coluna),
                               porCriacao ? QStringLiteral(", DATA_DOC_S, datcria, TIPO_DOC_S") : QString()),
                   {acima}))
            return falhaDe(q, db);
        while (q.next()) {
            chaves << q.value(0);
            numeros << q.value(1).toLongLong();
            if (porCriacao) {
                datas << q.value(2);
                const QDateTime t = criacao.value(q.value(0).toString(), q.value(3).toDateTime());
                tempos << std::pair{fechoSemCriacao(q.value(4), t), t};
            }
        }
    }
    // Within a date, by the finer time (a closing without one last, as the rule has it): rows of
    // one time keep the rule's order of the rest.
    if (porCriacao) {
        QList<qsizetype> posicoes(chaves.size());
        std::iota(posicoes.begin(), posicoes.end(), 0);
        for (qsizetype i = 0; i < posicoes.size();) {
            qsizetype fim = i + 1;
            while (fim < posicoes.size() && datas.at(fim) == datas.at(i))
                ++fim;
            std::stable_sort(posicoes.begin() + i, posicoes.begin() + fim,
                             [&](qsizetype a, qsizetype b) { return tempos.at(a) < tempos.at(b); });
            i = fim;
        }
        return renumera(db, tabela, coluna, chave, chaves, numeros, posicoes);
    }
    return renumera(db, tabela, coluna, chave, chaves, numeros);
}

Resultado ordenaGuardadas(QSqlDatabase db, const QString& tabela, qint64 acima, const QStringList& colunas,
                          const std::function<qint64(const QVariantList&)>& posicao)
{
    const QString coluna = Esquema::colunaOrdemCriacao(tabela);
    const QString chave = chaveUnica(tabela);
    if (coluna.isEmpty() || chave.isEmpty() || colunas.isEmpty())
        return Resultado::falha(QStringLiteral("A tabela %1 não tem ordem de criação.").arg(tabela));
    // The rows in the order they were stored, with the place the caller gives each.
    QVariantList chaves;
    QList<qint64> numeros, lugares;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!corre(q, QStringLiteral("SELECT %1, %2, %4 FROM %3 WHERE %2 > ? ORDER BY %2")
                          .arg(chave, coluna, tabela, colunas.join(QStringLiteral(", "))),
                   {acima}))
            return falhaDe(q, db);
        while (q.next()) {
            chaves << q.value(0);
            numeros << q.value(1).toLongLong();
            QVariantList v;
            for (int i = 0; i < colunas.size(); ++i)
                v << q.value(2 + i);
            lugares << posicao(v);
        }
    }
    QList<qsizetype> posicoes(chaves.size());
    std::iota(posicoes.begin(), posicoes.end(), 0);
    std::stable_sort(posicoes.begin(), posicoes.end(), [&](qsizetype x, qsizetype y) { return lugares.at(x) < lugares.at(y); });
    return renumera(db, tabela, coluna, chave, chaves, numeros, posicoes);
}

namespace {

// The program's index that leads with a creation-order column.
QString indiceOrdemCriacao(const ColunaPrograma& c)
{
    if (const Esquema::Tabela* t = Esquema::tabela(c.tabela))
        for (const Esquema::Indice& i : t->indices)
            if (!i.colunas.isEmpty() && i.colunas.first().compare(c.campo.nome, Qt::CaseInsensitive) == 0)
                return i.nome;
    return {};
}

} // namespace

QList<Instrucao> instrucoesColunaPrograma(TipoBD tipo, const ColunaPrograma& c, bool guid, bool indexada)
{
    if (!c.campo.ordemCriacao)
        return {instrucaoColunaPrograma(tipo, c)};
    const Esquema::Tabela* t = Esquema::tabela(c.tabela);
    const QString indice = indexada ? QString() : indiceOrdemCriacao(c);
    const QString chave = t && t->chave.size() == 1 ? t->chave.first() : QString();
    QList<Instrucao> r;
    for (const Dialecto::Comando& k :
         Dialecto::sqlAdicionaOrdemCriacao(tipo, c.tabela, c.campo.nome, chave, ordemInicial(c.tabela, guid), indice)) {
        Instrucao i{k.sql, k.valores};
        // The fill is a write; the rest changes the table.
        i.ddl = !k.sql.startsWith(QLatin1String("UPDATE"));
        r << i;
    }
    return r;
}

namespace {

// The columns of the program's own that the database's tables lack.
ResultadoDe<QList<ColunaPrograma>> colunasEmFalta(QSqlDatabase db)
{
    const ResultadoDe<QList<ColunaNaBase>> lidas = colunasNaBase(db, [](const ColunaPrograma&) { return true; });
    if (!lidas)
        return Resultado(lidas);
    QList<ColunaPrograma> r;
    for (const ColunaNaBase& c : *lidas)
        if (!c.existe)
            r << c.coluna;
    return r;
}

// The creation-order columns, of the tables the database has, of which pergunta says yes.
ResultadoDe<QList<ColunaPrograma>> ordensCriacaoOnde(QSqlDatabase db,
                                                     const std::function<ResultadoDe<bool>(const ColunaNaBase&)>& pergunta)
{
    const ResultadoDe<QList<ColunaNaBase>> ordens = colunasNaBase(db, [](const ColunaPrograma& c) { return c.campo.ordemCriacao; });
    if (!ordens)
        return Resultado(ordens);
    QList<ColunaPrograma> r;
    for (const ColunaNaBase& c : *ordens) {
        const ResultadoDe<bool> sim = pergunta(c);
        if (!sim)
            return sim;
        if (*sim)
            r << c.coluna;
    }
    return r;
}

// The creation-order columns an upgrade stopped half-way left unfinished
// (Dialecto::ordemCriacaoPorTerminar).
ResultadoDe<QList<ColunaPrograma>> ordensPorTerminar(QSqlDatabase db)
{
    return ordensCriacaoOnde(db, [&](const ColunaNaBase& c) -> ResultadoDe<bool> {
        if (!c.existe)
            return false;
        return Dialecto::ordemCriacaoPorTerminar(db, c.coluna.tabela, c.coluna.campo.nome);
    });
}

} // namespace

bool faltaColunaPrograma(QSqlDatabase db)
{
    const ResultadoDe<QList<ColunaPrograma>> falta = colunasEmFalta(db);
    if (!falta || !falta->isEmpty())
        return true;
    // One an upgrade left unfinished is wanting too (a failed read asks for the upgrade, which
    // reads it again and says why).
    const ResultadoDe<QList<ColunaPrograma>> porTerminar = ordensPorTerminar(db);
    return !porTerminar || !porTerminar->isEmpty();
}

QStringList tabelasPrograma()
{
    QStringList r;
    for (const Tabela& t : Esquema::tabelasEmpresa())
        if (t.origem == Esquema::Origem::Programa)
            r << t.nome;
    return r;
}

namespace {

ResultadoDe<QStringList> tabelasEmFalta(QSqlDatabase db)
{
    return ModBD::tabelas(db).comValor([](const QStringList& tabelas) -> ResultadoDe<QStringList> {
        QStringList r;
        for (const QString& t : tabelasPrograma())
            if (!contemNome(tabelas, t))
                r << t;
        return r;
    });
}

} // namespace

bool faltaLinhasModelo(QSqlDatabase db)
{
    const ResultadoDe<bool> falta = ModBD::tabelas(db).comValor([&](const QStringList& tabelas) -> ResultadoDe<bool> {
        if (!contemNome(tabelas, QStringLiteral("vreldocstk")))
            return false;
        QSqlQuery q(db);
        if (!corre(q, Dialecto::primeiras(Dialecto::tipoDe(db), QStringLiteral("SELECT 1 FROM vreldocstk"), 1), {}))
            return falhaDe(q, db);
        return !q.next();
    });
    return !falta || *falta;
}

bool faltaTabelaPrograma(QSqlDatabase db)
{
    // A failed read asks for the upgrade, which reads it again and says why.
    const ResultadoDe<QStringList> falta = tabelasEmFalta(db);
    return !falta || !falta->isEmpty();
}

namespace {

// The indexes of the program's own that the database's tables lack.
ResultadoDe<QList<IndicePrograma>> indicesEmFalta(QSqlDatabase db)
{
    return ModBD::tabelas(db).comValor([&](const QStringList& tabelas) -> ResultadoDe<QList<IndicePrograma>> {
        QList<IndicePrograma> r;
        for (const IndicePrograma& i : indicesPrograma()) {
            if (!contemNome(tabelas, i.tabela))
                continue;
            const ResultadoDe<bool> existe = Dialecto::existeIndice(db, i.tabela, i.indice.nome);
            if (!existe)
                return Resultado(existe);
            if (!*existe)
                r << i;
        }
        return r;
    });
}

// The retired indexes the database's tables still have.
ResultadoDe<QList<IndicePrograma>> indicesRetiradosPresentes(QSqlDatabase db)
{
    return ModBD::tabelas(db).comValor([&](const QStringList& tabelas) -> ResultadoDe<QList<IndicePrograma>> {
        QList<IndicePrograma> r;
        for (const IndicePrograma& i : indicesRetirados()) {
            if (!contemNome(tabelas, i.tabela))
                continue;
            const ResultadoDe<bool> existe = Dialecto::existeIndice(db, i.tabela, i.indice.nome);
            if (!existe)
                return Resultado(existe);
            if (*existe)
                r << i;
        }
        return r;
    });
}

} // namespace

ResultadoDe<bool> faltaIndicePrograma(QSqlDatabase db)
{
    const ResultadoDe<QList<IndicePrograma>> falta = indicesEmFalta(db);
    if (!falta)
        return falta;
    if (!falta->isEmpty())
        return true;
    const ResultadoDe<QList<IndicePrograma>> retirados = indicesRetiradosPresentes(db);
    if (!retirados)
        return retirados;
    return !retirados->isEmpty();
}

namespace {

// The creation-order columns whose retired trigger the database still has.
ResultadoDe<QList<ColunaPrograma>> gatilhosPresentes(QSqlDatabase db)
{
    return ordensCriacaoOnde(db, [&](const ColunaNaBase& c) {
        return Dialecto::existeGatilhoOrdemCriacao(db, c.coluna.tabela, c.coluna.campo.nome);
    });
}

} // namespace

ResultadoDe<bool> temGatilhoRetirado(QSqlDatabase db)
{
    if (Dialecto::tipoDe(db) != TipoBD::SQLite)
        return false;
    const ResultadoDe<QList<ColunaPrograma>> presentes = gatilhosPresentes(db);
    if (!presentes)
        return presentes;
    return !presentes->isEmpty();
}

namespace {

// What a table has of its type of third party, as read: the columns it has, whether one is the
// type's, whether it has a key and whether the key holds the type.
struct EstadoTipoTerceiro {
    QStringList colunas;
    bool temColuna = false;
    bool temChave = false;
    bool naChave = false;
};

ResultadoDe<EstadoTipoTerceiro> estadoTipoTerceiro(QSqlDatabase db, const TipoTerceiro& t)
{
    const ResultadoDe<QStringList> colunas = nomesColunas(db, t.tabela);
    if (!colunas)
        return Resultado(colunas);
    return ModBD::chavePrimaria(db, t.tabela).comValor([&](const QSqlIndex& chave) -> ResultadoDe<EstadoTipoTerceiro> {
        EstadoTipoTerceiro e;
        e.colunas = *colunas;
        e.temColuna = contemNome(e.colunas, t.coluna);
        e.temChave = !chave.isEmpty();
        e.naChave = e.temColuna && chave.contains(t.coluna);
        return e;
    });
}

} // namespace

bool faltaTipoTerceiro(QSqlDatabase db)
{
    // A failed read asks for the upgrade, which reads it again and says why.
    for (const TipoTerceiro& t : tabelasTipoTerceiro()) {
        const ResultadoDe<EstadoTipoTerceiro> e = estadoTipoTerceiro(db, t);
        if (!e || !e->naChave)
            return true;
    }
    return false;
}

// ---- Driver -------------------------------------------------------------------------------

ActualizaBD::~ActualizaBD()
{
    fechaBDAdministrador();
}

bool ActualizaBD::aberta() const
{
    return m_ligacaoCriada && QSqlDatabase::database(QString::fromLatin1(ModMain::kCnVersao), false).isOpen();
}

QSqlDatabase ActualizaBD::ligacao() const
{
    return QSqlDatabase::database(QString::fromLatin1(ModMain::kCnVersao), false);
}

void ActualizaBD::fechaBDAdministrador()
{
    const QString nome = QString::fromLatin1(ModMain::kCnVersao);
    if (!QSqlDatabase::contains(nome))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    m_ligacaoCriada = false;
}

Resultado ActualizaBD::abreBDAdministrador(qint16 codEmpresa)
{
    fechaBDAdministrador();
    const QString nome = QString::fromLatin1(ModMain::kCnVersao);
    const bool ficheiro = ModMain::tipoBD() == QLatin1String("ACCESS");
    // Opening a missing file would create an empty database in its place.
    if (ficheiro && !QFileInfo(ficheiroBDEmpresa(codEmpresa)).isFile())
        return Resultado::falha(QStringLiteral("A base de dados \"%1\" não existe.").arg(ficheiroBDEmpresa(codEmpresa)));
    Resultado r;
    {
        ResultadoDe<QSqlDatabase> db = preparaLigacao(nome, nomeBDEmpresa(codEmpresa), Espera::Administracao);
        if (!db)
            return db;
        m_ligacaoCriada = true;
        // The server kinds log in with the administrator login typed in the window.
        if (!ficheiro) {
            db->setUserName(m_utilizador);
            db->setPassword(m_password);
        }
        if (!db->open()) {
            QString texto = db->lastError().text();
            if (texto.trimmed().isEmpty())
                texto = QStringLiteral("Não foi possível abrir a base de dados %1.").arg(nomeBDEmpresa(codEmpresa));
            r = falhaDe(db->lastError(), *db, texto);
        } else if (!Dialecto::preparaSessao(*db)) {
            r = Resultado::falha(QStringLiteral("Não foi possível registar a ordenação portuguesa."));
        }
    }
    if (!r)
        fechaBDAdministrador();
    return r;
}

Resultado ActualizaBD::executa(double versaoGuardada, bool guid)
{
    return executaEm(ligacao(), versaoGuardada, guid);
}

Resultado ActualizaBD::executaEm(QSqlDatabase db, double versaoGuardada, bool guid)
{
    m_executados.clear();
    m_tabelasFeitas.clear();
    m_chavesFeitas.clear();
    m_indicesFeitos.clear();
    m_colunasFeitas.clear();
    m_gatilhosRetirados.clear();
    m_tabelasProgramaFeitas.clear();
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A ligação de administração não está aberta."));
    // The version statement updates the one row; a table without it gets it first.
    // The cause with it: a server gone is told as such, and nothing is planned.
    if (const ResultadoDe<double> lida = leVersaoEmpresa(db); !lida) {
        Resultado r = lida;
        r.mensagem = QStringLiteral("Não foi possível ler a versão da base de dados.") + QStringLiteral("\n") + lida.mensagem;
        return r;
    }
    // What is done of the run, told before each step and pass.
    QList<const Passo*> devidos;
    for (const Passo& p : passosActualizacao())
        if (versaoGuardada < p.versao)
            devidos << &p;
    const QStringList passagens{QString::fromUtf8("O tipo de terceiro dos descontos e das avenças"),
                                QString::fromUtf8("As chaves das tabelas"),
                                QString::fromUtf8("As colunas do programa"),
                                QString::fromUtf8("A ordem de criação dos documentos e dos movimentos"),
                                QString::fromUtf8("Os gatilhos retirados"),
                                QString::fromUtf8("Os índices do programa"),
                                QString::fromUtf8("As tabelas do programa"),
                                QString::fromUtf8("O conteúdo inicial da empresa"),
                                QString::fromUtf8("As estatísticas das tabelas")};
    const int total = int(devidos.size() + passagens.size());
    int feitos = 0;
    const auto avanca = [&](const QString& texto) {
        if (m_avanco)
            m_avanco(feitos, total, texto);
        ++feitos;
    };
    for (const Passo* p : std::as_const(devidos)) {
        avanca(QString::fromUtf8("A actualizar para a versão %1").arg(p->versao));
        if (Resultado r = executaPasso(db, *p, guid); !r)
            return r;
        m_executados << p->versao;
    }
    avanca(passagens.at(0));
    if (Resultado r = executaTipoTerceiro(db, guid); !r)
        return r;
    avanca(passagens.at(1));
    if (Resultado r = executaChavesRegisto(db); !r)
        return r;
    avanca(passagens.at(2));
    if (Resultado r = executaColunasPrograma(db); !r)
        return r;
    avanca(passagens.at(3));
    if (Resultado r = reparaOrdensCriacao(db); !r)
        return r;
    avanca(passagens.at(4));
    if (Resultado r = executaGatilhosRetirados(db); !r)
        return r;
    avanca(passagens.at(5));
    if (Resultado r = executaIndicesPrograma(db); !r)
        return r;
    avanca(passagens.at(6));
    if (Resultado r = executaTabelasPrograma(db, guid); !r)
        return r;
    avanca(passagens.at(7));
    if (Resultado r = Esquema::completaLinhasModelo(db); !r)
        return Resultado::falha(QString::fromUtf8("Não foi possível gravar o conteúdo inicial da empresa.") + QStringLiteral("\n")
                                    + r.mensagem,
                                r.origem, r.codigo, r.tipo);
    // New indexes and tables leave the planner without figures for them.
    QStringList tabelas;
    for (const Esquema::Tabela& t : Esquema::tabelasEmpresa())
        tabelas << t.nome;
    // Figures the planner lacks only make some reads slower: an upgrade that did its work
    // succeeds, with the failure told in the log and kept for the caller.
    avanca(passagens.at(8));
    m_avisoEstatisticas.clear();
    if (!Dialecto::actualizaEstatisticas(db, tabelas)) {
        m_avisoEstatisticas = QStringLiteral("Não foi possível actualizar as estatísticas da base de dados.");
        qWarning().noquote() << m_avisoEstatisticas;
    }
    if (m_avanco)
        m_avanco(total, total, QString::fromUtf8("Actualização concluída."));
    return {};
}

Resultado ActualizaBD::executaTabelasPrograma(QSqlDatabase db, bool guid)
{
    m_tabelasProgramaFeitas.clear();
    const TipoBD tipo = Dialecto::tipoDe(db);
    const ResultadoDe<QStringList> emFalta = tabelasEmFalta(db);
    if (!emFalta)
        return emFalta;
    for (const QString& t : *emFalta) {
        QList<Instrucao> instrucoes;
        for (const QString& s : Esquema::ddlTabela(tipo, tabelaModelo(t), guid))
            instrucoes << Instrucao{s, {}};
        if (Resultado r = executaInstrucoes(db, instrucoes, QStringLiteral("Criação da tabela %1 falhou").arg(t), std::nullopt);
            !r)
            return r;
        m_tabelasProgramaFeitas << t;
    }
    return {};
}

Resultado ActualizaBD::executaColunasPrograma(QSqlDatabase db)
{
    m_colunasFeitas.clear();
    const TipoBD tipo = Dialecto::tipoDe(db);
    const ResultadoDe<QList<ColunaPrograma>> emFalta = colunasEmFalta(db);
    if (!emFalta)
        return emFalta;
    const QList<ColunaPrograma>& falta = *emFalta;
    const ResultadoDe<QList<ColunaPrograma>> porTerminar = ordensPorTerminar(db);
    if (!porTerminar)
        return porTerminar;
    // The rows a creation order numbers follow the company's key form, as its tables have it.
    bool guid = false;
    for (const ColunaPrograma& c : falta + *porTerminar)
        if (c.campo.ordemCriacao) {
            const ResultadoDe<bool> g = Chaves::chavesGuidDaBase(db);
            if (!g)
                return g;
            guid = *g;
            break;
        }
    // A column added, or a creation order whose adding stopped half-way: for that one, the
    // statements after the column's adding (its rows numbered again, every row stored since among
    // them, then the numbering, and the index unless an upgrade of an older version, finding the
    // column there, has made it meanwhile).
    const auto acaba = [&](const ColunaPrograma& c, qsizetype desde) -> Resultado {
        bool indexada = false;
        if (desde > 0) {
            const ResultadoDe<bool> i = Dialecto::existeIndice(db, c.tabela, indiceOrdemCriacao(c));
            if (!i)
                return i;
            indexada = *i;
        }
        if (Resultado r = executaInstrucoes(db, instrucoesColunaPrograma(tipo, c, guid, indexada).mid(desde),
                                            QStringLiteral("Actualização da coluna %1 da tabela %2 falhou")
                                                .arg(c.campo.nome, c.tabela),
                                            std::nullopt);
            !r)
            return r;
        m_colunasFeitas << c.tabela + QLatin1Char('.') + c.campo.nome;
        return {};
    };
    for (const ColunaPrograma& c : falta)
        if (Resultado r = acaba(c, 0); !r)
            return r;
    for (const ColunaPrograma& c : *porTerminar)
        if (Resultado r = acaba(c, 1); !r)
            return r;
    return {};
}

Resultado ActualizaBD::executaGatilhosRetirados(QSqlDatabase db)
{
    m_gatilhosRetirados.clear();
    const TipoBD tipo = Dialecto::tipoDe(db);
    if (tipo != TipoBD::SQLite)
        return {};
    const ResultadoDe<QList<ColunaPrograma>> presentes = gatilhosPresentes(db);
    if (!presentes)
        return presentes;
    for (const ColunaPrograma& c : *presentes) {
        if (Resultado r = executaInstrucoes(db, {Instrucao{Dialecto::sqlRemoveGatilhoOrdemCriacao(tipo, c.tabela, c.campo.nome), {}}},
                                            QStringLiteral("Actualização da coluna %1 da tabela %2 falhou")
                                                .arg(c.campo.nome, c.tabela),
                                            std::nullopt);
            !r)
            return r;
        m_gatilhosRetirados << c.tabela + QLatin1Char('.') + c.campo.nome;
    }
    return {};
}

Resultado ActualizaBD::executaIndicesPrograma(QSqlDatabase db)
{
    m_indicesFeitos.clear();
    m_indicesRetirados.clear();
    const TipoBD tipo = Dialecto::tipoDe(db);
    const ResultadoDe<QList<IndicePrograma>> retirados = indicesRetiradosPresentes(db);
    if (!retirados)
        return retirados;
    for (const IndicePrograma& i : *retirados) {
        if (Resultado r = executaInstrucoes(db, {instrucaoRemoveIndiceRetirado(tipo, i)},
                                            QStringLiteral("Actualização do índice %1 da tabela %2 falhou")
                                                .arg(i.indice.nome, i.tabela),
                                            std::nullopt);
            !r)
            return r;
        m_indicesRetirados << i.tabela + QLatin1Char('.') + i.indice.nome;
    }
    const ResultadoDe<QList<IndicePrograma>> falta = indicesEmFalta(db);
    if (!falta)
        return falta;
    for (const IndicePrograma& i : *falta) {
        if (Resultado r = executaInstrucoes(db, {instrucaoIndicePrograma(tipo, i)},
                                            QStringLiteral("Actualização do índice %1 da tabela %2 falhou")
                                                .arg(i.indice.nome, i.tabela),
                                            std::nullopt);
            !r)
            return r;
        m_indicesFeitos << i.tabela + QLatin1Char('.') + i.indice.nome;
    }
    return {};
}

Resultado ActualizaBD::executaChavesRegisto(QSqlDatabase db)
{
    m_chavesFeitas.clear();
    const TipoBD tipo = Dialecto::tipoDe(db);
    const ResultadoDe<QStringList> semChave = tabelasSemChaveRegisto(db);
    if (!semChave)
        return semChave;
    for (const QString& tabela : *semChave) {
        const ResultadoDe<QStringList> colunas = nomesColunas(db, tabela);
        if (!colunas)
            return Resultado(colunas);
        if (Resultado r = executaInstrucoes(db, instrucoesChaveRegisto(tipo, tabela, *colunas),
                                            QStringLiteral("Actualização da chave da tabela %1 falhou").arg(tabela),
                                            std::nullopt);
            !r)
            return r;
        m_chavesFeitas << tabela;
    }
    return {};
}

Resultado ActualizaBD::executaPasso(QSqlDatabase db, const Passo& p, bool guid)
{
    const QList<Instrucao> instrucoes = instrucoesPasso(Dialecto::tipoDe(db), p, guid);
    return executaInstrucoes(db, instrucoes, QStringLiteral("Actualização para a versão %1 falhou").arg(p.versao),
                             p.versao);
}

Resultado ActualizaBD::executaTipoTerceiro(QSqlDatabase db, bool guid)
{
    m_tabelasFeitas.clear();
    const TipoBD tipo = Dialecto::tipoDe(db);
    for (const TipoTerceiro& t : tabelasTipoTerceiro()) {
        const ResultadoDe<EstadoTipoTerceiro> e = estadoTipoTerceiro(db, t);
        if (!e)
            return e;
        if (e->naChave)
            continue;
        const QList<Instrucao> instrucoes = instrucoesTipoTerceiro(tipo, t, e->temChave, e->colunas, guid);
        if (Resultado r = executaInstrucoes(
                db, instrucoes, QStringLiteral("Actualização do tipo de terceiro da tabela %1 falhou").arg(t.tabela),
                std::nullopt);
            !r)
            return r;
        m_tabelasFeitas << t.tabela;
    }
    return {};
}

Resultado ActualizaBD::executaInstrucoes(QSqlDatabase db, const QList<Instrucao>& instrucoes, const QString& titulo,
                                         std::optional<int> versao)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    const auto falha = [&](const QString& texto, const QString& sql, const QSqlError& e = {}) {
        QString m = titulo + QStringLiteral(":\n") + texto;
        if (!sql.isEmpty())
            m += QStringLiteral("\n\n") + sql;
        return falhaDe(e, db, m);
    };
    const auto executaUma = [&](const Instrucao& i) -> Resultado {
        QSqlQuery q(db);
        const bool feito = corre(q, i.sql, i.valores);
        if (feito || (i.ddl && Dialecto::erroJaExiste(q.lastError(), tipo)))
            return {};
        return falha(q.lastError().text(), i.sql, q.lastError());
    };

    // SQLite and SQL Server take the whole step in one transaction; MySQL commits each DDL
    // statement by itself, so there only the updates and the version go in one.
    std::optional<Dialecto::Transacao> tr;
    if (tipo != TipoBD::MySQL) {
        tr.emplace(db);
        if (!tr->activa())
            return falha(tr->erro(), {});
    }
    for (const Instrucao& i : instrucoes) {
        if (!i.ddl && !tr) {
            tr.emplace(db);
            if (!tr->activa())
                return falha(tr->erro(), {});
        }
        if (Resultado r = executaUma(i); !r)
            return r;
    }
    if (!tr) {
        tr.emplace(db);
        if (!tr->activa())
            return falha(tr->erro(), {});
    }
    if (versao) {
        if (Resultado r = executaUma(instrucaoVersao(*versao)); !r)
            return r;
    }
    if (!tr->confirma())
        return falha(tr->erro(), {});
    return {};
}

} // namespace ModBD
