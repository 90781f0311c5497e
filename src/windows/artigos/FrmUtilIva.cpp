/*
 * Builds the modal dialog that replaces one VAT rate by another across the articles, and runs the
 * replacement. CmdSinc_Click reads both rates, checks the user's permission, asks for confirmation
 * and calls SubstituicaoIva::substitui, which reports its progress to the bar. The lines it
 * returns go into the read-only error box, which shows a fixed "no error" text when there are
 * none.
 */
#include "windows/artigos/FrmUtilIva.h"

#include "data/artigos/SubstituicaoIva.h"
#include "base/Prompt.h"
#include "platform/ModFUndo.h"
#include "windows/artigos/JanelasPrecos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kNenhumErro = QStringLiteral("Nenhum erro");
}

FrmUtilIva::FrmUtilIva(QSqlDatabase empresa, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(empresa))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmUtilIva"));
    setWindowTitle(QStringLiteral("Alteração de taxas de IVA"));
    setModal(true);

    txtIvaOld = new QLineEdit(this);
    txtIvaOld->setObjectName(QStringLiteral("txtIvaOld"));
    txtIvaNew = new QLineEdit(this);
    txtIvaNew->setObjectName(QStringLiteral("txtIvaNew"));
    for (QLineEdit* e : {txtIvaOld, txtIvaNew}) {
        e->setAlignment(Qt::AlignRight);
        // Three characters are enough for the highest rate the warning below allows, 100.
        e->setMaxLength(3);
        e->setFixedWidth(60);
    }
    auto* frase = new QHBoxLayout;
    frase->addWidget(new QLabel(QStringLiteral("Substituir taxa de "), this));
    frase->addWidget(txtIvaOld);
    frase->addWidget(new QLabel(QStringLiteral("por"), this));
    frase->addWidget(txtIvaNew);
    frase->addStretch();

    CmdSinc = new QPushButton(QStringLiteral("&Executa alteração"), this);
    CmdSinc->setObjectName(QStringLiteral("CmdSinc"));
    CmdClose = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    for (QPushButton* b : {CmdSinc, CmdClose})
        b->setCursor(Qt::PointingHandCursor);
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setRange(0, 1);
    PBar->setValue(0);
    PBar->setTextVisible(false);
    TxtErros = new QPlainTextEdit(kNenhumErro, this);
    TxtErros->setObjectName(QStringLiteral("TxtErros"));
    TxtErros->setReadOnly(true);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(PBar, 1);
    botoes->addWidget(CmdSinc);
    botoes->addWidget(CmdClose);
    auto* l = new QVBoxLayout(this);
    l->addLayout(frase);
    l->addLayout(botoes);
    l->addWidget(new QLabel(QStringLiteral("Erros encontrados:"), this));
    l->addWidget(TxtErros, 1);
    resize(480, 260);

    connect(CmdSinc, &QPushButton::clicked, this, &FrmUtilIva::CmdSinc_Click);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void FrmUtilIva::CmdSinc_Click()
{
    // The bar is emptied before the checks, so a run that is refused or cancelled does not leave
    // the full bar of an earlier one on show.
    PBar->setRange(0, 1);
    PBar->setValue(0);
    // leTaxa gives no value for a text it does not accept, and one missing rate is enough to stop.
    // A rate of 0 is still a value, because the test is on the optional and not on the number.
    const std::optional<int> antiga = SubstituicaoIva::leTaxa(txtIvaOld->text());
    const std::optional<int> nova = SubstituicaoIva::leTaxa(txtIvaNew->text());
    if (!antiga || !nova) {
        Prompt::aviso(QStringLiteral("Indique as duas taxas de IVA em percentagem, como números inteiros de 0 a 100."),
                      windowTitle());
        return;
    }
    const OperacoesPrecos::Utilizador u = JanelasPrecos::utilizadorActual();
    if (const auto p = OperacoesPrecos::verificaPermissao(m_db, u); !p) {
        JanelasPrecos::mostraFalha(p);
        return;
    }
    // The second percent sign stays as text: rates 21 and 23 read "de 21% pela taxa de 23%".
    if (!Prompt::confirma(QStringLiteral("Deseja substituir a taxa de IVA de %1% pela taxa de %2% em todos os artigos?")
                              .arg(*antiga)
                              .arg(*nova),
                          windowTitle()))
        return;

    const SubstituicaoIva::Desfecho r = SubstituicaoIva::substitui(m_db, *antiga, *nova, u, JanelasPrecos::progressoEm(PBar));
    // The box is written before the outcome is tested, so a failed run shows its lines too, and
    // old lines never remain from an earlier run.
    TxtErros->setPlainText(r.linhas.isEmpty() ? kNenhumErro : r.linhas.join(QLatin1Char('\n')));
    if (!r) {
        JanelasPrecos::mostraFalha(r);
        return;
    }
    Prompt::mensagem(QStringLiteral("Alteração efectuada com sucesso!"));
}

void FrmUtilIva::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}
