/*
 * Shows third parties or articles in a grid and hands the key of the chosen row back through
 * public variables. The list is built at the first show rather than in the constructor, because
 * the caller sets STab and sTipoter in between. abre consumes those inputs and clears the outputs,
 * and Escolhe fills them from the current row before closing.
 */
#include "windows/dialogos/FrmProcura.h"

#include "base/Prompt.h"
#include "platform/ModFUndo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/dialogos/ListaPesquisa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FrmProcura::FrmProcura(QSqlDatabase db, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmProcura"));
    setWindowTitle(QStringLiteral("Procurar..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* busca = new QLabel(QStringLiteral("Busca:"), this);
    busca->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(busca);
    m_grelha = new Grelhas::Grelha(this);
    m_grelha->setObjectName(QStringLiteral("TDBGrid1"));
    layout->addWidget(m_grelha, 1);

    auto* botoes = new QHBoxLayout;
    m_cmdInsere = new QPushButton(QStringLiteral("&Insere"), this);
    m_cmdInsere->setObjectName(QStringLiteral("CmdInsere"));
    m_cmdInsere->setEnabled(false);
    m_cmdInsere->setAutoDefault(false);
    botoes->addWidget(m_cmdInsere);
    botoes->addStretch();
    m_cmdEscolher = new QPushButton(QStringLiteral("&Escolhe"), this);
    m_cmdEscolher->setObjectName(QStringLiteral("CmdEscolher"));
    m_cmdEscolher->setDefault(true);
    m_cmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    m_cmdSair->setObjectName(QStringLiteral("cmdSair"));
    m_cmdSair->setAutoDefault(false);
    botoes->addWidget(m_cmdEscolher);
    botoes->addWidget(m_cmdSair);
    layout->addLayout(botoes);
    resize(600, 380);

    connect(m_cmdEscolher, &QPushButton::clicked, this, &FrmProcura::Escolhe);
    connect(m_cmdSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grelha, &Grelhas::Grelha::linhaActivada, this, [this](int) { Escolhe(); });
    connect(m_grelha, &Grelhas::Grelha::falhou, this, [](const QString& erro) {
        Prompt::mensagem(erro, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
    });
}

FrmProcura::~FrmProcura()
{
    // Members are destroyed before child widgets, so m_modelo would go while the grid still
    // pointed at it. The grid must let go of the model first.
    m_grelha->defineModelo(nullptr);
}

void FrmProcura::showEvent(QShowEvent* e)
{
    // Show events come again when a hidden or minimised window returns. The flag keeps the list
    // from being rebuilt and the outputs from being cleared a second time, so one dialog serves
    // one search.
    if (!m_aberta) {
        m_aberta = true;
        abre();
    }
    QDialog::showEvent(e);
}

void FrmProcura::abre()
{
    Pesquisa::Lista lista;
    if (STab.compare(QStringLiteral("terceiros"), Qt::CaseInsensitive) == 0) {
        m_terceiros = true;
        lista = Pesquisa::terceiros(sTipoter, Pesquisa::Desactivados::Todos);
        // sTipoter is the filter on the way in and a result on the way out, so it is cleared only
        // after the search has used it. Leaving without a choice then returns an empty type and
        // code 0.
        sTipoter.clear();
        lCodTer = 0;
    } else if (STab.compare(QStringLiteral("produtos"), Qt::CaseInsensitive) == 0) {
        lista = Pesquisa::artigos(Pesquisa::Desactivados::Todos);
        sCodArt.clear();
    } else {
        // Neither list: nothing to show or choose.
        return;
    }
    m_modelo = ListaPesquisa::modelo(m_db, lista);
    ListaPesquisa::mostra(*m_grelha, m_modelo.get(), lista, {});
    ListaPesquisa::primeiraLinhaActual(*m_grelha);
}

void FrmProcura::Escolhe()
{
    const int linha = m_grelha->linhaActual();
    // With no model or no current row the outputs stay as they were, yet the dialog is still
    // accepted. An accepted result alone does not prove that a row was chosen.
    if (m_modelo && linha >= 0) {
        if (m_terceiros) {
            sTipoter = ListaPesquisa::valor(m_modelo.get(), linha, QStringLiteral("TIPOTER")).toString();
            lCodTer = ListaPesquisa::valor(m_modelo.get(), linha, QStringLiteral("CODTER")).toInt();
        } else {
            sCodArt = ListaPesquisa::valor(m_modelo.get(), linha, QStringLiteral("ART_COD")).toString();
        }
    }
    accept();
}

void FrmProcura::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}
