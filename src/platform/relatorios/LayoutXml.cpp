/*
 * Turns the XML text of a report layout into a Relatorio, or into an error text and no report. A
 * layout passes a size limit, then one forward pass of a stream reader that fills the report, then
 * validaRelatorio on the finished whole. Leitor keeps the reader position, the first error and the
 * control count, and its methods descend with the elements: report, section or group, control.
 * Unknown elements refuse the layout, while a missing or unreadable attribute mostly falls back to
 * a default. caminhoLayout only builds the path of a layout file from a stored name.
 */
#include "platform/relatorios/LayoutXml.h"

#include "platform/relatorios/CodigosBarras.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace Relatorios::LayoutXml {

namespace {

// The reading methods are entered with the reader on the start tag of their element and, unless an
// error stops them, leave it on the matching end tag. Attributes belong to the current start tag,
// so they are read before the reader moves on to the children.
class Leitor {
public:
    explicit Leitor(const QByteArray& xml) : m_x(xml) {}

    std::optional<Relatorio> le(QString* erro)
    {
        Relatorio r;
        bool raiz = false;
        while (!m_x.atEnd() && m_erro.isEmpty()) {
            const auto t = m_x.readNext();
            // A DTD can only stand before the root element, so it is met here before any of the
            // report is read.
            if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
                falha(QStringLiteral("o formato não pode conter declarações de tipo"));
                break;
            }
            if (t == QXmlStreamReader::StartElement) {
                if (m_x.name() != QLatin1String("relatorio")) {
                    falha(QStringLiteral("o elemento principal deve ser <relatorio>"));
                    break;
                }
                raiz = true;
                leRelatorio(r);
            }
        }
        // A syntax error makes readNextStartElement answer false, which ends the nested loops as
        // an end tag would, so it is picked up here. An error already set by falha takes
        // precedence.
        if (m_x.hasError() && m_erro.isEmpty())
            m_erro = m_x.errorString() + QStringLiteral(" (linha %1)").arg(m_x.lineNumber());
        if (!raiz && m_erro.isEmpty())
            m_erro = QStringLiteral("formato vazio");
        if (!m_erro.isEmpty()) {
            if (erro)
                *erro = m_erro;
            return std::nullopt;
        }
        return r;
    }

private:
    // Keeps the first error only. The loops stop once m_erro is set, and the line number is where
    // the reader stands at that moment.
    void falha(const QString& m)
    {
        if (m_erro.isEmpty())
            m_erro = m + QStringLiteral(" (linha %1)").arg(m_x.lineNumber());
    }

    // The default stands in for a missing attribute only: one that is present but empty gives an
    // empty text.
    QString attr(const char* nome, const QString& defeito = {}) const
    {
        const auto a = m_x.attributes();
        return a.hasAttribute(QLatin1String(nome)) ? a.value(QLatin1String(nome)).toString() : defeito;
    }
    double num(const char* nome, double defeito = 0) const
    {
        bool ok = false;
        const double v = attr(nome).toDouble(&ok);
        return ok ? v : defeito;
    }
    // The default holds only for a missing or blank attribute; words other than these three are
    // false, even where the default is true.
    bool sim(const char* nome, bool defeito = false) const
    {
        const QString v = attr(nome).trimmed().toLower();
        if (v.isEmpty())
            return defeito;
        return v == QLatin1String("1") || v == QLatin1String("sim") || v == QLatin1String("true");
    }
    // A missing attribute gives an invalid QColor, which leControlo tests for so that a control
    // keeps its default cor.
    QColor cor(const char* nome) const
    {
        const QString v = attr(nome);
        return v.isEmpty() ? QColor() : QColor(v);
    }

    void leRelatorio(Relatorio& r)
    {
        r.nome = attr("nome");
        r.paisagem = attr("orientacao").toLower() == QLatin1String("paisagem");
        r.larguraPapel = num("largura", r.larguraPapel);
        r.alturaPapel = num("altura", r.alturaPapel);
        r.margemEsquerda = num("margemEsquerda", r.margemEsquerda);
        r.margemDireita = num("margemDireita", r.margemDireita);
        r.margemTopo = num("margemTopo", r.margemTopo);
        r.margemFundo = num("margemFundo", r.margemFundo);
        while (m_erro.isEmpty() && m_x.readNextStartElement()) {
            const auto n = m_x.name();
            if (n == QLatin1String("dados")) {
                leDados(r);
            } else if (n == QLatin1String("seccao")) {
                const QString tipo = attr("tipo");
                // The sections already exist in the report and are filled in place, so a type
                // given twice adds its controls to the same section.
                Seccao* s = nullptr;
                if (tipo == QLatin1String("CabecalhoRelatorio"))
                    s = &r.cabecalhoRelatorio;
                else if (tipo == QLatin1String("CabecalhoPagina"))
                    s = &r.cabecalhoPagina;
                else if (tipo == QLatin1String("Detalhe"))
                    s = &r.detalhe;
                else if (tipo == QLatin1String("RodapePagina"))
                    s = &r.rodapePagina;
                else if (tipo == QLatin1String("RodapeRelatorio"))
                    s = &r.rodapeRelatorio;
                if (!s) {
                    falha(QStringLiteral("tipo de secção desconhecido: ") + tipo);
                    return;
                }
                leSeccao(*s);
            } else if (n == QLatin1String("grupo")) {
                // Tested before adding, so kMaxGrupos groups are accepted and the next is refused.
                // The default name uses the count before adding: an unnamed first group is Group1.
                if (int(r.grupos.size()) >= kMaxGrupos) {
                    falha(QString::fromUtf8("o formato tem mais de %1 grupos").arg(kMaxGrupos));
                    return;
                }
                Grupo& g = r.adicionaGrupo(attr("nome", QStringLiteral("Group%1").arg(r.grupos.size() + 1)),
                                           attr("quebra"));
                g.paginasProprias = attr("paginas") == QLatin1String("grupo");
                while (m_erro.isEmpty() && m_x.readNextStartElement()) {
                    if (m_x.name() == QLatin1String("cabecalho"))
                        leSeccao(g.cabecalho);
                    else if (m_x.name() == QLatin1String("rodape"))
                        leSeccao(g.rodape);
                    else
                        falha(QStringLiteral("elemento desconhecido: ") + m_x.name().toString());
                }
            } else {
                falha(QStringLiteral("elemento desconhecido: ") + n.toString());
            }
        }
    }

    void leDados(Relatorio& r)
    {
        while (m_erro.isEmpty() && m_x.readNextStartElement()) {
            if (m_x.name() == QLatin1String("sql")) {
                // readElementText leaves the reader on the end tag of sql. The statement is
                // checked at once, so one that sqlSomenteLeitura turns down stops the reading with
                // its reason.
                r.sql = m_x.readElementText().trimmed();
                QString motivo;
                if (!sqlSomenteLeitura(r.sql, &motivo))
                    falha(QStringLiteral("instrução recusada: ") + motivo);
            } else if (m_x.name() == QLatin1String("parametro")) {
                r.parametros.push_back({attr("nome"), attr("tipo", QStringLiteral("texto"))});
                // Needed to reach the end tag of parametro: otherwise the next
                // readNextStartElement would meet that tag, answer false and end the loop before
                // the rest of dados.
                m_x.skipCurrentElement();
            } else {
                falha(QStringLiteral("elemento desconhecido: ") + m_x.name().toString());
            }
        }
    }

    void leSeccao(Seccao& s)
    {
        const QString nome = attr("nome");
        if (!nome.isEmpty())
            s.nome = nome;
        s.altura = num("altura", s.altura);
        // A section is visible and may grow unless told otherwise; for a control, crescer defaults
        // to false.
        s.visivel = sim("visivel", true);
        s.manterJunto = sim("manterJunto");
        s.podeCrescer = sim("crescer", true);
        s.fundo = cor("fundo");
        const QString np = attr("novaPagina").toLower();
        s.novaPagina = np == QLatin1String("antes")    ? NovaPagina::Antes
            : np == QLatin1String("depois")            ? NovaPagina::Depois
            : np == QLatin1String("ambas")             ? NovaPagina::AntesEDepois
                                                       : NovaPagina::Nenhuma;
        while (m_erro.isEmpty() && m_x.readNextStartElement())
            leControlo(s);
    }

    // The element name sets the type; the common attributes are then read alike for whatever type
    // it is. An unknown symbology or script call refuses the layout. The last loop finds no child
    // in a valid control and so moves the reader to its end tag, where leSeccao goes on.
    void leControlo(Seccao& s)
    {
        const auto n = m_x.name();
        Controlo c;
        if (n == QLatin1String("rotulo"))
            c.tipo = TipoControlo::Rotulo;
        else if (n == QLatin1String("campo"))
            c.tipo = TipoControlo::Campo;
        else if (n == QLatin1String("linha"))
            c.tipo = TipoControlo::Linha;
        else if (n == QLatin1String("caixa"))
            c.tipo = TipoControlo::Caixa;
        else if (n == QLatin1String("imagem"))
            c.tipo = TipoControlo::Imagem;
        else if (n == QLatin1String("textoRico"))
            c.tipo = TipoControlo::TextoRico;
        else if (n == QLatin1String("codigoBarras")) {
            c.tipo = TipoControlo::CodigoBarras;
            c.simbologia = attr("simbologia");
            if (simbologiaDe(c.simbologia) == Simbologia::Nenhuma) {
                falha(QStringLiteral("simbologia desconhecida: ") + c.simbologia);
                return;
            }
            c.legivel = sim("legivel", true);
        }
        else if (n == QLatin1String("pagina")) {
            const QString t = attr("tipo").toLower();
            c.tipo = t == QLatin1String("total") ? TipoControlo::TotalPaginas
                : t == QLatin1String("de")       ? TipoControlo::PaginaDe
                                                 : TipoControlo::NumeroPagina;
        } else {
            falha(QStringLiteral("elemento desconhecido: ") + n.toString());
            return;
        }
        // n is a view into the reader's data, so it is used here, before the reader moves. The
        // number counts the controls already in the section: a rotulo in third place becomes
        // "rotulo3".
        c.nome = attr("nome", QStringLiteral("%1%2").arg(n.toString()).arg(s.controlos.size() + 1));
        c.rect = QRectF(num("x"), num("y"), num("largura"), num("altura"));
        c.texto = attr("texto");
        c.campo = attr("campo");
        c.formato = attr("formato");
        c.visivel = sim("visivel", true);
        c.fonte = attr("fonte", c.fonte);
        c.tamanho = num("tamanho", c.tamanho);
        c.negrito = sim("negrito");
        c.italico = sim("italico");
        c.sublinhado = sim("sublinhado");
        if (const QColor k = cor("cor"); k.isValid())
            c.cor = k;
        c.fundo = cor("fundo");
        c.quebraLinhas = sim("quebra");
        c.podeCrescer = sim("crescer");
        c.borda = sim("borda");
        c.espessura = num("espessura", c.espessura);
        // Folders are dropped: "logos/topo.png" leaves "topo.png".
        c.imagem = QFileInfo(attr("ficheiro")).fileName();
        c.ligacao = attr("ligacao");
        const QString al = attr("alinhamento").toLower();
        Qt::Alignment h = Qt::AlignLeft;
        if (al == QLatin1String("centro"))
            h = Qt::AlignHCenter;
        else if (al == QLatin1String("direita"))
            h = Qt::AlignRight;
        else if (al == QLatin1String("justificado"))
            h = Qt::AlignJustify;
        const QString ve = attr("vertical").toLower();
        Qt::Alignment v = ve == QLatin1String("topo") ? Qt::AlignTop
            : ve == QLatin1String("fundo")            ? Qt::AlignBottom
                                                      : Qt::AlignVCenter;
        c.alinhamento = h | v;
        const QString sc = attr("script");
        // The call names match by exact case. Without script, chave and posicao are not read; a
        // posicao that is no whole number leaves the default.
        if (!sc.isEmpty()) {
            if (sc == QLatin1String("Campo"))
                c.script = ChamadaScript::Campo;
            else if (sc == QLatin1String("CampoC"))
                c.script = ChamadaScript::CampoC;
            else if (sc == QLatin1String("CampoX"))
                c.script = ChamadaScript::CampoX;
            else if (sc == QLatin1String("CampoOL"))
                c.script = ChamadaScript::CampoOL;
            else {
                falha(QStringLiteral("chamada desconhecida do objecto VBCode: ") + sc);
                return;
            }
            c.chave = attr("chave");
            bool okPosicao = false;
            const int posicao = attr("posicao").toInt(&okPosicao);
            if (okPosicao)
                c.posicao = posicao;
        }
        const QString rs = attr("resumo").toLower();
        // An unknown word still makes a summary: Soma is the fall-back, as Relatorio is for
        // ambito. Without resumo, ambito and grupo are ignored.
        if (!rs.isEmpty()) {
            c.resumo = rs == QLatin1String("contagem") ? Resumo::Contagem
                : rs == QLatin1String("media")         ? Resumo::Media
                : rs == QLatin1String("minimo")        ? Resumo::Minimo
                : rs == QLatin1String("maximo")        ? Resumo::Maximo
                                                       : Resumo::Soma;
            const QString am = attr("ambito").toLower();
            c.ambito = am == QLatin1String("grupo") ? AmbitoResumo::Grupo
                : am == QLatin1String("pagina")     ? AmbitoResumo::Pagina
                                                    : AmbitoResumo::Relatorio;
            c.grupoResumo = attr("grupo");
        }
        s.controlos.push_back(std::move(c));
        // Counted over all sections of the layout. kMaxControlos controls pass; the next one is
        // already stored when refused, but le then gives no report.
        if (++m_controlos > kMaxControlos) {
            falha(QString::fromUtf8("o formato tem mais de %1 controlos").arg(kMaxControlos));
            return;
        }
        // Controls hold no children.
        while (m_erro.isEmpty() && m_x.readNextStartElement())
            falha(QStringLiteral("elemento desconhecido: ") + m_x.name().toString());
    }

    QXmlStreamReader m_x;
    QString m_erro;
    int m_controlos = 0;
};

} // namespace

namespace {

bool demasiadoGrande(qint64 bytes, QString* erro)
{
    if (bytes <= kMaxBytesLayout)
        return false;
    if (erro)
        *erro = QString::fromUtf8("o formato tem %1 bytes, mais do que os %2 permitidos").arg(bytes).arg(kMaxBytesLayout);
    return true;
}

} // namespace

std::optional<Relatorio> leTexto(const QByteArray& xml, QString* erro)
{
    if (demasiadoGrande(xml.size(), erro))
        return std::nullopt;
    auto r = Leitor(xml).le(erro);
    // A layout that parses can still be refused here, once the whole report is known.
    if (r && !validaRelatorio(*r, erro))
        return std::nullopt;
    return r;
}

std::optional<Relatorio> le(const QString& caminho, QString* erro)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = f.errorString();
        return std::nullopt;
    }
    if (demasiadoGrande(f.size(), erro))
        return std::nullopt;
    // Reading one byte past the limit makes leTexto refuse a file that turns out longer than its
    // reported size, instead of parsing a cut text.
    return leTexto(f.read(kMaxBytesLayout + 1), erro);
}

// Only the last part of the name is used, after either kind of slash: "C:\formatos\Mapa" gives
// pasta + "/Mapa.rpx". An ending .rpx in upper or lower case is kept as it is.
QString caminhoLayout(const QString& pasta, const QString& nome)
{
    // Names stored by older installations may carry Windows folders: keep the last part.
    QString base = QFileInfo(nome.trimmed().section(QLatin1Char('\\'), -1)).fileName();
    // A name that ends in a slash has an empty last part and gives an empty path, as "." and ".."
    // do.
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return {};
    if (!base.endsWith(QLatin1String(".rpx"), Qt::CaseInsensitive))
        base += QLatin1String(".rpx");
    return pasta + QLatin1Char('/') + base;
}

} // namespace Relatorios::LayoutXml
