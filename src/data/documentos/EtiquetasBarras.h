// Barcode labels of a document's lines sent to a label printer: a label template (a text file,
// usually ".prn") whose placeholders "#COD#", "#DES1#", "#DES2#", "#PRC#" and "#QTD#" are
// filled for each line, the result written to a port (a device such as /dev/usb/lp0 or
// /dev/ttyS0, or a file). The port and the template last used are kept in "Etiq.cfg".
#pragma once

#include "base/Resultado.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace Movimentos {

// "Etiq.cfg": "Port=" and "etiq=" lines.
struct ConfigEtiqBar {
    QString porta;
    QString etiqueta;   // the template's full path
    bool operator==(const ConfigEtiqBar&) const = default;
};

// The file in the user's configuration folder.
QString caminhoConfigEtiqBar();
// The settings read from the lines over the values given: the key is the text before the first
// "=" compared without case, the value all after it, untrimmed; other lines are ignored and a
// later line of a key wins.
ConfigEtiqBar aplicaLinhasEtiqBar(ConfigEtiqBar base, const QStringList& linhas);
// Reads the file over the values given; a missing or unreadable file leaves them.
ConfigEtiqBar leConfigEtiqBar(const QString& caminho, ConfigEtiqBar base = {});
// Writes the file anew: "Port=" and "etiq=" lines, Windows-1252, CR LF.
Resultado gravaConfigEtiqBar(const QString& caminho, const ConfigEtiqBar& c);

// What the editor's grid holds for one line: the article code, the description and the
// quantity as the grid shows it (a number text in the user's format, empty for none).
struct LinhaEtiqBar {
    QString codigo;
    QString descricao;
    QString quantidade;
};

// The values of one label.
struct ValoresEtiqBar {
    QString codigo;
    QString descricao1;   // the description's first 20 characters
    QString descricao2;   // the rest
    std::optional<double> preco;   // with VAT; none when the article or its price is unknown
    double quantidade = 0;
};

// The template's lines filled for one label, in this order: "#COD#", "#DES1#", "#DES2#" and
// "#PRC#" by their value between double quotes, "#QTD#" by the quantity without quotes. Only
// placeholders written in capitals are replaced; every occurrence is. Numbers in the locale's
// general form (12,5 and 3 under Portuguese settings); a price that is not known is empty.
QStringList preencheModeloEtiqBar(const QStringList& modelo, const ValoresEtiqBar& v, const QLocale& local = QLocale());

// The article's first price with VAT, rounded to 2 decimals (an empty VAT rate counts 0 %);
// none when no article has the code or its price is empty. A failing statement is a failure.
ResultadoDe<std::optional<double>> precoEtiqBar(QSqlDatabase db, const QString& codigo);

// The device nodes of label printers present on this machine (USB and serial printers).
QStringList portasEtiqBar();
// Whether a port names an existing regular file (which printing replaces).
bool portaEFicheiro(const QString& porta);

// Writes the labels of the lines to the port: for each line with an article code the whole
// template filled, each line ended by CR LF, in Windows-1252. The template is read and every
// quantity checked before the port is opened, so that a refusal writes nothing; an existing
// regular file is replaced only when substituir answers true for it. Answers the labels written.
ResultadoDe<int> imprimeEtiqBar(QSqlDatabase db, const QString& porta, const QString& modelo,
                                const std::vector<LinhaEtiqBar>& linhas, const QLocale& local = QLocale(),
                                const std::function<bool(const QString& ficheiro)>& substituir = {});

} // namespace Movimentos
