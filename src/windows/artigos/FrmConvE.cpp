/*
 * Collects the choices for the euro conversion, runs it after a confirmation and shows the
 * outcome. The constructor builds the controls and reads the currencies; actualizaExemplo previews
 * the number of decimals and touches no stored data. converter goes through permission,
 * confirmation, the run with the progress bar and the reporting, and leaves early when the
 * permission, the confirmation or the run fails. The conversion itself is done by ConversaoEuro:
 * the window passes it an Opcoes and reads back a Desfecho.
 */
#include "windows/artigos/FrmConvE.h"

#include "data/ModBD.h"
#include "data/artigos/ConversaoEuro.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "platform/ModFUndo.h"
#include "windows/artigos/JanelasPrecos.h"
#include "platform/TeclaDecimal.h"
#include "windows/Controlos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

FrmConvE::FrmConvE(QSqlDatabase empresa, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_db(std::move(empresa))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmConvE"));
    setWindowTitle(QStringLiteral("Conversão para Euro"));
    setModal(true);

    TxtArred = new QSpinBox(this);
    TxtArred->setObjectName(QStringLiteral("TxtArred"));
    // Two to four decimals can be chosen; converter passes the number on unchanged as
    // Opcoes::casas.
    TxtArred->setRange(2, 4);
    TxtArred->setValue(2);
    TxtVal0 = new QLineEdit(Controlos::textoNumero(0, 6), this);
    TxtVal0->setObjectName(QStringLiteral("TxtVal(0)"));
    // The trial value: 0 to nine digits, with six decimals.
    Controlos::fazCaixaDinheiro(TxtVal0, Controlos::formatoPositivo(999999999, 6));
    // Starts as zero with two decimals, matching the initial TxtArred, because the example is not
    // computed until something changes.
    TxtVal1 = new QLineEdit(Controlos::textoNumero(0, 2), this);
    TxtVal1->setObjectName(QStringLiteral("TxtVal(1)"));
    Controlos::fazCaixaDinheiro(TxtVal1, 4);
    TxtVal1->setReadOnly(true);
    TxtVal1->setFocusPolicy(Qt::NoFocus);

    auto* arred = new QHBoxLayout;
    arred->addWidget(new QLabel(QStringLiteral("Arredondar à"), this));
    arred->addWidget(TxtArred);
    arred->addWidget(new QLabel(QStringLiteral("casa decimal."), this));
    arred->addStretch();
    auto* exemplo = new QHBoxLayout;
    exemplo->addWidget(new QLabel(QStringLiteral("Exemplo:"), this));
    exemplo->addWidget(TxtVal0);
    exemplo->addWidget(new QLabel(QStringLiteral("->"), this));
    exemplo->addWidget(TxtVal1);

    auto* frame = new QGroupBox(QStringLiteral("Converter:"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    CK1 = new QCheckBox(QStringLiteral("Fichas de artigos"), frame);
    CK1->setObjectName(QStringLiteral("CK1"));
    CK3 = new QCheckBox(QStringLiteral("Contas correntes"), frame);
    CK3->setObjectName(QStringLiteral("CK3"));
    CK4 = new QCheckBox(QStringLiteral("Fichas de terceiros"), frame);
    CK4->setObjectName(QStringLiteral("CK4"));
    for (QCheckBox* c : {CK1, CK3, CK4})
        c->setChecked(true);
    auto* lf = new QVBoxLayout(frame);
    lf->addWidget(CK1);
    lf->addWidget(CK3);
    lf->addWidget(CK4);

    CmbMoe = new QComboBox(this);
    CmbMoe->setObjectName(QStringLiteral("CmbMoe"));
    // Each entry carries its code as item data, which is what converter reads, so a caption can
    // change without affecting the conversion.
    CmbMoe->addItem(QStringLiteral("Todas"), ConversaoEuro::kTodas);
    CmbMoe->addItem(QStringLiteral("Nenhuma"), ConversaoEuro::kNenhuma);
    // When the currencies cannot be read, the user is told and the window still opens with the two
    // fixed entries.
    if (const auto moedas = ConversaoEuro::moedas(m_db)) {
        for (const ConversaoEuro::Moeda& m : *moedas)
            CmbMoe->addItem(m.nome, m.codigo);
    } else {
        JanelasPrecos::mostraFalha(OperacoesPrecos::falha(moedas));
    }
    CmbMoe->setCurrentIndex(0);
    auto* moeda = new QHBoxLayout;
    moeda->addWidget(new QLabel(QStringLiteral("Da moeda:"), this));
    moeda->addWidget(CmbMoe, 1);

    TxtE = new QPlainTextEdit(this);
    TxtE->setObjectName(QStringLiteral("TxtE"));
    TxtE->setReadOnly(true);
    TxtE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtE->setLineWrapMode(QPlainTextEdit::NoWrap);

    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setRange(0, 1);
    PBar->setValue(0);
    PBar->setTextVisible(false);

    CmdConv = new QPushButton(QStringLiteral("&Converter"), this);
    CmdConv->setObjectName(QStringLiteral("CmdConv"));
    CmdClose = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    for (QPushButton* b : {CmdConv, CmdClose})
        b->setCursor(Qt::PointingHandCursor);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdConv);
    botoes->addWidget(CmdClose);

    auto* esquerda = new QVBoxLayout;
    esquerda->addLayout(arred);
    esquerda->addLayout(exemplo);
    esquerda->addWidget(frame);
    esquerda->addLayout(moeda);
    esquerda->addStretch();
    auto* direita = new QVBoxLayout;
    direita->addWidget(new QLabel(QStringLiteral("Erros:"), this));
    direita->addWidget(TxtE, 1);
    auto* topo = new QHBoxLayout;
    topo->addLayout(esquerda);
    topo->addLayout(direita, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo, 1);
    l->addWidget(PBar);
    l->addLayout(botoes);
    setFixedSize(760, 320);

    // Connected after the setValue above, so building the window does not trigger it.
    connect(TxtArred, &QSpinBox::valueChanged, this, &FrmConvE::actualizaExemplo);
    // A typed full stop is the decimal comma; a pasted text reads as every number box reads it.
    Teclas::virgulaDecimal(TxtVal0);
    connect(TxtVal0, &QLineEdit::textEdited, this, [this] { actualizaExemplo(); });
    connect(CmdConv, &QPushButton::clicked, this, &FrmConvE::converter);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::close);

    // The parent window's geometry is in screen coordinates, and the fixed size set above makes
    // rect() final. A parent at (100, 100) of 1000 x 800 has its centre at (599, 499); less (379,
    // 159), the dialog goes to (220, 340).
    if (pai)
        move(pai->window()->geometry().center() - rect().center());
}

// Formats the trial value with the decimals chosen and applies no exchange rate: 1.5 at 3 decimals
// shows three digits after the decimal comma.
void FrmConvE::actualizaExemplo()
{
    // A value still being typed leaves the example as it is.
    if (const std::optional<double> v = Controlos::numeroDe(TxtVal0))
        TxtVal1->setText(Controlos::textoDinheiro(*v, TxtArred->value()));
}

void FrmConvE::converter()
{
    TxtE->clear();
    // The permission is checked before the question, so a user without it is not asked to confirm;
    // the same u then goes to converte.
    const OperacoesPrecos::Utilizador u = JanelasPrecos::utilizadorActual();
    if (const auto p = OperacoesPrecos::verificaPermissao(m_db, u); !p) {
        JanelasPrecos::mostraFalha(p);
        return;
    }
    if (!Prompt::confirma(QStringLiteral("Deseja converter os valores da empresa para Euro?\n"
                                         "Depois de concluída, a conversão não pode ser repetida nem desfeita."),
                          QStringLiteral("Conversão para Euro")))
        return;

    ConversaoEuro::Opcoes o;
    o.casas = TxtArred->value();
    o.artigos = CK1->isChecked();
    o.contasCorrentes = CK3->isChecked();
    o.terceiros = CK4->isChecked();
    o.moeda = CmbMoe->currentData().toInt();

    // An earlier run may have left the bar filled, so it is emptied first.
    PBar->setRange(0, 1);
    PBar->setValue(0);
    // Disabled during the run so that a second click cannot start another conversion; cursor and
    // button are restored before any message, whether the run succeeded or not.
    CmdConv->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ConversaoEuro::Desfecho r = ConversaoEuro::converte(m_db, o, u, JanelasPrecos::progressoEm(PBar));
    QApplication::restoreOverrideCursor();
    CmdConv->setEnabled(true);

    // TxtE was cleared at the start and is filled only after success, so on failure it stays
    // empty.
    if (!r) {
        PBar->setValue(0);
        JanelasPrecos::mostraFalha(r);
        return;
    }
    for (const QString& linha : r.linhas)
        TxtE->appendPlainText(linha);
    for (const QString& aviso : r.avisos)
        Prompt::aviso(aviso, QStringLiteral("Protector da base de dados"));
    // The conversion is already done at this point, so a failed reload of the currencies is shown
    // but does not hold back the final message.
    if (r.moedaActivaMudou) {
        if (const Resultado m = ModBD::recarregaMoedas(m_db); !m)
            Prompt::mostraFalha(m);
    }
    Prompt::informa(QStringLiteral("A conversão foi concluída."));
}

void FrmConvE::resizeEvent(QResizeEvent* e)
{
    // Even with a fixed size, a resize event comes when the dialog is first shown, and the
    // background is painted then.
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}
