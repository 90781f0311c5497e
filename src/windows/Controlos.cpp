#include "windows/Controlos.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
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
    return QString::number(ModMain::ArredondaValor(valor, casas), 'f', casas).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace Controlos
