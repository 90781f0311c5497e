// "Mostrar Campos": the column chooser of the lists that users arrange themselves (the document
// register, the list of third parties, the article list). On the left the fields the field
// catalogue offers for the list, on the right the fields shown, in column order; OK stores the
// set in the user's settings and reloads the list that opened the chooser. The rules are the
// column-set service's (data/dialogos/ColunasLista.h).
//
//   FrmPerCampos::mostra(this, QStringLiteral("Docs"), [this] { Carrega(); });
#pragma once

#include "data/dialogos/ColunasLista.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class FrmPerCampos : public QDialog {
    Q_OBJECT
public:
    // sTab: "Docs", "Contactos", "Produtos" or "ListaTerceiros" (any other name offers, reads
    // and writes nothing). ficheiroCatalogo: the field catalogue (empty: the one beside the
    // program). recarrega: the opener's reload, run on OK before the window closes.
    explicit FrmPerCampos(const QString& sTab, std::function<void()> recarrega = {}, QWidget* pai = nullptr,
                          const QString& ficheiroCatalogo = {});
    ~FrmPerCampos() override;

    // Shows the chooser modal; true when the user confirmed.
    static bool mostra(QWidget* pai, const QString& sTab, std::function<void()> recarrega = {});

    // The stored field list and (register only) width list read at opening.
    QString campos;
    QString camposL;

    // The operations of the buttons and lists.
    void Adicionar();
    void Remover();
    void MoverCima();
    void MoverBaixo();
    void Ok();

    // Controls, named as objectName.
    QLabel* Label1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QLabel* Label2 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QPushButton* cmdAdicionar = nullptr;
    QPushButton* cmdRemover = nullptr;
    QPushButton* cmdNovo = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancelar = nullptr;
    QPushButton* cmdMoverCima = nullptr;
    QPushButton* cmdMoverBaixo = nullptr;

    // The field (catalogue key) of a row of either list.
    static QString campo(const QTreeWidgetItem* item);

private:
    void constroi();
    void carrega(const QString& ficheiroCatalogo);
    void clicaEscolhidos();
    void removeDe(bool duploClique);
    void move(int sentido);
    static QTreeWidgetItem* item(const ColunasLista::CampoCatalogo& c);
    static ColunasLista::CampoCatalogo campoDe(const QTreeWidgetItem* item);

    std::optional<ColunasLista::Lista> m_lista;
    std::function<void()> m_recarrega;
};
