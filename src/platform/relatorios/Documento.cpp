#include "platform/relatorios/Documento.h"

#include <QDataStream>
#include <QDir>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QTemporaryFile>
#include <QTextDocument>

namespace Relatorios {

QFont fonteEmTwips(const Fonte& f)
{
    QFont q(f.familia.isEmpty() ? QStringLiteral("Arial") : f.familia);
    q.setPixelSize(qMax(1, qRound(f.tamanho * 20)));
    q.setBold(f.negrito);
    q.setItalic(f.italico);
    q.setUnderline(f.sublinhado);
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

namespace {

// A paint device of 1440 dots per inch: rich text laid out on it measures in twips, with
// point sizes in their true size.
QPaintDevice* dispositivoTwips()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(qRound(1440 / 0.0254));
        i.setDotsPerMeterY(qRound(1440 / 0.0254));
        return i;
    }();
    return &img;
}

// Rich text of a layout or a field loads nothing from outside (no pictures by path or address).
class TextoRico : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

QDataStream& operator<<(QDataStream& s, const Comando& c)
{
    s << quint8(c.tipo) << c.rect << c.texto << c.fonte << c.cor << c.fundo << c.alinhamento << c.quebra << c.borda
      << c.espessura << c.imagem << c.valor << c.tardio << c.ligacao << c.rico;
    return s;
}

QDataStream& operator>>(QDataStream& s, Comando& c)
{
    quint8 tipo = 0;
    s >> tipo >> c.rect >> c.texto >> c.fonte >> c.cor >> c.fundo >> c.alinhamento >> c.quebra >> c.borda
        >> c.espessura >> c.imagem >> c.valor >> c.tardio >> c.ligacao >> c.rico;
    c.tipo = static_cast<Comando::Tipo>(tipo);
    return s;
}

} // namespace

Documento::Documento(double largura, double altura, const QString& titulo)
    : m_largura(largura), m_altura(altura), m_titulo(titulo),
      m_spool(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/ovintra-paginas-XXXXXX")))
{
    m_spool->open();
}

Documento::~Documento() = default;

bool Documento::acrescenta(const Pagina& pagina)
{
    if (!m_spool->isOpen() || !m_spool->seek(m_spool->size()))
        return false;
    const qint64 pos = m_spool->pos();
    QDataStream s(m_spool.get());
    s.setVersion(QDataStream::Qt_6_4);
    s << quint32(pagina.comandos.size());
    for (const auto& c : pagina.comandos)
        s << c;
    if (s.status() != QDataStream::Ok)
        return false;
    m_posicoes.push_back(pos);
    return true;
}

Pagina Documento::pagina(int indice) const
{
    if (indice < 0 || indice >= paginas())
        return {};
    if (indice == m_ultimaLida)
        return m_ultima;
    Pagina p;
    m_spool->seek(m_posicoes[indice]);
    QDataStream s(m_spool.get());
    s.setVersion(QDataStream::Qt_6_4);
    quint32 n = 0;
    s >> n;
    p.comandos.resize(n);
    for (auto& c : p.comandos)
        s >> c;
    m_ultimaLida = indice;
    m_ultima = p;
    return p;
}

int Documento::indiceFonte(const Fonte& f)
{
    for (size_t i = 0; i < m_fontes.size(); ++i)
        if (m_fontes[i] == f)
            return static_cast<int>(i);
    m_fontes.push_back(f);
    return static_cast<int>(m_fontes.size() - 1);
}

int Documento::indiceImagem(const QImage& img, qint64 chave)
{
    for (size_t i = 0; i < m_chavesImagens.size(); ++i)
        if (m_chavesImagens[i] == chave)
            return static_cast<int>(i);
    m_imagens.push_back(img);
    m_chavesImagens.push_back(chave);
    return static_cast<int>(m_imagens.size() - 1);
}

QString Documento::textoFinal(const Comando& c) const
{
    if (c.rico) {
        TextoRico d;
        d.setHtml(c.texto);
        return d.toPlainText();
    }
    if (!c.tardio)
        return c.texto;
    QString t = c.texto;
    return t.replace(marcaTotalPaginas(), QString::number(paginas()));
}

QSizeF medeTextoRico(const QString& html, const Fonte& f, double largura)
{
    TextoRico d;
    d.documentLayout()->setPaintDevice(dispositivoTwips());
    d.setDefaultFont(fonteEmTwips(f));
    d.setDocumentMargin(0);
    d.setHtml(html);
    d.setTextWidth(largura);
    return d.size();
}

void Documento::desenhaRico(QPainter& p, const Comando& c) const
{
    TextoRico d;
    d.documentLayout()->setPaintDevice(dispositivoTwips());
    d.setDefaultFont(c.fonte >= 0 ? fonteEmTwips(m_fontes[c.fonte]) : fonteEmTwips(Fonte{}));
    d.setDocumentMargin(0);
    d.setHtml(c.texto);
    d.setTextWidth(c.rect.width());
    p.save();
    p.translate(c.rect.topLeft());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, QColor::fromRgba(c.cor));
    ctx.clip = QRectF(0, 0, c.rect.width(), c.rect.height());
    p.setClipRect(ctx.clip);
    d.documentLayout()->draw(&p, ctx);
    p.restore();
}

void Documento::desenha(QPainter& p, int indice) const
{
    desenha(p, pagina(indice));
}

void Documento::desenha(QPainter& p, const Pagina& pagina) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Comando& c : pagina.comandos) {
        switch (c.tipo) {
        case Comando::Texto: {
            if (qAlpha(c.fundo) != 0)
                p.fillRect(c.rect, QColor::fromRgba(c.fundo));
            if (c.borda) {
                p.setPen(QPen(Qt::black, c.espessura));
                p.setBrush(Qt::NoBrush);
                p.drawRect(c.rect);
            }
            if (c.rico) {
                desenhaRico(p, c);
                break;
            }
            p.setFont(c.fonte >= 0 ? fonteEmTwips(m_fontes[c.fonte]) : fonteEmTwips(Fonte{}));
            p.setPen(QColor::fromRgba(c.cor));
            int flags = c.alinhamento;
            if (c.quebra)
                flags |= Qt::TextWordWrap;
            p.drawText(c.rect, flags, textoFinal(c));
            break;
        }
        case Comando::Linha:
            p.setPen(QPen(QColor::fromRgba(c.cor), c.espessura));
            p.drawLine(c.rect.topLeft(), c.rect.bottomRight());
            break;
        case Comando::Caixa:
            p.setPen(c.espessura > 0 ? QPen(QColor::fromRgba(c.cor), c.espessura) : QPen(Qt::NoPen));
            p.setBrush(qAlpha(c.fundo) != 0 ? QBrush(QColor::fromRgba(c.fundo)) : QBrush(Qt::NoBrush));
            p.drawRect(c.rect);
            break;
        case Comando::Imagem:
            if (c.imagem >= 0 && c.imagem < static_cast<int>(m_imagens.size()))
                p.drawImage(c.rect, m_imagens[c.imagem]);
            break;
        }
    }
    p.restore();
}

void Documento::desenhaNaResolucao(QPainter& p, int indice, double dpi) const
{
    p.save();
    p.scale(dpi / 1440.0, dpi / 1440.0);
    desenha(p, indice);
    p.restore();
}

} // namespace Relatorios
