// "Motivos de isenção das linhas": the sales lines at 0 % of a value of a period that keep no VAT
// exemption reason, which the tax audit file refuses (Saft::linhasSemMotivo), listed document by
// document; the user chooses each one's reason from "Isenções de Iva" and "&Gravar" stores it on
// the line only (Saft::gravaMotivos): no amount, no card and no article changes. The SAF-T window
// opens it when its export is refused for such lines.
#pragma once

#include "data/regras/MotivoIsencao.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

class FrmSaftMotivos : public QDialog {
    Q_OBJECT
public:
    explicit FrmSaftMotivos(QWidget* pai = nullptr, const QDate& inicio = {}, const QDate& fim = {});

    // Lists the period's lines without a reason, each with its choice of reason.
    void Carrega();
    // Stores the reasons chosen, then lists again what is left.
    void Grava();

    QDateEdit* txtInicio = nullptr;
    QDateEdit* txtFim = nullptr;
    QPushButton* cmdLer = nullptr;
    QTableWidget* Grelha = nullptr;
    QLabel* labMsg = nullptr;
    QPushButton* cmdGravar = nullptr;
    QPushButton* CmdSair = nullptr;

private:
    struct Linha {
        QVariant chave;
        qint64 linha = 0;
    };
    std::vector<Linha> m_linhas;
    QHash<qint64, QString> m_motivos;
};

// The VAT exemption reasons of "Isenções de Iva" as a list to choose from: a first empty entry
// (none chosen), then each code with its text, its item data the code.
void preencheMotivosIsencao(QComboBox* lista, const QHash<qint64, QString>& motivos);

// Asks the user the reason of a line at 0 % (texto says which line): the text of the reason
// chosen, nothing when the user gives none (its "OK" waits for a reason to be chosen). When the
// table holds no reason to choose, the dialog says so and where to add one (textoSemMotivosNaTabela),
// and only cancels.
std::optional<QString> escolheMotivoIsencao(QWidget* pai, const QString& texto, const QHash<qint64, QString>& motivos);

// "Isenções de Iva" is empty: what to do, in the program's own words.
QString textoSemMotivosNaTabela();

// The question of a run (an integration, a transformation) for the reason of lines that have
// none, put to the user over pai: the reasons of "Isenções de Iva" read as each question comes.
Regras::EscolhaMotivo perguntaMotivoIsencao(QWidget* pai, QSqlDatabase db);
