/*
 * Collects the filters for settlement-request letters and runs them either into the embedded
 * preview or straight to a printer. The constructor builds the controls, fills the lists from the
 * database and the layouts folder, and restores the last layout; filtro() later turns the
 * controls' state into the request that PrintX passes on. CmbList decides which pair of range
 * controls is visible and which pair filtro() reads, so the order of its entries, the captions and
 * the pairs must agree. Closing the window stores the chosen layout for the next opening.
 */
#include "windows/contascorrentes/FrmPLiq.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/listagens/Diarios.h"
#include "data/listagens/ListasFiltro.h"
#include "data/listagens/PedidosLiquidacao.h"
#include "data/recibos/Recibos.h"
#include "platform/Registo.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Impressao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/JanelaRelatorio.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/documentos/EmissaoDocumentos.h"
#include "windows/Moldura.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a combo box that carries its control name as object name; the two name boxes ask for an
// editable one, since a name is typed there before it is searched.
QComboBox* listaPedidos(const QString& nome, QWidget* pai, bool editavel = false)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(editavel);
    return c;
}

} // namespace

FrmPLiq::FrmPLiq(QSqlDatabase db, QWidget* pai) : QWidget(pai), m_db(db)
{
    setObjectName(QStringLiteral("FrmPLiq"));
    setWindowTitle(QString::fromUtf8("Pedidos Liquidação"));
    resize(980, 680);

    auto* raiz = new QVBoxLayout(this);
    auto* filtros = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        TxtData[i] = new QDateEdit(this);
        TxtData[i]->setObjectName(QStringLiteral("TxtData(%1)").arg(i));
        TxtData[i]->setCalendarPopup(true);
        TxtData[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    CmbCamb = listaPedidos(QStringLiteral("CmbCamb"), this);
    CmbTipo = listaPedidos(QStringLiteral("CmbTipo"), this);
    CmbList = listaPedidos(QStringLiteral("CmbList"), this);
    const char* const chaves[] = {"Código", "Nome", "País", "Zona", "Vendedor"};
    // Each key carries its position plus one, 1 to 5; CmbList_Click and filtro() subtract the one
    // again to index their tables from 0 to 4.
    for (int i = 0; i < 5; ++i)
        CmbList->addItem(QString::fromUtf8(chaves[i]), i + 1);
    cmbLista = listaPedidos(QStringLiteral("cmbLista"), this);
    cmbLista->addItems({QStringLiteral("Todos"), QString::fromUtf8("Só vencidos")});
    // Just places 4 and 5 of the array are given a label, one for each end of the range; the other
    // places stay null and must not be used.
    Label1[4] = new QLabel(this);
    Label1[5] = new QLabel(this);
    Label1[4]->setObjectName(QStringLiteral("Label1(4)"));
    Label1[5]->setObjectName(QStringLiteral("Label1(5)"));
    auto* valida = new QIntValidator(0, 999999999, this);
    // Pass 0 builds the lower end of the range and pass 1 the upper one. The five alternative
    // controls of an end share one row, where CmbList_Click leaves a single one visible.
    for (int i = 0; i < 2; ++i) {
        TxtCod[i] = new QLineEdit(this);
        TxtCod[i]->setObjectName(QStringLiteral("TxtCod(%1)").arg(i));
        TxtCod[i]->setValidator(valida);
        TxtCod[i]->setAlignment(Qt::AlignRight);
        TxtCod[i]->installEventFilter(this);
        CmbNome[i] = listaPedidos(QStringLiteral("CmbNome(%1)").arg(i), this, true);
        CmbNome[i]->installEventFilter(this);
        CmbPais[i] = listaPedidos(QStringLiteral("CmbPais(%1)").arg(i), this);
        CmbZona[i] = listaPedidos(QStringLiteral("CmbZona(%1)").arg(i), this);
        CmbVend[i] = listaPedidos(QStringLiteral("CmbVend(%1)").arg(i), this);
        auto* par = new QHBoxLayout;
        par->addWidget(Label1[4 + i]);
        for (QWidget* w : std::initializer_list<QWidget*>{TxtCod[i], CmbNome[i], CmbPais[i], CmbZona[i], CmbVend[i]})
            par->addWidget(w, 1);
        filtros->addLayout(par, i, 4);
    }
    TxtCod[0]->setText(QStringLiteral("0"));
    TxtCod[1]->setText(QStringLiteral("99999999"));
    filtros->addWidget(new QLabel(QStringLiteral("Da data:"), this), 0, 0);
    filtros->addWidget(TxtData[0], 0, 1);
    filtros->addWidget(new QLabel(QString::fromUtf8("À data:"), this), 1, 0);
    filtros->addWidget(TxtData[1], 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Moeda:"), this), 2, 0);
    filtros->addWidget(CmbCamb, 2, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Tipo:"), this), 0, 2);
    filtros->addWidget(CmbTipo, 0, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Listar por:"), this), 1, 2);
    filtros->addWidget(CmbList, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Lista:"), this), 2, 2);
    filtros->addWidget(cmbLista, 2, 3);
    FileL = new QListWidget(this);
    FileL->setObjectName(QStringLiteral("FileL"));
    FileL->setMaximumHeight(110);
    CmdEditar = new QPushButton(QStringLiteral("&Editar"), this);
    CmdEditar->setObjectName(QStringLiteral("CmdEditar"));
    CmdEditar->setMinimumHeight(80);
    filtros->addWidget(new QLabel(QStringLiteral("Formato:"), this), 0, 5);
    filtros->addWidget(FileL, 0, 6, 3, 1);
    filtros->addWidget(CmdEditar, 0, 7, 2, 1);
    auto* botoes = new QHBoxLayout;
    cmdVer[1] = new QPushButton(QStringLiteral("I&mprimir"), this);
    cmdVer[0] = new QPushButton(QStringLiteral("&Ver"), this);
    CmdFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    cmdVer[0]->setObjectName(QStringLiteral("cmdVer(0)"));
    cmdVer[1]->setObjectName(QStringLiteral("cmdVer(1)"));
    CmdFechar->setObjectName(QStringLiteral("CmdFechar"));
    for (QPushButton* b : {cmdVer[1], cmdVer[0], CmdFechar}) {
        b->setMinimumSize(61, 61);
        botoes->addWidget(b);
    }
    filtros->addLayout(botoes, 2, 4);
    filtros->setColumnStretch(4, 1);
    filtros->setColumnStretch(6, 1);
    raiz->addLayout(filtros);

    auto* linhaExportar = new QHBoxLayout;
    CmdEmail = new QPushButton(QStringLiteral("Exportar"), this);
    CmdEmail->setObjectName(QStringLiteral("CmdEmail"));
    linhaExportar->addStretch();
    linhaExportar->addWidget(CmdEmail);
    raiz->addLayout(linhaExportar);
    m_relatorio = new Janelas::JanelaRelatorio(this);
    m_relatorio->visor()->setObjectName(QStringLiteral("ARV"));
    raiz->addWidget(m_relatorio, 1);
    m_relatorio->defineExportar(CmdEmail);

    registaCampo(QStringLiteral("CmbTipo"), CmbTipo);
    registaCampo(QStringLiteral("TxtCod(0)"), TxtCod[0]);
    registaCampo(QStringLiteral("TxtCod(1)"), TxtCod[1]);

    // Connected after the entries were added above, so filling CmbList does not run the handler on
    // a half-built window.
    connect(CmbList, &QComboBox::currentIndexChanged, this, &FrmPLiq::CmbList_Click);
    // Each change of the lower code is copied to the upper one, so typing 25 gives the range 25 to
    // 25. A wider range needs the upper code entered after the lower; changing the lower one again
    // overwrites it.
    connect(TxtCod[0], &QLineEdit::textChanged, this, [this](const QString& t) { TxtCod[1]->setText(t); });
    connect(cmdVer[0], &QPushButton::clicked, this, [this] { PrintX(0); });
    connect(cmdVer[1], &QPushButton::clicked, this, [this] { PrintX(1); });
    connect(CmdEditar, &QPushButton::clicked, this, &FrmPLiq::CmdEditar_Click);
    connect(CmdFechar, &QPushButton::clicked, this, [this] { Moldura::fecha(this); });

    // Opening: the period of ten years up to the working date, the layouts, the lists, the
    // layout chosen last.
    const ModMain::Contexto& c = ModMain::ctx();
    // The working date rules when it is set; otherwise the computer's date stands in, so the
    // period is never built on an invalid date.
    const QDate hoje = c.dDataTrabalho.isValid() ? c.dDataTrabalho : QDate::currentDate();
    TxtData[1]->setDate(hoje);
    // With a working date of 15-03-2024 the period opens on 15-03-2014. From 29-02-2024 it opens
    // on 28-02-2014, because addYears falls back to the last valid day of the month.
    TxtData[0]->setDate(hoje.addYears(-10));
    // The entries are bare file names without the folder, which is the form layout() returns and
    // the stored choice is compared with.
    FileL->addItems(QDir(c.sErpsDir).entryList({QStringLiteral("*.rpx")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    if (const auto tipos = Listagens::leLista(m_db, Listagens::ListaFiltro::TiposTerceiro)) {
        for (const ModBD::EntradaLista& e : tipos.valor)
            CmbTipo->addItem(e.texto);
    } else {
        Prompt::mostraFalha(tipos);
    }
    // Ties each list to the pair of combos it fills. The pairs are held by reference, so the loop
    // fills the window's own controls.
    const struct {
        Listagens::ListaFiltro lista;
        std::array<QComboBox*, 2>& combos;
    } listas[] = {{Listagens::ListaFiltro::Zonas, CmbZona},
                  {Listagens::ListaFiltro::Paises, CmbPais},
                  {Listagens::ListaFiltro::Vendedores, CmbVend}};
    for (const auto& l : listas) {
        const ResultadoDe<ModBD::Lista> r = Listagens::leLista(m_db, l.lista);
        if (!r) {
            Prompt::mostraFalha(r);
            // A list that cannot be read is reported and leaves its two combos empty; the lists
            // after it are still loaded.
            continue;
        }
        for (QComboBox* cb : l.combos)
            for (const ModBD::EntradaLista& e : r.valor)
                cb->addItem(e.texto, e.codigo);
        // The lower combo starts on the first entry and the upper one on the last, so the opening
        // range spans the whole list: with 7 entries, index 0 and index 6. An empty list gives -1
        // for both, meaning no selection.
        l.combos[0]->setCurrentIndex(l.combos[0]->count() ? 0 : -1);
        l.combos[1]->setCurrentIndex(l.combos[1]->count() - 1);
    }
    if (const auto moedas = Listagens::leMoedas(m_db)) {
        for (const ModBD::EntradaLista& e : moedas.valor)
            CmbCamb->addItem(e.texto, e.codigo);
        // The active currency is found by its code, not its position; if the list lacks it,
        // findData gives -1 and nothing is selected.
        CmbCamb->setCurrentIndex(CmbCamb->findData(qint64(c.byMoedaActiva)));
    }
    CmbTipo->setCurrentIndex(CmbTipo->count() ? 0 : -1);
    const QString ultimo = Listagens::leLayoutPedidos(c.sAppPath);
    if (!ultimo.isEmpty()) {
        // The whole name must match, upper and lower case included. When the stored layout is no
        // longer in the folder nothing is selected and layout() returns an empty text.
        const auto achados = FileL->findItems(ultimo, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!achados.isEmpty())
            FileL->setCurrentItem(achados.first());
    }
    CmbList->setCurrentIndex(0);
    // Called directly because the first entry became current when the list was filled, so setting
    // index 0 again sends no signal and all five pairs would stay visible without captions.
    CmbList_Click();
    cmbLista->setCurrentIndex(0);
}

FrmPLiq::~FrmPLiq() = default;

// The layout is stored on the close event, so a window destroyed without one keeps the earlier
// choice. With no layout selected an empty name is handed over.
void FrmPLiq::closeEvent(QCloseEvent* e)
{
    Listagens::gravaLayoutPedidos(ModMain::ctx().sAppPath, layout());
    QWidget::closeEvent(e);
}

QString FrmPLiq::layout() const
{
    const QListWidgetItem* i = FileL->currentItem();
    return i ? i->text() : QString();
}

// Hides all ten range controls first and then shows the pair of the chosen key, so no control of
// the previous key can remain. Their values are kept while hidden.
void FrmPLiq::CmbList_Click()
{
    for (int i = 0; i < 2; ++i)
        for (QWidget* w : std::initializer_list<QWidget*>{TxtCod[i], CmbNome[i], CmbPais[i], CmbZona[i], CmbVend[i]})
            w->hide();
    static const char* const rotulos[][2] = {{"Do código:", "Ao código:"},
                                             {"Do nome:", "Ao nome:"},
                                             {"Do país:", "Ao país:"},
                                             {"Da zona:", "Ao zona:"},
                                             {"Do vendedor:", "Ao vendedor:"}};
    // Without a current entry the data converts to 0 and k becomes -1; the method then ends with
    // every range control hidden.
    const int k = CmbList->currentData().toInt() - 1;
    if (k < 0 || k > 4)
        return;
    for (int i = 0; i < 2; ++i) {
        Label1[4 + i]->setText(QString::fromUtf8(rotulos[k][i]));
        // The casts give the branches one common type, which the conditional operator needs. The
        // order of the branches is that of the captions above and of the table in filtro().
        QWidget* w = k == 0 ? static_cast<QWidget*>(TxtCod[i])
                     : k == 1 ? static_cast<QWidget*>(CmbNome[i])
                     : k == 2 ? static_cast<QWidget*>(CmbPais[i])
                     : k == 3 ? static_cast<QWidget*>(CmbZona[i])
                              : static_cast<QWidget*>(CmbVend[i]);
        w->show();
    }
}

bool FrmPLiq::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        for (int i = 0; i < 2; ++i) {
            // A typed lower-case "x" in a code box opens the search; F9 is nothing here.
            if (o == TxtCod[i] && k->text() == QLatin1String("x")) {
                // The request carries 29 for the lower code box and 30 for the upper one.
                // Returning true swallows the letter, which is not a digit the box could take.
                FrmLocaliza::pesquisa(m_db, Janelas::Chamada{this, static_cast<qint16>(29 + i)}, this);
                return true;
            }
            // Both Enter keys start the name search. The event ends here, as an editable combo
            // would otherwise add the typed text to its own list.
            if (o == CmbNome[i] && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                completaNome(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

// Replaces the combo's list with the names found for the typed text among third parties of the
// chosen type, and selects the first. A failed search leaves list and text untouched; a search
// that finds nothing empties both.
void FrmPLiq::completaNome(int i)
{
    QComboBox* c = CmbNome[i];
    const QString texto = c->currentText();
    const auto nomes = Recibos::procuraNomes(m_db, CmbTipo->currentText(), texto);
    if (!nomes) {
        Prompt::mostraFalha(nomes);
        return;
    }
    QStringList lista;
    // The character U+00DE in a name is shown as an apostrophe, so "DÞAvila" appears as "D'Avila".
    // The replacement works on a copy and comes before the sort, which therefore orders the names
    // as displayed.
    for (const Recibos::NomeTerceiro& n : *nomes)
        lista << QString(n.sNome).replace(QChar(0x00DE), QLatin1Char('\''));
    lista.sort(Qt::CaseInsensitive);
    c->clear();
    c->addItems(lista);
    c->setCurrentIndex(c->count() ? 0 : -1);
}

Listagens::FiltroPedidos FrmPLiq::filtro() const
{
    Listagens::FiltroPedidos f;
    Listagens::FiltroContas& t = f.terceiros;
    t.tipo = CmbTipo->currentText();
    // The entry's 1 to 5 becomes 0 to 4 and is cast straight to the key, so the enumeration must
    // keep the order of CmbList. With no entry selected the -1 is raised to 0, the code key.
    t.chave = static_cast<Listagens::ChaveContas>(std::clamp(CmbList->currentData().toInt() - 1, 0, 4));
    t.doCodigo = TxtCod[0]->text().toInt();
    // An empty upper box means no upper limit and becomes the highest value its validator admits;
    // an empty lower box converts to 0. Clearing the lower box empties both and so gives 0 to
    // 999999999.
    t.aoCodigo = TxtCod[1]->text().isEmpty() ? 999999999 : TxtCod[1]->text().toInt();
    // Indexed by the key. Place 0 is null because codes travel in doCodigo and aoCodigo; for the
    // other four keys the displayed texts, not the codes stored with the entries, go into doNome
    // and aoNome.
    const std::array<QComboBox*, 2>* pares[] = {nullptr, &CmbNome, &CmbPais, &CmbZona, &CmbVend};
    if (const auto* p = pares[static_cast<int>(t.chave)]) {
        t.doNome = (*p)[0]->currentText();
        t.aoNome = (*p)[1]->currentText();
    }
    f.de = TxtData[0]->date();
    f.ate = TxtData[1]->date();
    f.soVencidos = cmbLista->currentIndex() == 1;
    // This is the computer's date, while the period offered at opening ends on the working date;
    // the two can differ.
    f.hoje = QDate::currentDate();
    return f;
}

// Index 0 previews and 1 prints. Both start from the same preparation, with the filters read at
// the moment of the click.
void FrmPLiq::PrintX(int indice)
{
    Empresas::LeDadosEmpresa();
    const ModMain::Contexto& c = ModMain::ctx();
    auto prep = Listagens::pedidosLiquidacao(m_db, filtro(), c.sErpsDir, layout(), Movimentos::valoresLayoutDe(c));
    // The preview takes the preparation as it is, failed or not; the test further down covers the
    // printing path.
    if (indice == 0) {
        m_relatorio->corre(std::move(prep));
        return;
    }
    if (!prep) {
        Prompt::mostraFalha(prep);
        return;
    }
    // Printed at once, without a dialog, on the layouts' printer.
    auto doc = Relatorios::CorridaRelatorio(std::move(prep.valor)).executaAteAoFim();
    // The report has run to its end before this point, within the click, so a failure here stops
    // the job before a printer is made or looked up.
    if (!doc) {
        Prompt::mostraFalha(doc);
        return;
    }
    QString motivo;
    bool ok = false;
    // A printer maker set by the caller replaces the configured printer altogether. If it returns
    // null, ok stays false and nothing is printed.
    if (m_criaImpressora) {
        std::unique_ptr<QPrinter> p = m_criaImpressora();
        ok = p && Relatorios::Impressao::imprime(*doc.valor, *p, 1, &motivo);
    } else {
        // The printer's name comes from the machine-wide settings, under the value name held in
        // the context. A missing setting becomes an empty name, and surrounding blanks are cut.
        const QString impressora =
            Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, c.sChaveImpressora).value_or(QString()).trimmed();
        ok = Relatorios::Impressao::imprime(*doc.valor, impressora, 1, true, this, &motivo);
    }
    // A failure is told when a reason came with it; a maker that returned no printer gives none
    // and ends without a message.
    if (!ok && !motivo.isEmpty())
        Prompt::mostraFalha(Resultado::falha(motivo));
}

void FrmPLiq::CmdEditar_Click() { JanelasDocumentos::editaLayout(layout()); }
