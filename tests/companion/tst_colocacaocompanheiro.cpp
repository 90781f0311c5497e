// The companion program's windows, started by the main program, open inside the main program's
// work area, which the main program names in the environment: the administrator's password over
// the area, the companies' window inside it (not over the main window's menu bar), and its
// question boxes centred over it. Started by hand (no area named), nothing is placed. On a
// screen of 1366×768 (OVINTRA_ECRA_1366).
#include "base/ModMain.h"
#include "companion/FrmEmpresas.h"
#include "companion/Tivorn.h"
#include "data/ModBD.h"
#include "data/administracao/EsquemaPrincipal.h"
#include "platform/Colocacao.h"
#include "platform/PromptWidgets.h"
#include "support/BaseDados.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace tst_colocacaocompanheiro {

namespace {

// The main program's work area at 1366×768 with its navigation panel shown.
const QRect kArea(276, 69, 1090, 660);

// The frame of the box the program shows next, looked at while it waits, then closed.
QRect molduraDoDialogo(const std::function<void()>& mostra)
{
    QRect r;
    QTimer::singleShot(0, [&r] {
        QWidget* d = nullptr;
        QTRY_VERIFY((d = QApplication::activeModalWidget()) != nullptr);
        r = d->frameGeometry();
        if (auto* dl = qobject_cast<QDialog*>(d))
            dl->reject();
    });
    mostra();
    return r;
}

QString texto(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TstColocacaoCompanheiro : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        qunsetenv(Colocacao::kVariavel);
        testsupport::fechaLigacoesPartilhadas();
    }

    void dentroDaAreaDoPrincipal()
    {
        testsupport::InstalacaoTeste inst;
        OVINTRA_VERIFICA(ModBD::criaBDPrincipal());
        OVINTRA_VERIFICA(ModBD::AbreBDPrincipal());
        Prompt::ServicoWidgets caixas;
        Prompt::Instalacao instalada(caixas);

        // Started by hand: no area, no rule.
        QVERIFY(!Tivorn::instalaColocacao());
        qputenv(Colocacao::kVariavel, Colocacao::textoArea(kArea));
        QCOMPARE(Colocacao::areaDoAmbiente(), std::optional<QRect>(kArea));
        std::unique_ptr<QObject> regra(Tivorn::instalaColocacao());
        QVERIFY(regra);

        // The administrator's password, before any window: over the area.
        const QRect senha = molduraDoDialogo([] { Prompt::pedeTexto(QStringLiteral("Tivorn"), QStringLiteral("Password do administrador:"), {}, true); });
        QVERIFY2(kArea.contains(senha), qPrintable(texto(senha)));
        QVERIFY2((senha.center() - kArea.center()).manhattanLength() <= 4, qPrintable(texto(senha)));

        // The companies' window, shown as the maintenance shows it, lies inside the area.
        FrmEmpresas janela(ModBD::bdPrincipal());
        QRect empresas;
        QRect pergunta;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() == &janela);
            empresas = janela.frameGeometry();
            // A question it asks opens centred over it.
            pergunta = molduraDoDialogo([] {
                Prompt::mensagem(QStringLiteral("Deseja continuar?"), Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, QString(), 1);
            });
            janela.reject();
        });
        janela.exec();
        QVERIFY2(kArea.contains(empresas), qPrintable(texto(empresas)));
        QVERIFY2(kArea.contains(pergunta), qPrintable(texto(pergunta)));
        QVERIFY2((pergunta.center() - empresas.center()).manhattanLength() <= 4,
                 qPrintable(texto(pergunta) + QStringLiteral(" over ") + texto(empresas)));
    }
};

OVINTRA_SUITE(TstColocacaoCompanheiro)

} // namespace tst_colocacaocompanheiro
#include "tst_colocacaocompanheiro.moc"
