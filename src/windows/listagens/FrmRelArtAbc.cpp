/*
 * Builds the filter controls of the article ranking inside the listing frame's panel and turns
 * their state into the filter its report runs on. The type choice only rewrites the range
 * captions, while the order choice decides whether the code boxes or the name boxes are visible,
 * and the same choice tells filtro() which pair to read. The filter is built when the report is
 * prepared, not when a control changes, so the controls themselves are the only state besides the
 * working date. That date gives both the month first selected and the year sent to the report.
 */
#include "windows/listagens/FrmRelArtAbc.h"

#include "base/ModMain.h"
#include "windows/listagens/FrmAnalise.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

QComboBox* comboArtAbc(const QString& nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}

} // namespace

FrmRelArtAbc::FrmRelArtAbc(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaListagem(QString::fromUtf8("Análise ABC Artigos"), principal, 405, 2175, pai)
    , m_db(std::move(db))
    , m_trabalho(trabalho.isValid() ? trabalho : ModMain::ctx().dDataTrabalho)
{
    setObjectName(QStringLiteral("FrmRelArtAbc"));
    QWidget* p = painel();
    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(1);

    CmbListar = comboArtAbc(QStringLiteral("CmbListar"), p);
    CmbListar->addItems({QStringLiteral("Artigo"), QString::fromUtf8("Família"), QStringLiteral("Grupo")});
    CmbOrdem = comboArtAbc(QStringLiteral("CmbOrdem"), p);
    CmbOrdem->addItems({QString::fromUtf8("Código"), QStringLiteral("Nome")});
    g->addWidget(new QLabel(QStringLiteral("Listar por:"), p), 0, 0);
    g->addWidget(CmbListar, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Ordem:"), p), 2, 0);
    g->addWidget(CmbOrdem, 3, 0);
    for (int i = 0; i < 2; ++i) {
        const QString n = QStringLiteral("(%1)").arg(i);
        Label5[i] = new QLabel(p);
        Label5[i]->setObjectName(QStringLiteral("Label5") + n);
        TxtCod[i] = new QLineEdit(p);
        TxtCod[i]->setObjectName(QStringLiteral("TxtCod") + n);
        CmbNome[i] = comboArtAbc(QStringLiteral("CmbNome") + n, p);
        CmbNome[i]->setEditable(true);
        CmbNome[i]->setInsertPolicy(QComboBox::NoInsert);
        // The code box and the name box share this row, and CmbOrdem_Click() hides one of them. A
        // hidden widget takes no room in a layout, so the visible one gets the full width.
        auto* h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(TxtCod[i], 1);
        h->addWidget(CmbNome[i], 1);
        // For i = 0 the label is in row 0 and the boxes in row 1; for i = 1 they are in rows 2 and
        // 3, level with the two choices on the left.
        g->addWidget(Label5[i], 2 * i, 1);
        g->addLayout(h, 2 * i + 1, 1);
    }
    // Only the upper bounds get a preset. The lower ones start empty, so an untouched range begins
    // as wide as it can be.
    TxtCod[1]->setText(QStringLiteral("zzzzzzzzzzzzz"));
    CmbNome[1]->setEditText(QStringLiteral("zzzzzzzzzzzzzzzz"));

    CmbTipoL = comboArtAbc(QStringLiteral("CmbTipoL"), p);
    CmbTipoL->addItems({QStringLiteral("Mensal"), QStringLiteral("Acumulado")});
    CmbMes = comboArtAbc(QStringLiteral("CmbMes"), p);
    CmbMes->addItems(Listagens::textosMeses());
    TxtTop = new QSpinBox(p);
    TxtTop->setObjectName(QStringLiteral("TxtTop"));
    // The spin box clamps what is typed, so the filter's top stays between 0 and 999.
    TxtTop->setRange(0, 999);
    CmbCamb = comboArtAbc(QStringLiteral("CmbCamb"), p);
    g->addWidget(new QLabel(QStringLiteral("Tipo:"), p), 0, 2);
    g->addWidget(CmbTipoL, 1, 2);
    g->addWidget(new QLabel(QString::fromUtf8("Mês:"), p), 2, 2);
    g->addWidget(CmbMes, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Top:"), p), 0, 3);
    g->addWidget(TxtTop, 1, 3);
    g->addWidget(new QLabel(QString::fromUtf8("Câmbios:"), p), 2, 3);
    g->addWidget(CmbCamb, 3, 3);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(2, 2);
    g->setColumnStretch(3, 2);

    connect(CmbListar, &QComboBox::currentIndexChanged, this, [this] { CmbListar_Click(); });
    connect(CmbOrdem, &QComboBox::currentIndexChanged, this, [this] { CmbOrdem_Click(); });
    CmbListar->setCurrentIndex(0);
    CmbOrdem->setCurrentIndex(0);
    // The two handlers are called directly because index 0 is already current once the items are
    // in, so setting it again emits no signal. Without these calls the captions would be blank and
    // both box pairs visible.
    CmbListar_Click();
    CmbOrdem_Click();
    CmbTipoL->setCurrentIndex(0);
    // Months count from 1 and list rows from 0, so a date in March selects row 2; filtro() adds
    // the 1 back.
    CmbMes->setCurrentIndex(m_trabalho.isValid() ? m_trabalho.month() - 1 : 0);
    preencheMoedasRanking(m_db, CmbCamb);
    defineVer([this] { return Listagens::relatorioAnaliseArtigos(m_db, filtro()); });
}

// The bound keeps the table index valid even with nothing selected: -1 becomes 0. The texts in the
// range boxes are left as they are.
void FrmRelArtAbc::CmbListar_Click()
{
    static const char* const rotulos[][2] = {
        {"Do artigo:", "Ao artigo:"}, {"Da família:", "À família:"}, {"Do grupo:", "Ao grupo:"}};
    const int k = qBound(0, CmbListar->currentIndex(), 2);
    for (int i = 0; i < 2; ++i)
        Label5[i]->setText(QString::fromUtf8(rotulos[k][i]));
}

void FrmRelArtAbc::CmbOrdem_Click()
{
    const bool nome = CmbOrdem->currentIndex() == 1;
    for (int i = 0; i < 2; ++i) {
        TxtCod[i]->setVisible(!nome);
        CmbNome[i]->setVisible(nome);
    }
}

Listagens::FiltroAnaliseArtigos FrmRelArtAbc::filtro() const
{
    Listagens::FiltroAnaliseArtigos f;
    // The cast relies on the enum having the same order as the items added in the constructor:
    // article, family, group.
    f.listar = Listagens::ListarArtigos(qBound(0, CmbListar->currentIndex(), 2));
    f.porNome = CmbOrdem->currentIndex() == 1;
    // Both bounds come from the visible pair; whatever was typed in the hidden pair is ignored.
    f.de = f.porNome ? CmbNome[0]->currentText() : TxtCod[0]->text();
    f.ate = f.porNome ? CmbNome[1]->currentText() : TxtCod[1]->text();
    f.acumulado = CmbTipoL->currentIndex() == 1;
    f.mes = CmbMes->currentIndex() + 1;
    f.ano = m_trabalho.year();
    f.top = TxtTop->value();
    // With no currency selected, both currency fields keep the filter's defaults.
    if (CmbCamb->currentIndex() >= 0) {
        f.moeda = CmbCamb->currentData().toLongLong();
        f.nomeMoeda = CmbCamb->currentText();
    }
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}
