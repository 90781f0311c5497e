/*
 * Turns existing delivery notes into final documents, with the choices and candidates on one tab
 * and the documents produced on the other. A change to a filter, the final type or the date leads
 * to CarregaDocumentos, which checks the choices and replaces the candidate list, including the
 * number each new document is expected to get. The run takes a fresh snapshot of the same choices,
 * checks it, and feeds progress and result rows back through callbacks. The flag m_carregando
 * mutes reloads while code, not the user, changes a field, so it must be set around such changes
 * and put back afterwards.
 */
#include "windows/documentos/FrmIntegracao.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ConsultaGrelha.h"
#include "data/GravacaoDocumento.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "windows/Controlos.h"
#include "windows/dialogos/clsPrintLV.h"
#include "windows/saft/FrmSaftMotivos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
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

const QString kTituloJanela = QString::fromUtf8("Integração de guias");

// Reads in 64 bits and then clamps, so a number too large for the 32-bit code becomes the top of
// the range and does not wrap: "3000000000" gives 2147483647 and "-5" gives 0. Empty or
// non-numeric text also gives 0.
qint32 codigoDe(const QLineEdit* e)
{
    bool ok = false;
    const qint64 v = e->text().trimmed().toLongLong(&ok);
    return ok ? qint32(std::clamp<qint64>(v, 0, 2147483647)) : 0;
}

// The code stored with the selected entry, or 0 when nothing is selected; other methods here treat
// 0 as no type.
int dadosDe(const QComboBox* c)
{
    return c->currentIndex() < 0 ? 0 : c->currentData().toInt();
}

} // namespace

// The candidates as the service lists them, the party's place turned into the number its
// document would get.
class FrmIntegracao::ModeloCandidatos : public Grelhas::ModeloConsulta {
public:
    using Grelhas::ModeloConsulta::ModeloConsulta;

    // Set by CarregaDocumentos before the rows are read. When the forecast could not be made it
    // keeps its default value.
    IntegracaoGuias::Previsao previsao;

    // The base class's raw value in this column is a party's place in the order. It is fetched
    // with the edit role, so that a number and not formatted text is converted. Display and edit
    // roles both get the forecast number; other roles and columns pass through unchanged.
    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (i.isValid() && i.column() == IntegracaoGuias::CandNovo && (papel == Qt::DisplayRole || papel == Qt::EditRole)) {
            const QVariant ordem = Grelhas::ModeloConsulta::data(i, Qt::EditRole);
            return IntegracaoGuias::numeroPrevisto(previsao, ordem.toLongLong());
        }
        return Grelhas::ModeloConsulta::data(i, papel);
    }
};

FrmIntegracao::FrmIntegracao(QSqlDatabase db, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmIntegracao"));
    setWindowTitle(kTituloJanela);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    const auto combo = [this](const char* nome, QWidget* pai, bool courier) {
        auto* c = new QComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        if (courier) {
            QFont f(QStringLiteral("Courier New"));
            f.setPointSizeF(8.25);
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

    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    Frame1_1 = new QWidget(TabStrip1);
    Frame1_1->setObjectName(QStringLiteral("Frame1_1"));
    Frame1_2 = new QWidget(TabStrip1);
    Frame1_2->setObjectName(QStringLiteral("Frame1_2"));
    TabStrip1->addTab(Frame1_1, QStringLiteral("Origem"));
    TabStrip1->addTab(Frame1_2, QStringLiteral("Resultado"));

    // The origin choices on the left, the final document's on the right.
    CmbDocOrig = combo("CmbDocOrig", Frame1_1, true);
    DaData = data("DaData", Frame1_1);
    AData = data("AData", Frame1_1);
    TxtDoNum = new QLineEdit(Frame1_1);
    TxtDoNum->setObjectName(QStringLiteral("TxtDoNum"));
    TxtAoNum = new QLineEdit(Frame1_1);
    TxtAoNum->setObjectName(QStringLiteral("TxtAoNum"));
    for (QLineEdit* e : {TxtDoNum, TxtAoNum}) {
        Controlos::fazCaixaNumero(e, Controlos::textoMaiorCodigo());
        // Drops whatever validator the box has, so the field may hold any text, even none;
        // codigoDe brings it into range when the choices are read.
        e->setValidator(nullptr);
    }
    CmbCli2 = combo("CmbCli2", Frame1_1, false);
    CmbCli = combo("CmbCli", Frame1_1, false);
    // This hidden list runs parallel to CmbCli2: same entries, same order, but abbreviations in
    // place of names. The visible list is what the user picks from, the hidden one is what the
    // queries get, so both must keep the same index.
    CmbCli->setVisible(false);
    CmbDocFin = combo("CmbDocFin", Frame1_1, true);
    TxtDataInt = data("TxtDataInt", Frame1_1);
    CmbTransf = combo("CmbTransf", Frame1_1, false);
    // The position of an entry is cast straight to IntegracaoGuias::Modo in escolhas, so the order
    // here must follow that enum.
    CmbTransf->addItems({QStringLiteral("Detalhada (Linhas)"), QStringLiteral("Global (Totais)"),
                         QStringLiteral("Integrada(por artigos)")});
    cmbFLin = combo("cmbFLin", Frame1_1, false);
    // As with the list above, the index becomes an IntegracaoGuias::Formato, so entries cannot be
    // reordered or inserted freely.
    cmbFLin->addItems({QString::fromUtf8("TipoDoc+NºDoc"), QString::fromUtf8("Data+TipoDoc+NºDoc")});
    ChkAlt = new QCheckBox(QString::fromUtf8("Altera preços"), Frame1_1);
    ChkAlt->setObjectName(QStringLiteral("ChkAlt"));

    auto* origem = new QGridLayout;
    auto* final = new QGridLayout;
    const auto linha = [](QGridLayout* g, const QString& texto, QWidget* w) {
        const int r = g->rowCount();
        auto* l = new QLabel(texto);
        l->setBuddy(w);
        g->addWidget(l, r, 0);
        g->addWidget(w, r, 1);
    };
    linha(origem, QStringLiteral("Doc. Origem:"), CmbDocOrig);
    linha(origem, QStringLiteral("Tipo terceiro:"), CmbCli2);
    linha(origem, QStringLiteral("Da Data:"), DaData);
    linha(origem, QString::fromUtf8("À Data:"), AData);
    linha(origem, QStringLiteral("Do terceiro:"), TxtDoNum);
    linha(origem, QStringLiteral("Ao terceiro:"), TxtAoNum);
    linha(final, QStringLiteral("Doc. Final:"), CmbDocFin);
    linha(final, QStringLiteral("Data:"), TxtDataInt);
    linha(final, QString::fromUtf8("Integração:"), CmbTransf);
    linha(final, QStringLiteral("Formato:"), cmbFLin);
    final->addWidget(ChkAlt, final->rowCount(), 1);
    for (QGridLayout* g : {origem, final}) {
        g->setColumnStretch(1, 1);
        // The unused row after the last field takes the spare height, which keeps the fields
        // together at the top in both columns.
        g->setRowStretch(g->rowCount(), 1);
    }
    auto* separador = new QFrame(Frame1_1);
    separador->setFrameShape(QFrame::VLine);
    separador->setFrameShadow(QFrame::Sunken);
    auto* escolhasLayout = new QHBoxLayout;
    escolhasLayout->addLayout(origem, 1);
    escolhasLayout->addWidget(separador);
    escolhasLayout->addLayout(final, 1);

    ListView1 = new Grelhas::Grelha(Frame1_1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    auto* f1 = new QVBoxLayout(Frame1_1);
    f1->addLayout(escolhasLayout);
    f1->addWidget(ListView1, 1);

    ListView2 = new Grelhas::Grelha(Frame1_2);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    {
        using Grelhas::Coluna;
        using Grelhas::TipoColuna;
        // The order of these six columns is also the order of the values that cmdExe_Click appends
        // for each result; change both together.
        const QList<Coluna> colunas{
            Coluna{QStringLiteral("Data"), QStringLiteral("Data"), TipoColuna::Data, QStringLiteral("dd-mm-yyyy")},
            Coluna{QStringLiteral("Numero"), QString::fromUtf8("Número"), TipoColuna::Texto},
            Coluna{QStringLiteral("tipo"), QStringLiteral("tipo"), TipoColuna::Texto},
            Coluna{QStringLiteral("Codigo"), QString::fromUtf8("Código"), TipoColuna::Numero, QStringLiteral("0")},
            Coluna{QStringLiteral("Nome"), QStringLiteral("Nome"), TipoColuna::Texto},
            Coluna{QStringLiteral("Valor"), QStringLiteral("Valor"), TipoColuna::Numero, QStringLiteral("#,##0.00")}};
        m_resultado = new Grelhas::ModeloMemoria(colunas, this);
    }
    ListView2->defineModelo(m_resultado);
    auto* f2 = new QVBoxLayout(Frame1_2);
    f2->addWidget(ListView2, 1);

    cmdExe = new QPushButton(QStringLiteral("&Integra"), this);
    cmdExe->setObjectName(QStringLiteral("cmdExe"));
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    // A range of 0 to 1 at value 0 shows an empty bar. With 0 to 0 Qt would show a busy indicator
    // instead.
    PBar->setRange(0, 1);
    PBar->setValue(0);
    PBar->setTextVisible(false);
    imgPrint = new QToolButton(this);
    imgPrint->setObjectName(QStringLiteral("imgPrint"));
    imgPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_DialogSaveButton)));
    imgPrint->setToolTip(QStringLiteral("Imprimir"));
    imgPrint->setAutoRaise(true);
    imgPrint->setCursor(Qt::PointingHandCursor);

    auto* fundo = new QHBoxLayout;
    fundo->addWidget(imgPrint);
    fundo->addWidget(PBar, 1);
    fundo->addWidget(cmdExe);
    auto* l = new QVBoxLayout(this);
    l->addWidget(TabStrip1, 1);
    l->addLayout(fundo);
    // Integer division gives an opening size of 658 by 519: 9870 / 15 = 658 and 5985 / 15 + 120 =
    // 519.
    resize(9870 / 15, 5985 / 15 + 120);

    // Opening: the lists, the defaults, then the candidates once.
    m_carregando = true;
    CarregaListas();
    // A company with delivery notes opens on them, with the final type that suits them.
    const ResultadoDe<IntegracaoGuias::TiposPropostos> propostos =
        IntegracaoGuias::tiposPropostos(m_db, ModMain::ctx().iCodUtil);
    if (!propostos) {
        Prompt::mostraFalha(propostos);
    } else {
        // A proposal of 0 means none, and findData gives -1 for a type missing from the list; in
        // both cases the entry chosen by CarregaListas stays.
        if (const int i = CmbDocOrig->findData(propostos->iOrigem); propostos->iOrigem != 0 && i >= 0)
            CmbDocOrig->setCurrentIndex(i);
        if (const int i = CmbDocFin->findData(propostos->iFinal); propostos->iFinal != 0 && i >= 0)
            CmbDocFin->setCurrentIndex(i);
    }
    // Without a valid working date the current day stands in. The origin period then runs from the
    // first of that month to that day: a working date on the 17th gives the 1st to the 17th.
    const QDate trabalho = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    TxtDataInt->setDate(trabalho);
    DaData->setDate(QDate(trabalho.year(), trabalho.month(), 1));
    AData->setDate(trabalho);
    CmbTransf->setCurrentIndex(0);
    cmbFLin->setCurrentIndex(1);
    if (CmbCli2->count() > 0)
        CmbCli2->setCurrentIndex(0);
    TxtDoNum->setText(QStringLiteral("1"));
    TxtAoNum->setText(QStringLiteral("99999999"));
    // With no party type to choose, the run cannot start: the party type list says so.
    CmbCli2->setEnabled(CmbCli2->count() > 0);

    // The signals are connected after the defaults are in place, so filling the fields above
    // starts no reload. The hidden abbreviation list has to follow before the reload, because
    // escolhas takes the party type from it.
    connect(CmbCli2, &QComboBox::currentIndexChanged, this, [this](int i) {
        CmbCli->setCurrentIndex(i);
        CarregaDocumentos();
    });
    connect(CmbDocOrig, &QComboBox::currentIndexChanged, this, &FrmIntegracao::origemMudou);
    connect(CmbDocFin, &QComboBox::currentIndexChanged, this, &FrmIntegracao::CarregaDocumentos);
    connect(DaData, &QDateEdit::dateChanged, this, &FrmIntegracao::CarregaDocumentos);
    connect(AData, &QDateEdit::dateChanged, this, &FrmIntegracao::CarregaDocumentos);
    connect(TxtDoNum, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The last code follows the first as it is typed.
        const bool antes = m_carregando;
        // Muting the flag stops the second field's own textChanged from loading, so each keystroke
        // causes one query and not two. Typing 25 as first code makes the last code 25 as well; a
        // wider range is set by editing the last code afterwards. The earlier flag value is
        // restored, not simply false, so an outer mute survives.
        m_carregando = true;
        TxtAoNum->setText(t);
        m_carregando = antes;
        CarregaDocumentos();
    });
    connect(TxtAoNum, &QLineEdit::textChanged, this, &FrmIntegracao::CarregaDocumentos);
    connect(TxtDataInt, &QDateEdit::dateChanged, this, &FrmIntegracao::TxtDataInt_Change);
    connect(cmdExe, &QPushButton::clicked, this, &FrmIntegracao::cmdExe_Click);
    connect(imgPrint, &QToolButton::clicked, this, &FrmIntegracao::imgPrint_Click);
    connect(ListView1, &Grelhas::Grelha::falhou, this, [](const QString& erro) { Prompt::erro(erro); });

    TabStrip1->setCurrentIndex(0);
    // The flag must be cleared before the call, since CarregaDocumentos returns at once while it
    // is set. This is the single load made on opening.
    m_carregando = false;
    CarregaDocumentos();
}

FrmIntegracao::~FrmIntegracao()
{
    // Members are destroyed before the child widgets, which go with the QObject base. The grid
    // would therefore outlive the candidate model and keep a pointer to it, so it is detached
    // first.
    ListView1->defineModelo(nullptr);
}

IntegracaoGuias::Contexto FrmIntegracao::contexto() const
{
    // Read from the global context at each call, so a check or a run works with the values current
    // at that moment.
    const ModMain::Contexto& c = ModMain::ctx();
    IntegracaoGuias::Contexto r;
    r.iCodUtil = c.iCodUtil;
    r.bChavesGuid = c.bUseGUID;
    return r;
}

IntegracaoGuias::Escolhas FrmIntegracao::escolhas() const
{
    IntegracaoGuias::Escolhas e;
    e.iTipoOrigem = dadosDe(CmbDocOrig);
    e.iTipoFinal = dadosDe(CmbDocFin);
    // The abbreviation from the hidden list, not the name the user sees; empty when there is no
    // party type.
    e.sTipoTer = CmbCli->currentIndex() < 0 ? QString() : CmbCli->currentText();
    e.lDoTerceiro = codigoDe(TxtDoNum);
    e.lAoTerceiro = codigoDe(TxtAoNum);
    e.dDe = DaData->date();
    e.dAte = AData->date();
    e.dDataInt = TxtDataInt->date();
    // With nothing selected the index is -1, which max turns into 0, the first mode.
    e.modo = IntegracaoGuias::Modo(std::max(0, CmbTransf->currentIndex()));
    // The format is optional: with no selection it is explicitly emptied, so no default value
    // passes for a choice.
    if (cmbFLin->currentIndex() >= 0)
        e.formato = IntegracaoGuias::Formato(cmbFLin->currentIndex());
    else
        e.formato.reset();
    e.bAlteraPrecos = ChkAlt->checkState() != Qt::Unchecked;
    return e;
}

void FrmIntegracao::CarregaListas()
{
    // The selected codes are remembered before clearing, because the lists may come back with
    // entries in other positions; the selection is restored by code and not by index.
    const int origem = dadosDe(CmbDocOrig);
    const int final = dadosDe(CmbDocFin);
    CmbDocOrig->clear();
    CmbDocFin->clear();
    const ResultadoDe<QList<IntegracaoGuias::TipoDocumento>> tipos =
        IntegracaoGuias::tiposDocumento(m_db, ModMain::ctx().iCodUtil);
    if (tipos) {
        for (const IntegracaoGuias::TipoDocumento& t : *tipos) {
            CmbDocOrig->addItem(t.sTexto, t.iCodigo);
            CmbDocFin->addItem(t.sTexto, t.iCodigo);
        }
    }
    // The old code is selected again if it still exists, else the first entry, else nothing when
    // the list is empty. On the first fill the old code is 0, so normally the first entry is
    // taken.
    const int io = CmbDocOrig->findData(origem);
    CmbDocOrig->setCurrentIndex(io >= 0 ? io : (CmbDocOrig->count() > 0 ? 0 : -1));
    const int iF = CmbDocFin->findData(final);
    CmbDocFin->setCurrentIndex(iF >= 0 ? iF : (CmbDocFin->count() > 0 ? 0 : -1));

    // The party type is remembered by its abbreviation, the text that identifies it in the hidden
    // list.
    const QString tipoTer = CmbCli->currentText();
    CmbCli->clear();
    CmbCli2->clear();
    const ResultadoDe<QList<IntegracaoGuias::TipoTerceiro>> terceiros = IntegracaoGuias::tiposTerceiro(m_db);
    if (terceiros) {
        for (const IntegracaoGuias::TipoTerceiro& t : *terceiros) {
            CmbCli->addItem(t.sAbrv);
            CmbCli2->addItem(t.sNome);
        }
    }
    const int it = CmbCli->findText(tipoTer);
    CmbCli->setCurrentIndex(it >= 0 ? it : (CmbCli->count() > 0 ? 0 : -1));
    // Brings the visible names to the same index as the abbreviations; this also holds for -1 when
    // both are empty.
    CmbCli2->setCurrentIndex(CmbCli->currentIndex());
    // Failures are told after every list has been left in a consistent state, and just the first
    // one is shown. A list that could not be read stays empty.
    if (!tipos)
        Prompt::mostraFalha(tipos);
    else if (!terceiros)
        Prompt::mostraFalha(terceiros);
}

void FrmIntegracao::origemMudou()
{
    // Delivery notes moved the stock already: the final type that does not move it again is
    // offered.
    if (!m_carregando) {
        // Works when the user changes the origin; while fields are being filled by code, the final
        // type is left alone.
        const ResultadoDe<int> final = IntegracaoGuias::tipoFinalPara(m_db, dadosDe(CmbDocOrig), ModMain::ctx().iCodUtil);
        if (!final) {
            Prompt::mostraFalha(final);
        } else if (const int i = CmbDocFin->findData(*final); *final != 0 && i >= 0 && i != CmbDocFin->currentIndex()) {
            // Selecting the entry would fire the final type's own reload. It is muted here because
            // the call at the end of the method loads once for both changes, also when the
            // proposal failed or did not apply.
            m_carregando = true;
            CmbDocFin->setCurrentIndex(i);
            m_carregando = false;
        }
    }
    CarregaDocumentos();
}

void FrmIntegracao::CarregaDocumentos()
{
    if (m_carregando)
        return;
    const IntegracaoGuias::Escolhas e = escolhas();
    const IntegracaoGuias::Verificacao v = IntegracaoGuias::verificaCarga(m_db, e, contexto());
    // When the choices do not pass the check, the method leaves before touching the grid, so the
    // previous candidates stay visible.
    if (!v) {
        Prompt::mostraFalha(v);
        return;
    }
    // A failed forecast does not stop the load: the candidates are still listed and the failure is
    // shown at the end.
    const ResultadoDe<IntegracaoGuias::Previsao> p = IntegracaoGuias::previsao(m_db, e.iTipoFinal, e.dDataInt);

    const IntegracaoGuias::Lista l = IntegracaoGuias::candidatos(e);
    auto fonte = std::make_unique<ModBD::FonteConsulta>(m_db, l.comando.sql, l.comando.valores);
    fonte->defineChave(l.chave);
    auto modelo = std::make_unique<ModeloCandidatos>(std::move(fonte));
    if (p)
        modelo->previsao = *p;
    // Bounded by both counts, so a column description without a column in the query, or the
    // reverse, is skipped.
    for (int i = 0; i < l.colunas.size() && i < modelo->columnCount(); ++i)
        modelo->defineColuna(i, l.colunas.at(i));
    modelo->recarrega();
    // The grid gets the new model before the assignment below destroys the old one. In the
    // opposite order the grid would for a moment point to a deleted model.
    ListView1->defineModelo(modelo.get());
    m_candidatos = std::move(modelo);
    // At most one message per load; a forecast failure takes precedence over a query error.
    if (!p)
        Prompt::mostraFalha(p);
    else if (!m_candidatos->erro().isEmpty())
        Prompt::erro(m_candidatos->erro());
}

void FrmIntegracao::TxtDataInt_Change()
{
    const QDate trabalho = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    // Just a later year is refused: with a working date in one year, a date in the next is reset
    // to the working date, while any date in the same or an earlier year passes.
    if (!m_carregando && TxtDataInt->date().year() > trabalho.year()) {
        Prompt::mensagem(QString::fromUtf8("Não é esse o ano em que está a trabalhar!"), Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao, QStringLiteral("Protector da base de dados"));
        // setDate emits dateChanged and enters this method again. With the flag set, the nested
        // call neither warns nor loads, and the outer call then loads once with the corrected
        // date.
        const bool antes = m_carregando;
        m_carregando = true;
        TxtDataInt->setDate(trabalho);
        m_carregando = antes;
    }
    CarregaDocumentos();
}

void FrmIntegracao::cmdExe_Click()
{
    PBar->setRange(0, 1);
    PBar->setValue(0);
    // One snapshot of the choices serves both the check and the run, so what was verified is
    // exactly what is integrated, whatever the fields show later.
    const IntegracaoGuias::Escolhas e = escolhas();
    const IntegracaoGuias::Contexto ctx = contexto();
    const IntegracaoGuias::Verificacao v = IntegracaoGuias::verifica(m_db, e, ctx);
    if (!v) {
        Prompt::mostraFalha(v);
        return;
    }
    // The notes have moved the stock already: a final type that moves it again is confirmed.
    if (v.bMoveStock && Prompt::mensagem(IntegracaoGuias::perguntaMoveStock()) != Prompt::Sim)
        return;

    // Rows of an earlier run are removed before the result tab is shown, so the list holds this
    // run's documents alone.
    m_resultado->defineLinhas({});
    TabStrip1->setCurrentIndex(1);
    cmdExe->setEnabled(false);

    IntegracaoGuias::Chamadas c;
    // A total of 0 leaves the range at 0 to 1, which avoids the busy indicator.
    c.inicio = [this](int total) {
        if (total > 0)
            PBar->setMaximum(total);
    };
    c.progresso = [this](int feitos) {
        // QProgressBar ignores a value above its maximum, so it is capped: 12 out of 10 shows a
        // full bar.
        PBar->setValue(std::min(feitos, PBar->maximum()));
        // Lets the window repaint during the run while holding back clicks and keys, so the user
        // cannot start something else or close the dialog halfway through.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    c.resultado = [this](const IntegracaoGuias::LinhaResultado& r) {
        // Each finished document appears at once, its values in the column order defined in the
        // constructor.
        m_resultado->acrescentaLinha({r.dData, r.sNumero, r.sTipoTer, r.lCodTer, r.sNome, r.vValor});
    };
    c.continua = [](const Prompt::Mensagem& m) { return Prompt::mensagem(m) == Prompt::Sim; };
    c.aviso = [](const QString& texto) {
        Prompt::mensagem(texto, Prompt::Botoes::Ok, Prompt::Icone::Informacao, QString::fromUtf8("Integração"));
    };
    // A line the new sales document would take at 0 % without an exemption reason: the user
    // chooses it.
    c.motivo = perguntaMotivoIsencao(this, m_db);
    const IntegracaoGuias::ResultadoIntegracao r = IntegracaoGuias::integra(m_db, e, ctx, c);
    // An interrupted run ends without any message, and it is tested first so that it is not
    // reported as a failure.
    if (r.bInterrompida)
        return;
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // A run can succeed as a whole and still leave notes out. These are listed first, then the
    // documents awaiting confirmation, and the closing message comes last in either case.
    if (const QStringList nao = r.naoIntegradas(); !nao.isEmpty())
        Prompt::mensagem(QString::fromUtf8("Guias não integradas:\n") + nao.join(QLatin1Char('\n')),
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, kTituloJanela);
    if (!r.porConfirmar.isEmpty())
        Prompt::mensagem(ModBD::textoDocumentosPorConfirmar(r.porConfirmar), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao,
                         kTituloJanela);
    Prompt::mensagem(IntegracaoGuias::textoConcluida());
}

void FrmIntegracao::imgPrint_Click()
{
    // Picks the list of the tab in view, so the same button prints the candidates or the documents
    // produced. With neither tab selected the pointer stays null and nothing is printed.
    Grelhas::Grelha* lista = nullptr;
    QString titulo;
    if (TabStrip1->currentIndex() == 0) {
        lista = ListView1;
        titulo = QStringLiteral("Documentos a integrar");
        // Every candidate, not only the rows read so far.
        if (m_candidatos)
            while (m_candidatos->canFetchMore({}))
                m_candidatos->fetchMore({});
    } else if (TabStrip1->currentIndex() == 1) {
        lista = ListView2;
        titulo = QString::fromUtf8("Documentos gerados por integração");
    }
    if (!lista)
        return;
    imprimeListaComAviso(lista->tabela(), titulo, m_impressora);
}

void FrmIntegracao::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next field. Passed on to QDialog it would press the default button, and
    // the integration could start while the user is still filling in the choices. Other keys,
    // Escape among them, keep the dialog's usual behaviour.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FrmIntegracao::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The background is painted again after each resize, from the texture fetched once in the
    // constructor.
    ModFUndo::PintaFundo(this, m_fundo);
}
