// Mail: composes a message (recipients, subject, text, attachments) and hands it to the
// user's mail client, where the user checks and sends it. The program installs nothing: the
// default service starts "xdg-email" with an argument list; tests install a fake that
// records the messages.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Correio {

struct Mensagem {
    QStringList para;       // addresses; may be empty (the user fills them in the client)
    QString assunto;
    QString texto;
    QStringList anexos;     // full paths of existing files
};

class Servico {
public:
    virtual ~Servico() = default;
    // Hands the message on; false and the reason when it could not.
    virtual bool envia(const Mensagem& m, QString* erro) = 0;
};

// The user's mail client through xdg-email, started detached (the client may stay open).
class ClienteXdg final : public Servico {
public:
    bool envia(const Mensagem& m, QString* erro) override;
    // The argument list for a message, or an empty list (and the reason) when a recipient or
    // an attachment cannot be passed safely.
    static QStringList argumentos(const Mensagem& m, QString* erro = nullptr);
    QString programa = QStringLiteral("xdg-email");
};

// Sends through the installed service (the xdg-email client unless one is installed).
bool envia(const Mensagem& m, QString* erro = nullptr);
Servico& servico();

// Whether a text is one plain e-mail address: a local part and a domain with a dot, made of
// letters, digits and . _ + - only (no blanks, commas, "?", "&" or line breaks that would
// add recipients, headers or attachments to a message).
bool enderecoValido(const QString& endereco);
// The "mailto:" link of one address (blanks around it ignored), its path encoded; an empty URL
// when the text is not one valid address.
QUrl urlMailto(const QString& endereco);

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

} // namespace Correio
