#include "windows/Controlos.h"

#include "base/Dinheiro.h"
#include "platform/CaixasNumero.h"
#include "platform/TeclaDecimal.h"

#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QDoubleSpinBox>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QToolTip>

#include <cmath>

namespace Controlos {

QLabel* rotulo(const QString& texto, QWidget* pai, const QString& nome)
{
    auto* l = new QLabel(texto, pai);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

QLineEdit* caixa(const QString& nome, QWidget* pai, int largura)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

QToolButton* botaoProcura(const QString& nome, QWidget* pai)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* caixaNumero(const QString& nome, QWidget* pai, int largura)
{
    QLineEdit* e = caixa(nome, pai, largura);
    e->setAlignment(Qt::AlignRight);
    return e;
}

const char* const kPropriedadeDinheiro = "ovDinheiro";
const char* const kPropriedadeMaiorTexto = "ovMaiorTexto";

QString textoDinheiro(double valor, int casas)
{
    return Dinheiro::texto(valor, casas);
}

void mostraInteiro(QLineEdit* e, const QString& texto)
{
    static const char* const kFonteBase = "ovFonteBase";
    if (!e->property(kFonteBase).isValid())
        e->setProperty(kFonteBase, e->font());
    QFont f = e->property(kFonteBase).value<QFont>();
    e->setText(texto);
    // The room for text inside the frame and the box's margins.
    QStyleOptionFrame o;
    o.initFrom(e);
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    const int largura = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).marginsRemoved(e->textMargins()).width() - 2 * 2;
    const double base = f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF();
    for (double tamanho = base; tamanho > 4; tamanho -= 0.5) {
        f.setPointSizeF(tamanho);
        if (QFontMetrics(f).horizontalAdvance(texto) <= largura)
            break;
    }
    e->setFont(f);
}

QString textoMaiorValor(int casas)
{
    return Dinheiro::texto(-Dinheiro::kMaiorValor, casas);
}

QString textoMaiorPercentagem(int casas)
{
    return Dinheiro::texto(100, casas);
}

QString textoMaiorCodigo()
{
    return QStringLiteral("999999999");
}

namespace {

// The box never narrower than its largest text.
void ajustaAoMaior(QLineEdit* e, const QString& maior)
{
    e->setAlignment(Qt::AlignRight);
    e->setProperty(kPropriedadeMaiorTexto, maior);
    // What the style takes around the text: the frame, and the box's own margin of 2 px a side.
    QStyleOptionFrame o;
    o.initFrom(e);
    o.rect = QRect(0, 0, 1000, 24);
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    const int volta = 1000 - e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).width();
    const QMargins m = e->textMargins();
    const int largura = e->fontMetrics().horizontalAdvance(maior) + 2 * 2 + volta + m.left() + m.right() + 2;
    e->setMinimumWidth(std::max(e->minimumWidth(), largura));
    if (e->maximumWidth() < largura)
        e->setMaximumWidth(largura);
}

} // namespace

void fazCaixaNumero(QLineEdit* e, const QString& maior)
{
    // A box of a figure with decimals (an amount, a price, a quantity, a rate) declared by its
    // largest text takes the figures up to it, of either sign when it is negative; a box of a code
    // or a count keeps its own validator. A percentage's box may show its sign after the figure.
    if (const std::optional<CaixasNumero::Formato> f = CaixasNumero::formatoDe(e)) {
        ajustaAoMaior(e, maior);
        return;   // a number box already: its width follows its font
    }
    const QString sufixo = maior.endsWith(QLatin1Char('%')) ? QStringLiteral("%") : QString();
    const QString figura = maior.chopped(sufixo.size());
    const qsizetype virgula = figura.indexOf(QLatin1Char(','));
    const Dinheiro::NumeroLido n = Dinheiro::leTecleado(figura);
    if (virgula < 0 || n.leitura != Dinheiro::Leitura::Numero) {
        ajustaAoMaior(e, maior);
        return;
    }
    CaixasNumero::Formato f;
    f.casas = int(figura.size() - virgula - 1);
    f.maximo = std::fabs(n.valor);
    f.minimo = n.valor < 0 ? n.valor : 0;
    f.sufixo = sufixo;
    fazCaixaNumero(e, f);
}

void fazCaixaNumero(QLineEdit* e, const CaixasNumero::Formato& f)
{
    CaixasNumero::fazCaixa(e, f);
    ajustaAoMaior(e, CaixasNumero::maiorTexto(f));
}

CaixasNumero::Formato formatoValor(int casas)
{
    return formatoIntervalo(-Dinheiro::kMaiorValor, Dinheiro::kMaiorValor, casas);
}

CaixasNumero::Formato formatoIntervalo(double minimo, double maximo, int casas)
{
    CaixasNumero::Formato f;
    f.casas = casas;
    f.minimo = minimo;
    f.maximo = maximo;
    return f;
}

CaixasNumero::Formato formatoPositivo(double maximo, int casas, const QString& sufixo)
{
    CaixasNumero::Formato f = formatoIntervalo(0, maximo, casas);
    f.sufixo = sufixo;
    return f;
}

CaixasNumero::Formato formatoPercentagem(double maximo, int casas, const QString& sufixo)
{
    return formatoPositivo(maximo, casas, sufixo);
}

void fazCaixaDinheiro(QLineEdit* e, int casas)
{
    fazCaixaDinheiro(e, formatoValor(casas));
}

void fazCaixaDinheiro(QLineEdit* e, const CaixasNumero::Formato& f)
{
    // As wide as the largest amount its field holds, whatever less the box takes: a figure stored
    // before shows whole.
    e->setProperty(kPropriedadeDinheiro, true);
    CaixasNumero::fazCaixa(e, f);
    ajustaAoMaior(e, textoMaiorValor(f.casas));
}

CaixaValor::CaixaValor(QWidget* pai)
    : QDoubleSpinBox(pai)
{
    setAlignment(Qt::AlignRight);
    setProperty(CaixasNumero::kPropriedadeCaixaValor, true);
    Teclas::seguraRecusas(this);
    CaixasNumero::avisaRecusas(lineEdit(), [this] { return m_recusa; });
}

CaixasNumero::Formato CaixaValor::formato() const
{
    return formatoIntervalo(minimum(), maximum(), decimals());
}

QString CaixaValor::textFromValue(double valor) const
{
    return Dinheiro::texto(valor, decimals());
}

double CaixaValor::valueFromText(const QString& texto) const
{
    return CaixasNumero::le(texto, formato(), Teclas::virgulaDePonto(lineEdit())).valor;
}

QValidator::State CaixaValor::validate(QString& texto, int& posicao) const
{
    Q_UNUSED(posicao);
    // The one rule of typed numbers, by the box's decimals and range. Empty, it holds 0 as every
    // number box does (at once, and shown once left), not the value it had before; a box whose
    // range leaves 0 out shows no value yet.
    const CaixasNumero::Leitura l = CaixasNumero::le(texto, formato(), Teclas::virgulaDePonto(lineEdit()));
    switch (l.estado) {
    case CaixasNumero::Estado::Numero:
        return QValidator::Acceptable;
    case CaixasNumero::Estado::Vazia:
        return minimum() <= 0 && maximum() >= 0 ? QValidator::Acceptable : QValidator::Intermediate;
    case CaixasNumero::Estado::PorAcabar:
        return QValidator::Intermediate;
    case CaixasNumero::Estado::Recusada:
        break;
    }
    m_recusa = l.mensagem;
    return QValidator::Invalid;
}

void CaixaValor::focusOutEvent(QFocusEvent* evento)
{
    const CaixasNumero::Leitura l = CaixasNumero::le(lineEdit()->text(), formato(), Teclas::virgulaDePonto(lineEdit()));
    if (l.estado != CaixasNumero::Estado::PorAcabar) {
        QDoubleSpinBox::focusOutEvent(evento);
        return;
    }
    // Left half typed: the text stays as typed, told beside the box, and the window's save
    // refuses it; the box does not put its last value back.
    static_cast<QObject*>(lineEdit())->event(evento);
    QWidget::focusOutEvent(evento);
    lineEdit()->setProperty(CaixasNumero::kPropriedadeRecusa, l.mensagem);
    if (isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), l.mensagem, this);
}

void fazCaixaDinheiro(CaixaValor* s, int casas)
{
    s->setDecimals(casas);
    s->setProperty(kPropriedadeDinheiro, true);
    // What the style takes around the text: the frame and the arrows, when the box has them.
    QStyleOptionSpinBox o;
    o.initFrom(s);
    o.rect = QRect(0, 0, 1000, 24);
    o.buttonSymbols = s->buttonSymbols();
    o.frame = s->hasFrame();
    o.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (s->buttonSymbols() != QAbstractSpinBox::NoButtons)
        o.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const int volta = 1000 - s->style()->subControlRect(QStyle::CC_SpinBox, &o, QStyle::SC_SpinBoxEditField, s).width();
    // Its text box adds its own margin of 2 px a side and, framed or not, the frame's width.
    const int largura = s->fontMetrics().horizontalAdvance(textoMaiorValor(casas)) + 2 * 2 + volta + 2 * 2 + 2;
    s->setMinimumWidth(std::max(s->minimumWidth(), largura));
    if (s->maximumWidth() < largura)
        s->setMaximumWidth(largura);
}

QLineEdit* caixaDinheiro(const QString& nome, QWidget* pai, int casas)
{
    QLineEdit* e = caixa(nome, pai);
    fazCaixaDinheiro(e, casas);
    return e;
}

QComboBox* lista(const QString& nome, QWidget* pai, int minimo)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(minimo);
    return c;
}

QComboBox* listaSimples(const QString& nome, QWidget* pai, bool editavel)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(editavel);
    return c;
}

qint64 codigoDe(const QComboBox* c)
{
    return c->currentIndex() < 0 ? 0 : c->currentData().toLongLong();
}

void escolheCodigo(QComboBox* c, qint64 codigo)
{
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toLongLong() == codigo) {
            c->setCurrentIndex(i);
            return;
        }
}

void refazLista(QComboBox* c, const Movimentos::Lista& l)
{
    const qint64 anterior = codigoDe(c);
    const QSignalBlocker b(c);
    c->clear();
    for (const Movimentos::EntradaLista& e : l)
        c->addItem(e.texto, e.codigo);
    c->setCurrentIndex(Movimentos::indiceSeleccao(l, anterior));
}

std::optional<double> numeroDe(const QLineEdit* e)
{
    return CaixasNumero::numero(e);
}

bool numerosProntos(QWidget* janela)
{
    return CaixasNumero::confirmaCaixas(janela);
}

void mostraNumero(QLineEdit* e, double valor)
{
    const std::optional<CaixasNumero::Formato> f = CaixasNumero::formatoDe(e);
    e->setText(f ? CaixasNumero::texto(valor, *f) : Dinheiro::textoGeral(valor));
}

QString textoNumero(double valor, int casas)
{
    return Dinheiro::texto(valor, casas);
}

} // namespace Controlos
