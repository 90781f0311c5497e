/*
 * Puts messages, questions and text requests to the user through one exchangeable service. The
 * free functions at the end build the request and pass it to servico(), which picks the installed
 * service, or the widget one when none is installed. An Instalacao object swaps a service in for
 * its own lifetime. Answers travel as plain numbers: respostasDe lists them for a button set, and
 * the message box stores each on its button to read it back after exec().
 */
#include "shell/Prompt.h"

#include "shell/FrmMsg.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace Prompt {

namespace {

// The message boxes of the program, on widgets.
class ServicoWidgets final : public Servico {
public:
    int mensagem(const Mensagem& m) override
    {
        QMessageBox caixa(QApplication::activeWindow());
        caixa.setWindowTitle(m.titulo.isEmpty() ? tituloPrograma() : m.titulo);
        caixa.setText(m.texto);
        switch (m.icone) {
        case Icone::Critico: caixa.setIcon(QMessageBox::Critical); break;
        case Icone::Pergunta: caixa.setIcon(QMessageBox::Question); break;
        case Icone::Exclamacao: caixa.setIcon(QMessageBox::Warning); break;
        case Icone::Informacao: caixa.setIcon(QMessageBox::Information); break;
        case Icone::Nenhum: break;
        }
        const QList<int> respostas = respostasDe(m.botoes);
        QList<QAbstractButton*> botoes;
        for (int r : respostas) {
            QAbstractButton* b = caixa.addButton(texto(r), papel(r));
            // The answer rides on the button as a property, so reading it depends neither on the
            // caption nor on the order in which the platform lays out the buttons.
            b->setProperty("resposta", r);
            botoes.append(b);
        }
        // padrao is an index into respostasDe(m.botoes), not an answer: 1 with SimNao makes Não
        // the default. Outside the range the choice is left to Qt.
        if (m.padrao >= 0 && m.padrao < botoes.size())
            caixa.setDefaultButton(qobject_cast<QPushButton*>(botoes.at(m.padrao)));
        caixa.exec();
        QAbstractButton* premido = caixa.clickedButton();
        if (!premido)
            return respostas.contains(Cancelar) ? Cancelar : respostas.first();
        return premido->property("resposta").toInt();
    }

    int pergunta(const QString& textoPergunta) override
    {
        FrmMsg caixa(QApplication::activeWindow());
        caixa.defineTexto(textoPergunta);
        caixa.exec();
        return caixa.resposta();
    }

    std::optional<QString> pedeTexto(const QString& titulo, const QString& textoPergunta,
                                     const QString& inicial, bool oculto) override
    {
        bool ok = false;
        const QString r = QInputDialog::getText(QApplication::activeWindow(),
                                                titulo.isEmpty() ? tituloPrograma() : titulo, textoPergunta,
                                                oculto ? QLineEdit::Password : QLineEdit::Normal, inicial, &ok);
        // Cancelling gives no value, while OK on an empty line gives an empty string; callers can
        // tell the two apart.
        if (!ok)
            return std::nullopt;
        return r;
    }

private:
    static QString texto(int r)
    {
        switch (r) {
        case Ok: return QStringLiteral("OK");
        case Cancelar: return QStringLiteral("Cancelar");
        case Abortar: return QStringLiteral("Abortar");
        case Repetir: return QStringLiteral("Repetir");
        case Ignorar: return QStringLiteral("Ignorar");
        case Sim: return QStringLiteral("Sim");
        case Nao: return QString::fromUtf8("Não");
        }
        return {};
    }
    // The roles decide what Escape answers: Qt takes the only RejectRole button or, failing that,
    // the only NoRole one, so Sim/Não answers Não and Abortar/Repetir/Ignorar answers Abortar.
    static QMessageBox::ButtonRole papel(int r)
    {
        switch (r) {
        case Ok:
        case Sim:
        case Repetir:
            return QMessageBox::AcceptRole;
        case Nao:
            return QMessageBox::NoRole;
        case Cancelar:
        case Abortar:
            return QMessageBox::RejectRole;
        default:
            return QMessageBox::ActionRole;
        }
    }
};

// Returned by reference so that Instalacao can both read and replace the pointer.
Servico*& instalado()
{
    static Servico* s = nullptr;
    return s;
}

} // namespace

// The order matters to callers: padrao counts along it, and its first entry is the answer when no
// button was clicked and Cancelar is not offered.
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
    return {Ok};
}

QString tituloPrograma()
{
    return QStringLiteral("Ovintra");
}

Servico& servico()
{
    static ServicoWidgets widgets;
    Servico* s = instalado();
    return s ? *s : widgets;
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

bool confirma(const QString& texto, const QString& titulo)
{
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

Instalacao::Instalacao(Servico& s)
    : m_anterior(instalado())
{
    // Only the address is kept, so the service must outlive this object.
    instalado() = &s;
}

Instalacao::~Instalacao()
{
    // Nested installations must end in reverse order: each puts back what it found, so ending the
    // outer one first would later bring its service back.
    instalado() = m_anterior;
}

} // namespace Prompt
