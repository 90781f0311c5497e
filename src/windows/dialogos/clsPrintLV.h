// The list printer: prints the rows of a list (a table model, as a list view shows it) on
// the default printer as a plain table, the column titles at the top of every page, one
// printed row per item, optional grid lines. Positions are in inches from the top-left
// corner of the printable area, font sizes in points. The job's end is told by
// PrintComplete (handed to the printer) or PrintError (cancelled after a failure).
#pragma once

#include <QObject>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QPrinter;

class clsPrintLV : public QObject {
    Q_OBJECT
public:
    explicit clsPrintLV(QObject* pai = nullptr) : QObject(pai) {}

    // Prints on this printer instead of the system's default one (not owned).
    void defineImpressora(QPrinter* impressora) { m_impressora = impressora; }

    // Orientation 0 prints landscape, any other value portrait. The title names the print
    // job; AutoWidth is accepted, and the columns always share the width equally.
    void PrintListView(const QAbstractItemModel* lvToPrint, double sngRowSpacing, int intItemFontSize,
                       const QString& strHeader, long Orientation, bool ShowGrid, bool AutoWidth);
    void PrintListView(const QAbstractItemView* lvToPrint, double sngRowSpacing, int intItemFontSize,
                       const QString& strHeader, long Orientation, bool ShowGrid, bool AutoWidth);

    // State of the last call (inches).
    double sngRowHeight = 0;
    double sngHeaderBottom = 0;
    std::vector<double> sngColumnEdges;   // index 1 to the column count; [0] unused

signals:
    void PrintComplete();
    void PrintError();

private:
    QPrinter* m_impressora = nullptr;
};

// Prints a list as the batch windows print theirs (row spacing 0.1", 8 points, landscape,
// grid lines), on the given printer or the default one, and tells the user how it ended:
// "Impressão completa" or "Erro na impressão".
void imprimeListaComAviso(const QAbstractItemView* lista, const QString& titulo, QPrinter* impressora = nullptr);
