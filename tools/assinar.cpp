// The publisher's side of signed updates. "chaves" makes a key pair: the private key goes to a
// new file readable by its owner only, and the line to put in each installation's tivorn.ini
// (UPDATEKEY=...) is printed. "assina" writes the detached signature of a file beside it
// ("<file>.sig"): the update archive and the version file are each published with theirs.
#include "base/Assinatura.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace {

int uso()
{
    std::fprintf(stderr, "uso: ovintra-assinar chaves <ficheiro da chave privada>\n"
                         "     ovintra-assinar assina <ficheiro da chave privada> <arquivo de actualização>\n");
    return 2;
}

int falha(const QString& m)
{
    std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    return 1;
}

bool grava(const QString& caminho, const QByteArray& conteudo, QFileDevice::Permissions permissoes)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The key is never readable by others, not even for a moment.
    f.setPermissions(permissoes);
    return f.write(conteudo) == conteudo.size() && f.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.size() == 2 && args.at(0) == QLatin1String("chaves")) {
        const QString privada = args.at(1);
        if (QFileInfo::exists(privada))
            return falha(QString::fromUtf8("O ficheiro %1 já existe: a chave privada não foi substituída.").arg(privada));
        const Assinatura::ParChaves p = Assinatura::geraChaves();
        if (!grava(privada, Assinatura::emBase64(p.privada) + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return falha(QString::fromUtf8("Não foi possível gravar a chave privada em %1.").arg(privada));
        std::printf("UPDATEKEY=%s\n", Assinatura::emBase64(p.publica).constData());
        return 0;
    }
    if (args.size() == 3 && args.at(0) == QLatin1String("assina")) {
        QFile f(args.at(1));
        if (!f.open(QIODevice::ReadOnly))
            return falha(QString::fromUtf8("Não foi possível ler a chave privada %1.").arg(args.at(1)));
        const QByteArray privada = Assinatura::leBase64(f.read(1024), Assinatura::kBytesChavePrivada);
        if (privada.isEmpty())
            return falha(QString::fromUtf8("O ficheiro %1 não contém uma chave privada.").arg(args.at(1)));
        QString erro;
        const QByteArray assinatura = Assinatura::assinaFicheiro(args.at(2), privada, &erro);
        if (assinatura.isEmpty())
            return falha(erro);
        const QString destino = Assinatura::ficheiroAssinatura(args.at(2));
        if (!grava(destino, Assinatura::emBase64(assinatura) + '\n',
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
            return falha(QString::fromUtf8("Não foi possível gravar a assinatura em %1.").arg(destino));
        std::printf("%s\n", destino.toLocal8Bit().constData());
        return 0;
    }
    return uso();
}
