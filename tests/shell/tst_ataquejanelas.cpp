// The windows as a user meets them beside the cases their own suites name: a field filled
// through a search dialog's choice is an edit like a typed one (closing then asks); and with no
// company open (the open company chosen again, damaged or gone) the company's windows opened
// from their commands act on no database but a company's: none opens on the main database or
// shows the engine's words. SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/ModBD.h"
#include "data/RecibosTeste.h"
#include "shell/Catalogo.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/Alteracoes.h"
#include "windows/Chamadores.h"
#include "windows/Moldura.h"
#include "windows/contascorrentes/FrmCcoLetras.h"
#include "windows/contascorrentes/FrmCcoLetrasMan.h"
#include "windows/contascorrentes/FrmCcoMov.h"
#include "windows/contascorrentes/FrmCcoMov2.h"
#include "windows/artigos/FrmComposicao.h"
#include "windows/artigos/FrmProdutosFicha.h"
#include "windows/recibos/FrmManContab.h"
#include "windows/terceiros/FrmTerceirosFicha.h"
#include "platform/grelhas/Grelha.h"

#include <QTableView>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

namespace tst_ataquejanelas {

namespace {

const QString& kPergunta = Janelas::Alteracoes::kPergunta;

// The frame the user closes: the work area's frame of a child, else the window itself.
QWidget* moldura(QWidget* w)
{
    if (auto* s = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        return s;
    return w;
}

// The windows the user sees besides the main window and the panel.
QStringList janelasVisiveis(FrmMain& m)
{
    QStringList r;
    for (QMdiSubWindow* s : m.mdiArea->subWindowList())
        if (s->isVisible() && s->widget())
            r << s->widget()->objectName();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &m && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            r << w->objectName();
    return r;
}

// Words of the database engines and drivers, which never reach a user.
bool textoDoMotor(const QString& t)
{
    static const QRegularExpression motor(
        QStringLiteral("no such table|doesn't exist|Unable to|SQL logic|syntax error|Driver not loaded|QSQLITE|QMYSQL|Table '|"
                       "Unknown (column|database)|not open|Error"),
        QRegularExpression::CaseInsensitiveOption);
    return motor.match(t).hasMatch();
}

} // namespace

class TstAtaqueJanelas : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A record window just opened (nothing typed) whose field is filled through its search
    // dialog (the "..." button or F3/F9: the dialog writes the choice into the field), then its
    // frame closed: the choice is the user's edit, as the same code typed would be, and the
    // window asks before it is dropped; "Não" keeps it open with the choice.
    //
    // Every record window with a field its search dialog fills; the fields that are no edit of
    // the record stay none when chosen, as when typed: the third party record's code box (the
    // choice loads that third party) and the article record's serial numbers filter.
    void escolhaPorPesquisa_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("janela");
        QTest::addColumn<bool>("edicao");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            for (const char* j : {"frmCcoMov2", "FrmCcoLetrasMan", "FrmTerceirosFicha", "FrmManContab"})
                QTest::addRow("%s:%s", qPrintable(t), j) << t << QString::fromLatin1(j) << true;
            QTest::addRow("%s:FrmTerceirosFicha-codigo", qPrintable(t)) << t << QStringLiteral("FrmTerceirosFicha-codigo") << false;
            QTest::addRow("%s:FrmProdutosFicha-series", qPrintable(t)) << t << QStringLiteral("FrmProdutosFicha") << false;
        }
    }
    void escolhaPorPesquisa()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, janela);
        QFETCH(bool, edicao);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().iCodUtil = 1;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        ModMain::ctx().dDataTrabalho = testerec::kData;
        testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 2, QStringLiteral("Beta, Lda"))));
        QVERIFY(testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("AVENCA"), QStringLiteral("Avença mensal"))));
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());

        QPointer<QWidget> w;
        Janelas::DialogoPesquisa dialogo = Janelas::DialogoPesquisa::Localiza;
        qint16 codigo = 0;
        Janelas::Escolha escolha;
        escolha.tipo = QStringLiteral("CLI");
        escolha.codigo = 2;
        escolha.nome = QStringLiteral("Beta, Lda");
        QString campo;
        QPointer<QWidget> lista;
        // The accounting entry's third party, chosen through its own search ("Procurar" beside it).
        QPointer<FrmManContab> contab;
        if (janela == QLatin1String("FrmManContab")) {
            contab = qobject_cast<FrmManContab*>(m.abreJanela(QStringLiteral("FrmManContab")));
            QVERIFY(contab);
            contab->defineProcuraTerceiro([](const QString&) {
                return std::optional<FrmManContab::TerceiroEscolhido>(FrmManContab::TerceiroEscolhido{QStringLiteral("CLI"), 2});
            });
            w = contab;
            campo = QStringLiteral("TxtCli");
        } else if (janela == QLatin1String("frmCcoMov2")) {
            auto* b = qobject_cast<FrmCcoMov*>(m.abreJanela(QStringLiteral("FrmCcoMov")));
            QVERIFY(b);
            lista = b;
            b->cmbTipoNome()->setCurrentIndex(b->cmbTipo()->findText(QStringLiteral("CLI")));
            b->Novo();
            w = b->entrada();
            codigo = 18;
            campo = QStringLiteral("txtCodTer");
        } else if (janela == QLatin1String("FrmCcoLetrasMan")) {
            auto* l = qobject_cast<FrmCcoLetras*>(m.abreJanela(QStringLiteral("FrmCcoLetras")));
            QVERIFY(l);
            lista = l;
            w = l->CmdNovo_Click();
            codigo = 33;
            campo = QStringLiteral("TxtCod");
        } else if (janela == QLatin1String("FrmProdutosFicha")) {
            // The serial numbers tab's third party, which chooses what its list shows.
            auto* f = qobject_cast<FrmProdutosFicha*>(m.abreJanela(QStringLiteral("FrmProdutosFicha")));
            QVERIFY(f);
            w = f;
            codigo = 34;
            campo = QStringLiteral("TxtTer");
        } else if (janela == QLatin1String("FrmTerceirosFicha-codigo")) {
            // The record's code box (F9): the choice loads customer 2.
            auto* f = qobject_cast<FrmTerceirosFicha*>(m.abreJanela(QStringLiteral("FrmTerceirosFicha")));
            QVERIFY(f);
            w = f;
            codigo = 1;
            campo = QStringLiteral("TxtCodigo");
        } else {
            // The third party record with customer 1 loaded; the fee's article chosen.
            auto* f = qobject_cast<FrmTerceirosFicha*>(m.abreJanela(QStringLiteral("FrmTerceirosFicha")));
            QVERIFY(f);
            f->TxtCodigo->setFocus();
            f->TxtCodigo->selectAll();
            QTest::keyClicks(f->TxtCodigo, QStringLiteral("1"));
            f->TxtNome->setFocus();
            QTest::qWait(0);
            QCOMPARE(f->TxtNome->text().isEmpty(), false);
            w = f;
            dialogo = Janelas::DialogoPesquisa::LocArt;
            codigo = 3;
            escolha.codigo = QStringLiteral("AVENCA");
            escolha.nome = QStringLiteral("Avença mensal");
            campo = QStringLiteral("txtArtAv");
        }
        QVERIFY(w);
        w->show();
        w->activateWindow();
        QTest::qWait(20);
        QVERIFY(Janelas::alteracoesDe(w));
        QVERIFY2(!Janelas::alteracoesDe(w)->existem(), "the window holds an edit before the choice");
        auto* caixa = w->findChild<QLineEdit*>(campo);
        QVERIFY(caixa);
        const QString antes = caixa->text();

        // The choice as the dialog hands it back.
        prompt.limpa();
        if (contab)
            QTest::mouseClick(contab->CmdCli, Qt::LeftButton);
        else
            QVERIFY(Janelas::escreveEscolha(dialogo, Janelas::Chamada{w, codigo}, escolha));
        QTest::qWait(0);
        QVERIFY(w);
        const QString escolhido = caixa->text();
        QVERIFY2(escolhido != antes, qPrintable(escolhido));
        prompt.limpa();
        prompt.responde(Prompt::Nao);
        if (!edicao) {
            QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
            QVERIFY2(!Janelas::alteracoesDe(w)->existem(), qPrintable(janela + QStringLiteral(": the choice made an edit")));
            moldura(w)->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
            QVERIFY(!w || !w->isVisible());
            m.close();
            return;
        }
        moldura(w)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(prompt.textos() == QStringList{kPergunta},
                 qPrintable(janela + QStringLiteral(": closed on a choice with no question: ") + prompt.textos().join(QLatin1Char('|'))));
        QVERIFY(w && w->isVisible());
        QCOMPARE(caixa->text(), escolhido);
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        moldura(w)->close();
        m.close();
    }

    // A grid cell typed into and not yet left (its editor still open), then the window's
    // frame closed: what was typed is an edit; the window asks before it is dropped. A cell's
    // editor opened and left as it was is none: the window closes with no question.
    void celulaPorSair_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("digita");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            QTest::addRow("%s:digitada", qPrintable(t)) << t << true;
            QTest::addRow("%s:intacta", qPrintable(t)) << t << false;
        }
    }
    void celulaPorSair()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, digita);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        for (const char* a : {"MESA", "CADEIRA"})
            QVERIFY(testsupport::gravaArtigo(db, testsupport::artigo(QString::fromLatin1(a), QString::fromLatin1(a))));
        testsupport::PromptRoteiro prompt;
        QPointer<FrmComposicao> f = new FrmComposicao(QStringLiteral("MESA"), db);
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QTableView* t = f->Grelha->tabela();
        const QModelIndex i = t->model()->index(0, 0);
        t->setCurrentIndex(i);
        t->edit(i);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        prompt.limpa();
        prompt.responde(Prompt::Nao);
        if (!digita) {
            f->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(prompt.textos().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
            QVERIFY(!f || !f->isVisible());
            return;
        }
        QTest::keyClicks(editor, QStringLiteral("CADEIRA"));
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(prompt.textos() == QStringList{kPergunta},
                 qPrintable(QStringLiteral("closed with the cell typed and no question: ") + prompt.textos().join(QLatin1Char('|'))));
        QVERIFY(f && f->isVisible());
        // What was typed is kept, in the grid.
        QCOMPARE(t->model()->index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("CADEIRA"));
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        if (f)
            f->close();
    }

    // The open company chosen again while it is damaged (a table dropped) or gone (its file
    // removed, its database dropped): no company stays open. Each window of the catalogue then
    // opened from its command either refuses in Portuguese or opens on nothing: it does not
    // read the main database as the company's and shows no engine text. Dialogs (modal) aside.
    void semEmpresaJanelas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("estado");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (const char* e : {"estragada", "desaparecida"})
                QTest::addRow("%s:%s", qPrintable(t), e) << t << QString::fromLatin1(e);
    }
    void semEmpresaJanelas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, estado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        ModMain::ctx().iCodUtil = 1;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());
        m.CmbEmpresa->clear();
        m.CmbEmpresa->addItem(QStringLiteral("Alfa (001)"), 1);
        m.CmbEmpresa->setCurrentIndex(0);
        QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));

        if (estado == QLatin1String("estragada")) {
            OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DROP TABLE vrelfam"));
        } else if (tipo == QLatin1String("sqlite")) {
            QVERIFY(QFile::remove(ModBD::ficheiroBDEmpresa(1)));
        } else {
            OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DROP DATABASE ") + ModBD::nomeBDEmpresa(1));
        }
        prompt.limpa();
        emit m.CmbEmpresa->activated(0);
        QVERIFY2(!ModBD::empresaAberta(), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        QTest::qWait(0);

        QStringList erros;
        for (const QString& nome : Catalogo::programa().nomes()) {
            const Catalogo::Janela* j = Catalogo::programa().janela(nome);
            if (nome == QLatin1String("FrmMan") || nome == QLatin1String("FrmCopias"))
                continue;
            if (j->dialogo) {
                // Built and refused as its command would (run modal, it would wait for the user).
                prompt.limpa();
                std::unique_ptr<QWidget> d{Catalogo::programa().cria(nome, &m)};
                if (d)
                    erros << nome + QStringLiteral(": built with no company open");
                else if (prompt.textos() != QStringList{Catalogo::kSemEmpresa})
                    erros << nome + QStringLiteral(": told: ") + prompt.textos().join(QLatin1Char('|')).left(120);
                continue;
            }
            prompt.limpa();
            for (int i = 0; i < 6; ++i)
                prompt.responde(Prompt::Nao);
            const QStringList antes = janelasVisiveis(m);
            QPointer<QWidget> w = m.abreJanela(nome);
            QTest::qWait(10);
            QStringList novas = janelasVisiveis(m);
            for (const QString& a : antes)
                novas.removeOne(a);
            const QStringList textos = prompt.textos();
            for (const QString& t : textos)
                if (textoDoMotor(t))
                    erros << nome + QStringLiteral(": engine text shown: ") + QString(t).left(120).replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (!novas.isEmpty())
                erros << nome + QStringLiteral(": opened with no company open (") + novas.join(QLatin1Char(','))
                             + QStringLiteral("), told: ") + textos.value(0).left(70).replace(QLatin1Char('\n'), QLatin1Char(' '));
            else if (textos != QStringList{Catalogo::kSemEmpresa})
                erros << nome + QStringLiteral(": not told that no company is open: ") + textos.join(QLatin1Char('|')).left(120);
            // Every window closed again, each through its own question ("Sim").
            prompt.limpa();
            for (int i = 0; i < 6; ++i)
                prompt.responde(Prompt::Sim);
            for (QMdiSubWindow* s : m.mdiArea->subWindowList())
                if (!s->widget() || s->widget()->objectName() != QLatin1String("FrmMan"))
                    s->close();
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t != &m && t->isVisible() && (t->windowType() == Qt::Window || t->windowType() == Qt::Dialog))
                    t->close();
            QTest::qWait(0);
            QVERIFY(!ModBD::empresaAberta());
        }
        for (const QString& e : std::as_const(erros))
            qInfo().noquote() << e;
        QVERIFY2(erros.isEmpty(), qPrintable(QString::number(erros.size()) + QStringLiteral(" windows, the first: ") + erros.value(0)));
        m.close();
    }
};

OVINTRA_SUITE(TstAtaqueJanelas)

} // namespace tst_ataquejanelas
#include "tst_ataquejanelas.moc"
