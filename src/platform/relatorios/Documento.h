// The pages of a report: each page is a short list of drawing commands in twips (text, line,
// box, picture). Pages are written to a temporary spool file as they are made, in a compact
// form (numbers as short integers where they are whole), and read back one at a
// time, so that a report of thousands of pages keeps only one page in memory and a few bytes
// per page. The viewer, the printer and every export read the same pages.
//
// A document grows while its report runs: the pages already there are final and may be shown;
// it is complete (completo()) once the run has ended well, and only then may it be printed or
// exported. Until then the page count of "Página N de M" shows as "…".
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QPainter;
class QTemporaryFile;

namespace Relatorios {

class TextosDesenhados;

struct Fonte {
    QString familia;
    double tamanho = 9;      // points
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;
    bool operator==(const Fonte& o) const
    {
        return familia == o.familia && tamanho == o.tamanho && negrito == o.negrito && italico == o.italico
            && sublinhado == o.sublinhado;
    }
};

// The font of a size in points for drawing in twips (one pixel = one twip).
QFont fonteEmTwips(const Fonte& f);
// The size in twips of rich text laid out at a width in twips.
QSizeF medeTextoRico(const QString& html, const Fonte& f, double largura);

struct Comando {
    enum Tipo : quint8 { Texto, Linha, Caixa, Imagem };
    Tipo tipo = Texto;
    QRectF rect;             // twips from the page's top-left corner
    QString texto;
    qint32 fonte = -1;       // index into the document's fonts
    QRgb cor = 0xff000000;
    QRgb fundo = 0;          // alpha 0: none
    qint32 alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    bool quebra = false;     // word wrap
    bool borda = false;
    double espessura = 15;   // twips
    qint32 imagem = -1;      // index into the document's pictures
    QVariant valor;          // a field's value before formatting (numbers go to spreadsheets as numbers)
    bool tardio = false;     // the text holds the page-count mark, filled in when drawn
    bool rico = false;       // texto is rich text (HTML subset); exports that write text use its plain text
    QString ligacao;         // hyperlink target of a field
};

struct Pagina {
    std::vector<Comando> comandos;
};

// The single-line texts of a report laid out once for one paint device: an export or a print
// draws the same captions, dates, names and amounts on thousands of pages, and drawing them as
// ready glyph runs spares the text layout each time. They are placed exactly where
// QPainter::drawText(rect, flags, text) places them. The cache holds a bounded number of texts.
class TextosDesenhados {
public:
    TextosDesenhados();
    ~TextosDesenhados();
    TextosDesenhados(const TextosDesenhados&) = delete;
    TextosDesenhados& operator=(const TextosDesenhados&) = delete;

    // Draws the text as drawText(rect, flags, texto) would, with the painter's font (of index
    // fonte in its document); false when the text is not a plain single line (then nothing
    // is drawn and the caller draws it the usual way).
    bool desenha(QPainter& p, int fonte, const QRectF& rect, int flags, const QString& texto);

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// Mark in a text for the page count, which is known only once every page exists.
inline QString marcaTotalPaginas() { return QStringLiteral("\u0001TP\u0001"); }
// The same for the pages of one count of a document (a group numbered on its own pages).
inline QString marcaTotalPaginas(int contagem)
{
    return contagem < 0 ? marcaTotalPaginas() : QStringLiteral("\u0001TP%1\u0001").arg(contagem);
}

class Documento {
public:
    Documento(double largura, double altura, const QString& titulo);
    ~Documento();
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;

    double largura() const { return m_largura; }   // twips
    double altura() const { return m_altura; }
    QString titulo() const { return m_titulo; }
    int paginas() const { return static_cast<int>(m_posicoes.size()); }
    // The run that makes the pages has ended well: the page count is final.
    bool completo() const { return m_completo; }
    // Bytes of the spool file (the pages as stored).
    qint64 bytesGuardados() const;

    // A page (0-based) read back from the spool; an empty page when out of range.
    Pagina pagina(int indice) const;
    // The text of a command as drawn (page count filled in; rich text as plain text).
    QString textoFinal(const Comando& c) const;

    // Draws a page on a painter whose coordinates are twips. A cache of texts (see
    // TextosDesenhados), kept for one device over many pages, spares laying out again the
    // same text in the same font.
    void desenha(QPainter& p, int indice, TextosDesenhados* textos = nullptr) const;
    void desenha(QPainter& p, const Pagina& pagina, TextosDesenhados* textos = nullptr) const;
    // Draws a page scaled into a device of the given resolution (dots per inch).
    void desenhaNaResolucao(QPainter& p, int indice, double dpi) const;

    // Building (the engine).
    bool acrescenta(const Pagina& pagina);
    // Page counts of their own (a group numbered on its own pages): a new count, and one more
    // page in it.
    int novaContagem();
    void contaPagina(int contagem);
    int paginasContagem(int contagem) const;
    void defineCompleto() { m_completo = true; }
    // Drops every page and removes the spool file (a cancelled or failed run).
    void descarta();
    int indiceFonte(const Fonte& f);
    int indiceImagem(const QImage& img, qint64 chave);
    const Fonte& fonte(int indice) const { return m_fontes.at(indice); }
    const QImage& imagem(int indice) const { return m_imagens.at(indice); }
    int totalFontes() const { return static_cast<int>(m_fontes.size()); }
    int totalImagens() const { return static_cast<int>(m_imagens.size()); }
    // Some page holds rich text.
    bool temTextoRico() const { return m_temRico; }

    // The font of an index in twips (fonteEmTwips), made once per document.
    const QFont& fonteQt(int indice) const;
    // The width in twips of a text on one line in a font of the document, as the painter and the
    // PDF writer lay it out.
    double larguraTexto(int fonte, const QString& texto) const;
    // larguraTexto(fonte, " "), measured once per font.
    double larguraEspaco(int fonte) const;
    // Whether a text on one line fits a width in a font of the document: measured only when the
    // advances of its characters come near that width. Without a graphical application (no fonts
    // to measure with) every text counts as fitting.
    bool cabe(int fonte, const QString& texto, double largura) const;

private:
    void desenhaRico(QPainter& p, const Comando& c) const;

    double m_largura;
    double m_altura;
    QString m_titulo;
    std::unique_ptr<QTemporaryFile> m_spool;
    std::vector<qint64> m_posicoes;
    std::vector<Fonte> m_fontes;
    mutable std::vector<std::unique_ptr<QFont>> m_fontesQt;   // fonteEmTwips of each font, made once
    struct Medidas;
    mutable std::vector<std::unique_ptr<Medidas>> m_medidas;  // the metrics of each font, made on first use
    const Medidas& medidas(int indice) const;
    bool m_completo = false;
    bool m_temRico = false;
    qint64 m_fimSpool = 0;
    std::vector<QImage> m_imagens;
    std::vector<qint64> m_chavesImagens;
    std::vector<int> m_contagens;
    mutable int m_ultimaLida = -1;
    mutable Pagina m_ultima;
};

} // namespace Relatorios
