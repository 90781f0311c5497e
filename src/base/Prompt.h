// The one way the program shows a message box or asks a question. Windows and services call
// these functions; the program installs the widget service at start, and tests install a
// scripted one that answers by script and records what was shown.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct Resultado;

namespace Prompt {

// Answers, with the values of the classic message-box constants.
enum Resposta : int { Ok = 1, Cancelar = 2, Abortar = 3, Repetir = 4, Ignorar = 5, Sim = 6, Nao = 7 };

enum class Botoes { Ok, OkCancelar, AbortarRepetirIgnorar, SimNaoCancelar, SimNao, RepetirCancelar };

enum class Icone { Nenhum, Critico, Pergunta, Exclamacao, Informacao };

struct Mensagem {
    QString texto;
    QString titulo;            // empty: the program's title
    Botoes botoes = Botoes::Ok;
    Icone icone = Icone::Nenhum;
    int padrao = 0;            // index of the default button among the buttons shown
};

// The buttons a set shows, as answers, in order.
QList<int> respostasDe(Botoes botoes);

class Servico {
public:
    virtual ~Servico() = default;
    // A message box; returns the answer pressed.
    virtual int mensagem(const Mensagem& m) = 0;
    // The four-answer question box ("Sim", "Sempre Sim", "Não", "Sempre Não"); returns 0 to 3.
    virtual int pergunta(const QString& texto) = 0;
    // A line of text typed by the user; nothing when cancelled.
    virtual std::optional<QString> pedeTexto(const QString& titulo, const QString& pergunta,
                                             const QString& inicial, bool oculto) = 0;
    // The name of a file to write, chosen by the user (the save dialog), starting from inicial,
    // among the files the filter names; nothing when cancelled. Without windows: nothing.
    virtual std::optional<QString> ficheiroGravar(const QString& titulo, const QString& inicial, const QString& filtro)
    {
        (void)titulo;
        (void)inicial;
        (void)filtro;
        return std::nullopt;
    }
};

// Shows a message and returns the answer.
int mensagem(const QString& texto, Botoes botoes = Botoes::Ok, Icone icone = Icone::Nenhum,
             const QString& titulo = {}, int padrao = 0);
int mensagem(const Mensagem& m);
// Shorthands for the usual titled boxes.
void informa(const QString& texto, const QString& titulo = QStringLiteral("Informação"));
void erro(const QString& texto, const QString& titulo = QStringLiteral("Erro"));
void aviso(const QString& texto, const QString& titulo);
bool confirma(const QString& texto, const QString& titulo);   // Sim/Não, true on Sim
int pergunta(const QString& texto);
std::optional<QString> pedeTexto(const QString& titulo, const QString& pergunta,
                                 const QString& inicial = {}, bool oculto = false);
std::optional<QString> ficheiroGravar(const QString& titulo, const QString& inicial, const QString& filtro);

// How a window shows the failures of its services: the box of Prompt::erro unless it says
// otherwise. Its text, when given, is shown in place of the failure's own.
Mensagem formaErro(const QString& titulo = QStringLiteral("Erro"));

// The one way a window tells the user why a service did not do what it was asked (r not ok):
// a refusal as the service worded it (nothing when the user declined its question), a failure
// in the window's form for failures, with the failure's text. A write whose outcome is not known
// yet (Resultado::porConfirmar: it may well be stored) is told in its own words, never under the
// window's text, which says what was not done. Nothing when r is ok.
void mostraFalha(const Resultado& r, const Mensagem& formaFalha = formaErro());

// The program's title, used when a message names none.
QString tituloPrograma();

// The service in use: the one installed, or one without windows that logs each message and
// answers its default button.
Servico& servico();

// Installs a service for the lifetime of this object and puts the previous one back after.
class Instalacao {
public:
    explicit Instalacao(Servico& s);
    ~Instalacao();
    Instalacao(const Instalacao&) = delete;
    Instalacao& operator=(const Instalacao&) = delete;

private:
    Servico* m_anterior;
};

} // namespace Prompt
