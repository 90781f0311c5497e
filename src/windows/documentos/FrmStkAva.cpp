/*
 * Builds a form at run time from the user-defined columns of the header table and collects what is
 * typed in it. Form_Load calls Busca, which makes the inputs, and then Carrega, which fills them,
 * so Busca must come first. m_campos and m_entradas run in parallel, and the index of a field
 * finds its input in both directions. On closing with the button, leEntradas turns the inputs back
 * into typed values, which are compared with those read just after loading.
 */
#include "windows/documentos/FrmStkAva.h"

#include "base/Prompt.h"
#include "platform/Barras.h"
#include "platform/TeclaDecimal.h"
#include "windows/Controlos.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>


namespace {

// The dialog and its parts, in twips.
constexpr int kLarguraAvancadas = 9510;
constexpr int kAlturaAvancadas = 6690;
constexpr int kLarguraTextoTwips = 8835;
constexpr int kLarguraCaixaTwips = 1515;

using Barras::px;

// The decimals and the largest value of a number box; the smallest is 0 until a stored value asks
// for less.
struct Limites {
    int decimais = 0;
    double maximo = 0;
};

// Whole numbers go up to 9999 or 999999999 by the column's kind; the remaining number kind takes
// two decimals and up to twelve whole digits.
Limites limitesDe(Movimentos::TipoCampoUtilizador tipo)
{
    switch (tipo) {
    case Movimentos::TipoCampoUtilizador::Pequeno: return {0, 9999};
    case Movimentos::TipoCampoUtilizador::Inteiro: return {0, 999999999};
    default: return {2, 999999999999.0};
    }
}

} // namespace

FrmStkAva::FrmStkAva(QSqlDatabase db, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmStkAva"));
    setWindowTitle(QStringLiteral("Avançadas"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(kLarguraAvancadas), px(kAlturaAvancadas));

    auto* geral = new QVBoxLayout(this);
    geral->setContentsMargins(0, 0, 8, 8);
    PicBox = new QScrollArea(this);
    PicBox->setObjectName(QStringLiteral("PicBox"));
    PicBox->setFrameShape(QFrame::NoFrame);
    PicBox->setWidgetResizable(true);
    PicBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PicBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_conteudo = new QWidget(PicBox);
    m_conteudo->setObjectName(QStringLiteral("conteudo"));
    auto* campos = new QVBoxLayout(m_conteudo);
    campos->setContentsMargins(px(120), px(120), px(120), px(120));
    campos->setSpacing(0);
    PicBox->setWidget(m_conteudo);
    geral->addWidget(PicBox, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    cmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    cmdSair->setMinimumSize(px(1215), px(495));
    // Without this, Enter in a field would press the button, as a dialog's push buttons answer
    // Enter by default.
    cmdSair->setAutoDefault(false);
    botoes->addWidget(cmdSair);
    geral->addLayout(botoes);
    connect(cmdSair, &QPushButton::clicked, this, &FrmStkAva::cmdSair_Click);
}

FrmStkAva::~FrmStkAva() = default;

// The values are read only after the inputs exist. After False the caller should not show the
// dialog, since its fields may be missing or hold just the starting values.
bool FrmStkAva::Form_Load()
{
    Resultado r = Busca();
    if (r)
        r = Carrega();
    if (!r) {
        Prompt::mostraFalha(r, {QStringLiteral("Não foi possível ler os campos específicos do documento.\n\n") + r.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return false;
    }
    return true;
}

// Adds the inputs to the layout without removing earlier ones, so it is meant to run once for each
// dialog.
Resultado FrmStkAva::Busca()
{
    const ResultadoDe<QList<Movimentos::CampoUtilizador>> lidos = Movimentos::leCamposUtilizador(m_db);
    if (!lidos)
        return lidos;
    m_campos = *lidos;
    auto* layout = static_cast<QVBoxLayout*>(m_conteudo->layout());
    // One count for the captions and one for each family of input, which gives names such as
    // TxtNumero_1, TxtData_1, TxtNumero_2 for a number, a date and a number. Short and long texts
    // share a count.
    int k = 0, numeros = 0, datas = 0, textos = 0;
    for (const Movimentos::CampoUtilizador& c : m_campos) {
        auto* legenda = new QLabel(c.legenda(), m_conteudo);
        legenda->setObjectName(QStringLiteral("LblDesc_%1").arg(++k));
        layout->addWidget(legenda);
        QWidget* e = nullptr;
        switch (c.tipo) {
        case Movimentos::TipoCampoUtilizador::Pequeno:
        case Movimentos::TipoCampoUtilizador::Inteiro:
        case Movimentos::TipoCampoUtilizador::Decimal: {
            // Its figure written and read as every number box of the program's.
            auto* n = new Controlos::CaixaValor(m_conteudo);
            n->setObjectName(QStringLiteral("TxtNumero_%1").arg(++numeros));
            const Limites l = limitesDe(c.tipo);
            n->setDecimals(l.decimais);
            n->setRange(0, l.maximo);
            n->setButtonSymbols(QAbstractSpinBox::NoButtons);
            n->setAlignment(Qt::AlignRight);
            // The largest decimal, 999999999999,00, takes 15 characters; the width of 17 digits
            // shows it whole with some room to spare.
            n->setFixedWidth(qMax(px(kLarguraCaixaTwips), n->fontMetrics().horizontalAdvance(QStringLiteral("9")) * 17));
            Teclas::virgulaDecimal(n);
            e = n;
            break;
        }
        case Movimentos::TipoCampoUtilizador::Data:
        case Movimentos::TipoCampoUtilizador::DataHora: {
            auto* d = new QDateEdit(m_conteudo);
            d->setObjectName(QStringLiteral("TxtData_%1").arg(++datas));
            d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
            d->setCalendarPopup(true);
            d->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
            d->setFixedWidth(qMax(px(kLarguraCaixaTwips), d->sizeHint().width()));
            e = d;
            break;
        }
        case Movimentos::TipoCampoUtilizador::Texto: {
            auto* t = new QLineEdit(m_conteudo);
            t->setObjectName(QStringLiteral("TxtTexto_%1").arg(++textos));
            // A column without a stated size keeps the box's own limit.
            if (c.iTamanho > 0)
                t->setMaxLength(c.iTamanho);
            t->setFixedWidth(px(kLarguraTextoTwips));
            e = t;
            break;
        }
        case Movimentos::TipoCampoUtilizador::TextoLongo: {
            auto* t = new QPlainTextEdit(m_conteudo);
            t->setObjectName(QStringLiteral("TxtTexto_%1").arg(++textos));
            t->setFixedWidth(px(kLarguraTextoTwips));
            t->setFixedHeight(3 * QFontMetrics(t->font()).lineSpacing() + 2 * t->frameWidth() + 8);
            // Tab leaves the box instead of being typed into the text.
            t->setTabChangesFocus(true);
            e = t;
            break;
        }
        case Movimentos::TipoCampoUtilizador::Outro:
            break;
        }
        // A field of another kind adds a null entry, so that index i means the same field in
        // m_entradas as in m_campos.
        m_entradas << e;
        if (e) {
            layout->addWidget(e, 0, Qt::AlignLeft);
            layout->addSpacing(px(120));
        }
    }
    layout->addStretch();
    // Nothing typed yet: the starting values (numbers 0, dates today, texts empty).
    const QDate hoje = QDate::currentDate();
    for (int i = 0; i < m_campos.size(); ++i)
        escreveEntrada(i, valorInicial(m_campos.at(i), hoje));
    return {};
}

QWidget* FrmStkAva::entrada(int i) const
{
    return i >= 0 && i < m_entradas.size() ? m_entradas.at(i) : nullptr;
}

// Writes a value by the kind of the input and not of the field. A null input matches none of the
// casts, so a field of another kind is passed over.
void FrmStkAva::escreveEntrada(int i, const QVariant& valor)
{
    QWidget* e = entrada(i);
    if (auto* n = qobject_cast<QDoubleSpinBox*>(e)) {
        const double v = valor.toDouble();
        // A stored value beyond the box's range is kept, not cut.
        if (v < n->minimum())
            n->setMinimum(v);
        // For example, 12000 stored in a column whose box stops at 9999 raises the limit to 12000;
        // without this the box would cut it to 9999 and the next save would store that.
        if (v > n->maximum())
            n->setMaximum(v);
        n->setValue(v);
    } else if (auto* d = qobject_cast<QDateEdit*>(e)) {
        d->setDate(valor.typeId() == QMetaType::QDateTime ? valor.toDateTime().date() : valor.toDate());
        // The box shows the date alone, so the time of day is kept beside it and leEntradas joins
        // the two again. Without it, a stored 14:30 would come back as midnight.
        d->setProperty("hora", valor.typeId() == QMetaType::QDateTime ? valor.toDateTime().time() : QTime(0, 0));
    } else if (auto* t = qobject_cast<QLineEdit*>(e)) {
        t->setText(valor.toString());
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(e)) {
        t->setPlainText(valor.toString());
    }
}

Resultado FrmStkAva::Carrega()
{
    const ResultadoDe<std::optional<QVariantList>> guardados =
        leValoresUtilizador(m_db, sChaveCab, m_campos, QDate::currentDate());
    if (!guardados)
        return guardados;
    for (int i = 0; i < m_campos.size(); ++i) {
        if (m_campos.at(i).tipo == Movimentos::TipoCampoUtilizador::Outro)
            continue;
        bool pendente = false;
        // Pending values are matched by column name, whatever the case of its letters, and win
        // over the stored ones. With neither, the starting value written by Busca stays.
        for (const Movimentos::ValorUtilizador& v : valoresPendentes)
            if (v.sColuna.compare(m_campos.at(i).sColuna, Qt::CaseInsensitive) == 0) {
                escreveEntrada(i, v.valor);
                pendente = true;
            }
        if (!pendente && *guardados)
            escreveEntrada(i, (**guardados).at(i));
    }
    // Read back from the inputs, not taken from the stored values, so that both sides of
    // alterado() went through the same boxes: 1.234 stored in a box of two decimals is 1.23 on
    // both, and no change is seen.
    m_carregados = leEntradas();
    return {};
}

// The result leaves out the fields without an input, so its positions may differ from those of
// m_campos; each value carries its column name for that reason.
Movimentos::ValoresUtilizador FrmStkAva::leEntradas() const
{
    Movimentos::ValoresUtilizador r;
    for (int i = 0; i < m_campos.size(); ++i) {
        const Movimentos::CampoUtilizador& c = m_campos.at(i);
        QWidget* e = entrada(i);
        QVariant v;
        if (auto* n = qobject_cast<QDoubleSpinBox*>(e))
            v = c.tipo == Movimentos::TipoCampoUtilizador::Decimal ? QVariant(n->value()) : QVariant(qint64(std::llround(n->value())));
        else if (auto* d = qobject_cast<QDateEdit*>(e))
            v = c.tipo == Movimentos::TipoCampoUtilizador::DataHora ? QVariant(QDateTime(d->date(), d->property("hora").toTime()))
                                                          : QVariant(d->date());
        else if (auto* t = qobject_cast<QLineEdit*>(e))
            v = t->text();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(e))
            v = t->toPlainText();
        else
            continue;   // a column of another kind: nothing to write
        r << Movimentos::ValorUtilizador{c.sColuna, v};
    }
    return r;
}

// m_recolhido is what tells the editor that valores() may be used; closing by other ways leaves it
// false.
void FrmStkAva::Salvar()
{
    m_valores = leEntradas();
    m_recolhido = true;
}

void FrmStkAva::cmdSair_Click()
{
    // A number left half typed is mended first: "&Fechar" collects what the boxes show.
    if (!Controlos::numerosProntos(this))
        return;
    Salvar();
    accept();
}
