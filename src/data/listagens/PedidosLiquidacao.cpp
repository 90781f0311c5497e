#include "data/listagens/PedidosLiquidacao.h"

#include "base/Texto1252.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoInstrucoes.h"
#include "data/documentos/CMod.h"
#include "data/regras/ItensAbertosSql.h"
#include "data/regras/MoradasImpressas.h"
#include "data/regras/ValorItem.h"
#include "base/Dinheiro.h"
#include "platform/relatorios/LayoutXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Listagens {

using namespace Relatorios;

namespace {

const QString kFicheiroPedidos = QStringLiteral("PedLiq.txt");

QDate comoDataPedido(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QDate d = v.toDate();
    return d.isValid() ? d : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// The decimals of an item's party's currency (of the base currency when it has none).
int casasItem(const Linha& linha)
{
    const QVariant arrd = linha.valor(QStringLiteral("MOEDAS_ARRD"));
    return arrd.isNull() ? Dinheiro::kCasasValor : arrd.toInt();
}

// An item's amounts signed by its side, in the party's currency and to its decimals: VALOR,
// LIQUIDADO and ABERTO (a credit negative), which the letters total.
void defineValoresItem(Linha& linha)
{
    const Regras::ValorItem v = Regras::valorItem(linha.valor(QStringLiteral("MV_VAL")), linha.valor(QStringLiteral("PAGO")),
                                                  linha.valor(QStringLiteral("MV_TRG")), casasItem(linha));
    linha.define(QStringLiteral("VALOR"), v.valor);
    linha.define(QStringLiteral("LIQUIDADO"), v.liquidado);
    linha.define(QStringLiteral("ABERTO"), v.aberto);
    // The addressee's address as a letter prints it: the postal line without the blanks of its
    // fixed columns (" 1000-001 Lisboa", six blanks before a locality without a code).
    Regras::aparaMoradas(linha);
}

// The items over the layout's rows, "Só vencidos" passing over those not overdue. A letter asks
// for payment, so it goes only to a party that owes: each party's items (which follow each
// other) are read together, and a party whose listed items leave nothing open, or leave it in
// credit, gets no letter.
class FontePedidos final : public FonteSql {
public:
    FontePedidos(std::unique_ptr<ExecutorConsulta> executor, const QString& sql, const QVariantMap& parametros,
                 std::optional<QDate> vencidosEm)
        : FonteSql(std::move(executor), sql, parametros), m_vencidosEm(vencidosEm)
    {
    }

    void inicia(Execucao& ex) override
    {
        m_parte.clear();
        m_lidas = 0;
        m_temSeguinte = m_fim = false;
        FonteSql::inicia(ex);
    }

    Busca buscaLinha(Execucao& ex, Linha& linha) override
    {
        while (m_lidas == m_parte.size()) {
            if (m_fim)
                return Busca::Fim;
            leParte(ex);
        }
        linha = std::move(m_parte[m_lidas++]);
        return Busca::Linha;
    }

private:
    // The next party's items, kept when the party owes.
    void leParte(Execucao& ex)
    {
        m_parte.clear();
        m_lidas = 0;
        std::optional<Dinheiro::Soma> aberto;
        for (;;) {
            Linha l;
            if (m_temSeguinte) {
                l = std::move(m_seguinte);
                m_temSeguinte = false;
            } else if (!leItem(ex, l)) {
                m_fim = true;
                break;
            }
            if (!m_parte.empty() && l.valor(QStringLiteral("MV_COD")) != m_parte.front().valor(QStringLiteral("MV_COD"))) {
                m_seguinte = std::move(l);
                m_temSeguinte = true;
                break;
            }
            if (!aberto)
                aberto.emplace(casasItem(l));
            *aberto += l.valor(QStringLiteral("ABERTO")).toDouble();
            m_parte.push_back(std::move(l));
        }
        if (!aberto || aberto->valor() <= 0)
            m_parte.clear();
    }

    // The next item the letters list, with its signed amounts; false at the end.
    bool leItem(Execucao& ex, Linha& linha)
    {
        for (;;) {
            const Busca b = FonteSql::buscaLinha(ex, linha);
            if (b == Busca::Fim)
                return false;
            if (b != Busca::Linha)
                continue;
            if (m_vencidosEm
                && !itemVencido(linha.valor(QStringLiteral("MV_DTV")), linha.valor(QStringLiteral("MV_DATA")),
                                linha.valor(QStringLiteral("CONDE_DIA")), *m_vencidosEm))
                continue;
            defineValoresItem(linha);
            return true;
        }
    }

    std::optional<QDate> m_vencidosEm;
    std::vector<Linha> m_parte;
    size_t m_lidas = 0;
    Linha m_seguinte;
    bool m_temSeguinte = false;
    bool m_fim = false;
};

} // namespace

bool itemVencido(const QVariant& vencimento, const QVariant& data, const QVariant& diasPrazo, const QDate& hoje)
{
    const QDate dtv = comoDataPedido(vencimento);
    if (dtv.isValid())
        return dtv < hoje;
    const QDate d = comoDataPedido(data);
    if (!d.isValid() || diasPrazo.isNull())
        return false;
    return d.addDays(diasPrazo.toLongLong()) < hoje;
}

ConsultaNomeada consultaPedidos(TipoBD tipo, const FiltroPedidos& f)
{
    // What settles each item is summed once per party and item, and joined to it as the open
    // items sum it: every item is its own row (two identical movements stay two), and a
    // settling row counts whatever its own date.
    ConsultaNomeada c;
    c.sql = QStringLiteral(
                "SELECT m.MV_TIPO, m.MV_COD, t.CONTRTER AS contrter, t.NOMETER, t.MORADA1TER, t.MORADA2TER,"
                " t.MORADA3TER, t.FAXTER, t.CONTACTOTER AS contactoter, m.MV_DATA, d.DESCR_ABRV, m.MV_DO, m.MV_DTV,"
                " m.MV_TRG, m.MV_VAL, liq.PAGO, cd.CONDE_TER, cd.CONDE_DIA, t.CODMOEDATER, mo.MOEDAS_TER,"
                " mo.MOEDAS_CAMB, mo.MOEDAS_ARRD, m.MV_NDOC_AB, m.MV_NCDL_AB, vrelpai.PAISES_TER,"
                " vrelzon.ZONAS_TER, vrelvend.VENDE_TER, m.MV_NR"
                " FROM vrelmov m"
                " LEFT JOIN vrelter t ON m.MV_TIPO = t.TIPOTER AND m.MV_COD = t.CODTER"
                " LEFT JOIN vreldoccco d ON m.MV_CDL = d.DESCR_COD"
                " LEFT JOIN vrelpai ON t.CODPAISTER = vrelpai.PAISES_COD"
                " LEFT JOIN vrelzon ON t.CODZONATER = vrelzon.ZONAS_COD"
                " LEFT JOIN vrelvend ON t.VENDTER = vrelvend.VENDE_COD"
                " LEFT JOIN vrelmoe mo ON t.CODMOEDATER = mo.MOEDAS_COD"
                " LEFT JOIN vrelcond cd ON t.CONDTER = cd.CONDE_COD")
            + Regras::juncaoLiquidacoes(tipo, QStringLiteral("m"), QStringLiteral("tipo"))
            + QStringLiteral(" WHERE m.MV_DATA >= :de AND m.MV_DATA < :depoisDe AND m.MV_TIPO = :tipo")
            + Regras::condicaoItem(QStringLiteral("m"));
    c.valores.insert(QStringLiteral("de"), f.de);
    c.valores.insert(QStringLiteral("depoisDe"), f.ate.addDays(1));
    // The range compares the party's own code (t.CODTER), as the party list does; it binds the
    // type as :tipo too.
    QString range = condicaoTerceiros(f.terceiros, c.valores);
    range.replace(QLatin1String("vrelter."), QLatin1String("t."));
    c.sql += range;
    const QString meio = f.terceiros.chave == ChaveContas::Codigo
                             ? QStringLiteral("m.MV_COD, t.NOMETER, ")
                             : QStringLiteral("t.NOMETER, m.MV_COD, ");
    c.sql += QStringLiteral(" ORDER BY m.MV_TIPO, ") + meio
             + QStringLiteral("m.MV_DATA, d.DESCR_ABRV, m.MV_DO, m.MV_DTV, m.MV_TRG, m.MV_NR");
    return c;
}

ResultadoDe<PreparacaoRelatorio> pedidosLiquidacao(QSqlDatabase db, const FiltroPedidos& f, const QString& pastaLayouts,
                                                   const QString& layout, const Movimentos::ValoresLayout& valores)
{
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const QString caminho = LayoutXml::caminhoLayout(pastaLayouts, layout);
    if (layout.trimmed().isEmpty() || caminho.isEmpty())
        return Resultado::recusada(QStringLiteral("Escolha o formato da carta."));
    if (!QFileInfo(caminho).isFile())
        return Resultado::recusada(QStringLiteral("O formato %1 não existe.").arg(QFileInfo(caminho).fileName()));
    QString erro;
    std::optional<Relatorio> r = LayoutXml::le(caminho, &erro);
    if (!r)
        return Resultado::falha(QStringLiteral("O formato %1 não pode ser lido: %2").arg(QFileInfo(caminho).fileName(), erro));
    r->nome = QStringLiteral("Documento Zelbor - Ovintra");
    const ConsultaNomeada c = consultaPedidos(Dialecto::tipoDe(db), f);
    PreparacaoRelatorio p;
    p.relatorio = std::move(*r);
    p.definicao = std::make_unique<FontePedidos>(std::make_unique<ModBD::ConsultaLayout>(db), c.sql, c.valores,
                                                 f.soVencidos ? std::optional<QDate>(f.hoje) : std::nullopt);
    auto script = std::make_unique<Movimentos::CMod>();
    script->defineValores(valores);
    p.script = std::move(script);
    p.pastaImagens = pastaLayouts;
    return p;
}

QString leLayoutPedidos(const QString& pastaPrograma)
{
    const auto linhas = Texto1252::leLinhas(QDir(pastaPrograma).filePath(kFicheiroPedidos));
    return linhas && !linhas->isEmpty() ? linhas->first() : QString();
}

bool gravaLayoutPedidos(const QString& pastaPrograma, const QString& layout)
{
    return Texto1252::escreveLinhas(QDir(pastaPrograma).filePath(kFicheiroPedidos), {layout});
}

} // namespace Listagens
