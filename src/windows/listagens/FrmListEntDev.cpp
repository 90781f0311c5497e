/*
 * Builds the filter panel for the order deviation listing and turns its controls into the filter
 * value that the report query takes. The constructor lays out the controls, reads the third party
 * types from the database, sets the starting dates and hands the base window a callback; when run,
 * that callback calls filtro() and passes the result to relatorioDesvios. Enter in a name box goes
 * through eventFilter to procuraNomes, which looks names up for the type selected at that moment.
 */
#include "windows/listagens/FrmListEntDev.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ConsultaEncomendas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

FrmListEntDev::FrmListEntDev(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaListagem(QStringLiteral("Desvios Encomendas"), principal, 375, 2100, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmListEntDev"));
    QWidget* p = painel();
    auto* linha = new QHBoxLayout(p);
    linha->setContentsMargins(0, 0, 0, 0);
    auto* caixa = new QGroupBox(p);
    auto* g = new QGridLayout(caixa);
    g->setVerticalSpacing(2);
    const auto rotulo = [&](const QString& t) { return new QLabel(t, caixa); };

    CmbTerceiro = Janelas::caixaFiltro(QStringLiteral("CmbTerceiro"), caixa);
    CmbPor = Janelas::caixaFiltro(QStringLiteral("CmbPor"), caixa);
    CmbPor->addItems({QStringLiteral("Código"), QStringLiteral("Nome")});
    g->addWidget(rotulo(QStringLiteral("Tipo de terceiro:")), 0, 0);
    g->addWidget(CmbTerceiro, 0, 1);
    g->addWidget(rotulo(QStringLiteral("Listar por:")), 1, 0);
    g->addWidget(CmbPor, 1, 1);
    for (int i = 0; i < 2; ++i) {
        // criaFimIntervalo fills the two member pointers, so it has to come before the lines that
        // use them. The code box and the name box go into the same grid cell, since the range is
        // given by one or the other.
        Janelas::criaFimIntervalo(caixa, i, TxtCod[i], txtNome[i]);
        txtNome[i]->installEventFilter(this);
        txtNome[i]->lineEdit()->installEventFilter(this);
        g->addWidget(rotulo(i ? QStringLiteral("Ao Cliente:") : QStringLiteral("Do Cliente:")), i, 2);
        g->addWidget(TxtCod[i], i, 3);
        g->addWidget(txtNome[i], i, 3);
        TxtData[i] = new QDateEdit(caixa);
        TxtData[i]->setObjectName(QStringLiteral("TxtData(%1)").arg(i));
        TxtData[i]->setCalendarPopup(true);
        TxtData[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        g->addWidget(rotulo(i ? QStringLiteral("À Data:") : QStringLiteral("Da Data:")), i, 4);
        g->addWidget(TxtData[i], i, 5);
    }
    CmbTipo = Janelas::caixaFiltro(QStringLiteral("CmbTipo"), caixa);
    CmbTipo->addItems({QStringLiteral("Todos"), QStringLiteral("Pendentes"), QStringLiteral("Entregues"),
                       QStringLiteral("Só Desvios")});
    cmbDetalhe = Janelas::caixaFiltro(QStringLiteral("cmbDetalhe"), caixa);
    cmbDetalhe->addItems({QStringLiteral("Cliente"), QStringLiteral("Encomenda"), QStringLiteral("Artigos")});
    CKDetalhes = new QCheckBox(QStringLiteral("Detalhes"), caixa);
    CKDetalhes->setObjectName(QStringLiteral("CKDetalhes"));
    CKDetalhes->setChecked(true);
    g->addWidget(rotulo(QStringLiteral("Tipo:")), 2, 0);
    g->addWidget(CmbTipo, 2, 1);
    g->addWidget(rotulo(QStringLiteral("Detalhe")), 2, 2);
    g->addWidget(cmbDetalhe, 2, 3);
    g->addWidget(CKDetalhes, 2, 5);
    g->setColumnStretch(6, 1);
    linha->addWidget(caixa, 1);

    // Needs both ends of the range to exist already, as it receives the arrays filled by the loop
    // above.
    Janelas::ligaListarPor(CmbPor, TxtCod, txtNome);

    // If the types cannot be read, the message is shown and the window still opens, with an empty
    // type list.
    const ResultadoDe<QStringList> tipos = Listagens::tiposTerceiroEncomendas(m_db, QLatin1Char('Z'));
    if (!tipos)
        Prompt::mostraFalha(tipos);
    else
        CmbTerceiro->addItems(*tipos);
    if (CmbTerceiro->count() > 0)
        CmbTerceiro->setCurrentIndex(0);
    CmbTipo->setCurrentIndex(0);
    // No level chosen prints every line, as "Artigos" does.
    cmbDetalhe->setCurrentIndex(-1);
    // Without a valid working date, today stands in for it. The period starts on 1 January of that
    // year: a working date of 17-05-2024 gives 01-01-2024 to 17-05-2024.
    const QDate trabalho = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    TxtData[0]->setDate(QDate(trabalho.year(), 1, 1));
    TxtData[1]->setDate(trabalho);

    // filtro() is called inside the lambda, so each run takes the values the controls hold at that
    // moment and not those of the opening.
    defineVer([this] { return Listagens::relatorioDesvios(m_db, filtro()); });
}

void FrmListEntDev::procuraNomes(int caixa)
{
    QComboBox* c = txtNome[caixa];
    Janelas::ofereceNomes(c, Listagens::nomesSegundaOrdenacao(m_db, Listagens::ListarEncomendas::Clientes,
                                                              CmbTerceiro->currentText(), c->currentText()));
}

// The combo box and its inner line edit are both compared, so Enter is caught whichever of them
// receives the key. Returning true ends the key there; what is not handled goes on to the base
// class.
bool FrmListEntDev::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
            for (int i = 0; i < 2; ++i)
                if (objecto == txtNome[i] || objecto == txtNome[i]->lineEdit()) {
                    procuraNomes(i);
                    return true;
                }
    }
    return JanelaListagem::eventFilter(objecto, evento);
}

Listagens::FiltroDesviosEncomendas FrmListEntDev::filtro() const
{
    Listagens::FiltroDesviosEncomendas f;
    f.tipoTerceiro = CmbTerceiro->currentText();
    // Both the code and the name bounds are copied below; this flag tells which pair counts.
    f.porNome = CmbPor->currentIndex() == 1;
    f.doCodigo = TxtCod[0]->value();
    f.aoCodigo = TxtCod[1]->value();
    f.doNome = txtNome[0]->currentText();
    f.aoNome = txtNome[1]->currentText();
    f.de = TxtData[0]->date();
    f.ate = TxtData[1]->date();
    f.estado = Listagens::EstadoDesvios(std::clamp(CmbTipo->currentIndex(), 0, 3));
    switch (cmbDetalhe->currentIndex()) {
    case 0: f.detalhe = Listagens::DetalheDesvios::Cliente; break;
    case 1: f.detalhe = Listagens::DetalheDesvios::Encomenda; break;
    default: f.detalhe = Listagens::DetalheDesvios::Artigos; break;
    }
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}
