// "Localizar...": the document number search of the document issuing window. It lists the
// documents of the type chosen in the issuing window dated within a range, sorted by any
// column, and writes the number of the chosen one into the field that asked: the first number
// (code 1) or the last (any other code), by the table of windows/Chamadores.h. The length of
// the range is kept between openings in the setting "DiasDif", which the document register
// shares.
#pragma once

#include "windows/Chamadores.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmLocDocs : public QDialog {
    Q_OBJECT
public:
    // "À data" starts at the working date, "Da data" the kept number of days before it.
    explicit FrmLocDocs(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmLocDocs() override;

    // Records the request (the issuing window and the field it asks for) and lists the
    // documents again; changing a date lists them again for the same request.
    void Carrega(const Janelas::Chamada& chamada);
    // Hands the number of the current row to the issuing window, and closes (with or without a
    // row).
    void Busca();

    Grelhas::Grelha* grelha() const { return m_grelha; }
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }
    QDateEdit* daData() const { return m_txtData[0]; }
    QDateEdit* aData() const { return m_txtData[1]; }

    // The days of the range kept in the settings: the leading number of "DiasDif", 7 when that
    // is 0 (missing, empty, not a number).
    static int diasDoIntervalo();

    // Carrega, then the dialog modally.
    static void pesquisa(QSqlDatabase db, const Janelas::Chamada& chamada, QWidget* pai);

protected:
    void done(int resultado) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void lista();

    QSqlDatabase m_db;
    Janelas::Chamada m_chamada;
    Grelhas::Grelha* m_grelha = nullptr;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    QDateEdit* m_txtData[2] = {};
    QPushButton* m_cmdSair = nullptr;
    QPixmap m_fundo;
    int m_colunaOrdem = 0;
    Qt::SortOrder m_direccao = Qt::AscendingOrder;
};
