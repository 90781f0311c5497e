/*
 * Lists the cancelled documents for the administrator and deletes one of them for good. lista only
 * builds the statement and its grid columns; the grid layer runs it. elimina reads the header,
 * checks the closing date and asks the user, then repeats the checks inside a transaction before
 * apaga removes the records and a log row is written. The change counter read before the question
 * links the two halves: it proves that the document deleted is the one the user confirmed.
 */
#include "data/documentos/Reciclagem.h"

#include "data/regras/DataFecho.h"
#include "base/Campos.h"
#include "base/Rotinas.h"
#include "data/Alteracoes.h"
#include "data/DialectoExecucao.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/administracao/Administrador.h"
#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/regras/EstadoDocumento.h"
#include "base/Recusas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace Reciclagem {

namespace {

// A cancelled document as its header was read.
struct DocReciclado {
    QVariant vChave;
    int iTipoDoc = 0;
    QString sTipoDoc;     // the type's name (empty when the type is gone)
    QString sNumero;
    QDate dData;
    // The change counter as first read; elimina hands it to confirmaAlteracoes to detect a write
    // made in between.
    qint64 iAlteracoes = 0;
};

ResultadoEliminacao comoEliminacao(const Resultado& r)
{
    return Recusas::falha<ResultadoEliminacao>(ModBD::comTextoUtilizador(r));   // never the engine's words
}

// The cancelled header of the key; nothing when none has it.
ResultadoDe<std::optional<DocReciclado>> leReciclado(QSqlDatabase db, const QVariant& chave)
{
    // Called twice by elimina, before the question and inside the transaction. A live document
    // gives the same empty result as an unknown key, because the cancelled condition is part of
    // the WHERE.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT vrelcabstk.CHAVE_CABECALHO, vrelcabstk.TIPO_DOC_S, vreldocstk.DOC_NOME, "
                                     "vrelcabstk.NRDOC_S, vrelcabstk.DATA_DOC_S, vrelcabstk.%1 FROM vrelcabstk "
                                     "LEFT OUTER JOIN vreldocstk ON vrelcabstk.TIPO_DOC_S = vreldocstk.DOC_COD "
                                     "WHERE vrelcabstk.CHAVE_CABECALHO = ? AND %2")
                          .arg(QLatin1String(ModBD::kCabecalhos.contador), Regras::sqlAnulado(u"vrelcabstk")),
                      {chave}))
        return ModBD::falhaDe(q, db);
    if (!q.next()) {
        // next() is false both for no row and for a failed fetch. Without this test a database
        // error would pass for a document that is not there.
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
        return std::optional<DocReciclado>();
    }
    DocReciclado d;
    d.vChave = q.value(0);
    // Rounded rather than cut, since the value passes through a floating-point number: 6.9999999
    // must give type 7, not 6.
    d.iTipoDoc = int(std::llround(Campos::valorNumerico(q.value(1))));
    d.sTipoDoc = q.value(2).isNull() ? QString() : q.value(2).toString().trimmed();
    d.sNumero = q.value(3).isNull() ? QString() : q.value(3).toString();
    d.dData = Campos::dataDeCampo(q.value(4));
    d.iAlteracoes = qint64(std::llround(Campos::valorNumerico(q.value(5))));
    return std::optional<DocReciclado>(d);
}

// Opens no transaction of its own. It relies on the caller's, so that a failure halfway also
// undoes the steps already done.
Resultado apaga(QSqlDatabase db, const DocReciclado& d)
{
    QSqlQuery q(db);
    // The documents transformed into this one may be transformed again.
    if (!ModBD::corre(q, QStringLiteral("DELETE FROM vreltrf WHERE TIPODOC_DES2 = ? AND NRDOC_DES2 = ?"),
                      {d.iTipoDoc, d.sNumero}))
        return ModBD::falhaDe(q, db);
    // What is still pending for the document in the treasury outlives its key.
    if (Resultado f = Movimentos::cabecalhoEliminadoTesouraria(db, d.vChave); !f)
        return f;
    if (!ModBD::corre(q, QStringLiteral("DELETE FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}))
        return ModBD::falhaDe(q, db);
    // Lines hang on the header by CAB_NUMERO, which holds its key. They are deleted explicitly
    // here, after the header.
    if (!ModBD::corre(q, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = ?"), {d.vChave}))
        return ModBD::falhaDe(q, db);
    return {};
}

} // namespace

ResultadoDe<ListaReciclagem> lista(const QString& perfil)
{
    // The profile is checked before the statement is built, so a user who is not the administrator
    // gets no SQL back.
    if (Resultado r = Administracao::exigeAdministrador(perfil); !r)
        return r;
    using Grelhas::Coluna;
    using Grelhas::TipoColuna;
    ListaReciclagem l;
    // Outer joins keep a document whose type or currency no longer exists; an inner join would
    // leave it out of the list, where nobody could delete it.
    l.comando.sql = QStringLiteral(
        "SELECT vrelcabstk.CHAVE_CABECALHO, vrelcabstk.DATA_DOC_S, vreldocstk.DOC_NOME, vrelcabstk.NRDOC_S, "
        "vrelcabstk.TIPTER_S, vrelcabstk.NRCLI_S, vrelcabstk.ILIQ_TD, vrelcabstk.LIQU_TD, vrelmoe.MOEDAS_TER "
        "FROM (vrelcabstk LEFT OUTER JOIN vreldocstk ON vrelcabstk.TIPO_DOC_S = vreldocstk.DOC_COD) "
        "LEFT OUTER JOIN vrelmoe ON vrelcabstk.MOEDA_S = vrelmoe.MOEDAS_COD "
        "WHERE ") + Regras::sqlAnulado(u"vrelcabstk");
    l.comando.valores = {};
    // The order must follow both the SELECT above and the ColunaReciclagem enum, because the
    // list's key is given as a column position (ColChave, 0).
    l.colunas = {
        Coluna{QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("X"), TipoColuna::Texto},
        Coluna{QStringLiteral("DATA_DOC_S"), QStringLiteral("Data"), TipoColuna::Data},
        Coluna{QStringLiteral("DOC_NOME"), QStringLiteral("Tipo documento"), TipoColuna::Texto},
        Coluna{QStringLiteral("NRDOC_S"), QString::fromUtf8("Número documento"), TipoColuna::Texto},
        Coluna{QStringLiteral("TIPTER_S"), QStringLiteral("Tipo terceiro"), TipoColuna::Texto},
        Coluna{QStringLiteral("NRCLI_S"), QString::fromUtf8("Número terceiro"), TipoColuna::Numero, QStringLiteral("0")},
        Coluna{QStringLiteral("ILIQ_TD"), QString::fromUtf8("Ilíquido"), TipoColuna::Numero, QStringLiteral("#,##0.00")},
        Coluna{QStringLiteral("LIQU_TD"), QString::fromUtf8("Líquido"), TipoColuna::Numero, QStringLiteral("#,##0.00")},
        Coluna{QStringLiteral("MOEDAS_TER"), QStringLiteral("Moeda"), TipoColuna::Texto},
    };
    // One width for each of the nine columns; the 0 hides the key, which the list still needs to
    // name the document.
    l.larguras = {0, 1200, 2000, 1600, 1200, 1200, 1300, 1300, 1000};
    return l;
}

QString textoPergunta()
{
    return QStringLiteral("Deseja realmente eliminar este documento definitivamente?");
}

// Number "12" of type "Factura" gives "... o documento anulado 12 do tipo Factura, de " and the
// date as text.
QString descricao(const QString& tipoDoc, const QString& numero, const QDate& data)
{
    return QString::fromUtf8("Reciclagem: foi eliminado definitivamente o documento anulado ") + numero
         + QStringLiteral(" do tipo ") + tipoDoc + QStringLiteral(", de ") + ModMain::TextoData(data);
}

// Three endings must be told apart: ok with bEliminado true, ok with bEliminado false (no key, or
// no cancelled header for it), and a failure or refusal. Success alone does not mean that
// something was deleted.
ResultadoEliminacao elimina(QSqlDatabase db, const Pedido& pedido, const Confirma& confirma, const QDateTime& agora)
{
    if (Resultado r = Administracao::exigeAdministrador(pedido.perfil); !r)
        return comoEliminacao(r);
    // An invalid, Null or empty key ends here as ok and not deleted, without a query.
    if (!pedido.vChave.isValid() || pedido.vChave.isNull() || pedido.vChave.toString().isEmpty())
        return {};
    const ResultadoDe<std::optional<DocReciclado>> lido = leReciclado(db, pedido.vChave);
    if (!lido)
        return comoEliminacao(lido);
    if (!*lido)
        return {};
    const DocReciclado& doc = **lido;
    // The closing date as stored now: before the question, and again inside the transaction.
    const auto recusaFecho = [&](QSqlDatabase bd) -> std::optional<Resultado> {
        // Has three outcomes: the read failed, the date is closed (a refusal naming the document
        // and the closing date), or nothing, which lets the deletion go on. The connection is a
        // parameter so that the same check can run on the transaction's own.
        const ResultadoDe<std::optional<QDate>> fecho = Regras::fechoDe(bd, doc.dData);
        if (!fecho)
            return fecho;
        if (*fecho)
            return Resultado::recusada(AnulacaoDocumentos::textoFecho(doc.sNumero, **fecho), AnulacaoDocumentos::kTituloProtector);
        return std::nullopt;
    };
    if (const std::optional<Resultado> f = recusaFecho(db))
        return comoEliminacao(*f);
    const Prompt::Mensagem pergunta{textoPergunta(), AnulacaoDocumentos::kTituloProtector, Prompt::Botoes::SimNao,
                                    Prompt::Icone::Pergunta, 1};
    // A missing callback counts as a "no", so nothing is deleted without an explicit yes.
    if (!confirma || !confirma(pergunta))
        return comoEliminacao(Resultado::desistencia());

    // One transaction, run again from the start when it loses a conflict with another desk's
    // write (on a cluster, any other write that reads the closing date), everything checked read
    // again in each run; the question above is not asked again.
    qint64 registo = 0;
    // The order matters: the header is locked first, so the closing date and the document are read
    // again while no other desk can change that header. A result that is not ok ends the run
    // before the deletion or undoes it.
    const Resultado feito = ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        // What the user confirmed is what goes: the header locked, still cancelled and unchanged.
        const ResultadoDe<ModBD::ConfirmacaoAlteracoes> c =
            ModBD::confirmaAlteracoes(bd, ModBD::kCabecalhos, doc.vChave, doc.iAlteracoes);
        if (!c)
            return c;
        if (c->bAlterado)
            return Resultado::recusada(AnulacaoDocumentos::textoAlterado(), AnulacaoDocumentos::kTituloProtector);
        if (const std::optional<Resultado> f = recusaFecho(bd))
            return *f;
        // The counter shows that the header is unchanged; this read also requires it to be still
        // cancelled and supplies the row that apaga works on.
        const ResultadoDe<std::optional<DocReciclado>> agoraLido = leReciclado(bd, doc.vChave);
        if (!agoraLido)
            return agoraLido;
        if (!*agoraLido)
            return Resultado::recusada(AnulacaoDocumentos::textoAlterado(), AnulacaoDocumentos::kTituloProtector);
        if (Resultado r = apaga(bd, **agoraLido); !r)
            return r;
        // Logged in the same transaction, so there is no deletion without its log row and no log
        // row without its deletion. A type that no longer exists has no name, so its code is
        // written instead, such as "7".
        const ResultadoDe<qint64> lancado = AnulacaoDocumentos::registaOperacao(
            bd, descricao(doc.sTipoDoc.isEmpty() ? QString::number(doc.iTipoDoc) : doc.sTipoDoc, doc.sNumero, doc.dData),
            pedido.iCodUtil, agora);
        if (!lancado)
            return lancado;
        // Set as the last step of a run, so after a repeated run it holds the key of the log row
        // that was committed.
        registo = *lancado;
        return {};
    });
    if (!feito)
        return Recusas::falha<ResultadoEliminacao>(feito);   // already in the program's words
    // Reached only once the transaction has succeeded, which is what lets bEliminado stand for a
    // committed deletion.
    ResultadoEliminacao e;
    e.bEliminado = true;
    e.lChaveRegisto = registo;
    return e;
}

} // namespace Reciclagem
