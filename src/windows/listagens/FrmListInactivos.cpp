/*
 * Collects the limits for the listing of customers without recent sales and supplies the callback
 * that runs it. The constructor creates the controls and loads the customer types; the callback
 * then reads the controls through filtro() and passes the value to relatorioInactivos. Keys
 * pressed in the range boxes pass through eventFilter, which leads either to procuraNomes or to
 * the third party search, both limited to the type selected in CmbTerceiro.
 */
#include "windows/listagens/FrmListInactivos.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListagemDescontos.h"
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

FrmListInactivos::FrmListInactivos(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaListagem(QStringLiteral("Clientes Inactivos"), principal, 375, 2100, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmListInactivos"));
    QWidget* p = painel();
    auto* linha = new QHBoxLayout(p);
    linha->setContentsMargins(0, 0, 0, 0);
    auto* caixa = new QGroupBox(p);
    auto* g = new QGridLayout(caixa);
    g->setVerticalSpacing(2);
    CmbPor = Janelas::caixaFiltro(QStringLiteral("CmbPor"), caixa);
    CmbPor->addItem(QStringLiteral("Código"), 1);
    CmbPor->addItem(QStringLiteral("Nome"), 2);
    CmbTerceiro = Janelas::caixaFiltro(QStringLiteral("CmbTerceiro"), caixa);
    g->addWidget(new QLabel(QStringLiteral("Listar por:"), caixa), 0, 0);
    g->addWidget(CmbPor, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo de terceiro:"), caixa), 1, 0);
    g->addWidget(CmbTerceiro, 1, 1);
    for (int i = 0; i < 2; ++i) {
        Janelas::criaFimIntervalo(caixa, i, TxtCod[i], txtNome[i]);
        g->addWidget(new QLabel(i == 0 ? QStringLiteral("Do Cliente:") : QStringLiteral("Ao Cliente:"), caixa), i, 2);
        g->addWidget(TxtCod[i], i, 3);
        g->addWidget(txtNome[i], i, 3);
        // The code boxes are watched for F9 and the name boxes for Enter; eventFilter tells them
        // apart by comparing pointers.
        TxtCod[i]->installEventFilter(this);
        txtNome[i]->installEventFilter(this);
        txtNome[i]->lineEdit()->installEventFilter(this);
    }
    txtdias = new QSpinBox(caixa);
    txtdias->setObjectName(QStringLiteral("txtdias"));
    txtdias->setRange(0, 999);
    CKData = new QCheckBox(QStringLiteral("Ordenar por data"), caixa);
    CKData->setObjectName(QStringLiteral("CKData"));
    g->addWidget(new QLabel(QStringLiteral("Dias:"), caixa), 2, 0);
    g->addWidget(txtdias, 2, 1);
    g->addWidget(CKData, 2, 2, 1, 2);
    g->setColumnStretch(4, 1);
    linha->addWidget(caixa, 1);

    Janelas::ligaListarPor(CmbPor, TxtCod, txtNome);

    // Entries are added by text alone, as the filter and both searches identify the type by its
    // name. A failed read shows its message and leaves the list empty.
    const ResultadoDe<ModBD::Lista> tipos = Listagens::leLista(m_db, Listagens::ListaFiltro::TiposCliente);
    if (!tipos)
        Prompt::erro(tipos.mensagem);
    else
        for (const ModBD::EntradaLista& e : *tipos)
            CmbTerceiro->addItem(e.texto);
    if (CmbTerceiro->count() > 0)
        CmbTerceiro->setCurrentIndex(0);

    defineVer([this] { return Listagens::relatorioInactivos(m_db, filtro()); });
}

// Uses the text in the box as the beginning of the names to find. The text is read before the list
// is cleared, and a failed query returns early, so the box then keeps its list and text.
void FrmListInactivos::procuraNomes(int caixa)
{
    QComboBox* c = txtNome[caixa];
    const ResultadoDe<QStringList> nomes = Listagens::nomesIniciados(m_db, c->currentText(), CmbTerceiro->currentText());
    if (!nomes) {
        Prompt::erro(nomes.mensagem);
        return;
    }
    c->clear();
    c->addItems(*nomes);
    // The box shows the first name found.
    if (c->count() > 0)
        c->setCurrentIndex(0);
}

bool FrmListInactivos::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        for (int i = 0; i < 2; ++i) {
            if ((objecto == txtNome[i] || objecto == txtNome[i]->lineEdit())
                && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
                procuraNomes(i);
                return true;
            }
            // F9 is consumed even when the search ends without a choice.
            if (objecto == TxtCod[i] && tecla == Qt::Key_F9) {
                // The code arrives as text; toInt() gives 0 for text that is not a number, so such
                // a choice, like a code of 0, leaves the box unchanged.
                if (const auto t = FrmLocaliza::escolheTerceiro(m_db, CmbTerceiro->currentText(), this);
                    t && t->codigo.toInt() > 0)
                    TxtCod[i]->setValue(t->codigo.toInt());
                return true;
            }
        }
    }
    return JanelaListagem::eventFilter(objecto, evento);
}

Listagens::FiltroInactivos FrmListInactivos::filtro() const
{
    Listagens::FiltroInactivos f;
    f.tipo = CmbTerceiro->currentText();
    // The position decides here, not the 1 or 2 stored as item data: index 1 is "Nome", and no
    // selection, -1, lists by code.
    f.porNome = CmbPor->currentIndex() == 1;
    f.doCodigo = TxtCod[0]->value();
    f.aoCodigo = TxtCod[1]->value();
    f.doNome = txtNome[0]->currentText();
    f.aoNome = txtNome[1]->currentText();
    f.dias = txtdias->value();
    f.ordenarData = CKData->isChecked();
    f.dataTrabalho = ModMain::ctx().dDataTrabalho;
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}
