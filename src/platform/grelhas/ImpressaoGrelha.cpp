/*
 * Turns a grid's visible columns and a row reader into a finished report document. documentoGrelha
 * lays out the page header, one detail line and a page footer, then runs the report engine over a
 * DefinicaoGrelha, which pulls one row at a time from the reader. Column i ties the two halves
 * together by name: its value is field C<i>, its number pattern P<i>, and its printed control
 * F<i>, so those names must agree wherever they are built.
 */
#include "platform/grelhas/ImpressaoGrelha.h"

#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Formato.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <optional>

namespace Grelhas {

namespace {

// 1440 twips to the inch at 96 pixels to the inch.
constexpr double kTwipsPorPixel = 15;
constexpr double kFolga = 60;   // blank between printed columns (twips)

QString nomeCampo(size_t i)
{
    return QStringLiteral("C%1").arg(i);
}

QString nomePadrao(size_t i)
{
    return QStringLiteral("P%1").arg(i);
}

class DefinicaoGrelha : public Relatorios::Definicao {
public:
    DefinicaoGrelha(const std::vector<ColunaImpressa>& colunas, const LeitorLinhas& leitor)
        : m_colunas(colunas.size()), m_leitor(leitor)
    {
        for (const ColunaImpressa& c : colunas)
            m_numeros.push_back(c.numero);
    }

    // The reader's false has two meanings: with an error text it aborts the report by exception,
    // without one it is the normal end of the rows.
    Busca buscaLinha(Relatorios::Execucao&, Relatorios::Linha& linha) override
    {
        // Emptied before each read, so a reader that appends does not pile one row onto the last.
        m_textos.clear();
        QString erro;
        if (!m_leitor(m_textos, erro)) {
            if (!erro.isEmpty())
                throw Relatorios::ErroRelatorio(erro);
            return Busca::Fim;
        }
        linha.limpa();
        for (size_t i = 0; i < m_colunas; ++i) {
            // A row with fewer texts than columns gives empty text for the missing ones instead of
            // an index out of range.
            const QString t = m_textos.value(static_cast<qsizetype>(i));
            // A number column hands the engine the number and the pattern that prints it as the
            // grid shows it, so that a spreadsheet gets a number; any other text stays text.
            QString padrao;
            const std::optional<double> v = m_numeros[i] ? Relatorios::leNumeroEscrito(t, &padrao) : std::nullopt;
            linha.define(nomeCampo(i), v ? QVariant(*v) : QVariant(t));
            linha.define(nomePadrao(i), padrao);
        }
        return Busca::Linha;
    }

    // The F controls serve row after row, so the pattern is set again for each detail line;
    // otherwise a number would print with the pattern of an earlier row.
    void formata(Relatorios::Execucao& ex, Relatorios::Seccao& s) override
    {
        if (s.tipo != Relatorios::TipoSeccao::Detalhe)
            return;
        for (size_t i = 0; i < m_colunas; ++i)
            if (m_numeros[i])
                if (Relatorios::Controlo* c = s.controlo(QStringLiteral("F%1").arg(i)))
                    c->formato = ex.linha().valor(nomePadrao(i)).toString();
    }

private:
    size_t m_colunas;
    std::vector<bool> m_numeros;
    // Held by reference: the reader must outlive this object, as it does inside documentoGrelha.
    const LeitorLinhas& m_leitor;
    QStringList m_textos;
};

Relatorios::Controlo texto(const QString& nome, const QRectF& r, const QString& t, double tamanho, bool negrito)
{
    Relatorios::Controlo c;
    c.nome = nome;
    c.tipo = Relatorios::TipoControlo::Rotulo;
    c.rect = r;
    c.texto = t;
    c.tamanho = tamanho;
    c.negrito = negrito;
    return c;
}

} // namespace

std::shared_ptr<Relatorios::Documento> documentoGrelha(const QString& titulo, const std::vector<ColunaImpressa>& colunas,
                                           const LeitorLinhas& leitor, QString* erro)
{
    if (colunas.empty()) {
        if (erro)
            *erro = QStringLiteral("A grelha não tem colunas visíveis para imprimir.");
        return nullptr;
    }
    Relatorios::Relatorio r;
    r.nome = titulo;
    double total = 0;
    for (const ColunaImpressa& c : colunas)
        total += std::max(1, c.largura) * kTwipsPorPixel;
    if (total > r.larguraUtil())
        r.paisagem = true;
    // The usable width is asked again after the turn to landscape, and only what still does not
    // fit is shrunk. With 15000 usable twips, columns of 400 and 800 pixels need 18000, so the
    // scale is 0.833 and the first takes 5000. Narrower grids are not stretched.
    const double escala = total > r.larguraUtil() ? r.larguraUtil() / total : 1.0;
    const double util = r.larguraUtil();

    constexpr double kTitulo = 420, kLegendas = 270, kDetalhe = 250;
    r.cabecalhoPagina.altura = kTitulo + kLegendas + 90;
    r.cabecalhoPagina.adiciona(texto(QStringLiteral("LTitulo"), QRectF(0, 0, util, kTitulo - 40), titulo, 12, true));
    r.detalhe.altura = kDetalhe;
    double x = 0;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const ColunaImpressa& c = colunas[i];
        const double w = std::max(1, c.largura) * kTwipsPorPixel * escala;
        // The blank comes off the control, not off the step to the next column: a 5000-twip column
        // prints in 4940. The floor keeps a very narrow column from a zero or negative width.
        const double dentro = std::max(15.0, w - kFolga);
        Relatorios::Controlo legenda = texto(QStringLiteral("L%1").arg(i), QRectF(x, kTitulo, dentro, kLegendas), c.legenda, 8, true);
        legenda.alinhamento = c.alinhamento;
        r.cabecalhoPagina.adiciona(legenda);
        Relatorios::Controlo campo;
        campo.nome = QStringLiteral("F%1").arg(i);
        campo.tipo = Relatorios::TipoControlo::Campo;
        campo.rect = QRectF(x, 0, dentro, kDetalhe);
        campo.campo = nomeCampo(i);
        campo.tamanho = 8;
        campo.alinhamento = c.alinhamento;
        r.detalhe.adiciona(campo);
        x += w;
    }
    Relatorios::Controlo linha;
    linha.nome = QStringLiteral("Linha1");
    linha.tipo = Relatorios::TipoControlo::Linha;
    // Falls at 720 of the header's 780 twips, under the captions.
    linha.rect = QRectF(0, kTitulo + kLegendas + 30, util, 0);
    r.cabecalhoPagina.adiciona(linha);

    r.rodapePagina.altura = 360;
    Relatorios::Controlo pagina;
    pagina.nome = QStringLiteral("FPagina");
    pagina.tipo = Relatorios::TipoControlo::PaginaDe;
    pagina.texto = QStringLiteral("Página %1 de %2");
    pagina.rect = QRectF(util - 3000, 60, 3000, 270);
    pagina.tamanho = 8;
    pagina.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    r.rodapePagina.adiciona(pagina);

    DefinicaoGrelha definicao(colunas, leitor);
    // The layout is moved into the engine, so r must be complete by here and not used afterwards.
    Relatorios::MotorRelatorio motor(std::move(r));
    auto doc = motor.executa(definicao);
    if (!doc && erro)
        *erro = motor.erro();
    return doc;
}

} // namespace Grelhas
