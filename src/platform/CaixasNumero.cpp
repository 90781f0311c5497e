#include "platform/CaixasNumero.h"

#include "base/Dinheiro.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <QPointer>
#include <QToolTip>

namespace CaixasNumero {

const char* const kPropriedadeRecusa = "ovRecusa";

ValidadorNumero::ValidadorNumero(QObject* pai, const QString& sufixo)
    : QValidator(pai)
    , m_sufixo(sufixo)
{
}

namespace {

QString semSufixo(const QString& texto, const QString& sufixo)
{
    const QString t = texto.trimmed();
    return !sufixo.isEmpty() && t.endsWith(sufixo) ? t.chopped(sufixo.size()) : texto;
}

// The text of the number the box shows, as the window wrote it or once read from the typing.
const char* const kPropriedadeAnterior = "ovNumeroAnterior";

// A box left (or Enter pressed) with the start of a number and no number, a text the validator
// let in as it was being typed, goes back to the number it showed before and tells the form
// expected: it never shows a text that reads as nothing.
class FiltroIncompleto : public QObject {
public:
    FiltroIncompleto(QLineEdit* e, QString sufixo)
        : QObject(e)
        , m_sufixo(std::move(sufixo))
    {
    }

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
        if ((sai || enter) && Dinheiro::leTecleado(semSufixo(e->text(), m_sufixo)).leitura == Dinheiro::Leitura::Incompleta) {
            const QString m = Dinheiro::mensagemNumeroRecusado(e->text());
            e->setText(e->property(kPropriedadeAnterior).toString());
            e->setProperty(kPropriedadeRecusa, m);
            if (e->isVisible())
                QToolTip::showText(e->mapToGlobal(QPoint(0, e->height())), m, e);
        }
        return false;
    }

private:
    QString m_sufixo;
};

} // namespace

QValidator::State ValidadorNumero::validate(QString& texto, int& posicao) const
{
    Q_UNUSED(posicao);
    switch (Dinheiro::leTecleado(semSufixo(texto, m_sufixo)).leitura) {
    case Dinheiro::Leitura::Vazia:
    case Dinheiro::Leitura::Numero:
        return Acceptable;
    case Dinheiro::Leitura::Incompleta:
        return Intermediate;
    case Dinheiro::Leitura::Recusada:
        break;
    }
    m_recusado = texto;
    return Invalid;
}

void avisaRecusas(QLineEdit* e, const ValidadorNumero* v)
{
    QPointer<const ValidadorNumero> pv(v);
    QObject::connect(e, &QLineEdit::inputRejected, e, [e, pv] {
        if (!pv)
            return;
        const QString m = Dinheiro::mensagemNumeroRecusado(pv->ultimoRecusado());
        e->setProperty(kPropriedadeRecusa, m);
        QToolTip::showText(e->mapToGlobal(QPoint(0, e->height())), m, e);
    });
    QObject::connect(e, &QLineEdit::textEdited, e, [e] { e->setProperty(kPropriedadeRecusa, QString()); });
}

void fazCaixa(QLineEdit* e, int casas, const QString& sufixo)
{
    if (e->validator() && !qobject_cast<const ValidadorNumero*>(e->validator()))
        return;
    if (qobject_cast<const ValidadorNumero*>(e->validator()))
        return;   // made one already
    auto* v = new ValidadorNumero(e, sufixo);
    e->setValidator(v);
    avisaRecusas(e, v);
    const auto lembra = [e, sufixo] {
        const Dinheiro::Leitura l = Dinheiro::leTecleado(semSufixo(e->text(), sufixo)).leitura;
        if (l == Dinheiro::Leitura::Numero || l == Dinheiro::Leitura::Vazia)
            e->setProperty(kPropriedadeAnterior, e->text());
    };
    lembra();
    QObject::connect(e, &QLineEdit::textChanged, e, [e, lembra] {
        if (!e->isModified())
            lembra();
    });
    e->installEventFilter(new FiltroIncompleto(e, sufixo));
    QObject::connect(e, &QLineEdit::editingFinished, e, [e, casas, sufixo, lembra] {
        if (!e->isModified())
            return;
        const Dinheiro::NumeroLido n = Dinheiro::leTecleado(semSufixo(e->text(), sufixo));
        if (n.leitura != Dinheiro::Leitura::Numero)
            return;
        const QString escrito = Dinheiro::textoGeral(n.valor, std::max(casas, 0)) + sufixo;
        if (escrito != e->text())
            e->setText(escrito);
        e->setModified(false);
        lembra();
    });
}

} // namespace CaixasNumero
