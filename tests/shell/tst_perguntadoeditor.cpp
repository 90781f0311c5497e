// The document editor's question on closing with changes not saved, asked while another window
// of the work area stands over the editor (a change of company closes every window from the main
// window): the editor comes before the others and the question opens over it, not centred on the
// main window with the editor hidden behind. "Não" keeps the editor open.
#include "base/ModMain.h"
#include "platform/PromptWidgets.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/Suites.h"
#include "windows/Moldura.h"
#include "windows/documentos/FrmStkMov.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace tst_perguntadoeditor {

class TstPerguntaDoEditor : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void sobreOEditor()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        Prompt::ServicoWidgets caixas;
        Prompt::Instalacao instalada(caixas);
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        ModMain::ctx().iCodUtil = 1;
        testsupport::PrincipalTeste m;
        m.setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
        QVERIFY(m.mostra());
        FrmStkMov::Pedido p;
        p.operacao = FrmStkMov::Pedido::Operacao::Novo;
        p.iTipoDoc = 1;
        p.sTextoTipo = QStringLiteral("(FT ) Factura");
        QPointer<FrmStkMov> editor = FrmStkMov::abre(p, &m);
        QVERIFY(editor);
        auto* moldura = qobject_cast<QMdiSubWindow*>(editor->parentWidget());
        QVERIFY(moldura);
        // The editor small, at the area's bottom right corner, away from the main window's middle;
        // another window over the whole area, the active one.
        const QSize area = m.mdiArea->viewport()->size();
        moldura->setMinimumSize(0, 0);
        moldura->setGeometry(area.width() - 520, area.height() - 340, 520, 340);
        QPointer<QWidget> outra = m.abreJanela(QStringLiteral("FrmRecibos"));
        QVERIFY(outra);
        auto* molduraOutra = qobject_cast<QMdiSubWindow*>(outra->parentWidget());
        QVERIFY(molduraOutra);
        molduraOutra->setGeometry(0, 0, area.width(), area.height());
        m.mdiArea->setActiveSubWindow(molduraOutra);
        QCOMPARE(m.mdiArea->activeSubWindow(), molduraOutra);
        editor->documento().bAlterado = true;

        QRect caixa;
        QString texto;
        QMdiSubWindow* activa = nullptr;
        QTimer::singleShot(0, [&] {
            QWidget* d = nullptr;
            QTRY_VERIFY((d = QApplication::activeModalWidget()) != nullptr);
            QTest::qWait(50);
            caixa = d->frameGeometry();
            activa = m.mdiArea->activeSubWindow();
            for (QLabel* l : d->findChildren<QLabel*>())
                texto += l->text();
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
                if (b->text().remove(QLatin1Char('&')) == QString::fromUtf8("Não")) {
                    b->click();
                    return;
                }
            if (auto* dl = qobject_cast<QDialog*>(d))
                dl->reject();
        });
        QVERIFY(!Moldura::fecha(editor));
        QVERIFY2(texto.contains(QStringLiteral("sem guardar")), qPrintable(texto));
        QCOMPARE(activa, moldura);
        const QPoint meio = m.mapToGlobal(m.rect().center());
        QVERIFY(!QRect(moldura->mapToGlobal(QPoint(0, 0)), moldura->size()).contains(meio));
        const QRect sobre(moldura->mapToGlobal(QPoint(0, 0)), moldura->size());
        QVERIFY2(sobre.contains(caixa.center()),
                 qPrintable(QStringLiteral("box centred at %1,%2, editor at %3,%4 %5x%6")
                                .arg(caixa.center().x()).arg(caixa.center().y())
                                .arg(sobre.x()).arg(sobre.y()).arg(sobre.width()).arg(sobre.height())));
        QVERIFY(editor && editor->isVisible());
        editor->documento().bAlterado = false;
        Moldura::fecha(editor);
        Moldura::fecha(outra);
    }
};

OVINTRA_SUITE(TstPerguntaDoEditor)

} // namespace tst_perguntadoeditor
#include "tst_perguntadoeditor.moc"
