#include "platform/CaixasNumero.h"

#include "base/Prompt.h"
#include "platform/TeclaDecimal.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <QToolTip>

namespace CaixasNumero {

const char* const kPropriedadeRecusa = "ovRecusa";
const char* const kPropriedadeCaixaValor = "ovCaixaValor";

namespace {

QString semSufixo(const QString& texto, const QString& sufixo)
{
    const QString t = texto.trimmed();
    return !sufixo.isEmpty() && t.endsWith(sufixo) ? t.chopped(sufixo.size()) : texto;
}

bool casasCabem(double valor, int casas)
{
    return Dinheiro::ArredondaValor(valor, casas) == valor;
}

bool noIntervalo(double valor, const Formato& f)
{
    return valor >= f.minimo && valor <= f.maximo;
}

bool cabe(double valor, const Formato& f)
{
    return (f.arredonda || casasCabem(valor, f.casas)) && noIntervalo(Dinheiro::ArredondaValor(valor, f.casas), f);
}

QString mensagemCasas(const QString& texto, double valor, const Formato& f)
{
    if (f.casas <= 0)
        return QString::fromUtf8("\"%1\" não é um número inteiro: esta caixa não leva casas decimais. Escreva-o assim: %2.")
            .arg(texto.trimmed(), CaixasNumero::texto(valor, f));
    return QString::fromUtf8("\"%1\" tem mais casas decimais do que esta caixa leva (%2). Escreva-o assim: %3.")
        .arg(texto.trimmed())
        .arg(f.casas)
        .arg(CaixasNumero::texto(valor, f));
}

QString mensagemIntervalo(const QString& texto, const Formato& f)
{
    return QString::fromUtf8("\"%1\" está fora dos valores que esta caixa leva: de %2 a %3.")
        .arg(texto.trimmed(), CaixasNumero::texto(f.minimo, f), CaixasNumero::texto(f.maximo, f));
}

QString mensagemDuasLeituras(const QString& comPonto, double virgula, double ponto)
{
    return QString::fromUtf8("\"%1\" tanto pode ser %2 como %3. Escreva-o com a vírgula nas casas decimais, assim: %4.")
        .arg(comPonto.trimmed(), Dinheiro::textoGeral(ponto), Dinheiro::textoGeral(virgula), Dinheiro::formaEsperada());
}

// A box left (or Enter pressed) with a text that is no number it takes tells why beside it; the
// text stays as typed, so that the user mends it, and the box's save refuses it until then.
class FiltroIncompleto : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override
    {
        auto* e = qobject_cast<QLineEdit*>(objecto);
        if (!e)
            return false;
        const bool sai = evento->type() == QEvent::FocusOut;
        const bool enter = evento->type() == QEvent::KeyPress
                        && (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Return
                            || static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Enter);
        if ((sai || enter) && !e->isReadOnly()) {
            const QString m = mensagemDe(e);
            if (!m.isEmpty()) {
                e->setProperty(kPropriedadeRecusa, m);
                if (e->isVisible())
                    QToolTip::showText(e->mapToGlobal(QPoint(0, e->height())), m, e);
            }
        }
        return false;
    }
};

std::optional<Formato> formatoDeSpin(const QLineEdit* e)
{
    auto* s = qobject_cast<const QDoubleSpinBox*>(e->parentWidget());
    if (!s || !s->property(kPropriedadeCaixaValor).toBool())
        return std::nullopt;
    Formato f;
    f.casas = s->decimals();
    f.minimo = s->minimum();
    f.maximo = s->maximum();
    return f;
}

// Whether the window reads the box: shown, or on a page of it not in front.
bool aoAlcance(const QWidget* w, const QWidget* janela)
{
    for (const QWidget* p = w; p && p != janela; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget()))
            return false;
    return true;
}

// Brings the pages the box is on to the front.
void mostraPaginas(QWidget* w, QWidget* janela)
{
    QList<QWidget*> caminho;
    for (QWidget* p = w; p && p != janela; p = p->parentWidget())
        caminho.prepend(p);
    for (QWidget* p : caminho) {
        auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget());
        if (!pilha)
            continue;
        if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget()); abas && abas->indexOf(p) >= 0)
            abas->setCurrentWidget(p);
        else
            pilha->setCurrentWidget(p);
    }
}

// How the box reads its text. A text the program put there (a figure loaded from what is
// stored), which the user has not edited since, is that figure: it reads within what the stored
// number columns hold, whatever less the box takes from the user, so that a record saved with
// another change keeps it (a credit limit or a discount that the boxes of an earlier version, or
// a restored company, stored beyond the range of the box). What the user types or pastes passes
// the box's validator, within its range (not so in a grid's cell, whose editor takes every text
// and is judged when it is written, nor in a spin box, which keeps to its range).
Leitura leCaixa(const QLineEdit* e, const Formato& f)
{
    Formato g = f;
    const auto* v = qobject_cast<const ValidadorNumero*>(e->validator());
    if (!e->isModified() && v && v->recusaTeclas()) {
        g.minimo = std::min(f.minimo, -Dinheiro::kMaiorValor);
        g.maximo = std::max(f.maximo, Dinheiro::kMaiorValor);
    }
    return le(e->text(), g, Teclas::virgulaDePonto(e));
}

} // namespace

QString texto(double valor, const Formato& f)
{
    const int casas = std::max(f.casas, 0);
    return (f.casasFixas ? Dinheiro::texto(valor, casas) : Dinheiro::textoGeral(Dinheiro::ArredondaValor(valor, casas))) + f.sufixo;
}

QString maiorTexto(const Formato& f)
{
    const QString maior = texto(f.maximo, f);
    const QString menor = texto(f.minimo, f);
    return menor.size() > maior.size() ? menor : maior;
}

Leitura le(const QString& texto, const Formato& f, bool virgulaDePonto)
{
    const QString t = semSufixo(texto, f.sufixo);
    const Dinheiro::NumeroLido lido = Dinheiro::leTecleado(t);
    // The same text with its comma as the full stop it was typed as.
    std::optional<Dinheiro::NumeroLido> comPonto;
    QString textoComPonto;
    if (virgulaDePonto && t.count(QLatin1Char(',')) == 1) {
        textoComPonto = QString(t).replace(QLatin1Char(','), QLatin1Char('.'));
        comPonto = Dinheiro::leTecleado(textoComPonto);
    }
    const bool semSinal = f.minimo >= 0 && t.trimmed().startsWith(QLatin1Char('-'));
    switch (lido.leitura) {
    case Dinheiro::Leitura::Vazia:
        return {};
    case Dinheiro::Leitura::Recusada:
        // Read with its full stop, the start of a number still: the comma typed next settles it.
        if (comPonto && comPonto->leitura != Dinheiro::Leitura::Recusada && !semSinal)
            return {Estado::PorAcabar, 0, Dinheiro::mensagemNumeroRecusado(textoComPonto)};
        return {Estado::Recusada, 0, Dinheiro::mensagemNumeroRecusado(texto)};
    case Dinheiro::Leitura::Incompleta:
        if (semSinal)
            return {Estado::Recusada, 0, mensagemIntervalo(texto, f)};
        return {Estado::PorAcabar, 0, Dinheiro::mensagemNumeroRecusado(texto)};
    case Dinheiro::Leitura::Numero:
        break;
    }
    const double v = f.arredonda ? Dinheiro::ArredondaValor(lido.valor, f.casas) : lido.valor;
    if (comPonto && comPonto->leitura == Dinheiro::Leitura::Numero && comPonto->valor != lido.valor) {
        // Two readings: not finished while either is one the box takes.
        if (cabe(v, f) || cabe(comPonto->valor, f))
            return {Estado::PorAcabar, 0, mensagemDuasLeituras(textoComPonto, lido.valor, comPonto->valor)};
    }
    if (!casasCabem(v, f.casas))
        return {Estado::Recusada, 0, mensagemCasas(texto, v, f)};
    if (!noIntervalo(v, f)) {
        // Below a minimum above 0, typing on may still reach it.
        if (f.minimo > 0 && v >= 0 && v < f.minimo)
            return {Estado::PorAcabar, 0, mensagemIntervalo(texto, f)};
        return {Estado::Recusada, 0, mensagemIntervalo(texto, f)};
    }
    return {Estado::Numero, v + 0.0, {}};
}

ValidadorNumero::ValidadorNumero(QObject* pai, Formato f, bool recusaTeclas)
    : QValidator(pai)
    , m_formato(std::move(f))
    , m_recusaTeclas(recusaTeclas)
{
}

QValidator::State ValidadorNumero::validate(QString& texto, int& posicao) const
{
    Q_UNUSED(posicao);
    const Leitura l = le(texto, m_formato, Teclas::virgulaDePonto(qobject_cast<const QLineEdit*>(parent())));
    switch (l.estado) {
    case Estado::Vazia:
    case Estado::Numero:
        return Acceptable;
    case Estado::PorAcabar:
        return Intermediate;
    case Estado::Recusada:
        break;
    }
    m_recusa = l.mensagem;
    return m_recusaTeclas ? Invalid : Intermediate;
}

void avisaRecusas(QLineEdit* e, std::function<QString()> mensagem)
{
    QObject::connect(e, &QLineEdit::inputRejected, e, [e, mensagem = std::move(mensagem)] {
        const QString m = mensagem();
        e->setProperty(kPropriedadeRecusa, m);
        if (e->isVisible())
            QToolTip::showText(e->mapToGlobal(QPoint(0, e->height())), m, e);
    });
    QObject::connect(e, &QLineEdit::textEdited, e, [e] { e->setProperty(kPropriedadeRecusa, QString()); });
}

void fazCaixa(QLineEdit* e, const Formato& f)
{
    if (e->validator())
        return;   // a code, a day; or made one already
    auto* v = new ValidadorNumero(e, f);
    e->setValidator(v);
    Teclas::seguraRecusas(e);
    QPointer<ValidadorNumero> pv(v);
    avisaRecusas(e, [pv] { return pv ? pv->mensagemRecusa() : QString(); });
    e->installEventFilter(new FiltroIncompleto(e));
    QObject::connect(e, &QLineEdit::editingFinished, e, [e, pv] {
        if (!e->isModified() || !pv)
            return;
        const Formato& f = pv->formato();
        const Leitura l = le(e->text(), f, Teclas::virgulaDePonto(e));
        if (l.estado != Estado::Numero)
            return;
        const QString escrito = texto(l.valor, f);
        if (escrito != e->text())
            e->setText(escrito);
        e->setModified(false);
    });
}

void defineFormato(QLineEdit* e, const Formato& f)
{
    if (auto* v = e ? qobject_cast<ValidadorNumero*>(const_cast<QValidator*>(e->validator())) : nullptr)
        v->defineFormato(f);
}

std::optional<Formato> formatoDe(const QLineEdit* e)
{
    if (!e)
        return std::nullopt;
    if (const auto* v = qobject_cast<const ValidadorNumero*>(e->validator()))
        return v->formato();
    return formatoDeSpin(e);
}

std::optional<double> numero(const QLineEdit* e)
{
    if (const std::optional<Formato> f = formatoDe(e)) {
        const Leitura l = leCaixa(e, *f);
        if (l.estado == Estado::Vazia)
            return 0.0;
        if (l.estado == Estado::Numero)
            return l.valor;
        return std::nullopt;
    }
    const QString t = QString(e->text()).remove(QLatin1Char('%'));
    if (t.trimmed().isEmpty())
        return 0.0;
    return Dinheiro::numeroTecleado(t);
}

QString mensagemDe(const QLineEdit* e)
{
    if (const std::optional<Formato> f = formatoDe(e))
        return leCaixa(e, *f).mensagem;
    return numero(e) ? QString() : Dinheiro::mensagemNumeroRecusado(e->text());
}

QLineEdit* caixaPorLer(QWidget* janela, QString* mensagem)
{
    if (!janela)
        return nullptr;
    for (QLineEdit* e : janela->findChildren<QLineEdit*>()) {
        if (e->isReadOnly() || !e->isEnabled() || !formatoDe(e) || !aoAlcance(e, janela))
            continue;
        const QString m = mensagemDe(e);
        if (m.isEmpty())
            continue;
        if (mensagem)
            *mensagem = m;
        return e;
    }
    return nullptr;
}

bool confirmaCaixas(QWidget* janela)
{
    QString m;
    QLineEdit* e = caixaPorLer(janela, &m);
    if (!e)
        return true;
    e->setProperty(kPropriedadeRecusa, m);
    Prompt::mensagem(m, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
    mostraPaginas(e, janela);
    QWidget* foco = qobject_cast<QAbstractSpinBox*>(e->parentWidget()) ? e->parentWidget() : e;
    foco->setFocus(Qt::OtherFocusReason);
    e->selectAll();
    return false;
}

} // namespace CaixasNumero
