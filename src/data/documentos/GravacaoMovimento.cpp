#include "data/documentos/GravacaoMovimento.h"

#include "data/regras/CabecalhoDocumento.h"
#include "data/regras/DataFecho.h"
#include "data/regras/MotivoIsencao.h"
#include "base/Dinheiro.h"

#include "data/Validacao.h"
#include "data/ValoresGravados.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/IntegracaoLinhas.h"
#include "data/documentos/LinhaGravada.h"

#include "base/Campos.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/Numeracao.h"
#include "data/Preparadas.h"
#include "data/ResultadoBD.h"
#include "data/contascorrentes/Lancamentos.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "data/regras/ValorItem.h"
#include "base/Recusas.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>

namespace Movimentos {

namespace {

const QString kProtector = QStringLiteral("Protector da base de dados");

using Recusas::mensagem;

ResultadoGravacaoMovimento recusa(const Prompt::Mensagem& m)
{
    return Recusas::recusa<ResultadoGravacaoMovimento>(m);
}

ResultadoGravacaoMovimento falha(const Resultado& r)
{
    return Recusas::falha<ResultadoGravacaoMovimento>(r);
}

// The type's row as the checks read it.
struct TipoLido {
    bool existe = false;
    QString sAutoNum, sSerie, sDocTipo, sDocTipo2;
    int iMovCco = 0;
};

// The third party's currency, for amounts compared in it.
struct MoedaTerceiro {
    bool existe = false;
    int iMoeda = 0;
    QVariant vCambio, vCasas;
};

// An amount of the document's currency in the third party's, as the posting converts it.
double naMoedaTerceiro(double valor, int iMoedaDoc, const QVariant& cambioDoc, const MoedaTerceiro& t)
{
    if (!t.existe)
        return valor;
    return ContasCorrentes::valorNaMoedaTerceiro(valor, iMoedaDoc, cambioDoc, t.iMoeda, t.vCambio, t.vCasas);
}

int horaNumero(const QTime& t) { return t.isValid() ? t.hour() * 100 + t.minute() : 0; }

// The header's columns and values, but the key, the creation time and the marks.
void colunasCabecalho(const DocumentoMovimento& doc, qint16 iCodUtil, const QString& numero, QStringList& colunas,
                      QVariantList& valores)
{
    const CabecalhoMovimento& c = doc.cabecalho;
    const TotaisDocumento& t = doc.calculo;
    auto par = [&](const char* coluna, const QVariant& v) {
        colunas << QString::fromLatin1(coluna);
        valores << v;
    };
    const int d = t.iDecimais;
    par("DATA_DOC_S", c.dData);
    par("ARMAZEM_S", c.iArmazem);
    par("TIPO_DOC_S", doc.iTipoDoc);
    par("NRDOC_S", numero);
    par("TIPTER_S", c.sTipoTer);
    par("NRCLI_S", c.lCodTer);
    par("ARMAZEM_2", doc.iTipoMov == 5 ? c.iArmazemDestino : 0);
    par("NRVEND_S", c.iVendedor);
    par("COMV_S", c.dblComissao);
    par("MOEDA_S", c.iMoeda);
    par("GREM_S", c.sGuia);
    par("NENC_S", c.sEncomenda);
    par("DESC1_S", c.dblDesc1);
    par("DESC2_S", c.dblDesc2);
    par("PORTES_S", 0);
    par("CONDPAG_S", c.iCondPag);
    par("MEIOEXP_S", c.iMeioExp);
    par("HORA_SAIDA_S", horaNumero(c.tHoraSaida));
    par("HORA_CHEGADA_S", horaNumero(c.tHoraChegada));
    par("LOCAL_CARGA_S", c.sLocalCarga);
    par("LOCAL_DESCARGA_S", c.sLocalDescarga);
    par("DATA_DOCUMENTO_S", c.dData);
    par("NOME_CLIENTE_S", c.sNome);
    par("MORADA_CLIENTE_S", c.sMorada);
    par("ENDERECO1_CLIENTE_S", c.sEndereco1);
    par("ENDERECO2_CLIENTE_S", c.sEndereco2);
    par("CONTRIBUINTE_S", c.sContribuinte);
    par("UTILIZADOR_S", iCodUtil);
    par("Obs", c.sObs);
    par("matricula", c.sMatricula);
    static const QStringList escaloes = [] {
        QStringList r;
        for (int i = 0; i < kEscaloesIva; ++i)
            r << QStringLiteral("TBINC_TD_%1").arg(i + 1) << QStringLiteral("TBTAX_TD_%1").arg(i + 1)
              << QStringLiteral("TBIVA_TD_%1").arg(i + 1);
        return r;
    }();
    for (int i = 0; i < kEscaloesIva; ++i) {
        const EscalaoIva& e = t.escaloes[std::size_t(i)];
        colunas << escaloes.at(3 * i) << escaloes.at(3 * i + 1) << escaloes.at(3 * i + 2);
        // The rate is stored as it is: a rate rounded to a currency without decimals would
        // no longer be the rate its VAT was taken at.
        valores << e.dblIncidencia << e.dblTaxa << e.dblIVA;
    }
    par("CAMBIO_S", ModMain::ArredondaValor(Dinheiro::cambioEfectivo(c.vCambio), 7));
    par("ILIQ_TD", ModMain::ArredondaValor(t.dblTotalMercadoria, d));
    par("TOTINC_TD", ModMain::ArredondaValor(t.dblTotalIncidencia, d));
    par("TOTIVA_TD", ModMain::ArredondaValor(t.dblTotalIVA, d));
    par("DSCFIN_TD", ModMain::ArredondaValor(t.dblDescontoGlobal, d));
    par("DSCLIN_TD", ModMain::ArredondaValor(t.dblDescontoLinhas, d));
    par("LIQU_TD", ModMain::ArredondaValor(t.dblTotalDocumento, d));
    par("PerRet", ModMain::ArredondaValor(c.dblRetPerc, 2));
    par("ValRet", doc.retencaoGravada());
    par("dataent", c.dDataEntrega.isValid() ? QVariant(c.dDataEntrega) : QVariant(QMetaType(QMetaType::QDate)));
}

// The header's columns the posting is made from, as colunasCabecalho gives them.
ContasCorrentes::CabecalhoLancamento cabecalhoDoLancamento(const DocumentoMovimento& doc)
{
    const CabecalhoMovimento& c = doc.cabecalho;
    const TotaisDocumento& t = doc.calculo;
    ContasCorrentes::CabecalhoLancamento h;
    h.sTipoTer = c.sTipoTer;
    h.lCodTer = qint32(c.lCodTer);
    h.dData = c.dData;
    h.dblTotal = ModMain::ArredondaValor(t.dblTotalDocumento, t.iDecimais);
    h.iMoeda = int(c.iMoeda);
    h.dblCambio = ModMain::ArredondaValor(Dinheiro::cambioEfectivo(c.vCambio), 7);
    return h;
}

// The names the document window gives the header's texts, for the length checks' messages.
const QHash<QString, QString>& rotulosCabecalho()
{
    static const QHash<QString, QString> r{
        {QStringLiteral("Obs"), QString::fromUtf8("Observações")},
        {QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("Nome")},
        {QStringLiteral("NRDOC_S"), QString::fromUtf8("Número")},
        {QStringLiteral("matricula"), QString::fromUtf8("Matrícula")},
    };
    return r;
}

Resultado escreveLinhas(QSqlDatabase& db, const DocumentoMovimento& doc, const QVariant& chave, const QString& numero,
                        bool novo)
{
    if (!novo) {
        ModBD::Preparada p(db, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave});
        if (!p.ok())
            return ModBD::falhaDe(p.q(), db);
    }
    const std::vector<ValoresLinha> linhas = linhasAGravar(doc.linhas());
    const CabecalhoMovimento& c = doc.cabecalho;
    // Each line at 0 % with the exemption reason it is issued with.
    std::vector<Regras::LinhaMotivo> paraMotivos;
    paraMotivos.reserve(linhas.size());
    for (const ValoresLinha& l : linhas)
        paraMotivos.push_back({l.codArt, l.iva, l.motivoIsencao, l.quantidade * l.preco != 0,
                               Regras::descontoTotal({l.desc1, l.desc2, c.dblDesc1, c.dblDesc2})});
    const ResultadoDe<QVariantList> motivos = Regras::motivosDasLinhas(db, c.sTipoTer, c.lCodTer, paraMotivos);
    if (!motivos)
        return motivos;
    // A sales line at 0 % of a value is stored with its reason, as the cards read now give it,
    // or not at all (linhasSemMotivo tells the window which before the save).
    if (const std::vector<std::size_t> sem = Regras::linhasSemMotivo(paraMotivos, *motivos);
        doc.iTipoMov == MovVendas && !sem.empty())
        return Resultado::recusada(Regras::textoSemMotivo(sem), kProtector);
    return insereLinhasGravadas(db, linhas.size(), [&](std::size_t i, LinhaGravada& g) {
        const ValoresLinha& l = linhas[i];
        g = LinhaGravada::doDocumento(chave, int(i) + 1, c.dData, c.iArmazem, doc.iTipoDoc, numero, c.sTipoTer, c.lCodTer);
        g.artigo = l.codArt;
        g.designacao = l.designacao;
        g.quantidade = l.quantidade;
        g.medida1 = 0;
        g.medida2 = 0;
        g.preco = l.preco;
        g.iva = l.iva;
        g.desc1 = l.desc1;
        g.desc2 = l.desc2;
        g.comissao = l.comissao;
        g.encomenda = l.encomenda;
        g.encomendaTipo = l.encTipo;
        g.serie = l.nserie;
        g.retencao = l.ret;
        g.cor = l.cor;
        g.tamanho = l.tamanho;
        g.custo = l.custo;
        g.motivoIsencao = motivos->at(qsizetype(i));
    });
}

} // namespace

ResultadoDe<QDate> dataVencimento(QSqlDatabase db, const QDate& dData, qint64 iCondPag)
{
    return ContasCorrentes::VencimentoDocumento(db, dData, iCondPag);
}

ResultadoDe<std::vector<int>> linhasSemMotivo(QSqlDatabase db, const DocumentoMovimento& doc)
{
    if (doc.iTipoMov != MovVendas)
        return std::vector<int>{};
    std::vector<Regras::LinhaMotivo> paraMotivos;
    std::vector<int> linhas;   // the row of each line saved
    const std::vector<LinhaMovimento>& todas = doc.linhas().linhas();
    for (std::size_t i = 0; i < todas.size(); ++i) {
        const ValoresLinha v = valoresParaGravar(todas[i], doc.linhas().precoComIva());
        if (v.codArt.trimmed().isEmpty() && v.designacao.trimmed().isEmpty() && v.quantidade == 0)
            continue;
        paraMotivos.push_back({v.codArt, v.iva, v.motivoIsencao, v.quantidade * v.preco != 0,
                               Regras::descontoTotal({v.desc1, v.desc2, doc.cabecalho.dblDesc1, doc.cabecalho.dblDesc2})});
        linhas.push_back(int(i));
    }
    const ResultadoDe<QVariantList> motivos =
        Regras::motivosDasLinhas(db, doc.cabecalho.sTipoTer, doc.cabecalho.lCodTer, paraMotivos);
    if (!motivos)
        return Resultado(motivos);
    std::vector<int> r;
    for (const std::size_t i : Regras::linhasSemMotivo(paraMotivos, *motivos))
        r.push_back(linhas[i]);
    return r;
}

std::vector<ValoresLinha> linhasAGravar(const ModeloLinhas& linhas)
{
    std::vector<ValoresLinha> r;
    r.reserve(linhas.linhas().size());
    for (const LinhaMovimento& l : linhas.linhas()) {
        const ValoresLinha v = valoresParaGravar(l, linhas.precoComIva());
        // A row the user left without article, description and quantity is no line.
        if (v.codArt.trimmed().isEmpty() && v.designacao.trimmed().isEmpty() && v.quantidade == 0)
            continue;
        r.push_back(v);
    }
    return r;
}

QString textoErroGravacao(const QString& descricao)
{
    return QStringLiteral("Erro a gravar documento! Ocorreu o seguinte erro: \r\n") + descricao
        + QStringLiteral("\r\n\r\nPor favor verifique os dados e corrija.");
}

QString textoGuardado() { return QStringLiteral("Documento guardado com sucesso!"); }

QString textoDataFecho(const QDate& fecho) { return ModMain::TextoDataFecho(fecho); }

namespace {

// The header's dates and figures and every line's numbers, as the save would write them.
Resultado verificaValores(const DocumentoMovimento& doc)
{
    const CabecalhoMovimento& c = doc.cabecalho;
    if (Resultado v = ModBD::verificaData(c.dData, QStringLiteral("Data")); !v)
        return v;
    if (Resultado v = ModBD::verificaData(c.dDataEntrega, QStringLiteral("Data de entrega"), true); !v)
        return v;
    for (const auto& [valor, campo] : {std::pair{c.dblDesc1, "Desconto 1"}, std::pair{c.dblDesc2, "Desconto 2"},
                                       std::pair{c.dblComissao, "Comissão"}, std::pair{c.dblRetPerc, "Retenção (%)"}})
        if (Resultado v = ModBD::verificaPercentagem(valor, QString::fromUtf8(campo)); !v)
            return v;
    if (Resultado v = ModBD::verificaValor(doc.retencaoGravada(), QString::fromUtf8("Retenção")); !v)
        return v;
    if (!c.vCambio.isNull())
        if (Resultado v = ModBD::verificaValor(c.vCambio.toDouble(), QString::fromUtf8("Câmbio")); !v)
            return v;
    int n = 0;
    for (const ValoresLinha& l : linhasAGravar(doc.linhas())) {
        ++n;
        const auto campo = [n](const char* nome) { return QString::fromUtf8("%1 (linha %2)").arg(QString::fromUtf8(nome)).arg(n); };
        for (const auto& [valor, nome] : {std::pair{l.quantidade, "Quantidade"}, std::pair{l.preco, "Preço"},
                                          std::pair{l.ret, "Retenção"}, std::pair{l.custo, "Custo"},
                                          std::pair{l.quantidade * l.preco, "Valor"}})
            if (!ModBD::verificaValor(valor, QString()))   // the field's name only for the message
                return ModBD::verificaValor(valor, campo(nome));
        for (const auto& [valor, nome] : {std::pair{l.desc1, "Desconto 1"}, std::pair{l.desc2, "Desconto 2"},
                                          std::pair{l.comissao, "Comissão"}})
            if (!ModBD::verificaPercentagem(valor, QString()))
                return ModBD::verificaPercentagem(valor, campo(nome));
    }
    return {};
}

// The VAT rates of the lines the checks look up in the VAT table, each once: the rates not 0.
QList<double> taxasDasLinhas(const std::vector<ValoresLinha>& linhas)
{
    QList<double> r;
    for (const ValoresLinha& l : linhas)
        if (l.iva != 0 && std::isfinite(l.iva) && !r.contains(l.iva))
            r << l.iva;
    return r;
}

// Every line's VAT rate is one of the VAT table's, with the rates found as the checks' read
// found them (taxasDasLinhas, the same order).
Resultado verificaTaxasLidas(const std::vector<ValoresLinha>& linhas, const QList<double>& taxas,
                             const QList<bool>& existem)
{
    int n = 0;
    for (const ValoresLinha& l : linhas) {
        ++n;
        const qsizetype i = taxas.indexOf(l.iva);
        const QList<double> tabela = i >= 0 && existem.value(i) ? QList<double>{l.iva} : QList<double>();
        if (Resultado v = ModBD::verificaTaxaIva(l.iva, QString::fromUtf8("IVA (linha %1)").arg(n), tabela); !v)
            return v;
    }
    return {};
}

// The series text a number carries after its number part: what its type's series would have to
// be for the number to be read as it is typed.
QString serieDoNumero(const QString& sNumero)
{
    qsizetype i = 0;
    while (i < sNumero.size() && sNumero.at(i).isSpace())
        ++i;
    if (i < sNumero.size() && (sNumero.at(i) == QLatin1Char('-') || sNumero.at(i) == QLatin1Char('+')))
        ++i;
    while (i < sNumero.size() && sNumero.at(i) >= QLatin1Char('0') && sNumero.at(i) <= QLatin1Char('9'))
        ++i;
    return sNumero.mid(i);
}

// The previous number of a numbered type's document, as the checks look its date up.
QString numeroAnterior(const QString& sNumero, const QString& sSerie)
{
    return QString::number(ModBD::valorNumerico(ModBD::partNumero(sNumero, sSerie)) - 1) + sSerie;
}

Resultado recusaDataFechadaMov(QSqlDatabase db, const QDate& data)
{
    const ResultadoDe<std::optional<QDate>> fecho = Regras::fechoDe(db, data);
    if (!fecho)
        return fecho;
    if (*fecho)
        return Resultado::recusada(mensagem(textoDataFecho(**fecho), Prompt::Icone::Exclamacao, QStringLiteral("Data fecho")));
    return {};
}

} // namespace

namespace {

// What the checks read: the third party with its currency, the document's currency, the
// document's type, the user's permission row, the payment condition, the closing date, whether
// each VAT rate of the lines is in the VAT table, and the date of the previous number under the
// series the number carries.
struct DadosVerificacao {
    std::optional<QVariant> permissao;
    std::optional<qint64> diasCondicao;
    MoedaTerceiro moedaTer;
    double plafond = 0;
    bool desactivado = false;
    QDate dDesactivado;             // the day the party was deactivated, when it reads as a date
    bool terceiroExiste = false;
    bool moedaExiste = false;
    TipoLido tipo;
    std::optional<QDate> fecho;
    QList<bool> taxasExistem;
    QVariant dataAnterior;
    // The checks of the document alone (verificaDocumento): not the party's credit limit against
    // its balance, the previous number's date question nor a number typed twice.
    bool bSoDocumento = false;
};

// The checks' reads in one statement of their own, made where the first check reads.
Resultado leVerificacao(QSqlDatabase db, const DocumentoMovimento& doc, const ContextoGravacao& ctx,
                        const QList<double>& taxas, const QString& serieProvavel, DadosVerificacao& l)
{
    const CabecalhoMovimento& c = doc.cabecalho;
    const bool novo = doc.novo();
    QString colunasTaxas;
    QVariantList valores;
    for (const double t : taxas) {
        colunasTaxas += QStringLiteral(", (SELECT COUNT(*) FROM vreliva WHERE ABS(TAX_IVA - ?) < 0.0001)");
        valores << t;
    }
    valores << c.sTipoTer << c.lCodTer << c.iMoeda << doc.iTipoDoc << ctx.iCodUtil
            << Regras::tabelaDe(Regras::AreaPermissao::Movimentos) << c.iCondPag << doc.iTipoDoc
            << numeroAnterior(c.sNumero, serieProvavel);
    ModBD::Preparada p(db,
                      QStringLiteral("SELECT t.TIPOTER, t.PLAFONTER, t.desactivado, t.CODMOEDATER, m.MOEDAS_CAMB, "
                                     "m.MOEDAS_ARRD, dm.MOEDAS_COD, d.DOC_COD, d.DOC_AUTONUM, d.DOC_EXT, d.DOC_MOVCCO, "
                                     "d.DOC_TIPO, d.DOC_TIPO2, p.CodUtil, p.PermC, p.PermA, cd.CONDE_COD, cd.CONDE_DIA, "
                                     "pr.fecho, pv.DATA_DOC_S%1 "
                                     "FROM (SELECT 1 AS um) u "
                                     "LEFT JOIN vrelter t ON t.TIPOTER = ? AND t.CODTER = ? "
                                     "LEFT JOIN vrelmoe m ON m.MOEDAS_COD = t.CODMOEDATER "
                                     "LEFT JOIN vrelmoe dm ON dm.MOEDAS_COD = ? "
                                     "LEFT JOIN vreldocstk d ON d.DOC_COD = ? "
                                     "LEFT JOIN vrelperm p ON p.CodUtil = ? AND p.Doc = 0 AND p.Tabela = ? "
                                     "LEFT JOIN vrelcond cd ON cd.CONDE_COD = ? "
                                     "LEFT JOIN vrelprmstk pr ON 1 = 1 "
                                     "LEFT JOIN vrelcabstk pv ON pv.TIPO_DOC_S = ? AND pv.NRDOC_S = ?")
                          .arg(colunasTaxas),
                      valores);
    QSqlQuery& q = p.q();
    if (!p.ok())
        return ModBD::falhaDe(q, db);
    if (q.next()) {
        if (!q.value(0).isNull()) {
            l.terceiroExiste = true;
            l.plafond = q.value(1).toDouble();
            l.desactivado = !q.value(2).isNull();
            l.dDesactivado = Campos::dataDeCampo(q.value(2));
            l.moedaTer.existe = true;
            l.moedaTer.iMoeda = q.value(3).toInt();
            l.moedaTer.vCambio = q.value(4);
            l.moedaTer.vCasas = q.value(5);
        }
        l.moedaExiste = !q.value(6).isNull();
        if (!q.value(7).isNull()) {
            l.tipo.existe = true;
            l.tipo.sAutoNum = q.value(8).toString();
            l.tipo.sSerie = q.value(9).toString();
            l.tipo.iMovCco = q.value(10).toInt();
            l.tipo.sDocTipo = q.value(11).toString();
            l.tipo.sDocTipo2 = q.value(12).toString();
        }
        if (!q.value(13).isNull())
            l.permissao = q.value(novo ? 14 : 15);
        if (!q.value(16).isNull())
            l.diasCondicao = q.value(17).toLongLong();
        const QDate f = q.value(18).isNull() ? QDate() : q.value(18).toDate();
        if (f.isValid())
            l.fecho = f;
        l.dataAnterior = q.value(19);
        for (qsizetype i = 0; i < taxas.size(); ++i)
            l.taxasExistem << (q.value(20 + int(i)).toLongLong() > 0);
    }
    return {};
}

// The same reads as columns of the save's locked read of a new document's type (the type's row
// and the closing date come with that read): each a scalar subquery, run once the type's row is
// locked.
QString colunasVerificacao(const DocumentoMovimento& doc, const ContextoGravacao& ctx, const QList<double>& taxas,
                           const QString& serieProvavel, QVariantList& valores)
{
    const CabecalhoMovimento& c = doc.cabecalho;
    const QString ter = QStringLiteral(" FROM vrelter t WHERE t.TIPOTER = ? AND t.CODTER = ? LIMIT 1)");
    const QString moe = QStringLiteral(" FROM vrelter t JOIN vrelmoe m ON m.MOEDAS_COD = t.CODMOEDATER "
                                       "WHERE t.TIPOTER = ? AND t.CODTER = ? LIMIT 1)");
    const QString perm = QStringLiteral(" FROM vrelperm WHERE CodUtil = ? AND Doc = 0 AND Tabela = ? LIMIT 1)");
    const QString cond = QStringLiteral(" FROM vrelcond WHERE CONDE_COD = ? LIMIT 1)");
    QString sql = QStringLiteral(", (SELECT t.TIPOTER") + ter + QStringLiteral(", (SELECT t.PLAFONTER") + ter
                + QStringLiteral(", (SELECT t.desactivado") + ter + QStringLiteral(", (SELECT t.CODMOEDATER") + ter
                + QStringLiteral(", (SELECT m.MOEDAS_CAMB") + moe + QStringLiteral(", (SELECT m.MOEDAS_ARRD") + moe;
    for (int i = 0; i < 6; ++i)
        valores << c.sTipoTer << c.lCodTer;
    sql += QStringLiteral(", (SELECT MOEDAS_COD FROM vrelmoe WHERE MOEDAS_COD = ? LIMIT 1)");
    valores << c.iMoeda;
    sql += QStringLiteral(", (SELECT CodUtil") + perm + (doc.novo() ? QStringLiteral(", (SELECT PermC")
                                                                     : QStringLiteral(", (SELECT PermA"))
         + perm;
    for (int i = 0; i < 2; ++i)
        valores << ctx.iCodUtil << Regras::tabelaDe(Regras::AreaPermissao::Movimentos);
    sql += QStringLiteral(", (SELECT CONDE_COD") + cond + QStringLiteral(", (SELECT CONDE_DIA") + cond;
    valores << c.iCondPag << c.iCondPag;
    sql += QStringLiteral(", (SELECT DATA_DOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ? LIMIT 1)");
    valores << doc.iTipoDoc << numeroAnterior(c.sNumero, serieProvavel);
    for (const double t : taxas) {
        sql += QStringLiteral(", (SELECT COUNT(*) FROM vreliva WHERE ABS(TAX_IVA - ?) < 0.0001)");
        valores << t;
    }
    return sql;
}

// What colunasVerificacao read, from the column primeira on, with the type and the closing date
// of the same read.
void dadosDaLeitura(const QSqlQuery& q, int primeira, const ModBD::TipoDocumentoGravacao& tipo,
                    const std::optional<std::optional<QDate>>& fecho, qsizetype nTaxas, DadosVerificacao& l)
{
    const auto v = [&](int i) { return q.value(primeira + i); };
    if (!v(0).isNull()) {
        l.terceiroExiste = true;
        l.plafond = v(1).toDouble();
        l.desactivado = !v(2).isNull();
        l.moedaTer.existe = true;
        l.moedaTer.iMoeda = v(3).toInt();
        l.moedaTer.vCambio = v(4);
        l.moedaTer.vCasas = v(5);
    }
    l.moedaExiste = !v(6).isNull();
    if (!v(7).isNull())
        l.permissao = v(8);
    if (!v(9).isNull())
        l.diasCondicao = v(10).toLongLong();
    l.dataAnterior = v(11);
    for (qsizetype i = 0; i < nTaxas; ++i)
        l.taxasExistem << (v(12 + int(i)).toLongLong() > 0);
    if (tipo.existe) {
        l.tipo.existe = true;
        l.tipo.sAutoNum = tipo.sAutoNum;
        l.tipo.sSerie = tipo.sSerie;
        l.tipo.iMovCco = tipo.iMovCco;
        l.tipo.sDocTipo = tipo.sDocTipo;
        l.tipo.sDocTipo2 = tipo.sDocTipo2;
    }
    if (fecho && *fecho)
        l.fecho = **fecho;
}

// The checks, in their order, on what was read. With perguntaPendente the question of the
// previous document's date is not asked: it is set and the checks stop there (a refusal with
// nothing to show).
ResultadoGravacaoMovimento avaliaVerificacao(QSqlDatabase db, DocumentoMovimento& doc, const ContextoGravacao& ctx,
                                             const std::vector<ValoresLinha>& linhas, const QList<double>& taxas,
                                             const QString& serieProvavel, const DadosVerificacao& l,
                                             bool* perguntaPendente)
{
    const CabecalhoMovimento& c = doc.cabecalho;
    const bool novo = doc.novo();
    const std::optional<QVariant>& permissao = l.permissao;
    const std::optional<qint64>& diasCondicao = l.diasCondicao;
    const MoedaTerceiro& moedaTer = l.moedaTer;
    const double plafond = l.plafond;
    // A party deactivated is moved by no save from the day it was deactivated; its card keeps
    // only that day, so a document alone dated on or before it was saved while it was active.
    const bool desactivado = l.desactivado && !(l.bSoDocumento && l.dDesactivado.isValid() && c.dData <= l.dDesactivado);
    const bool terceiroExiste = l.terceiroExiste;
    const bool moedaExiste = l.moedaExiste;
    const TipoLido& tipo = l.tipo;
    const std::optional<QDate>& fecho = l.fecho;
    const QList<bool>& taxasExistem = l.taxasExistem;
    const QVariant& dataAnterior = l.dataAnterior;

    // Closing date: a document on or before it is refused (read again inside the save).
    if (Regras::dataFechada(c.dData, fecho))
        return recusa(mensagem(textoDataFecho(*fecho), Prompt::Icone::Exclamacao, QStringLiteral("Data fecho")));
    // A cancelled document cannot be saved (it would come back as a normal one); a paid one
    // cannot be changed; one whose currency is gone is only shown.
    if (doc.bAnulado)
        return recusa(mensagem(textoDocumentoAnulado(), Prompt::Icone::Exclamacao, kProtector));
    if (doc.bPago)
        return recusa(mensagem(textoDocumentoPago(), Prompt::Icone::Exclamacao, kProtector));
    if (doc.bMoedaEmFalta)
        return recusa(mensagem(textoMoedaEmFalta(c.iMoeda), Prompt::Icone::Exclamacao, kProtector));

    // Dates, rates and amounts the columns can hold, each named when it cannot be stored.
    if (Resultado v = verificaValores(doc); !v)
        return falha(v);

    // The figures every later check and the writes use.
    const TotaisDocumento& totais = doc.CalculaValorTotal();
    if (totais.excedeEscaloes())
        return recusa(mensagem(textoEscaloesExcedidos(totais), Prompt::Icone::Exclamacao, kProtector));
    if (Resultado v = verificaTaxasLidas(linhas, taxas, taxasExistem); !v)
        return falha(v);
    for (const auto& [valor, campo] : {std::pair{totais.dblTotalMercadoria, "Total ilíquido"},
                                       std::pair{totais.dblTotalIncidencia, "Total da incidência"},
                                       std::pair{totais.dblTotalIVA, "Total do IVA"},
                                       std::pair{totais.dblTotalDocumento, "Total do documento"}})
        if (Resultado v = ModBD::verificaValor(valor, QString::fromUtf8(campo)); !v)
            return falha(v);

    if (plafond != 0 && !l.bSoDocumento) {
        // Balance of the third party up to the document's date (in its own currency).
        double saldo = 0;
        {
            ModBD::Preparada p(db,
                               QStringLiteral("SELECT MV_TRG, SUM(MV_VAL) FROM vrelmov WHERE MV_TIPO = ? AND MV_COD = ? AND "
                                              "MV_DATA <= ? GROUP BY MV_TRG"),
                               {c.sTipoTer, c.lCodTer, c.dData});
            QSqlQuery& q = p.q();
            if (!p.ok())
                return falha(ModBD::falhaDe(q, db));
            while (q.next()) {
                if (q.value(1).isNull())
                    continue;
                const double v = q.value(1).toDouble();
                saldo += Regras::sinalLado(q.value(0)) * v;
            }
        }
        saldo = ModMain::ArredondaValor(saldo, 2);
        // The balance is in the third party's currency: the document's computed total, and the
        // stored total of a changed document (already in the balance), are taken into it.
        const double total = naMoedaTerceiro(totais.dblTotalDocumento, int(c.iMoeda), c.vCambio, moedaTer);
        const double carregado = naMoedaTerceiro(doc.dblTotalGravado, int(c.iMoeda), c.vCambio, moedaTer);
        if (ModMain::ArredondaValor(total + (saldo - carregado), 2) > plafond)
            return recusa(mensagem(QStringLiteral("Atenção, o plafond deste terceiro foi excedido!"),
                                   Prompt::Icone::Exclamacao, QStringLiteral("Informação importante")));
    }
    if (desactivado)
        return recusa(mensagem(QStringLiteral("Atenção terceiro desactivado!\r\nNão é possivel movimentar o terceiro."),
                               Prompt::Icone::Critico));

    // Currency.
    if (!moedaExiste)
        return recusa(mensagem(QStringLiteral("Código de moeda não existe! Verifique a moeda do documento."),
                               Prompt::Icone::Critico, {}, Prompt::Botoes::OkCancelar));

    // Number: its leading number must not be 0.
    if (c.sNumero.trimmed().isEmpty() || ModBD::valorNumerico(c.sNumero) == 0)
        return recusa(mensagem(QStringLiteral("Número de documento inválido!"), Prompt::Icone::Exclamacao, kProtector));

    if (!terceiroExiste && tipo.iMovCco != 0)
        return recusa(mensagem(QStringLiteral("Código de cliente não existe! Verifique o código de cliente."),
                               Prompt::Icone::Critico));

    // The previous number's date, for numbered types.
    if (ModBD::numeracaoAutomatica(tipo.sAutoNum) && !l.bSoDocumento) {
        const qint64 n = ModBD::valorNumerico(ModBD::partNumero(c.sNumero, tipo.sSerie));
        bool posterior = false;
        if (tipo.sSerie == serieProvavel) {
            posterior = !dataAnterior.isNull() && dataAnterior.toDate() > c.dData;
        } else {
            // A series the number does not end with: its previous number read on its own.
            ModBD::Preparada p(db, QStringLiteral("SELECT DATA_DOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                               {doc.iTipoDoc, QString::number(n - 1) + tipo.sSerie});
            if (!p.ok())
                return falha(ModBD::falhaDe(p.q(), db));
            posterior = p.q().next() && p.q().value(0).toDate() > c.dData;
        }
        if (posterior) {
            const Prompt::Mensagem pergunta =
                mensagem(QStringLiteral("Data do documento anterior superior á deste documento! Tal não é legalmente "
                                        "correcto! Pretende continuar mesmo assim ?"),
                         Prompt::Icone::Nenhum, {}, Prompt::Botoes::SimNao);
            if (perguntaPendente) {
                *perguntaPendente = true;
                return recusa({});
            }
            if (!ctx.pergunta || !ctx.pergunta(pergunta))
                return recusa({});
        }
    }

    // Permission, which splits a new document from a changed one.
    if (!Empresas::PermissaoConcedida(permissao)) {
        return recusa(mensagem(novo ? QStringLiteral("Você não tem permissão para fazer movimentos!")
                                    : QStringLiteral("Você não tem permissão para alterar movimentos!"),
                               Prompt::Icone::Exclamacao, QStringLiteral("Acesso negado")));
    }

    // A new document of a type numbered by hand: its identity (number, third party and date)
    // twice. A numbered type's number is taken through its counter.
    const ModBD::IdentidadeDocumento id =
        ModBD::identidadeDocumento(tipo.sAutoNum, doc.iTipoDoc, c.sNumero, c.sTipoTer, c.lCodTer, c.dData);
    if (novo && id.bDoTerceiro && !l.bSoDocumento) {
        ModBD::Preparada p(db,
                           QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ? AND "
                                          "TIPTER_S = ? AND NRCLI_S = ? AND DATA_DOC_S = ?"),
                           {id.iTipoDoc, id.sNumero, id.sTipoTer, id.lCodTer, id.dData});
        if (!p.ok())
            return falha(ModBD::falhaDe(p.q(), db));
        const bool repetido = p.q().next() && p.q().value(0).toLongLong() > 0;
        if (repetido)
            return recusa(mensagem(QStringLiteral("Esse documento já foi lançado!"), Prompt::Icone::Nenhum));
    }

    ResultadoGravacaoMovimento r;
    r.bNovo = novo;
    r.iMovCco = tipo.iMovCco;
    r.dVencimento = diasCondicao ? c.dData.addDays(*diasCondicao) : c.dData;
    return r;
}

} // namespace

ResultadoGravacaoMovimento verificaGravacao(QSqlDatabase db, DocumentoMovimento& doc, const ContextoGravacao& ctx)
{
    const std::vector<ValoresLinha> linhas = linhasAGravar(doc.linhas());
    const QList<double> taxas = taxasDasLinhas(linhas);
    const QString serieProvavel = serieDoNumero(doc.cabecalho.sNumero);
    DadosVerificacao l;
    if (Resultado r = leVerificacao(db, doc, ctx, taxas, serieProvavel, l); !r)
        return falha(r);
    return avaliaVerificacao(db, doc, ctx, linhas, taxas, serieProvavel, l, nullptr);
}

namespace {

// What the checks read, by what they read it for (the previous number's date aside: the checks
// of a document alone do not look at it).
struct VerificacoesLidas : LeiturasVerificacao::Dados {
    QHash<QString, DadosVerificacao> lidos;
};

} // namespace

LeiturasVerificacao::LeiturasVerificacao() : m_dados(std::make_unique<VerificacoesLidas>()) {}
LeiturasVerificacao::~LeiturasVerificacao() = default;

ResultadoGravacaoMovimento verificaDocumento(QSqlDatabase db, DocumentoMovimento& doc, const ContextoGravacao& ctx,
                                             LeiturasVerificacao* leituras)
{
    const std::vector<ValoresLinha> linhas = linhasAGravar(doc.linhas());
    const QList<double> taxas = taxasDasLinhas(linhas);
    const QString serieProvavel = serieDoNumero(doc.cabecalho.sNumero);
    DadosVerificacao l;
    QString chave;
    if (leituras) {
        const CabecalhoMovimento& c = doc.cabecalho;
        QStringList partes{c.sTipoTer, QString::number(c.lCodTer), QString::number(c.iMoeda), QString::number(doc.iTipoDoc),
                           QString::number(ctx.iCodUtil), QString::number(c.iCondPag), doc.novo() ? QStringLiteral("n") : QString()};
        for (const double t : taxas)
            partes << QString::number(t, 'g', 17);
        chave = partes.join(QChar(0x1f));
    }
    QHash<QString, DadosVerificacao>* lidos = leituras ? &static_cast<VerificacoesLidas&>(leituras->dados()).lidos : nullptr;
    const DadosVerificacao* guardados = nullptr;
    if (lidos)
        if (const auto it = lidos->constFind(chave); it != lidos->cend())
            guardados = &*it;
    if (guardados) {
        l = *guardados;
    } else {
        if (Resultado r = leVerificacao(db, doc, ctx, taxas, serieProvavel, l); !r)
            return falha(r);
        if (lidos)
            lidos->insert(chave, l);
    }
    l.bSoDocumento = true;
    ResultadoGravacaoMovimento r = avaliaVerificacao(db, doc, ctx, linhas, taxas, serieProvavel, l, nullptr);
    if (l.terceiroExiste)
        r.terceiro = ContasCorrentes::TerceiroLancamento{true, l.moedaTer.iMoeda, l.moedaTer.vCambio, l.moedaTer.vCasas};
    return r;
}

void escritaCabecalho(const DocumentoMovimento& doc, qint16 iCodUtil, const QString& numero, QStringList& colunas,
                      QVariantList& valores)
{
    colunasCabecalho(doc, iCodUtil, numero, colunas, valores);
}

namespace {

// The save, its checks run first on their own or, with dobra (a new document), read with its
// type's locked row inside the transaction. A save whose checks must ask the user is given up
// there (*perguntar set, nothing written), to run again with the checks first.
ResultadoGravacaoMovimento gravaUmaVez(QSqlDatabase db, DocumentoMovimento& doc, const ContextoGravacao& ctx,
                                       bool dobra, bool* perguntar)
{
    ResultadoGravacaoMovimento r;
    if (!dobra) {
        r = verificaGravacao(db, doc, ctx);
        if (!r)
            return r;
    } else {
        r.bNovo = true;
    }

    const CabecalhoMovimento& c = doc.cabecalho;
    const bool novo = r.bNovo;
    const QDateTime agora = ctx.dtAgora.isValid() ? ctx.dtAgora : QDateTime::currentDateTime();

    ModBD::DocumentoAGravar d;
    d.iTipoDoc = doc.iTipoDoc;
    d.dData = c.dData;
    d.sNumero = c.sNumero;
    d.sNumeroProposto = novo ? doc.sNumeroProposto : QString();
    d.vChave = novo ? QVariant() : doc.vChave;
    d.iAlteracoes = novo ? std::nullopt : doc.iAlteracoes;
    d.iCodEmpresa = novo ? std::nullopt : doc.iCodEmpresa;
    // A document settled meanwhile on another desk can no longer be changed, as one loaded paid.
    d.bRecusaLiquidado = true;
    d.bChavesGuid = ctx.bChavesGuid;
    d.sGravacaoPendente = doc.sGravacaoPendente;
    d.bLeFecho = true;
    // The posting as the checks found the type and the payment condition.
    const auto lancamento = [&](const ResultadoGravacaoMovimento& v) -> Resultado {
        const ResultadoDe<QDate> vencimento = v.dVencimento ? ResultadoDe<QDate>(*v.dVencimento)
                                                            : dataVencimento(db, c.dData, c.iCondPag);
        if (!vencimento)
            return vencimento;
        d.dVencimento = *vencimento;
        // Only sales and purchases are posted, and settled at once when asked.
        d.bLancaCco = (doc.iTipoMov == 1 || doc.iTipoMov == 2) && v.iMovCco > 0;
        d.iCdlLiquidacao.reset();
        if (d.bLancaCco && c.bAutoLiquida && c.iCdlLiquidacao != 0)
            d.iCdlLiquidacao = qint16(c.iCdlLiquidacao);
        // A new document is posted from its header as the writer stores it.
        if (novo)
            d.cabecalho = cabecalhoDoLancamento(doc);
        return {};
    };
    // The checks' outcome when they stopped the save inside its transaction.
    std::optional<ResultadoGravacaoMovimento> verificado;
    if (!dobra) {
        if (Resultado v = lancamento(r); !v)
            return falha(v);
    } else {
        // Read with the type's row: whether the type posts is known then, so the read takes what a
        // posting needs (the movements' end only for a type that posts to the current account).
        d.bLancaCco = doc.iTipoMov == 1 || doc.iTipoMov == 2;
        d.cabecalho = cabecalhoDoLancamento(doc);
        const std::vector<ValoresLinha> linhas = linhasAGravar(doc.linhas());
        const QList<double> taxas = taxasDasLinhas(linhas);
        const QString serieProvavel = serieDoNumero(c.sNumero);
        ModBD::DocumentoAGravar::VerificacaoNaLeitura v;
        v.colunas = colunasVerificacao(doc, ctx, taxas, serieProvavel, v.valores);
        v.verifica = [&, linhas, taxas, serieProvavel](QSqlDatabase bd, const QSqlQuery* linha, int primeira,
                                                        const ModBD::TipoDocumentoGravacao& tipo) -> Resultado {
            verificado.reset();
            DadosVerificacao l;
            if (linha) {
                dadosDaLeitura(*linha, primeira, tipo, d.fechoLido, taxas.size(), l);
            } else if (Resultado lido = leVerificacao(bd, doc, ctx, taxas, serieProvavel, l); !lido) {
                return lido;
            }
            // The posting's third party as the checks read it.
            if (d.verificacao)
                d.verificacao->terceiro = ContasCorrentes::TerceiroLancamento{
                    l.terceiroExiste, l.moedaTer.iMoeda, l.moedaTer.vCambio, l.moedaTer.vCasas};
            ResultadoGravacaoMovimento a = avaliaVerificacao(bd, doc, ctx, linhas, taxas, serieProvavel, l, perguntar);
            if (a)
                if (Resultado x = lancamento(a); !x)
                    a = falha(x);
            if (!a) {
                // Nothing to write and nothing to run again: the checks' own answer is returned.
                verificado = a;
                return Resultado::desistencia();
            }
            r.iMovCco = a.iMovCco;
            r.dVencimento = a.dVencimento;
            return {};
        };
        d.verificacao = std::move(v);
    }

    // A source of picked lines closed on another desk refuses the save inside the writer.
    const ModBD::EscritorDocumento escreve = [&](QSqlDatabase bd, const QVariant& chave, const QString& numero) -> Resultado {
        // The closing date as it stands now: another desk may have set it since the checks (a new
        // document's save has read it with its type's row).
        if (d.fechoLido) {
            if (Regras::dataFechada(c.dData, *d.fechoLido))
                return Resultado::recusada(mensagem(textoDataFecho(**d.fechoLido), Prompt::Icone::Exclamacao,
                                                    QStringLiteral("Data fecho")));
        } else if (Resultado f = recusaDataFechadaMov(bd, c.dData); !f) {
            return f;
        }
        QStringList colunas;
        QVariantList valores;
        colunasCabecalho(doc, ctx.iCodUtil, numero, colunas, valores);
        // Every text within its column, before any statement: the server would refuse a longer
        // one, or drop the connection on one past its packet size.
        if (Resultado t = Validacao::linha(QStringLiteral("vrelcabstk"), colunas, valores, rotulosCabecalho()); !t)
            return Resultado::recusada(t.mensagem);   // a refusal, told as such: nothing to run again
        if (novo) {
            colunas << QStringLiteral("CHAVE_CABECALHO") << QStringLiteral("MARCA_S") << QStringLiteral("MARCA_DESPEJOS_S")
                    << QStringLiteral("datcria");
            valores << chave << 0 << 0 << agora;
            // The run's save mark in the same statement.
            if (!d.sMarcaNova.isEmpty()) {
                colunas << QString::fromLatin1(Esquema::kMarcaGravacao);
                valores << d.sMarcaNova;
            }
            if (Resultado i = Regras::insereCabecalho(bd, colunas, valores); !i)
                return i;
            d.bMarcaEscrita = !d.sMarcaNova.isEmpty();
        } else {
            // A changed document keeps its marks: an invoiced one stays closed.
            QStringList sets;
            for (const QString& col : colunas)
                sets << col + QStringLiteral(" = ?");
            if (!d.sMarcaNova.isEmpty()) {
                sets << Regras::sqlMarcaGravacao(Dialecto::tipoDe(bd));
                valores << d.sMarcaNova;
            }
            valores << chave;
            ModBD::Preparada p(bd, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?").arg(sets.join(QLatin1Char(','))),
                               valores);
            if (!p.ok())
                return ModBD::falhaDe(p.q(), bd);
            d.bMarcaEscrita = !d.sMarcaNova.isEmpty();
        }
        if (Resultado l = escreveLinhas(bd, doc, chave, numero, novo); !l) {
            // A text too long for its column (no database in it) refuses the save.
            if (l.origem.isEmpty() && !l.recusado())
                return Resultado::recusada(l.mensagem);
            return l;
        }
        if (Resultado f = Integracao::fechaOrigens(bd, doc.origensAFechar); !f)
            return f;
        if (Resultado f = gravaValoresUtilizador(bd, chave, doc.camposUtilizador); !f)
            return f;
        if (ctx.bTesouraria)
            return registaTesourariaPendente(bd, chave, numeroTesouraria(doc.vDorsa), {movimentoDoDocumento(doc), {}});
        return {};
    };
    // A refusal (the unit's own or the writer's) is returned at once, never run again.
    r.gravacao = ModBD::GravaDocumento(db, d, escreve, ctx.repete, ctx.opcoes);
    // A commit in doubt whose outcome is not known yet: the window keeps the document and its mark.
    doc.sGravacaoPendente = d.sGravacaoPendente;
    if (verificado && r.gravacao.recusado())
        return *verificado;
    if (r.gravacao.recusado()) {
        ResultadoGravacaoMovimento rr = recusa(r.gravacao.recusa->titulo.isEmpty()
                                                   ? mensagem(r.gravacao.texto(), Prompt::Icone::Exclamacao, kProtector)
                                                   : *r.gravacao.recusa);
        rr.gravacao = r.gravacao;
        return rr;
    }
    if (!r.gravacao) {
        static_cast<Resultado&>(r) = r.gravacao;
        return r;
    }
    doc.vChave = d.vChave;
    doc.iAlteracoes = d.iAlteracoes;
    doc.iCodEmpresa = Regras::empresaDaLigacao(db);
    doc.sNumeroProposto.clear();
    doc.cabecalho.sNumero = d.sNumero;
    doc.camposUtilizador.clear();
    doc.origensAFechar.clear();
    doc.dblTotalGravado = ModMain::ArredondaValor(doc.calculo.dblTotalDocumento, doc.calculo.iDecimais);
    doc.vChaveMovimento = r.gravacao.lancamento.vChave;
    doc.bAlterado = false;
    r.bPosta = r.gravacao.lancamento.estado != ContasCorrentes::EstadoLancamento::NaoLancado;
    r.bLiquidado = r.gravacao.liquidacao.estado != ContasCorrentes::EstadoLancamento::NaoLancado;
    return r;
}

} // namespace

ResultadoGravacaoMovimento gravaMovimento(QSqlDatabase db, DocumentoMovimento& doc, const ContextoGravacao& ctx)
{
    // A new document's checks are read with its type's row, in the save's first statement; where
    // they must ask the user (the previous document's date), the save runs again with the checks
    // first, outside the transaction, as a changed document's save always does.
    bool perguntar = false;
    if (doc.novo()) {
        ResultadoGravacaoMovimento r = gravaUmaVez(db, doc, ctx, true, &perguntar);
        if (!perguntar)
            return r;
    }
    return gravaUmaVez(db, doc, ctx, false, nullptr);
}

ResultadoDe<QString> layoutTipo(QSqlDatabase db, int iTipoDoc)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_DRIVER FROM vreldocstk WHERE DOC_COD = ?"), {iTipoDoc}))
        return ModBD::falhaDe(q, db);
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

ResultadoDe<int> composicoesDocumento(QSqlDatabase db, const QVariant& vChave)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT COUNT(*) FROM vrellinstk l JOIN vrelartc c ON c.codart = l.CODART_LS "
                                     "WHERE l.CAB_NUMERO = ?"),
                      {vChave}))
        return ModBD::falhaDe(q, db);
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace Movimentos
