// The tax audit file written line by line, top to bottom, in one pass: each line in
// Windows-1252 (TextoXml::acrescentaWindows1252) ended by CR LF, no indentation, a container
// tag alone on its line, a simple element as its tags and value on one line. The lines go to a
// file of a temporary name beside the chosen one, which takes the chosen name only when the
// file is complete (conclui); an export that stops on the way leaves no file behind, and an
// existing file of that name stays as it was until then.
#pragma once

#include "base/Resultado.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringView>

namespace Saft {

class EscritorLinhas {
public:
    explicit EscritorLinhas(const QString& caminho);
    ~EscritorLinhas();
    EscritorLinhas(const EscritorLinhas&) = delete;
    EscritorLinhas& operator=(const EscritorLinhas&) = delete;

    // Creates the temporary file; a failure names the file and the reason.
    Resultado abre();

    // One line: the text as it stands (an element's value already escaped).
    void linha(QStringView texto);
    void linha(const char* ascii);
    // "<tag>" and "</tag>" alone on their lines.
    void abreTag(const char* tag);
    void fechaTag(const char* tag);
    // "<tag>valor</tag>", the value as it stands.
    void elemento(const char* tag, QStringView valor);

    // Whether a write failed so far (the rest is then not written).
    bool falhou() const { return m_falhou; }

    // Writes what is left, then gives the file its name. A failure (a write or the renaming)
    // removes the temporary file and names the reason.
    Resultado conclui();

private:
    void terminaLinha();
    void despeja();

    QString m_caminho;
    QSaveFile m_ficheiro;
    QByteArray m_memoria;
    bool m_falhou = false;
};

} // namespace Saft
