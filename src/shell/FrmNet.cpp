#include "shell/FrmNet.h"

#include "base/Texto1252.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/VersaoExecutavel.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

namespace ModMain {

QString enderecoVersaoPublicada()
{
    QString endereco = QString::fromLatin1(kEnderecoVersaoDefeito);
    if (const auto linhas = Texto1252::leLinhas(ctx().sIniFicheiro)) {
        for (const QString& linha : *linhas) {
            const qsizetype igual = linha.indexOf(QLatin1Char('='));
            if (igual > 0 && linha.left(igual).toUpper() == QLatin1String("UPDATEURL") && !linha.mid(igual + 1).trimmed().isEmpty())
                endereco = linha.mid(igual + 1).trimmed();
        }
    }
    return endereco;
}

QString arquivoActualizacao()
{
    return ctx().sAppPath + QStringLiteral("/upd_vrel.exe");
}

} // namespace ModMain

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
    m_inet->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    auto* l = new QVBoxLayout(this);
    l->addWidget(m_labDo);
    l->addWidget(m_cmdCancel, 0, Qt::AlignRight);
    setFixedSize(420, 140);
}

void FrmNet::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_verificado)
        QTimer::singleShot(0, this, [this] { verifica(); });
}

void FrmNet::mostraEstado(const QString& texto)
{
    m_labDo->setText(texto);
    m_labDo->repaint();
}

bool FrmNet::descarrega(const QUrl& url, QByteArray* dados, QString* erro)
{
    QNetworkRequest pedido(url);
    pedido.setTransferTimeout(m_tempoLimite);
    QNetworkReply* resposta = m_inet->get(pedido);
    QEventLoop espera;
    connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    const bool ok = resposta->error() == QNetworkReply::NoError;
    if (ok)
        *dados = resposta->readAll();
    else
        *erro = resposta->errorString();
    resposta->deleteLater();
    return ok;
}

bool FrmNet::verifica()
{
    m_verificado = true;
    m_disponivel = false;
    const QUrl endereco(m_endereco.isEmpty() ? ModMain::enderecoVersaoPublicada() : m_endereco);
    if (!endereco.isValid() || endereco.scheme().isEmpty()) {
        mostraEstado(QString::fromUtf8("Endereço inválido: %1").arg(endereco.toString()));
        return false;
    }

    QByteArray bytes;
    QString erro;
    if (!descarrega(endereco, &bytes, &erro)) {
        mostraEstado(erro);
        return false;
    }
    const QString publicada = QString::fromLatin1(bytes).trimmed();
    const QString actual = m_versao.isEmpty() ? ModMain::versaoPrograma() : m_versao;
    // Compared number by number: "10.00.000" is newer than "9.00.000".
    const auto ordem = ModMain::comparaVersoes(actual, publicada);
    if (!ordem) {
        mostraEstado(QString::fromUtf8("O ficheiro de versão publicado não contém uma versão válida."));
        return false;
    }
    if (*ordem >= 0) {
        mostraEstado(QStringLiteral("A versão mais recente do programa ") + Prompt::tituloPrograma()
                     + QString::fromUtf8(" já está instalada no seu computador!"));
        return false;
    }
    mostraEstado(QString::fromUtf8("A descarregar a versão ") + publicada + QStringLiteral(" do site..."));

    // The archive is kept only when it matches the checksum published beside it.
    QByteArray soma;
    QByteArray arquivo;
    if (!descarrega(endereco.resolved(QUrl(QStringLiteral("upd_vrel.exe.sha256"))), &soma, &erro)
        || !descarrega(endereco.resolved(QUrl(QStringLiteral("upd_vrel.exe"))), &arquivo, &erro)) {
        mostraEstado(erro);
        return false;
    }
    const QString publicado = QString::fromLatin1(soma).trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toLower();
    const QString calculado = QString::fromLatin1(QCryptographicHash::hash(arquivo, QCryptographicHash::Sha256).toHex());
    if (publicado != calculado) {
        mostraEstado(QString::fromUtf8("O arquivo descarregado não corresponde ao código de verificação publicado."));
        return false;
    }
    const QString destino = ModMain::arquivoActualizacao();
    QSaveFile fa(destino);
    QSaveFile fs(destino + QStringLiteral(".sha256"));
    if (!fa.open(QIODevice::WriteOnly) || fa.write(arquivo) != arquivo.size() || !fs.open(QIODevice::WriteOnly)
        || fs.write(calculado.toLatin1() + "  upd_vrel.exe\n") < 0 || !fa.commit() || !fs.commit()) {
        mostraEstado(QString::fromUtf8("Não foi possível gravar %1.").arg(destino));
        return false;
    }
    m_disponivel = true;
    return true;
}
