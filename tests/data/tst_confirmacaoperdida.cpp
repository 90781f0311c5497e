// A write whose connection goes at its commit, on a MariaDB server (testecorte): each write with
// an answer after its commit, whose COMMIT passes with its answer before the connection is cut
// for good, is told stored, the program going on, and the desk's next statement says that the
// server cannot be reached; each write with a run mark whose COMMIT is lost with its connection
// (its answer lost, it lost, or held by the network and let through later, or the server out of
// reach after it) is told what the database holds, "not stored" only once the lost session can
// commit no more.
// OVINTRA_USES_MARIADB
#include "CorteConfirmacaoTeste.h"

#include "support/Suites.h"

namespace tst_confirmacaoperdida {

class TstConfirmacaoPerdida : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void corteAposConfirmacao_data() { testecorte::linhasCorte(); }
    void corteAposConfirmacao()
    {
        QFETCH(int, escrita);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::corta(testecorte::Escrita(escrita), guid);
    }

    void confirmacaoIncerta_data() { testecorte::linhasIncerta(); }
    void confirmacaoIncerta()
    {
        QFETCH(int, escrita);
        QFETCH(int, perda);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::incerta(testecorte::Escrita(escrita), testecorte::Perda(perda), guid);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstConfirmacaoPerdida)

} // namespace tst_confirmacaoperdida
#include "tst_confirmacaoperdida.moc"
