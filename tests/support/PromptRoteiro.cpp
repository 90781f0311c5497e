/*
 * Stands in for the program's prompts: a request is first recorded in m_mostrados, then answered
 * from the front of its queue, or with a fallback when that queue is empty. Messages and questions
 * draw on the same queue of numbers, so a test queues those answers in the order the boxes appear.
 * Texts and files have queues of their own.
 */
#include "support/PromptRoteiro.h"

namespace testsupport {

PromptRoteiro::PromptRoteiro()
    : m_instalacao(*this)
{
}

PromptRoteiro::~PromptRoteiro() = default;

QStringList PromptRoteiro::textos() const
{
    QStringList r;
    for (const auto& m : m_mostrados)
        r << m.mensagem.texto;
    return r;
}

QString PromptRoteiro::ultimoTexto() const
{
    return m_mostrados.isEmpty() ? QString() : m_mostrados.last().mensagem.texto;
}

QString PromptRoteiro::ultimoTitulo() const
{
    return m_mostrados.isEmpty() ? QString() : m_mostrados.last().mensagem.titulo;
}

bool PromptRoteiro::mostrou(const QString& texto) const
{
    // The whole text must match, case included; a fragment is not found.
    return textos().contains(texto);
}

int PromptRoteiro::mensagem(const Prompt::Mensagem& m)
{
    m_mostrados.append({Registo::Tipo::Mensagem, m});
    if (!m_respostas.isEmpty())
        return m_respostas.dequeue();
    const QList<int> r = Prompt::respostasDe(m.botoes);
    // padrao is an index into the buttons' answers; out of range it gives the first one, so the
    // list must not be empty.
    return r.value(m.padrao, r.first());
}

int PromptRoteiro::pergunta(const QString& texto)
{
    Prompt::Mensagem m;
    m.texto = texto;
    m.titulo = QStringLiteral("Protector da base de dados");
    m_mostrados.append({Registo::Tipo::Pergunta, m});
    return m_respostas.isEmpty() ? 0 : m_respostas.dequeue();
}

std::optional<QString> PromptRoteiro::pedeTexto(const QString& titulo, const QString& pergunta,
                                                const QString& inicial, bool)
{
    Prompt::Mensagem m;
    m.texto = pergunta;
    m.titulo = titulo;
    m_mostrados.append({Registo::Tipo::Texto, m});
    Q_UNUSED(inicial);
    if (m_textos.isEmpty())
        return std::nullopt;
    return m_textos.dequeue();
}

std::optional<QString> PromptRoteiro::ficheiroGravar(const QString& titulo, const QString& inicial, const QString&)
{
    Prompt::Mensagem m;
    m.texto = inicial;
    m.titulo = titulo;
    m_mostrados.append({Registo::Tipo::Ficheiro, m});
    if (m_ficheiros.isEmpty())
        return std::nullopt;
    return m_ficheiros.dequeue();
}

} // namespace testsupport
