#include "platform/CaixasNumero.h"

#include "base/Dinheiro.h"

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
    QObject::connect(e, &QLineEdit::editingFinished, e, [e, casas, sufixo] {
        if (!e->isModified())
            return;
        const Dinheiro::NumeroLido n = Dinheiro::leTecleado(semSufixo(e->text(), sufixo));
        if (n.leitura != Dinheiro::Leitura::Numero)
            return;
        const QString escrito = Dinheiro::textoGeral(n.valor, std::max(casas, 0)) + sufixo;
        if (escrito != e->text())
            e->setText(escrito);
        e->setModified(false);
    });
}

} // namespace CaixasNumero
