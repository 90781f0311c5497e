// The backup window in the running program: command 45 opens its single instance in the menu
// layout with the main window's company and date selectors disabled until it closes; closing
// the main window shows it as the backup offer, whose "Detalhes >>" enlarges it and whose
// "Sair" ends the program.
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/BaseDados.h"
#include "support/Suites.h"
#include "windows/administracao/FrmCopias.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace tst_ofertacopia {

class TstOfertaCopia : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void comando45()
    {
        testsupport::InstalacaoTeste inst;
        FrmMain m;
        m.setAttribute(Qt::WA_DeleteOnClose, false);
        m.Abar->defineDisposicao(FrmMain::disposicaoBase());
        m.show();
        m.Abar_ToolClick(45);
        QPointer<FrmCopias> f = FrmCopias::instancia();
        QVERIFY(f);
        QVERIFY(f->isVisible() && f->isWindow());
        QVERIFY(!f->emModoSaida());
        QVERIFY(!m.CmbEmpresa->isEnabled() && !m.TxtData->isEnabled());
        m.Abar_ToolClick(45);
        QCOMPARE(FrmCopias::instancia(), f.data());
        QTest::mouseClick(f->cmdSair, Qt::LeftButton);
        QTRY_VERIFY(!f);
        // The working date stays locked under the automatic date type; the manual one frees it.
        QVERIFY(m.CmbEmpresa->isEnabled());
        QCOMPARE(m.TxtData->isEnabled(), m.CmbTipo->currentIndex() == 1);
        m.CmbTipo->setCurrentIndex(1);
        m.CmbTipo_Click();
        m.Abar_ToolClick(45);
        f = FrmCopias::instancia();
        QVERIFY(f);
        QVERIFY(!m.TxtData->isEnabled());
        QTest::mouseClick(f->cmdSair, Qt::LeftButton);
        QTRY_VERIFY(!f);
        QVERIFY(m.CmbEmpresa->isEnabled() && m.TxtData->isEnabled());
    }

    void ofertaAoFechar()
    {
        testsupport::InstalacaoTeste inst;
        int fins = 0;
        FrmMain::Ganchos g;
        g.termina = [&fins] { ++fins; };
        g.ofereceCopia = &Catalogo::ofereceCopia;
        QPointer<FrmMain> m = new FrmMain(g);
        m->Abar->defineDisposicao(FrmMain::disposicaoBase());
        m->show();
        QVERIFY(m->close());
        QTRY_VERIFY(!m);
        QPointer<FrmCopias> f = FrmCopias::instancia();
        QVERIFY(f);
        QVERIFY(f->isVisible());
        QVERIFY(f->emModoSaida());
        QVERIFY(f->CmdD->isVisible() && f->CmdS->isVisible() && !f->CmdR->isVisible());
        const int pequena = f->height();
        QTest::mouseClick(f->CmdD, Qt::LeftButton);
        QVERIFY(f->height() > pequena);
        QVERIFY(!f->CmdD->isVisible() && !f->CmdR->isVisible() && f->CmdB->isVisible());
        QCOMPARE(fins, 0);
        // "Sair" is hidden once enlarged; the offer's own "Sair" ends the program.
        f->modoSaida();
        QTest::mouseClick(f->CmdS, Qt::LeftButton);
        QTRY_VERIFY(!f);
        QCOMPARE(fins, 1);
    }
};

OVINTRA_SUITE(TstOfertaCopia)

} // namespace tst_ofertacopia
#include "tst_ofertacopia.moc"
