// The pages of a report once it has run: each page is a short list of drawing commands in
// twips (text, line, box, picture). Pages are written to a temporary spool file as they are
// made, and read back one at a time, so that a report of thousands of pages keeps only one
// page in memory. The viewer, the printer and every export read the same pages.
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

// Mark in a text for the page count, which is known only once every page exists.
inline QString marcaTotalPaginas() { return QStringLiteral("\u0001TP\u0001"); }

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

    // A page (0-based) read back from the spool; an empty page when out of range.
    Pagina pagina(int indice) const;
    // The text of a command as drawn (page count filled in; rich text as plain text).
    QString textoFinal(const Comando& c) const;

    // Draws a page on a painter whose coordinates are twips.
    void desenha(QPainter& p, int indice) const;
    void desenha(QPainter& p, const Pagina& pagina) const;
    // Draws a page scaled into a device of the given resolution (dots per inch).
    void desenhaNaResolucao(QPainter& p, int indice, double dpi) const;

    // Building (the engine).
    bool acrescenta(const Pagina& pagina);
    int indiceFonte(const Fonte& f);
    int indiceImagem(const QImage& img, qint64 chave);
    const Fonte& fonte(int indice) const { return m_fontes.at(indice); }
    const QImage& imagem(int indice) const { return m_imagens.at(indice); }
    int totalFontes() const { return static_cast<int>(m_fontes.size()); }

private:
    void desenhaRico(QPainter& p, const Comando& c) const;

    double m_largura;
    double m_altura;
    QString m_titulo;
    std::unique_ptr<QTemporaryFile> m_spool;
    std::vector<qint64> m_posicoes;
    std::vector<Fonte> m_fontes;
    std::vector<QImage> m_imagens;
    std::vector<qint64> m_chavesImagens;
    mutable int m_ultimaLida = -1;
    mutable Pagina m_ultima;
};

} // namespace Relatorios
