#include "data/documentos/TesourariaMovimento.h"

#include "base/Rotinas.h"
#include "data/Chaves.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/Movimento.h"

#include <QMetaType>
#include <QSqlQuery>
#include <cmath>

namespace Movimentos {

namespace {

Resultado executa(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    return {};
}

QVariant dataOuNula(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// Writes the movement under numMov, or under a new number for 0, in the open transaction.
ResultadoDe<qint64> escreveMovs(QSqlDatabase tesouraria, qint64 numMov, const MovimentoTesourariaAGravar& m)
{
    if (numMov > 0) {
        QSqlQuery q(tesouraria);
        if (!ModBD::corre(q,
                          QStringLiteral("UPDATE movs SET Conta = ?, Numero = ?, Data = ?, TipoTer = ?, CodTer = ?, NomeTer = ?, "
                                         "DataS = ?, Valor = ?, Tipo = ?, Categ = ?, SubCateg = ?, Obs = ?, DocPago = ? "
                                         "WHERE NumMov = ?"),
                          {m.iConta, m.sNumCheque, dataOuNula(m.dData), m.sTipoTer, m.lCodTer, m.sNomeTer, dataOuNula(m.dDataS),
                           m.dblValor, m.iTipo, m.iCategoria, m.iSubCategoria, m.sObs, m.sDocPago, numMov}))
            return ModBD::falhaDe(q, tesouraria);
        if (q.numRowsAffected() > 0)
            return numMov;
        // MySQL counts only changed rows: a movement already as given is there all the same.
        QSqlQuery e(tesouraria);
        if (!ModBD::corre(e, QStringLiteral("SELECT NumMov FROM movs WHERE NumMov = ?"), {numMov}))
            return ModBD::falhaDe(e, tesouraria);
        if (e.next())
            return numMov;
    }
    const auto insere = [&](const QVariant& k) {
        return executa(tesouraria,
                       QStringLiteral("INSERT INTO movs (NumMov, Conta, Numero, Data, TipoTer, CodTer, NomeTer, Situa, DataS, "
                                      "Valor, Tipo, Categ, SubCateg, Obs, NumMovO, ContaO, ContaD, DocPago, BanDes) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, 0)"),
                       {k, m.iConta, m.sNumCheque, dataOuNula(m.dData), m.sTipoTer, m.lCodTer, m.sNomeTer, dataOuNula(m.dDataS),
                        m.dblValor, m.iTipo, m.iCategoria, m.iSubCategoria, m.sObs, m.sDocPago});
    };
    // Gone from the treasury: written again under its own number, which the document keeps.
    if (numMov > 0) {
        if (Resultado f = insere(numMov); !f)
            return f;
        return numMov;
    }
    QVariant k;
    if (Resultado f = Chaves::insereComNovaChave(tesouraria, QStringLiteral("movs"), QStringLiteral("NumMov"), false, insere, &k);
        !f)
        return f;
    return k.toLongLong();
}

// The movement and its abates rows in one treasury transaction; the number written.
ResultadoDe<qint64> escreveMovimento(QSqlDatabase tesouraria, qint64 numMov, const MovimentoTesourariaAGravar& m,
                                     const QList<AbateTesouraria>& abates)
{
    Dialecto::Transacao t(tesouraria);
    if (!t.activa())
        return ModBD::falhaDe(t.erroBD(), tesouraria, t.erro());
    if (numMov > 0)
        if (Resultado f = executa(tesouraria, QStringLiteral("DELETE FROM abates WHERE NumMov = ?"), {numMov}); !f)
            return f;
    const ResultadoDe<qint64> numero = escreveMovs(tesouraria, numMov, m);
    if (!numero)
        return numero;
    for (const AbateTesouraria& a : abates) {
        if (Resultado f = executa(tesouraria,
                                  QStringLiteral("INSERT INTO abates (NumMov, TipoDoc, TipoDesc, NumDoc, DataDoc, TrgDoc, ValDoc, "
                                                 "ValIniDoc, TipoCli) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                                  {*numero, a.iTipoDoc, a.sTipoDesc, a.sNumDoc, dataOuNula(a.dDataDoc), a.dblValor,
                                   a.dblValorInicial, a.sTipoCli});
            !f)
            return f;
    }
    if (!t.confirma())
        return ModBD::falhaDe(t.erroBD(), tesouraria, t.erro());
    return numero;
}

} // namespace

Resultado apagaMovimentoTesouraria(QSqlDatabase tesouraria, qint64 numMov)
{
    if (numMov <= 0)
        return {};
    Dialecto::Transacao t(tesouraria);
    if (!t.activa())
        return ModBD::falhaDe(t.erroBD(), tesouraria, t.erro());
    for (const QString& sql : {QStringLiteral("DELETE FROM abates WHERE NumMov = ?"),
                               QStringLiteral("DELETE FROM movs WHERE NumMov = ?")}) {
        if (Resultado f = executa(tesouraria, sql, {numMov}); !f)
            return f;
    }
    if (!t.confirma())
        return ModBD::falhaDe(t.erroBD(), tesouraria, t.erro());
    return {};
}

ResultadoDe<qint64> gravaMovimentoTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave,
                                             qint64 numMov, const std::optional<MovimentoTesourariaAGravar>& movimento,
                                             const QList<AbateTesouraria>& abates)
{
    qint64 numero = 0;
    if (movimento) {
        const ResultadoDe<qint64> n = escreveMovimento(tesouraria, numMov, *movimento, abates);
        if (!n)
            return n;
        numero = *n;
    } else if (Resultado f = apagaMovimentoTesouraria(tesouraria, numMov); !f) {
        return f;
    }
    if (Resultado f = executa(empresa, QStringLiteral("UPDATE vrelcabstk SET dorsacab = ? WHERE CHAVE_CABECALHO = ?"),
                              {numero, chave});
        !f) {
        // A movement made here that its document cannot name would stay in the treasury for
        // ever; one the document already named keeps its number there.
        if (numero != numMov && numero > 0)
            apagaMovimentoTesouraria(tesouraria, numero);
        return f;
    }
    return numero;
}

std::optional<MovimentoTesourariaAGravar> movimentoDoDocumento(const DocumentoMovimento& doc)
{
    const CabecalhoMovimento& c = doc.cabecalho;
    if (c.iConta == 0)
        return std::nullopt;
    MovimentoTesourariaAGravar m;
    m.iConta = c.iConta;
    m.sNumCheque = c.sNumCheque;
    m.dData = c.dData;
    m.sTipoTer = c.sTipoTer;
    m.lCodTer = c.lCodTer;
    m.sNomeTer = c.sNome;
    m.dDataS = c.dData;
    m.dblValor = ModMain::ArredondaValor(doc.totais.dblTotal, doc.iDecimais);
    m.iTipo = doc.iTipoMov == 1 ? 2 : 3;
    m.iCategoria = c.iCategoria;
    m.iSubCategoria = c.iSubCategoria;
    m.sObs = c.sObs;
    return m;
}

ResultadoDe<qint64> gravaTesourariaDocumento(QSqlDatabase empresa, QSqlDatabase tesouraria, const DocumentoMovimento& doc)
{
    const qint64 ligado = numeroTesouraria(doc.vDorsa);
    const std::optional<MovimentoTesourariaAGravar> m = movimentoDoDocumento(doc);
    // A new document without an account, or one whose movement went at an earlier save: no
    // treasury statement and no header write.
    if (!m && ligado == 0)
        return qint64(0);
    return gravaMovimentoTesouraria(empresa, tesouraria, doc.vChave, ligado, m);
}

qint64 numeroTesouraria(const QVariant& dorsacab)
{
    const double n = valorNumerico(dorsacab);
    return n > 0 ? qint64(std::llround(n)) : 0;
}

QString textoFalhaTesouraria(const QString& sNumero, const QString& motivo)
{
    return QString::fromUtf8("O documento nº %1 foi gravado, mas não foi possível gravar o seu movimento na tesouraria.\n\n%2")
        .arg(sNumero, motivo);
}

} // namespace Movimentos
