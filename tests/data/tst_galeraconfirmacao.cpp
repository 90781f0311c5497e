// A write whose connection goes at its commit, on a node of the test cluster: each write with
// an answer after its commit, whose COMMIT passes with its answer before the connection to the
// node is cut for good, is told stored, the program going on, and the desk's next statement says
// that the server cannot be reached; each answer a COMMIT can get in place of its OK is told true
// against what the cluster stored, and a write saved again is never stored twice (testecorte).
// OVINTRA_USES_GALERA
#include "CorteConfirmacaoTeste.h"

#include "support/NosGalera.h"
#include "support/Suites.h"

namespace tst_galeraconfirmacao {

class TstGaleraConfirmacao : public QObject {
    Q_OBJECT

    QList<testsupport::galera::No> m_nos;

private slots:
    void initTestCase()
    {
        OVINTRA_NOS_GALERA(m_nos, 3);
        // The program's own connections go to the first node.
        testsupport::galera::programaNo(m_nos.first());
    }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void corteAposConfirmacao_data() { testecorte::linhasCorte(); }
    void corteAposConfirmacao()
    {
        QFETCH(int, escrita);
        QFETCH(bool, guid);
        testecorte::corta(testecorte::Escrita(escrita), guid);
    }

    // A save told "not known yet", stored, then saved again on another desk: told stored.
    void incertaDepoisOutroPosto_data() { testecorte::linhasOutroPosto(); }
    void incertaDepoisOutroPosto()
    {
        QFETCH(bool, existente);
        QFETCH(bool, guid);
        testecorte::incertaDepoisOutroPosto(existente, guid);
    }

    // Every statement answered as a node not ready answers, for longer than the write waits.
    void naoProntoEmCadaInstrucao_data() { testecorte::linhasNaoPronto(false); }
    void naoProntoEmCadaInstrucao()
    {
        QFETCH(int, escrita);
        QFETCH(bool, guid);
        testecorte::naoPronto(testecorte::Escrita(escrita), guid);
    }

    // Every answer a COMMIT can get in place of its OK x every write with an answer (a full
    // disk's answers on a single server only: their words are the same here).
    void respostaConfirmacao_data() { testecorte::linhasTrocada(true, false); }
    void respostaConfirmacao()
    {
        QFETCH(int, escrita);
        QFETCH(int, resposta);
        QFETCH(bool, guid);
        testecorte::trocada(testecorte::Escrita(escrita), testecorte::kRespostas[resposta], guid);
    }
};

OVINTRA_PRAZOS(300, 1200)
OVINTRA_SUITE_SEM_JANELAS(TstGaleraConfirmacao)

} // namespace tst_galeraconfirmacao
#include "tst_galeraconfirmacao.moc"
