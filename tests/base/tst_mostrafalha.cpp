// How a window tells a service's outcome: a refusal as the service worded it, the user's "no"
// as nothing, a failure in the window's own form (a write not known yet in its own words),
// success as nothing.
#include "base/Prompt.h"
#include "base/Resultado.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_mostrafalha {

class TstMostraFalha : public QObject {
    Q_OBJECT
private slots:
    void mostra()
    {
        testsupport::PromptRoteiro prompt;
        const Prompt::Mensagem forma{QString(), QStringLiteral("Erros"), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, 0};

        Prompt::mostraFalha(Resultado::sucesso(), forma);
        Prompt::mostraFalha(Resultado::desistencia(), forma);
        QVERIFY(prompt.mostrados().isEmpty());

        // A refusal keeps its own title and icon, whatever the window's form for failures.
        const Resultado recusa = Resultado::recusada(QStringLiteral("Você não tem permissão!"), QStringLiteral("Acesso negado"));
        QVERIFY(!recusa && recusa.recusado() && !recusa.desistiu());
        QCOMPARE(recusa.texto(), QStringLiteral("Você não tem permissão!"));
        Prompt::mostraFalha(recusa, forma);
        QCOMPARE(prompt.mostrados().size(), 1);
        QCOMPARE(prompt.mostrados().at(0).mensagem.texto, QStringLiteral("Você não tem permissão!"));
        QCOMPARE(prompt.mostrados().at(0).mensagem.titulo, QStringLiteral("Acesso negado"));
        QCOMPARE(prompt.mostrados().at(0).mensagem.icone, Prompt::Icone::Exclamacao);

        // A failure in the window's form, with its own text, or the text the window gives.
        prompt.limpa();
        const Resultado falha = Resultado::falha(QStringLiteral("disco cheio"));
        Prompt::mostraFalha(falha, forma);
        Prompt::mostraFalha(falha);
        Prompt::mostraFalha(falha, {QStringLiteral("Erro a gravar: disco cheio"), QString(), Prompt::Botoes::Ok,
                                    Prompt::Icone::Nenhum, 0});
        QCOMPARE(prompt.textos(), (QStringList{QStringLiteral("disco cheio"), QStringLiteral("disco cheio"),
                                               QStringLiteral("Erro a gravar: disco cheio")}));
        QCOMPARE(prompt.mostrados().at(0).mensagem.titulo, QStringLiteral("Erros"));
        QCOMPARE(prompt.mostrados().at(1).mensagem.titulo, QStringLiteral("Erro"));
        QCOMPARE(prompt.mostrados().at(1).mensagem.icone, Prompt::Icone::Critico);

        // A write whose outcome is not known yet (it may be stored) is told in its own words,
        // never under the window's text, which says what was not done; a failure known not
        // stored keeps the window's text.
        prompt.limpa();
        const Prompt::Mensagem naoFeito{QStringLiteral("O documento não foi gravado."), QStringLiteral("Erros"),
                                        Prompt::Botoes::Ok, Prompt::Icone::Critico, 0};
        Resultado incerta = Resultado::falha(QStringLiteral("ainda não se sabe se foi gravado"));
        incerta.desfecho = Resultado::Desfecho::PorConfirmar;
        Resultado naoGravada = Resultado::falha(QStringLiteral("não ficou gravado"));
        naoGravada.desfecho = Resultado::Desfecho::NaoGravado;
        Prompt::mostraFalha(incerta, naoFeito);
        Prompt::mostraFalha(naoGravada, naoFeito);
        QCOMPARE(prompt.textos(), (QStringList{QStringLiteral("ainda não se sabe se foi gravado"),
                                               QStringLiteral("O documento não foi gravado.")}));
        QCOMPARE(prompt.mostrados().at(0).mensagem.titulo, QStringLiteral("Erros"));

        // A refusal made into a result of a service of its own keeps that result's values.
        struct Gravacao : Resultado {
            bool foco = false;
        } g;
        g.foco = true;
        g.recusar({QStringLiteral("Sem moeda"), QString(), Prompt::Botoes::Ok, Prompt::Icone::Nenhum, 0});
        QVERIFY(!g && g.recusado() && g.foco);
        QCOMPARE(g.mensagem, QStringLiteral("Sem moeda"));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstMostraFalha)

} // namespace tst_mostrafalha
#include "tst_mostrafalha.moc"
