/*
 * Shows one line of status text above a progress bar that counts in thousandths, both set by the
 * caller through two setters.
 */
#include "companion/FrmActualizacao.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

FrmActualizacao::FrmActualizacao(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
    , m_estado(new QLabel(this))
    , m_progresso(new QProgressBar(this))
{
    setObjectName(QStringLiteral("FrmActualizacao"));
    setWindowTitle(QString::fromUtf8("Actualização"));
    m_estado->setObjectName(QStringLiteral("LblEstado"));
    m_estado->setText(QString::fromUtf8("A actualizar o programa..."));
    m_progresso->setObjectName(QStringLiteral("Progresso"));
    m_progresso->setRange(0, 1000);
    m_progresso->setValue(0);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_estado);
    l->addWidget(m_progresso);
    resize(360, 90);
}

void FrmActualizacao::defineEstado(const QString& texto)
{
    m_estado->setText(texto);
}

void FrmActualizacao::defineProgresso(double fraccao)
{
    // The cast cuts the remainder, so 0.4567 becomes 456 of 1000. QProgressBar ignores a value
    // outside its range: a fraction above 1 leaves the bar unchanged.
    m_progresso->setValue(static_cast<int>(fraccao * 1000));
}
