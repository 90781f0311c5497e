/*
 * Gathers period, detail, grouping and three sort keys into the filter for relatorioDiarioContas,
 * on top of what the shared accounts window collects. An event filter on the two name boxes
 * catches Enter and has completaNome replace the box's list with matching names. The report
 * function reads filtro when it runs, so changes in the controls count from the next run.
 */
#include "windows/contascorrentes/FrmCcoDia.h"

#include "base/Prompt.h"
#include "data/listagens/MovimentosArtigos.h"

#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

FrmCcoDia::FrmCcoDia(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaContas(std::move(db), QStringLiteral("Diário Contas correntes"), principal, 2730, -1, QStringLiteral("Moeda:"),
                   pai)
{
    setObjectName(QStringLiteral("FrmCcoDia"));
    findChild<QLabel*>(QStringLiteral("Label1(0)"))->setText(QStringLiteral("Extracto:"));
    CmbModo->addItems({QStringLiteral("Sintético"), QStringLiteral("Detalhado"), QStringLiteral("Só Totais")});
    acrescentaDocumentos();
    QGridLayout* g = grelhaFiltros();
    CmbAgrup = new QComboBox(painel());
    CmbAgrup->setObjectName(QStringLiteral("CmbAgrup(0)"));
    CmbAgrup->addItems({QString(), QStringLiteral("Terceiro")});
    // Adding entries selects the blank first one; this clears the choice. Both states mean no
    // grouping, since filtro tests for entry 1.
    CmbAgrup->setCurrentIndex(-1);
    g->addWidget(new QLabel(QStringLiteral("Agrupar por:"), painel()), 1, 5);
    g->addWidget(CmbAgrup, 1, 6);
    auto* ordem = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        CmbOrd[i] = new QComboBox(painel());
        CmbOrd[i]->setObjectName(QStringLiteral("CmbOrd(%1)").arg(i));
        // An entry's position is the sort key that filtro passes on, from 0 for "Data" to 4 for
        // "Ordem lançamento", so reordering the list changes what the report is told.
        CmbOrd[i]->addItems({QStringLiteral("Data"), QStringLiteral("Terceiro"), QStringLiteral("Documento"),
                             QStringLiteral("NºDocumento"), QStringLiteral("Ordem lançamento")});
        ordem->addWidget(CmbOrd[i]);
    }
    g->addWidget(new QLabel(QStringLiteral("Ordenar por:"), painel()), 2, 5);
    g->addLayout(ordem, 2, 6, 1, 3);
    for (int i = 0; i < 2; ++i) {
        // Enter fills the list; the typed text is never added to it.
        TxtNome[i]->setInsertPolicy(QComboBox::NoInsert);
        // The name boxes must be editable by now, as lineEdit() is null in a box that is not.
        TxtNome[i]->lineEdit()->installEventFilter(this);
    }
    carregaListas();
    Limpar();
    defineVer([this] { return Listagens::relatorioDiarioContas(m_db, filtro()); });
}

bool FrmCcoDia::eventFilter(QObject* objecto, QEvent* evento)
{
    // The key is taken here: the box would hand it on to its line a second time.
    if (evento->type() == QEvent::KeyPress) {
        // Return on the main keyboard and Enter on the keypad have different codes; both are
        // accepted.
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        for (int i = 0; i < 2; ++i)
            if (objecto == TxtNome[i]->lineEdit() && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
                completaNome(i);
                return true;
            }
    }
    return JanelaContas::eventFilter(objecto, evento);
}

void FrmCcoDia::Limpar()
{
    JanelaContas::Limpar();
    for (int i = 0; i < 3; ++i)
        CmbOrd[i]->setCurrentIndex(i);
}

void FrmCcoDia::completaNome(int i)
{
    const ResultadoDe<QStringList> nomes =
        Listagens::nomesComecados(m_db, Listagens::NomesMovimento::Terceiros, TxtNome[i]->currentText());
    // A failed query leaves the list and the typed text as they were.
    if (!nomes) {
        Prompt::mostraFalha(nomes);
        return;
    }
    QStringList l = *nomes;
    // Portuguese collation puts "Álvaro" before "Bruno"; a plain string comparison goes by
    // character code and would put it after.
    QCollator c(QLocale(QLocale::Portuguese, QLocale::Portugal));
    std::sort(l.begin(), l.end(), [&](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
    QComboBox* lista = TxtNome[i];
    // Clearing an editable box also wipes its text, which the query above has already used.
    lista->clear();
    lista->addItems(l);
    lista->setCurrentIndex(l.isEmpty() ? -1 : 0);
    // The first match replaces the typed text; with no match the box ends up empty.
    lista->setEditText(l.isEmpty() ? QString() : l.first());
}

Listagens::FiltroDiarioContas FrmCcoDia::filtro() const
{
    Listagens::FiltroDiarioContas f;
    f.contas = filtroContas();
    f.de = TxtData[0]->date();
    f.ate = TxtData[1]->date();
    f.modo = Listagens::ModoDiarioContas(std::clamp(CmbModo->currentIndex(), 0, 2));
    for (int i = 0; i < 3; ++i)
        f.ordem[size_t(i)] = CmbOrd[i]->currentIndex();
    // Nothing selected (-1) and the blank entry (0) both give false.
    f.porTerceiro = CmbAgrup->currentIndex() == 1;
    return f;
}
