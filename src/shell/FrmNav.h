// The navigation panel docked in the main window's band "Navegador": a title bar, four stacked
// panels (a header line and a tree each: document types, types of third party, article
// families, listings) and four gradient-painted buttons that bring a panel to the front.
// A click on a node opens the window the node stands for, through one table of node actions.
#pragma once

#include "data/artigos/Familias.h"
#include "data/documentos/TiposDocumento.h"
#include "data/terceiros/TiposTerceiro.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>

class Catalogo;
class FrmMain;
class QEvent;
class QFrame;
class QImage;
class QLabel;
class QResizeEvent;
class QSqlDatabase;
class QTreeWidget;
class QTreeWidgetItem;

class FrmNav : public QWidget {
    Q_OBJECT
public:
    // Item data roles of the tree nodes: the key (unique within its tree) and the tag (the
    // plain name of a type of third party).
    static constexpr int kPapelChave = Qt::UserRole;
    static constexpr int kPapelEtiqueta = Qt::UserRole + 1;

    // One row of the node-action table.
    //  - chave: the node key, compared exactly; "*" stands for every node of the tree (in
    //    tree 0, the document register that every node shows).
    //  - janela / legenda: the window the node opens (its name in the window catalogue) and
    //    its caption; empty janela with aba > 0: the row only selects that tab of the
    //    document register. While the catalogue lacks the window a click only leaves a note
    //    on the status bar.
    //  - topo: a separate top-level window (maximised over the screen) rather than a child
    //    of the main window.
    // The panel drives the windows it opens through their interfaces: the document register
    // (tree 0's "*") through Janelas::RegistoDocumentos, the lists of third parties and of
    // articles (trees 1 and 2) through Janelas::ListaPorGrupo.
    struct Accao {
        int arvore = 0;
        QString chave;
        QString janela;
        QString legenda;
        int aba = 0;
        bool topo = false;
    };
    // The table as the program has it.
    static QList<Accao> accoesBase();

    // One row that a database tree is filled from, as the data services read it.
    using LinhaDoc = TiposDocumento::Linha;
    using LinhaTipoTer = TiposTerceiro::Linha;
    using LinhaFamilia = Familias::Linha;

    // The panel opens windows from the main window's catalogue (the program's without one).
    explicit FrmNav(FrmMain* principal = nullptr, QWidget* pai = nullptr);
    ~FrmNav() override;

    // The load: width, button state, painting, the four trees, panel 0 in front.
    void Carrega();

    // Tree loaders over the open company's database. CarregaDocs reports its failure to the
    // caller (false, the tree keeps the nodes added so far); the other two show their own
    // messages and go on.
    bool CarregaDocs();
    void CarregaTiposTer();
    void CarregaFamiliasArt();
    // The company's trees (documents, third parties, articles) emptied while no company is
    // open; the listings' tree stays. recarregaEmpresa fills them again for the open company.
    void esvaziaEmpresa();
    void recarregaEmpresa();
    bool semEmpresa() const { return m_semEmpresa; }
    // The same over a given database.
    bool carregaDocs(QSqlDatabase db, QString* erro = nullptr);
    void carregaTiposTer(QSqlDatabase db);
    void carregaFamiliasArt(QSqlDatabase db);
    // Filling from rows already read (the loaders call these).
    bool preencheDocs(const QList<LinhaDoc>& linhas, QString* erro = nullptr);
    void preencheTiposTer(const QList<LinhaTipoTer>& linhas);
    void preencheFamilias(const QList<LinhaFamilia>& linhas);

    // Painting of the buttons and the title (h: the button under the pointer or just
    // pressed, -1 none).
    void PintaBotoes(int h);
    // Fills the surface with the vertical gradient; colours have red in the lowest byte.
    static void BackgroundVerticalGradient(QLabel* superficie, quint32 inicio, quint32 fim);
    static void pintaGradiente(QImage& imagem, quint32 inicio, quint32 fim);
    // The colour of each of the 50 bands of a gradient.
    static QList<QColor> coresGradiente(quint32 inicio, quint32 fim);
    static quint32 cor(int r, int g, int b) { return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16); }

    // Places of the controls, in twips, for outer size W x H, inside size SW x SH, own left L.
    // Inside each panel frame the header line stands right under the frame's top edge and the
    // tree fills the rest of the frame.
    struct Geometria {
        QRect picTitulo, labTitulo;
        std::optional<QRect> painel;   // nothing: the size would be negative
        QList<QRect> botoes;
    };
    static Geometria geometria(int W, int H, int SW, int SH, int L, int ultimoBotao);

    // A click on a node of tree 0..3.
    void tvList_NodeClick(int arvore, QTreeWidgetItem* no);
    // The tab of the document register for a type's movement type and kind (0: none).
    static int abaDoTipo(const QString& tipo, const QString& tipo2);

    // The node-action table of this panel.
    const QList<Accao>& accoes() const { return m_accoes; }
    // The tree of an index, and a node by key.
    QTreeWidget* tvList(int i) const { return m_arvores.at(i); }
    QTreeWidgetItem* no(int arvore, const QString& chave) const;
    // The panel in front, and the last status-bar note the panel left.
    int painelFrente() const { return m_frente; }
    QString ultimaNota() const { return m_nota; }

    qint16 iBotaoSel = 0;
    qint16 iUltimoBotao = 3;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void MostraPainel(int i);
    void CarregaConsultas();
    void noClicado(int arvore, QTreeWidgetItem* no);
    void noActivado(int arvore, QTreeWidgetItem* no);
    void botaoPremido(int i);
    QTreeWidgetItem* adiciona(int arvore, QTreeWidgetItem* pai, const QString& chave, const QString& texto,
                              int imagem, QString* erro = nullptr);
    void limpa(int arvore);
    const Accao* linha(int arvore, const QString& chave) const;
    QWidget* abre(const Accao& a);
    void frente(QWidget* w);
    void nota(const QString& texto);
    void clicaDocs(const QString& chave);

    FrmMain* m_principal;
    const Catalogo& m_catalogo;
    const QList<Accao> m_accoes;
    QList<QIcon> m_imgs;
    QLabel* m_picTitulo = nullptr;
    QLabel* m_labTitulo = nullptr;
    std::array<QFrame*, 4> m_paineis{};
    std::array<QLabel*, 4> m_headers{};
    std::array<QTreeWidget*, 4> m_arvores{};
    std::array<QLabel*, 4> m_botoes{};
    std::array<QLabel*, 4> m_botoesPic{};
    std::array<QLabel*, 4> m_botoesText{};
    std::array<QHash<QString, QTreeWidgetItem*>, 4> m_chaves;
    int m_frente = 0;
    bool m_semEmpresa = false;
    QString m_nota;
    std::pair<int, QTreeWidgetItem*> m_ultimoClique{-1, nullptr};
    QElapsedTimer m_relogioClique;
};
