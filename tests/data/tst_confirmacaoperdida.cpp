// A write whose connection goes at its commit, on a MariaDB server: each write with an answer
// after its commit, whose COMMIT passes with its answer before the connection is cut for good,
// is told stored, the program going on, and the desk's next statement says that the server
// cannot be reached (testecorte).
// OVINTRA_USES_MARIADB
#include "CorteConfirmacaoTeste.h"

#include "support/Suites.h"

namespace tst_confirmacaoperdida {

class TstConfirmacaoPerdida : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void corteAposConfirmacao_data() { testecorte::linhas(); }
    void corteAposConfirmacao()
    {
        QFETCH(int, escrita);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(QStringLiteral("mariadb"));
        testecorte::corta(testecorte::Escrita(escrita), guid);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstConfirmacaoPerdida)

} // namespace tst_confirmacaoperdida
#include "tst_confirmacaoperdida.moc"
