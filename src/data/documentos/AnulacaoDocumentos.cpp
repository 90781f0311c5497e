/*
 * Removes the documents at the end of one type's numbering and frees their numbers for use again.
 * The run is driven by anula, which checks the permission, has selecciona read and judge the
 * documents, puts their count to the user and then opens a transaction. Inside it selecciona runs
 * a second time, now given the first result to compare with and taking locks, and escreve deletes
 * exactly what that second reading returned. The checks on the documents sit in selecciona so that
 * both readings apply the same rules. The log row is written last, in the same transaction, from
 * the text that descricao composes.
 */
#include "data/documentos/AnulacaoDocumentos.h"

#include "data/RepeticaoConflitos.h"
#include "data/regras/DataFecho.h"
#include "base/Campos.h"
#include "base/Rotinas.h"
#include "data/Alteracoes.h"
#include "data/Dialecto.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Numeracao.h"
#include "data/Preparadas.h"
#include "data/ResultadoBD.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace AnulacaoDocumentos {

namespace {

// A document to delete, as its header was read.
struct DocAnular {
    // Header key: it is compared as text between the two readings, and it also finds the
    // document's lines through CAB_NUMERO.
    QVariant vChave;
    // Together with the type, this number identifies the document's postings and transformation
    // links, which do not carry the header key.
    QString sNumero;
    QDate dData;
    QString sTipoTer;
    qint32 lCodTer = 0;
    // Change counter at the time of reading; the second run of selecciona hands it to
    // confirmaAlteracoes to detect an edit made since.
    qint64 iAlteracoes = 0;
};

// Result of one reading, in the order of the query. The two readings are compared position by
// position, so that order must stay the same for both.
struct Seleccao {
    QList<DocAnular> docs;
};

Resultado recusaProtector(const QString& texto)
{
    return Resultado::recusada(texto, kTituloProtector, Prompt::Icone::Exclamacao);
}

// Carries a refusal or a database failure over to the richer result type that anula returns.
ResultadoAnulacao comoAnulacao(const Resultado& r)
{
    return Recusas::falha<ResultadoAnulacao>(r);
}

// Pads with a zero on the left: 7 gives "07".
QString doisDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Joins a day number to the month and year of the working date: day 5 with a working date in March
// 2024 gives "05-03-2024".
QString textoDia(int dia, const QDate& trabalho)
{
    return doisDigitos(dia) + QLatin1Char('-') + doisDigitos(trabalho.month()) + QLatin1Char('-')
         + QStringLiteral("%1").arg(trabalho.year(), 4, 10, QLatin1Char('0'));
}

// The documents of the request, with every check that refuses the run. Given the documents the
// user confirmed (inside the deleting transaction), the type's counter is read locked, the
// documents read must be those ones, each locked with its change counter unchanged and raised,
// and their current-account items are taken before they are judged, so that a desk saving a
// receipt or changing one of them meets this run.
ResultadoDe<Seleccao> selecciona(QSqlDatabase db, const Pedido& p, const Seleccao* confirmada)
{
    // The pointer is the switch between the two modes: null for the reading shown to the user, set
    // for the locked reading inside the transaction.
    const bool bloqueia = confirmada != nullptr;
    ModBD::UltimoNumero ultimo;
    if (Resultado r = ModBD::LeUltimoNumero(db, p.iTipoDoc, p.dDataTrabalho, bloqueia, ultimo); !r)
        return r;
    if (!ultimo.automatico)
        return recusaProtector(textoSemNumeracao());
    // Compared exactly, as typed: the series text included, no blanks, no leading zeros.
    if (p.sAoDocumento != ultimo.texto())
        return recusaProtector(textoNaoUltimo());
    // The counter will later be set to this number minus 1, so it must be at least 1; a lower
    // limit of 1 takes the counter back to 0.
    const qint64 inferior = ModBD::valorNumerico(p.sDoDocumento);
    if (inferior < 1)
        return recusaProtector(textoLimiteInferior());
    // Taken from the counter and not from the typed text, which may include the series.
    const qint64 superior = ultimo.lUltimo;

    const int ano = p.dDataTrabalho.year();
    const int mes = p.dDataTrabalho.month();
    // A day the month does not have, such as 31 in April, makes an invalid QDate and is refused
    // below as a range without documents.
    const QDate de(ano, mes, p.iDiaInicial);
    const QDate ate(ano, mes, p.iDiaFinal);
    if (!de.isValid() || !ate.isValid() || de > ate || inferior > superior)
        return Resultado::recusada(textoSemDocumentos());

    const TipoBD tipo = Dialecto::tipoDe(db);
    // SQL expression that reads the document number as a number in this kind of database; the
    // check for documents left behind uses it too.
    const QString numero = Dialecto::comoNumero(tipo, QStringLiteral("NRDOC_S"));
    QString sql = QStringLiteral("SELECT CHAVE_CABECALHO, NRDOC_S, DATA_DOC_S, TIPTER_S, NRCLI_S, %1 FROM vrelcabstk "
                                 "WHERE TIPO_DOC_S = ? AND DATA_DOC_S >= ? AND DATA_DOC_S < ? AND ")
                      .arg(QLatin1String(ModBD::kCabecalhos.contador));
    // The end is exclusive and one day later, so a document stored with a time of day on the last
    // day still matches: days 1 to 31 of March become from 1 March to before 1 April.
    QVariantList v{p.iTipoDoc, de, ate.addDays(1)};
    // The two orders select different documents: as text "9" sorts after "12", so limits 9 and 12
    // find 9 to 12 as numbers and nothing as text.
    if (p.bNumerico) {
        sql += numero + QStringLiteral(" >= ? AND ") + numero + QStringLiteral(" <= ?");
        v << inferior << superior;
    } else {
        sql += QStringLiteral("NRDOC_S >= ? AND NRDOC_S <= ?");
        v << p.sDoDocumento << p.sAoDocumento;
    }
    // The key breaks ties between equal numbers, which keeps both readings in the same order for
    // the comparison by position.
    sql += QStringLiteral(" ORDER BY NRDOC_S, CHAVE_CABECALHO");

    Seleccao s;
    QSet<QString> chaves;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, sql, v))
            return ModBD::falhaDe(q, db);
        while (q.next()) {
            DocAnular d;
            d.vChave = q.value(0);
            d.sNumero = q.value(1).isNull() ? QString() : q.value(1).toString();
            d.dData = Campos::dataDeCampo(q.value(2));
            d.sTipoTer = q.value(3).isNull() ? QString() : q.value(3).toString().trimmed();
            d.lCodTer = qint32(std::llround(Campos::valorNumerico(q.value(4))));
            d.iAlteracoes = qint64(std::llround(Campos::valorNumerico(q.value(5))));
            // Kept as text for the later search for documents that this selection does not cover.
            chaves.insert(d.vChave.toString());
            s.docs << d;
        }
        // next() answers false at the end and on an error alike; without this test a reading cut
        // short would pass for a complete selection.
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
    }
    if (s.docs.isEmpty())
        return Resultado::recusada(textoSemDocumentos());
    if (confirmada) {
        // Sizes are compared first, so that the index in the loop is valid in both lists.
        if (s.docs.size() != confirmada->docs.size())
            return recusaProtector(textoAlterado());
        for (int i = 0; i < s.docs.size(); ++i) {
            const DocAnular& d = confirmada->docs.at(i);
            if (s.docs.at(i).vChave.toString() != d.vChave.toString())
                return recusaProtector(textoAlterado());
            // The counter passed is the one from the confirmed reading, not the one just read,
            // otherwise a change made while the question was open would go unnoticed.
            const ResultadoDe<ModBD::ConfirmacaoAlteracoes> c =
                ModBD::confirmaAlteracoes(db, ModBD::kCabecalhos, d.vChave, d.iAlteracoes);
            if (!c)
                return c;
            if (c->bAlterado)
                return recusaProtector(textoAlterado());
        }
    }

    // Once the counter goes back, every number from the lower limit up to the last one is issued
    // again: no document of those numbers may stay.
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT CHAVE_CABECALHO, NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ? AND ") + numero
                              + QStringLiteral(" >= ? AND ") + numero + QStringLiteral(" <= ? ORDER BY NRDOC_S"),
                          {p.iTipoDoc, inferior, superior}))
            return ModBD::falhaDe(q, db);
        while (q.next()) {
            // The range here is numeric and ignores the dates, whatever order the user chose. With
            // limits 5 and 12, a document 7 dated in another month is not in the set and stops the
            // run.
            if (!chaves.contains(q.value(0).toString()))
                return recusaProtector(textoFicaDocumento(q.value(1).toString()));
        }
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
    }

    // The closing date as stored now (inside the deletion's transaction on the second reading).
    const ResultadoDe<std::optional<QDate>> fecho = Regras::leDataFecho(db);
    if (!fecho)
        return fecho;
    for (const DocAnular& d : s.docs) {
        // The message reads the date itself, so dataFechada must answer true only when a closing
        // date exists.
        if (Regras::dataFechada(d.dData, *fecho))
            return recusaProtector(textoFecho(d.sNumero, **fecho));
    }

    // This looks at the documents as sources of a transformation; links where they are the
    // destination do not refuse the run and are removed by escreve.
    for (const DocAnular& d : s.docs) {
        const ResultadoDe<bool> transformado = Movimentos::movimentoTransformado(db, p.iTipoDoc, d.sNumero);
        if (!transformado)
            return transformado;
        if (*transformado)
            return recusaProtector(textoTransformado(d.sNumero));
    }

    // Settled: inside the transaction read through each document's own posting, taken first (a
    // receipt settling it at the same moment meets this run on that row).
    std::map<ContasCorrentes::ItemTerceiro, std::optional<ContasCorrentes::SituacaoItem>> tomados;
    // The first reading skips this and leaves the map empty, so each document is then judged by
    // itemLiquidado.
    if (bloqueia) {
        QList<ContasCorrentes::ItemTerceiro> itens;
        // Postings carry the document type plus 1000: type 5 is posted as 1005. The deletion in
        // escreve must use the same identity.
        for (const DocAnular& d : s.docs)
            itens << ContasCorrentes::ItemTerceiro{d.sTipoTer, d.lCodTer, {p.iTipoDoc + 1000, d.sNumero, d.dData}};
        // All items are taken in one call before any is judged, so the settlement counts below
        // come from rows this transaction already holds.
        auto r = ContasCorrentes::tomaItens(db, itens);
        if (!r)
            return r;
        tomados = std::move(*r);
    }
    for (const DocAnular& d : s.docs) {
        const ContasCorrentes::ItemTerceiro it{d.sTipoTer, d.lCodTer, {p.iTipoDoc + 1000, d.sNumero, d.dData}};
        const auto tomado = tomados.find(it);
        bool pago = false;
        // An entry may be absent or hold no value, when there is no posting to take; both cases
        // fall to the query by identity.
        if (tomado != tomados.end() && tomado->second) {
            pago = tomado->second->iLiquidacoes > 0;
        } else {
            const ResultadoDe<bool> liquidado = ContasCorrentes::itemLiquidado(db, d.sTipoTer, d.lCodTer, it.item);
            if (!liquidado)
                return liquidado;
            pago = *liquidado;
        }
        if (pago)
            return recusaProtector(textoPago(d.sNumero));
    }
    return s;
}

// The writes of the run, inside its transaction: headers, lines, postings and links of exactly
// the documents read, the counter moved back and the log row.
Resultado escreve(QSqlDatabase db, const Pedido& p, const Seleccao& s, const QDateTime& agora, qint64& chaveRegisto)
{
    // Each statement prepared once for every document of the run.
    const auto apaga = [&db](const QString& sql, const QVariantList& valores) -> Resultado {
        // A failure is read from the prepared query itself, so the caller gets the database's
        // error and stops at the first statement that fails.
        ModBD::Preparada q(db, sql, valores);
        return q.ok() ? Resultado() : ModBD::falhaDe(q.q(), db);
    };
    // The treasury stays as it stands; what is still pending for a document outlives its key.
    for (const DocAnular& d : s.docs)
        if (Resultado r = Movimentos::cabecalhoEliminadoTesouraria(db, d.vChave); !r)
            return r;
    for (const DocAnular& d : s.docs)
        if (Resultado r = apaga(QStringLiteral("DELETE FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}); !r)
            return r;
    // The lines point to the header through CAB_NUMERO, which holds the header key and not the
    // document number.
    for (const DocAnular& d : s.docs)
        if (Resultado r = apaga(QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = ?"), {d.vChave}); !r)
            return r;
    for (const DocAnular& d : s.docs)
        if (Resultado r = apaga(QStringLiteral("DELETE FROM vrelmov WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ?"),
                                {d.sTipoTer, d.lCodTer, p.iTipoDoc + 1000, d.sNumero});
            !r)
            return r;
    // The documents transformed into these ones may be transformed again.
    for (const DocAnular& d : s.docs)
        if (Resultado r = apaga(QStringLiteral("DELETE FROM vreltrf WHERE TIPODOC_DES2 = ? AND NRDOC_DES2 = ?"),
                                {p.iTipoDoc, d.sNumero});
            !r)
            return r;

    // With a lower limit of 5 the counter goes to 4, and the next document issued takes 5.
    if (Resultado r = ModBD::RecuaContador(db, p.iTipoDoc, p.dDataTrabalho, ModBD::valorNumerico(p.sDoDocumento) - 1); !r)
        return r;

    const ResultadoDe<qint64> registo = registaOperacao(db, descricao(p), p.iCodUtil, agora);
    if (!registo)
        return registo;
    // Set again on each attempt of the transaction, so the caller ends up with the key from the
    // attempt that was committed.
    chaveRegisto = *registo;
    return {};
}

} // namespace

QString textoNaoUltimo()
{
    return QString::fromUtf8("O documento indicado como limite superior não é o último lançado!\rImpossível continuar!");
}

QString textoSemDocumentos()
{
    // Also given for an invalid day range or a lower limit above the last number, besides an empty
    // result.
    return QString::fromUtf8("Não existem documentos para anular dentro desses limites!");
}

QString textoPergunta(int quantos)
{
    return QStringLiteral("Vai eliminar definitivamente %1 documentos.\rDeseja mesmo continuar?").arg(quantos);
}

QString textoSucesso()
{
    return QStringLiteral("Documentos eliminados com sucesso!");
}

QString textoSemNumeracao()
{
    return QString::fromUtf8("Este tipo de documento não tem numeração automática!\rImpossível continuar!");
}

QString textoLimiteInferior()
{
    return QString::fromUtf8("O documento indicado como limite inferior não tem número!\rImpossível continuar!");
}

QString textoFicaDocumento(const QString& numero)
{
    return QString::fromUtf8("O documento %1 está entre os limites indicados mas fora das datas ou da ordenação "
                             "escolhidas, e o seu número voltaria a ser usado!\rImpossível continuar!")
        .arg(numero);
}

QString textoFecho(const QString& numero, const QDate& dataFecho)
{
    // Both values go in one call to arg, which replaces them in a single pass: a "%2" inside a
    // document number would not be taken for the date's place.
    return QString::fromUtf8("O documento %1 é anterior ao fecho de %2 e não poderá ser eliminado!\rImpossível continuar!")
        .arg(numero, ModMain::TextoData(dataFecho));
}

QString textoPago(const QString& numero)
{
    return QString::fromUtf8("O documento %1 já foi pago e não poderá ser eliminado!\rImpossível continuar!").arg(numero);
}

QString textoTransformado(const QString& numero)
{
    return QString::fromUtf8("O documento %1 foi transformado noutro e não poderá ser eliminado!\r"
                             "Impossível continuar!")
        .arg(numero);
}

QString textoAlterado()
{
    // Given for a different number of documents, a different key at some position or a raised
    // change counter.
    return QString::fromUtf8("Os documentos foram alterados noutro posto entretanto. Volte a tentar.");
}

ResultadoDe<QList<Manutencao::TipoDocumento>> tipos(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_ABRV, DOC_COD, DOC_NOME FROM vreldocstk"), {}))
        return ModBD::falhaDe(q, db);
    QList<Manutencao::TipoDocumento> r;
    while (q.next()) {
        Manutencao::TipoDocumento t;
        t.abrv = q.value(0).isNull() ? QString() : q.value(0).toString();
        t.codigo = int(std::llround(Campos::valorNumerico(q.value(1))));
        t.nome = q.value(2).isNull() ? QString() : q.value(2).toString();
        // Done before textoTipo is called, so the name and the list text both show the apostrophe.
        t.nome.replace(QChar(0x00DE), QLatin1Char('\''));
        t.texto = Manutencao::textoTipo(t.abrv, t.nome);
        r << t;
    }
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

ResultadoDe<qint64> registaOperacao(QSqlDatabase db, const QString& descricao, qint16 iCodUtil, const QDateTime& agora)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT MAX(Chave) FROM vreloper"), {}))
        return ModBD::falhaDe(q, db);
    // MAX over an empty table still returns one row, holding null, so the key stays 1; a highest
    // key of 41 gives 42.
    qint64 chave = 1;
    if (q.next() && !q.value(0).isNull())
        chave = qint64(std::llround(Campos::valorNumerico(q.value(0)))) + 1;
    // Ends the SELECT so that the same query object can run the INSERT.
    q.finish();
    // Data receives the date alone and Hora the full date and time.
    if (!ModBD::corre(q, QStringLiteral("INSERT INTO vreloper (Chave, Data, Hora, Descr, CUser) VALUES (?, ?, ?, ?, ?)"),
                      {chave, agora.date(), agora, descricao.left(255), int(iCodUtil)}))
        return ModBD::falhaDe(q, db);
    return chave;
}

QString descricao(const Pedido& p)
{
    // For days 1 to 31 of March 2024 and numbers 5 to 12 in numeric order, the text ends in "entre
    // 01-03-2024 e 31-03-2024, do 5 ao 12 com ordenação numerica = 1".
    const QString d = QStringLiteral("Foram eliminados os documentos do tipo ") + p.sTextoTipo + QStringLiteral(" entre ")
                    + textoDia(p.iDiaInicial, p.dDataTrabalho) + QStringLiteral(" e ")
                    + textoDia(p.iDiaFinal, p.dDataTrabalho) + QStringLiteral(", do ") + p.sDoDocumento
                    + QStringLiteral(" ao ") + p.sAoDocumento + QString::fromUtf8(" com ordenação numerica = ")
                    + (p.bNumerico ? QLatin1Char('1') : QLatin1Char('0'));
    return d.left(255);
}

ResultadoAnulacao anula(QSqlDatabase db, const Pedido& pedido, const Confirma& confirma, const QDateTime& agora)
{
    Resultado falhaPermissao;
    // TemPermissao answers false both when the user lacks the right and when the right could not
    // be read; falhaPermissao tells the two apart, so a database failure is not reported as denied
    // access.
    if (!Empresas::TemPermissao(db, pedido.iCodUtil, Regras::OperacaoPermissao::Eliminar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao)
            return comoAnulacao(falhaPermissao);
        return comoAnulacao(Resultado::recusada(Movimentos::textoSemPermissaoEliminar(), QStringLiteral("Acesso negado")));
    }

    // Runs outside the transaction with the counter unlocked, so the user can take time over the
    // question without holding up other desks.
    const ResultadoDe<Seleccao> vista = selecciona(db, pedido, nullptr);
    if (!vista)
        return comoAnulacao(vista);
    // Without a confirm function the deletion goes ahead unasked; an answer of no ends the run
    // before anything is written.
    if (confirma && !confirma(textoPergunta(int(vista->docs.size()))))
        return comoAnulacao(Resultado::desistencia());

    // Declared outside the transaction's function so that the log key written there survives it.
    ResultadoAnulacao a;
    // One transaction, run again from the start when it loses a lock conflict with another desk.
    const Resultado feito = ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        // Everything checked again with the counter locked: what the user confirmed is what goes.
        const ResultadoDe<Seleccao> agoraLida = selecciona(bd, pedido, &*vista);
        // A refusal returned here leaves the transaction before escreve has deleted anything.
        if (!agoraLida)
            return agoraLida;
        return escreve(bd, pedido, *agoraLida, agora, a.lChaveRegisto);
    });
    if (!feito)
        return comoAnulacao(feito);
    // The first reading's count is exact, since the second one refuses when the number of
    // documents differs.
    a.iEliminados = int(vista->docs.size());
    return a;
}

} // namespace AnulacaoDocumentos
