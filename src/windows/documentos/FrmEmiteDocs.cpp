/*
 * Lets the user pick a document type and a range of numbers, and emits those documents to the
 * viewer, a printer or the e-mail printer. Picking a type proposes its number of copies; viewing,
 * printing and sending then meet in MostraDoc, which turns the state of the controls into emission
 * options. preVisualiza takes the same path from outside, filling the controls first. The name of
 * the alternative layout is kept both in TxtDriver and in the stored settings, and OK and Cancel
 * carry it between the two. The program-wide flag bCarregando silences the type list while the
 * constructor fills it.
 */
#include "windows/documentos/FrmEmiteDocs.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/documentos/TiposDocumento.h"
#include "platform/ModFUndo.h"
#include "platform/Registo.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/Moldura.h"
#include "windows/dialogos/FrmEMail.h"
#include "windows/dialogos/FrmLocDocs.h"
#include "windows/documentos/EmissaoDocumentos.h"
#include "platform/relatorios/Impressao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The stored entry for the alternative layout: formatoGuardado reads it and CmdOK_Click writes it,
// so both have to use this one name.
const QString kFormato = QStringLiteral("Formato");
const QString kJanelaSetup = QStringLiteral("FrmSetup");
// The copies asked of one document at most.
constexpr int kMaximoCopias = 99;

// An entry that cannot be read gives an empty text, which leaves TxtDriver blank.
QString formatoGuardado()
{
    return Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, kFormato).value_or(QString());
}

} // namespace

// The order matters: the controls are created and laid out, then connected, and filled last,
// because filling ends in CmbTipDoc_Click, which writes to TxtNVias. The options received are kept
// as the base that MostraDoc copies for each emission.
FrmEmiteDocs::FrmEmiteDocs(QSqlDatabase db, Janelas::Principal* principal, QWidget* pai,
                           const Movimentos::OpcoesEmissao& opcoes)
    : QWidget(pai)
    , m_db(std::move(db))
    , m_principal(principal)
    , m_opcoes(opcoes)
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("frmEmiteDocs"));
    setWindowTitle(QString::fromUtf8("Emissão de documentos"));
    // Qt deletes the window once it is closed, so it has to be created with new, and no pointer to
    // it may be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    const auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    const auto numero = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(255);
        return e;
    };

    CmbTipDoc = new QComboBox(this);
    CmbTipDoc->setObjectName(QStringLiteral("CmbTipDoc"));
    QFont fixa(QStringLiteral("Courier New"));
    fixa.setStyleHint(QFont::TypeWriter);
    CmbTipDoc->setFont(fixa);
    CmbTipDoc->setMinimumWidth(320);
    TxtPDoc = numero("TxtPDoc");
    TxtUDoc = numero("TxtUDoc");
    CmdPDoc = botao("CmdPDoc", QStringLiteral("..."));
    CmdUDoc = botao("CmdUDoc", QStringLiteral("..."));
    for (QPushButton* b : {CmdPDoc, CmdUDoc})
        b->setFixedWidth(28);
    TxtNVias = new QSpinBox(this);
    TxtNVias->setObjectName(QStringLiteral("TxtNVias"));
    // setValue also keeps to this range: a type stored with 0 copies shows 1, and one stored with
    // 120 shows 99.
    TxtNVias->setRange(1, kMaximoCopias);
    TxtNVias->setAlignment(Qt::AlignRight);
    CKVal = new QCheckBox(QString::fromUtf8("Ordenação numérica"), this);
    CKVal->setObjectName(QStringLiteral("CKVal"));
    CKRec = new QCheckBox(this);
    CKRec->setObjectName(QStringLiteral("CKRec"));
    // CKRec has no text of its own; this flat button stands beside it as its caption. The two act
    // separately: the box decides whether the alternative layout is used, the button opens or
    // closes the chooser.
    LblRec = botao("LblRec", QString::fromUtf8("Recibo Provisório"));
    LblRec->setFlat(true);
    QFont sublinhada = LblRec->font();
    sublinhada.setUnderline(true);
    LblRec->setFont(sublinhada);
    LblRec->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #1a4ea0; text-align: left; padding: 0; }"));

    CmdVer0 = botao("CmdVer0", QStringLiteral("&Ver"));
    CmdVer1 = botao("CmdVer1", QStringLiteral("I&mprimir"));
    cmdGera = botao("cmdGera", QStringLiteral("&Enviar"));
    CmdSair = botao("CmdSair", QStringLiteral("&Sair"));
    CmdImp = botao("CmdImp", QString());
    CmdImp->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    CmdImp->setToolTip(QStringLiteral("Selecciona impressora"));
    CmdEmail = botao("CmdEmail", QStringLiteral("Exportar"));
    for (QPushButton* b : {LblRec, CmdVer0, CmdVer1, CmdSair})
        b->setCursor(Qt::PointingHandCursor);

    auto* filtros = new QGridLayout;
    const auto rotulo = [filtros](int r, int c, const QString& texto, QWidget* w) {
        auto* l = new QLabel(texto);
        l->setBuddy(w);
        filtros->addWidget(l, r, c);
    };
    rotulo(0, 0, QStringLiteral("Tipo doc:"), CmbTipDoc);
    filtros->addWidget(CmbTipDoc, 0, 1, 1, 4);
    rotulo(1, 0, QString::fromUtf8("Do número:"), TxtPDoc);
    filtros->addWidget(TxtPDoc, 1, 1);
    filtros->addWidget(CmdPDoc, 1, 2);
    rotulo(1, 3, QString::fromUtf8("NºVias"), TxtNVias);
    filtros->addWidget(TxtNVias, 1, 4);
    rotulo(2, 0, QString::fromUtf8("Ao número:"), TxtUDoc);
    filtros->addWidget(TxtUDoc, 2, 1);
    filtros->addWidget(CmdUDoc, 2, 2);
    filtros->addWidget(CKVal, 2, 3, 1, 2);
    auto* recibo = new QHBoxLayout;
    recibo->setSpacing(2);
    recibo->addWidget(CKRec);
    recibo->addWidget(LblRec);
    recibo->addStretch(1);
    filtros->addLayout(recibo, 3, 3, 1, 2);
    // Column 5 holds no control. It takes up the spare width, so the fields stay together on the
    // left.
    filtros->setColumnStretch(5, 1);

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {CmdVer0, CmdVer1, cmdGera, CmdSair})
        botoes->addWidget(b);
    auto* direita = new QVBoxLayout;
    direita->addLayout(botoes);
    direita->addStretch(1);
    auto* exportar = new QHBoxLayout;
    exportar->addStretch(1);
    exportar->addWidget(CmdImp);
    exportar->addWidget(CmdEmail);
    direita->addLayout(exportar);
    auto* topo = new QHBoxLayout;
    topo->addLayout(filtros, 1);
    topo->addLayout(direita);

    ARV = new Relatorios::VisorRelatorio(this);
    ARV->setObjectName(QStringLiteral("ARV"));
    // Printing goes through "I&mprimir" and the printer of the set-up window.
    ARV->desligaFerramenta(QStringLiteral("Imprimir"));
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(ARV, 1);

    // The alternative layout's chooser, over the viewer.
    FrameDocs = new QFrame(this);
    FrameDocs->setObjectName(QStringLiteral("FrameDocs"));
    FrameDocs->setFrameShape(QFrame::Box);
    // Without a filled background the viewer beneath would show through the gaps between the
    // chooser's controls.
    FrameDocs->setAutoFillBackground(true);
    Lista = new QListWidget(FrameDocs);
    Lista->setObjectName(QStringLiteral("Lista"));
    TxtDriver = new QLineEdit(FrameDocs);
    TxtDriver->setObjectName(QStringLiteral("TxtDriver"));
    cmdEdit = new QPushButton(QStringLiteral("..."), FrameDocs);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdEdit->setFixedWidth(28);
    CmdOK = new QPushButton(QStringLiteral("&OK"), FrameDocs);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdCancel = new QPushButton(QStringLiteral("&Cancelar"), FrameDocs);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    for (QPushButton* b : {CmdOK, CmdCancel})
        b->setCursor(Qt::PointingHandCursor);
    auto* fl = new QVBoxLayout(FrameDocs);
    fl->addWidget(Lista, 1);
    auto* fd = new QHBoxLayout;
    fd->addWidget(TxtDriver, 1);
    fd->addWidget(cmdEdit);
    fl->addLayout(fd);
    auto* fb = new QHBoxLayout;
    fb->addStretch(1);
    fb->addWidget(CmdOK);
    fb->addWidget(CmdCancel);
    fl->addLayout(fb);
    // The frame belongs to no layout of the window, so its size is given here and its position
    // comes from centraEscolha.
    FrameDocs->resize(360, 300);
    FrameDocs->hide();

    // The document lookup writes here.
    registaCampo(QStringLiteral("CmbTipDoc"), CmbTipDoc);
    registaCampo(QStringLiteral("TxtPDoc"), TxtPDoc);
    registaCampo(QStringLiteral("TxtUDoc"), TxtUDoc);

    // Typing the first number puts the same text into the last.
    connect(TxtPDoc, &QLineEdit::textChanged, TxtUDoc, &QLineEdit::setText);
    // Filling the list changes its current index by itself: the first item added to an empty combo
    // box becomes the current one. The flag keeps that from reading the copies in the middle of
    // the loading.
    connect(CmbTipDoc, &QComboBox::currentIndexChanged, this, [this] {
        if (!ModMain::ctx().bCarregando)
            CmbTipDoc_Click();
    });
    connect(CmdPDoc, &QPushButton::clicked, this, [this] { procuraNumero(1); });
    connect(CmdUDoc, &QPushButton::clicked, this, [this] { procuraNumero(2); });
    connect(CmdVer0, &QPushButton::clicked, this, [this] { MostraDoc(Ver); });
    connect(CmdVer1, &QPushButton::clicked, this, [this] { MostraDoc(Imprimir); });
    connect(cmdGera, &QPushButton::clicked, this, [this] { MostraDoc(Enviar); });
    connect(CmdSair, &QPushButton::clicked, this, [this] { Moldura::fecha(this); });
    connect(CmdEmail, &QPushButton::clicked, this, [this] { FrmEMail::abre(ARV, window()); });
    // There is nothing to export until the viewer holds a report; MostraDoc looks again after each
    // emission.
    CmdEmail->setEnabled(false);
    // The printer is chosen in the set-up window, when the program has it.
    CmdImp->setEnabled(m_principal && m_principal->temJanela(kJanelaSetup));
    connect(CmdImp, &QPushButton::clicked, this, [this] {
        if (m_principal)
            m_principal->abreJanela(kJanelaSetup);
    });
    connect(LblRec, &QPushButton::clicked, this, &FrmEmiteDocs::alternaEscolha);
    connect(Lista, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { TxtDriver->setText(i->text()); });
    connect(CmdOK, &QPushButton::clicked, this, &FrmEmiteDocs::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmEmiteDocs::CmdCancel_Click);
    // Opens the layout named in the field at the moment of the click, whether or not OK has stored
    // it.
    connect(cmdEdit, &QPushButton::clicked, this, [this] { JanelasDocumentos::editaLayout(TxtDriver->text()); });

    // Enter moves on to the next control.
    for (QWidget* w : std::initializer_list<QWidget*>{CmbTipDoc, TxtPDoc, TxtUDoc, TxtNVias, CKVal, CKRec, TxtDriver})
        w->installEventFilter(this);

    resize(1000, 680);

    // The layout files, the last alternative layout and the types.
    ModMain::Contexto& c = ModMain::ctx();
    // The earlier value is put back afterwards instead of false, so that a window built during
    // some other loading does not end that loading's silence.
    const bool carregando = c.bCarregando;
    c.bCarregando = true;
    // QDir matches the pattern without regard to case, so a file ending in .RPX is listed too.
    Lista->addItems(QDir(c.sErpsDir).entryList({QStringLiteral("*.rpx")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    TxtDriver->setText(formatoGuardado());
    carregaTipos();
    c.bCarregando = carregando;
    if (CmbTipDoc->count() > 0) {
        CmbTipDoc->setCurrentIndex(0);
        // Called directly because the first item is already current after the filling:
        // setCurrentIndex(0) then changes nothing and sends no signal.
        CmbTipDoc_Click();
    }
}

// Needs bCarregando set by the caller, since both clear and addItem can change the current index.
// The list is emptied before the read, so a failed read leaves it empty and MostraDoc then refuses
// to emit. Each item carries its type's code as data, and the other methods work from that code,
// not from the text.
void FrmEmiteDocs::carregaTipos()
{
    CmbTipDoc->clear();
    const ResultadoDe<QList<Manutencao::TipoDocumento>> tipos = Movimentos::tiposComLayout(m_db);
    if (!tipos) {
        Prompt::erro(tipos.mensagem);
        return;
    }
    for (const Manutencao::TipoDocumento& t : *tipos)
        CmbTipDoc->addItem(t.texto, t.codigo);
}

void FrmEmiteDocs::CmbTipDoc_Click()
{
    if (CmbTipDoc->currentIndex() < 0)
        return;
    // Two levels of result: the outer one tells whether the read worked, the inner one whether the
    // type still exists. Hence the double dereference below.
    const ResultadoDe<std::optional<qint16>> copias = Movimentos::copiasDoTipo(m_db, CmbTipDoc->currentData().toInt());
    if (!copias) {
        Prompt::erro(copias.mensagem);
        return;
    }
    // A type that is gone leaves the copies as they were.
    if (*copias)
        TxtNVias->setValue(**copias);
}

// The mode changes only where the documents go; range, copies and layout are taken from the
// controls in the same way for all three. The checks that can refuse come first, before the cursor
// or the viewer is touched.
void FrmEmiteDocs::MostraDoc(int modo)
{
    if (CmbTipDoc->currentIndex() < 0) {
        Prompt::mensagem(QString::fromUtf8("Não há nenhum tipo de documento com formato."), Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao);
        return;
    }
    const qint16 tipo = qint16(CmbTipDoc->currentData().toInt());

    // The alternative layout: only the bare name of a file of the layouts folder; the type's
    // own layout must exist all the same.
    QString layout;
    // With the box clear, layout stays empty and whatever TxtDriver holds has no effect.
    if (CKRec->isChecked()) {
        const QString texto = TxtDriver->text().trimmed();
        layout = TiposDocumento::ficheiroLayout(texto);
        // The name has to come back from ficheiroLayout exactly as typed, apart from outer spaces:
        // one that it alters is refused, not quietly replaced by the altered form. The two dot
        // names are tested apart because they stand for folders.
        if (layout.isEmpty() || layout != texto || layout == QLatin1String(".") || layout == QLatin1String("..")) {
            Prompt::mensagem(Movimentos::textoLayoutInexistente(), Prompt::Botoes::Ok, Prompt::Icone::Critico);
            return;
        }
    }

    // Works on a copy, so the viewer callback set for one viewing does not remain in m_opcoes and
    // turn up in a later print.
    Movimentos::OpcoesEmissao o = m_opcoes;
    o.ordemNumerica = CKVal->isChecked();
    o.tipoSemEspacos = true;
    o.exigeLayoutDoTipo = true;
    QString impressora;
    if (modo == Ver) {
        // Each copy in turn in the viewer: it ends on the last copy of the last document.
        o.mostraCopia = [this](std::shared_ptr<Relatorios::Documento> copia, qint16, const QString&) {
            ARV->defineDocumento(std::move(copia));
            return Resultado::sucesso();
        };
    } else if (modo == Enviar) {
        impressora = QString::fromLatin1(Movimentos::kImpressoraEmail);
    } else {
        // The document printer chosen in the set-up window; one that is not installed is passed
        // over for the default printer.
        impressora = Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, ModMain::ctx().sChaveImpressora)
                         .value_or(QString())
                         .trimmed();
        // The installed printers are not consulted when the options bring their own criaImpressora
        // or when the name is that of the PDF printer. Otherwise the name must match exactly,
        // capitals included: a stored "Sala 2" that is missing from the system's list becomes an
        // empty name.
        if (!impressora.isEmpty() && !m_opcoes.criaImpressora && impressora != Relatorios::Impressao::nomeImpressoraPdf()
            && !QPrinterInfo::availablePrinterNames().contains(impressora))
            impressora.clear();
    }

    // Override cursors are stacked, so this call needs its one matching restore; a return placed
    // between the two would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    JanelasDocumentos::EmiteDocumentosComMensagem(tipo, TxtPDoc->text(), TxtUDoc->text(), qint16(TxtNVias->value()), layout,
                                      impressora, o);
    QApplication::restoreOverrideCursor();
    // Asks the viewer and not the outcome of this run: a report it still holds from an earlier
    // viewing keeps the export available after a print.
    CmdEmail->setEnabled(ARV->temRelatorio());
}

// Looks for the type by code and falls back on its text. The window is brought to the front even
// when neither is found. CKRec is left as it stands, so a ticked alternative layout applies to
// this preview as well.
void FrmEmiteDocs::preVisualiza(const QString& textoTipo, int tipoDoc, const QString& numero, bool ordemNumerica)
{
    int i = CmbTipDoc->findData(tipoDoc);
    if (i < 0)
        i = CmbTipDoc->findText(textoTipo);
    Moldura::de(this)->show();
    Moldura::de(this)->raise();
    activateWindow();
    // A type without a layout is not in the list: nothing can be shown of it.
    if (i < 0) {
        Prompt::mensagem(Movimentos::textoLayoutInexistente(), Prompt::Botoes::Ok, Prompt::Icone::Critico);
        return;
    }
    CmbTipDoc->setCurrentIndex(i);
    // When the type was already the current one, setCurrentIndex sends no signal; this call resets
    // the copies to the type's own number in that case too.
    CmbTipDoc_Click();
    TxtPDoc->setText(numero);
    // Not redundant with the copying from the first field. With 5 and 9 in the fields and a
    // preview of 5, the line above changes nothing and sends no signal; without this one the range
    // would stay 5 to 9.
    TxtUDoc->setText(numero);
    CKVal->setChecked(ordemNumerica);
    MostraDoc(Ver);
}

// The value 1 stands for the first number and 2 for the last. A change to the first is copied into
// the last, so the last has to be looked up after it. The field is left selected, ready to be
// typed over.
void FrmEmiteDocs::procuraNumero(qint16 campo)
{
    FrmLocDocs::pesquisa(m_db, {this, campo}, this);
    QLineEdit* e = campo == 1 ? TxtPDoc : TxtUDoc;
    e->setFocus();
    e->selectAll();
}

// Closing the chooser this way neither stores nor restores TxtDriver: the text stays in the field,
// and MostraDoc uses it if the box is ticked.
void FrmEmiteDocs::alternaEscolha()
{
    if (FrameDocs->isVisible()) {
        FrameDocs->hide();
        return;
    }
    centraEscolha();
    FrameDocs->show();
    FrameDocs->raise();
}

// Stores the name as typed, and it becomes the starting value the next time the window is built.
// It is checked only when a document is emitted, and CKRec is not ticked here.
void FrmEmiteDocs::CmdOK_Click()
{
    Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, kFormato, TxtDriver->text());
    FrameDocs->hide();
}

// Goes back to the last stored name, which may differ from what the field held when the chooser
// was opened.
void FrmEmiteDocs::CmdCancel_Click()
{
    TxtDriver->setText(formatoGuardado());
    FrameDocs->hide();
}

// For a window of 1000 by 680 and the chooser's 360 by 300 this gives the position 320, 190.
void FrmEmiteDocs::centraEscolha()
{
    FrameDocs->move((width() - FrameDocs->width()) / 2, (height() - FrameDocs->height()) / 2);
}

void FrmEmiteDocs::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events come again each time the window is hidden and shown; placing it only the first
    // time keeps the size the user has since given it.
    if (m_colocada)
        return;
    m_colocada = true;
    // Inside the main window: at the top left of its work area, filling it.
    QWidget* moldura = Moldura::de(this);
    if (moldura != this && moldura->parentWidget()) {
        const QSize area = moldura->parentWidget()->size();
        // The minimum wins over a small work area: 1200 by 400 gives a frame of 1200 by 480.
        moldura->setGeometry(0, 0, std::max(640, area.width()), std::max(480, area.height()));
    }
}

void FrmEmiteDocs::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
    // Done even while the chooser is hidden, which does no harm, since alternaEscolha centres it
    // again before showing it.
    centraEscolha();
}

bool FrmEmiteDocs::eventFilter(QObject* objecto, QEvent* evento)
{
    // While a popup such as the open type list is showing, Enter is left to it, so that it can
    // choose the item.
    if (evento->type() == QEvent::KeyPress && !QApplication::activePopupWidget()) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            // Reports the key as handled, so the field itself never receives Enter. The filter is
            // on the entry controls and not on the buttons, which keep their own handling of the
            // key.
            return true;
        }
    }
    return QWidget::eventFilter(objecto, evento);
}
