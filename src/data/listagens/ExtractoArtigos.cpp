#include "data/listagens/ExtractoArtigos.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoLeitura.h"
#include "data/ResultadoBD.h"
#include "data/artigos/PosicaoStock.h"
#include "platform/relatorios/Construtores.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/SinaisStock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

constexpr double kLarguraExtracto = 11250;
constexpr int kBlocoExtracto = 200;

double arrExt(double v, int casas) { return ModMain::ArredondaValor(v, casas); }

// The totals of the footer, in the order of LinhaExtracto::conta, with their captions and the
// names of their fields (period, then accumulated).
struct TotalExt {
    const char* legenda;
    const char* prefixo;
};
const TotalExt kTotaisExt[6] = {{"Enc. Clientes", "ECC"}, {"Enc. Fornecedores", "ECF"}, {"Vendas", "VEN"},
                                {"Compras", "COM"},       {"Entradas", "ENT"},          {"Saídas", "SAI"}};

// The columns handed to the report, in order.
QStringList colunasExt()
{
    QStringList c = {QStringLiteral("CODART_LS"),  QStringLiteral("CODART_LSXXX"), QStringLiteral("ART_NOME"),
                     QStringLiteral("DATA_DOC_LS"), QStringLiteral("ARMAZEM_LS"),  QStringLiteral("ARMAZEM_2"),
                     QStringLiteral("DOC_ABRV"),    QStringLiteral("NRDOC_LS"),    QStringLiteral("NOME_CLIENTE_S"),
                     QStringLiteral("QUANTIDADE_LS"), QStringLiteral("XQtd"),      QStringLiteral("XVal"),
                     QStringLiteral("XPrc"),        QStringLiteral("Exist"),       QStringLiteral("XPMC"),
                     QStringLiteral("XExAnt")};
    for (const TotalExt& t : kTotaisExt)
        c << QLatin1String(t.prefixo) + QStringLiteral("QTD") << QLatin1String(t.prefixo) + QStringLiteral("VAL");
    for (const TotalExt& t : kTotaisExt)
        c << QLatin1String(t.prefixo) + QStringLiteral("QTDAC") << QLatin1String(t.prefixo) + QStringLiteral("VALAC");
    return c;
}

// The columns of the statement (consultaExtractoArtigos), by their place.
enum ColunaExt {
    cCodigo, cNome, cData, cArmazem, cArmazem2, cTipoDoc, cDocTipo, cDocAbrv, cEfeitoValor, cEfeitoQtd, cEfeitoPreco,
    cNumero, cTerceiro, cQuantidade, cPreco, cCambio, cDesc1, cDesc2, cTipoCab, cTipoTerceiro
};

// The rows a round trip of the server's cursor brings.
constexpr int kLinhasPorIdaExt = 2000;
// The most SQLite's page cache holds while the statement is read: the lines come in the order of
// the article, not of the file, so a cache smaller than the file takes its pages again and again.
constexpr int kCacheExtMiB = 512;

// The rows of the report: the statement read in order, every line through the article's
// running state; only the lines of the period are handed on, the first of each article carrying
// what the lines before the period added to the accumulated totals. The lines before the
// period are only valued: their texts are not read, and the settings of their document type
// are read once for each run of lines of the same type. The lines of one article and day are
// taken together and put in the statement's order within the day (the closing last, then by
// the type's letter), which a server's statement leaves to the program so that it sorts the
// lines alone, before they are joined (consultaExtractoArtigos).
class LeitorExtracto {
public:
    LeitorExtracto(QSqlDatabase db, Consulta c, const MoedaListagem& moeda, const FiltroExtractoArtigos& f)
        : m_db(std::move(db)), m_consulta(std::move(c)), m_calculo(moeda, f.armazem), m_de(f.de)
    {
    }

    bool le(std::vector<QVariantList>& bloco, QString& erro)
    {
        if (!m_leitura) {
            m_cache = std::make_unique<Dialecto::CacheDaLeitura>(m_db, kCacheExtMiB);
            m_leitura = std::make_unique<Dialecto::Leitura>(m_db, kLinhasPorIdaExt);
            m_sqlite = Dialecto::tipoDe(m_db) == Dialecto::TipoBD::SQLite;
            const Dialecto::Posicional p = Dialecto::posicional(m_consulta.sql, m_consulta.parametros);
            if (!m_leitura->executa(p.sql, p.valores)) {
                erro = m_leitura->erro().text();
                return false;
            }
        }
        while (int(bloco.size()) < kBlocoExtracto) {
            if (m_pos < m_dia.size()) {
                aplica(m_dia[m_pos++], bloco);
                continue;
            }
            if (!leDia())
                break;
        }
        if (m_leitura->erro().isValid()) {
            erro = m_leitura->erro().text();
            return false;
        }
        return !bloco.empty();
    }

private:
    // One line as read, with what the report prints of it when it is in the period.
    struct LinhaDia {
        QString artigo;        // the code upper-cased
        LinhaLidaExtracto lida;
        bool fecho = false;
        bool semLetra = true;  // the type's letter as the statement orders it (Null first)
        QString letra;
        // A server's statement leaves the type and the number to the reader too (Null first).
        bool semTipo = true;
        qint64 tipoDoc = 0;
        bool semNumero = true;
        QString numeroOrdem;
        QVariant codigo, nome, armazem, armazem2, abreviatura, numero, terceiro, quantidade;
    };

    // The lines of the next article and day, in order; false at the end or on a failure.
    bool leDia()
    {
        m_dia.clear();
        m_pos = 0;
        if (m_temSeguinte) {
            m_dia.push_back(std::move(m_seguinte));
            m_temSeguinte = false;
        }
        bool fim = true;
        while (m_leitura->proxima()) {
            LinhaDia x = leLinha();
            if (!m_dia.empty() && (x.lida.data != m_dia.front().lida.data || x.artigo != m_dia.front().artigo)) {
                m_seguinte = std::move(x);
                m_temSeguinte = true;
                fim = false;
                break;
            }
            m_dia.push_back(std::move(x));
        }
        if (fim)
            m_cache.reset();   // the cache goes back to its size once the rows are read
        if (m_dia.size() > 1) {
            const bool servidor = !m_sqlite;
            const Qt::CaseSensitivity cs = servidor ? Qt::CaseInsensitive : Qt::CaseSensitive;
            std::stable_sort(m_dia.begin(), m_dia.end(), [cs, servidor](const LinhaDia& a, const LinhaDia& b) {
                if (a.fecho != b.fecho)
                    return b.fecho;
                if (a.semLetra != b.semLetra)
                    return a.semLetra;
                if (const int c = a.letra.compare(b.letra, cs); c != 0 || !servidor)
                    return c < 0;
                if (a.semTipo != b.semTipo)
                    return a.semTipo;
                if (a.tipoDoc != b.tipoDoc)
                    return a.tipoDoc < b.tipoDoc;
                if (a.semNumero != b.semNumero)
                    return a.semNumero;
                return a.numeroOrdem.compare(b.numeroOrdem, cs) < 0;
            });
        }
        return !m_dia.empty();
    }

    LinhaDia leLinha()
    {
        const Dialecto::Leitura& q = *m_leitura;
        LinhaDia x;
        // The code compared as it was read, made a text only when it changes.
        if (m_primeiroCodigo || !q.textoIgual(cCodigo, m_codigo)) {
            m_primeiroCodigo = false;
            m_codigo = q.texto(cCodigo);
            m_chave = m_codigo.toUpper();
            m_nome = impresso(cNome);
            m_codigoLido = impresso(cCodigo);
        }
        x.artigo = m_chave;
        // The settings of the line's document type, read again only when the type changes.
        const bool semTipo = q.nulo(cTipoDoc);
        const qint64 tipoDoc = semTipo ? 0 : q.inteiro(cTipoDoc);
        if (m_semTipo != semTipo || tipoDoc != m_tipoDoc || m_primeiroTipo) {
            m_primeiroTipo = false;
            m_semTipo = semTipo;
            m_tipoDoc = tipoDoc;
            m_semLetra = q.nulo(cDocTipo);
            m_letra = q.texto(cDocTipo);
            m_tipo = letraExt(q, cDocTipo);
            m_efeitoValor = letraExt(q, cEfeitoValor);
            m_efeitoQuantidade = letraExt(q, cEfeitoQtd);
            m_efeitoPreco = letraExt(q, cEfeitoPreco);
            m_abreviatura = impresso(cDocAbrv);
        }
        x.semLetra = m_semLetra;
        x.letra = m_letra;
        if (!m_sqlite) {
            x.semTipo = m_semTipo;
            x.tipoDoc = m_tipoDoc;
            x.semNumero = q.nulo(cNumero);
            x.numeroOrdem = q.texto(cNumero);
        }
        LinhaLidaExtracto& lida = x.lida;
        lida.data = q.data(cData);
        lida.armazem = qint32(q.numero(cArmazem));
        lida.armazemDestino = qint32(q.numero(cArmazem2));
        lida.tipo = m_tipo;
        lida.quantidade = q.numero(cQuantidade);
        lida.temPreco = !q.nulo(cPreco);
        lida.preco = q.numero(cPreco);
        lida.cambio = q.numero(cCambio);
        lida.efeitoValor = m_efeitoValor;
        lida.efeitoQuantidade = m_efeitoQuantidade;
        lida.efeitoPreco = m_efeitoPreco;
        lida.tipoTerceiro = m_tipo == u'N' ? letraExt(q, cTipoTerceiro) : QChar();
        lida.desc1 = q.numero(cDesc1);
        lida.desc2 = q.numero(cDesc2);
        x.fecho = !q.nulo(cTipoCab) && q.inteiro(cTipoCab) == PosicaoStock::kTipoFecho;
        if (!(lida.data < m_de)) {
            x.codigo = m_codigoLido;
            x.nome = m_nome;
            x.armazem = impresso(cArmazem);
            x.armazem2 = impresso(cArmazem2);
            x.abreviatura = m_abreviatura;
            x.numero = impresso(cNumero);
            x.terceiro = impresso(cTerceiro);
            x.quantidade = impresso(cQuantidade);
        }
        return x;
    }

    void aplica(const LinhaDia& l, std::vector<QVariantList>& bloco)
    {
        if (l.artigo != m_artigo || m_primeira) {
            m_primeira = false;
            m_artigo = l.artigo;
            m_calculo.novoArtigo();
            std::fill(std::begin(m_transporte), std::end(m_transporte), 0.0);
            m_anterior = 0;
        }
        const LinhaExtracto x = m_calculo.aplica(l.lida, l.fecho);
        if (l.lida.data < m_de) {
            // Read and counted, not printed.
            for (int t = 0; t < 6; ++t)
                if (x.conta[t]) {
                    m_transporte[2 * t] += x.quantidade;
                    m_transporte[2 * t + 1] += x.valor;
                }
            m_anterior = x.existencia;
            return;
        }
        QVariantList v;
        v.reserve(16 + 24);
        v << l.codigo << m_artigo << l.nome << l.lida.data << l.armazem << l.armazem2 << l.abreviatura << l.numero
          << l.terceiro << l.quantidade << x.quantidade << x.valor << x.preco << x.existencia << x.custoMedio << m_anterior;
        for (int t = 0; t < 6; ++t)
            v << (x.conta[t] ? x.quantidade : 0.0) << (x.conta[t] ? x.valor : 0.0);
        for (int t = 0; t < 6; ++t) {
            v << (x.conta[t] ? x.quantidade : 0.0) + m_transporte[2 * t]
              << (x.conta[t] ? x.valor : 0.0) + m_transporte[2 * t + 1];
            m_transporte[2 * t] = m_transporte[2 * t + 1] = 0;
        }
        bloco.push_back(std::move(v));
    }

    // A value handed to the report as the driver hands it (SQLite: Null as an empty text).
    QVariant impresso(int c) const
    {
        if (m_sqlite && m_leitura->nulo(c))
            return QVariant(QMetaType::fromType<QString>());
        return m_leitura->valor(c);
    }

    // The letter of a setting, upper-cased; none when the text is not one letter.
    static QChar letraExt(const Dialecto::Leitura& q, int c)
    {
        if (q.nulo(c))
            return {};
        const QString t = q.texto(c).trimmed();
        return t.size() == 1 ? t.at(0).toUpper() : QChar();
    }

    QSqlDatabase m_db;
    std::unique_ptr<Dialecto::CacheDaLeitura> m_cache;
    Consulta m_consulta;
    CalculoExtracto m_calculo;
    QDate m_de;
    std::unique_ptr<Dialecto::Leitura> m_leitura;
    bool m_sqlite = false;
    // Reading: the day's lines, the first line of the next day, and the last code and
    // document type read with what is kept of them.
    std::vector<LinhaDia> m_dia;
    size_t m_pos = 0;
    LinhaDia m_seguinte;
    bool m_temSeguinte = false;
    bool m_primeiroCodigo = true;
    QString m_codigo;       // as read
    QString m_chave;        // and upper-cased: the article
    QVariant m_codigoLido;  // the code and the name as handed to the report
    QVariant m_nome;
    bool m_primeiroTipo = true;
    bool m_semTipo = false;
    qint64 m_tipoDoc = 0;
    bool m_semLetra = true;
    QString m_letra;
    QChar m_tipo, m_efeitoValor, m_efeitoQuantidade, m_efeitoPreco;
    QVariant m_abreviatura;
    // Valuing: the article and its running state.
    bool m_primeira = true;
    QString m_artigo;
    double m_transporte[12] = {};
    double m_anterior = 0;
};

Relatorio definicaoExtracto(const FiltroExtractoArtigos& f, const MoedaListagem& moeda)
{
    Relatorio r = novoRelatorio(QStringLiteral("Extracto de artigos"));
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - kLarguraExtracto) / 2;
    const double w = kLarguraExtracto;
    Seccao& ph = r.cabecalhoPagina;
    ph.altura = 1905;
    ph.adiciona(linhaHorizontal(QStringLiteral("Line14"), 0, 0, w, 30));
    ph.adiciona(linhaHorizontal(QStringLiteral("Line15"), 0, 90, w));
    Controlo& t = ph.adiciona(texto(QStringLiteral("Label37"), 0, 180, 5400, 630, r.nome));
    t.fonte = QStringLiteral("Times New Roman");
    t.tamanho = 22;
    t.negrito = true;
    Controlo& arm = ph.adiciona(texto(QStringLiteral("Label64"), 5400, 360, 3600, 360,
                                      QLatin1Char('(') + (f.nomeArmazem.isEmpty() ? QStringLiteral("Todos") : f.nomeArmazem)
                                          + QLatin1Char(')')));
    arm.alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    arm.negrito = true;
    arm.tamanho = 11;
    ph.adiciona(texto(QStringLiteral("FData"), 9810, 180, 1440, 270, f.imprimeData ? textoData(f.hoje) : QString()))
        .alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    Controlo& emp = ph.adiciona(texto(QStringLiteral("FEmpresa"), 0, 810, w, 360, textoEmpresa(f.empresa)));
    emp.tamanho = 12;
    emp.negrito = true;
    Controlo& diz = ph.adiciona(texto(QStringLiteral("TxtDiz"), 0, 1260, w, 270,
                                      textoDatas(QStringLiteral("Extracto desde "), f.de, QStringLiteral(" até "), f.ate)));
    diz.italico = true;
    diz.tamanho = 10;
    struct Col {
        const char* legenda;
        double x, largura;
        bool direita;
    } const colunas[] = {{"Data", 0, 990, false},           {"Ar.", 990, 360, false},        {"Doc.", 1350, 450, false},
                         {"Número", 1800, 1080, false},     {"Nome terceiro", 2880, 2880, false},
                         {"Quantidade", 5760, 1080, true},  {"Preço", 6840, 1440, true},      {"Valor", 8280, 1350, true},
                         {"Existências", 9630, 1170, true}, {"Mda", 10850, 400, false}};
    int n = 0;
    for (const Col& c : colunas) {
        Controlo& k = ph.adiciona(texto(QStringLiteral("LCol%1").arg(++n), c.x, 1620, c.largura, 255, QString::fromUtf8(c.legenda)));
        k.negrito = true;
        k.tamanho = 8;
        if (c.direita)
            k.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    }
    ph.adiciona(linhaHorizontal(QStringLiteral("LinhaColunas"), 0, 1890, w));

    Grupo& g1 = r.adicionaGrupo(QStringLiteral("GroupHeader1"), QStringLiteral("CODART_LSXXX"));
    g1.cabecalho.nome = QStringLiteral("GroupHeader2");
    g1.rodape.nome = QStringLiteral("GroupFooter1");
    Seccao& cab = g1.cabecalho;
    cab.altura = 570;
    cab.manterJunto = true;
    const auto rotulo = [](Seccao& s, const char* nome, double x, double y, double largura, const char* t) -> Controlo& {
        Controlo& c = s.adiciona(texto(QLatin1String(nome), x, y, largura, 255, QString::fromUtf8(t)));
        c.negrito = true;
        c.tamanho = 8;
        return c;
    };
    rotulo(cab, "Label2", 0, 15, 720, "Código:");
    cab.adiciona(campo(QStringLiteral("Field1"), 720, 15, 2160, 255, QStringLiteral("CODART_LS"))).negrito = true;
    rotulo(cab, "Label3", 2880, 15, 990, "Descrição:");
    cab.adiciona(campo(QStringLiteral("Field2"), 3870, 15, w - 3870, 255, QStringLiteral("ART_NOME"))).negrito = true;
    rotulo(cab, "Label4", 0, 285, 9630, "Existência anterior").alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    cab.adiciona(campo(QStringLiteral("FExAnt"), 9630, 285, 1170, 255, QStringLiteral("XExAnt"), QStringLiteral("#,##0.00")))
        .negrito = true;

    Seccao& d = r.detalhe;
    d.altura = 270;
    const auto celula = [&](const char* nome, double x, double largura, const char* coluna, const char* formato = "") {
        Controlo& c = d.adiciona(campo(QLatin1String(nome), x, 0, largura, 255, QLatin1String(coluna), QLatin1String(formato)));
        c.tamanho = 8;
        return &c;
    };
    celula("Field3", 0, 990, "DATA_DOC_LS", "dd-mm-yyyy")->alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    celula("Field4", 990, 180, "ARMAZEM_LS");
    celula("Field70", 1170, 180, "ARMAZEM_2");
    celula("Field6", 1350, 450, "DOC_ABRV");
    celula("Field7", 1800, 1080, "NRDOC_LS");
    celula("Field9", 2880, 2880, "NOME_CLIENTE_S");
    celula("Field10", 5760, 1080, "QUANTIDADE_LS", "#,##0.000");
    celula("Field11", 6840, 1440, "XPrc", "#,##0.000");
    celula("Field12", 8280, 1350, "XVal", "#,##0.00");
    celula("Field13", 9630, 1170, "Exist", "#,##0.00");
    Controlo& mda = d.adiciona(texto(QStringLiteral("Field14"), 10850, 0, 400, 255, moeda.nome));
    mda.tamanho = 8;

    Seccao& tot = g1.rodape;
    tot.altura = 2520;
    tot.novaPagina = f.quebraPagina ? NovaPagina::Depois : NovaPagina::Nenhuma;
    rotulo(tot, "Label50", 0, 60, 2000, "TOTAIS");
    rotulo(tot, "Label51", 5130, 60, 3060, "Extracto").alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    rotulo(tot, "Label52", 8190, 60, 3060, "Acumulado").alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    for (double x : {5130.0, 8190.0}) {
        rotulo(tot, x < 6000 ? "Label53" : "Label55", x, 300, 1530, "Quantidade").alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        rotulo(tot, x < 6000 ? "Label54" : "Label56", x + 1530, 300, 1530, "Valor").alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    }
    static const char* const nomesQ[6] = {"FEECQ", "FEEFQ", "FEVQ", "FECQ", "FEEQ", "FESQ"};
    for (int i = 0; i < 6; ++i) {
        const double y = 540 + 270 * i;
        Controlo& l = tot.adiciona(texto(QStringLiteral("LTot%1").arg(i), 0, y, 5130, 255, QString::fromUtf8(kTotaisExt[i].legenda)));
        l.tamanho = 8;
        const QString p = QLatin1String(kTotaisExt[i].prefixo);
        const auto somaExt = [&](const QString& nome, double x, const QString& coluna, const char* formato) {
            tot.adiciona(soma(nome, x, y, 1530, 255, coluna, AmbitoResumo::Grupo, QLatin1String(formato))).tamanho = 8;
        };
        somaExt(QLatin1String(nomesQ[i]), 5130, p + QStringLiteral("QTD"), "#,##0.000");
        somaExt(QStringLiteral("Field%1").arg(21 + i), 6660, p + QStringLiteral("VAL"), "#,##0.00");
        somaExt(QStringLiteral("Field%1").arg(27 + i), 8190, p + QStringLiteral("QTDAC"), "#,##0.000");
        somaExt(QStringLiteral("Field%1").arg(33 + i), 9720, p + QStringLiteral("VALAC"), "#,##0.00");
    }
    rotulo(tot, "Label60", 0, 2160, 2000, "PMC");
    tot.adiciona(campo(QStringLiteral("FPMC"), 5130, 2160, 1530, 255, QStringLiteral("XPMC"), QStringLiteral("#,##0.000"))).negrito = true;
    rotulo(tot, "Label61", 6660, 2160, 1530, "Existência").alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    tot.adiciona(campo(QStringLiteral("FQTDTotal"), 8190, 2160, 1530, 255, QStringLiteral("Exist"), QStringLiteral("#,##0.000")))
        .negrito = true;
    Controlo& vt = tot.adiciona(campo(QStringLiteral("FVALTotal"), 9720, 2160, 1530, 255, QString(), QStringLiteral("#,##0.00")));
    vt.negrito = true;
    vt.defineValor(0.0);
    tot.adiciona(linhaHorizontal(QStringLiteral("LinhaTotais"), 0, 2460, w));

    r.rodapePagina.altura = 480;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), w - 3000, 120, 3000, 255, QStringLiteral("%1 de %2")));
    return r;
}

} // namespace

QStringList textosListarExtracto()
{
    return {QString::fromUtf8("Código"), QStringLiteral("Nome"), QString::fromUtf8("Família/Código"),
            QString::fromUtf8("Família/Descrição")};
}

void CalculoExtracto::novoArtigo()
{
    m_existencia = 0;
    m_custoMedio = 0;
    m_emFecho = false;
    m_diaFecho = QDate();
}

LinhaExtracto CalculoExtracto::aplica(const LinhaLidaExtracto& l, bool fecho)
{
    LinhaExtracto x;
    const QChar tipo = l.tipo;
    const double quantidade = l.quantidade;
    const double liquido = l.temPreco ? PosicaoStock::precoLiquido(l.preco, l.desc1, l.desc2) : 0;
    // A document without a rate is in the base currency.
    const double unitario =
        *Dinheiro::converteValor(liquido, QVariant(l.cambio), Dinheiro::SemCambio::ContaUm, m_moeda.cambio);
    // A line whose document type is missing reads empty settings: nothing.
    const int sinalQtd = Regras::sinalEfeito(QString(l.efeitoQuantidade));
    const int sinalVal = Regras::sinalEfeito(QString(l.efeitoValor));
    x.quantidade = sinalQtd > 0 ? quantidade : sinalQtd < 0 ? -quantidade : 0;
    x.valor = sinalVal > 0   ? arrExt(quantidade * unitario, m_moeda.casas)
            : sinalVal < 0 ? arrExt(-quantidade * unitario, m_moeda.casas)
                           : 0;
    x.quantidade += 0.0;
    x.valor += 0.0;
    x.preco = arrExt(unitario, 3);
    const double antes = m_existencia;
    const QDate data = l.data;
    bool zeraCusto = false;
    const qint32 armLinha = l.armazem;
    const qint32 armDestino = l.armazemDestino;
    const bool todos = m_armazem == kTodosArmazensExtracto;
    if (tipo == u'A') {
        if (fecho && m_emFecho && data == m_diaFecho) {
            // The closing's lines of every warehouse together are its count.
            m_existencia = arrExt(m_existencia + x.quantidade, 3);
        } else {
            m_existencia = arrExt(x.quantidade, 3);
            m_custoMedio = 0;
            zeraCusto = true;
        }
    } else if (tipo == u'E') {
        x.conta[4] = true;
        m_existencia = arrExt(m_existencia + x.quantidade, 3);
    } else if (tipo == u'S') {
        x.conta[5] = true;
        m_existencia = arrExt(m_existencia - x.quantidade, 3);
    } else if (tipo == u'T') {
        // With every warehouse a transfer never moves the company's stock.
        if (!todos && armLinha == m_armazem) {
            x.conta[5] = true;
            m_existencia = arrExt(m_existencia - x.quantidade, 3);
        } else if (!todos && armDestino == m_armazem) {
            x.conta[4] = true;
            m_existencia = arrExt(m_existencia + x.quantidade, 3);
        }
    } else if (tipo == u'C') {
        x.conta[3] = x.conta[4] = true;
        m_existencia = arrExt(m_existencia + x.quantidade, 3);
    } else if (tipo == u'V') {
        x.conta[2] = x.conta[5] = true;
        m_existencia = arrExt(m_existencia - x.quantidade, 3);
    } else if (tipo == u'N') {
        x.conta[0] = l.tipoTerceiro == u'C';
        x.conta[1] = l.tipoTerceiro == u'F';
    }
    m_emFecho = fecho;
    if (fecho)
        m_diaFecho = data;
    if (l.efeitoPreco == u'A') {
        const double anterior = zeraCusto ? 0 : antes;
        m_custoMedio = m_existencia > 0 ? arrExt((anterior * m_custoMedio + x.valor) / m_existencia, 3) : 0;
    }
    x.existencia = m_existencia;
    x.custoMedio = m_custoMedio;
    return x;
}

namespace {

// The statement; porIndice: a server reads the lines by code through their index by code and
// date (which a company whose indexes were changed by hand may lack).
Consulta consultaExtracto(const FiltroExtractoArtigos& f, const QDate& fecho, Dialecto::TipoBD tipo, bool porIndice)
{
    Consulta c;
    QVariantMap& p = c.parametros;
    // By code, the lines come in the statement's order from their index by code and date
    // (ix_artdata): the date is then no range of an index to read and sort. The code is ordered
    // as its range compares it (as it is stored on SQLite, by the collation on the servers), so
    // no index on an expression taxes every line written.
    const QString data = f.listar == 0 ? Dialecto::semIndice(tipo, QStringLiteral("l.DATA_DOC_LS"))
                                       : QStringLiteral("l.DATA_DOC_LS");
    // Only what the report uses, in the order of ColunaExt; the family is joined only when it
    // chooses or orders the articles, and the third party's type is read only for orders.
    const bool familia = f.listar >= 2;
    // A server keeps the lines' order only while every other table is read by its key, one row
    // per line: with few documents of many lines it would rather scan the documents into a join
    // buffer, which loses that order and sorts the whole statement. Each join names its key.
    const auto pelaOrdem = [&](const QString& indice) {
        return f.listar == 0 && porIndice ? Dialecto::indiceParaOrdem(tipo, indice) : QString();
    };
    c.sql = QStringLiteral("SELECT ") + Dialecto::juncaoPelaOrdem(tipo) + QStringLiteral(
        "l.CODART_LS, a.ART_NOME, l.DATA_DOC_LS, l.ARMAZEM_LS, h.ARMAZEM_2, l.TIPO_DOC_LS, d.DOC_TIPO, d.DOC_ABRV, "
        "d.DOC_VALSTK, d.DOC_QTDSTK, d.DOC_PRMSTK, l.NRDOC_LS, h.NOME_CLIENTE_S, l.QUANTIDADE_LS, l.PRECO_LS, h.CAMBIO_S, "
        "l.DESC1_LS, l.DESC2_LS, h.TIPO_DOC_S, "
        "CASE WHEN UPPER(TRIM(d.DOC_TIPO)) = :encomenda THEN (SELECT t.TIPOS_TIPO FROM vreltip t WHERE t.TIPOS_ABRV = h.TIPTER_S) END "
        "FROM vrellinstk l") + pelaOrdem(QStringLiteral("ix_artdata"))
        + QStringLiteral(" INNER JOIN vrelart a") + pelaOrdem(QStringLiteral("PRIMARY")) + QStringLiteral(" ON l.CODART_LS = a.ART_COD "
        "INNER JOIN vrelcabstk h") + pelaOrdem(QStringLiteral("PRIMARY")) + QStringLiteral(" ON l.CAB_NUMERO = h.CHAVE_CABECALHO "
        "LEFT JOIN vreldocstk d") + pelaOrdem(QStringLiteral("PRIMARY")) + QStringLiteral(" ON l.TIPO_DOC_LS = d.DOC_COD ")
        + (familia ? QStringLiteral("LEFT JOIN vrelfam f ON a.ART_FAM = f.COD_FAMILIA ") : QString())
        + QStringLiteral(
        "WHERE ") + Regras::sqlNaoAnulado(u"h") + QStringLiteral(" AND %1 < :ateSeguinte").arg(data);
    p.insert(QStringLiteral("encomenda"), QStringLiteral("N"));
    p.insert(QStringLiteral("ateSeguinte"), f.ate.addDays(1));
    if (fecho.isValid()) {
        // From the closing's own lines on its day; the other lines of that day are in its count.
        c.sql += QStringLiteral(" AND (%1 >= :depoisFecho OR (%1 >= :fecho AND h.TIPO_DOC_S = :tipoFecho))").arg(data);
        p.insert(QStringLiteral("depoisFecho"), fecho.addDays(1));
        p.insert(QStringLiteral("fecho"), fecho);
        p.insert(QStringLiteral("tipoFecho"), PosicaoStock::kTipoFecho);
    }
    switch (f.listar) {
    case 0:
        c.sql += condicaoIntervalo(QStringLiteral("l.CODART_LS"), f.doCodigo, f.aoCodigo, QStringLiteral("art"), p);
        // MySQL reads a joined table in an index's order only over a range of it: with no first
        // code, the range from the empty code, which every line joined to its article is in.
        if (f.doCodigo.isEmpty() && porIndice && !Dialecto::indiceParaOrdem(tipo, QStringLiteral("ix_artdata")).isEmpty()) {
            c.sql += QStringLiteral(" AND l.CODART_LS >= :artInicio");
            p.insert(QStringLiteral("artInicio"), QString(QLatin1String("")));
        }
        break;
    case 1: c.sql += condicaoIntervalo(QStringLiteral("a.ART_NOME"), f.doNome, f.aoNome, QStringLiteral("nom"), p); break;
    default:
        c.sql += QStringLiteral(" AND f.ART_FAMILIA IS NOT NULL")
                 + condicaoIntervalo(QStringLiteral("f.ART_FAMILIA"), f.doFamilia, f.aoFamilia, QStringLiteral("fam"), p);
        break;
    }
    if (f.armazem != kTodosArmazensExtracto) {
        c.sql += QStringLiteral(" AND (h.ARMAZEM_S = :arm OR h.ARMAZEM_2 = :arm2)");
        p.insert(QStringLiteral("arm"), f.armazem);
        p.insert(QStringLiteral("arm2"), f.armazem);
    }
    if (f.soStock) {
        c.sql += QStringLiteral(" AND d.DOC_QTDSTK <> :semStock");
        p.insert(QStringLiteral("semStock"), QStringLiteral("N"));
    }
    // Within a day, the closing last: it holds the stock at the end of its day. A server sorts
    // the lines by their own columns alone, before it joins them to their documents (sorting
    // every joined row is three times as long): the reader puts each article's day in the
    // closing's and the type's order.
    QString linhas;
    if (tipo == Dialecto::TipoBD::SQLite) {
        linhas = QStringLiteral("l.DATA_DOC_LS, CASE WHEN h.TIPO_DOC_S = :tipoFechoOrdem THEN 1 ELSE 0 END, d.DOC_TIPO, "
                                "l.TIPO_DOC_LS, l.NRDOC_LS, l.CAB_NUMERO, l.CAB_LINHA");
        p.insert(QStringLiteral("tipoFechoOrdem"), PosicaoStock::kTipoFecho);
    } else {
        // The order of the index by code and date, whose entries end with the key of the line:
        // the server reads the lines in order from it and sorts nothing.
        linhas = QStringLiteral("l.DATA_DOC_LS, l.CAB_NUMERO, l.CAB_LINHA");
    }
    const QString codigo = QStringLiteral("l.CODART_LS, ");
    switch (f.listar) {
    case 1: c.sql += QStringLiteral(" ORDER BY a.ART_NOME, ") + codigo + linhas; break;
    case 2: c.sql += QStringLiteral(" ORDER BY f.ART_FAMILIA, ") + codigo + linhas; break;
    case 3: c.sql += QStringLiteral(" ORDER BY f.ART_FAMILIA, a.ART_NOME, ") + codigo + linhas; break;
    default: c.sql += QStringLiteral(" ORDER BY ") + codigo + linhas; break;
    }
    return c;
}

} // namespace

Consulta consultaExtractoArtigos(const FiltroExtractoArtigos& f, const QDate& fecho, Dialecto::TipoBD tipo)
{
    return consultaExtracto(f, fecho, tipo, true);
}

ResultadoDe<PreparacaoRelatorio> relatorioExtractoArtigos(QSqlDatabase db, const FiltroExtractoArtigos& f)
{
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    if (!f.de.isValid() || !f.ate.isValid())
        return Resultado::falha(QStringLiteral("Datas inválidas."));
    ResultadoDe<MoedaListagem> moeda = moedaActivaContexto(db, f.moeda, f.moedaActiva, f.cambioActivo);
    if (!moeda)
        return static_cast<const Resultado&>(moeda);
    if (!(moeda->cambio > 0))
        moeda->cambio = 1;
    // The last closing before the period: it holds the stock at the end of its day.
    const ResultadoDe<QDate> fecho = PosicaoStock::ultimoFecho(db, f.de.addDays(-1));
    if (!fecho)
        return static_cast<const Resultado&>(fecho);
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    bool porIndice = true;
    if (f.listar == 0 && !Dialecto::indiceParaOrdem(tipo, QStringLiteral("ix_artdata")).isEmpty()) {
        const ResultadoDe<bool> existe = Dialecto::existeIndice(db, QStringLiteral("vrellinstk"), QStringLiteral("ix_artdata"));
        porIndice = existe && *existe;
    }
    auto leitor = std::make_shared<LeitorExtracto>(db, consultaExtracto(f, *fecho, tipo, porIndice), *moeda, f);
    auto fonte = std::make_unique<FonteBlocos>(colunasExt(), [leitor](std::vector<QVariantList>& bloco, QString& erro) {
        return leitor->le(bloco, erro);
    });
    fonte->aoFormatar = [](Execucao& ex, Seccao& s) {
        if (s.nome != QLatin1String("GroupFooter1"))
            return;
        // The totals show when the six period quantities do not add up to 0.
        double soma = 0;
        for (const char* n : {"FEECQ", "FEEFQ", "FEVQ", "FECQ", "FEEQ", "FESQ"})
            soma += ex.resumo(QLatin1String(n)).toDouble();
        s.visivel = std::abs(soma) > 1e-9;
        if (Controlo* v = s.controlo(QStringLiteral("FVALTotal"))) {
            const Linha& u = ex.linhaAnterior();
            v->defineValor(ModMain::ArredondaValor(u.valor(QStringLiteral("Exist")).toDouble() * u.valor(QStringLiteral("XPMC")).toDouble(), 2));
        }
    };
    PreparacaoRelatorio p;
    p.relatorio = definicaoExtracto(f, *moeda);
    p.definicao = std::move(fonte);
    return p;
}

} // namespace Listagens
