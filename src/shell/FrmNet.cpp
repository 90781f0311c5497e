/*
 * Checks a published version file over https and, when it names a newer version than the running
 * one, downloads the update archive next to the program. The dialog starts the check itself once
 * it is shown, and each step writes its state or its failure into the one label. All transfers go
 * through one blocking helper with a size limit, which writes to memory for the small files and to
 * a temporary file for the archive. Nothing reaches the final archive name until its signature has
 * been verified with the public key from the configuration.
 */
#include "shell/FrmNet.h"

#include "base/Assinatura.h"
#include "base/Configuracao.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/VersaoExecutavel.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace ModMain {

// The address in the ini file wins; the built-in constant serves only when that setting is empty.
QString enderecoVersaoPublicada()
{
    const QString endereco = leDefinicoesActualizacao(ctx().sIniFicheiro).endereco;
    return endereco.isEmpty() ? QString::fromLatin1(kEnderecoVersaoDefeito) : endereco;
}

QString arquivoActualizacao()
{
    return ctx().sAppPath + QStringLiteral("/upd_vrel.exe");
}

} // namespace ModMain

namespace {

// The version file and the signature are a few bytes; anything far larger is not one.
constexpr qint64 kMaxVersao = 4096;
constexpr qint64 kMaxAssinatura = 1024;

} // namespace

FrmNet::FrmNet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_labDo(new QLabel(this))
    , m_cmdCancel(new QPushButton(QStringLiteral("&Cancelar"), this))
    , m_inet(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("FrmNet"));
    setWindowTitle(QString::fromUtf8("Actualização Online"));
    m_labDo->setObjectName(QStringLiteral("LabDo"));
    QFont f = m_labDo->font();
    f.setPointSizeF(13.5);
    m_labDo->setFont(f);
    m_labDo->setWordWrap(true);
    m_labDo->setText(QStringLiteral("A localizar site da Zelbor..."));
    m_cmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    m_inet->setObjectName(QStringLiteral("Inet1"));
    // Redirects are followed, but not from https to http, so the scheme check in verifica also
    // holds for the address finally reached.
    m_inet->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    auto* l = new QVBoxLayout(this);
    l->addWidget(m_labDo);
    l->addWidget(m_cmdCancel, 0, Qt::AlignRight);
    setFixedSize(420, 140);
}

// The zero timer lets the dialog appear before verifica blocks in its downloads. The flag is set
// by verifica, so showing the dialog again does not start a second check.
void FrmNet::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_verificado)
        QTimer::singleShot(0, this, [this] { verifica(); });
}

// Repaints at once because verifica carries on without returning to the event loop, and the text
// could otherwise appear late.
void FrmNet::mostraEstado(const QString& texto)
{
    m_labDo->setText(texto);
    m_labDo->repaint();
}

// Turns the asynchronous request into a blocking call. destino must already be open for writing
// and erro must not be null. On false, destino may hold part of the body, so the caller has to
// discard it.
bool FrmNet::descarrega(const QUrl& url, qint64 maximo, const QString& demasiado, QIODevice& destino, QString* erro)
{
    QNetworkRequest pedido(url);
    pedido.setTransferTimeout(m_tempoLimite);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> resposta(m_inet->get(pedido),
                                                                             [](QNetworkReply* r) { r->deleteLater(); });
    // Qt keeps no more than this much unread: the body goes to destino as it arrives.
    resposta->setReadBufferSize(64 * 1024);
    qint64 recebidos = 0;
    QString falha;
    // Only the first reason is kept. abort() ends the reply with a cancellation error of its own,
    // which is why falha is tested before the reply's error further down: the user then sees the
    // real cause.
    auto corta = [&](const QString& porque) {
        if (falha.isEmpty())
            falha = porque;
        resposta->abort();
    };
    // Counts the bytes that really arrive, as the declared length may be missing or wrong. The
    // limit is tested before the write: with maximo 4096, a body of 4096 bytes passes, and the
    // block that brings the total to 4097 is not written.
    auto recebe = [&] {
        while (falha.isEmpty() && resposta->bytesAvailable() > 0) {
            const QByteArray bloco = resposta->read(64 * 1024);
            recebidos += bloco.size();
            if (recebidos > maximo)
                return corta(demasiado);
            if (destino.write(bloco) != bloco.size())
                return corta(destino.errorString());
        }
    };
    // A declared length over the limit ends the transfer before the body is read.
    connect(resposta.get(), &QNetworkReply::metaDataChanged, this, [&] {
        const QVariant tamanho = resposta->header(QNetworkRequest::ContentLengthHeader);
        if (tamanho.isValid() && tamanho.toLongLong() > maximo)
            corta(demasiado);
    });
    connect(resposta.get(), &QNetworkReply::readyRead, this, recebe);
    QEventLoop espera;
    connect(resposta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would wait
    // forever. User input is held back while waiting, so clicks are handled only after the loop
    // ends.
    if (!resposta->isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    // Takes what is still in the reply's buffer after the end; after a cut it does nothing, since
    // falha is set.
    recebe();
    // The reply outlives this call through deleteLater, while the lambdas refer to local
    // variables, so they must be disconnected before returning.
    resposta->disconnect(this);
    if (!falha.isEmpty()) {
        *erro = falha;
        return false;
    }
    if (resposta->error() != QNetworkReply::NoError) {
        *erro = resposta->errorString();
        return false;
    }
    return true;
}

// Returns true, and sets m_disponivel, only when a newer archive and its signature are both in
// place. False covers failures as well as a program that is already up to date; the label tells
// which.
bool FrmNet::verifica()
{
    m_verificado = true;
    m_disponivel = false;
    const ModMain::DefinicoesActualizacao def = ModMain::leDefinicoesActualizacao(ModMain::ctx().sIniFicheiro);
    const QUrl endereco(m_endereco.isEmpty() ? ModMain::enderecoVersaoPublicada() : m_endereco);
    if (!endereco.isValid() || endereco.scheme().isEmpty()) {
        mostraEstado(QString::fromUtf8("Endereço inválido: %1").arg(endereco.toString()));
        return false;
    }
    // Over plain http anyone on the way could answer in the publisher's place.
    if (endereco.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        mostraEstado(QString::fromUtf8("O endereço das actualizações tem de ser seguro (https://): %1")
                         .arg(endereco.toString()));
        return false;
    }

    QByteArray bytes;
    QString erro;
    {
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        if (!descarrega(endereco, kMaxVersao,
                        QString::fromUtf8("O ficheiro de versão publicado é demasiado grande: não é um ficheiro de versão."),
                        b, &erro)) {
            mostraEstado(erro);
            return false;
        }
    }
    // The version offered is believed only with the publisher's signature too: otherwise an
    // older signed archive could be offered under any newer number.
    const QByteArray chave = Assinatura::leBase64(def.chavePublica, Assinatura::kBytesChavePublica);
    if (chave.isEmpty()) {
        mostraEstado(QString::fromUtf8("A chave pública das actualizações (UPDATEKEY) não está definida ou não é válida "
                                       "no ficheiro de configuração: a actualização não pode ser verificada."));
        return false;
    }
    {
        QByteArray textoAssinaturaVersao;
        QBuffer b(&textoAssinaturaVersao);
        b.open(QIODevice::WriteOnly);
        const QString semAssinatura = QString::fromUtf8("O ficheiro de versão publicado não tem uma assinatura válida: foi recusado.");
        // The suffix is added to the whole address, so "versao.txt" gives "versao.txt.sig". The
        // archive names below use resolved() instead, which replaces the last part of the path:
        // "/dir/versao.txt" gives "/dir/upd_vrel.exe".
        if (!descarrega(QUrl(endereco.toString() + QStringLiteral(".sig")), kMaxAssinatura, semAssinatura, b, &erro)) {
            mostraEstado(erro);
            return false;
        }
        const QByteArray assinaturaVersao = Assinatura::leBase64(textoAssinaturaVersao, Assinatura::kBytesAssinatura);
        QString motivo;
        if (assinaturaVersao.isEmpty()) {
            mostraEstado(semAssinatura);
            return false;
        }
        if (!Assinatura::verificaBytes(bytes, assinaturaVersao, chave, &motivo)) {
            mostraEstado(QString::fromUtf8("O ficheiro de versão publicado não tem a assinatura do editor do programa (%1): "
                                           "foi recusado.")
                             .arg(motivo));
            return false;
        }
    }
    // Trimmed only now, because the signature covers the exact bytes received, line ending
    // included.
    const QString publicada = QString::fromLatin1(bytes).trimmed();
    const QString actual = m_versao.isEmpty() ? ModMain::versaoPrograma() : m_versao;
    // Compared number by number: "10.00.000" is newer than "9.00.000".
    const auto ordem = ModMain::comparaVersoes(actual, publicada);
    if (!ordem) {
        mostraEstado(QString::fromUtf8("O ficheiro de versão publicado não contém uma versão válida."));
        return false;
    }
    // Zero or more means the running version is the same or newer. With "9.00.000" running and
    // "10.00.000" published the result is negative and the download goes on.
    if (*ordem >= 0) {
        mostraEstado(QStringLiteral("A versão mais recente do programa ") + Prompt::tituloPrograma()
                     + QString::fromUtf8(" já está instalada no seu computador!"));
        return false;
    }
    mostraEstado(QString::fromUtf8("A descarregar a versão ") + publicada + QStringLiteral(" do site..."));

    // The archive is kept only with the publisher's signature.
    QByteArray textoAssinatura;
    {
        QBuffer b(&textoAssinatura);
        b.open(QIODevice::WriteOnly);
        // The small signature comes first, so a missing or malformed one stops the update before
        // the large download.
        if (!descarrega(endereco.resolved(QUrl(QStringLiteral("upd_vrel.exe.sig"))), kMaxAssinatura,
                        QString::fromUtf8("A assinatura publicada do arquivo de actualização não é válida."), b, &erro)) {
            mostraEstado(erro);
            return false;
        }
    }
    const QByteArray assinatura = Assinatura::leBase64(textoAssinatura, Assinatura::kBytesAssinatura);
    if (assinatura.isEmpty()) {
        mostraEstado(QString::fromUtf8("A assinatura publicada do arquivo de actualização não é válida."));
        return false;
    }

    const QString destino = ModMain::arquivoActualizacao();
    // Created in the destination's folder so that the final rename stays on one volume. Until
    // auto-removal is switched off at the end, each early return deletes the partial file.
    QTemporaryFile temporario(destino + QStringLiteral(".XXXXXX"));
    if (!temporario.open()) {
        mostraEstado(QString::fromUtf8("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(destino)));
        return false;
    }
    if (!descarrega(endereco.resolved(QUrl(QStringLiteral("upd_vrel.exe"))), def.maxDescarga,
                    QString::fromUtf8("O arquivo de actualização tem mais de %1 MB, o máximo permitido (UPDATEMAXDOWNLOAD): "
                                      "a descarga foi interrompida.")
                        .arg(def.maxDescarga / (1024 * 1024)),
                    temporario, &erro)) {
        mostraEstado(erro);
        return false;
    }
    // The verification opens the file by name, so bytes still buffered here would be missing from
    // what it reads.
    if (!temporario.flush()) {
        mostraEstado(QString::fromUtf8("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(destino)));
        return false;
    }
    QString motivo;
    if (!Assinatura::verificaFicheiro(temporario.fileName(), assinatura, chave, &motivo)) {
        mostraEstado(QString::fromUtf8("O arquivo descarregado não tem a assinatura do editor do programa (%1): foi recusado.")
                         .arg(motivo));
        return false;
    }
    QSaveFile fs(Assinatura::ficheiroAssinatura(destino));
    const bool gravou = fs.open(QIODevice::WriteOnly) && fs.write(Assinatura::emBase64(assinatura) + '\n') > 0
        && fs.commit();
    // The order matters: the signature is committed first, then the old archive is removed because
    // rename does not overwrite, then the new one takes its name. If one of the last two steps
    // fails, the new signature is deleted so that it does not stay beside an archive it does not
    // belong to.
    if (!gravou || (QFileInfo::exists(destino) && !QFile::remove(destino)) || !temporario.rename(destino)) {
        if (gravou)
            QFile::remove(Assinatura::ficheiroAssinatura(destino));
        mostraEstado(QString::fromUtf8("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(destino)));
        return false;
    }
    // After the rename the object refers to the final archive, and its destructor would delete it.
    temporario.setAutoRemove(false);
    m_disponivel = true;
    return true;
}
