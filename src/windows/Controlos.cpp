#include "windows/Controlos.h"

#include "base/Dinheiro.h"
#include "platform/CaixasNumero.h"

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

void fazCaixaNumero(QLineEdit* e, const QString& maior)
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
    // A box of a figure with decimals (an amount, a price, a quantity, a rate) reads what is typed
    // in it by the one rule of typed numbers; a box of a code or a count keeps its own validator.
    // A percentage's box may show its sign after the figure.
    const QString sufixo = maior.endsWith(QLatin1Char('%')) ? QStringLiteral("%") : QString();
    const QString figura = maior.chopped(sufixo.size());
    const qsizetype virgula = figura.indexOf(QLatin1Char(','));
    if (virgula >= 0 && Dinheiro::leTecleado(figura).leitura == Dinheiro::Leitura::Numero)
        CaixasNumero::fazCaixa(e, int(figura.size() - virgula - 1), sufixo);
}

void fazCaixaDinheiro(QLineEdit* e, int casas)
{
    e->setProperty(kPropriedadeDinheiro, true);
    fazCaixaNumero(e, textoMaiorValor(casas));
}

CaixaValor::CaixaValor(QWidget* pai)
    : QDoubleSpinBox(pai)
    , m_validador(new CaixasNumero::ValidadorNumero(this))
{
    setAlignment(Qt::AlignRight);
    CaixasNumero::avisaRecusas(lineEdit(), m_validador);
}

QString CaixaValor::textFromValue(double valor) const
{
    return Dinheiro::texto(valor, decimals());
}

double CaixaValor::valueFromText(const QString& texto) const
{
    return Dinheiro::numeroTecleado(texto, decimals()).value_or(0);
}

QValidator::State CaixaValor::validate(QString& texto, int& posicao) const
{
    // The one rule of typed numbers; a number out of the box's range is still being typed.
    const QValidator::State e = m_validador->validate(texto, posicao);
    if (e != QValidator::Acceptable)
        return e;
    const std::optional<double> n = Dinheiro::numeroTecleado(texto);
    if (!n || *n < minimum() || *n > maximum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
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

double numeroDe(const QLineEdit* e)
{
    // A percentage box may show its sign.
    return Dinheiro::numeroTecleado(QString(e->text()).remove(QLatin1Char('%'))).value_or(0);
}

QString textoNumero(double valor, int casas)
{
    return Dinheiro::texto(valor, casas);
}

} // namespace Controlos
