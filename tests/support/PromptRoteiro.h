// A prompt service for tests: answers from a script and records every message shown.
#pragma once

#include "base/Prompt.h"

#include <QList>
#include <QQueue>

namespace testsupport {

class PromptRoteiro final : public Prompt::Servico {
public:
    struct Registo {
        enum class Tipo { Mensagem, Pergunta, Texto, Ficheiro } tipo;
        Prompt::Mensagem mensagem;   // for a question: its text in mensagem.texto
    };

    PromptRoteiro();
    ~PromptRoteiro() override;

    // Answers given in order; when none is queued the default button answers (Ok, Sim,
    // Abortar...), the question box answers 0 and a text request is cancelled.
    void responde(int resposta) { m_respostas.enqueue(resposta); }
    void respondeTexto(const QString& texto) { m_textos.enqueue(texto); }
    // Files chosen in the save dialog, in order; with none queued the dialog is cancelled.
    // Recorded with the dialog's title and, as its text, the name it started from.
    void respondeFicheiro(const QString& caminho) { m_ficheiros.enqueue(caminho); }

    const QList<Registo>& mostrados() const { return m_mostrados; }
    QStringList textos() const;          // texts of everything shown, in order
    QString ultimoTexto() const;
    QString ultimoTitulo() const;
    bool mostrou(const QString& texto) const;
    void limpa() { m_mostrados.clear(); }

    int mensagem(const Prompt::Mensagem& m) override;
    int pergunta(const QString& texto) override;
    std::optional<QString> pedeTexto(const QString& titulo, const QString& pergunta, const QString& inicial,
                                     bool oculto) override;
    std::optional<QString> ficheiroGravar(const QString& titulo, const QString& inicial, const QString& filtro) override;

private:
    QQueue<QString> m_ficheiros;
    QQueue<int> m_respostas;
    QQueue<QString> m_textos;
    QList<Registo> m_mostrados;
    Prompt::Instalacao m_instalacao;
};

} // namespace testsupport
