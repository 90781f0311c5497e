/*
 * Builds one check box per column description and keeps the sum of the ticked widths in the
 * counter's caption. The caption is the stored total itself: aoMarcar reads it back, adds or
 * subtracts one width and has MCor choose the colour from the new text.
 */
#include "windows/listagens/SeletorColunas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace Janelas {

SeletorColunas::SeletorColunas(const Listagens::ColunaEscolhida* colunas, int n, int porLinha, QWidget* pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("SeletorColunas"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(0);
    int total = 0;
    for (int i = 0; i < n; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(colunas[i].rotulo), this);
        c->setObjectName(QString::fromLatin1(colunas[i].caixa));
        c->setChecked(colunas[i].marcada);
        if (colunas[i].marcada)
            total += colunas[i].largura;
        g->addWidget(c, i / porLinha, i % porLinha);
        m_caixas << c;
        m_larguras << colunas[i].largura;
        // Connected after setChecked, so the initial ticks do not reach aoMarcar while m_conta is
        // still null; total covers them instead.
        connect(c, &QCheckBox::toggled, this, [this, i](bool marcada) { aoMarcar(i, marcada); });
    }
    m_conta = new QLabel(QString::number(total), this);
    m_conta->setObjectName(QStringLiteral("LabConta"));
    QFont f = m_conta->font();
    f.setBold(true);
    m_conta->setFont(f);
    // Rounds up to the first row below the boxes: 7 boxes at 3 per line fill rows 0 to 2, and (7 +
    // 2) / 3 puts the counter in row 3.
    g->addWidget(m_conta, (n + porLinha - 1) / porLinha, 0);
    MCor();
}

bool SeletorColunas::isChecked(int i) const
{
    return m_caixas[i]->isChecked();
}

void SeletorColunas::aoMarcar(int i, bool marcada)
{
    const int actual = m_conta->text().toInt();
    m_conta->setText(QString::number(marcada ? actual + m_larguras[i] : actual - m_larguras[i]));
    MCor();
}

void SeletorColunas::MCor()
{
    const QColor cor = m_conta->text().toInt() > Listagens::kLarguraAconselhada ? QColor(255, 0, 0) : QColor(0, 255, 0);
    QPalette p = m_conta->palette();
    p.setColor(QPalette::WindowText, cor);
    m_conta->setPalette(p);
}

void SeletorColunas::activaCaixas(bool sim)
{
    for (QCheckBox* c : m_caixas)
        c->setEnabled(sim);
}

} // namespace Janelas
