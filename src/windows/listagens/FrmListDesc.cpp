/*
 * Builds the filter window of the discount listing and turns its controls into a report. The index
 * of CmbList is the key for the range: CmbList_Click() shows the matching pair, prepara() refuses
 * a list pair with no entry chosen, and filtro() copies the bounds. The constructor connects first
 * and loads afterwards, then calls activada() itself so that the type list is filled before the
 * first use.
 */
#include "windows/listagens/FrmListDesc.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

FrmListDesc::FrmListDesc(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaListagem(QStringLiteral("Listagem descontos"), principal, 345, 2850, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmListDesc"));
    QWidget* p = painel();
    auto* linha = new QHBoxLayout(p);
    linha->setContentsMargins(0, 0, 0, 0);
    auto* caixa = new QGroupBox(p);
    auto* g = new QGridLayout(caixa);
    g->setVerticalSpacing(2);

    CmbTipo = Janelas::caixaFiltro(QStringLiteral("CmbTipo"), caixa);
    CmbList = Janelas::caixaFiltro(QStringLiteral("CmbList"), caixa);
    // The positions are fixed: CmbList_Click(), prepara() and filtro() all go by index, and
    // filtro() casts it to the enum. The index of CmbListDe below is cast in the same way.
    CmbList->addItems({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("País"), QStringLiteral("Zona"),
                       QStringLiteral("Vendedor")});
    CmbListDe = Janelas::caixaFiltro(QStringLiteral("CmbListDe"), caixa);
    CmbListDe->addItems({QStringLiteral("Cliente"), QStringLiteral("Família"), QStringLiteral("Artigo")});
    Check1 = new QCheckBox(QStringLiteral("Avança página entre clientes"), caixa);
    Check1->setObjectName(QStringLiteral("Check1"));
    g->addWidget(new QLabel(QStringLiteral("Tipo de terceiro:"), caixa), 0, 0);
    g->addWidget(CmbTipo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Listar por:"), caixa), 1, 0);
    g->addWidget(CmbList, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo desconto:"), caixa), 2, 0);
    g->addWidget(CmbListDe, 2, 1);
    g->addWidget(Check1, 3, 0, 1, 2);

    // The five range pairs share one place; the key shows its own.
    static const char* const rotulos[10] = {"Do código:", "ao código:", "Do nome:",     "ao nome:",
                                            "Do país:",   "ao país:",   "Da zona:",     "à zona:",
                                            "Do vendedor:", "ao vendedor:"};
    for (int i = 0; i < 10; ++i) {
        Label4[i] = new QLabel(QString::fromUtf8(rotulos[i]), caixa);
        Label4[i]->setObjectName(QStringLiteral("Label4(%1)").arg(i));
        g->addWidget(Label4[i], i % 2, 2);
    }
    for (int i = 0; i < 2; ++i) {
        TxtCod[i] = new QSpinBox(caixa);
        TxtCod[i]->setObjectName(QStringLiteral("TxtCod(%1)").arg(i));
        TxtCod[i]->setRange(0, 99999999);
        TxtNome[i] = Janelas::caixaFiltro(QStringLiteral("TxtNome(%1)").arg(i), caixa, true);
        CmbPais[i] = Janelas::caixaFiltro(QStringLiteral("CmbPais(%1)").arg(i), caixa);
        CmbZona[i] = Janelas::caixaFiltro(QStringLiteral("CmbZona(%1)").arg(i), caixa);
        CmbVend[i] = Janelas::caixaFiltro(QStringLiteral("CmbVend(%1)").arg(i), caixa);
        for (QWidget* w : {static_cast<QWidget*>(TxtCod[i]), static_cast<QWidget*>(TxtNome[i]),
                           static_cast<QWidget*>(CmbPais[i]), static_cast<QWidget*>(CmbZona[i]),
                           static_cast<QWidget*>(CmbVend[i])})
            g->addWidget(w, i, 3);
        // eventFilter() accepts a key from the name box or from the line edit inside it, so both
        // are watched. The name box must be editable, since lineEdit() is null otherwise.
        TxtCod[i]->installEventFilter(this);
        TxtNome[i]->installEventFilter(this);
        TxtNome[i]->lineEdit()->installEventFilter(this);
    }
    g->setColumnStretch(4, 1);
    linha->addWidget(caixa, 1);

    // The upper code follows the lower one until the user changes it.
    connect(TxtCod[0], &QSpinBox::valueChanged, this, [this](int v) { TxtCod[1]->setValue(v); });
    connect(CmbList, &QComboBox::currentIndexChanged, this, [this] { CmbList_Click(); });

    carrega();
    CmbList->setCurrentIndex(0);
    CmbList_Click();
    CmbListDe->setCurrentIndex(0);
    // The lower code goes first: a change of it is copied into the upper one, so in the other
    // order the upper 99999999 could be overwritten.
    TxtCod[0]->setValue(0);
    TxtCod[1]->setValue(99999999);
    activada();

    defineVer([this] { return prepara(); });
}

// Puts the lower box of each pair on the first entry and the upper one on the last. It adds
// without clearing, so it must run once per window.
void FrmListDesc::carrega()
{
    const struct {
        Listagens::ListaFiltro lista;
        QComboBox** par;
    } listas[] = {{Listagens::ListaFiltro::Paises, CmbPais},
                  {Listagens::ListaFiltro::Zonas, CmbZona},
                  {Listagens::ListaFiltro::Vendedores, CmbVend}};
    for (const auto& l : listas) {
        const ResultadoDe<ModBD::Lista> r = Listagens::leLista(m_db, l.lista);
        // The first failed read ends the loading: if the zones fail, the countries are there but
        // zones and salesmen stay empty, and prepara() refuses a range by either.
        if (!r) {
            Prompt::erro(r.mensagem);
            return;
        }
        for (int i = 0; i < 2; ++i) {
            for (const ModBD::EntradaLista& e : *r)
                l.par[i]->addItem(e.texto, e.codigo);
        }
        if (!r->isEmpty()) {
            l.par[0]->setCurrentIndex(0);
            l.par[1]->setCurrentIndex(int(r->size()) - 1);
        }
    }
}

void FrmListDesc::activada()
{
    // The chosen text is saved before clear() wipes it and is looked up again in the new list. If
    // it is gone the first entry is chosen; if the read fails the box stays empty.
    const QString anterior = CmbTipo->currentIndex() >= 0 ? CmbTipo->currentText() : QString();
    CmbTipo->clear();
    const ResultadoDe<ModBD::Lista> r = Listagens::leLista(m_db, Listagens::ListaFiltro::TiposTerceiro);
    if (r) {
        for (const ModBD::EntradaLista& e : *r) {
            CmbTipo->addItem(e.texto);
            if (!anterior.isEmpty() && e.texto == anterior)
                CmbTipo->setCurrentIndex(CmbTipo->count() - 1);
        }
    }
    if (CmbTipo->count() > 0 && CmbTipo->currentIndex() < 0)
        CmbTipo->setCurrentIndex(0);
}

void FrmListDesc::CmbList_Click()
{
    // With k at 3, labels 6 and 7 show, as both give 3 when halved, together with the zone pair.
    // With nothing chosen k is -1 and every pair is hidden.
    const int k = CmbList->currentIndex();
    for (int i = 0; i < 10; ++i)
        Label4[i]->setVisible(i / 2 == k);
    for (int i = 0; i < 2; ++i) {
        TxtCod[i]->setVisible(k == 0);
        TxtNome[i]->setVisible(k == 1);
        CmbPais[i]->setVisible(k == 2);
        CmbZona[i]->setVisible(k == 3);
        CmbVend[i]->setVisible(k == 4);
    }
}

void FrmListDesc::procuraNomes(int caixa)
{
    QComboBox* c = TxtNome[caixa];
    // The typed text is read before the list is cleared, because clear() would empty it. A failed
    // search returns early and leaves the box as it was.
    const ResultadoDe<QStringList> nomes = Listagens::nomesIniciados(m_db, c->currentText());
    if (!nomes) {
        Prompt::erro(nomes.mensagem);
        return;
    }
    c->clear();
    c->addItems(*nomes);   // in the names' own order
    // Adding names to an empty box may select the first one. These two lines leave no choice and
    // no text, so the bound is blank until a name is picked or typed.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

void FrmListDesc::escolheCodigo(int caixa, qint32 codigo)
{
    // A code that is not a number arrives as 0 from toInt() and leaves the box unchanged. Setting
    // box 0 also moves box 1, through the connection made in the constructor.
    if (codigo > 0)
        TxtCod[caixa]->setValue(codigo);
}

bool FrmListDesc::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        for (int i = 0; i < 2; ++i) {
            if ((objecto == TxtNome[i] || objecto == TxtNome[i]->lineEdit()) && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
                procuraNomes(i);
                return true;
            }
            // F9 in a code box: the third party search of the type chosen.
            if (objecto == TxtCod[i] && tecla == Qt::Key_F9) {
                if (const auto t = FrmLocaliza::escolheTerceiro(m_db, CmbTipo->currentText(), this))
                    escolheCodigo(i, t->codigo.toInt());
                // F9 is used up even when the search gives no third party; the box then keeps its
                // code.
                return true;
            }
        }
    }
    return JanelaListagem::eventFilter(objecto, evento);
}

ResultadoDe<Relatorios::PreparacaoRelatorio> FrmListDesc::prepara()
{
    const int k = CmbList->currentIndex();
    // Only the three list keys are checked: a code box always has a value, and a name may be typed
    // without a chosen entry. An empty zone list leaves both boxes at -1 and is refused here.
    QComboBox* const* par = k == 2 ? CmbPais : k == 3 ? CmbZona : k == 4 ? CmbVend : nullptr;
    if (par && (par[0]->currentIndex() < 0 || par[1]->currentIndex() < 0))
        return Resultado::falha(QStringLiteral("Não é possível fazer listagens com intervalos nulos."));
    return Listagens::relatorioDescontos(m_db, filtro());
}

Listagens::FiltroDescontos FrmListDesc::filtro() const
{
    Listagens::FiltroDescontos f;
    f.tipo = CmbTipo->currentText();
    // No selection gives -1, which the clamp turns into 0, the first entry.
    f.por = Listagens::ChaveDescontos(std::clamp(CmbList->currentIndex(), 0, 4));
    f.de = Listagens::TipoDesconto(std::clamp(CmbListDe->currentIndex(), 0, 2));
    f.quebraPagina = Check1->isChecked();
    // The codes are set for every key, the name bounds only for a key with a pair of texts.
    f.doCodigo = TxtCod[0]->value();
    f.aoCodigo = TxtCod[1]->value();
    QComboBox* const* par = nullptr;
    switch (f.por) {
    case Listagens::ChaveDescontos::Nome: par = TxtNome; break;
    case Listagens::ChaveDescontos::Pais: par = CmbPais; break;
    case Listagens::ChaveDescontos::Zona: par = CmbZona; break;
    case Listagens::ChaveDescontos::Vendedor: par = CmbVend; break;
    default: break;
    }
    if (par) {
        f.doNome = par[0]->currentText();
        f.aoNome = par[1]->currentText();
    }
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}
