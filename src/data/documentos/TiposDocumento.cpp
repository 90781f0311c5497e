/*
 * Reads, numbers, saves and deletes document types in vreldocstk, along with their accounting row
 * in vreldocpoc and their period counters in vreldocnum. The option lists translate between the
 * positions held in an Ecra and the codes stored in the columns. A save checks the fields, finds
 * out whether the type is new, checks the permission that follows from that, asks about counters
 * set too low, and only then opens the transaction. Inside it the type's row is locked and its
 * existence checked again, because another desk may have changed it in the meantime. Deleting
 * follows the same pattern, with the count of stored documents made under the lock.
 */
#include "data/documentos/TiposDocumento.h"

#include "data/RepeticaoConflitos.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Numeracao.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"
#include "data/dialogos/Pesquisa.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace TiposDocumento {

const QString kSemPermissaoCriar = QStringLiteral("Você não tem permissão para criar documentos!");
const QString kSemPermissaoAlterar = QStringLiteral("Você não tem permissão para alterar documentos!");
const QString kSemPermissaoEliminar = QStringLiteral("Você não tem permissão para eliminar documentos!");
const QString kInexistente = QStringLiteral("Este documento não se encontra na base de dados!");
const QString kComMovimentos =
    QStringLiteral("Tipo de documento com movimentos! Não é possivel eliminar este tipo de documento !");
const QString kPerguntaEliminar = QStringLiteral("deseja realmente eliminar este documento?");
const QString kNomeVazio = QStringLiteral("Introduza o nome/descrição do documento!");
const QString kCodigoInvalido = QStringLiteral("O número do documento tem de estar entre 1 e 999!");

namespace {

// The save's refusal of a type that another desk created or deleted between the window's reads
// and the save.
const QString kMudouNoutroPosto = QStringLiteral(
    "Este tipo de documento foi criado ou eliminado noutro posto enquanto o editava.\n"
    "Nada foi gravado: volte a carregá-lo.");

// Turns a database NULL into an empty string, so the string fields filled through it do not tell
// NULL from empty. Where the difference matters, as in leFicha's inteiro, the variant itself is
// tested.
QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// The columns in the order that linhaDe reads them.
const char* const kColunas = "DOC_COD, DOC_NOME, DOC_TIPO, DOC_TIPO2, DOC_DRIVER, DOC_ABRV";

// Reads by position, so any query handed to it must select exactly kColunas in that order. The
// query must already stand on a row.
Linha linhaDe(const QSqlQuery& q)
{
    Linha l;
    l.codigo = q.value(0).toInt();
    l.nome = texto(q.value(1));
    l.tipo = texto(q.value(2));
    l.tipo2 = texto(q.value(3));
    l.driver = texto(q.value(4));
    l.abreviatura = texto(q.value(5));
    return l;
}

// Passes the query's error text to callers that asked for it; a null erro is accepted and the text
// is dropped.
void falha(QString* erro, const QSqlQuery& q)
{
    if (erro)
        *erro = q.lastError().text();
}

// Codes are read as Latin-1 and labels as UTF-8, because the labels carry accented letters. The
// order given is kept, and it matters: positions in these lists are what an Ecra holds.
QList<Opcao> opcoes(std::initializer_list<std::pair<const char*, const char*>> l)
{
    QList<Opcao> r;
    for (const auto& [c, t] : l)
        r << Opcao{QString::fromLatin1(c), QString::fromUtf8(t)};
    return r;
}

// Indexed from 0, while the months in Escrita and DOC_MES run from 1, so each lookup subtracts 1.
// The bytes are UTF-8 and need fromUtf8, as in \"Março\".
const char* const kMeses[12] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                                "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};

// A failed outcome of the database.
ResultadoTipo falhou(const Resultado& r)
{
    return Recusas::falha<ResultadoTipo>(r);
}

// The refusals, as the window of the types shows them.
enum class Recusa { SemPermissao, Invalido, Inexistente, ComMovimentos };

// Builds a refusal whose window title and icon follow from the reason, while the caller supplies
// the message. A refusal is kept apart from falhou, which carries a database failure.
ResultadoTipo recusa(Recusa motivo, const QString& mensagem)
{
    ResultadoTipo t;
    switch (motivo) {
    case Recusa::SemPermissao:
        t.recusar({mensagem, QStringLiteral("Acesso negado"), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        break;
    case Recusa::Invalido:
        t.recusar({mensagem, QStringLiteral("Protector da base de dados"), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        break;
    case Recusa::Inexistente:
        t.recusar({mensagem, QStringLiteral("Desconhecido"), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        break;
    case Recusa::ComMovimentos:
        t.recusar({mensagem, QString(), Prompt::Botoes::Ok, Prompt::Icone::Nenhum, 0});
        break;
    }
    return t;
}

// The outcome when the user answers no, or when there is no callback to ask with. It is a refusal
// with an empty prompt, so it is neither a success nor a database failure.
ResultadoTipo desistencia()
{
    ResultadoTipo t;
    t.recusar({});
    return t;
}

// Whether the type's row is stored; with bloqueia it stays locked until the transaction ends
// (a document save of the type locks the same row for its number).
Resultado existe(QSqlDatabase& db, int codigo, bool bloqueia, bool& existe, QString* serie = nullptr)
{
    // The lock text has two possible places, after the table name and at the end of the statement.
    // Each helper supplies the text for its place according to the database type, and without
    // bloqueia both stay empty.
    const TipoBD tipo = tipoDe(db);
    QSqlQuery q(db);
    const QString sql = QStringLiteral("SELECT DOC_EXT FROM vreldocstk")
                      + (bloqueia ? Dialecto::dicaBloqueio(tipo) : QString())
                      + QStringLiteral(" WHERE DOC_COD = ?")
                      + (bloqueia ? Dialecto::paraActualizar(tipo) : QString());
    if (!ModBD::corre(q, sql, {codigo}))
        return ModBD::falhaDe(q, db);
    // A missing row is not an error: the call succeeds with existe false and an empty serie.
    // Callers must test the returned Resultado before they trust either output.
    existe = q.next();
    if (serie)
        *serie = existe ? texto(q.value(0)) : QString();
    return {};
}

// The permission of an operation, a failed query told apart from a refusal.
std::optional<ResultadoTipo> semPermissao(QSqlDatabase& db, qint16 codUtil, Regras::OperacaoPermissao operacao,
                                           const QString& mensagem)
{
    // An empty optional means the operation is allowed. TemPermissao returns false both for a
    // denied permission and for a query that failed, so f is looked at first; otherwise a database
    // error would be shown as a missing permission.
    Resultado f;
    if (Empresas::TemPermissao(db, codUtil, operacao, Regras::AreaPermissao::TiposDocumento, &f))
        return std::nullopt;
    if (!f)
        return falhou(f);
    return recusa(Recusa::SemPermissao, mensagem);
}

// Runs corpo in a write transaction of its own, committed when it succeeds, run again when it
// loses a lock conflict with another desk (a document being saved holds the type's row).
Resultado emTransacao(QSqlDatabase& db, const std::function<Resultado()>& corpo)
{
    // corpo can run more than once for a single call, so questions to the user are asked before
    // this point and not inside it. The connection passed in by ModBD is ignored, as the callers'
    // lambdas already hold db.
    return ModBD::emTransacao(db, [&](QSqlDatabase) { return corpo(); });
}

// One counter that the save writes.
struct Escrita {
    int mes = -1;        // -1: DOC_NUM; 0: the year's row; 1 to 12: a month's row
    qint64 valor = 0;
};

// Names a counter for the question to the user. With mes 3 and ano 2024 the result is \"Contador
// Mensal de Março de 2024\".
QString nomeContador(const Escrita& e, int ano)
{
    if (e.mes < 0)
        return QStringLiteral("Contador Perpétuo");
    if (e.mes == 0)
        return QStringLiteral("Contador Anual de %1").arg(ano);
    return QStringLiteral("Contador Mensal de %1 de %2").arg(QString::fromUtf8(kMeses[e.mes - 1])).arg(ano);
}

// The highest number part of the documents of the type stored in a period (the year, and the
// month when mes is above 0; every date with ano 0), their series text removed as a suffix.
ResultadoDe<qint64> maiorGuardado(QSqlDatabase& db, int codigo, const QString& serie, int ano, int mes)
{
    // The number is stored as text with the series attached, so the highest value is worked out
    // here row by row and not with MAX in SQL, which would compare text.
    QString sql = QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ?");
    QVariantList valores{codigo};
    if (ano > 0) {
        // The period is half open: the first day is included and the first day of the next period
        // is not. For ano 2024 and mes 12 it runs from 2024-12-01 up to but not including
        // 2025-01-01, so a time of day on the last date cannot drop a document.
        const QDate inicio(ano, mes > 0 ? mes : 1, 1);
        const QDate fim = mes > 0 ? inicio.addMonths(1) : inicio.addYears(1);
        sql += QStringLiteral(" AND DATA_DOC_S >= ? AND DATA_DOC_S < ?");
        valores << inicio << fim;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    // Starting from 0 means that a period without documents yields 0, and a counter of 0 or more
    // is then never reported as too low.
    qint64 maior = 0;
    while (q.next())
        maior = qMax(maior, ModBD::valorNumerico(ModBD::partNumero(texto(q.value(0)), serie)));
    return maior;
}

// The counters the save writes, by the numbering mode saved: a new type every counter shown,
// a stored one only those the user edited.
QList<Escrita> escritas(const Ecra& e, bool novo)
{
    // The continuous counter is considered under every numbering mode, since DOC_NUM is a column
    // of the type's own row. A new type with annual numbering therefore yields two entries, mes -1
    // and mes 0; one with monthly numbering yields thirteen.
    QList<Escrita> r;
    if (novo || e.perpetuo.editado)
        r << Escrita{-1, e.perpetuo.valor};
    const QString modo = codigo(numeracoes(), e.numeracao);
    if (modo == QLatin1String("A")) {
        if (novo || e.anual.editado)
            r << Escrita{0, e.anual.valor};
    } else if (modo == QLatin1String("M")) {
        // The array index is 0 to 11 but the stored month is 1 to 12, because month 0 is the row
        // of the whole year.
        for (int m = 0; m < 12; ++m)
            if (novo || e.mensais[m].editado)
                r << Escrita{m + 1, e.mensais[m].valor};
    }
    return r;
}

// The question for the counters that would stand below a number already stored; empty when
// there is none. DOC_NUM counts only under continuous numbering, where it numbers documents.
ResultadoDe<QString> perguntaContadores(QSqlDatabase& db, const Ecra& e, const QString& serie, const QList<Escrita>& lista)
{
    // e.numeracao is a position in numeracoes(), so it is turned into its code before the
    // comparison. This is the mode being saved, not the one stored.
    const bool continua = codigo(numeracoes(), e.numeracao) == QLatin1String("S");
    QStringList linhas;
    for (const Escrita& w : lista) {
        if (w.mes < 0 && !continua)
            continue;
        // The perpetual counter is compared with documents of every date, which maiorGuardado
        // takes from ano 0. qMax turns its mes of -1 into 0, so no month is applied.
        const ResultadoDe<qint64> maior = maiorGuardado(db, e.codigo, serie, w.mes < 0 ? 0 : e.ano, qMax(w.mes, 0));
        // The failure is cast to its base Resultado because the two results carry different value
        // types; only the error passes on, not the number.
        if (!maior)
            return static_cast<const Resultado&>(maior);
        // A counter equal to the highest number is accepted, since it holds the last number used.
        // With 15 stored, a counter of 15 adds no line and a counter of 10 does.
        if (w.valor < *maior)
            linhas << QStringLiteral("%1: %2 (último número guardado: %3)").arg(nomeContador(w, e.ano)).arg(w.valor).arg(*maior);
    }
    if (linhas.isEmpty())
        return QString();
    return QStringLiteral("Os contadores seguintes ficam abaixo de números já guardados neste tipo de documento:\n")
         + linhas.join(QLatin1Char('\n'))
         + QStringLiteral("\n\nOs próximos números propostos podem saltar para trás. Deseja gravar mesmo assim?");
}

// The values of the vreldocstk row from the window's, in the order of kCamposTipo.
const QStringList kCamposTipo = {
    QStringLiteral("DOC_TIPO"),   QStringLiteral("DOC_NOME"),   QStringLiteral("DOC_ABRV"),
    QStringLiteral("DOC_AUTONUM"), QStringLiteral("DOC_VALSTK"), QStringLiteral("DOC_QTDSTK"),
    QStringLiteral("DOC_PRMSTK"), QStringLiteral("DOC_MOVCCO"), QStringLiteral("DOC_DRIVER"),
    QStringLiteral("DOC_TIPO2"),  QStringLiteral("DOC_VIAS"),   QStringLiteral("DOC_EXT"),
    QStringLiteral("doc_iva"),    QStringLiteral("doc_stkqtd"), QStringLiteral("doc_stkval"),
    QStringLiteral("doc_preco"),  QStringLiteral("Doc_Prod")};

// The values must match kCamposTipo in number and order, because both the INSERT and the UPDATE
// pair them by position. A column added to one needs its value at the same place in the other.
QVariantList valoresTipo(const Ecra& e)
{
    // Positions become stored codes here. The current-account link is the type's code plus 1000,
    // so type 5 stores 1005, or 0 when the option is off. stkQtd and stkVal positions 0, 1 and 2
    // are stored as -1, 0 and 1, and a negative position as 1; iva and preco fall back to 0.
    return {codigo(movimentos(), e.movimento),
            e.nome,
            e.abreviatura,
            codigo(numeracoes(), e.numeracao),
            codigo(efeitosStock(), e.valorAcumulado),
            codigo(efeitosStock(), e.quantidadeAcumulada),
            codigo(precosMedios(), e.precoMedio),
            e.contaCorrente ? e.codigo + 1000 : 0,
            nomeLayout(e.layout),
            codigo(especies(), e.especie),
            e.vias,
            e.extensao,
            e.iva >= 0 ? e.iva : 0,
            e.stkQtd >= 0 ? e.stkQtd - 1 : 1,
            e.stkVal >= 0 ? e.stkVal - 1 : 1,
            e.preco >= 0 ? e.preco : 0,
            e.producao};
}

// Returns exactly nine accounts, cutting a longer list and padding a shorter one with empty
// strings. The loops that index 0 to 8 rely on this.
QStringList contasDe(const Ecra& e)
{
    QStringList c = e.contas.mid(0, 9);
    while (c.size() < 9)
        c << QString();
    return c;
}

// Columns and values are appended in step, and the question marks are counted from the columns, so
// the three stay equal in number.
Resultado insereContabilidade(QSqlDatabase& db, const Ecra& e)
{
    QStringList campos{QStringLiteral("DOC_CODSTK"), QStringLiteral("DOC_POCDOC")};
    QVariantList valores{e.codigo, e.contabilidade};
    const QStringList contas = contasDe(e);
    for (int i = 0; i < 9; ++i) {
        campos << QStringLiteral("DOC_POCCNT_%1").arg(i + 1);
        valores << contas[i];
    }
    // The tenth account column is given a fixed \"0\" on insertion only; contasDe supplies nine,
    // and actualizaContabilidade leaves this column untouched.
    campos << QStringLiteral("DOC_POCCNT_10");
    valores << QStringLiteral("0");
    QStringList marcas;
    for (qsizetype i = 0; i < campos.size(); ++i)
        marcas << QStringLiteral("?");
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("INSERT INTO vreldocpoc (%1) VALUES (%2)")
                             .arg(campos.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                      valores))
        return ModBD::falhaDe(q, db);
    return {};
}

// A stored type may have no accounting row, in which case an UPDATE would change nothing and
// report no error. The row is therefore looked up first and inserted when absent.
Resultado actualizaContabilidade(QSqlDatabase& db, const Ecra& e)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_CODSTK FROM vreldocpoc WHERE DOC_CODSTK = ?"), {e.codigo}))
        return ModBD::falhaDe(q, db);
    const bool temLinha = q.next();
    // Releases the SELECT's result before the same query object or another one on this connection
    // runs the next statement.
    q.finish();
    if (!temLinha)
        return insereContabilidade(db, e);
    QStringList sets{QStringLiteral("DOC_POCDOC = ?")};
    QVariantList valores{e.contabilidade};
    const QStringList contas = contasDe(e);
    for (int i = 0; i < 9; ++i) {
        sets << QStringLiteral("DOC_POCCNT_%1 = ?").arg(i + 1);
        valores << contas[i];
    }
    // The code is bound last, to match the question mark in the WHERE clause after those of the
    // SET list.
    valores << e.codigo;
    if (!ModBD::corre(q, QStringLiteral("UPDATE vreldocpoc SET %1 WHERE DOC_CODSTK = ?").arg(sets.join(QStringLiteral(", "))),
                      valores))
        return ModBD::falhaDe(q, db);
    return {};
}

// The type's current-account type, code + 1000, carrying its abbreviation and name.
Resultado gravaTipoCco(QSqlDatabase& db, const Ecra& e)
{
    // The row is written on every save, whether or not contaCorrente is set, so a rename of the
    // type also reaches it. The upsert is keyed by DESCR_COD, which makes the first save and later
    // ones the same statement.
    QSqlQuery q(db);
    const QString sql = Dialecto::upsert(tipoDe(db), QStringLiteral("vreldoccco"),
                                         {QStringLiteral("DESCR_COD"), QStringLiteral("DESCR_ABRV"),
                                          QStringLiteral("DESCR_NOME"), QStringLiteral("DESCR_MR")},
                                         {QStringLiteral("DESCR_COD")});
    if (!ModBD::corre(q, sql, {e.codigo + 1000, e.abreviatura, e.nome, QStringLiteral("S")}))
        return ModBD::falhaDe(q, db);
    return {};
}

// A counter's row is identified by type, year and month, and may not exist yet for a year just
// opened, hence the upsert. Only the entries in lista are written, so counters the user did not
// edit on a stored type keep their current values.
Resultado gravaContadores(QSqlDatabase& db, const Ecra& e, const QList<Escrita>& lista)
{
    QSqlQuery q(db);
    const QString sql = Dialecto::upsert(tipoDe(db), QStringLiteral("vreldocnum"),
                                         {QStringLiteral("DOC_CODSTK"), QStringLiteral("DOC_ANO"),
                                          QStringLiteral("DOC_MES"), QStringLiteral("DOC_ULTNUM")},
                                         {QStringLiteral("DOC_CODSTK"), QStringLiteral("DOC_ANO"), QStringLiteral("DOC_MES")});
    for (const Escrita& w : lista) {
        if (w.mes < 0)
            continue;   // DOC_NUM goes with the type's row
        if (!ModBD::corre(q, sql, {e.codigo, e.ano, w.mes, w.valor}))
            return ModBD::falhaDe(q, db);
    }
    return {};
}

// Does the whole save under the lock on the type's row; the first failure is returned at once, so
// that the transaction is not committed with only some of the tables written.
Resultado gravaNaTransacao(QSqlDatabase& db, const Ecra& e, bool novo, const QList<Escrita>& lista, bool& mudou)
{
    bool existeAgora = false;
    if (Resultado r = existe(db, e.codigo, true, existeAgora); !r)
        return r;
    // True in the two cases where the earlier read no longer holds: a new type that now exists, or
    // a stored one that is now gone. mudou lets grava show this as a refusal and not as a database
    // error.
    mudou = existeAgora == novo;
    if (mudou)
        return Resultado::falha(kMudouNoutroPosto);

    QSqlQuery q(db);
    QVariantList valores = valoresTipo(e);
    if (novo) {
        // The counter goes into the INSERT as DOC_NUM. escritas lists it for every new type, and 0
        // is only the starting value.
        qint64 perpetuo = 0;
        for (const Escrita& w : lista)
            if (w.mes < 0)
                perpetuo = w.valor;
        QStringList campos{QStringLiteral("DOC_COD"), QStringLiteral("DOC_NUM")};
        campos << kCamposTipo;
        // Each prepend pushes the earlier one back, so the code ends up first and the counter
        // second, matching DOC_COD and DOC_NUM at the head of campos.
        valores.prepend(perpetuo);
        valores.prepend(e.codigo);
        QStringList marcas;
        for (qsizetype i = 0; i < campos.size(); ++i)
            marcas << QStringLiteral("?");
        if (!ModBD::corre(q, QStringLiteral("INSERT INTO vreldocstk (%1) VALUES (%2)")
                                 .arg(campos.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                          valores))
            return ModBD::falhaDe(q, db);
        if (Resultado r = insereContabilidade(db, e); !r)
            return r;
    } else {
        QStringList sets;
        for (const QString& c : kCamposTipo)
            sets << c + QStringLiteral(" = ?");
        // The continuous counter only when the user set it: documents of other desks move it.
        for (const Escrita& w : lista)
            if (w.mes < 0) {
                // The extra column and its value are both added after those of kCamposTipo and
                // before the code of the WHERE clause, which keeps the binding order right.
                sets << QStringLiteral("DOC_NUM = ?");
                valores << w.valor;
            }
        valores << e.codigo;
        if (!ModBD::corre(q, QStringLiteral("UPDATE vreldocstk SET %1 WHERE DOC_COD = ?").arg(sets.join(QStringLiteral(", "))),
                          valores))
            return ModBD::falhaDe(q, db);
        if (Resultado r = actualizaContabilidade(db, e); !r)
            return r;
    }
    // These writes are common to new and stored types, and come after the type's row has been
    // inserted or updated.
    if (Resultado r = gravaTipoCco(db, e); !r)
        return r;
    return gravaContadores(db, e, lista);
}

} // namespace

// Lists types with codes below 1000 by name, without regard to the user. An empty optional means
// the query failed, while an empty list means there are no such types.
std::optional<QList<Linha>> doNavegador(QSqlDatabase db, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT %1 FROM vreldocstk WHERE DOC_COD < 1000 ORDER BY DOC_NOME")
                    .arg(QLatin1String(kColunas)), {})) {
        falha(erro, q);
        return std::nullopt;
    }
    QList<Linha> linhas;
    while (q.next())
        linhas << linhaDe(q);
    return linhas;
}

// Same list, narrowed to the types that the user's permissions allow. The condition is put into
// the SQL as text and its bound values travel in valores, so the condition must be built before
// the query runs.
std::optional<QList<Linha>> doNavegador(QSqlDatabase db, qint16 codUtil, QString* erro)
{
    QVariantList valores;
    const QString sql = QStringLiteral("SELECT %1 FROM vreldocstk WHERE DOC_COD < 1000 AND %2 ORDER BY DOC_NOME")
                            .arg(QLatin1String(kColunas),
                                 Pesquisa::condicaoTiposPermitidos(QStringLiteral("DOC_COD"), codUtil, valores));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores)) {
        falha(erro, q);
        return std::nullopt;
    }
    QList<Linha> linhas;
    while (q.next())
        linhas << linhaDe(q);
    // next() returns false both at the end of the rows and on an error while fetching, so the
    // error is checked here to avoid passing off a partial list as complete.
    if (q.lastError().isValid()) {
        falha(erro, q);
        return std::nullopt;
    }
    return linhas;
}

// The return value tells only whether the query ran. A code that does not exist returns true with
// linha empty, so callers need to check both.
bool le(QSqlDatabase db, int codigo, std::optional<Linha>& linha, QString* erro)
{
    linha.reset();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT %1 FROM vreldocstk WHERE DOC_COD = ?").arg(QLatin1String(kColunas)), {codigo})) {
        falha(erro, q);
        return false;
    }
    if (q.next())
        linha = linhaDe(q);
    return true;
}

// ---- Codes --------------------------------------------------------------------------------

const QList<Opcao>& movimentos()
{
    // Built once on first use and then shared by reference. An Ecra holds a position in this list
    // while the database holds the code, so reordering entries changes the meaning of positions
    // but not of stored rows.
    static const QList<Opcao> l = opcoes({{"A", "Abertura"},
                                          {"E", "Entrada"},
                                          {"S", "Saída"},
                                          {"T", "Transferência"},
                                          {"P", "Produção"},
                                          {"C", "Compra"},
                                          {"V", "Venda"},
                                          {"N", "Encomenda"},
                                          {"B", "Contabilístico"},
                                          {"AV", "Avenças"}});
    return l;
}

const QList<Opcao>& especies()
{
    static const QList<Opcao> l = opcoes({{"F", "Factura"},
                                          {"V", "Venda a dinheiro"},
                                          {"D", "Nota de débito"},
                                          {"C", "Nota de crédito"},
                                          {"R", "Recibo"},
                                          {"O", "Outros"}});
    return l;
}

const QList<Opcao>& numeracoes()
{
    static const QList<Opcao> l = opcoes({{"S", "Contínua"}, {"A", "Anual"}, {"M", "Mensal"}, {"N", "Nenhuma"}});
    return l;
}

const QList<Opcao>& efeitosStock()
{
    static const QList<Opcao> l = opcoes({{"A", "Adiciona"}, {"S", "Subtrai"}, {"N", "Não altera"}});
    return l;
}

const QList<Opcao>& precosMedios()
{
    static const QList<Opcao> l = opcoes({{"A", "Altera"}, {"N", "Não altera"}});
    return l;
}

QStringList textosEfeitos()
{
    return {QStringLiteral("-"), QStringLiteral("Não altera"), QStringLiteral("+")};
}

QStringList textosIva()
{
    return {QStringLiteral("Não"), QStringLiteral("Sim")};
}

QStringList textosPreco()
{
    return {QString(), QStringLiteral("Custo Fixo")};
}

// The argument is trimmed and put in upper case before the comparison, so \" av\" finds \"AV\" at
// position 9 of movimentos(). An unknown or empty code gives -1, which codigo turns back into an
// empty string.
int posicao(const QList<Opcao>& lista, const QString& codigo)
{
    const QString c = codigo.trimmed().toUpper();
    for (qsizetype i = 0; i < lista.size(); ++i)
        if (lista[i].codigo == c)
            return int(i);
    return -1;
}

// The inverse of posicao. Any position outside the list, including the -1 of an empty selection,
// gives an empty string and never reads past the end.
QString codigo(const QList<Opcao>& lista, int posicao)
{
    return posicao >= 0 && posicao < lista.size() ? lista[posicao].codigo : QString();
}

// The order of the tests matters: a type with tipo2 \"R\" goes under \"Recibos\" even when its
// tipo is \"V\" or \"C\". A tipo that matches none of the tests, such as \"P\", gives an empty
// string.
QString grupoArvore(const QString& tipo, const QString& tipo2)
{
    if (tipo2 == QLatin1String("R") || tipo == QLatin1String("B"))
        return QStringLiteral("Recibos");
    if (tipo == QLatin1String("V"))
        return QStringLiteral("Vendas");
    if (tipo == QLatin1String("C"))
        return QStringLiteral("Compras");
    static const QStringList internos = {QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("T"),
                                         QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("AV")};
    if (internos.contains(tipo))
        return QStringLiteral("Outros");
    return {};
}

// ---- The record ---------------------------------------------------------------------------

int proximoCodigoDe(const QList<int>& codigosOrdenados)
{
    // Finds the first gap, and needs the codes in ascending order. For 1, 2, 4 the step from 2 to
    // 4 is greater than 1, so the result is 3; for 2, 3 it is 1, as it is for an empty list.
    // Duplicates give a step of 0 and do no harm.
    int ultimo = 0;
    for (int c : codigosOrdenados) {
        if (c < 1)
            continue;
        if (c - ultimo > 1)
            break;
        ultimo = c;
    }
    return ultimo + 1;
}

// The code is only a proposal and nothing is reserved: another desk can take it before the save,
// which gravaNaTransacao then detects. With 1 to 999 all in use the result is 1000 or more, which
// grava refuses.
ResultadoDe<int> proximoCodigo(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_COD FROM vreldocstk WHERE DOC_COD > ? ORDER BY DOC_COD"), {0}))
        return ModBD::falhaDe(q, db);
    QList<int> codigos;
    while (q.next())
        codigos << q.value(0).toInt();
    return proximoCodigoDe(codigos);
}

// Scans back from the end to the last slash, backslash or colon, so paths of either style work.
// \"C:\\docs\\fact.rpt\" gives \"fact.rpt\", and a text that ends in a separator gives an empty
// string.
QString ficheiroLayout(const QString& texto)
{
    qsizetype i = texto.size();
    while (i > 0) {
        const QChar c = texto.at(i - 1);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            break;
        --i;
    }
    return texto.mid(i);
}

// Cuts at the first dot of the file name, not the last: \"fact.v2.rpt\" gives \"fact\". A name
// without a dot gives an empty string.
QString nomeLayout(const QString& texto)
{
    const QString nome = ficheiroLayout(texto);
    const qsizetype ponto = nome.indexOf(QLatin1Char('.'));
    return ponto < 0 ? QString() : nome.left(ponto);
}

// Has three outcomes: a failure when a query fails, a success holding an empty optional when the
// code is not stored, and a success holding the record. Callers must check the result before the
// optional inside it.
ResultadoDe<std::optional<Ficha>> leFicha(QSqlDatabase db, int codigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_NUM, DOC_AUTONUM, DOC_VALSTK, "
                                     "DOC_QTDSTK, DOC_PRMSTK, DOC_MOVCCO, DOC_DRIVER, DOC_TIPO2, DOC_VIAS, DOC_EXT, "
                                     "doc_iva, doc_stkqtd, doc_stkval, doc_preco, Doc_Prod FROM vreldocstk WHERE DOC_COD = ?"),
                      {codigo}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<Ficha>();
    Ficha f;
    f.codigo = q.value(0).toInt();
    f.tipo = texto(q.value(1));
    f.nome = texto(q.value(2));
    f.abreviatura = texto(q.value(3));
    f.ultimoNumero = ModBD::valorNumerico(texto(q.value(4)));
    f.autonum = texto(q.value(5));
    f.valStk = texto(q.value(6));
    f.qtdStk = texto(q.value(7));
    f.prmStk = texto(q.value(8));
    f.movCco = ModBD::valorNumerico(texto(q.value(9)));
    f.driver = texto(q.value(10));
    f.tipo2 = texto(q.value(11));
    f.vias = ModBD::valorNumerico(texto(q.value(12)));
    f.extensao = texto(q.value(13));
    // Keeps NULL apart from 0 for these columns, which ModBD::valorNumerico over texto would not
    // do.
    const auto inteiro = [&q](int i) -> std::optional<int> {
        const QVariant v = q.value(i);
        if (v.isNull())
            return std::nullopt;
        return int(ModBD::valorNumerico(v.toString()));
    };
    f.iva = inteiro(14);
    f.stkQtd = inteiro(15);
    f.stkVal = inteiro(16);
    f.preco = inteiro(17);
    f.producao = inteiro(18);
    q.finish();

    QStringList colunas{QStringLiteral("DOC_POCDOC")};
    for (int i = 1; i <= 9; ++i)
        colunas << QStringLiteral("DOC_POCCNT_%1").arg(i);
    if (!ModBD::corre(q, QStringLiteral("SELECT %1 FROM vreldocpoc WHERE DOC_CODSTK = ?").arg(colunas.join(QStringLiteral(", "))),
                      {codigo}))
        return ModBD::falhaDe(q, db);
    // A type without an accounting row is still a valid record; its contas list then stays without
    // entries, so readers should not assume nine.
    if (q.next()) {
        f.temContabilidade = true;
        f.contabilidade = int(ModBD::valorNumerico(texto(q.value(0))));
        for (int i = 1; i <= 9; ++i)
            f.contas << texto(q.value(i));
    }
    return std::optional<Ficha>(f);
}

ResultadoDe<Contadores> leContadores(QSqlDatabase db, int codigo, int ano)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DOC_MES, DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = ? AND DOC_ANO = ? "
                                     "ORDER BY DOC_MES"),
                      {codigo, ano}))
        return ModBD::falhaDe(q, db);
    Contadores c;
    while (q.next()) {
        const int mes = q.value(0).toInt();
        const qint64 valor = ModBD::valorNumerico(texto(q.value(1)));
        // Month 0 is the annual counter, and months 1 to 12 go to indexes 0 to 11. Other values
        // are skipped, which also keeps the index within the array; periods without a row keep the
        // defaults of Contadores.
        if (mes == 0)
            c.anual = valor;
        else if (mes >= 1 && mes <= 12)
            c.mensais[mes - 1] = valor;
    }
    return c;
}

// The checks that need no database read of the type come first. Permission can be tested only
// after the existence read, because that read decides whether the save counts as creating or
// altering.
ResultadoTipo grava(QSqlDatabase db, qint16 codUtil, const Ecra& e, const Confirmacao& confirma)
{
    // Code 0 is the tree's group nodes; 1000 and above are the program's own types.
    if (e.codigo < 1 || e.codigo > 999)
        return recusa(Recusa::Invalido, kCodigoInvalido);
    if (e.nome.trimmed().isEmpty())
        return recusa(Recusa::Invalido, kNomeVazio);
    const struct {
        const char* tabela;
        QString coluna;
        const char* rotulo;
        // The layout is measured as nomeLayout returns it, since that short name is what
        // valoresTipo stores, and not the whole path.
        QString valor;
    } textos[] = {{"vreldocstk", QStringLiteral("DOC_NOME"), "Nome/Descrição", e.nome},
                  {"vreldocstk", QStringLiteral("DOC_ABRV"), "Abrev.", e.abreviatura},
                  {"vreldocstk", QStringLiteral("DOC_EXT"), "Ext.", e.extensao},
                  {"vreldocstk", QStringLiteral("DOC_DRIVER"), "Formato do documento", nomeLayout(e.layout)}};
    for (const auto& t : textos)
        if (Resultado r = Validacao::tamanho(QString::fromLatin1(t.tabela), t.coluna, QString::fromUtf8(t.rotulo), t.valor); !r)
            return recusa(Recusa::Invalido, r.mensagem);
    // Measured on the same nine padded values that the accounting row receives, so what is checked
    // is what is written.
    const QStringList contas = contasDe(e);
    for (int i = 0; i < 9; ++i)
        if (Resultado r = Validacao::tamanho(QStringLiteral("vreldocpoc"), QStringLiteral("DOC_POCCNT_%1").arg(i + 1), QString(),
                                             contas[i]);
            !r)
            return recusa(Recusa::Invalido, r.mensagem);

    bool guardado = false;
    QString serie;
    if (Resultado r = existe(db, e.codigo, false, guardado, &serie); !r)
        return falhou(r);
    const bool novo = !guardado;
    if (auto s = semPermissao(db, codUtil, novo ? Regras::OperacaoPermissao::Criar : Regras::OperacaoPermissao::Alterar, novo ? kSemPermissaoCriar : kSemPermissaoAlterar))
        return *s;

    const QList<Escrita> lista = escritas(e, novo);
    // The year is required only when an annual or monthly counter will be written. The check also
    // keeps ano 0 away from maiorGuardado, where it would mean every date and not one period.
    bool periodos = false;
    for (const Escrita& w : lista)
        periodos = periodos || w.mes >= 0;
    if (periodos && (e.ano < 1 || e.ano > 9999))
        return recusa(Recusa::Invalido, QStringLiteral("Introduza o ano dos contadores!"));

    // Asked before the transaction, so that no lock is held while the user reads the question.
    const ResultadoDe<QString> pergunta = perguntaContadores(db, e, novo ? e.extensao : serie, lista);
    if (!pergunta)
        return falhou(pergunta);
    // Without a callback nobody can agree to the lower counters, so the save is abandoned just as
    // when the user says no.
    if (!pergunta->isEmpty() && (!confirma || !confirma(*pergunta)))
        return desistencia();

    bool mudou = false;
    const Resultado r = emTransacao(db, [&] { return gravaNaTransacao(db, e, novo, lista, mudou); });
    if (!r) {
        if (mudou)
            return recusa(Recusa::Invalido, r.mensagem);
        return falhou(r);
    }
    ResultadoTipo feito;
    feito.novo = novo;
    return feito;
}

// Permission, existence and the user's answer are settled before the transaction. An absent type
// is refused here, but one that disappears after the question counts as deleted.
ResultadoTipo elimina(QSqlDatabase db, qint16 codUtil, int codigo, const Confirmacao& confirma)
{
    if (auto s = semPermissao(db, codUtil, Regras::OperacaoPermissao::Eliminar, kSemPermissaoEliminar))
        return *s;
    bool guardado = false;
    if (Resultado r = existe(db, codigo, false, guardado); !r)
        return falhou(r);
    if (!guardado)
        return recusa(Recusa::Inexistente, kInexistente);
    if (!confirma || !confirma(kPerguntaEliminar))
        return desistencia();

    bool comMovimentos = false;
    const Resultado r = emTransacao(db, [&]() -> Resultado {
        // The type's row locked first: a document being saved with the type holds it, so the
        // count below sees that document once it is stored.
        bool aindaExiste = false;
        if (Resultado e = existe(db, codigo, true, aindaExiste); !e)
            return e;
        if (!aindaExiste)
            return {};   // gone meanwhile: nothing left to delete
        QSqlQuery q(db);
        if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(CHAVE_CABECALHO) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {codigo}))
            return ModBD::falhaDe(q, db);
        // The result leaves through this captured variable, because finding documents is not a
        // database failure: the body returns success without deleting, and the refusal is built
        // after the transaction.
        comMovimentos = q.next() && q.value(0).toLongLong() > 0;
        q.finish();
        if (comMovimentos)
            return {};
        // The three tables are cleared in one transaction, so a failure in a later statement does
        // not leave a type without its accounting row or counters.
        for (const char* sql : {"DELETE FROM vreldocstk WHERE DOC_COD = ?", "DELETE FROM vreldocpoc WHERE DOC_CODSTK = ?",
                                "DELETE FROM vreldocnum WHERE DOC_CODSTK = ?"})
            if (!ModBD::corre(q, QString::fromLatin1(sql), {codigo}))
                return ModBD::falhaDe(q, db);
        return {};
    });
    if (!r)
        return falhou(r);
    if (comMovimentos)
        return recusa(Recusa::ComMovimentos, kComMovimentos);
    return {};
}

} // namespace TiposDocumento
