/*
 * Turns a message into an argument list for the mail program and starts that program. The free
 * envia() goes through servico(), which returns the service held in one shared pointer or, while
 * that is null, a built-in ClienteXdg. That client checks the attachments and recipients before it
 * looks for the program, so a refused message starts nothing. Instalacao swaps the shared pointer
 * for its own lifetime.
 */
#include "platform/Correio.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>

namespace Correio {

namespace {

Servico*& instalado()
{
    static Servico* s = nullptr;
    return s;
}

} // namespace

QStringList ClienteXdg::argumentos(const Mensagem& m, QString* erro)
{
    auto falha = [&](const QString& motivo) {
        if (erro)
            *erro = motivo;
        return QStringList();
    };
    // This first element is there even for a blank message, so an empty list can only mean a
    // refusal; envia() relies on that.
    QStringList a{QStringLiteral("--utf8")};
    if (!m.assunto.isEmpty())
        a << QStringLiteral("--subject") << m.assunto;
    if (!m.texto.isEmpty())
        a << QStringLiteral("--body") << m.texto;
    for (const QString& f : m.anexos) {
        const QFileInfo fi(f);
        if (!fi.isFile() || !fi.isReadable())
            return falha(QStringLiteral("O anexo não existe: ") + f);
        a << QStringLiteral("--attach") << fi.absoluteFilePath();
    }
    for (const QString& p : m.para) {
        const QString e = p.trimmed();
        // An address is never taken for an option, and holds no blanks or line breaks.
        if (e.isEmpty() || e.startsWith(QLatin1Char('-')) || e.contains(QRegularExpression(QStringLiteral("\\s")))
            || !e.contains(QLatin1Char('@')))
            return falha(QStringLiteral("Endereço de correio inválido: ") + p);
        a << e;
    }
    return a;
}

bool ClienteXdg::envia(const Mensagem& m, QString* erro)
{
    const QStringList a = argumentos(m, erro);
    if (a.isEmpty())
        return false;
    const QString caminho = QStandardPaths::findExecutable(programa);
    if (caminho.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("O programa %1 não está instalado.").arg(programa);
        return false;
    }
    // True means only that the program was started: it runs detached, so what becomes of the
    // message is not known here.
    if (!QProcess::startDetached(caminho, a)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível iniciar %1.").arg(programa);
        return false;
    }
    return true;
}

bool enderecoValido(const QString& endereco)
{
    static const QRegularExpression forma(
        QStringLiteral("^[A-Za-z0-9._+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}$"));
    return !endereco.startsWith(QLatin1Char('-')) && forma.match(endereco).hasMatch();
}

QUrl urlMailto(const QString& endereco)
{
    const QString e = endereco.trimmed();
    if (!enderecoValido(e))
        return {};
    QUrl u;
    u.setScheme(QStringLiteral("mailto"));
    u.setPath(e, QUrl::DecodedMode);
    return u;
}

Servico& servico()
{
    static ClienteXdg cliente;
    return instalado() ? *instalado() : cliente;
}

bool envia(const Mensagem& m, QString* erro)
{
    return servico().envia(m, erro);
}

// Keeps the service installed before, which may be null, so nested installations must end in
// reverse order. Only the address of s is stored: it has to outlive this object.
Instalacao::Instalacao(Servico& s) : m_anterior(instalado())
{
    instalado() = &s;
}

Instalacao::~Instalacao()
{
    instalado() = m_anterior;
}

} // namespace Correio
