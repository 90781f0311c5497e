// The document windows' save: the busy cursor while the save runs, also while it waits for
// another desk, and put back before the message; the message of a save that another desk kept
// waiting is the Portuguese one.
#include "data/DocumentosTeste.h"

#include "base/Prompt.h"
#include "windows/documentos/GravacaoComMensagem.h"
#include "support/OutraSecretaria.h"
#include "support/Suites.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

namespace tst_gravacaocommensagem {

using namespace testedocs;

namespace {

constexpr int kTipo = 360;
const QDate kData(2024, 3, 5);

bool cursorOcupado()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

// Answers every message with Abort, noting the text and whether the busy cursor was showing.
class PromptCursor final : public Prompt::Servico {
public:
    PromptCursor() : m_instalacao(*this) {}
    int mensagem(const Prompt::Mensagem& m) override
    {
        textos << m.texto;
        ocupadoAoPerguntar << cursorOcupado();
        return Prompt::Abortar;
    }
    int pergunta(const QString&) override { return 0; }
    std::optional<QString> pedeTexto(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }

    QStringList textos;
    QList<bool> ocupadoAoPerguntar;

private:
    Prompt::Instalacao m_instalacao;
};

} // namespace

class TstGravacaoComMensagem : public QObject {
    Q_OBJECT
private slots:
    void cursorEMensagem()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        PromptCursor prompt;

        // A save that goes through: the writer runs under the busy cursor, which goes after.
        bool ocupadoAoEscrever = false;
        const ModBD::EscritorDocumento escreve = [&](QSqlDatabase base, const QVariant& chave, const QString& numero) {
            ocupadoAoEscrever = cursorOcupado();
            return escritor(kTipo, kData, {})(base, chave, numero);
        };
        ModBD::DocumentoAGravar d;
        d.iTipoDoc = kTipo;
        d.dData = kData;
        QVERIFY(JanelasDocumentos::GravaDocumentoComMensagem(db, d, escreve));
        QVERIFY(ocupadoAoEscrever);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(prompt.textos.isEmpty());

        // Another desk holds the file: after the bounded wait, the Portuguese message, shown with
        // the normal cursor; nothing stored.
        {
            testsupport::OutraSecretaria secretaria(QStringLiteral("outra"));
            QVERIFY2(secretaria.aberta(), qPrintable(secretaria.erro()));
            QSqlDatabase outra = secretaria.bd();
            OVINTRA_EXECUTA(outra, QStringLiteral("BEGIN IMMEDIATE"));
            ModBD::DocumentoAGravar e;
            e.iTipoDoc = kTipo;
            e.dData = kData;
            // A short wait: the wait itself is the bounded-wait suite's subject.
            ModBD::OpcoesGravacao opcoes;
            opcoes.esperaMaxima = std::chrono::milliseconds(3000);
            const ModBD::ResultadoGravacao g = JanelasDocumentos::GravaDocumentoComMensagem(db, e, escreve, opcoes);
            QVERIFY(!g);
            QCOMPARE(prompt.textos, QStringList{ModBD::kTextoOcupado});
            QCOMPARE(prompt.ocupadoAoPerguntar, QList<bool>{false});
            QVERIFY(!QGuiApplication::overrideCursor());
            OVINTRA_EXECUTA(outra, QStringLiteral("ROLLBACK"));
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 1);
    }
};

OVINTRA_SUITE(TstGravacaoComMensagem)

} // namespace tst_gravacaocommensagem
#include "tst_gravacaocommensagem.moc"
