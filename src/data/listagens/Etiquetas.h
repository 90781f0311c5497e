// Address labels: the sheet geometry kept in the settings file "etiqs.cfg", the size of one
// label, the sample sheet drawn by the label window and the report that prints the labels of
// the third parties of one type within one range, several to a row.
//
// Units: margins and gaps are whole numbers of 60 twips on paper; a label is a number of
// character cells wide and of text lines high in a fixed-pitch font of 8.25 points, measured
// at a fixed resolution so that the printed size never depends on a screen.
#pragma once

#include "base/Resultado.h"
#include "platform/relatorios/CorridaRelatorio.h"

#include <QMarginsF>
#include <QSizeF>
#include <QRectF>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

namespace Listagens {

inline constexpr double kTwipsUnidadeEtiqueta = 60;      // margins and gaps on paper
inline constexpr double kTwipsUnidadeAmostraMargem = 56.7; // margins of the sample sheet

// What the settings file keeps: the font, its size and the sheet's geometry.
struct ConfigEtiquetas {
    QString fonte;                       // empty: none chosen
    int tamanho = 1;                     // points, 1 to 99
    std::array<int, 2> margem{0, 0};     // left, top (0 to 99)
    std::array<int, 2> etiqueta{42, 9};  // width in cells, height in lines (1 to 99)
    std::array<int, 2> translacao{0, 0}; // horizontal, vertical gap (0 to 99)
    int porLinha = 1;                    // labels side by side (1 to 4)
    bool operator==(const ConfigEtiquetas&) const = default;
};

// The file in the user's configuration folder.
QString caminhoConfigEtiquetas();
// The nine lines as written ("Fonte=...", "Sizes=10", ...).
QStringList linhasConfigEtiquetas(const ConfigEtiquetas& c);
// The settings read from the lines over the values given: the key is a line's first five
// characters (case matters), the value from its seventh character, trimmed; a number is what
// begins the value (a value that begins with none gives 0), brought within its box's range;
// a font not among those offered leaves the font as it was; a repeated key keeps its last value.
ConfigEtiquetas aplicaLinhasEtiquetas(ConfigEtiquetas base, const QStringList& linhas, const QStringList& fontes);
// Reads the file over the defaults; a missing or unreadable file leaves them.
ConfigEtiquetas leConfigEtiquetas(const QString& caminho, const QStringList& fontes);
// Writes the file anew (Windows-1252, CR LF); a failure says why.
Resultado gravaConfigEtiquetas(const QString& caminho, const ConfigEtiquetas& c);

// The fixed-pitch font of the label size: "Courier New" when installed, else the system's.
QString fonteMedidaEtiqueta();
// The size in twips of a label of that many character cells and lines.
QSizeF tamanhoEtiqueta(int colunas, int linhas);

// The sample sheet in twips of the window: the label (0) and its shadow (1), the left edge of
// the next label in the row with its shadow (2, 3), the top edge of the label below with its
// shadow (4, 5), and where the sample text starts.
struct AmostraEtiquetas {
    std::array<QRectF, 6> demo;
    QPointF texto;
};
AmostraEtiquetas amostraEtiquetas(const ConfigEtiquetas& c, QSizeF etiqueta);

enum class ListaEtiquetas { Codigo = 1, Nome, Pais, Vendedor, Zona };

struct FiltroEtiquetas {
    ListaEtiquetas por = ListaEtiquetas::Codigo;
    QString tipo;
    qint64 codigoDe = 0, codigoAte = 99999999;
    QString de, ate;        // names of third parties, countries, salesmen or zones; empty: no bound
    int copias = 1;
    ConfigEtiquetas folha;
    QSizeF etiqueta;        // twips; empty: from the sheet's cells and lines
    QString fonte;          // of the printed text
    double tamanhoFonte = 8.25;
    QSizeF papel{11906, 16838};   // the printer's paper, twips
    QMarginsF margensPapel;       // what the printer cannot print on each side, twips
};

// The label text of a third party: the name and the three address lines, one a line, each
// address line as it prints (LinhaPostal::impressa).
QString textoEtiqueta(const QString& nome, const QString& m1, const QString& m2, const QString& m3);

// The report of the labels, over a query of its own on the database.
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioEtiquetas(QSqlDatabase db, const FiltroEtiquetas& f);

} // namespace Listagens
