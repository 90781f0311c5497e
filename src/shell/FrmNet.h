// Online update check: the latest version that the maker publishes against the running one
// and, when there is a newer one, its update archive fetched into the program folder beside
// its detached signature, ready for the companion program. Only https addresses are used;
// every transfer is streamed and bounded, the archive straight to a file; an archive that the
// publisher's key of the configuration (UPDATEKEY) did not sign is not kept.
#pragma once

#include <QDialog>

class QIODevice;
class QLabel;
class QNetworkAccessManager;
class QPushButton;

namespace ModMain {

// The address of the published version file: the configuration key UPDATEURL, or the maker's
// site. The signature "upd_vrel.exe.sig" and the archive "upd_vrel.exe" sit beside it.
QString enderecoVersaoPublicada();
inline constexpr const char* kEnderecoVersaoDefeito = "https://www.zelbor.pt/updates/vrel_upd.dat";

// The update archive of the program folder (its signature file beside it, ".sig" added).
QString arquivoActualizacao();   // sAppPath + "/upd_vrel.exe"

} // namespace ModMain

class FrmNet : public QDialog {
    Q_OBJECT
public:
    explicit FrmNet(QWidget* parent = nullptr);

    // Values the check uses; by default the configuration's address, the running program's
    // version and thirty seconds for each transfer.
    void defineEndereco(const QString& url) { m_endereco = url; }
    void defineVersaoActual(const QString& versao) { m_versao = versao; }
    void defineTempoLimite(int ms) { m_tempoLimite = ms; }

    // Runs the check (the window runs it once when first shown) and leaves its outcome in the
    // state line. True when a newer version's archive is now in the program folder.
    bool verifica();
    bool actualizacaoDisponivel() const { return m_disponivel; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The body at an address written to destino as it arrives, never more than maximo bytes:
    // a larger body is cut off with demasiado as the failure. False with the failure's
    // description.
    bool descarrega(const QUrl& url, qint64 maximo, const QString& demasiado, QIODevice& destino, QString* erro);
    void mostraEstado(const QString& texto);

    QLabel* m_labDo;
    QPushButton* m_cmdCancel;
    QNetworkAccessManager* m_inet;
    QString m_endereco;
    QString m_versao;
    int m_tempoLimite = 30000;
    bool m_verificado = false;
    bool m_disponivel = false;
};
