// The dialog of a line's missing VAT exemption reason (escolheMotivoIsencao) answered as a user
// answers it, every time it comes while the answerer lives: what each one shows is kept (its
// texts, whether it offers the list and an "OK", whether "OK" is enabled before and after a
// reason is chosen), then the reason at the next index given is chosen and "OK" pressed, or, for
// an index of 0 or none left, "Cancelar" is pressed.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace testejanelas {

struct CaixaMotivoVista {
    QStringList textos;         // its labels, the question first
    bool lista = false;         // the list of reasons shown
    bool ok = false;            // an "OK" offered
    bool okActivo = false;      // enabled before a reason is chosen
    bool okEscolhido = false;   // enabled once one is
};

class RespostaMotivo {
public:
    // captura: a file name prefix; each dialog is saved there as "<prefix>-<n>.png".
    explicit RespostaMotivo(QList<int> respostas, QString captura = {})
        : m_respostas(std::move(respostas))
        , m_captura(std::move(captura))
    {
        m_relogio.setInterval(10);
        QObject::connect(&m_relogio, &QTimer::timeout, [this] { responde(); });
        m_relogio.start();
    }

    const QList<CaixaMotivoVista>& vistas() const { return m_vistas; }

private:
    void responde()
    {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* lista = d ? d->findChild<QComboBox*>(QStringLiteral("cmbMotivo")) : nullptr;
        auto* botoes = d ? d->findChild<QDialogButtonBox*>() : nullptr;
        if (!lista || !botoes || !d->isVisible())
            return;
        CaixaMotivoVista v;
        for (const QLabel* l : d->findChildren<QLabel*>())
            v.textos << l->text();
        v.lista = lista->isVisible();
        QPushButton* ok = botoes->button(QDialogButtonBox::Ok);
        v.ok = ok;
        v.okActivo = ok && ok->isEnabled();
        if (!m_captura.isEmpty())
            d->grab().save(m_captura + QStringLiteral("-%1.png").arg(m_vistas.size() + 1));
        const int indice = m_respostas.isEmpty() ? 0 : m_respostas.takeFirst();
        if (ok && indice > 0) {
            lista->setCurrentIndex(indice);
            v.okEscolhido = ok->isEnabled();
            m_vistas << v;
            ok->click();
            return;
        }
        m_vistas << v;
        if (QPushButton* cancela = botoes->button(QDialogButtonBox::Cancel))
            cancela->click();
        else
            d->reject();
    }

    QList<int> m_respostas;
    QString m_captura;
    QList<CaixaMotivoVista> m_vistas;
    QTimer m_relogio;
};

} // namespace testejanelas
