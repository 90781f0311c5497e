// "Criar ano": asks whether to create the database of a company that has none yet (file kind)
// and creates it. Declining answers Rejected, and the caller ends the program; the window
// answers Accepted only once the database exists with its whole schema.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class FrmCriAno : public QDialog {
    Q_OBJECT
public:
    FrmCriAno(const QString& nomeEmpresa, int codEmpresa, QWidget* pai = nullptr);

    // Whether the database has been created (the window reads "Concluído").
    bool criada() const { return m_criada; }

    // The company opening's offer (ModBD::OfertaCriacao): the window, modal over the active
    // one; true once the database exists.
    static bool ofereceCriacao(qint16 codEmpresa, const QString& nomeEmpresa);

public slots:
    void reject() override;   // Escape: as "&Não" / "&Terminar"

private slots:
    void CmdS_Click();
    void CmdN_Click();

private:
    int m_codEmpresa;
    bool m_criada = false;
    QLabel* m_pergunta = nullptr;
    QLabel* m_desc = nullptr;
    QProgressBar* m_prog = nullptr;
    QPushButton* m_sim = nullptr;
    QPushButton* m_nao = nullptr;
};
