/*
 * Lists the documents that match the chosen filters and turns the marked ones into documents of
 * another type. The filter controls lead to CarregaDocumentos, which gathers the choices, has them
 * verified and refills the candidates on the first tab. The launch button stores the choices for
 * the next opening and sends the marked keys to Transformacao::transforma, which reports through
 * callbacks that move the bar and add rows to the second tab. m_carregando holds back the loading
 * while the constructor sets the defaults, so the list is read once on opening.
 */
#include "windows/documentos/FrmTransf.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/GravacaoDocumento.h"
#include "data/Numeracao.h"
#include "platform/ModFUndo.h"
#include "platform/Registo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/dialogos/clsPrintLV.h"
#include "windows/saft/FrmSaftMotivos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTituloTransf = QString::fromUtf8("Transformação");
// The three names under which cmdExe_Click stores the choices and from which the next opening
// reads them back; reading and writing must use the same ones.
const QString kRegOrigem = QStringLiteral("TransfDocOrig");
const QString kRegDestino = QStringLiteral("TransfDocDest");
const QString kRegGuia = QStringLiteral("TransfColocaGuia");

// The code stored with the chosen item, or 0 when nothing is chosen, as happens with an empty
// list.
int dadosTransf(const QComboBox* c)
{
    return c->currentIndex() < 0 ? 0 : c->currentData().toInt();
}

// A stored value read as the number at the start of its text (0 when there is none).
int valorRegisto(const QString& nome)
{
    // A name never stored gives 0, which leaves the guide box unticked and normally sends the
    // lists to their first type.
    const std::optional<QString> v = Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, nome);
    return v ? int(ModBD::valorNumerico(*v)) : 0;
}

// The program's working date, or today when none is set. It feeds both the default date range and
// the context of each call to the service.
QDate dataTrabalhoTransf()
{
    const QDate d = ModMain::ctx().dDataTrabalho;
    return d.isValid() ? d : QDate::currentDate();
}

// Columns are text and read-only unless asked otherwise.
Grelhas::Coluna colunaTransf(const QString& nome, const QString& legenda, Grelhas::TipoColuna tipo = Grelhas::TipoColuna::Texto,
                             const QString& formato = {}, bool editavel = false)
{
    Grelhas::Coluna c;
    c.nome = nome;
    c.legenda = legenda;
    c.tipo = tipo;
    c.formato = formato;
    c.editavel = editavel;
    return c;
}

} // namespace

// Builds the controls, then sets the defaults, fills the lists, connects the signals and loads the
// candidates, in that order: connecting last keeps the initial values from starting reloads of
// their own.
FrmTransf::FrmTransf(QSqlDatabase db, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_fundo(ModFUndo::texturaFundo())
{
    using Grelhas::TipoColuna;
    setObjectName(QStringLiteral("FrmTransf"));
    setWindowTitle(kTituloTransf);
    setModal(true);
    // Sets the whole set of window buttons, so that the dialog can be minimised and maximised.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    const auto combo = [](const char* nome, QWidget* pai, bool courier) {
        auto* c = new QComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        if (courier) {
            QFont f(QStringLiteral("Courier New"));
            f.setPointSizeF(8.25);
            // Where Courier New is missing, the hint asks for another fixed-width font, so the
            // item texts keep their alignment.
            f.setStyleHint(QFont::Monospace);
            c->setFont(f);
        }
        return c;
    };
    const auto data = [](const char* nome, QWidget* pai) {
        auto* d = new QDateEdit(pai);
        d->setObjectName(QString::fromLatin1(nome));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        return d;
    };
    const auto caixa = [](const char* nome, const QString& texto, QWidget* pai) {
        auto* c = new QCheckBox(texto, pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };

    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    Frame1_1 = new QWidget(TabStrip1);
    Frame1_1->setObjectName(QStringLiteral("Frame1_1"));
    Frame1_2 = new QWidget(TabStrip1);
    Frame1_2->setObjectName(QStringLiteral("Frame1_2"));
    TabStrip1->addTab(Frame1_1, QStringLiteral("Origem"));
    TabStrip1->addTab(Frame1_2, QStringLiteral("Resultado"));

    CmbDocOrig = combo("CmbDocOrig", Frame1_1, true);
    CmbDocFin = combo("CmbDocFin", Frame1_1, true);
    DaData = data("DaData", Frame1_1);
    AData = data("AData", Frame1_1);
    TxtDoNum = new QLineEdit(Frame1_1);
    TxtDoNum->setObjectName(QStringLiteral("TxtDoNum"));
    TxtAoNum = new QLineEdit(Frame1_1);
    TxtAoNum->setObjectName(QStringLiteral("TxtAoNum"));
    CmbTData = combo("CmbTData", Frame1_1, false);
    // The order matters: escolhas() takes index 1 as the date of the transformation and anything
    // else as that of the document.
    CmbTData->addItems({QStringLiteral("do documento"), QString::fromUtf8("da transformação")});
    ChkGuia = caixa("ChkGuia", QString::fromUtf8("Coloca nº guia"), Frame1_1);
    ChkGuia->setToolTip(QString::fromUtf8("Coloca indicação da guia no documento final"));
    CKTer = caixa("CKTer", QStringLiteral("Usa dados da ficha"), Frame1_1);
    ckIgnoraTrf = caixa("ckIgnoraTrf", QStringLiteral("Ignora marca transformados"), Frame1_1);
    ckMarca = caixa("ckMarca", QStringLiteral("Marca/desmarca todos"), Frame1_1);
    txtLinhaExtra = new QLineEdit(Frame1_1);
    txtLinhaExtra->setObjectName(QStringLiteral("txtLinhaExtra"));

    auto* escolhasLayout = new QGridLayout;
    // Puts the label in column c and its control in c + 1, so the pairs start at columns 0, 2 and
    // 4.
    const auto linha = [escolhasLayout](int r, int c, const QString& texto, QWidget* w) {
        auto* l = new QLabel(texto);
        l->setBuddy(w);
        escolhasLayout->addWidget(l, r, c);
        escolhasLayout->addWidget(w, r, c + 1);
    };
    linha(0, 0, QStringLiteral("Doc. Origem:"), CmbDocOrig);
    linha(1, 0, QStringLiteral("Doc. Final:"), CmbDocFin);
    linha(2, 0, QStringLiteral("Data a colocar:"), CmbTData);
    linha(0, 2, QStringLiteral("Da Data:"), DaData);
    linha(1, 2, QString::fromUtf8("À Data:"), AData);
    linha(0, 4, QString::fromUtf8("Do Número:"), TxtDoNum);
    linha(1, 4, QString::fromUtf8("Ao Número:"), TxtAoNum);
    escolhasLayout->addWidget(ChkGuia, 2, 2, 1, 2);
    escolhasLayout->addWidget(CKTer, 2, 4, 1, 2);
    escolhasLayout->addWidget(ckIgnoraTrf, 3, 2, 1, 2);
    escolhasLayout->addWidget(ckMarca, 3, 4, 1, 2);
    auto* extra = new QLabel(QStringLiteral("Linha texto a acrescentar aos documentos:"));
    extra->setBuddy(txtLinhaExtra);
    escolhasLayout->addWidget(extra, 4, 0, 1, 2);
    escolhasLayout->addWidget(txtLinhaExtra, 4, 2, 1, 4);
    // Only the columns that hold controls stretch; the first pair gets twice the share because its
    // lists show the long document texts.
    escolhasLayout->setColumnStretch(1, 2);
    escolhasLayout->setColumnStretch(3, 1);
    escolhasLayout->setColumnStretch(5, 1);

    const QString formatoValor = QStringLiteral("#,##0.00");
    ListView1 = new Grelhas::Grelha(Frame1_1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // CarregaDocumentos fills these nine columns by position, so its row and this list must change
    // together. Only the mark can be edited; the key column is what TransformaMarcados sends on.
    m_candidatos = new Grelhas::ModeloMemoria(
        {colunaTransf(QStringLiteral("Marca"), QString(), TipoColuna::Caixa, {}, true),
         colunaTransf(QStringLiteral("Chave"), QStringLiteral("Chave")),
         colunaTransf(QStringLiteral("Data"), QStringLiteral("Data"), TipoColuna::Data, QStringLiteral("dd-mm-yyyy")),
         colunaTransf(QStringLiteral("Numero"), QString::fromUtf8("Número")),
         colunaTransf(QStringLiteral("Novo"), QString::fromUtf8("Nº Novo Doc")),
         colunaTransf(QStringLiteral("tipo"), QStringLiteral("tipo")),
         colunaTransf(QStringLiteral("Codigo"), QString::fromUtf8("Código"), TipoColuna::Numero, QStringLiteral("0")),
         colunaTransf(QStringLiteral("Nome"), QStringLiteral("Nome")),
         colunaTransf(QStringLiteral("Valor"), QStringLiteral("Valor"), TipoColuna::Numero, formatoValor)},
        this);
    ListView1->defineModelo(m_candidatos);
    auto* f1 = new QVBoxLayout(Frame1_1);
    f1->addLayout(escolhasLayout);
    f1->addWidget(ListView1, 1);

    ListView2 = new Grelhas::Grelha(Frame1_2);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    // Six columns, filled by position from the result callback in TransformaMarcados.
    m_resultado = new Grelhas::ModeloMemoria(
        {colunaTransf(QStringLiteral("Data"), QStringLiteral("Data"), TipoColuna::Data, QStringLiteral("dd-mm-yyyy")),
         colunaTransf(QStringLiteral("Numero"), QString::fromUtf8("Número")),
         colunaTransf(QStringLiteral("tipo"), QStringLiteral("tipo")),
         colunaTransf(QStringLiteral("Codigo"), QString::fromUtf8("Código"), TipoColuna::Numero, QStringLiteral("0")),
         colunaTransf(QStringLiteral("Nome"), QStringLiteral("Nome")),
         colunaTransf(QStringLiteral("Valor"), QStringLiteral("Valor"), TipoColuna::Numero, formatoValor)},
        this);
    ListView2->defineModelo(m_resultado);
    auto* f2 = new QVBoxLayout(Frame1_2);
    f2->addWidget(ListView2, 1);

    cmdExe = new QPushButton(QStringLiteral("&Transforma"), this);
    cmdExe->setObjectName(QStringLiteral("cmdExe"));
    cmdSair = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    // A range of 0 to 0 would make Qt show a busy bar; 0 to 1 with value 0 shows an empty one
    // until a run sets the real count.
    PBar->setRange(0, 1);
    PBar->setValue(0);
    PBar->setTextVisible(false);
    imgPrint = new QToolButton(this);
    imgPrint->setObjectName(QStringLiteral("imgPrint"));
    // The style's save icon stands in when the icon theme has no print icon.
    imgPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_DialogSaveButton)));
    imgPrint->setToolTip(QStringLiteral("Imprimir"));
    imgPrint->setAutoRaise(true);
    imgPrint->setCursor(Qt::PointingHandCursor);

    auto* fundo = new QHBoxLayout;
    fundo->addWidget(imgPrint);
    fundo->addWidget(PBar, 1);
    fundo->addWidget(cmdExe);
    fundo->addWidget(cmdSair);
    auto* l = new QVBoxLayout(this);
    l->addWidget(TabStrip1, 1);
    l->addLayout(fundo);
    resize(760, 520);

    // Opening: the defaults, the stored choices, the lists, then the candidates once.
    m_carregando = true;
    // The range goes from the first of the month to the working date: with 17 May it is 1 to 17
    // May.
    const QDate trabalho = dataTrabalhoTransf();
    DaData->setDate(QDate(trabalho.year(), trabalho.month(), 1));
    AData->setDate(trabalho);
    CmbTData->setCurrentIndex(0);
    // Together with the next line, a wide range of numbers, so the opening list is not narrowed
    // until the user types one.
    TxtDoNum->setText(QStringLiteral("0"));
    TxtAoNum->setText(QStringLiteral("9999999999"));
    ChkGuia->setChecked(valorRegisto(kRegGuia) != 0);
    // Needs the stored types, and comes before the connections so that filling the lists does not
    // reach CarregaDocumentos.
    CarregaListas();

    // Each of these filters rereads the list on change. The first number has no direct link to the
    // reload: it goes through the last number, which avoids two reads for one key press.
    connect(CmbDocOrig, &QComboBox::currentIndexChanged, this, &FrmTransf::CarregaDocumentos);
    connect(CmbDocFin, &QComboBox::currentIndexChanged, this, &FrmTransf::CarregaDocumentos);
    connect(DaData, &QDateEdit::dateChanged, this, &FrmTransf::CarregaDocumentos);
    connect(AData, &QDateEdit::dateChanged, this, &FrmTransf::CarregaDocumentos);
    connect(TxtAoNum, &QLineEdit::textChanged, this, &FrmTransf::CarregaDocumentos);
    // The last number follows the first as it is typed (and its change reloads the list).
    connect(TxtDoNum, &QLineEdit::textChanged, TxtAoNum, &QLineEdit::setText);
    connect(ckIgnoraTrf, &QCheckBox::toggled, this, &FrmTransf::CarregaDocumentos);
    connect(ckMarca, &QCheckBox::toggled, this, &FrmTransf::marcaTodos);
    connect(cmdExe, &QPushButton::clicked, this, &FrmTransf::cmdExe_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmTransf::reject);
    connect(imgPrint, &QToolButton::clicked, this, &FrmTransf::imgPrint_Click);

    TabStrip1->setCurrentIndex(0);
    // Must be lowered before the call below, which would otherwise return at once and leave the
    // list empty.
    m_carregando = false;
    CarregaDocumentos();
}

// Models and grids are all deleted as children of this window after this body. Detaching them
// first makes the order of those deletions irrelevant.
FrmTransf::~FrmTransf()
{
    ListView1->defineModelo(nullptr);
    ListView2->defineModelo(nullptr);
}

// Built anew for each call, so a change of working date or user in the program's context is picked
// up.
Transformacao::Contexto FrmTransf::contexto() const
{
    const ModMain::Contexto& c = ModMain::ctx();
    Transformacao::Contexto r;
    r.dDataTrabalho = dataTrabalhoTransf();
    r.iCodUtil = c.iCodUtil;
    r.bChavesGuid = c.bUseGUID;
    return r;
}

// A snapshot of the controls. Loading and transforming both take their choices from here, so the
// two read the window in the same way.
Transformacao::Escolhas FrmTransf::escolhas() const
{
    Transformacao::Escolhas e;
    e.iTipoOrigem = dadosTransf(CmbDocOrig);
    e.iTipoDestino = dadosTransf(CmbDocFin);
    e.dDe = DaData->date();
    e.dAte = AData->date();
    e.sDoNum = TxtDoNum->text();
    e.sAoNum = TxtAoNum->text();
    e.bDataTransformacao = CmbTData->currentIndex() == 1;
    e.bColocaGuia = ChkGuia->isChecked();
    e.bUsaFicha = CKTer->isChecked();
    e.bIgnoraTransformados = ckIgnoraTrf->isChecked();
    e.sLinhaExtra = txtLinhaExtra->text();
    return e;
}

// Fills both type lists and restores the stored choices. If the types cannot be read both stay
// empty, and dadosTransf then answers 0 for each.
void FrmTransf::CarregaListas()
{
    const int origem = valorRegisto(kRegOrigem);
    const int destino = valorRegisto(kRegDestino);
    CmbDocOrig->clear();
    CmbDocFin->clear();
    const ResultadoDe<QList<Transformacao::TipoDocumento>> tipos =
        Transformacao::tiposDocumento(m_db, ModMain::ctx().iCodUtil);
    if (!tipos) {
        Prompt::mostraFalha(tipos);
        return;
    }
    for (const Transformacao::TipoDocumento& t : *tipos) {
        CmbDocOrig->addItem(t.sTexto, t.iCodigo);
        // Any listed type can be a source, but only one that numbers its documents can be the
        // result.
        if (t.bNumera)
            CmbDocFin->addItem(t.sTexto, t.iCodigo);
    }
    // findData gives -1 for a stored type that is no longer listed; the first item is then taken,
    // or no choice at all from an empty list.
    const int io = CmbDocOrig->findData(origem);
    CmbDocOrig->setCurrentIndex(io >= 0 ? io : (CmbDocOrig->count() > 0 ? 0 : -1));
    const int iF = CmbDocFin->findData(destino);
    CmbDocFin->setCurrentIndex(iF >= 0 ? iF : (CmbDocFin->count() > 0 ? 0 : -1));
}

// Rereads the candidates for the current filters. Where it stops matters: a refused verification
// leaves the old rows on screen, while a failed read comes after the clearing and leaves the list
// empty.
void FrmTransf::CarregaDocumentos()
{
    if (m_carregando)
        return;
    const Transformacao::Escolhas e = escolhas();
    const Transformacao::Contexto ctx = contexto();
    const Transformacao::Verificacao v = Transformacao::verificaCarga(m_db, e, ctx);
    if (!v) {
        Prompt::mostraFalha(v);
        return;
    }
    m_candidatos->defineLinhas({});
    const ResultadoDe<std::vector<Transformacao::Candidato>> c = Transformacao::candidatos(m_db, e, ctx);
    if (!c) {
        Prompt::mostraFalha(c);
        return;
    }
    std::vector<QVariantList> linhas;
    linhas.reserve(c->size());
    // New rows take the state of the mark-all box, so a reload discards marks made one by one.
    const bool marca = ckMarca->isChecked();
    for (const Transformacao::Candidato& d : *c)
        linhas.push_back({marca, d.vChave, d.dData, d.sNumero, d.sNovo, d.sTipoTer, d.vCodigo, d.sNome, d.vValor});
    m_candidatos->defineLinhas(std::move(linhas));
}

// Overwrites each row's mark, including those the user set by hand.
void FrmTransf::marcaTodos(bool marca)
{
    for (int i = 0; i < m_candidatos->rowCount(); ++i)
        m_candidatos->defineValor(i, ColMarca, marca);
}

// The choices are stored before the run, so they are remembered even if nothing is marked or the
// transformation fails.
void FrmTransf::cmdExe_Click()
{
    Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, kRegOrigem, dadosTransf(CmbDocOrig));
    Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, kRegDestino, dadosTransf(CmbDocFin));
    Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, kRegGuia, ChkGuia->isChecked() ? 1 : 0);
    TransformaMarcados();
}

// Collects the marked keys in list order, runs the transformation and reports its outcome. With
// the first and third of three rows marked, two keys go out and the bar runs from 0 to 2.
void FrmTransf::TransformaMarcados()
{
    QList<QVariant> chaves;
    for (int i = 0; i < m_candidatos->rowCount(); ++i) {
        const QVariant m = m_candidatos->valor(i, ColMarca);
        if (m.toBool())
            chaves << m_candidatos->valor(i, ColChave);
    }
    // Returns before the button is disabled, so the user can mark something and try again.
    if (chaves.isEmpty()) {
        Prompt::mensagem(Transformacao::textoNenhumMarcado(), Prompt::Botoes::Ok, Prompt::Icone::Informacao);
        TabStrip1->setCurrentIndex(0);
        return;
    }
    // One run per opening, whatever its end.
    cmdExe->setEnabled(false);
    // The result tab is shown before the run starts, so its rows are seen as they arrive.
    TabStrip1->setCurrentIndex(1);
    m_resultado->defineLinhas({});
    PBar->setRange(0, int(chaves.size()));
    PBar->setValue(0);

    Transformacao::Chamadas c;
    c.progresso = [this](int feitos) {
        // Qt ignores a value above the maximum, so a count of 5 with 4 keys is cut to 4 and the
        // bar still ends full.
        PBar->setValue(std::min(feitos, PBar->maximum()));
        // The run holds the interface thread, so pending events are handled here to repaint the
        // bar and the rows. Keys and clicks are left out, so the user cannot close the window or
        // change the choices halfway.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    c.resultado = [this](const Transformacao::LinhaResultado& r) {
        m_resultado->acrescentaLinha({r.dData, r.sNumero, r.sTipoTer, r.vCodigo, r.sNome, r.vValor});
    };
    // A line the new sales document would take at 0 % without an exemption reason: the user
    // chooses it.
    c.motivo = perguntaMotivoIsencao(this, m_db);
    // Choices and context are read at this moment, so edits made since the list was loaded count.
    // The callbacks run during this call, while the window and c still exist.
    const Transformacao::ResultadoTransformacao r = Transformacao::transforma(m_db, chaves, escolhas(), contexto(), c);
    // Rows already added to the result tab stay there, and the candidates are not cleared.
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // A run can succeed as a whole and still leave some documents out; these are named one per
    // line before the closing message.
    if (const QStringList nao = r.naoTransformados(); !nao.isEmpty())
        Prompt::mensagem(QString::fromUtf8("Documentos não transformados:\n") + nao.join(QLatin1Char('\n')),
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloTransf);
    if (!r.porConfirmar.isEmpty())
        Prompt::mensagem(ModBD::textoDocumentosPorConfirmar(r.porConfirmar), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao,
                         kTituloTransf);
    Prompt::mensagem(Transformacao::textoConcluida(), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                     QString::fromUtf8("Informação"));
    // The listed rows describe the state before the run, so they are cleared; changing a filter
    // reads the list again.
    m_candidatos->defineLinhas({});
}

// Prints the list of the tab in view, with a title to match: the candidates on the first, the
// generated documents on the second.
void FrmTransf::imgPrint_Click()
{
    Grelhas::Grelha* lista = TabStrip1->currentIndex() == 0 ? ListView1 : ListView2;
    const QString titulo = TabStrip1->currentIndex() == 0 ? QStringLiteral("Documentos a transformar")
                                                          : QString::fromUtf8("Documentos gerados por transformação");
    imprimeListaComAviso(lista->tabela(), titulo, m_impressora);
}

void FrmTransf::keyPressEvent(QKeyEvent* e)
{
    // Enter, from the main keys or the keypad, moves to the next control. Accepting it here keeps
    // it from QDialog, which would press the default button; other keys go on as usual, Esc
    // included.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FrmTransf::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Painted again at each new size, from the texture loaded once in the constructor.
    ModFUndo::PintaFundo(this, m_fundo);
}
