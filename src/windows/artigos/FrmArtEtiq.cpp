/*
 * Prints article labels: the user picks a listing mode, a lower and an upper bound, a layout, a
 * printer and a quantity. The mode number stored in CmbPor drives both CmbPor_Click, which shows
 * the controls of that mode, and filtro(), which reads the same controls into the query filter.
 * imprimeCopias checks the input, then builds and runs the report anew for each copy and hands the
 * document to a callback, which for cmdPrint_Click is the printer. The constructor creates and
 * connects the controls before Carrega fills them from the database.
 */
#include "windows/artigos/FrmArtEtiq.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/ModFUndo.h"
#include "platform/relatorios/CorridaRelatorio.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Impressao.h"
#include "windows/dialogos/FrmLocArt.h"
#include "windows/documentos/EmissaoDocumentos.h"

#include <QCollator>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A sorted list's items: by text as the user reads it, each with its code.
void preencheOrdenada(QComboBox* c, std::vector<Listagens::ItemEtiquetas> itens)
{
    // Compares by the rules of the user's locale and without regard to case, rather than by
    // character code.
    QCollator col;
    col.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so texts that compare equal, such as "Abc" and "ABC", keep the order in which they
    // were read, and the two boxes of a range list them alike.
    std::stable_sort(itens.begin(), itens.end(),
                     [&col](const Listagens::ItemEtiquetas& a, const Listagens::ItemEtiquetas& b) {
                         return col.compare(a.texto, b.texto) < 0;
                     });
    // The text is what counts as the bound later: filtro() reads currentText(), not the code
    // stored with the item.
    for (const auto& i : itens)
        c->addItem(i.texto, i.codigo);
}

// Selects the widest range: the first entry as lower bound and the last as upper bound, which
// relies on both boxes being sorted alike. With empty lists both end with no selection, since a
// count of 0 gives 0 - 1 = -1.
void escolheExtremos(QComboBox* primeiro, QComboBox* ultimo)
{
    primeiro->setCurrentIndex(primeiro->count() > 0 ? 0 : -1);
    ultimo->setCurrentIndex(ultimo->count() - 1);
}

} // namespace

FrmArtEtiq::FrmArtEtiq(QSqlDatabase db, const QString& pastaLayouts, QWidget* pai)
    : QWidget(pai), m_db(db), m_pasta(pastaLayouts.isEmpty() ? ModMain::ctx().sErpsDir : pastaLayouts)
{
    setObjectName(QStringLiteral("FrmArtEtiq"));
    setWindowTitle(QStringLiteral("Etiquetas de artigos"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    auto nomeia = [](QWidget* w, const char* nome) {
        w->setObjectName(QLatin1String(nome));
        return w;
    };
    CmbPor = new QComboBox(this);
    nomeia(CmbPor, "CmbPor");
    const char* modos[] = {"Código", "Nome", "Família/Código", "Família/Descrição", "Fornecedor", "Grupo/Código",
                           "Grupo/Descrição"};
    // The stored number is the position plus one: "Código" is 1, "Fornecedor" 5, "Grupo/Descrição"
    // 7. CmbPor_Click and filtro() switch on it, so a change to the order of the names must be
    // made in both as well.
    for (int i = 0; i < 7; ++i)
        CmbPor->addItem(QString::fromUtf8(modos[i]), i + 1);
    Label3 = new QLabel(QStringLiteral("Tipo de fornecedor:"), this);
    nomeia(Label3, "Label3");
    CmbFor = new QComboBox(this);
    nomeia(CmbFor, "CmbFor");
    Label4 = new QLabel(this);
    nomeia(Label4, "Label4");
    Label5 = new QLabel(this);
    nomeia(Label5, "Label5");

    TxtDoCodigo = new QLineEdit(this);
    nomeia(TxtDoCodigo, "TxtDoCodigo");
    TxtAoCodigo = new QLineEdit(QStringLiteral("zzzzzzzzz"), this);
    nomeia(TxtAoCodigo, "TxtAoCodigo");
    CmdDoCod = new QPushButton(QStringLiteral("..."), this);
    nomeia(CmdDoCod, "CmdDoCod");
    CmdAoCod = new QPushButton(QStringLiteral("..."), this);
    nomeia(CmdAoCod, "CmdAoCod");
    TxtDoNome = new QLineEdit(this);
    nomeia(TxtDoNome, "TxtDoNome");
    TxtAoNome = new QLineEdit(this);
    nomeia(TxtAoNome, "TxtAoNome");
    TxtDoNome->setMaxLength(40);
    TxtAoNome->setMaxLength(40);
    CmbDaFamilia = new QComboBox(this);
    nomeia(CmbDaFamilia, "CmbDaFamilia");
    CmbAFamilia = new QComboBox(this);
    nomeia(CmbAFamilia, "CmbAFamilia");
    CmbDoFornecedor = new QComboBox(this);
    nomeia(CmbDoFornecedor, "CmbDoFornecedor");
    CmbAoFornecedor = new QComboBox(this);
    nomeia(CmbAoFornecedor, "CmbAoFornecedor");
    // The group codes: whole numbers; an empty box is no bound.
    TxtDoG = new QLineEdit(this);
    nomeia(TxtDoG, "TxtDoG");
    TxtAoG = new QLineEdit(this);
    nomeia(TxtAoG, "TxtAoG");
    // The validator limits what is typed to whole numbers from 0 to the largest 32-bit signed
    // value. It lets the box be left empty, which filtro() handles.
    TxtDoG->setValidator(new QIntValidator(0, 2147483647, TxtDoG));
    TxtAoG->setValidator(new QIntValidator(0, 2147483647, TxtAoG));
    CmbDoG = new QComboBox(this);
    nomeia(CmbDoG, "CmbDoG");
    CmbAoG = new QComboBox(this);
    nomeia(CmbAoG, "CmbAoG");

    cmbPrinter = new QComboBox(this);
    nomeia(cmbPrinter, "cmbPrinter");
    // The blank entry lets the user go back to no named printer after picking one.
    cmbPrinter->addItem(QString());
    cmbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // Adding the first item selected it; -1 clears that. Either way currentText() is empty until a
    // printer is picked.
    cmbPrinter->setCurrentIndex(-1);
    txtCopias = new QLineEdit(QStringLiteral("1"), this);
    nomeia(txtCopias, "txtCopias");
    // Allows an optional minus and up to four digits, so 9999 is the largest quantity. An empty
    // box or a lone "-" also gets through while typing, which is why imprimeCopias checks the
    // number again.
    txtCopias->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,4}")), txtCopias));

    Lista = new QListWidget(this);
    nomeia(Lista, "Lista");
    // The folder is read once, here; a layout added later does not appear until the window is
    // created again.
    Lista->addItems(Listagens::layoutsEtiquetas(m_pasta));

    cmdPrint = new QPushButton(QStringLiteral("Imprimir"), this);
    nomeia(cmdPrint, "cmdPrint");
    cmdEdit = new QPushButton(QStringLiteral("&Editar"), this);
    nomeia(cmdEdit, "cmdEdit");
    cmdSair = new QPushButton(QStringLiteral("Sair"), this);
    nomeia(cmdSair, "cmdSair");

    // Left: the mode and supplier type, the lower bound, the upper bound, printer, copies and
    // the buttons; right: the layouts. The controls of one bound share one place.
    auto* esquerda = new QGridLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Listagem por:"), this), 0, 0);
    esquerda->addWidget(Label3, 0, 1);
    esquerda->addWidget(CmbPor, 1, 0);
    esquerda->addWidget(CmbFor, 1, 1);
    // Puts the controls of one bound, for all modes, side by side in one row. Hidden widgets take
    // no room in a Qt layout, so those CmbPor_Click leaves visible get the full width.
    auto limite = [this](QLineEdit* cod, QPushButton* botao, QLineEdit* nome, QComboBox* fam, QComboBox* forn,
                         QLineEdit* g, QComboBox* cg) {
        auto* l = new QHBoxLayout;
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(cod, 1);
        l->addWidget(botao);
        for (QWidget* w : {static_cast<QWidget*>(nome), static_cast<QWidget*>(fam), static_cast<QWidget*>(forn),
                           static_cast<QWidget*>(g), static_cast<QWidget*>(cg)})
            l->addWidget(w, 1);
        botao->setFixedWidth(28);
        return l;
    };
    esquerda->addWidget(Label4, 2, 0, 1, 2);
    esquerda->addLayout(limite(TxtDoCodigo, CmdDoCod, TxtDoNome, CmbDaFamilia, CmbDoFornecedor, TxtDoG, CmbDoG), 3, 0, 1, 2);
    esquerda->addWidget(Label5, 4, 0, 1, 2);
    esquerda->addLayout(limite(TxtAoCodigo, CmdAoCod, TxtAoNome, CmbAFamilia, CmbAoFornecedor, TxtAoG, CmbAoG), 5, 0, 1, 2);
    esquerda->addWidget(new QLabel(QString::fromUtf8("Impressora para impressão de etiquetas:"), this), 6, 0, 1, 2);
    esquerda->addWidget(cmbPrinter, 7, 0, 1, 2);
    auto* copias = new QHBoxLayout;
    copias->addWidget(new QLabel(QStringLiteral("Quantidade:"), this));
    copias->addWidget(txtCopias);
    copias->addStretch(1);
    esquerda->addLayout(copias, 8, 0, 1, 2);
    esquerda->setRowStretch(9, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdPrint);
    botoes->addWidget(cmdEdit);
    botoes->addWidget(cmdSair);
    esquerda->addLayout(botoes, 10, 0, 1, 2);

    auto* direita = new QVBoxLayout;
    direita->addWidget(new QLabel(QStringLiteral("Formato da etiqueta:"), this));
    direita->addWidget(Lista, 1);

    auto* tudo = new QHBoxLayout(this);
    tudo->addLayout(esquerda, 3);
    tudo->addLayout(direita, 2);
    resize(640, 340);

    registaCampo(QStringLiteral("TxtDoCodigo"), TxtDoCodigo);
    registaCampo(QStringLiteral("TxtAoCodigo"), TxtAoCodigo);

    // Connected after CmbPor was filled, so the selection made by its first addItem does not run
    // the handler while later controls do not exist yet.
    connect(CmbPor, &QComboBox::currentIndexChanged, this, [this] { CmbPor_Click(); });
    connect(CmbFor, &QComboBox::currentIndexChanged, this, [this] { CarrFor(); });
    // The two searches differ in their number alone: 70 from the lower bound's button, 71 from the
    // upper bound's.
    connect(CmdDoCod, &QPushButton::clicked, this, [this] { FrmLocArt::pesquisa(m_db, {this, 70}, this); });
    connect(CmdAoCod, &QPushButton::clicked, this, [this] { FrmLocArt::pesquisa(m_db, {this, 71}, this); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdSair, &QPushButton::clicked, this, [this] {
        // Inside the main window the frame goes with the window.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
            parentWidget()->close();
        else
            close();
    });

    // Comes last because it writes to nearly all the boxes created above and sets which of them
    // are visible.
    Carrega();
}

void FrmArtEtiq::Carrega()
{
    {
        // Filling an empty box selects its first item and would fire CarrFor through the
        // connection. Blocking the signal leaves one load of the suppliers, the direct call below.
        const QSignalBlocker b(CmbFor);
        CmbFor->addItems(Listagens::tiposFornecedor(m_db));
        CmbFor->setCurrentIndex(CmbFor->count() > 0 ? 0 : -1);
    }
    preencheOrdenada(CmbDaFamilia, Listagens::familiasEtiquetas(m_db));
    preencheOrdenada(CmbAFamilia, Listagens::familiasEtiquetas(m_db));
    // Read once for both boxes; preencheOrdenada takes its list by value, so sorting one copy does
    // not disturb the other.
    const auto grupos = Listagens::gruposEtiquetas(m_db);
    preencheOrdenada(CmbDoG, grupos);
    preencheOrdenada(CmbAoG, grupos);
    CarrFor();
    CmbPor->setCurrentIndex(0);
    // Called directly because CmbPor already stands at 0 after being filled: setting the same
    // index emits no signal, and the controls of all modes would stay visible together.
    CmbPor_Click();
    // Adding items left both boxes on their first entry; this moves the upper one to the last, so
    // the range starts out covering the whole list.
    escolheExtremos(CmbDaFamilia, CmbAFamilia);
    escolheExtremos(CmbDoG, CmbAoG);
}

// Reloads both supplier boxes for the chosen supplier type, at start and whenever the type
// changes. The range goes back to the full list, so suppliers picked under the previous type are
// lost.
void FrmArtEtiq::CarrFor()
{
    // addItem appends, so without clearing, the suppliers of the previous type would stay in the
    // list.
    CmbDoFornecedor->clear();
    CmbAoFornecedor->clear();
    const auto f = Listagens::fornecedoresEtiquetas(m_db, CmbFor->currentText());
    preencheOrdenada(CmbDoFornecedor, f);
    preencheOrdenada(CmbAoFornecedor, f);
    escolheExtremos(CmbDoFornecedor, CmbAoFornecedor);
}

// Hides the controls of all modes and then shows those of the chosen one, so it need not know
// which mode was shown before.
void FrmArtEtiq::CmbPor_Click()
{
    // A control that belongs to some modes must be listed here, or it stays on screen after a
    // change to another mode. Label4 and Label5 are absent because each mode uses them with its
    // own text.
    const QList<QWidget*> todos{TxtDoCodigo, CmdDoCod,        TxtAoCodigo,     CmdAoCod, TxtDoNome, TxtAoNome,
                                CmbDaFamilia, CmbAFamilia,    Label3,          CmbFor,   CmbDoFornecedor,
                                CmbAoFornecedor, TxtDoG,      TxtAoG,          CmbDoG,   CmbAoG};
    for (QWidget* w : todos)
        w->setVisible(false);
    auto mostra = [](std::initializer_list<QWidget*> ws) {
        for (QWidget* w : ws)
            w->setVisible(true);
    };
    // With nothing selected the data converts to 0, which matches no case: the bounds stay hidden
    // and the labels keep their text.
    switch (CmbPor->currentData().toInt()) {
    case 1:
        Label4->setText(QString::fromUtf8("Do código:"));
        Label5->setText(QString::fromUtf8("Ao código:"));
        mostra({TxtDoCodigo, CmdDoCod, TxtAoCodigo, CmdAoCod});
        break;
    case 2:
        Label4->setText(QStringLiteral("Do nome:"));
        Label5->setText(QStringLiteral("Ao nome:"));
        mostra({TxtDoNome, TxtAoNome});
        break;
    // Both family modes use the same pair of boxes; the difference between them travels in the
    // filter's mode.
    case 3:
    case 4:
        Label4->setText(QString::fromUtf8("Da família:"));
        Label5->setText(QString::fromUtf8("À família:"));
        mostra({CmbDaFamilia, CmbAFamilia});
        break;
    case 5:
        Label4->setText(QStringLiteral("Do fornecedor:"));
        Label5->setText(QStringLiteral("Ao fornecedor:"));
        mostra({Label3, CmbFor, CmbDoFornecedor, CmbAoFornecedor});
        break;
    // Modes 6 and 7 both select by group, but 6 takes typed numbers and 7 takes names from the
    // lists.
    case 6:
        Label4->setText(QStringLiteral("Do grupo:"));
        Label5->setText(QStringLiteral("Ao grupo:"));
        mostra({TxtDoG, TxtAoG});
        break;
    case 7:
        Label4->setText(QStringLiteral("Do grupo:"));
        Label5->setText(QStringLiteral("Ao grupo:"));
        mostra({CmbDoG, CmbAoG});
        break;
    default:
        break;
    }
}

// Fills the fields of the chosen mode and leaves the others at their defaults, so text still
// standing in a hidden box has no effect on the labels.
Listagens::FiltroEtiquetasArtigos FrmArtEtiq::filtro() const
{
    using M = Listagens::ModoEtiquetas;
    Listagens::FiltroEtiquetasArtigos f;
    // Keeps the cast within the seven modes: no selection gives 0, which becomes 1, the code mode,
    // while 5 stays 5.
    f.modo = static_cast<M>(qBound(1, CmbPor->currentData().toInt(), 7));
    switch (f.modo) {
    case M::Codigo:
        f.de = TxtDoCodigo->text();
        f.ate = TxtAoCodigo->text();
        break;
    case M::Nome:
        f.de = TxtDoNome->text();
        f.ate = TxtAoNome->text();
        break;
    case M::FamiliaCodigo:
    case M::FamiliaDescricao:
        f.de = CmbDaFamilia->currentText();
        f.ate = CmbAFamilia->currentText();
        break;
    case M::Fornecedor:
        f.de = CmbDoFornecedor->currentText();
        f.ate = CmbAoFornecedor->currentText();
        // The supplier boxes list one type at a time, so the type goes along with the two names.
        f.tipoFornecedor = CmbFor->currentText();
        break;
    case M::GrupoCodigo: {
        bool ok = false;
        // The bound is set when the text converts to a number. An empty box fails the conversion
        // and sets nothing, whereas a typed 0 is a real bound of 0.
        if (const qint64 v = TxtDoG->text().toLongLong(&ok); ok)
            f.grupoDe = v;
        if (const qint64 v = TxtAoG->text().toLongLong(&ok); ok)
            f.grupoAte = v;
        break;
    }
    case M::GrupoDescricao:
        f.de = CmbDoG->currentText();
        f.ate = CmbAoG->currentText();
        break;
    }
    return f;
}

QString FrmArtEtiq::layoutEscolhido() const
{
    const QListWidgetItem* i = Lista->currentItem();
    // In a list widget the current item can be unselected, for instance after it is deselected
    // with Ctrl and a click. Such a row counts as no choice, and the result is empty.
    return i && i->isSelected() ? i->text() : QString();
}

// Returns how many copies the callback accepted, and stops at the first failure. With a quantity
// of 3 and the second copy refused, the first pass raises feitas to 1, the second returns 1 and
// the third is not tried.
int FrmArtEtiq::imprimeCopias(const Destino& destino)
{
    bool ok = false;
    // A quantity of 0 or below is a valid number here: the loop makes no pass and the method
    // returns 0 without a message.
    const int copias = txtCopias->text().trimmed().toInt(&ok);
    if (!ok) {
        Prompt::mensagem(QString::fromUtf8("A quantidade de etiquetas não é um número."), Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao, windowTitle());
        return 0;
    }
    // Checked before the loop, so a missing layout gives one message and no report is started.
    if (layoutEscolhido().isEmpty()) {
        Prompt::mensagem(QStringLiteral("Escolha o formato da etiqueta."), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao,
                         windowTitle());
        return 0;
    }
    int feitas = 0;
    for (int i = 0; i < copias; ++i) {
        // Each copy is a job of its own over the articles as they stand now.
        auto prep = Listagens::relatorioEtiquetasArtigos(m_db, m_pasta, layoutEscolhido(), filtro(),
                                                       QCoreApplication::applicationName(),
                                                       Movimentos::valoresLayoutDe(ModMain::ctx()));
        if (!prep) {
            Prompt::mostraFalha(prep);
            return feitas;
        }
        // The prepared report is moved into its run and cannot serve a second one, so each pass
        // prepares its own.
        Relatorios::CorridaRelatorio corrida(std::move(*prep));
        auto doc = corrida.executaAteAoFim();
        if (!doc) {
            Prompt::mostraFalha(doc);
            return feitas;
        }
        QString erro;
        if (!destino(**doc, &erro)) {
            // A callback that returns false with no text stops the remaining copies without a
            // message.
            if (!erro.isEmpty())
                Prompt::erro(erro);
            return feitas;
        }
        ++feitas;
    }
    return feitas;
}

void FrmArtEtiq::cmdPrint_Click()
{
    // Read once and captured by value, so all copies of one click go to the same printer.
    const QString impressora = cmbPrinter->currentText();
    imprimeCopias([this, impressora](const Relatorios::Documento& doc, QString* erro) {
        // The count passed is 1 because the loop in imprimeCopias does the repeating; passing the
        // quantity here would multiply it by itself.
        return Relatorios::Impressao::imprime(doc, impressora, 1, true, this, erro);
    });
}

void FrmArtEtiq::cmdEdit_Click()
{
    // Unlike printing, this does not check for a selection: with no layout chosen, an empty name
    // is passed on.
    JanelasDocumentos::editaLayoutDaPasta(m_pasta, layoutEscolhido());
}

void FrmArtEtiq::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The background is painted again on each resize, after the base class has handled the event,
    // so that it follows the new size.
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
