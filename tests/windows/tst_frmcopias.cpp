// The backup window: its company list; the menu layout and the exit layout with "Detalhes >>",
// "Sair" and "Fechar"; the main window's selectors disabled while it is open; a backup from
// the window into the folder chosen; a restore refused before the main window closes (not the
// administrator, no archive, the user's "no"), one done with the main window closed and shown
// again, on both kinds and key forms, and one cancelled from its progress before the company is
// replaced. OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/DialectoExecucao.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "data/empresa/AberturaEmpresa.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/administracao/FrmCopias.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTreeView>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

namespace tst_frmcopias {

namespace {

struct Principal {
    QList<bool> selectores;
    int fechos = 0, mostras = 0, fins = 0;
    bool fecha = true;
    bool aberta = true;

    FrmCopias::Ganchos ganchos()
    {
        FrmCopias::Ganchos g;
        g.activaSelectores = [this](bool b) { selectores << b; };
        g.fechaPrincipal = [this] {
            ++fechos;
            if (fecha) {
                aberta = false;
                testsupport::fechaLigacoesPartilhadas();
            }
            return fecha;
        };
        g.mostraPrincipal = [this] {
            ++mostras;
            aberta = true;
        };
        g.principalAberta = [this] { return aberta; };
        g.termina = [this] { ++fins; };
        return g;
    }
};

// Types the text into the widget key by key, accented letters as the keyboard gives them
// (QTest::keyClicks takes ASCII alone).
void escreve(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, c.toLatin1());
            continue;
        }
        const auto tecla = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, w, tecla, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, tecla, QString(c), Qt::NoModifier);
    }
}

void captura(QWidget* w, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("OVINTRA_CAPTURAS");
    if (!pasta.isEmpty())
        w->grab().save(QDir(pasta).filePath(nome));
}

} // namespace

class TstFrmCopias : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void disposicoes()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase p = empresa.principal();
        QVERIFY(testsupport::executa(p, QStringLiteral("DELETE FROM mainempresas")));
        QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (5, 'Zeta')")));
        QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Loja Sete')")));
        QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (9, '')")));
        // A company the user may not open is not offered.
        QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (8, 'Barrada')")));
        Empresas::garantePermiemp(p);
        QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (1, ?, 8, 1)"),
                                     {int(ModMain::ctx().iCodUtil)}));
        Principal m;
        auto* f = new FrmCopias(p, m.ganchos());
        QPointer<FrmCopias> vivo(f);
        f->show();
        QCOMPARE(FrmCopias::instancia(), f);
        QCOMPARE(m.selectores, QList<bool>{false});
        QCOMPARE(f->windowTitle(), QString::fromUtf8("Cópias de segurança"));
        QCOMPARE(f->CmbEmp->count(), 2);
        QCOMPARE(f->CmbEmp->currentIndex(), 0);
        QCOMPARE(f->CmbEmp->itemText(0), Copias::textoEmpresa(QStringLiteral("Zeta"), 5));
        QCOMPARE(f->CmbEmp->itemData(1).toInt(), 7);
        // Menu layout: the whole window, with "Restore"; the offer's buttons hidden.
        QVERIFY(f->CmdR->isVisible() && f->CmdB->isVisible() && f->cmdSair->isVisible());
        QVERIFY(!f->CmdS->isVisible() && !f->CmdD->isVisible() && !f->Label6->isVisible());
        QVERIFY(!f->emModoSaida());
        const int alturaToda = f->height();
        QVERIFY(f->cmdSair->geometry().bottom() < alturaToda && f->ckRpx->geometry().bottom() < alturaToda);
        captura(f, QStringLiteral("FrmCopias-menu.png"));

        // Exit layout: the picture, the warnings, "Sair" and "Detalhes >>".
        f->modoSaida();
        QVERIFY(f->emModoSaida());
        QVERIFY(f->CmdS->isVisible() && f->CmdD->isVisible() && f->Label6->isVisible());
        QVERIFY(f->height() < alturaToda);
        QVERIFY(f->CmdD->geometry().bottom() < f->height());
        QVERIFY(f->CmbEmp->geometry().top() >= f->height());
        captura(f, QStringLiteral("FrmCopias-saida.png"));
        QTest::mouseClick(f->CmdD, Qt::LeftButton);
        QCOMPARE(f->height(), alturaToda);
        QVERIFY(!f->CmdS->isVisible() && !f->CmdD->isVisible() && !f->CmdR->isVisible());
        captura(f, QStringLiteral("FrmCopias-detalhes.png"));
        // "Fechar" without "Restore" ends the program; the main window is closed: its selectors stay.
        m.aberta = false;
        QTest::mouseClick(f->cmdSair, Qt::LeftButton);
        QTRY_VERIFY(!vivo);
        QCOMPARE(m.fins, 1);
        QCOMPARE(m.selectores, QList<bool>{false});
    }

    void fechar_data()
    {
        QTest::addColumn<bool>("saida");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<int>("fins");
        QTest::newRow("Fechar do menu") << false << "cmdSair" << 0;
        QTest::newRow("Sair") << true << "CmdS" << 1;
    }
    void fechar()
    {
        QFETCH(bool, saida);
        QFETCH(QString, botao);
        QFETCH(int, fins);
        Principal m;
        auto* f = new FrmCopias(QSqlDatabase(), m.ganchos());
        QPointer<FrmCopias> vivo(f);
        f->show();
        if (saida)
            f->modoSaida();
        QTest::mouseClick(f->findChild<QPushButton*>(botao), Qt::LeftButton);
        QTRY_VERIFY(!vivo);
        QCOMPARE(m.fins, fins);
        QCOMPARE(m.selectores, (QList<bool>{false, true}));
    }

    // A backup from the window, then restores refused before the main window closes, and one
    // done; on both kinds and key forms. A table the company made outside the program is named
    // with the backup's completion, as left out of the archive.
    void copiaERestauro_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("propria");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t)) << t << false << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true << false;
        }
        QTest::newRow("sqlite/tabela propria") << QStringLiteral("sqlite") << false << true;
    }
    void copiaERestauro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(bool, propria);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        if (propria)
            OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("CREATE TABLE Minha (id INTEGER PRIMARY KEY)"));
        QSqlDatabase p = empresa.principal();
        QVERIFY(testsupport::executa(p, QStringLiteral("DELETE FROM mainempresas")));
        QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Loja Sete')")));
        testsupport::PromptRoteiro prompt;
        Principal m;
        auto* f = new FrmCopias(p, m.ganchos());
        QPointer<FrmCopias> vivo(f);
        f->show();
        const QString pasta = m_dir.filePath(QStringLiteral("janela-%1-%2-%3").arg(tipo).arg(guid).arg(propria));
        QDir().mkpath(pasta);
        f->mudaPasta(pasta);
        QTest::mouseClick(f->CmdB, Qt::LeftButton);
        QVERIFY(f->List1->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!f->emCurso(), 30000);
        QVERIFY2(f->ultimo().ok, qPrintable(f->ultimo().mensagem));
        QCOMPARE(prompt.ultimoTexto(), propria ? QString::fromUtf8("BackUp concluído.\n\nA cópia não contém a tabela Minha da empresa, que não é "
                                                                   "do programa: fica no seu lugar quando a empresa for restaurada, mas "
                                                                   "perde-se se a base de dados da empresa se perder.")
                                               : QString::fromUtf8("BackUp concluído."));
        QCOMPARE(prompt.ultimoTitulo(), QString::fromUtf8("Informação"));
        const QString zip = Copias::nomeArquivo(7, QDate::currentDate());
        QVERIFY(!f->List1->isVisible());
        QCOMPARE(f->File1->count(), 1);
        QCOMPARE(f->File1->item(0)->text(), zip);

        // Not the administrator: refused, the main window stays.
        ModMain::ctx().sPerfilUtil = QStringLiteral("UTIL");
        f->File1->setCurrentRow(0);
        QTest::mouseClick(f->CmdR, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Esta opção só está disponível para o administrador."));
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        // No archive chosen.
        f->File1->setCurrentRow(-1);
        QTest::mouseClick(f->CmdR, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Seleccione o arquivo a restaurar."));
        // The user's "no".
        f->File1->setCurrentRow(0);
        prompt.responde(Prompt::Nao);
        QTest::mouseClick(f->CmdR, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Deseja realmente substituir o/s ficheiro/s existente/s?"));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector da base de dados"));
        QCOMPARE(m.fechos, 0);

        // Done: the main window closed first, shown again after, and this window closed.
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam")));
        f->ckRpx->setChecked(true);
        prompt.responde(Prompt::Sim);
        QTest::mouseClick(f->CmdR, Qt::LeftButton);
        QCOMPARE(m.fechos, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!vivo, 30000);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("O Restore foi concluído."));
        QCOMPARE(m.mostras, 1);
        ModBD::LigacaoTemporaria l(QStringLiteral("le"));
        auto db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(7));
        QVERIFY(db && db->open());
        Dialecto::preparaSessao(*db);
        QVERIFY(testsupport::conta(*db, QStringLiteral("SELECT COUNT(*) FROM vrelfam")) > 0);
    }

    // "Cancelar" on a restore's progress, pressed while the swap waits for a desk that is saving
    // in the company: the restore stops there and says so, the company is as it was, and the
    // main window comes back. A backup's progress has no "Cancelar".
    void cancelaRestauro_data()
    {
        QTest::addColumn<bool>("guid");
        QTest::newRow("sqlite") << false;
        QTest::newRow("sqlite/guid") << true;
    }
    void cancelaRestauro()
    {
        QFETCH(bool, guid);
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), guid, 7);
        QVERIFY(empresa.aberta());
        QSqlDatabase p = empresa.principal();
        QVERIFY(testsupport::executa(p, QStringLiteral("DELETE FROM mainempresas")));
        QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Loja Sete')")));
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (9001, 'marca')")));
        testsupport::PromptRoteiro prompt;
        Principal m;
        auto* f = new FrmCopias(p, m.ganchos());
        QPointer<FrmCopias> vivo(f);
        f->show();
        f->mudaPasta(m_dir.filePath(QStringLiteral("cancela-%1").arg(guid)));
        QVERIFY(QDir().mkpath(f->pasta()));
        QTest::mouseClick(f->CmdB, Qt::LeftButton);
        QVERIFY(f->progressoModal());
        QVERIFY(!f->progressoModal()->findChild<QPushButton*>(QStringLiteral("Cancelar")));
        QTRY_VERIFY_WITH_TIMEOUT(!f->emCurso(), 30000);
        QVERIFY2(f->ultimo().ok, qPrintable(f->ultimo().mensagem));
        QVERIFY(testsupport::executa(empresa.bd(), QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001")));

        // The desk, in the middle of a save.
        ModBD::LigacaoTemporaria l(QStringLiteral("posto"));
        QSqlDatabase posto = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), l.nome());
        const auto fecha = qScopeGuard([&] { posto = QSqlDatabase(); });
        posto.setDatabaseName(ModBD::ficheiroBDEmpresa(7));
        QVERIFY(posto.open() && Dialecto::preparaSessao(posto));
        QVERIFY(QSqlQuery(posto).exec(QStringLiteral("BEGIN IMMEDIATE")));
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        f->File1->setCurrentRow(0);
        prompt.responde(Prompt::Sim);
        QTest::mouseClick(f->CmdR, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f->List1->count() > 0 && f->List1->item(f->List1->count() - 1)->text() == QString::fromUtf8("A repor a base de dados..."),
                                 60000);
        auto* cancelar = f->progressoModal()->findChild<QPushButton*>(QStringLiteral("Cancelar"));
        QVERIFY(cancelar && cancelar->isVisible() && cancelar->isEnabled());
        captura(f->progressoModal(), QStringLiteral("FrmCopias-restauro-%1.png").arg(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('-')));
        QElapsedTimer espera;
        espera.start();
        QTest::mouseClick(cancelar, Qt::LeftButton);
        QVERIFY(!cancelar->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!vivo, 60000);
        // At the swap's next try, well before it would give up on the desk.
        QVERIFY2(espera.elapsed() < 10000, qPrintable(QString::number(espera.elapsed())));
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("O restauro foi cancelado. A empresa não foi alterada."));
        QCOMPARE(m.mostras, 1);
        QVERIFY(QSqlQuery(posto).exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(testsupport::conta(posto, QStringLiteral("SELECT COUNT(*) FROM vrelfam WHERE COD_FAMILIA = 9001")), 0);
    }

    // The folder tree opens on the folder the program starts in, shown; a folder picked in it
    // by typing its name is where the backup goes: a plain name, one with blanks and accents,
    // one made (in another program) after the window opened.
    void pastaEscrita_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("depois");
        QTest::newRow("simples") << QStringLiteral("destino") << false;
        QTest::newRow("espaços e acentos") << QString::fromUtf8("Cópias de segurança 2º") << false;
        QTest::newRow("feita depois") << QString::fromUtf8("nova pasta") << true;
    }
    void pastaEscrita()
    {
        QFETCH(QString, nome);
        QFETCH(bool, depois);
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), false, 7);
        QVERIFY(empresa.aberta());
        QSqlDatabase p = empresa.principal();
        QVERIFY(testsupport::executa(p, QStringLiteral("DELETE FROM mainempresas")));
        QVERIFY(testsupport::executa(p, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Loja Sete')")));
        testsupport::PromptRoteiro prompt;
        const QString base = QDir(m_dir.filePath(QStringLiteral("arvore-%1").arg(QTest::currentDataTag()))).absolutePath();
        const QString destino = base + QLatin1Char('/') + nome;
        if (!depois)
            QVERIFY(QDir().mkpath(destino));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/outra")));
        const QString antes = QDir::currentPath();
        QVERIFY(QDir::setCurrent(base));
        struct Volta {
            QString pasta;
            ~Volta() { QDir::setCurrent(pasta); }
        } volta{antes};

        Principal m;
        auto* f = new FrmCopias(p, m.ganchos());
        QPointer<FrmCopias> vivo(f);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        auto* modelo = qobject_cast<QFileSystemModel*>(f->Dir1->model());
        QVERIFY(modelo);
        QCOMPARE(f->pasta(), base);
        QCOMPARE(modelo->filePath(f->Dir1->currentIndex()), base);
        // Shown: its folders open down to it and it in view.
        QTRY_VERIFY(f->Dir1->viewport()->rect().intersects(f->Dir1->visualRect(f->Dir1->currentIndex())));
        for (QModelIndex i = f->Dir1->currentIndex().parent(); i.isValid(); i = i.parent())
            QVERIFY2(f->Dir1->isExpanded(i), qPrintable(modelo->filePath(i)));
        captura(f, QStringLiteral("FrmCopias-arvore-%1.png").arg(QTest::currentDataTag()));

        // The user opens it and types the name of a folder in it.
        f->Dir1->setFocus();
        QTest::keyClick(f->Dir1, Qt::Key_Right);
        QTRY_VERIFY(f->Dir1->isExpanded(f->Dir1->currentIndex()));
        if (depois)
            QVERIFY(QDir().mkpath(destino));
        QTRY_COMPARE(modelo->rowCount(f->Dir1->currentIndex()), 2);
        escreve(f->Dir1, nome);
        QCOMPARE(modelo->filePath(f->Dir1->currentIndex()), destino);
        QCOMPARE(f->pasta(), destino);
        captura(f, QStringLiteral("FrmCopias-escrita-%1.png").arg(QTest::currentDataTag()));

        QTest::mouseClick(f->CmdB, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f->emCurso(), 30000);
        QVERIFY2(f->ultimo().ok, qPrintable(f->ultimo().mensagem));
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("BackUp concluído."));
        const QString zip = Copias::nomeArquivo(7, QDate::currentDate());
        QVERIFY(QFileInfo::exists(QDir(destino).filePath(zip)));
        QVERIFY(!QFileInfo::exists(QDir(base).filePath(zip)));
        QCOMPARE(f->File1->count(), 1);
        // Opened again, the tree is on the folder used.
        f->close();
        QTRY_VERIFY(!vivo);
        auto* g = new FrmCopias(p, m.ganchos());
        QPointer<FrmCopias> outro(g);
        g->show();
        QCOMPARE(qobject_cast<QFileSystemModel*>(g->Dir1->model())->filePath(g->Dir1->currentIndex()), g->pasta());
        g->close();
        QTRY_VERIFY(!outro);
    }
};

OVINTRA_SUITE(TstFrmCopias)

} // namespace tst_frmcopias
#include "tst_frmcopias.moc"
