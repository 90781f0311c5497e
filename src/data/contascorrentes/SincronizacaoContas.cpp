/*
 * Compares stored documents with their current-account movements and posts chosen documents again.
 * One statement, built by comandoSinc, serves both the grid (through lista) and verifica, so both
 * see the same rows, read by the positions of the Coluna enum. The correction first asks for the
 * user's right, then takes the keys one by one, each in a transaction that locks and reads the
 * header before deciding whether to post. What happened to each document is kept in
 * ResultadoCorreccao, from which textoCorreccao writes the message for the user.
 */
#include "data/contascorrentes/SincronizacaoContas.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/contascorrentes/Lancamentos.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/DataFecho.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/Permissao.h"

#include <QSet>
#include <QSqlQuery>

namespace SincronizacaoContas {

namespace {

// The rows of the header that every check reads: its period, its third party's type and range
// of codes, and any state but cancelled (a document without a state counts as normal).
const QString kSincFiltroCabecalho = QStringLiteral(
    "h.DATA_DOC_S >= ? AND h.DATA_DOC_S <= ? AND h.TIPTER_S = ? AND h.NRCLI_S >= ? AND h.NRCLI_S <= ? AND ")
    + Regras::sqlNaoAnulado(u"h");

// The movement is joined by its type written as the document's type plus 1000, so that the
// movements' index on type, party and number serves the join.
const QString kSincFacturas = QStringLiteral(
    "SELECT h.CHAVE_CABECALHO, h.TIPO_DOC_S, h.NRDOC_S, h.DATA_DOC_S, h.NRCLI_S, h.NOME_CLIENTE_S, h.LIQU_TD, "
    "NULL AS DOCPAGO_LS, NULL AS DOCPAGONUM_LS, m.MV_NR, m.MV_VAL, NULL AS CAB_LINHA "
    "FROM vrelcabstk h "
    "INNER JOIN vreldocstk t ON t.DOC_COD = h.TIPO_DOC_S "
    "LEFT JOIN vrelmov m ON m.MV_TIPO = h.TIPTER_S AND m.MV_COD = h.NRCLI_S AND m.MV_CDL = h.TIPO_DOC_S + 1000 "
    "AND m.MV_DO = h.NRDOC_S "
    "WHERE %1 AND t.DOC_MOVCCO <> 0 AND t.DOC_TIPO2 <> ? AND t.DOC_TIPO2 <> ? "
    "AND (m.MV_VAL IS NULL OR ABS(m.MV_VAL) <> ABS(h.LIQU_TD))");

// Each receipt line with the movement that settles its item.
const QString kSincRecibos = QStringLiteral(
    "SELECT h.CHAVE_CABECALHO, h.TIPO_DOC_S, h.NRDOC_S, h.DATA_DOC_S, h.NRCLI_S, h.NOME_CLIENTE_S, "
    "l.PRECO_LS + l.MEDIDA1_LS AS LIQU_TD, l.DOCPAGO_LS, l.DOCPAGONUM_LS, m.MV_NR, m.MV_VAL, l.CAB_LINHA "
    "FROM vrelcabstk h "
    "INNER JOIN vreldocstk t ON t.DOC_COD = h.TIPO_DOC_S "
    "INNER JOIN vrellinstk l ON l.CAB_NUMERO = h.CHAVE_CABECALHO "
    "LEFT JOIN vrelmov m ON m.MV_TIPO = l.TIPTER_LS AND m.MV_COD = l.NRCLI_LS AND m.MV_CDL = l.TIPO_DOC_LS + 1000 "
    "AND m.MV_DO = l.NRDOC_LS AND m.MV_NCDL_AB = l.DOCPAGO_LS AND m.MV_NDOC_AB = l.DOCPAGONUM_LS "
    "AND m.MV_DATA_AB = l.DOCPAGODAT_LS "
    "WHERE %1 AND t.DOC_MOVCCO <> 0 AND t.DOC_TIPO2 = ? "
    "AND (m.MV_VAL IS NULL OR ABS(m.MV_VAL) <> ABS(l.PRECO_LS + l.MEDIDA1_LS))");

// At least two decimals and up to seven: amounts are compared as stored, so a row may be listed
// for a difference that two decimals would hide, such as 10.00 against 10.001.
const QString kSincFormatoValor = QStringLiteral("#,##0.00#####");

// Builds the statement and its values together. The markers are positional: the header filter
// stands at %1, before the conditions on DOC_TIPO2, so its five values must come first and in the
// order the filter writes them.
Dialecto::Comando comandoSinc(const PedidoVerificacao& p)
{
    Dialecto::Comando c;
    c.valores = {p.de, p.ate, p.sTipoTer, p.lCodDe, p.lCodAte};
    if (p.modo == Modo::Recibos) {
        c.sql = kSincRecibos.arg(kSincFiltroCabecalho);
        // The receipts' statement has one marker after the filter, the kind it wants; the
        // invoices' has two, the kinds it leaves out.
        c.valores << QStringLiteral("R");
    } else {
        c.sql = kSincFacturas.arg(kSincFiltroCabecalho);
        c.valores << QStringLiteral("R") << QStringLiteral("O");
    }
    return c;
}

QString textoSinc(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Turns a null that still carries a column type into a plain empty QVariant, so that absence has a
// single form in a Discrepancia.
QVariant nuloSinc(const QVariant& v) { return v.isNull() ? QVariant() : v; }

} // namespace

// Only describes the list and runs nothing. The columns stand in the order of the SELECT and of
// the Coluna enum; a column added or moved must change in all three, and in the widths below.
ListaVerificacao lista(const PedidoVerificacao& pedido)
{
    using Grelhas::Coluna;
    using Grelhas::TipoColuna;
    ListaVerificacao l;
    l.comando = comandoSinc(pedido);
    l.colunas = {
        Coluna{QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("Chave"), TipoColuna::Texto},
        Coluna{QStringLiteral("TIPO_DOC_S"), QStringLiteral("Doc"), TipoColuna::Numero, QStringLiteral("0")},
        Coluna{QStringLiteral("NRDOC_S"), QStringLiteral("Numero"), TipoColuna::Texto},
        Coluna{QStringLiteral("DATA_DOC_S"), QStringLiteral("Data"), TipoColuna::Data},
        Coluna{QStringLiteral("NRCLI_S"), QStringLiteral("Cod.C/F"), TipoColuna::Numero, QStringLiteral("0")},
        Coluna{QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("Nome C/F"), TipoColuna::Texto},
        Coluna{QStringLiteral("LIQU_TD"), QStringLiteral("Valor"), TipoColuna::Numero, kSincFormatoValor},
        Coluna{QStringLiteral("DOCPAGO_LS"), QStringLiteral("DocPago"), TipoColuna::Numero, QStringLiteral("0")},
        Coluna{QStringLiteral("DOCPAGONUM_LS"), QString::fromUtf8("NºDocPago"), TipoColuna::Texto},
        Coluna{QStringLiteral("MV_NR"), QStringLiteral("Reg.CCO"), TipoColuna::Texto},
        Coluna{QStringLiteral("MV_VAL"), QStringLiteral("Valor CCO"), TipoColuna::Numero, kSincFormatoValor},
        Coluna{QStringLiteral("CAB_LINHA"), QStringLiteral("Linha"), TipoColuna::Numero, QStringLiteral("0")},
    };
    // One width per column, in the same order; the zero at the end hides Linha.
    l.larguras = {1000, 600, 1200, 1100, 900, 2600, 1200, 900, 1200, 900, 1200, 0};
    // The header alone doesn't tell rows apart: a receipt with two lines, the first with two
    // differing movements and the second with none, gives three rows. These positions count from
    // zero (0, 11, 9), while the ORDER BY in verifica counts from one (1, 12, 10).
    l.chave = {ColChave, ColLinha, ColRegCco};
    return l;
}

ResultadoDe<QList<Discrepancia>> verifica(QSqlDatabase db, const PedidoVerificacao& pedido)
{
    const Dialecto::Comando c = comandoSinc(pedido);
    QSqlQuery q(db);
    // The rows are read once from first to last, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    // The list's key, by position: header, line, movement.
    if (!ModBD::corre(q, c.sql + QStringLiteral(" ORDER BY 1, 12, 10"), c.valores))
        return ModBD::falhaDe(q, db);
    QList<Discrepancia> r;
    while (q.next()) {
        Discrepancia d;
        d.vChave = q.value(ColChave);
        d.iTipoDoc = q.value(ColDoc).toInt();
        d.sNumero = textoSinc(q.value(ColNumero));
        d.dData = q.value(ColData).toDate();
        d.lCodTer = q.value(ColCodTer).toInt();
        d.sNome = textoSinc(q.value(ColNomeTer));
        d.dblValor = q.value(ColValor).toDouble();
        // These four stay null instead of becoming zero or empty text: a null vValorCco says there
        // is no movement, while 0 is a movement stored with no amount.
        d.vDocPago = nuloSinc(q.value(ColDocPago));
        d.vNumDocPago = nuloSinc(q.value(ColNumDocPago));
        d.vRegCco = nuloSinc(q.value(ColRegCco));
        d.vValorCco = nuloSinc(q.value(ColValorCco));
        r << d;
    }
    return r;
}

// ---- The correction ------------------------------------------------------------------------

QString DocumentoCorreccao::nome() const
{
    // A document that could not be read is named by its key.
    if (sTipo.isEmpty() && sNumero.isEmpty())
        return QStringLiteral("Chave ") + vChave.toString();
    // Type and number are joined by a space; without a type the number stands alone, and a date
    // that is not valid is left out.
    QString n = sTipo.isEmpty() ? sNumero : sTipo + QLatin1Char(' ') + sNumero;
    if (dData.isValid())
        n += QStringLiteral(" de ") + dData.toString(QStringLiteral("dd-MM-yyyy"));
    return n;
}

// Copies the matching documents in the order they were corrected, so the user's message follows
// the order of the request.
QList<DocumentoCorreccao> ResultadoCorreccao::comEstado(EstadoCorreccao estado) const
{
    QList<DocumentoCorreccao> r;
    for (const DocumentoCorreccao& d : documentos)
        if (d.estado == estado)
            r << d;
    return r;
}

namespace {

// What a correction needs of the stored header. A key without a row is no error: existe stays
// false and the reading still succeeds, so the caller must test both the result and existe.
struct CabecalhoCorreccao {
    bool existe = false;
    QDate dData;
    qint64 iCondPag = 0;
    int iMarca = 0;
    int iTipoDoc = 0;
    QString sNumero;
    QString sAbrv;
};

// The stored header, locked until the transaction ends, with its type's abbreviation.
Resultado leCabecalhoCorreccao(QSqlDatabase& db, const QVariant& chave, CabecalhoCorreccao& c)
{
    // The lock is written in two places, as a hint after the table's name and as a clause at the
    // end, and both pieces depend on the kind of database.
    const TipoBD tipo = tipoDe(db);
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DATA_DOC_S, CONDPAG_S, MARCA_S, TIPO_DOC_S, NRDOC_S FROM vrelcabstk")
                          + Dialecto::dicaBloqueio(tipo) + QStringLiteral(" WHERE CHAVE_CABECALHO = ?")
                          + Dialecto::paraActualizar(tipo),
                      {chave}))
        return ModBD::falhaDe(q, db);
    // Cleared only once the query has run, so nothing from an earlier read is left when there is
    // no row.
    c = {};
    if (!q.next())
        return {};
    c.existe = true;
    c.dData = q.value(0).toDate();
    c.iCondPag = q.value(1).toLongLong();
    c.iMarca = q.value(2).toInt();   // Null: a normal document
    c.iTipoDoc = q.value(3).toInt();
    c.sNumero = textoSinc(q.value(4));
    // The query is released before it runs the second statement. The row's lock belongs to the
    // transaction and stays.
    q.finish();
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_ABRV FROM vreldocstk WHERE DOC_COD = ?"), {c.iTipoDoc}))
        return ModBD::falhaDe(q, db);
    c.sAbrv = q.next() ? textoSinc(q.value(0)).trimmed() : QString();
    // A type without an abbreviation, or no longer stored, is shown by its code: type 12 gives
    // "12".
    if (c.sAbrv.isEmpty())
        c.sAbrv = QString::number(c.iTipoDoc);
    return {};
}

// Posts one document again in a transaction of its own.
DocumentoCorreccao corrigeDocumento(QSqlDatabase& db, const QVariant& chave, const PedidoCorreccao& p,
                                    std::optional<QDate>& fechoEncontrado)
{
    // Kept outside the transaction's function, so that the type, number and date read inside can
    // still name the document when it is left as it is or fails.
    DocumentoCorreccao d;
    d.vChave = chave;

    // One transaction, run again from the start when it loses a conflict with another desk's
    // write (on a cluster, any other write that reads the closing date), the header and the date
    // read again in each run. A document left as it is ends its run with nothing written.
    std::optional<EstadoCorreccao> fica;
    std::optional<QDate> fechoLido;
    ContasCorrentes::Lancamento l;
    const Resultado feito = ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        // Each run decides afresh: what a run before it found must not decide for a document that
        // has since changed.
        fica.reset();
        fechoLido.reset();
        CabecalhoCorreccao c;
        if (Resultado r = leCabecalhoCorreccao(bd, chave, c); !r)
            return r;
        if (!c.existe) {
            fica = EstadoCorreccao::NaoExiste;
            return Resultado::desistencia();
        }
        // Taken before the checks below, since a cancelled document or one in a closed period must
        // also be named to the user.
        d.sTipo = c.sAbrv;
        d.sNumero = c.sNumero;
        d.dData = c.dData;
        if (Regras::anulado(c.iMarca)) {
            fica = EstadoCorreccao::Anulado;
            return Resultado::desistencia();
        }
        // The closing date as it stands now: another desk may have set it since this one opened.
        const ResultadoDe<std::optional<QDate>> fecho = Regras::fechoDe(bd, c.dData);
        if (!fecho)
            return fecho;
        // Two levels: the outer result fails when the closing date can't be read, and the inner
        // value is present only when that date stops this document.
        if (*fecho) {
            fica = EstadoCorreccao::Fecho;
            fechoLido = *fecho;
            return Resultado::desistencia();
        }

        // The due date is worked out from the date and payment terms just read under the lock, so
        // it agrees with the header being posted.
        ContasCorrentes::OpcoesLancamento o;
        o.bChavesGuid = p.bChavesGuid;
        const ResultadoDe<QDate> vencimento = ContasCorrentes::VencimentoDocumento(bd, c.dData, c.iCondPag);
        if (!vencimento)
            return vencimento;
        o.dVencimento = *vencimento;
        // Emptied in each run, so the state read after the transaction comes from the run that
        // ended it.
        l = {};
        return ContasCorrentes::LancaCcoDocumento(bd, chave, &l, o);
    });
    // Looked at before feito: a document left on purpose leaves the transaction through
    // desistencia, and must be reported with its reason and not as a failed posting.
    if (fica) {
        d.estado = *fica;
        // Written only when this document met the closing date. The caller passes the same
        // variable for each document, so the last one stopped gives the date.
        if (fechoLido)
            fechoEncontrado = fechoLido;
        return d;
    }
    if (!feito) {
        // Already in the program's words.
        d.estado = EstadoCorreccao::Falhou;
        d.falha = feito;
        return d;
    }
    // Only NaoLancado is told apart; any other state of a posting that succeeded counts as
    // corrected.
    d.estado = l.estado == ContasCorrentes::EstadoLancamento::NaoLancado ? EstadoCorreccao::NaoLancado : EstadoCorreccao::Corrigido;
    return d;
}

} // namespace

ResultadoCorreccao corrige(QSqlDatabase db, const PedidoCorreccao& pedido)
{
    // With no keys the answer is an empty result, and the user's right isn't even read.
    ResultadoCorreccao r;
    if (pedido.chaves.isEmpty())
        return r;
    Resultado falhaPermissao;
    // A false answer has two meanings: the right could not be read, when falhaPermissao holds the
    // failure, or it was read and is missing, when the refusal is built here.
    if (!Empresas::TemPermissao(db, pedido.iCodUtil, Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao) {
            // Only the base part is assigned: the failure becomes that of the whole correction,
            // with the list of documents still empty.
            static_cast<Resultado&>(r) = falhaPermissao;
            return r;
        }
        r.recusar({QStringLiteral("Você não tem permissão para alterar movimentos!"), QStringLiteral("Acesso negado"),
                   Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0});
        return r;
    }
    // Keys are compared as text, so the number 15 and the text "15" are one document. Null keys
    // are passed over and get no entry in the result.
    QSet<QString> vistas;
    for (const QVariant& chave : pedido.chaves) {
        if (chave.isNull())
            continue;
        const QString k = chave.toString();
        if (vistas.contains(k))
            continue;
        vistas.insert(k);
        // The outcome goes into the list whatever it is, so one document's failure doesn't stop
        // those after it.
        r.documentos << corrigeDocumento(db, chave, pedido, r.dDataFecho);
    }
    return r;
}

// The date shown is the parameter, not r.dDataFecho, so the caller chooses it; without one the
// paragraph has a blank in its place.
QString textoCorreccao(const ResultadoCorreccao& r, const std::optional<QDate>& dDataFecho)
{
    // A failure's commit in doubt is told in its writer's own words, never as the engine's error.
    const auto nomes = [&r](EstadoCorreccao e, bool comFalha) {
        // Gathers the names for one state. With comFalha each name is followed by its reason: the
        // failure's own text when it has an outcome set, otherwise the database error put into
        // words by textoErroBD.
        QStringList l;
        for (const DocumentoCorreccao& d : r.comEstado(e)) {
            if (d.falha.porConfirmar())
                continue;
            l << (!comFalha ? d.nome()
                  : d.falha.desfecho != Resultado::Desfecho::Nenhum
                      ? d.nome() + QStringLiteral(": ") + d.falha.texto()
                      : d.nome() + QStringLiteral(": ") + ModBD::textoErroBD(d.falha));
        }
        return l;
    };
    QStringList paragrafos;
    if (const QStringList l = nomes(EstadoCorreccao::Fecho, false); !l.isEmpty()) {
        const QString fecho = dDataFecho ? dDataFecho->toString(QStringLiteral("dd-MM-yyyy")) : QString();
        // The date is filled in before the names are joined on, so a "%1" inside a document's
        // number would be left alone.
        paragrafos << QString::fromUtf8("A data de fecho a %1 não permite corrigir os documentos:\n").arg(fecho)
                          + l.join(QLatin1Char('\n'));
    }
    if (const QStringList l = nomes(EstadoCorreccao::Anulado, false); !l.isEmpty())
        paragrafos << QString::fromUtf8("Os documentos seguintes foram anulados e não foram corrigidos:\n")
                          + l.join(QLatin1Char('\n'));
    if (const QStringList l = nomes(EstadoCorreccao::NaoExiste, false); !l.isEmpty())
        paragrafos << QString::fromUtf8("Os documentos seguintes já não existem:\n") + l.join(QLatin1Char('\n'));
    if (const QStringList l = nomes(EstadoCorreccao::Falhou, true); !l.isEmpty())
        paragrafos << QString::fromUtf8("Não foi possível corrigir os documentos:\n") + l.join(QLatin1Char('\n'));
    // A correction not known yet may well be done: each its own paragraph, with its own answer.
    for (const DocumentoCorreccao& d : r.comEstado(EstadoCorreccao::Falhou))
        if (d.falha.porConfirmar())
            paragrafos << d.nome() + QStringLiteral(":\n") + d.falha.texto();
    // A blank line parts the paragraphs; with none the text is empty, which tells the caller there
    // is nothing to show.
    return paragrafos.join(QStringLiteral("\n\n"));
}

} // namespace SincronizacaoContas
