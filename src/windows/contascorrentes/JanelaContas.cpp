/*
 * Lays out the filter controls that the current-account report windows share and turns their state
 * into a FiltroContas. Each range key owns one list of widgets in m_intervalo, indexed like the
 * entries of CmbList, and CmbList_Click shows just the list of the chosen key. A window that wants
 * document ranges calls acrescentaDocumentos before carregaListas, which fills CmbDoc only when it
 * exists. Limpar belongs after the loading, since it moves the upper bounds to the last entry
 * loaded. filtroContas reads the widgets afresh on each call and keeps nothing.
 */
#include "windows/contascorrentes/JanelaContas.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace Janelas {

namespace {

// The size policy ties the width to the minimum contents length, 14 characters unless the caller
// changes it, so a long name loaded later does not widen the panel.
QComboBox* listaContas(const QString& nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(14);
    return c;
}

// Object name of one element of a control pair: "TxtCod" and 1 give "TxtCod(1)".
QString indiceContas(const char* nome, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(nome)).arg(i);
}

// Replaces the entries, so loading twice leaves no duplicates. The text is shown and the code
// travels as item data, which filtroContas reads back for the document types. Qt selects the first
// entry of a list that was empty, so an upper bound filled here stands on the first entry until
// Limpar moves it.
void encheContas(QComboBox* c, const ModBD::Lista& l)
{
    c->clear();
    for (const ModBD::EntradaLista& e : l)
        c->addItem(e.texto, e.codigo);
}

} // namespace

JanelaContas::JanelaContas(QSqlDatabase db, const QString& titulo, QSize principal, int margemAltura,
                           qint16 codigoPesquisa, const QString& legendaMoeda, QWidget* pai)
    : JanelaListagem(titulo, principal, 345, margemAltura, pai)
    , m_db(std::move(db))
    , m_codigoPesquisa(codigoPesquisa)
{
    // The signals are connected only at the end of this constructor, so setting the initial values
    // triggers no handler.
    QWidget* p = painel();
    m_grelha = new QGridLayout(p);
    m_grelha->setContentsMargins(0, 0, 0, 0);
    m_grelha->setVerticalSpacing(2);
    QGridLayout* g = m_grelha;

    CmbModo = listaContas(QStringLiteral("CmbModo"), p);
    CmbList = listaContas(QStringLiteral("CmbList"), p);
    // The order matters: the position of an entry is both the index into m_intervalo and the value
    // that filtroContas casts to ChaveContas.
    CmbList->addItems({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("País"), QStringLiteral("Zona"),
                       QStringLiteral("Vendedor")});
    CmbTipo = listaContas(QStringLiteral("CmbTipo"), p);
    CmbTipo->setMinimumContentsLength(5);
    CmbCamb = listaContas(QStringLiteral("CmbCamb"), p);
    auto* lModo = new QLabel(p);
    // This label gets no text here. It takes index 0 of the "Label1" names, which is why the date
    // labels below start at 1.
    lModo->setObjectName(QStringLiteral("Label1(0)"));
    g->addWidget(lModo, 0, 0);
    g->addWidget(CmbModo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Listar por:"), p), 0, 2);
    g->addWidget(CmbList, 0, 3, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Tipo:"), p), 0, 5);
    g->addWidget(CmbTipo, 0, 6);
    g->addWidget(new QLabel(legendaMoeda, p), 0, 7);
    g->addWidget(CmbCamb, 0, 8);

    const char* legendasData[] = {"Da data:", "À data:"};
    for (int i = 0; i < 2; ++i) {
        LabelData[i] = new QLabel(QString::fromUtf8(legendasData[i]), p);
        LabelData[i]->setObjectName(indiceContas("Label1", i + 1));
        TxtData[i] = new QDateEdit(p);
        TxtData[i]->setObjectName(indiceContas("TxtData", i));
        TxtData[i]->setCalendarPopup(true);
        TxtData[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        g->addWidget(LabelData[i], 1 + i, 0);
        g->addWidget(TxtData[i], 1 + i, 1);
    }

    // The range pairs lie on top of each other; the key shows its own.
    const char* legendas[5][2] = {{"Do código:", "Ao código:"},
                                  {"Do nome:", "Ao nome:"},
                                  {"Do país:", "Ao país:"},
                                  {"Da zona:", "À zona:"},
                                  {"Do vendedor:", "Ao vendedor:"}};
    // Each pass builds one bound of all five ranges: i = 0 is the "from" row (grid row 1) and i =
    // 1 the "to" row (grid row 2). All five controls of a bound share one cell, so at most one
    // key's widgets should be visible at a time.
    for (int i = 0; i < 2; ++i) {
        TxtCod[i] = new QSpinBox(p);
        TxtCod[i]->setObjectName(indiceContas("TxtCod", i));
        TxtCod[i]->setRange(0, Listagens::kCodigoMaximoContas);
        // The codes start at the widest range, from 0 to kCodigoMaximoContas. The copy of the
        // first code into the last is connected later, so this first value does not overwrite the
        // upper bound.
        TxtCod[i]->setValue(i == 0 ? 0 : Listagens::kCodigoMaximoContas);
        CmdCod[i] = new QPushButton(QStringLiteral("..."), p);
        CmdCod[i]->setObjectName(indiceContas("CmdCod", i));
        CmdCod[i]->setMaximumWidth(30);
        TxtNome[i] = listaContas(indiceContas("TxtNome", i), p);
        TxtNome[i]->setEditable(true);
        TxtNome[i]->setInsertPolicy(QComboBox::InsertAlphabetically);
        CmbPais[i] = listaContas(indiceContas("CmbPais", i), p);
        CmbZona[i] = listaContas(indiceContas("CmbZona", i), p);
        CmbVendedor[i] = listaContas(indiceContas("CmbVendedor", i), p);
        QWidget* controlos[5] = {TxtCod[i], TxtNome[i], CmbPais[i], CmbZona[i], CmbVendedor[i]};
        for (int k = 0; k < 5; ++k) {
            auto* l = new QLabel(QString::fromUtf8(legendas[k][i]), p);
            g->addWidget(l, 1 + i, 2);
            g->addWidget(controlos[k], 1 + i, 3);
            m_intervalo[k] << l << controlos[k];
        }
        g->addWidget(CmdCod[i], 1 + i, 4);
        // The search buttons belong to the code range alone, so they vanish with it when another
        // key is chosen.
        m_intervalo[0] << CmdCod[i];
        // The field is registered under the same text as its object name, "TxtCod(0)" or
        // "TxtCod(1)".
        registaCampo(indiceContas("TxtCod", i), TxtCod[i]);
        connect(CmdCod[i], &QPushButton::clicked, this, [this, i] { procura(i); });
    }
    g->setColumnStretch(9, 1);
    registaCampo(QStringLiteral("CmbTipo"), CmbTipo);

    connect(CmbList, &QComboBox::currentIndexChanged, this, [this] { CmbList_Click(); });
    // A first code, typed or chosen, is also the last: one party.
    connect(TxtCod[0], &QSpinBox::valueChanged, this, [this](int v) { TxtCod[1]->setValue(v); });
}

void JanelaContas::carregaListas()
{
    // A failure here is not reported at once: the currency list is then left with "Nenhum" alone,
    // the other lists are still read, and the result is looked at again at the end.
    const auto moedas = Listagens::listaMoedas(m_db);
    CmbCamb->clear();
    CmbCamb->addItem(QStringLiteral("Nenhum"), 0);
    if (moedas) {
        for (const Listagens::MoedaConta& m : *moedas) {
            CmbCamb->addItem(m.nome, m.codigo);
            if (m.codigo == ModMain::ctx().byMoedaActiva)
                CmbCamb->setCurrentIndex(CmbCamb->count() - 1);
        }
        // The active currency is not among those offered, so none is left selected. With active
        // currency 3 and a list of 1 and 2, the index becomes -1, which filtroContas turns into
        // currency 0.
        if (CmbCamb->findData(int(ModMain::ctx().byMoedaActiva)) < 0)
            CmbCamb->setCurrentIndex(-1);
    }
    const struct {
        Listagens::ListaFiltro lista;
        QComboBox** par;
    } listas[] = {{Listagens::ListaFiltro::Paises, CmbPais},
                  {Listagens::ListaFiltro::Vendedores, CmbVendedor},
                  {Listagens::ListaFiltro::Zonas, CmbZona}};
    // Starts as a success and takes over each failed read. The loading goes on after a failure, so
    // one unreadable list does not leave the later ones empty.
    Resultado falha;
    for (const auto& l : listas) {
        const auto r = Listagens::leLista(m_db, l.lista);
        if (!r) {
            falha = r;
            continue;
        }
        encheContas(l.par[0], *r);
        encheContas(l.par[1], *r);
    }
    // CmbDoc stays null unless acrescentaDocumentos has run, and then the document types are not
    // even read.
    if (CmbDoc[0]) {
        const auto r = Listagens::leLista(m_db, Listagens::ListaFiltro::DocumentosConta);
        if (r) {
            encheContas(CmbDoc[0], *r);
            encheContas(CmbDoc[1], *r);
        } else {
            falha = r;
        }
    }
    CmbTipo->clear();
    const auto tipos = Listagens::leLista(m_db, Listagens::ListaFiltro::TiposTerceiro);
    if (tipos) {
        for (const ModBD::EntradaLista& e : *tipos)
            CmbTipo->addItem(e.texto);
    } else {
        falha = tipos;
    }
    // The currency failure is taken only if no other list failed. One message at most is shown,
    // and among several failed lists it is that of the last one read.
    if (falha && !moedas)
        falha = moedas;
    if (!falha)
        Prompt::mostraFalha(falha, {QString(), windowTitle(), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
}

// Call it once, before carregaListas. "Documentos" must be the sixth entry of CmbList, index 5, to
// match m_intervalo[5] and ChaveContas::Documentos.
void JanelaContas::acrescentaDocumentos()
{
    const char* legendas[2] = {"Do documento:", "Ao documento:"};
    for (int i = 0; i < 2; ++i) {
        CmbDoc[i] = listaContas(indiceContas("CmbDoc", i), painel());
        auto* l = new QLabel(QString::fromUtf8(legendas[i]), painel());
        m_grelha->addWidget(l, 1 + i, 2);
        m_grelha->addWidget(CmbDoc[i], 1 + i, 3);
        m_intervalo[5] << l << CmbDoc[i];
        // Another key's pair may be showing in these same cells, so the new one stays hidden until
        // CmbList_Click shows it.
        l->hide();
        CmbDoc[i]->hide();
    }
    CmbList->addItem(QStringLiteral("Documentos"));
}

void JanelaContas::AllFalse()
{
    for (const QList<QWidget*>& l : m_intervalo)
        for (QWidget* w : l)
            w->setVisible(false);
}

// Hides everything first, because the pairs overlap. With no entry chosen (-1) nothing is shown
// again.
void JanelaContas::CmbList_Click()
{
    AllFalse();
    const int i = CmbList->currentIndex();
    if (i < 0 || i > 5)
        return;
    // For the code key the "..." buttons, the only QPushButton widgets in that list, stay hidden
    // when m_codigoPesquisa is 0, as procura would do nothing.
    for (QWidget* w : m_intervalo[i])
        w->setVisible(i != 0 || m_codigoPesquisa != 0 || qobject_cast<QPushButton*>(w) == nullptr);
}

void JanelaContas::Limpar()
{
    // The second mode is the preset when there are at least two, otherwise the first.
    CmbModo->setCurrentIndex(CmbModo->count() > 1 ? 1 : 0);
    if (CmbTipo->count() > 0)
        CmbTipo->setCurrentIndex(0);
    // The working date counts if it is valid, else today's. A working date of 17-03 gives the
    // period 01-03 to 17-03.
    const QDate hoje = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    TxtData[1]->setDate(hoje);
    TxtData[0]->setDate(QDate(hoje.year(), hoje.month(), 1));
    CmbList->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits no signal when the key already is the first
    // one, and the ranges would then keep their visibility.
    CmbList_Click();
    for (QComboBox** par : {CmbPais, CmbZona, CmbVendedor, CmbDoc}) {
        // Skips CmbDoc in windows without document ranges.
        if (!par[0])
            continue;
        par[0]->setCurrentIndex(par[0]->count() > 0 ? 0 : -1);
        // For an empty list count() - 1 is -1, which means no selection.
        par[1]->setCurrentIndex(par[1]->count() - 1);
    }
}

Listagens::FiltroContas JanelaContas::filtroContas() const
{
    Listagens::FiltroContas f;
    f.tipo = CmbTipo->currentText();
    // A missing selection (-1) becomes 0, the code key. Documentos can come out only after
    // acrescentaDocumentos added its entry, so CmbDoc is set whenever its case below runs.
    f.chave = Listagens::ChaveContas(std::clamp(CmbList->currentIndex(), 0, CmbList->count() - 1));
    // The code bounds are passed on whatever the key. The name, country, zone and salesman keys
    // share doNome and aoNome, which carry the displayed text and not the code.
    f.doCodigo = TxtCod[0]->value();
    f.aoCodigo = TxtCod[1]->value();
    switch (f.chave) {
    case Listagens::ChaveContas::Nome:
        f.doNome = TxtNome[0]->currentText();
        f.aoNome = TxtNome[1]->currentText();
        break;
    case Listagens::ChaveContas::Pais:
        f.doNome = CmbPais[0]->currentText();
        f.aoNome = CmbPais[1]->currentText();
        break;
    case Listagens::ChaveContas::Zona:
        f.doNome = CmbZona[0]->currentText();
        f.aoNome = CmbZona[1]->currentText();
        break;
    case Listagens::ChaveContas::Vendedor:
        f.doNome = CmbVendedor[0]->currentText();
        f.aoNome = CmbVendedor[1]->currentText();
        break;
    case Listagens::ChaveContas::Documentos:
        // With nothing selected the filter keeps its own initial value for this bound.
        if (CmbDoc[0]->currentIndex() >= 0)
            f.doDocumento = CmbDoc[0]->currentData().toInt();
        if (CmbDoc[1]->currentIndex() >= 0)
            f.aoDocumento = CmbDoc[1]->currentData().toInt();
        break;
    default: break;
    }
    // Index 0 is "Nenhum" and -1 is no selection; both give 0.
    f.moeda = CmbCamb->currentIndex() >= 1 ? CmbCamb->currentData().toInt() : 0;
    f.moedaActiva = ModMain::ctx().byMoedaActiva;
    f.empresa = ModMain::ctx().sNomeEmpresa;
    // This is the system date, not the working date that Limpar uses for the period.
    f.hoje = QDate::currentDate();
    return f;
}

void JanelaContas::procura(int i)
{
    if (m_codigoPesquisa == 0)
        return;
    if (m_codigoPesquisa < 0) {
        const auto e = FrmLocaliza::escolheTerceiro(m_db, CmbTipo->currentText(), this);
        // Only a positive code is written. Writing into the first box also sets the second,
        // through the connection made in the constructor.
        if (e && e->codigo.toLongLong() > 0)
            TxtCod[i]->setValue(int(e->codigo.toLongLong()));
        return;
    }
    // The bound is told apart by the caller code: with m_codigoPesquisa 40, the first button
    // searches as 40 and the second as 41.
    FrmLocaliza::pesquisa(m_db, Chamada{this, qint16(m_codigoPesquisa + i)}, this);
}

} // namespace Janelas
