/*
 * Sends message boxes and questions to the installed service, or to a windowless one that logs and
 * answers at once. The shorthands fill in a Mensagem and end in servico(), which looks up the
 * installed pointer on each call, so an installation takes effect from the next message.
 * Instalacao swaps that pointer for the length of a scope.
 */
#include "base/Prompt.h"

#include "base/Resultado.h"

#include <QDebug>

namespace Prompt {

namespace {

// Without a window service installed (a program installs one at start) messages go to the
// log and are answered by their default button: nothing waits for a user who is not there.
class ServicoSemJanelas final : public Servico {
public:
    int mensagem(const Mensagem& m) override
    {
        qWarning().noquote() << "Mensagem sem janela:" << (m.titulo.isEmpty() ? tituloPrograma() : m.titulo) << "-"
                             << m.texto;
        const QList<int> respostas = respostasDe(m.botoes);
        // padrao is a position, not an answer: with SimNao, 1 gives Nao (7). An index outside the
        // list falls back to the first button.
        return (m.padrao >= 0 && m.padrao < respostas.size()) ? respostas.at(m.padrao) : respostas.first();
    }
    int pergunta(const QString& texto) override
    {
        qWarning().noquote() << "Pergunta sem janela:" << texto;
        return 0;
    }
    std::optional<QString> pedeTexto(const QString&, const QString& texto, const QString&, bool) override
    {
        qWarning().noquote() << "Pedido de texto sem janela:" << texto;
        return std::nullopt;
    }
};

// Returns a reference to the pointer, so that Instalacao can replace it as well as read it; null
// means none is installed.
Servico*& instalado()
{
    static Servico* s = nullptr;
    return s;
}

} // namespace

QList<int> respostasDe(Botoes botoes)
{
    switch (botoes) {
    case Botoes::Ok: return {Ok};
    case Botoes::OkCancelar: return {Ok, Cancelar};
    case Botoes::AbortarRepetirIgnorar: return {Abortar, Repetir, Ignorar};
    case Botoes::SimNaoCancelar: return {Sim, Nao, Cancelar};
    case Botoes::SimNao: return {Sim, Nao};
    case Botoes::RepetirCancelar: return {Repetir, Cancelar};
    }
    // Reached only by a value outside the enumeration; the list is never empty, which first() in
    // the windowless service relies on.
    return {Ok};
}

QString tituloPrograma()
{
    return QStringLiteral("Ovintra");
}

Servico& servico()
{
    static ServicoSemJanelas semJanelas;
    Servico* s = instalado();
    return s ? *s : semJanelas;
}

int mensagem(const Mensagem& m)
{
    return servico().mensagem(m);
}

int mensagem(const QString& texto, Botoes botoes, Icone icone, const QString& titulo, int padrao)
{
    return mensagem(Mensagem{texto, titulo, botoes, icone, padrao});
}

void informa(const QString& texto, const QString& titulo)
{
    mensagem(texto, Botoes::Ok, Icone::Informacao, titulo);
}

void erro(const QString& texto, const QString& titulo)
{
    mensagem(texto, Botoes::Ok, Icone::Critico, titulo);
}

void aviso(const QString& texto, const QString& titulo)
{
    mensagem(texto, Botoes::Ok, Icone::Exclamacao, titulo);
}

Mensagem formaErro(const QString& titulo)
{
    return Mensagem{QString(), titulo, Botoes::Ok, Icone::Critico, 0};
}

void mostraFalha(const Resultado& r, const Mensagem& formaFalha)
{
    if (r.ok)
        return;
    if (r.recusa) {
        if (!r.recusa->texto.isEmpty())
            mensagem(*r.recusa);
        return;
    }
    // The caller's title, icon and buttons are kept; only the text may be replaced.
    Mensagem m = formaFalha;
    if (m.texto.isEmpty() || r.porConfirmar())
        m.texto = r.mensagem;
    mensagem(m);
}

bool confirma(const QString& texto, const QString& titulo)
{
    // Any answer other than Sim counts as no. The default button is the first, so the windowless
    // service answers Sim.
    return mensagem(texto, Botoes::SimNao, Icone::Pergunta, titulo) == Sim;
}

int pergunta(const QString& texto)
{
    return servico().pergunta(texto);
}

std::optional<QString> pedeTexto(const QString& titulo, const QString& pergunta, const QString& inicial, bool oculto)
{
    return servico().pedeTexto(titulo, pergunta, inicial, oculto);
}

std::optional<QString> ficheiroGravar(const QString& titulo, const QString& inicial, const QString& filtro)
{
    return servico().ficheiroGravar(titulo, inicial, filtro);
}

// Keeps the address of s, not a copy, so s must outlive this object. Nested installations must end
// in reverse order, since each puts back the pointer it found.
Instalacao::Instalacao(Servico& s)
    : m_anterior(instalado())
{
    instalado() = &s;
}

Instalacao::~Instalacao()
{
    instalado() = m_anterior;
}

} // namespace Prompt
