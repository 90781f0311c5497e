#include "data/documentos/TesourariaMovimento.h"

#include "base/Rotinas.h"
#include "data/Chaves.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QSqlQuery>
#include <QUuid>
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

// The treasury table that names, by the identity a company save gave it, each movement the
// program made: an interrupted write finds its movement there instead of making a second one.
const QString kTabelaOrigem = QStringLiteral("origemmovs");

Resultado garanteTabelaOrigem(QSqlDatabase tesouraria)
{
    if (Dialecto::existeTabela(tesouraria, kTabelaOrigem))
        return {};
    QSqlQuery q(tesouraria);
    if (!ModBD::corre(q,
                      QStringLiteral("CREATE TABLE %1 (Origem VARCHAR(38) NOT NULL PRIMARY KEY, NumMov INTEGER NOT NULL)")
                          .arg(kTabelaOrigem),
                      {})) {
        // Made meanwhile by another desk.
        if (Dialecto::existeTabela(tesouraria, kTabelaOrigem))
            return {};
        return ModBD::falhaDe(q, tesouraria);
    }
    return {};
}

// The movement an earlier write made under the identity origem (0: none).
ResultadoDe<qint64> movimentoDaOrigem(QSqlDatabase tesouraria, const QString& origem)
{
    if (Resultado f = garanteTabelaOrigem(tesouraria); !f)
        return f;
    QSqlQuery q(tesouraria);
    if (!ModBD::corre(q, QStringLiteral("SELECT NumMov FROM %1 WHERE Origem = ?").arg(kTabelaOrigem), {origem}))
        return ModBD::falhaDe(q, tesouraria);
    return q.next() ? q.value(0).toLongLong() : qint64(0);
}

// The movement and its abates rows in one treasury transaction; the number written. A new
// movement made for a pending write (origem) is named under that identity in the same transaction.
ResultadoDe<qint64> escreveMovimento(QSqlDatabase tesouraria, qint64 numMov, const MovimentoTesourariaAGravar& m,
                                     const QList<AbateTesouraria>& abates, const QString& origem = {})
{
    Dialecto::Transacao t(tesouraria);
    if (!t.activa())
        return ModBD::falhaTransacao(tesouraria, t);
    if (numMov > 0)
        if (Resultado f = executa(tesouraria, QStringLiteral("DELETE FROM abates WHERE NumMov = ?"), {numMov}); !f)
            return f;
    const ResultadoDe<qint64> numero = escreveMovs(tesouraria, numMov, m);
    if (!numero)
        return numero;
    if (numMov <= 0 && !origem.isEmpty())
        if (Resultado f = executa(tesouraria, QStringLiteral("INSERT INTO %1 (Origem, NumMov) VALUES (?, ?)").arg(kTabelaOrigem),
                                  {origem, *numero});
            !f)
            return f;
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
        return ModBD::falhaTransacao(tesouraria, t);
    return numero;
}

} // namespace

Resultado apagaMovimentoTesouraria(QSqlDatabase tesouraria, qint64 numMov)
{
    if (numMov <= 0)
        return {};
    Dialecto::Transacao t(tesouraria);
    if (!t.activa())
        return ModBD::falhaTransacao(tesouraria, t);
    QStringList sqls = {QStringLiteral("DELETE FROM abates WHERE NumMov = ?"), QStringLiteral("DELETE FROM movs WHERE NumMov = ?")};
    if (Dialecto::existeTabela(tesouraria, kTabelaOrigem))
        sqls << QStringLiteral("DELETE FROM %1 WHERE NumMov = ?").arg(kTabelaOrigem);
    for (const QString& sql : std::as_const(sqls)) {
        if (Resultado f = executa(tesouraria, sql, {numMov}); !f)
            return f;
    }
    if (!t.confirma())
        return ModBD::falhaTransacao(tesouraria, t);
    return {};
}

namespace {

// A header key as the pending writes keep it: a number's digits, or the GUID text.
QString textoChave(const QVariant& chave)
{
    switch (chave.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(chave.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(qint64(std::llround(chave.toDouble())));
    default:
        return chave.toString().trimmed();
    }
}

QVariant chaveDoTexto(const QString& texto)
{
    bool numero = false;
    const qint64 n = texto.toLongLong(&numero);
    return numero ? QVariant(n) : QVariant(texto);
}

QString textoData(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }

QString dadosDe(const EscritaTesouraria& e)
{
    if (!e.movimento)
        return {};
    const MovimentoTesourariaAGravar& m = *e.movimento;
    QJsonObject o{{QStringLiteral("Conta"), double(m.iConta)},
                  {QStringLiteral("Numero"), m.sNumCheque},
                  {QStringLiteral("Data"), textoData(m.dData)},
                  {QStringLiteral("TipoTer"), m.sTipoTer},
                  {QStringLiteral("CodTer"), m.lCodTer},
                  {QStringLiteral("NomeTer"), m.sNomeTer},
                  {QStringLiteral("DataS"), textoData(m.dDataS)},
                  {QStringLiteral("Valor"), m.dblValor},
                  {QStringLiteral("Tipo"), m.iTipo},
                  {QStringLiteral("Categ"), double(m.iCategoria)},
                  {QStringLiteral("SubCateg"), double(m.iSubCategoria)},
                  {QStringLiteral("Obs"), m.sObs},
                  {QStringLiteral("DocPago"), m.sDocPago}};
    QJsonArray abates;
    for (const AbateTesouraria& a : e.abates)
        abates.append(QJsonObject{{QStringLiteral("TipoDoc"), a.iTipoDoc},
                                  {QStringLiteral("TipoDesc"), a.sTipoDesc},
                                  {QStringLiteral("NumDoc"), a.sNumDoc},
                                  {QStringLiteral("DataDoc"), textoData(a.dDataDoc)},
                                  {QStringLiteral("ValDoc"), a.dblValor},
                                  {QStringLiteral("ValIniDoc"), a.dblValorInicial},
                                  {QStringLiteral("TipoCli"), a.sTipoCli}});
    o.insert(QStringLiteral("abates"), abates);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

ResultadoDe<EscritaTesouraria> escritaDe(const QString& dados)
{
    EscritaTesouraria e;
    if (dados.trimmed().isEmpty())
        return e;
    QJsonParseError erro;
    const QJsonDocument d = QJsonDocument::fromJson(dados.toUtf8(), &erro);
    if (!d.isObject())
        return Resultado::falha(QString::fromUtf8("O movimento pendente da tesouraria não pode ser lido: %1").arg(erro.errorString()));
    const QJsonObject o = d.object();
    const auto data = [](const QJsonValue& v) { return QDate::fromString(v.toString(), Qt::ISODate); };
    MovimentoTesourariaAGravar m;
    m.iConta = qint64(o.value(QStringLiteral("Conta")).toDouble());
    m.sNumCheque = o.value(QStringLiteral("Numero")).toString();
    m.dData = data(o.value(QStringLiteral("Data")));
    m.sTipoTer = o.value(QStringLiteral("TipoTer")).toString();
    m.lCodTer = o.value(QStringLiteral("CodTer")).toInt();
    m.sNomeTer = o.value(QStringLiteral("NomeTer")).toString();
    m.dDataS = data(o.value(QStringLiteral("DataS")));
    m.dblValor = o.value(QStringLiteral("Valor")).toDouble();
    m.iTipo = o.value(QStringLiteral("Tipo")).toInt();
    m.iCategoria = qint64(o.value(QStringLiteral("Categ")).toDouble());
    m.iSubCategoria = qint64(o.value(QStringLiteral("SubCateg")).toDouble());
    m.sObs = o.value(QStringLiteral("Obs")).toString();
    m.sDocPago = o.value(QStringLiteral("DocPago")).toString();
    e.movimento = m;
    for (const QJsonValue& v : o.value(QStringLiteral("abates")).toArray()) {
        const QJsonObject a = v.toObject();
        e.abates.append({a.value(QStringLiteral("TipoDoc")).toInt(), a.value(QStringLiteral("TipoDesc")).toString(),
                         a.value(QStringLiteral("NumDoc")).toString(), data(a.value(QStringLiteral("DataDoc"))),
                         a.value(QStringLiteral("ValDoc")).toDouble(), a.value(QStringLiteral("ValIniDoc")).toDouble(),
                         a.value(QStringLiteral("TipoCli")).toString()});
    }
    return e;
}

struct RegistoPendente {
    QString origem;
    qint64 numMov = 0;
    qint64 revisao = 0;
    QString dados;
};

ResultadoDe<std::optional<RegistoPendente>> lePendente(QSqlDatabase empresa, const QString& chave)
{
    QSqlQuery q(empresa);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT ORIGEM, NUMMOV, REVISAO, DADOS FROM tesourariapend WHERE CHAVE_CABECALHO = ?"),
                      {chave}))
        return ModBD::falhaDe(q, empresa);
    if (!q.next())
        return std::optional<RegistoPendente>();
    return std::optional<RegistoPendente>(
        RegistoPendente{q.value(0).toString(), numeroTesouraria(q.value(1)), q.value(2).toLongLong(), q.value(3).toString()});
}

} // namespace

Resultado registaTesourariaPendente(QSqlDatabase empresa, const QVariant& chave, qint64 numMov, const EscritaTesouraria& escrita)
{
    const QString k = textoChave(chave);
    const ResultadoDe<std::optional<RegistoPendente>> anterior = lePendente(empresa, k);
    if (!anterior)
        return anterior;
    if (!*anterior && !escrita.movimento && numMov <= 0)
        return {};
    QSqlQuery h(empresa);
    if (!ModBD::corre(h, QStringLiteral("SELECT TIPO_DOC_S, NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}))
        return ModBD::falhaDe(h, empresa);
    const bool temCabecalho = h.next();
    const QVariant tipo = temCabecalho ? h.value(0) : QVariant(0);
    const QVariant numero = temCabecalho ? h.value(1) : QVariant(QString());
    const QString dados = dadosDe(escrita);
    if (*anterior) {
        // The identity stays: a movement the earlier write made is found under it.
        const qint64 ligado = numMov > 0 ? numMov : (*anterior)->numMov;
        return executa(empresa,
                       QStringLiteral("UPDATE tesourariapend SET NUMMOV = ?, REVISAO = ?, TIPO_DOC = ?, NRDOC = ?, DADOS = ? "
                                      "WHERE CHAVE_CABECALHO = ?"),
                       {ligado, (*anterior)->revisao + 1, tipo, numero, dados, k});
    }
    return executa(empresa,
                   QStringLiteral("INSERT INTO tesourariapend (CHAVE_CABECALHO, ORIGEM, NUMMOV, REVISAO, TIPO_DOC, NRDOC, DADOS) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {k, QUuid::createUuid().toString(), qMax<qint64>(numMov, 0), 1, tipo, numero, dados});
}

ResultadoDe<std::optional<qint64>> completaTesourariaPendente(QSqlDatabase empresa, QSqlDatabase tesouraria,
                                                              const QVariant& chave)
{
    const QString k = textoChave(chave);
    const ResultadoDe<std::optional<RegistoPendente>> lido = lePendente(empresa, k);
    if (!lido)
        return lido;
    if (!*lido)
        return std::optional<qint64>();
    const RegistoPendente& p = **lido;
    if (!tesourariaAberta(tesouraria))
        return Resultado::falha(QString::fromUtf8("A ligação à tesouraria não está aberta."));
    const ResultadoDe<EscritaTesouraria> escrita = escritaDe(p.dados);
    if (!escrita)
        return escrita;

    // A cancelled document has no movement to write: a save of it still pending (recorded before
    // it was cancelled, or by an older version's cancellation, which left it) removes the one it
    // may have made, and the header keeps its link as it stands.
    bool anulado = false;
    {
        QSqlQuery h(empresa);
        if (!ModBD::corre(h, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}))
            return ModBD::falhaDe(h, empresa);
        anulado = h.next() && Regras::anulado(h.value(0));
    }

    // The movement this write is about: the one linked, else one an interrupted write made.
    qint64 numMov = p.numMov;
    if (numMov <= 0) {
        const ResultadoDe<qint64> feito = movimentoDaOrigem(tesouraria, p.origem);
        if (!feito)
            return feito;
        numMov = *feito;
    }
    qint64 numero = 0;
    if (escrita->movimento && !anulado) {
        const ResultadoDe<qint64> n = escreveMovimento(tesouraria, numMov, *escrita->movimento, escrita->abates, p.origem);
        if (!n)
            return n;
        numero = *n;
    } else if (Resultado f = apagaMovimentoTesouraria(tesouraria, numMov); !f) {
        return f;
    }

    // The link and the end of the pending write together. A save recorded meanwhile (another
    // revision) stays pending, now knowing its movement.
    Dialecto::Transacao t(empresa);
    if (!t.activa())
        return ModBD::falhaTransacao(empresa, t);
    for (const auto& [sql, valores] :
         {std::pair<QString, QVariantList>{QStringLiteral("UPDATE vrelcabstk SET dorsacab = ? WHERE CHAVE_CABECALHO = ? AND %1")
                                               .arg(Regras::sqlNaoAnulado()),
                                           {numero, chave}},
          std::pair<QString, QVariantList>{QStringLiteral("UPDATE tesourariapend SET NUMMOV = ? WHERE CHAVE_CABECALHO = ?"),
                                           {numero, k}},
          std::pair<QString, QVariantList>{
              QStringLiteral("DELETE FROM tesourariapend WHERE CHAVE_CABECALHO = ? AND REVISAO = ?"), {k, p.revisao}}}) {
        if (Resultado f = executa(empresa, sql, valores); !f)
            return f;
    }
    if (!t.confirma())
        return ModBD::falhaTransacao(empresa, t);
    return std::optional<qint64>(numero);
}

ResultadoDe<QList<TesourariaPendente>> completaTesourariasPendentes(QSqlDatabase empresa, QSqlDatabase tesouraria)
{
    QList<TesourariaPendente> pendentes;
    {
        QSqlQuery q(empresa);
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT p.CHAVE_CABECALHO, d.DOC_NOME, p.NRDOC, p.NUMMOV, p.DADOS FROM tesourariapend p "
                                         "LEFT JOIN vreldocstk d ON d.DOC_COD = p.TIPO_DOC ORDER BY p.TIPO_DOC, p.NRDOC"),
                          {}))
            return ModBD::falhaDe(q, empresa);
        while (q.next()) {
            TesourariaPendente p;
            p.chave = chaveDoTexto(q.value(0).toString());
            p.sTipo = q.value(1).toString().trimmed();
            p.sNumero = q.value(2).toString().trimmed();
            p.numMov = numeroTesouraria(q.value(3));
            p.bRemocao = q.value(4).toString().trimmed().isEmpty();
            pendentes.append(p);
        }
    }
    QList<TesourariaPendente> ficam;
    for (TesourariaPendente& p : pendentes) {
        const ResultadoDe<std::optional<qint64>> r = completaTesourariaPendente(empresa, tesouraria, p.chave);
        if (!r) {
            p.falha = r;
            ficam.append(p);
        }
    }
    return ficam;
}

QString textoTesourariasPendentes(const QList<TesourariaPendente>& pendentes)
{
    QString porGravar;
    QStringList incertos;
    for (const TesourariaPendente& p : pendentes) {
        if (!p.falha.porConfirmar()) {
            porGravar += QStringLiteral("\n%1 nº %2: %3").arg(p.sTipo, p.sNumero, p.falha.texto());
            continue;
        }
        // Its commit in doubt: the write may well be done, and is told in its own words.
        const QString documento = QStringLiteral("documento %1").arg(p.sTipo).trimmed();
        incertos << (p.bRemocao ? textoFalhaApagaTesouraria(QString::fromUtf8("O %1 nº %2 foi anulado").arg(documento, p.sNumero),
                                                            p.numMov, p.falha)
                                : textoFalhaTesouraria(p.sNumero, p.falha, documento));
    }
    QStringList paragrafos;
    if (!porGravar.isEmpty())
        paragrafos << QString::fromUtf8("Os movimentos na tesouraria dos seguintes documentos ainda não foram gravados. "
                                        "Serão gravados quando a empresa for aberta de novo com a tesouraria disponível, "
                                        "ou quando o documento for gravado outra vez:\n")
                          + porGravar;
    return (paragrafos + incertos).join(QStringLiteral("\n\n"));
}

Resultado registaRemocaoTesouraria(QSqlDatabase empresa, const QSqlDatabase& tesouraria, const QVariant& chave, qint64 numMov)
{
    // Without the treasury the movement stays where it is; a pending save is replaced all the same.
    return registaTesourariaPendente(empresa, chave, tesourariaAberta(tesouraria) ? numMov : 0, {});
}

QString completaRemocaoTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave, qint64 numMov,
                                  const QString& cancelado)
{
    if (!tesourariaAberta(tesouraria))
        return {};
    const ResultadoDe<std::optional<qint64>> r = completaTesourariaPendente(empresa, tesouraria, chave);
    return r ? QString() : textoFalhaApagaTesouraria(cancelado, numMov, r);
}

ResultadoDe<qint64> gravaMovimentoTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave,
                                             qint64 numMov, const std::optional<MovimentoTesourariaAGravar>& movimento,
                                             const QList<AbateTesouraria>& abates)
{
    {
        Dialecto::Transacao t(empresa);
        if (!t.activa())
            return ModBD::falhaTransacao(empresa, t);
        if (Resultado f = registaTesourariaPendente(empresa, chave, numMov, {movimento, abates}); !f)
            return f;
        if (!t.confirma())
            return ModBD::falhaTransacao(empresa, t);
    }
    const ResultadoDe<std::optional<qint64>> n = completaTesourariaPendente(empresa, tesouraria, chave);
    if (!n)
        return n;
    return n->value_or(numMov);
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
    // A new document without an account, or one whose movement went at an earlier save, writes
    // nothing unless an earlier write of it is still pending.
    return gravaMovimentoTesouraria(empresa, tesouraria, doc.vChave, numeroTesouraria(doc.vDorsa), movimentoDoDocumento(doc));
}

qint64 numeroTesouraria(const QVariant& dorsacab)
{
    const double n = valorNumerico(dorsacab);
    return n > 0 ? qint64(std::llround(n)) : 0;
}

QString textoFalhaTesouraria(const QString& sNumero, const Resultado& falha, const QString& documento)
{
    // The movement's commit in doubt: it may well be stored, and is never said not to be.
    const QString texto = falha.porConfirmar()
                              ? QString::fromUtf8("O %1 nº %2 foi gravado; ainda não se sabe se o seu movimento na "
                                                  "tesouraria ficou gravado.\n\n%3")
                              : QString::fromUtf8("O %1 nº %2 foi gravado, mas não foi possível gravar o seu movimento na "
                                                  "tesouraria.\n\n%3");
    return texto.arg(documento, sNumero, falha.texto());
}

QString textoFalhaApagaTesouraria(const QString& cancelado, qint64 numMov, const Resultado& falha)
{
    // The removal's commit in doubt: the movement may well be gone, and is never said not to be.
    const QString movimento = numMov > 0 ? QString::fromUtf8("o movimento nº %1 da tesouraria").arg(numMov)
                                         : QString::fromUtf8("o seu movimento na tesouraria");
    const QString texto = falha.porConfirmar()
                              ? QString::fromUtf8("%1; ainda não se sabe se %2 foi apagado.\n\n%3")
                              : QString::fromUtf8("%1, mas não foi possível apagar %2.\n\n%3");
    return texto.arg(cancelado, movimento, ModBD::textoFalhaBD(falha));
}

} // namespace Movimentos
