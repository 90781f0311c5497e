/*
 * Collects lines in a memory buffer and hands them in blocks to a QSaveFile, which puts the
 * finished file in place at the end. A caller opens with abre, appends lines and closes with
 * conclui. The line methods return nothing, so a failed write is kept in m_falhou and surfaces in
 * conclui. Each of them ends in terminaLinha, which decides when the buffer is emptied.
 */
#include "data/saft/EscritorLinhas.h"

#include "base/TextoXml.h"

#include <QDir>

namespace Saft {

namespace {

// The lines gather in memory up to this size before they go to the file.
constexpr qsizetype kBloco = 1 << 20;

QString falhaFicheiro(const QString& caminho, const QString& razao)
{
    return QString::fromUtf8("Não foi possível criar o ficheiro %1: %2").arg(QDir::toNativeSeparators(caminho), razao);
}

} // namespace

EscritorLinhas::EscritorLinhas(const QString& caminho)
    : m_caminho(caminho)
    , m_ficheiro(caminho)
{
    m_memoria.reserve(kBloco + 4096);
}

EscritorLinhas::~EscritorLinhas()
{
    // Without conclui the temporary file goes with the object.
    if (m_ficheiro.isOpen())
        m_ficheiro.cancelWriting();
}

Resultado EscritorLinhas::abre()
{
    // Neither an earlier failure nor leftover lines may carry over into the new file.
    m_falhou = false;
    m_memoria.clear();
    if (!m_ficheiro.open(QIODevice::WriteOnly)) {
        m_falhou = true;
        return Resultado::falha(falhaFicheiro(m_caminho, m_ficheiro.errorString()));
    }
    return {};
}

void EscritorLinhas::terminaLinha()
{
    m_memoria.append("\r\n", 2);
    // Tested after a whole line, so a block can exceed kBloco by part of its last line.
    if (m_memoria.size() >= kBloco)
        despeja();
}

void EscritorLinhas::despeja()
{
    if (m_memoria.isEmpty())
        return;
    // A short write counts as a failure too. After one nothing more is written, yet the buffer is
    // still emptied, so it can't grow for the rest of the export.
    if (!m_falhou && m_ficheiro.write(m_memoria) != m_memoria.size())
        m_falhou = true;
    m_memoria.clear();
}

void EscritorLinhas::linha(QStringView texto)
{
    TextoXml::acrescentaWindows1252(m_memoria, texto);
    terminaLinha();
}

void EscritorLinhas::linha(const char* ascii)
{
    m_memoria.append(ascii);
    terminaLinha();
}

void EscritorLinhas::abreTag(const char* tag)
{
    m_memoria.append('<');
    m_memoria.append(tag);
    m_memoria.append('>');
    terminaLinha();
}

void EscritorLinhas::fechaTag(const char* tag)
{
    m_memoria.append("</", 2);
    m_memoria.append(tag);
    m_memoria.append('>');
    terminaLinha();
}

void EscritorLinhas::elemento(const char* tag, QStringView valor)
{
    m_memoria.append('<');
    m_memoria.append(tag);
    m_memoria.append('>');
    TextoXml::acrescentaWindows1252(m_memoria, valor);
    m_memoria.append("</", 2);
    m_memoria.append(tag);
    m_memoria.append('>');
    terminaLinha();
}

Resultado EscritorLinhas::conclui()
{
    despeja();
    if (m_falhou || !m_ficheiro.isOpen()) {
        // Taken before cancelWriting, which sets an error of its own.
        const QString razao = m_ficheiro.errorString();
        if (m_ficheiro.isOpen())
            m_ficheiro.cancelWriting();
        return Resultado::falha(falhaFicheiro(m_caminho, razao));
    }
    if (!m_ficheiro.commit())
        return Resultado::falha(falhaFicheiro(m_caminho, m_ficheiro.errorString()));
    return {};
}

} // namespace Saft
