#include "data/documentos/EncerramentoStock.h"

#include "data/RepeticaoConflitos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Dialecto.h"
#include "data/Chaves.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoLeituraCausal.h"
#include "data/ConfirmacaoPerdida.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "data/Esquema.h"
#include "data/administracao/Administrador.h"
#include "data/artigos/PosicaoStock.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/CabecalhoDocumento.h"
#include "data/regras/DataFecho.h"
#include "data/regras/Permissao.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <vector>

namespace EncerramentoStock {

const QString kTituloProtector = QStringLiteral("Protector da base de dados");

namespace {

// Articles read and valued at a time.
constexpr int kArtigosPorBloco = 2000;

const QString kTituloEncAcesso = QStringLiteral("Acesso negado");

QString textoEnc(const QVariant& v)
{
    const QString t = v.isNull() ? QString() : v.toString();
    return t.isNull() ? QStringLiteral("") : t;
}

QDate dataEnc(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

// The closing date moved back under the closing's date since the questions: the closing
// would move it, which asks for the administrator's password.
QString textoFechoRecuado(const QDate& data)
{
    return QStringLiteral("A data de fecho da empresa foi entretanto mudada noutro posto para antes de %1: o "
                          "encerramento passaria a movê-la.\r\nNada foi gravado. Encerre de novo para indicar a "
                          "password do administrador.")
        .arg(ModMain::TextoData(data));
}

// The rows of a day: from its start to the start of the next, whatever time a date holds.
const QString kDoDia = QStringLiteral(" DATA_DOC_S >= ? AND DATA_DOC_S < ?");

Resultado recusaPermissao(QSqlDatabase db, qint16 util, Regras::OperacaoPermissao operacao, const QString& texto)
{
    Resultado falha;
    if (Empresas::TemPermissao(db, util, operacao, Regras::AreaPermissao::Movimentos, &falha))
        return {};
    if (!falha)
        return falha;
    return Resultado::recusada(texto, kTituloEncAcesso);
}

ResultadoDe<qint64> contaDoDia(QSqlDatabase db, const QDate& data)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND") + kDoDia,
                      {kTipo, data, data.addDays(1)}))
        return ModBD::falhaDe(q, db);
    return q.next() ? qint64(Dinheiro::valorGuardado(q.value(0))) : qint64(0);
}

Resultado apagaDoDia(QSqlDatabase db, const QDate& data)
{
    QSqlQuery q(db);
    const QVariantList valores{kTipo, data, data.addDays(1)};
    if (!ModBD::corre(q,
                      QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO IN (SELECT CHAVE_CABECALHO FROM vrelcabstk "
                                     "WHERE TIPO_DOC_S = ? AND")
                          + kDoDia + QStringLiteral(")"),
                      valores))
        return ModBD::falhaDe(q, db);
    if (!ModBD::corre(q, QStringLiteral("DELETE FROM vrelcabstk WHERE TIPO_DOC_S = ? AND") + kDoDia, valores))
        return ModBD::falhaDe(q, db);
    return {};
}

// The highest sequence of the day's numbers stored (0: none).
ResultadoDe<int> ultimaSequencia(QSqlDatabase db, const QDate& dia)
{
    const QString prefixo = dia.toString(QStringLiteral("yyyyMMdd"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S LIKE ?"),
                      {kTipo, prefixo + QLatin1Char('%')}))
        return ModBD::falhaDe(q, db);
    int maior = 0;
    while (q.next()) {
        const QString n = q.value(0).toString().trimmed();
        bool ok = false;
        const int s = n.mid(prefixo.size()).toInt(&ok);
        if (ok && n.startsWith(prefixo) && s > maior)
            maior = s;
    }
    return maior;
}

QStringList colunasCabecalho()
{
    QStringList c{QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("DATA_DOC_S"), QStringLiteral("ARMAZEM_S"),
                  QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"), QStringLiteral("TIPTER_S"),
                  QStringLiteral("NRCLI_S"), QStringLiteral("ARMAZEM_2"), QStringLiteral("NRVEND_S"),
                  QStringLiteral("COMV_S"), QStringLiteral("MOEDA_S"), QStringLiteral("GREM_S"),
                  QStringLiteral("NENC_S"), QStringLiteral("DESC1_S"), QStringLiteral("DESC2_S"),
                  QStringLiteral("PORTES_S"), QStringLiteral("CONDPAG_S"), QStringLiteral("MEIOEXP_S"),
                  QStringLiteral("HORA_SAIDA_S"), QStringLiteral("HORA_CHEGADA_S"), QStringLiteral("LOCAL_CARGA_S"),
                  QStringLiteral("LOCAL_DESCARGA_S"), QStringLiteral("DATA_DOCUMENTO_S"),
                  QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("MORADA_CLIENTE_S"),
                  QStringLiteral("ENDERECO1_CLIENTE_S"), QStringLiteral("ENDERECO2_CLIENTE_S"),
                  QStringLiteral("CONTRIBUINTE_S"), QStringLiteral("MARCA_S"), QStringLiteral("MARCA_DESPEJOS_S"),
                  QStringLiteral("UTILIZADOR_S")};
    for (int i = 1; i <= 9; ++i)
        c << QStringLiteral("TBINC_TD_%1").arg(i);
    for (int i = 1; i <= 9; ++i)
        c << QStringLiteral("TBTAX_TD_%1").arg(i);
    c << QStringLiteral("CAMBIO_S");
    for (int i = 1; i <= 9; ++i)
        c << QStringLiteral("TBIVA_TD_%1").arg(i);
    c << QStringLiteral("ILIQ_TD") << QStringLiteral("TOTINC_TD") << QStringLiteral("TOTIVA_TD")
      << QStringLiteral("DSCFIN_TD") << QStringLiteral("DSCLIN_TD") << QStringLiteral("LIQU_TD");
    return c;
}

struct LinhaEnc {
    QString artigo;
    QString nome;
    double quantidade = 0;
    double valor = 0;
};

struct ArtigoEnc {
    QString codigo;
    QString nome;
    double precos[3] = {0, 0, 0};
};

// Writes the closing documents of one run, a warehouse at a time.
class Escritor {
public:
    Escritor(QSqlDatabase db, const Escolhas& e, const Contexto& ctx, int sequencia, const QString& marca)
        : m_db(db)
        , m_e(e)
        , m_ctx(ctx)
        , m_sequencia(sequencia)
        , m_marca(marca)
        , m_dia(ctx.hoje.isValid() ? ctx.hoje : QDate::currentDate())
    {
    }

    void armazem(qint32 a)
    {
        m_armazem = a;
        m_aberto = false;
    }

    // The article's turn: a document is opened when none is, then its line when it has stock.
    Resultado artigo(const ArtigoEnc& a, double quantidade, double valor)
    {
        if (!m_aberto)
            if (Resultado r = abre(); !r)
                return r;
        if (quantidade != 0) {
            m_linhas.push_back({a.codigo, a.nome, m_e.quantidade ? quantidade : 0, m_e.custo ? valor : 0});
            if (int(m_linhas.size()) == kLinhasPorDocumento)
                return fecha();
        }
        return {};
    }

    Resultado fecha()
    {
        if (!m_aberto)
            return {};
        m_aberto = false;
        const std::size_t n = m_linhas.size();
        m_resumo.linhas += int(n);
        Resultado r = Movimentos::insereLinhasGravadas(m_db, n, [&](std::size_t i, Movimentos::LinhaGravada& g) {
            const LinhaEnc& l = m_linhas[i];
            g = linhaGravada(m_chave, int(i) + 1, m_e.data, m_armazem, m_numero, l.artigo, l.nome, l.quantidade, l.valor);
        });
        m_linhas.clear();
        return r;
    }

    const Resumo& resumo() const { return m_resumo; }

private:
    Resultado abre()
    {
        m_numero = numero(m_dia, ++m_sequencia);
        auto insere = [&](const QVariant& chave) -> Resultado {
            QStringList c;
            QVariantList v;
            escritaCabecalho(chave, m_e.data, m_armazem, m_numero, m_ctx.iMoeda, m_ctx.iCodUtil, c, v);
            // Its creation time, as every document's save writes it: the order the rows of an
            // older company take puts the closing after what was saved before it ran.
            c << QString::fromLatin1(Esquema::kMarcaGravacao) << QStringLiteral("datcria");
            v << m_marca << QDateTime::currentDateTime();
            return Regras::insereCabecalho(m_db, c, v);
        };
        QVariant chave;
        QVariant primeira;
        if (!m_ctx.bChavesGuid && m_chave.isValid())
            primeira = m_chave.toLongLong() + 1;
        if (Resultado r = Regras::insereCabecalhoComNovaChave(m_db, m_ctx.bChavesGuid, insere, &chave, primeira);
            !r)
            return r;
        m_chave = chave;
        m_aberto = true;
        ++m_resumo.documentos;
        return {};
    }

    QSqlDatabase m_db;
    const Escolhas& m_e;
    const Contexto& m_ctx;
    int m_sequencia;
    QString m_marca;
    QDate m_dia;
    qint32 m_armazem = 0;
    bool m_aberto = false;
    QVariant m_chave;
    QString m_numero;
    std::vector<LinhaEnc> m_linhas;
    Resumo m_resumo;
};

// The next chunk of articles after the code (empty: from the first), by code.
ResultadoDe<QList<ArtigoEnc>> blocoArtigos(QSqlDatabase db, const QString& depois, bool primeiro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT ART_COD, ART_NOME, ART_PRC1, ART_PRC2, ART_PRC3 FROM vrelart");
    QVariantList valores;
    if (!primeiro) {
        sql += QStringLiteral(" WHERE ART_COD > ?");
        valores << depois;
    }
    sql += QStringLiteral(" ORDER BY ART_COD");
    if (!ModBD::corre(q, Dialecto::primeiras(Dialecto::tipoDe(db), sql, kArtigosPorBloco), valores))
        return ModBD::falhaDe(q, db);
    QList<ArtigoEnc> r;
    while (q.next()) {
        ArtigoEnc a;
        a.codigo = q.value(0).toString();
        a.nome = textoEnc(q.value(1));
        for (int i = 0; i < 3; ++i)
            a.precos[i] = Dinheiro::valorGuardado(q.value(2 + i));
        r << a;
    }
    return r;
}

// A closing's walk over the warehouses given (by code): inicio before each warehouse's first
// article, then every article of the articles' table by code, a chunk at a time, with its
// position in the warehouse at the request's date as a closing counts it (without the serials
// and without the closings of the date itself), and feitos after each chunk with its size.
// The first failure stops the walk.
Resultado percorre(QSqlDatabase db, const QList<qint32>& armazens, PosicaoStock::Pedido pedido,
                   const std::function<Resultado(qint32)>& inicio,
                   const std::function<Resultado(const ArtigoEnc&, const PosicaoStock::Posicao&)>& artigo,
                   const std::function<void(qint64)>& feitos)
{
    pedido.series = false;
    pedido.semFechoDoDia = true;
    for (const qint32 armazem : armazens) {
        if (Resultado r = inicio(armazem); !r)
            return r;
        pedido.armazem = armazem;
        QString ultimo;
        bool primeiro = true;
        for (;;) {
            const ResultadoDe<QList<ArtigoEnc>> bloco = blocoArtigos(db, ultimo, primeiro);
            if (!bloco)
                return bloco;
            if (bloco->isEmpty())
                break;
            primeiro = false;
            ultimo = bloco->last().codigo;
            QStringList codigos;
            codigos.reserve(bloco->size());
            for (const ArtigoEnc& a : *bloco)
                codigos << a.codigo;
            const ResultadoDe<QHash<QString, PosicaoStock::Posicao>> posicoes =
                PosicaoStock::calculaVarios(db, codigos, pedido);
            if (!posicoes)
                return posicoes;
            for (const ArtigoEnc& a : *bloco)
                if (Resultado r = artigo(a, posicoes->value(a.codigo)); !r)
                    return r;
            if (feitos)
                feitos(bloco->size());
            if (bloco->size() < kArtigosPorBloco)
                break;
        }
    }
    return {};
}

// The warehouses a closing counts: every one but 0, by code.
ResultadoDe<QList<qint32>> armazensDoFecho(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT ARZ_COD FROM vrelarm WHERE ARZ_COD <> 0 ORDER BY ARZ_COD"), {}))
        return ModBD::falhaDe(q, db);
    QList<qint32> armazens;
    while (q.next())
        armazens << qint32(Dinheiro::valorGuardado(q.value(0)));
    return armazens;
}

Resultado corre(QSqlDatabase db, const Escolhas& e, const Contexto& ctx, const QString& marca, Resumo& resumo)
{
    const ResultadoDe<QList<qint32>> lidos = armazensDoFecho(db);
    if (!lidos)
        return lidos;
    const QList<qint32>& armazens = *lidos;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelart"), {}))
        return ModBD::falhaDe(q, db);
    const qint64 artigos = q.next() ? qint64(Dinheiro::valorGuardado(q.value(0))) : 0;
    q.finish();
    const qint64 total = artigos * armazens.size();

    const QDate dia = ctx.hoje.isValid() ? ctx.hoje : QDate::currentDate();
    const ResultadoDe<int> sequencia = ultimaSequencia(db, dia);
    if (!sequencia)
        return sequencia;
    Escritor escritor(db, e, ctx, *sequencia, marca);

    PosicaoStock::Pedido pedido;
    pedido.data = e.data;
    pedido.moeda = PosicaoStock::Moeda{Dinheiro::cambio(e.cambio).value_or(1), e.casas};
    qint64 feitos = 0;
    const Resultado r = percorre(
        db, armazens, pedido,
        [&](qint32 armazem) -> Resultado {
            if (Resultado f = escritor.fecha(); !f)
                return f;
            escritor.armazem(armazem);
            return {};
        },
        [&](const ArtigoEnc& a, const PosicaoStock::Posicao& p) {
            double valor = 0;
            switch (e.valorizacao) {
            case Valorizacao::CustoMedio: valor = p.custoMedio; break;
            case Valorizacao::UltimoCusto: valor = p.custoUltimaEntrada; break;
            case Valorizacao::Pvp: valor = a.precos[std::clamp(e.preco, 1, 3) - 1]; break;
            }
            return escritor.artigo(a, p.existencia, valor);
        },
        [&](qint64 n) {
            feitos += n;
            if (ctx.progresso)
                ctx.progresso(feitos, total);
        });
    if (!r)
        return r;
    if (Resultado f = escritor.fecha(); !f)
        return f;
    resumo = escritor.resumo();
    return {};
}

// What a run's mark finds stored: its headers, and the lines of those headers.
struct Achado {
    qint64 cabecalhos = 0;
    qint64 linhas = 0;
};

ResultadoDe<Achado> procuraMarca(QSqlDatabase db, const QString& marca)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString m = QString::fromLatin1(Esquema::kMarcaGravacao);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT (SELECT COUNT(*) FROM vrelcabstk WHERE %1 = ?), (SELECT COUNT(*) FROM "
                                     "vrellinstk WHERE CAB_NUMERO IN (SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE %1 = ?))")
                          .arg(m),
                      {marca, marca})
        || !q.next())
        return ModBD::falhaDe(q, db);
    return Achado{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

// What the database holds of a run after its COMMIT failed: on the live connection, read as the
// cluster has committed it, when the server answered the COMMIT (again for a few seconds while
// a node answers that it is not ready); after the connection was lost, once it is certain
// (ModBD::gravadaAposPerda).
ResultadoDe<Achado> procuraMarcaApos(QSqlDatabase& db, const QString& marca, bool perdida, ModBD::CausaDuvida* causa)
{
    Achado achado;
    const ModBD::ProcuraEscrita procura = [&](QSqlDatabase c) -> ResultadoDe<bool> {
        const ResultadoDe<Achado> a = procuraMarca(c, marca);
        if (!a)
            return Resultado(a);
        achado = *a;
        return achado.cabecalhos > 0;
    };
    if (perdida) {
        if (const ResultadoDe<bool> r = ModBD::gravadaAposPerda(db, marca, procura, true, ModBD::kEsperaDesfecho, causa); !r)
            return Resultado(r);
        return achado;
    }
    // As long as a look-up after a lost commit goes on looking.
    ModBD::EsperaConflitos espera(ModBD::kEsperaDesfecho);
    for (;;) {
        ResultadoDe<bool> r;
        {
            const Dialecto::LeituraCausal causal(db);
            r = causal.falha() ? procura(db) : ResultadoDe<bool>(causal.falha());
        }
        if (r)
            return achado;
        if (!r.conflito() || !espera.aguarda())
            return Resultado(r);
    }
}

// A run stored in part (headers whose lines are not all there), which a transaction never leaves
// but is undone all the same should a server ever leave it: its headers and lines deleted, and
// the closing date put back where it stood before the run when the run moved it and it still
// stands at the run's date. The date's row is taken first, as every move of it takes it.
Resultado desfazParcial(QSqlDatabase db, const QString& marca, const QDate& data,
                        const std::optional<std::optional<QDate>>& fechoAntes)
{
    return ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        const ResultadoDe<std::optional<QDate>> agora = Regras::tomaDataFecho(bd);
        if (!agora)
            return agora;
        const QString m = QString::fromLatin1(Esquema::kMarcaGravacao);
        QSqlQuery q(bd);
        if (!ModBD::corre(q,
                          QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO IN (SELECT CHAVE_CABECALHO FROM vrelcabstk "
                                         "WHERE %1 = ?)")
                              .arg(m),
                          {marca})
            || !ModBD::corre(q, QStringLiteral("DELETE FROM vrelcabstk WHERE %1 = ?").arg(m), {marca}))
            return ModBD::falhaDe(q, bd);
        if (fechoAntes && *agora == std::optional<QDate>(data))
            return Regras::gravaDataFecho(bd, *fechoAntes, false);
        return {};
    });
}

// The closing's transaction (trabalho, given this run's mark), run again from the start after a
// lock conflict (with EsperaConflitos' pauses) or, once, after a connection lost before the
// commit. A statement the server refused on a live connection was rolled back there: nothing to
// look up. Whatever else ends a run (a COMMIT that failed, a connection lost), what the database
// holds of that run is looked up first: found whole, the closing was stored, whatever the
// failure said (after a connection lost at COMMIT the user is told so); found in part, it is
// undone; not found, the run was not stored, and after a connection lost at COMMIT that is what
// the user is told. When the server cannot be reached to look, the user is told it is not known
// yet. fechoAntes: the closing date before the run, when the run moves it.
Resultado emTransacaoVerificada(QSqlDatabase db, const QDate& data, const std::optional<std::optional<QDate>>& fechoAntes,
                                const std::function<Resultado(QSqlDatabase, const QString&)>& trabalho, Resumo& resumo,
                                std::chrono::milliseconds esperaMaxima)
{
    ModBD::EsperaConflitos espera(esperaMaxima);
    bool reaberta = false;
    for (;;) {
        const QString marca = Chaves::novoGuid();
        Resultado r;
        bool naConfirmacao = false;
        {
            Dialecto::Transacao t(db);
            if (!t.activa()) {
                r = ModBD::falhaDaTransacao(db, t);
            } else {
                r = trabalho(db, marca);
                if (!r) {
                    t.desfaz();
                } else if (!t.confirma()) {
                    r = ModBD::falhaDaTransacao(db, t);
                    naConfirmacao = true;
                }
            }
        }
        if (r || r.recusado())
            return r;
        const bool perdida = r.ligacaoPerdida();
        // A statement the server refused, the connection alive: the server rolled the run back.
        if (!perdida && !naConfirmacao) {
            if (!r.conflito() || !espera.aguarda())
                return ModBD::comTextoUtilizador(r, db);
            continue;
        }
        // A commit that failed, or a connection lost: what the database holds of the run.
        ModBD::CausaDuvida causa = ModBD::CausaDuvida::LigacaoPerdida;
        ResultadoDe<Achado> achado = procuraMarcaApos(db, marca, perdida, &causa);
        if (!achado) {
            // The server answered the COMMIT with a conflict, which it rolled back: run again.
            if (!perdida && r.conflito() && espera.aguarda())
                continue;
            if (!perdida)
                return ModBD::comTextoUtilizador(r, db);
            if (naConfirmacao) {
                Resultado f = Resultado::falha(textoEncerramentoPorConfirmar(data, causa), r.origem, r.codigo,
                                               Resultado::Tipo::LigacaoPerdida);
                f.desfecho = Resultado::Desfecho::PorConfirmar;
                qWarning().noquote() << QStringLiteral("Encerramento: %1").arg(r.mensagem);
                return f;
            }
            return ModBD::comTextoUtilizador(r, db);
        }
        if (achado->cabecalhos > 0) {
            if (achado->cabecalhos == resumo.documentos && achado->linhas == resumo.linhas) {
                if (naConfirmacao && perdida)
                    resumo.aviso = textoEncerramentoGravadoAposPerda(data, causa);
                return {};
            }
            qWarning().noquote() << QStringLiteral("Encerramento gravado em parte (%1 de %2 documentos, %3 de %4 linhas): desfeito.")
                                        .arg(achado->cabecalhos).arg(resumo.documentos).arg(achado->linhas).arg(resumo.linhas);
            if (Resultado d = desfazParcial(db, marca, data, fechoAntes); !d)
                return Resultado::falha(textoEncerramentoPorConfirmar(data), d.origem, d.codigo, d.tipo);
        }
        if (naConfirmacao && perdida)
            return Resultado::falha(textoEncerramentoNaoGravadoAposPerda(data, causa), r.origem, r.codigo,
                                    Resultado::Tipo::LigacaoPerdida);
        if (perdida) {
            if (reaberta || ModBD::ligacaoSemResposta(db.driver()))
                return ModBD::comTextoUtilizador(r, db);
            reaberta = true;
            continue;
        }
        if (!r.conflito() || !espera.aguarda())
            return ModBD::comTextoUtilizador(r, db);
    }
}

} // namespace

void escritaCabecalho(const QVariant& chave, const QDate& data, qint32 armazem, const QString& numero, int iMoeda,
                      qint16 iCodUtil, QStringList& colunas, QVariantList& valores)
{
    static const QStringList c = colunasCabecalho();
    const QString vazio = QStringLiteral("");
    colunas = c;
    valores = {chave, data,  armazem, kTipo, numero, vazio, 0, 0, 0, 0,     iMoeda, vazio, vazio, 0,     0,      0,
               0,     0,     0,       0,     vazio,  vazio, data, vazio, vazio, vazio, vazio, vazio, 0, 0, iCodUtil};
    for (int i = 0; i < 18; ++i)
        valores << 0;
    valores << 1;   // CAMBIO_S
    for (int i = 0; i < 15; ++i)
        valores << 0;
}

Movimentos::LinhaGravada linhaGravada(const QVariant& chave, int linha, const QDate& data, qint32 armazem,
                                      const QString& numero, const QString& artigo, const QString& nome, double quantidade,
                                      double valor)
{
    // No third party, and no line of a source document.
    Movimentos::LinhaGravada g =
        Movimentos::LinhaGravada::doDocumento(chave, linha, data, armazem, kTipo, numero, QStringLiteral(""), 0);
    g.linhaDoc = 0;
    g.artigo = artigo;
    g.designacao = nome;
    g.quantidade = quantidade;
    g.medida1 = 0;
    g.medida2 = 0;
    g.preco = valor;
    g.iva = 0;
    g.desc1 = 0;
    g.desc2 = 0;
    g.comissao = 0;
    g.encomenda = QStringLiteral("");
    return g;
}

ResultadoDe<QList<Existencia>> existencias(QSqlDatabase db, const QDate& data, const QVariant& antesDaOrdem, bool comAnulados)
{
    const ResultadoDe<QList<qint32>> armazens = armazensDoFecho(db);
    if (!armazens)
        return Resultado(armazens);
    PosicaoStock::Pedido pedido;
    pedido.data = data;
    pedido.antesDaOrdem = antesDaOrdem;
    pedido.comAnulados = comAnulados;
    QList<Existencia> r;
    qint32 armazem = 0;
    const Resultado feito = percorre(
        db, *armazens, pedido,
        [&](qint32 a) -> Resultado {
            armazem = a;
            return {};
        },
        [&](const ArtigoEnc& a, const PosicaoStock::Posicao& p) -> Resultado {
            if (p.existencia != 0)
                r << Existencia{armazem, a.codigo, p.existencia};
            return {};
        },
        {});
    if (!feito)
        return feito;
    return r;
}

QStringList nomesValorizacao()
{
    return {QStringLiteral("Preço custo médio"), QStringLiteral("Último custo"), QStringLiteral("P. V. P.")};
}

QStringList nomesPrecos() { return {QStringLiteral("Preço 1"), QStringLiteral("Preço 2"), QStringLiteral("Preço 3")}; }

QString numero(const QDate& dia, int sequencia)
{
    return dia.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(sequencia, 3, 10, QLatin1Char('0'));
}

QString textoConcluido() { return QStringLiteral("Encerramento concluído!"); }

QString textoEncerramentoGravadoAposPerda(const QDate& data, ModBD::CausaDuvida causa)
{
    if (causa == ModBD::CausaDuvida::LigacaoPerdida)
        return QString::fromUtf8("A ligação ao servidor da base de dados perdeu-se enquanto o encerramento a %1 era "
                                 "confirmado, mas o encerramento ficou gravado, com a data de fecho.")
            .arg(ModMain::TextoData(data));
    return ModBD::textoDuvida(causa, QString::fromUtf8("O servidor da base de dados respondeu com um erro à confirmação do "
                                                       "encerramento a %1, mas o encerramento ficou gravado, com a data de "
                                                       "fecho.")
                                         .arg(ModMain::TextoData(data)));
}

QString textoEncerramentoNaoGravadoAposPerda(const QDate& data, ModBD::CausaDuvida causa)
{
    const QString desfecho = QString::fromUtf8(", e o encerramento não ficou gravado: nem os documentos nem a data de "
                                               "fecho mudaram.\r\nPode encerrar de novo.");
    if (causa == ModBD::CausaDuvida::LigacaoPerdida)
        return QString::fromUtf8("A ligação ao servidor da base de dados perdeu-se enquanto o encerramento a %1 era "
                                 "confirmado")
                   .arg(ModMain::TextoData(data))
             + desfecho;
    return ModBD::textoDuvida(causa, QString::fromUtf8("O servidor da base de dados respondeu com um erro à confirmação do "
                                                       "encerramento a %1")
                                             .arg(ModMain::TextoData(data))
                                         + desfecho);
}

QString textoEncerramentoPorConfirmar(const QDate& data, ModBD::CausaDuvida causa)
{
    const QString depois = QString::fromUtf8("\r\nQuando o servidor voltar, abra de novo esta janela: o histórico mostra "
                                             "os encerramentos gravados. Não encerre de novo antes disso.");
    if (causa == ModBD::CausaDuvida::LigacaoPerdida)
        return QString::fromUtf8("A ligação ao servidor da base de dados perdeu-se enquanto o encerramento a %1 era "
                                 "confirmado, e o servidor não responde: ainda não se sabe se ficou gravado.")
                   .arg(ModMain::TextoData(data))
             + depois;
    return ModBD::textoDuvida(causa, QString::fromUtf8("O servidor da base de dados respondeu com um erro à confirmação do "
                                                       "encerramento a %1, e não foi possível verificar o que ficou "
                                                       "gravado: ainda não se sabe se o encerramento ficou gravado.")
                                             .arg(ModMain::TextoData(data))
                                         + depois);
}
QString textoEliminar() { return QStringLiteral("Deseja realmente eliminar este encerramento?"); }
QString textoDataFutura(const QDate& data)
{
    return QStringLiteral("O encerramento a %1 passaria a data de fecho da empresa para depois de hoje.\r\n"
                          "Escolha uma data até hoje. Nada foi gravado.")
        .arg(ModMain::TextoData(data));
}

QString textoSubstituir(const QDate& data)
{
    return QStringLiteral("Já existe um encerramento a ") + ModMain::TextoData(data)
         + QStringLiteral(".\r\nDeseja substituí-lo?");
}

ResultadoDe<QList<Moeda>> moedas(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD FROM vrelmoe"), {}))
        return ModBD::falhaDe(q, db);
    QList<Moeda> r{Moeda{0, QStringLiteral("Nenhum"), 1, 0}};
    while (q.next()) {
        Moeda m;
        m.codigo = int(Dinheiro::valorGuardado(q.value(0)));
        m.nome = textoEnc(q.value(1));
        m.cambio = Dinheiro::cambio(q.value(2)).value_or(1);
        m.casas = int(Dinheiro::valorGuardado(q.value(3)));
        r << m;
    }
    return r;
}

Resultado preparaTipo(QSqlDatabase db)
{
    const QStringList colunas{QStringLiteral("DOC_COD"),    QStringLiteral("DOC_TIPO"),    QStringLiteral("DOC_NOME"),
                              QStringLiteral("DOC_ABRV"),   QStringLiteral("DOC_NUM"),     QStringLiteral("DOC_AUTONUM"),
                              QStringLiteral("DOC_VALSTK"), QStringLiteral("DOC_QTDSTK"),  QStringLiteral("DOC_PRMSTK"),
                              QStringLiteral("DOC_MOVCCO"), QStringLiteral("DOC_DRIVER"),  QStringLiteral("DOC_TIPO2"),
                              QStringLiteral("DOC_VIAS"),   QStringLiteral("DOC_EXT")};
    QSqlQuery q(db);
    if (!ModBD::corre(q, Dialecto::upsert(Dialecto::tipoDe(db), QStringLiteral("vreldocstk"), colunas, {colunas[0]}),
                      {kTipo, QStringLiteral("A"), QStringLiteral("ENCERRAMENTO STK"), QStringLiteral("EST"), 0,
                       QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"), 0,
                       QStringLiteral(""), QStringLiteral("O"), 0, QStringLiteral("")}))
        return ModBD::falhaDe(q, db);
    return {};
}

ResultadoDe<QList<Historico>> historico(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DISTINCT DATA_DOC_S, NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ? "
                                     "ORDER BY DATA_DOC_S, NRDOC_S"),
                      {kTipo}))
        return ModBD::falhaDe(q, db);
    QList<Historico> r;
    while (q.next())
        r << Historico{dataEnc(q.value(0)), textoEnc(q.value(1))};
    return r;
}

std::optional<Prompt::Mensagem> perguntaZeros(const Escolhas& e)
{
    if (e.quantidade && e.custo)
        return std::nullopt;
    const QString o = !e.quantidade && !e.custo ? QStringLiteral("as quantidades e os valores")
                    : !e.quantidade             ? QStringLiteral("as quantidades")
                                                : QStringLiteral("os valores");
    const QString caixas = !e.quantidade && !e.custo ? QStringLiteral("\"Calcula Quantidade\" e \"Calcula Custo\" não estão marcadas")
                         : !e.quantidade             ? QStringLiteral("\"Calcula Quantidade\" não está marcada")
                                                     : QStringLiteral("\"Calcula Custo\" não está marcada");
    return Prompt::Mensagem{QStringLiteral("%1: o encerramento põe a zero %2 em stock de todos os artigos a partir de "
                                           "%3.\r\nDeseja continuar?")
                                .arg(caixas, o, ModMain::TextoData(e.data)),
                            kTituloProtector, Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, 1};
}

std::optional<Prompt::Mensagem> perguntaFecho(const QDate& data, const std::optional<QDate>& fecho)
{
    if (!data.isValid() || Regras::dataFechada(data, fecho))
        return std::nullopt;
    // In short lines: the request shows its text above the password's field as it stands.
    return Prompt::Mensagem{QStringLiteral("O encerramento a %1 passa também a data de fecho da empresa para esse dia:\r\n"
                                           "todos os documentos, recibos e movimentos com esta data ou anteriores\r\n"
                                           "deixam de poder ser criados, alterados, anulados ou eliminados, em todos os "
                                           "postos.\r\n\r\nSó o administrador pode mudar a data de fecho: indique a "
                                           "password do administrador.")
                                .arg(ModMain::TextoData(data)),
                            kTituloProtector, Prompt::Botoes::OkCancelar, Prompt::Icone::Pergunta, 0};
}

ResultadoDe<Resumo> encerra(QSqlDatabase db, const Escolhas& e, const Contexto& ctx)
{
    if (!e.data.isValid())
        return Resultado::recusada(QStringLiteral("Data inválida!"));
    // Whether the closing moves the closing date, as it stands now: a date after today is
    // refused before anything is asked.
    const ResultadoDe<std::optional<QDate>> fecho = Regras::leDataFecho(db);
    if (!fecho)
        return Resultado(fecho);
    const bool moveFecho = !Regras::dataFechada(e.data, *fecho);
    if (moveFecho && e.data > QDate::currentDate())
        return Resultado::recusada(textoDataFutura(e.data), kTituloProtector);
    // A box unticked writes zeros over every article's stock: only when the user says so.
    if (const std::optional<Prompt::Mensagem> m = perguntaZeros(e); m && (!ctx.pergunta || !ctx.pergunta(*m)))
        return Resultado::desistencia();
    if (Resultado r = recusaPermissao(db, ctx.iCodUtil, Regras::OperacaoPermissao::Criar,
                                      QStringLiteral("Você não tem permissão para criar documentos!"));
        !r)
        return r;
    const ResultadoDe<qint64> existentes = contaDoDia(db, e.data);
    if (!existentes)
        return Resultado(existentes);
    const bool substitui = *existentes > 0;
    if (substitui) {
        if (Resultado r = recusaPermissao(db, ctx.iCodUtil, Regras::OperacaoPermissao::Eliminar,
                                          QStringLiteral("Você não tem permissão para eliminar documentos!"));
            !r)
            return r;
        Prompt::Mensagem m{textoSubstituir(e.data), kTituloProtector, Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, 1};
        if (!ctx.pergunta || !ctx.pergunta(m))
            return Resultado::desistencia();
    }
    // Closing the stock closes the period too, which only the administrator may do.
    if (moveFecho) {
        const std::optional<QString> senha =
            ctx.senhaAdministrador ? ctx.senhaAdministrador(*perguntaFecho(e.data, *fecho)) : std::nullopt;
        if (!senha)
            return Resultado::desistencia();
        if (Resultado r = Administracao::verificaSenhaAdministrador(ctx.principal, *senha); !r)
            return r;
    }

    // One transaction, run again from the start when it loses a lock conflict with the desks
    // saving documents meanwhile. Each run writes a mark of its own into its headers, so that a
    // run whose commit was in doubt is looked up before anything else is done or said.
    Resumo resumo;
    bool substituido = false;
    const auto trabalho = [&](QSqlDatabase bd, const QString& marca) -> Resultado {
        resumo = {};
        // On a cluster node, every read waits until the node has applied what the cluster
        // committed before it.
        const Dialecto::LeituraCausal causal(bd);
        if (!causal.falha())
            return causal.falha();
        // The end of the headers' keys first, as a new document's save takes it before it reads
        // the closing date: neither then holds one of the two while it waits for the other. (Keys
        // a server's counter gives hold no end, and are taken as the headers are written.)
        if (!ctx.bChavesGuid && !Chaves::numeradaPeloServidor(bd, QStringLiteral("vrelcabstk")))
            if (const ResultadoDe<QVariant> k = Chaves::nova(bd, QStringLiteral("vrelcabstk"),
                                                              QStringLiteral("CHAVE_CABECALHO"), false);
                !k)
                return k;
        // Before any read that sees the data as of a moment (the locking reads above and here do
        // not), the closing date's row: moved to D, locked, when the user gave the
        // administrator's password for it (left alone when another desk has closed D since); on
        // a cluster that change reaches every node before the run reads anything, so the run
        // sees every sale the cluster accepted before it, and every later one meets it. Held in
        // share mode otherwise, so that the desks' saves go on and refuse themselves, while no
        // desk moves it back under the closing until it ends (a move on another node aborts
        // the run, which then meets the date as it stands).
        if (moveFecho) {
            if (Resultado r = Regras::fechaAte(bd, e.data); !r)
                return r;
        } else {
            const ResultadoDe<std::optional<QDate>> agora = Regras::leDataFecho(bd, false);
            if (!agora)
                return agora;
            if (!Regras::dataFechada(e.data, *agora))
                return Resultado::recusada(textoFechoRecuado(e.data), kTituloProtector);
        }
        if (Resultado r = preparaTipo(bd); !r)
            return r;
        // Whatever is stored at the date now (also a closing another desk wrote after the
        // question) is what the user agreed to replace; without the question nothing may be
        // replaced.
        const ResultadoDe<qint64> agora = contaDoDia(bd, e.data);
        if (!agora)
            return Resultado(agora);
        if (*agora > 0 && !substitui)
            return Resultado::recusada(QStringLiteral("Entretanto foi gravado outro encerramento a ")
                                       + ModMain::TextoData(e.data) + QStringLiteral(".\r\nNada foi gravado."));
        if (*agora > 0)
            if (Resultado r = apagaDoDia(bd, e.data); !r)
                return r;
        substituido = *agora > 0;
        return corre(bd, e, ctx, marca, resumo);
    };
    const std::optional<std::optional<QDate>> fechoAntes =
        moveFecho ? std::optional<std::optional<QDate>>(*fecho) : std::nullopt;
    const Resultado feito = emTransacaoVerificada(db, e.data, fechoAntes, trabalho, resumo, ctx.esperaMaxima);
    if (!feito)
        return feito;
    resumo.substituido = substituido;
    // Thousands of lines written at once: the planner's figures follow (a failure only makes
    // some reads slower, and is told in the log). A connection found lost since the commit is
    // left for the desk's next action to open again.
    if (!ModBD::ligacaoMarcadaPerdida(db.driver())
        && !Dialecto::actualizaEstatisticas(db, {QStringLiteral("vrelcabstk"), QStringLiteral("vrellinstk")}))
        qWarning().noquote() << QStringLiteral("Não foi possível actualizar as estatísticas da base de dados.");
    return resumo;
}

Resultado elimina(QSqlDatabase db, const QDate& data, qint16 iCodUtil)
{
    if (!data.isValid())
        return {};
    if (Resultado r = recusaPermissao(db, iCodUtil, Regras::OperacaoPermissao::Eliminar,
                                      QStringLiteral("Você não tem permissão para eliminar documentos!"));
        !r)
        return r;
    return ModBD::emTransacao(db, [&](QSqlDatabase bd) { return apagaDoDia(bd, data); });
}

} // namespace EncerramentoStock
