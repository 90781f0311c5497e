/*
 * Draws the cells of a grid and opens, fills and reads back their editors, with the column's kind,
 * read from the model's header, choosing the branch in painting, mouse and key handling and editor
 * creation. An editor goes from createEditor to setEditorData to setModelData, which writes to the
 * model and emits valorGravado. Check boxes and buttons get no editor and act in editorEvent
 * instead. The button held down is kept between press and release and read by paint. Number
 * editors depend on their object name and on a property set when they are filled.
 */
#include "platform/grelhas/DelegadoGrelha.h"

#include "base/Dinheiro.h"
#include "base/Prompt.h"
#include "platform/CaixasNumero.h"
#include "platform/TeclaDecimal.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace Grelhas {

namespace {

// A QDateTime gives up its time. Text is tried as ISO on its first ten characters, so a time after
// the date does no harm, then whole as dd-MM-yyyy. Anything else comes back as an invalid date,
// which the caller must test for.
QDate comoData(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString t = v.toString();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("dd-MM-yyyy"));
    return d;
}

// What a number column's cells take: the decimals the column names, or those of its format
// ("#,##0.00" two, "0" none), or those a stored number column keeps, a figure of more rounded to
// them as the cell then shows it; its range.
CaixasNumero::Formato formatoColuna(const QModelIndex& indice)
{
    CaixasNumero::Formato f;
    f.arredonda = true;
    f.casas = Dinheiro::kCasasGuardadas;
    const QVariant casas = indice.model()->headerData(indice.column(), Qt::Horizontal, PapelCasas);
    const QString formato = indice.model()->headerData(indice.column(), Qt::Horizontal, PapelFormato).toString();
    // A decimals count of zero or more wins over the format; a negative or missing one falls
    // through to it, and without either the count set above stands.
    if (casas.isValid() && casas.toInt() >= 0) {
        f.casas = casas.toInt();
    } else if (!formato.isEmpty()) {
        // "#,##0.00" has its last full stop at position 5, and the two zeros after it give 2. "0"
        // has none, so ponto is -1, the loop doesn't run and the count stays 0. Counting ends at
        // the first character that is neither 0 nor #.
        const qsizetype ponto = formato.lastIndexOf(QLatin1Char('.'));
        f.casas = 0;
        for (qsizetype i = ponto + 1; ponto >= 0 && i < formato.size() && (formato.at(i) == QLatin1Char('0') || formato.at(i) == QLatin1Char('#')); ++i)
            ++f.casas;
    }
    const QVariantList intervalo = indice.model()->headerData(indice.column(), Qt::Horizontal, PapelIntervalo).toList();
    // A list of any other length is ignored, and the range stays as the format was constructed.
    if (intervalo.size() == 2) {
        f.minimo = intervalo.at(0).toDouble();
        f.maximo = intervalo.at(1).toDouble();
    }
    return f;
}

// The text the editor was given, to tell it from one typed.
const char* const kTextoDado = "ovTextoDado";

// The text a number editor starts with: no thousands separators, a decimal comma, and 15
// significant digits, which hide binary noise (0.1 + 0.2 shows as 0,3). The digits are not cut to
// the column's decimals. A null value gives an empty text, and one that is no number its own text.
QString textoNumero(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString();
    return QString::number(d, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

DelegadoGrelha::DelegadoGrelha(QObject* pai)
    : QStyledItemDelegate(pai)
{
}

// An invalid index, or a column whose header names no kind, counts as text, so such a cell gets
// the ordinary editor and painting.
TipoColuna DelegadoGrelha::tipoDe(const QModelIndex& indice)
{
    if (!indice.isValid() || !indice.model())
        return TipoColuna::Texto;
    const QVariant t = indice.model()->headerData(indice.column(), Qt::Horizontal, PapelTipo);
    return t.isValid() ? static_cast<TipoColuna>(t.toInt()) : TipoColuna::Texto;
}

void DelegadoGrelha::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const
{
    // The base fills in the model's own colours first, so the callback's valid colours override
    // them. Both ordinary and button cells pass through here. Only the Text role changes, not the
    // one for highlighted text.
    QStyledItemDelegate::initStyleOption(opcao, indice);
    if (!m_cores)
        return;
    const CoresLinha c = m_cores(indice);
    if (c.fundo.isValid())
        opcao->backgroundBrush = c.fundo;
    if (c.texto.isValid())
        opcao->palette.setColor(QPalette::Text, c.texto);
}

// A little wider than the row is high, but at most half the cell: 100 by 20 gives 22, while 30 by
// 20 gives 15. The outer qMax turns a negative result into 0. Painting and editor geometry both
// use it, so value and editor end at the same edge.
int DelegadoGrelha::larguraBotaoCelula(const QRect& celula)
{
    return qMax(0, qMin(celula.height() + 2, celula.width() / 2));
}

void DelegadoGrelha::paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const
{
    if (tipoDe(indice) != TipoColuna::Botao) {
        if (m_comBotao && m_comBotao(indice)) {
            // The value keeps clear of the cell's button, which covers the cell's right edge.
            QStyleOptionViewItem o = opcao;
            o.rect.setRight(o.rect.right() - larguraBotaoCelula(opcao.rect));
            QStyledItemDelegate::paint(p, o, indice);
            return;
        }
        QStyledItemDelegate::paint(p, opcao, indice);
        return;
    }
    // The cell's background (row colour, selection), then the button over it.
    QStyleOptionViewItem fundo = opcao;
    initStyleOption(&fundo, indice);
    // Without this the cell's text would be drawn beneath the button as well as on it.
    fundo.text.clear();
    const QWidget* w = opcao.widget;
    QStyle* estilo = w ? w->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &fundo, p, w);

    QStyleOptionButton botao;
    botao.rect = opcao.rect.adjusted(1, 1, -1, -1);
    botao.text = indice.data(Qt::DisplayRole).toString();
    botao.state = QStyle::State_Enabled | QStyle::State_Raised;
    if (m_premido.isValid() && m_premido == indice)
        botao.state = QStyle::State_Enabled | QStyle::State_Sunken;
    botao.palette = opcao.palette;
    estilo->drawControl(QStyle::CE_PushButton, &botao, p, w);
}

// Needs the cell both enabled and checkable. A partly checked box becomes checked, since it is not
// equal to Checked. The signal goes out only once the model has accepted the change, and the
// result tells the view whether the event was used.
bool DelegadoGrelha::alternaCaixa(QAbstractItemModel* modelo, const QModelIndex& indice)
{
    const Qt::ItemFlags f = modelo->flags(indice);
    if (!(f & Qt::ItemIsUserCheckable) || !(f & Qt::ItemIsEnabled))
        return false;
    const bool marcada = indice.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    if (!modelo->setData(indice, marcada ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole))
        return false;
    emit valorGravado(indice);
    return true;
}

bool DelegadoGrelha::editorEvent(QEvent* evento, QAbstractItemModel* modelo, const QStyleOptionViewItem& opcao,
                                 const QModelIndex& indice)
{
    const TipoColuna tipo = tipoDe(indice);
    if (tipo == TipoColuna::Caixa) {
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Taken here, so that a double click toggles twice and never opens an editor.
            return static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton
                && (modelo->flags(indice) & Qt::ItemIsUserCheckable);
        // The toggle happens on release, inside the same cell. A double click arrives as press,
        // release, double click, release, hence two toggles.
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(evento);
            if (m->button() != Qt::LeftButton || !opcao.rect.contains(m->position().toPoint()))
                return false;
            return alternaCaixa(modelo, indice);
        }
        case QEvent::KeyPress: {
            const int k = static_cast<QKeyEvent*>(evento)->key();
            if (k == Qt::Key_Space || k == Qt::Key_Select)
                return alternaCaixa(modelo, indice);
            return false;
        }
        default:
            return false;
        }
    }
    if (tipo == TipoColuna::Botao) {
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(evento)->button() != Qt::LeftButton)
                return false;
            m_premido = indice;
            return true;
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(evento);
            // Compared before the held button is cleared, and cleared before the checks below, so
            // a release on another cell or outside the rectangle also ends the press. The click
            // counts only when press and release fall on one cell. The persistent index follows
            // its row if rows are moved or inserted meanwhile.
            const bool mesmo = m_premido.isValid() && m_premido == indice;
            m_premido = QPersistentModelIndex();
            if (m->button() != Qt::LeftButton || !mesmo || !opcao.rect.contains(m->position().toPoint()))
                return false;
            emit botaoPremido(indice);
            return true;
        }
        case QEvent::KeyPress: {
            const int k = static_cast<QKeyEvent*>(evento)->key();
            if (k != Qt::Key_Space && k != Qt::Key_Select)
                return false;
            emit botaoPremido(indice);
            return true;
        }
        default:
            return false;
        }
    }
    return QStyledItemDelegate::editorEvent(evento, modelo, opcao, indice);
}

QWidget* DelegadoGrelha::createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const
{
    switch (tipoDe(indice)) {
    case TipoColuna::Lista: {
        auto* c = new QComboBox(pai);
        c->setObjectName(QStringLiteral("editorLista"));
        c->addItems(indice.model()->headerData(indice.column(), Qt::Horizontal, PapelValores).toStringList());
        // Choosing a value writes it at once.
        connect(c, &QComboBox::activated, this, [this, c] {
            auto* self = const_cast<DelegadoGrelha*>(this);
            emit self->commitData(c);
            emit self->closeEditor(c);
        });
        return c;
    }
    case TipoColuna::Data: {
        auto* d = new QDateEdit(pai);
        d->setObjectName(QStringLiteral("editorData"));
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setCalendarPopup(true);
        return d;
    }
    case TipoColuna::Numero: {
        // A number box of the column's decimals and range, the keypad's full stop its comma; what
        // is typed is judged when it is written.
        auto* e = new QLineEdit(pai);
        // eventFilter recognises number editors by this name; changing it in one place alone would
        // stop half-typed numbers from reaching setModelData.
        e->setObjectName(QStringLiteral("editorNumero"));
        e->setAlignment(Qt::AlignRight);
        e->setValidator(new CaixasNumero::ValidadorNumero(e, formatoColuna(indice), false));
        Teclas::virgulaDecimal(e);
        return e;
    }
    // No editor to open: these kinds are worked entirely through editorEvent.
    case TipoColuna::Caixa:
    case TipoColuna::Botao:
        return nullptr;
    case TipoColuna::Texto:
        break;
    }
    QWidget* w = QStyledItemDelegate::createEditor(pai, opcao, indice);
    if (w)
        w->setObjectName(QStringLiteral("editorTexto"));
    return w;
}

bool DelegadoGrelha::eventFilter(QObject* objecto, QEvent* evento)
{
    // A number's editor left, or Enter pressed, with a text the cell does not take (one half
    // typed): handed to setModelData all the same, so that the window's acceptance (or the grid)
    // tells it and the cell keeps its value; the view would drop it without a word.
    auto* e = qobject_cast<QLineEdit*>(objecto);
    if (e && e->objectName() == QLatin1String("editorNumero") && !e->hasAcceptableInput()) {
        const bool enter = evento->type() == QEvent::KeyPress
                        && (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Return
                            || static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Enter);
        // A focus loss counts as leaving only when focus has gone to a widget that is neither the
        // editor nor one inside it.
        const bool sai = evento->type() == QEvent::FocusOut && QApplication::focusWidget() != e
                      && !(QApplication::focusWidget() && e->isAncestorOf(QApplication::focusWidget()));
        if (enter || sai) {
            emit commitData(e);
            if (enter) {
                emit closeEditor(e, QAbstractItemDelegate::NoHint);
                // The key stops here, so the base filter does not handle the same Enter again. On
                // leaving, the event goes on to the base after the commit.
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(objecto, evento);
}

void DelegadoGrelha::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, opcao, indice);
    if (!editor || !m_comBotao || !m_comBotao(indice))
        return;
    QRect r = editor->geometry();
    // Taking the smaller edge means the editor is only ever narrowed, never stretched by this
    // step.
    r.setRight(qMin(r.right(), opcao.rect.right() - larguraBotaoCelula(opcao.rect)));
    editor->setGeometry(r);
}

void DelegadoGrelha::setEditorData(QWidget* editor, const QModelIndex& indice) const
{
    const QVariant v = indice.data(Qt::EditRole);
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
        // A value missing from the list gives index -1, so nothing is selected; setModelData then
        // returns early and the cell keeps that value unless another is chosen.
        c->setCurrentIndex(c->findText(v.toString()));
        return;
    }
    if (auto* d = qobject_cast<QDateEdit*>(editor)) {
        const QDate data = comoData(v);
        d->setDate(data.isValid() ? data : QDate::currentDate());
        return;
    }
    if (tipoDe(indice) == TipoColuna::Numero) {
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(textoNumero(v));
            // Stored after setText and read back from the editor, so it is exactly what an
            // untouched editor will return. setModelData compares against it: a cell holding
            // 1.23456 in a two-decimal column is not rewritten merely because its editor was
            // opened.
            e->setProperty(kTextoDado, e->text());
            return;
        }
    }
    QStyledItemDelegate::setEditorData(editor, indice);
}

void DelegadoGrelha::setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const
{
    QVariant novo;
    bool temNovo = true;
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
        if (c->currentIndex() < 0)
            return;
        novo = c->currentText();
    } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
        novo = d->date();
    } else if (tipoDe(indice) == TipoColuna::Numero && qobject_cast<QLineEdit*>(editor)) {
        auto* e = static_cast<QLineEdit*>(editor);
        const QString t = e->text();
        const QVariant dado = e->property(kTextoDado);
        if (dado.isValid() && dado.toString() == t)
            return;   // left as it was given: the cell keeps its value
        const CaixasNumero::Leitura l = CaixasNumero::le(t, formatoColuna(indice), Teclas::virgulaDePonto(e));
        if (l.estado == CaixasNumero::Estado::Vazia) {
            // An emptied number editor clears the cell with a null value rather than writing zero.
            novo = QVariant();
        } else if (l.estado == CaixasNumero::Estado::Numero) {
            novo = l.valor;
        } else {
            // Read by the one rule of typed numbers and the column's decimals and range, typed or
            // pasted alike: a text it does not take (one half typed too) goes to the window's
            // acceptance, which tells it and keeps the cell; without one the grid tells it here.
            static const QMetaMethod aviso = QMetaMethod::fromSignal(&DelegadoGrelha::numeroInvalido);
            if (isSignalConnected(aviso)) {
                emit numeroInvalido(indice, t);
            } else {
                const QString m = l.mensagem;
                // Delayed to the next turn of the event loop, so the message box does not open
                // while the editor is still being committed. The message is copied because l is
                // gone by then.
                QTimer::singleShot(0, [m] { Prompt::mensagem(m, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao); });
            }
            return;
        }
    } else {
        temNovo = false;
    }
    if (temNovo) {
        // For lists, dates and numbers, the model's acceptance is what counts: the signal goes out
        // even if the value written equals the old one.
        if (modelo->setData(indice, novo, Qt::EditRole))
            emit valorGravado(indice);
        return;
    }
    // The base method returns no result, so a text cell is read before and after, and the signal
    // is sent only if its value differs.
    const QVariant antes = indice.data(Qt::EditRole);
    QStyledItemDelegate::setModelData(editor, modelo, indice);
    if (indice.data(Qt::EditRole) != antes)
        emit valorGravado(indice);
}

} // namespace Grelhas
