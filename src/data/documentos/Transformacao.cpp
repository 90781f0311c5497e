/*
 * Copies stored documents of one type into new documents of another type, one save per source, and
 * records which source each came from. The window first lists the candidates with a preview of
 * their new numbers, then runs the ticked keys. The run repeats the checks once, then for each key
 * reads the source header and lines, settles the exemption reasons with the user, and hands the
 * writing to the save unit as a callback. What is read for one source travels in a single work
 * record that the callback reads, so the callback can run again after a key clash. A source that
 * fails is logged and the run goes on to the next.
 */
#include "data/documentos/Transformacao.h"

#include "data/regras/CabecalhoDocumento.h"
#include "data/regras/DataFecho.h"
#include "data/regras/MotivoIsencao.h"
#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "data/Chaves.h"
#include "data/RepeticaoConflitos.h"
#include "data/Esquema.h"
#include "data/GravacaoDocumento.h"
#include "data/Numeracao.h"
#include "data/ResultadoBD.h"
#include "data/dialogos/Pesquisa.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/LinhaGravada.h"
#include "data/documentos/Manutencao.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <cmath>

namespace Transformacao {

namespace {

const QString kTituloBloqueio = QStringLiteral("Bloqueio");
const QString kTituloAcesso = QStringLiteral("Acesso negado");
// The highest line number a line can carry.
constexpr int kLinhaMaxima = 32767;

using Recusas::mensagem;

Verificacao recusa(const Prompt::Mensagem& m)
{
    return Recusas::recusa<Verificacao>(m);
}

Verificacao falhaVerificacao(const Resultado& r)
{
    return Recusas::falha<Verificacao>(r);
}

// A text as it is written: a Null as the empty text.
QString textoDe(const QVariant& v)
{
    // A null QString can reach the database as NULL, so it is swapped for an empty literal.
    // Columns written through here therefore hold an empty text where the source had nothing.
    const QString t = v.isNull() ? QString() : v.toString();
    return t.isNull() ? QStringLiteral("") : t;
}

// The whole number of a field: its numeric value rounded, 0 when Null or empty.
qint64 inteiroDe(const QVariant& v) { return Campos::codigoDeCampo(v); }

// An invalid date becomes a Null that still carries the date type, so it can be bound as a date
// parameter. In a range condition such a Null matches no row, since comparing with NULL is never
// true in SQL.
QVariant dataOuNula(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// The pattern is fixed and does not follow the user's locale: 5 March 2024 gives "05-03-2024". An
// invalid date gives an empty text.
QString textoData(const QDate& d)
{
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

// The sources of the ranges on the headers "h", with their bound values; comLigadas keeps those
// a link names as source.
QString condicaoIntervalo(const Escolhas& e, bool comLigadas, QVariantList& v)
{
    // The values go into v in the order of the question marks below, so a caller that adds
    // conditions must place them after this text and append their values after this call. The
    // upper date bound is the day after dAte, compared with "<": for a last day of the 31st, a
    // document dated the 31st at 18:30 is still inside.
    v << e.iTipoOrigem << e.sDoNum << e.sAoNum << dataOuNula(e.dDe)
      << dataOuNula(e.dAte.isValid() ? e.dAte.addDays(1) : QDate());
    // The whole last day, whatever time a date carries.
    QString c = QStringLiteral("h.TIPO_DOC_S = ? AND h.NRDOC_S >= ? AND h.NRDOC_S <= ? AND h.DATA_DOC_S >= ? "
                               "AND h.DATA_DOC_S < ?");
    if (!comLigadas)
        c += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM vreltrf t WHERE t.TIPODOC_ORG1 = h.TIPO_DOC_S "
                            "AND t.NRDOC_ORG1 = h.NRDOC_S)");
    return c;
}

// The closing-date check of the list and of the run.
const QString kTextoAbaixoBloqueio = QString::fromUtf8("A data está abaixo da data de bloqueio, impossível continuar.");

// With the run's own date chosen, the single working date decides and no document is read. With
// the source dates kept, one document of the ranges in the closed period is enough to refuse.
// Without a closing date stored there is nothing to check, and a failed read is reported as a
// failure, not as a refusal.
Verificacao verificaFecho(QSqlDatabase db, const Escolhas& e, const Contexto& ctx)
{
    const ResultadoDe<std::optional<QDate>> fecho = Regras::leDataFecho(db);
    if (!fecho)
        return falhaVerificacao(fecho);
    if (!*fecho)
        return {};
    if (e.bDataTransformacao) {
        if (Regras::dataFechada(ctx.dDataTrabalho, *fecho))
            return recusa(mensagem(kTextoAbaixoBloqueio, Prompt::Icone::Exclamacao, kTituloBloqueio));
        return {};
    }
    // Every document of the ranges counts, ticked or not, transformed or not.
    QVariantList v;
    const QString cond = condicaoIntervalo(e, true, v);
    // This adds its value to the same v, after the five of the ranges, which is why its text must
    // also come second in the query.
    const QString fechada = Regras::condicaoDataFechada(QStringLiteral("h.DATA_DOC_S"), **fecho, v);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk h WHERE ") + cond + QStringLiteral(" AND ") + fechada,
                      v))
        return falhaVerificacao(ModBD::falhaDe(q, db));
    if (q.next() && q.value(0).toLongLong() > 0)
        return recusa(mensagem(QString::fromUtf8("Existem documentos abaixo da data de bloqueio, impossível continuar."),
                               Prompt::Icone::Exclamacao, kTituloBloqueio));
    return {};
}

// Looks the column's size up in the program's own schema description. An unknown table, an unknown
// column or a size of 0 falls back to defeito.
int tamanhoColuna(const char* tabela, const char* coluna, int defeito)
{
    const Esquema::Tabela* t = Esquema::tabela(QString::fromLatin1(tabela));
    const Esquema::Campo* c = t ? t->campo(QString::fromLatin1(coluna)) : nullptr;
    return c && c->tamanho > 0 ? c->tamanho : defeito;
}

int tamanhoDesignacaoLinha()
{
    // The lookup runs once and is kept for the life of the program, because the schema description
    // is read for every added line otherwise.
    static const int n = tamanhoColuna("vrellinstk", "DESIGNACAO_LS", 255);
    return n;
}

// A source header: its columns by name.
struct Origem {
    // A copy of the row, so it stays readable after its query is gone. A column name the row does
    // not have gives an invalid variant, which textoDe turns into an empty text instead of an
    // error.
    QSqlRecord r;
    QVariant v(const char* nome) const { return r.value(QString::fromLatin1(nome)); }
};

// What one transformation writes besides the save unit's key and number.
struct Trabalho {
    // Both are references to the caller's objects: a work record must not outlive the call to
    // transformaDoc that builds it.
    const Escolhas& e;
    const Contexto& ctx;
    Origem origem;
    // Kept in ascending CAB_LINHA, as the query of transformaDoc returns them. escreveDocumento
    // takes the last element's number as the highest one, so another order would make the added
    // lines collide with copied ones.
    std::vector<QSqlRecord> linhas;
    QString sNomeOrigem;       // the origin type's name, for the reference line
    QDate dData;               // the new date
    QString sGuia;             // GREM_S
    std::array<QString, 5> partes;   // name, address lines, taxpayer number
    QDateTime dtAgora;
    bool bChoqueChave = false;  // the header's insert clashed on its key
    // The reason the user chose in this run for each source line that had none (Null: none
    // chosen), which that line of the new document keeps.
    std::vector<QVariant> motivos;
};

// The source's lines as the new document takes them, each with the reason it brings: the one
// chosen for it in this run, else the one it was issued with.
std::vector<Regras::LinhaMotivo> linhasParaMotivos(const Trabalho& t)
{
    // The result has one entry per source line at the same position, and the callers use those
    // positions to index t.linhas and t.motivos. A full global discount marks every line as fully
    // discounted, whatever its own two discounts say.
    const Origem& o = t.origem;
    const bool descontoGlobal = Regras::descontoTotal({Dinheiro::valorGuardado(o.v("DESC1_S")),
                                                      Dinheiro::valorGuardado(o.v("DESC2_S"))});
    std::vector<Regras::LinhaMotivo> r;
    r.reserve(t.linhas.size());
    for (std::size_t i = 0; i < t.linhas.size(); ++i) {
        const QSqlRecord& l = t.linhas[i];
        const auto valor = [&](const char* nome) { return Dinheiro::valorGuardado(l.value(QString::fromLatin1(nome))); };
        // The size test lets this run before perguntaMotivos has filled t.motivos. A Null there
        // means nothing was chosen, and the reason stored on the line is used.
        const bool escolhido = i < t.motivos.size() && !t.motivos[i].isNull();
        r.push_back({textoDe(l.value(QStringLiteral("CODART_LS"))), valor("IVA_LS"),
                     escolhido ? t.motivos[i] : l.value(QLatin1String(Esquema::kMotivoIsencaoLinha)),
                     valor("QUANTIDADE_LS") * valor("PRECO_LS") != 0,
                     descontoGlobal || Regras::descontoTotal({valor("DESC1_LS"), valor("DESC2_LS")})});
    }
    return r;
}

// Whether the destination type is a sales one (DOC_TIPO "V"): only its lines at 0 % of a value
// must keep a reason, as its own save keeps them.
ResultadoDe<bool> destinoVendas(QSqlDatabase db, int iTipoDestino)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_TIPO FROM vreldocstk WHERE DOC_COD = ?"), {iTipoDestino}))
        return ModBD::falhaDe(q, db);
    // A code with no stored type answers false, the same as a type that is not a sales one. Blanks
    // and letter case in the stored movement type do not matter.
    return q.next() && textoDe(q.value(0)).trimmed().toUpper() == QLatin1String("V");
}

// The source as the messages name it: "Encomenda de Cliente Nº 5".
QString nomeOrigem(const Trabalho& t)
{
    return QString::fromUtf8("%1 Nº %2").arg(t.sNomeOrigem, textoDe(t.origem.v("NRDOC_S")));
}

// The refusal of a source whose lines (positions in t.linhas) keep no reason.
Resultado recusaSemMotivo(const Trabalho& t, const std::vector<std::size_t>& sem)
{
    std::vector<std::size_t> numeros;   // the lines as the origin numbers them, from 1
    for (const std::size_t i : sem)
        numeros.push_back(std::size_t(std::max<qint64>(1, inteiroDe(t.linhas[i].value(QStringLiteral("CAB_LINHA"))))) - 1);
    return Resultado::recusada(
        mensagem(Regras::textoLinhasSemMotivo(numeros, nomeOrigem(t))
                     + QString::fromUtf8(" Transforme o documento de novo e escolha então o motivo da isenção de cada "
                                         "linha (tabela \"Isenções de Iva\"), ou indique-o na ficha do artigo ou do "
                                         "terceiro."),
                 Prompt::Icone::Exclamacao, QString::fromUtf8("Motivo de isenção")));
}

// Before the save: a line of a sales document at 0 % of a value without a reason is asked of
// the user, one line at a time, and keeps the reason chosen; a line given none refuses the
// source, nothing written.
Resultado perguntaMotivos(QSqlDatabase db, Trabalho& t, const Regras::EscolhaMotivo& escolhe)
{
    // Starts with no choice for any line, so the first look-up works on the stored reasons alone.
    // The choices made below live in t and reach the database only through escreveDocumento, which
    // means that a refused source is asked about again in the next run.
    t.motivos.assign(t.linhas.size(), QVariant());
    const std::vector<Regras::LinhaMotivo> linhas = linhasParaMotivos(t);
    const ResultadoDe<QVariantList> motivos = Regras::motivosDasLinhas(db, textoDe(t.origem.v("TIPTER_S")),
                                                                       inteiroDe(t.origem.v("NRCLI_S")), linhas);
    if (!motivos)
        return motivos;
    const std::vector<std::size_t> sem = Regras::linhasSemMotivo(linhas, *motivos);
    if (sem.empty())
        return {};
    // The destination type is read only once some line lacks a reason, so a document with nothing
    // missing costs no extra query. For a destination that is not a sales type the missing reasons
    // are accepted.
    const ResultadoDe<bool> vendas = destinoVendas(db, t.e.iTipoDestino);
    if (!vendas)
        return vendas;
    if (!*vendas)
        return {};
    for (const std::size_t i : sem) {
        const QSqlRecord& l = t.linhas[i];
        const QString artigo = textoDe(l.value(QStringLiteral("CODART_LS"))).trimmed();
        // A line without an article code is named by its description in quotes, so the user can
        // still recognise it.
        const QString qual = !artigo.isEmpty() ? QString::fromUtf8("do artigo %1").arg(artigo)
                                               : QStringLiteral("\"%1\"").arg(textoDe(l.value(QStringLiteral("DESIGNACAO_LS"))).trimmed());
        // The line number is filled in first and the two texts together in one call, so that a
        // "%3" inside an article code or description is not taken for a place marker. Without a
        // callback to ask with, the answer is nothing and the source is refused.
        const std::optional<QString> motivo =
            escolhe ? escolhe(QString::fromUtf8("A linha %1 (%2) de %3 está à taxa de IVA de 0% e nem a linha, nem o artigo, "
                                                "nem o terceiro indicam o motivo da isenção. Escolha o motivo da isenção "
                                                "desta linha (tabela \"Isenções de Iva\"), que só o novo documento guarda, "
                                                "ou cancele e o documento não é transformado:")
                                  .arg(std::max<qint64>(1, inteiroDe(l.value(QStringLiteral("CAB_LINHA")))))
                                  .arg(qual, nomeOrigem(t)))
                    : std::nullopt;
        if (!motivo || motivo->trimmed().isEmpty())
            return recusaSemMotivo(t, sem);
        t.motivos[i] = motivo->trimmed();
    }
    return {};
}

// Runs inside the save, which supplies the key and the number, and may run again with new ones
// after a clash. For that reason it changes nothing in t but the clash flag. The order is the
// closing date, the header, the copied lines, the added lines and last the link to the source; the
// first step that fails ends it.
Resultado escreveDocumento(QSqlDatabase db, Trabalho& t, const QVariant& chave, const QString& numero)
{
    // Cleared on each run: a flag left from an earlier attempt would make a later failure of
    // another kind look like a key clash and repeat the save.
    t.bChoqueChave = false;
    const Origem& o = t.origem;
    const Escolhas& e = t.e;
    // The closing date as it stands now: set on another desk since the checks, it refuses.
    const ResultadoDe<std::optional<QDate>> fecho = Regras::fechoDe(db, t.dData);
    if (!fecho)
        return fecho;
    if (*fecho)
        return Resultado::recusada(mensagem(kTextoAbaixoBloqueio, Prompt::Icone::Exclamacao, kTituloBloqueio));

    QStringList colunas;
    QVariantList valores;
    // Adds the column and its value together, which keeps the two lists the same length and in the
    // same order, as the insert pairs them by position.
    auto par = [&](const char* col, const QVariant& v) {
        colunas << QString::fromLatin1(col);
        valores << v;
    };
    auto decimal = [&](const char* col) { par(col, Dinheiro::valorGuardado(o.v(col))); };
    // Copies the stored value untouched, so a Null in the source stays a Null in the new header.
    // The columns written with textoDe or inteiroDe lose their Null on the way.
    auto guardado = [&](const char* col) { par(col, o.v(col)); };
    par("CHAVE_CABECALHO", chave);
    par("DATA_DOC_S", t.dData);
    guardado("ARMAZEM_S");
    par("TIPO_DOC_S", e.iTipoDestino);
    par("NRDOC_S", numero);
    par("TIPTER_S", textoDe(o.v("TIPTER_S")));
    guardado("NRCLI_S");
    par("ARMAZEM_2", inteiroDe(o.v("ARMAZEM_2")));
    guardado("NRVEND_S");
    decimal("COMV_S");
    guardado("MOEDA_S");
    par("GREM_S", t.sGuia);
    par("NENC_S", textoDe(o.v("NENC_S")));
    decimal("DESC1_S");
    decimal("DESC2_S");
    decimal("PORTES_S");
    guardado("CONDPAG_S");
    guardado("MEIOEXP_S");
    par("HORA_SAIDA_S", inteiroDe(o.v("HORA_SAIDA_S")));
    par("HORA_CHEGADA_S", inteiroDe(o.v("HORA_CHEGADA_S")));
    par("LOCAL_CARGA_S", textoDe(o.v("LOCAL_CARGA_S")));
    par("LOCAL_DESCARGA_S", textoDe(o.v("LOCAL_DESCARGA_S")));
    par("DATA_DOCUMENTO_S", t.dData);
    par("NOME_CLIENTE_S", t.partes[0]);
    par("MORADA_CLIENTE_S", t.partes[1]);
    par("ENDERECO1_CLIENTE_S", t.partes[2]);
    par("ENDERECO2_CLIENTE_S", t.partes[3]);
    par("CONTRIBUINTE_S", t.partes[4]);
    par("MARCA_S", 0);
    // The source's rate, copied: an import's when the source was.
    par(Esquema::kMarcaImportado, Esquema::importado(o.v(Esquema::kMarcaImportado)) ? 1 : 0);
    // The new header keeps the user stored on the source, not the one running the transformation.
    guardado("UTILIZADOR_S");
    // The text built for each column name lives until the end of the statement, long enough
    // because par makes its own copy of the name.
    for (int i = 1; i <= 9; ++i)
        decimal(qPrintable(QStringLiteral("TBINC_TD_%1").arg(i)));
    for (int i = 1; i <= 9; ++i)
        decimal(qPrintable(QStringLiteral("TBTAX_TD_%1").arg(i)));
    decimal("CAMBIO_S");
    for (int i = 1; i <= 9; ++i)
        decimal(qPrintable(QStringLiteral("TBIVA_TD_%1").arg(i)));
    // The document's amounts are copied like the nine buckets above, not computed again from the
    // lines, so the new document shows the same totals as its source.
    for (const char* c : {"ILIQ_TD", "TOTINC_TD", "TOTIVA_TD", "DSCFIN_TD", "DSCLIN_TD", "LIQU_TD"})
        decimal(c);
    par("Obs", textoDe(o.v("Obs")));
    decimal("PerRet");
    decimal("ValRet");
    par("datcria", t.dtAgora);

    if (Resultado r = Regras::insereCabecalho(db, colunas, valores); !r) {
        // Only this insert sets the flag. A duplicate key met later, in the lines or in the link,
        // leaves it false and so does not repeat the save.
        t.bChoqueChave = r.chaveDuplicada();
        return r;
    }

    // The copied lines keep their numbers and the exemption reasons they were issued with; the
    // added ones follow the last.
    const QString tipoTer = textoDe(o.v("TIPTER_S"));
    qint64 linha = t.linhas.empty() ? 0 : inteiroDe(t.linhas.back().value(QStringLiteral("CAB_LINHA")));
    QStringList textos;
    if (e.bColocaGuia) {
        const QString numOrigem = textoDe(o.v("NRDOC_S"));
        textos << QStringLiteral("")
               << QString::fromUtf8("Material entregue através de %1 Nº %2 na data %3")
                      .arg(t.sNomeOrigem, numOrigem, textoData(o.v("DATA_DOC_S").toDate()));
    }
    // Blanks alone do not make a line, but a text that has something in it is stored with its
    // surrounding blanks.
    if (!e.sLinhaExtra.trimmed().isEmpty())
        textos << e.sLinhaExtra;
    // Checked before any line is inserted: with a last line of 32766, one added line still fits as
    // 32767, while the two of a delivery reference are refused.
    if (linha + textos.size() > kLinhaMaxima)
        return Resultado::falha(QString::fromUtf8("O documento tem linhas demais: nenhuma linha pode ser numerada além de %1.")
                                    .arg(kLinhaMaxima));
    std::vector<Regras::LinhaMotivo> paraMotivos = linhasParaMotivos(t);
    // One empty entry per added line keeps the reasons aligned: the answer for copied line i is at
    // i, and for added line i at the number of copied lines plus i. Both inserts below depend on
    // this.
    for (qsizetype i = 0; i < textos.size(); ++i)
        paraMotivos.push_back({});
    // The reasons are worked out again here, with the user's choices now in t.motivos, so that
    // what is written matches the cards as they stand during the save.
    const ResultadoDe<QVariantList> motivos = Regras::motivosDasLinhas(db, tipoTer, inteiroDe(o.v("NRCLI_S")), paraMotivos);
    if (!motivos)
        return motivos;
    // A sales document's line at 0 % of a value is written with its reason or not at all (a
    // card changed on another desk since the reasons were asked).
    if (const std::vector<std::size_t> sem = Regras::linhasSemMotivo(paraMotivos, *motivos); !sem.empty()) {
        const ResultadoDe<bool> vendas = destinoVendas(db, e.iTipoDestino);
        if (!vendas)
            return vendas;
        if (*vendas)
            return recusaSemMotivo(t, sem);
    }
    // A copied line keeps its numbers, its party and what it names; no order reference.
    if (Resultado r = Movimentos::insereLinhasGravadas(
            db, t.linhas.size(),
            [&](std::size_t i, Movimentos::LinhaGravada& g) {
                const QSqlRecord& l = t.linhas[i];
                const auto c = [&](const char* nome) { return l.value(QString::fromLatin1(nome)); };
                const auto valor = [&](const char* nome) { return Dinheiro::valorGuardado(c(nome)); };
                // The date, type and number are the new document's, while warehouse, party and
                // line number come from the source line itself, which may differ from the
                // header's.
                g = Movimentos::LinhaGravada::doDocumento(chave, c("CAB_LINHA"), t.dData, c("ARMAZEM_LS"), e.iTipoDestino,
                                                          numero, textoDe(c("TIPTER_LS")), c("NRCLI_LS"));
                g.linhaDoc = c("LINHA_DOC_LS");
                g.artigo = textoDe(c("CODART_LS"));
                g.docPago = inteiroDe(c("DOCPAGO_LS"));
                g.docPagoNumero = textoDe(c("DOCPAGONUM_LS"));
                // A missing date is replaced by a Null of the date type, so the parameter keeps
                // one type from line to line.
                g.docPagoData = c("DOCPAGODAT_LS").isNull() ? dataOuNula({}) : c("DOCPAGODAT_LS");
                g.docPagoValor = valor("DOCPAGOVP_LS");
                g.designacao = textoDe(c("DESIGNACAO_LS"));
                g.quantidade = valor("QUANTIDADE_LS");
                g.medida1 = valor("MEDIDA1_LS");
                g.medida2 = valor("MEDIDA2_LS");
                g.preco = valor("PRECO_LS");
                g.iva = valor("IVA_LS");
                g.desc1 = valor("DESC1_LS");
                g.desc2 = valor("DESC2_LS");
                g.comissao = valor("COMV_LS");
                g.encomenda = QStringLiteral("");
                g.motivoIsencao = motivos->at(qsizetype(i));
                g.serie = textoDe(c("nserie"));
                g.retencao = valor("Ret");
            });
        !r)
        return r;

    if (!textos.isEmpty()) {
        // An added line has no source line to copy from, so its warehouse and party are those of
        // the header.
        const QVariant armazem = o.v("ARMAZEM_S");
        const QVariant terceiro = o.v("NRCLI_S");
        const qint64 primeira = linha + 1;
        // An added line holds only its text (no date of a named document, serial number or
        // withholding).
        if (Resultado r = Movimentos::insereLinhasGravadas(
                db, std::size_t(textos.size()),
                [&](std::size_t i, Movimentos::LinhaGravada& g) {
                    g = Movimentos::LinhaGravada::doDocumento(chave, primeira + qint64(i), t.dData, armazem, e.iTipoDestino,
                                                              numero, tipoTer, terceiro);
                    g.artigo = QStringLiteral("");
                    g.docPago = 0;
                    g.docPagoNumero = QStringLiteral("");
                    g.docPagoValor = 0;
                    // Cut to the size of the description column, since the reference is built from
                    // the type's name and number and the extra text is free: either can be longer
                    // than the column.
                    g.designacao = textos.at(qsizetype(i)).left(tamanhoDesignacaoLinha());
                    for (Movimentos::LinhaGravada::Valor* zero : {&g.quantidade, &g.medida1, &g.medida2, &g.preco, &g.iva,
                                                                  &g.desc1, &g.desc2, &g.comissao})
                        *zero = 0;
                    g.encomenda = QStringLiteral("");
                    g.motivoIsencao = motivos->at(qsizetype(t.linhas.size()) + qsizetype(i));
                });
            !r)
            return r;
    }

    // With bIgnoraTransformados no link is written, and candidatos also lists sources that already
    // have one. Without it, the link written here is what keeps the source out of the next list.
    if (!e.bIgnoraTransformados) {
        QSqlQuery q(db);
        if (!ModBD::corre(q,
                          QStringLiteral("INSERT INTO vreltrf (TIPODOC_ORG1, NRDOC_ORG1, TIPODOC_DES2, NRDOC_DES2) "
                                         "VALUES (?, ?, ?, ?)"),
                          {e.iTipoOrigem, textoDe(o.v("NRDOC_S")), e.iTipoDestino, numero})) {
            Resultado r = ModBD::falhaDe(q, db);
            // Linked by another desk meanwhile: refused with its reason, never run again.
            if (r.chaveDuplicada())
                return Resultado::recusada(
                    QString::fromUtf8("O documento %1 já foi transformado noutro.").arg(textoDe(o.v("NRDOC_S"))));
            return r;
        }
    }
    return {};
}

} // namespace

// ---- Lists -------------------------------------------------------------------------------------

ResultadoDe<QList<TipoDocumento>> tiposDocumento(QSqlDatabase db, qint16 iCodUtil)
{
    QVariantList v;
    // The condition and its values belong together: the call fills v for the question marks it
    // puts in the text, so both must go to the same query.
    const QString cond = Pesquisa::condicaoTiposPermitidos(QStringLiteral("DOC_COD"), iCodUtil, v);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DOC_COD, DOC_ABRV, DOC_NOME, DOC_AUTONUM FROM vreldocstk WHERE %1 "
                                     "ORDER BY DOC_COD")
                          .arg(cond),
                      v))
        return ModBD::falhaDe(q, db);
    QList<TipoDocumento> r;
    // The last field tells whether the type is numbered. Only a stored "N" makes it false; a Null
    // mode counts as numbered, the same rule verifica applies to the destination.
    while (q.next())
        r << TipoDocumento{int(inteiroDe(q.value(0))), Manutencao::textoTipo(textoDe(q.value(1)), textoDe(q.value(2))),
                           textoDe(q.value(3)).trimmed().toUpper() != QLatin1String("N")};
    return r;
}

// Serves the number preview of the list. When the source dates are kept, the first date of the
// range stands for all of them, while the run dates each new document by its own source.
QDate dataProposta(const Escolhas& e, const Contexto& ctx)
{
    return e.bDataTransformacao ? ctx.dDataTrabalho : e.dDe;
}

QString numeroSeguinte(const QString& sNumero, const QString& sSerie)
{
    // Adds 1 to the numeric part and puts the series back behind it: a numeric part of 12 with the
    // series "/A" gives "13/A".
    return QString::number(ModBD::valorNumerico(ModBD::partNumero(sNumero, sSerie)) + 1) + sSerie;
}

ResultadoDe<std::vector<Candidato>> candidatos(QSqlDatabase db, const Escolhas& e, const Contexto& ctx)
{
    std::vector<Candidato> r;
    // No origin type chosen gives an empty list and not an error; verificaCarga is what tells the
    // user about it.
    if (e.iTipoOrigem == 0)
        return r;
    QString numero, serie;
    // Without a destination type the number stays empty, and so does the new number of every row,
    // but the sources are still listed.
    if (e.iTipoDestino != 0) {
        if (Resultado p = ModBD::BuscaProximoNumero(db, e.iTipoDestino, dataProposta(e, ctx), numero, serie); !p)
            return p;
    }
    QVariantList v;
    const QString cond = condicaoIntervalo(e, e.bIgnoraTransformados, v);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT h.CHAVE_CABECALHO, h.DATA_DOC_S, h.NRDOC_S, h.TIPTER_S, h.NRCLI_S, "
                                     "h.NOME_CLIENTE_S, h.LIQU_TD FROM vrelcabstk h WHERE %1 "
                                     "ORDER BY h.NRDOC_S, h.DATA_DOC_S, h.CHAVE_CABECALHO")
                          .arg(cond),
                      v))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        Candidato c;
        c.vChave = q.value(0);
        c.dData = q.value(1).isNull() ? QDate() : q.value(1).toDate();
        c.sNumero = textoDe(q.value(2));
        c.sNovo = numero;
        c.sTipoTer = textoDe(q.value(3));
        c.vCodigo = q.value(4);
        c.sNome = textoDe(q.value(5));
        c.vValor = q.value(6);
        r.push_back(std::move(c));
        // The preview counts on from row to row as if every listed source were transformed.
        // Nothing is reserved: the number a document really gets comes from the save, so unticked
        // rows or documents saved elsewhere shift it.
        if (!numero.isEmpty())
            numero = numeroSeguinte(numero, serie);
    }
    return r;
}

// ---- Checks ------------------------------------------------------------------------------------

Verificacao verificaCarga(QSqlDatabase db, const Escolhas& e, const Contexto& ctx)
{
    if (e.iTipoOrigem == 0)
        return recusa(mensagem(textoSemOrigem(), Prompt::Icone::Critico));
    return verificaFecho(db, e, ctx);
}

// Goes from the cheapest test to the rights, and the first refusal ends it. The closing date is
// checked again although the list already did, because the choices or the stored date may have
// changed since.
Verificacao verifica(QSqlDatabase db, const Escolhas& e, const Contexto& ctx)
{
    if (e.iTipoOrigem == 0)
        return recusa(mensagem(textoSemOrigem(), Prompt::Icone::Critico));
    if (Verificacao f = verificaFecho(db, e, ctx); !f)
        return f;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT DOC_AUTONUM FROM vreldocstk WHERE DOC_COD = ?"), {e.iTipoDestino}))
            return falhaVerificacao(ModBD::falhaDe(q, db));
        // q.next() must come before the value is read, and the order of the conditions ensures it.
        // A type that is missing and one that is not numbered get the same message, since neither
        // can give the new document a number.
        if (e.iTipoDestino == 0 || !q.next() || textoDe(q.value(0)).trimmed().toUpper() == QLatin1String("N"))
            return recusa(mensagem(QString::fromUtf8("O tipo de documento final não existe ou não é numerado, "
                                                     "impossível continuar."),
                                   Prompt::Icone::Exclamacao));
    }
    // The right to create documents, and both types open to the user.
    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(db, ctx.iCodUtil, Regras::OperacaoPermissao::Criar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        // The permission call answers false both when the user lacks the right and when it could
        // not be read. falhaPermissao tells the two apart, so that a database failure is not shown
        // as a denied access.
        if (!falhaPermissao)
            return falhaVerificacao(falhaPermissao);
        return recusa(mensagem(QString::fromUtf8("Você não tem permissão para fazer movimentos!"),
                               Prompt::Icone::Exclamacao, kTituloAcesso));
    }
    // The two codes come first because IN (?, ?) stands before the permission condition, whose
    // values are appended after them.
    QVariantList valores{e.iTipoOrigem, e.iTipoDestino};
    const QString cond = Pesquisa::condicaoTiposPermitidos(QStringLiteral("DOC_COD"), ctx.iCodUtil, valores);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(DISTINCT DOC_COD) FROM vreldocstk WHERE DOC_COD IN (?, ?) AND ") + cond,
                      valores))
        return falhaVerificacao(ModBD::falhaDe(q, db));
    // The count is of distinct codes, so a type transformed into itself can reach only 1; asking
    // for 2 would refuse it. An origin code that is not stored also lowers the count and is
    // refused here.
    const qint64 precisos = e.iTipoOrigem == e.iTipoDestino ? 1 : 2;
    if (!q.next() || q.value(0).toLongLong() < precisos)
        return recusa(mensagem(QString::fromUtf8("Você não tem permissão para usar esse tipo de documento!"),
                               Prompt::Icone::Exclamacao, kTituloAcesso));
    return {};
}

// ---- The run -----------------------------------------------------------------------------------

ResultadoDe<std::optional<LinhaResultado>> transformaDoc(QSqlDatabase db, const QVariant& vChaveOrigem,
                                                         const Escolhas& e, const Contexto& ctx,
                                                         const Regras::EscolhaMotivo& escolhe)
{
    // The values follow the order of the members of Trabalho, so a member added in the middle must
    // be added here at the same place.
    Trabalho t{e, ctx, {}, {}, {}, {}, {}, {}, {}, false, {}};
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT * FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {vChaveOrigem}))
            return ModBD::falhaDe(q, db);
        // A source deleted since it was listed is no failure: the answer is a success holding
        // nothing, which transforma neither counts nor logs.
        if (!q.next())
            return std::optional<LinhaResultado>{};
        t.origem.r = q.record();
    }
    const Origem& o = t.origem;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT * FROM vrellinstk WHERE CAB_NUMERO = ? ORDER BY CAB_LINHA"),
                          {o.v("CHAVE_CABECALHO")}))
            return ModBD::falhaDe(q, db);
        while (q.next())
            t.linhas.push_back(q.record());
    }
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT DOC_NOME FROM vreldocstk WHERE DOC_COD = ?"), {e.iTipoOrigem}))
            return ModBD::falhaDe(q, db);
        if (q.next())
            t.sNomeOrigem = textoDe(q.value(0)).trimmed();
    }
    const QString numOrigem = textoDe(o.v("NRDOC_S"));
    // This one date goes to the header, the lines, the numbering and the due date, and it is the
    // one tested against the closing date during the save.
    t.dData = e.bDataTransformacao ? ctx.dDataTrabalho : o.v("DATA_DOC_S").toDate();
    t.sGuia = e.bColocaGuia ? numOrigem : textoDe(o.v("GREM_S"));
    t.dtAgora = ctx.dtAgora.isValid() ? ctx.dtAgora : QDateTime::currentDateTime();
    if (e.bUsaFicha) {
        // The party's record; none: the texts stay empty.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT NOMETER, MORADA1TER, MORADA2TER, MORADA3TER, CONTRTER FROM vrelter "
                                         "WHERE TIPOTER = ? AND CODTER = ?"),
                          {textoDe(o.v("TIPTER_S")), inteiroDe(o.v("NRCLI_S"))}))
            return ModBD::falhaDe(q, db);
        // Set to empty texts first, since a default QString is null and would not be stored as an
        // empty text when the party has no record.
        for (QString& p : t.partes)
            p = QStringLiteral("");
        if (q.next())
            for (int i = 0; i < 5; ++i)
                t.partes[std::size_t(i)] = textoDe(q.value(i));
    } else {
        const char* nomes[] = {"NOME_CLIENTE_S", "MORADA_CLIENTE_S", "ENDERECO1_CLIENTE_S", "ENDERECO2_CLIENTE_S",
                               "CONTRIBUINTE_S"};
        for (int i = 0; i < 5; ++i)
            t.partes[std::size_t(i)] = textoDe(o.v(nomes[i]));
    }

    ModBD::DocumentoAGravar doc;
    doc.iTipoDoc = e.iTipoDestino;
    doc.dData = t.dData;
    doc.bChavesGuid = ctx.bChavesGuid;
    doc.bLancaCco = true;
    // Due by the payment terms the new document carries.
    const ResultadoDe<QDate> vencimento = Movimentos::dataVencimento(db, t.dData, inteiroDe(o.v("CONDPAG_S")));
    if (!vencimento)
        return vencimento;
    doc.dVencimento = *vencimento;
    // The questions are asked before the save starts, so no write waits for the user's answer.
    if (Resultado r = perguntaMotivos(db, t, escolhe); !r)
        return r;

    // Only a clash on the header's key (a row stored meanwhile by a writer that took no lock)
    // runs the save again, a bounded number of times; any other failure is reported at once.
    int tentativas = 1;
    // The first save counts as attempt 1, and the counter rises only after a clash. With a limit
    // of 3, two clashes lead to a third save, and a third clash is reported as the failure.
    const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(
        db, doc, [&](QSqlDatabase bd, const QVariant& chave, const QString& numero) {
            return escreveDocumento(bd, t, chave, numero);
        },
        [&](const ModBD::ResultadoGravacao&) { return t.bChoqueChave && ++tentativas <= Chaves::kTentativas; });
    if (!g)
        return static_cast<const Resultado&>(g);

    // Date, number and key are those of the new document, the last two filled into doc by the
    // save. The party, name and value are read from the source header.
    LinhaResultado l;
    l.dData = t.dData;
    l.sNumero = doc.sNumero;
    l.sTipoTer = textoDe(o.v("TIPTER_S"));
    l.vCodigo = o.v("NRCLI_S");
    l.sNome = textoDe(o.v("NOME_CLIENTE_S"));
    l.vValor = o.v("LIQU_TD");
    l.vChave = doc.vChave;
    return std::optional<LinhaResultado>(std::move(l));
}

// The checks run once for the whole list, and a refusal there stops everything before inicio is
// called. After that each source stands alone: documents already saved stay saved when a later one
// fails.
ResultadoTransformacao transforma(QSqlDatabase db, const QList<QVariant>& chaves, const Escolhas& e,
                                  const Contexto& ctx, const Chamadas& chamadas)
{
    ResultadoTransformacao r;
    const Verificacao v = verifica(db, e, ctx);
    static_cast<Verificacao&>(r) = v;
    if (!v)
        return r;
    if (chamadas.inicio)
        chamadas.inicio(int(chaves.size()));
    int feitos = 0;
    for (const QVariant& chave : chaves) {
        const ResultadoDe<std::optional<LinhaResultado>> d = transformaDoc(db, chave, e, ctx, chamadas.motivo);
        if (!d) {
            // The source's number for the log, when it can still be read.
            QString qual = chave.toString();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (ModBD::corre(q, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave})
                && q.next())
                qual = textoDe(q.value(0));
            // A database failure in the words of the program, never the engine's; a save whose
            // commit is in doubt is never said not done.
            const QString linha = (d.porConfirmar() ? QString::fromUtf8("Documento %1 por confirmar: %2")
                                                    : QString::fromUtf8("Documento %1 não transformado: %2"))
                                      .arg(qual, ModBD::textoFalhaDocumentoCorrida(d, db).simplified());
            r.registo << linha;
            // The same text goes into both lists, and naoTransformados relies on that equality to
            // tell the two kinds of failure apart.
            if (d.porConfirmar())
                r.porConfirmar << linha;
            if (chamadas.registo)
                chamadas.registo(linha);
        } else if (*d) {
            ++r.iDocumentos;
            if (chamadas.resultado)
                chamadas.resultado(**d);
        }
        // Counts the sources dealt with, failed and vanished ones included, so progress reaches
        // the total given to inicio. The documents created are counted apart in iDocumentos.
        ++feitos;
        if (chamadas.progresso)
            chamadas.progresso(feitos);
    }
    return r;
}

QStringList ResultadoTransformacao::naoTransformados() const
{
    // Works on a copy, so the full log stays as it was. What is left are the sources known not to
    // be transformed, without those whose commit is in doubt.
    QStringList l = registo;
    l.removeIf([this](const QString& linha) { return porConfirmar.contains(linha); });
    return l;
}

QString textoConcluida()
{
    return QString::fromUtf8("Transformação concluída.");
}

// Used by verificaCarga and verifica alike, so the list and the run refuse a missing origin in the
// same words.
QString textoSemOrigem()
{
    return QString::fromUtf8("Não escolheu o tipo de documento a transformar!");
}

QString textoNenhumMarcado()
{
    return QString::fromUtf8("Não seleccionou documento nenhum!");
}

} // namespace Transformacao
