// The permissions and closing-date windows as the administrator uses them: the password sheet
// covering the permissions until the password is accepted ("Password incorrecta!" otherwise,
// the typed text kept); a user with no rows shown all ticked and allowed; a grid cell changed
// by clicks, a type and a company unticked and saved; switching users and back showing what is
// stored, a change not saved asked about first; "Marca Tudo" both ways; no save without a user. The closing date behind its
// password: starting at the current date or today, saved into the database and the working
// context, and a refused save leaving the context as it was.
#include "base/ModMain.h"
#include "base/Senhas.h"
#include "data/administracao/Fecho.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/administracao/FrmFecho.h"
#include "windows/Alteracoes.h"
#include "windows/administracao/FrmUtilPerm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace tst_frmpermissoes {

namespace {

// The capitals are part of the test: portao() types this text in lower case and expects it to be
// refused.
const QString kSenha = QStringLiteral("Chave Mestra");

// Fills the main database with two companies and four users, so the counts and codes the tests
// check are exact. Ana has the higher code (7) and Bruno the lower (5), so a list sorted by name
// can be told from one sorted by code. The && chain stops at the first statement that fails and
// returns false.
bool preparaPrincipal(QSqlDatabase principal)
{
    // Both tables are emptied first, since rows already there would change the counts or clash
    // with the fixed codes.
    return testsupport::executa(principal, QStringLiteral("DELETE FROM mainutilizadores"))
        && testsupport::executa(principal, QStringLiteral("DELETE FROM mainempresas"))
        && testsupport::executa(principal,
                                QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) VALUES "
                                               "(1, 'Administrador', ?, 'ADMIN'), (5, 'Bruno', 'x', 'OPERA1'), "
                                               "(7, 'Ana', 'x', 'OPERA1'), (100, 'Oculto', 'x', 'ADMIN')"),
                                {Senhas::cria(kSenha)})
        && testsupport::executa(principal, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES "
                                                          "(1, 'Empresa Um'), (2, 'Empresa Dois')"));
}

// Types a password as a user would and submits it with Return, with no button involved; serves
// both the permissions and the closing-date window.
void escreveSenha(QLineEdit* caixa, const QString& senha)
{
    // A refused password stays in the box, so without this the next attempt would be appended to
    // it and refused too.
    caixa->clear();
    QTest::keyClicks(caixa, senha);
    QTest::keyClick(caixa, Qt::Key_Return);
}

// Finds an item by the code kept in its Qt::UserRole, so the tests don't depend on the order of
// the list. Returns null when no item has the code; the callers use the result directly, so they
// must pass a code the list holds.
QListWidgetItem* itemDe(QListWidget* lista, int codigo)
{
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->data(Qt::UserRole).toInt() == codigo)
            return lista->item(i);
    return nullptr;
}

// Adds one for each fully ticked item, the comparison counting as 0 or 1. Comparing the result
// with count() says "all ticked" without fixing how many items there are.
int marcados(QListWidget* lista)
{
    int n = 0;
    for (int i = 0; i < lista->count(); ++i)
        n += lista->item(i)->checkState() == Qt::Checked;
    return n;
}

// Clicks the grid cell of an area (0 to 4) and an operation (0 to 2).
void clicaCelula(FrmUtilPerm& w, int area, int operacao)
{
    // The click goes to the viewport because visualRect() gives viewport coordinates. linhaVista()
    // turns the area into the row of the view, and operations start at column 1: area 1 with
    // operation 0 is the cell in column 1 of that area's row.
    QTableView* t = w.Grid->tabela();
    const QModelIndex i = t->model()->index(w.Grid->linhaVista(area), operacao + 1);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(i).center());
}

// Reads the value straight from the model, by area and not by view row, so it checks what a click
// stored and not what is painted. 0 is "Permitido" and 1 is "Recusado".
int celula(FrmUtilPerm& w, int area, int operacao)
{
    return w.modeloGrid()->valor(area, operacao + 1).toInt();
}

} // namespace

// Each test opens its own EmpresaTeste and declares the PromptRoteiro before the window, so the
// window is destroyed first and the scripted prompt is there for its whole life. The one state the
// tests touch that outlives them is ModMain::ctx(), which fecho() resets itself.
class TstFrmPermissoes : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and after each data row, so the next one starts
    // without the shared connections of the last.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void portao()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(preparaPrincipal(e.principal()));
        testsupport::PromptRoteiro prompt;
        FrmUtilPerm w(e.principal(), e.bd());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.picPas->isVisible());
        // The sheet must fill the whole client area, or controls under it would show at the edges.
        QCOMPARE(w.picPas->geometry(), w.rect());
        QCOMPARE(w.windowTitle(), QString::fromUtf8("Permissões"));

        // Nothing under the sheet is reached, and nothing is saved behind it.
        QVERIFY(!w.CmbVend->isEnabled() && !w.TabF->isEnabled() && !w.CmdSave->isEnabled());
        QVERIFY(w.CmdSair->isEnabled());
        // Called directly because the disabled button would swallow a click: this checks that
        // guardar() itself does nothing while the window is locked.
        w.guardar();
        QCOMPARE(testsupport::conta(e.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelperm")), 0);

        escreveSenha(w.TxtPass, kSenha.toLower());
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Password incorrecta!"));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector da base de dados"));
        QCOMPARE(prompt.mostrados().last().mensagem.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(w.TxtPass->text(), kSenha.toLower());
        QVERIFY(w.picPas->isVisible());
        QVERIFY(!w.desbloqueada());

        escreveSenha(w.TxtPass, kSenha);
        QVERIFY(!w.picPas->isVisible());
        QVERIFY(w.desbloqueada());
        QVERIFY(w.CmbVend->isEnabled() && w.TabF->isEnabled() && w.CmdSave->isEnabled());
        // The single message is the earlier refusal; accepting the password shows none.
        QCOMPARE(prompt.mostrados().size(), 1);
    }

    void utilizadores()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaPrincipal(e.principal()));
        testsupport::PromptRoteiro prompt;
        FrmUtilPerm w(e.principal(), db);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        escreveSenha(w.TxtPass, kSenha);

        // Ana and Bruno, by name; the first chosen.
        QCOMPARE(w.CmbVend->count(), 2);
        QCOMPARE(w.CmbVend->itemText(0), QStringLiteral("Ana"));
        QCOMPARE(w.CmbVend->itemText(1), QStringLiteral("Bruno"));
        QCOMPARE(w.CmbVend->currentIndex(), 0);
        // Index 1 is Bruno, code 5, which the queries after the save look for.
        w.CmbVend->setCurrentIndex(1);
        QCOMPARE(marcados(w.Lista), w.Lista->count());
        QCOMPARE(marcados(w.Liste), 2);
        for (int a = 0; a < 5; ++a)
            for (int o = 0; o < 3; ++o)
                QCOMPARE(celula(w, a, o), 0);
        QCOMPARE(w.modeloGrid()->data(w.modeloGrid()->index(1, 1), Qt::ToolTipRole).toString(), QStringLiteral("Permitido"));

        // A click changes the cell each time.
        w.TabF->setCurrentIndex(1);
        // Three clicks on this cell take it 0, 1, 0, 1, so it is left refused for the save.
        clicaCelula(w, 1, 0);
        QCOMPARE(celula(w, 1, 0), 1);
        QCOMPARE(w.modeloGrid()->data(w.modeloGrid()->index(1, 1), Qt::ToolTipRole).toString(), QStringLiteral("Recusado"));
        clicaCelula(w, 1, 0);
        QCOMPARE(celula(w, 1, 0), 0);
        clicaCelula(w, 1, 0);
        clicaCelula(w, 3, 2);
        // The two lists have separate codes: 2 is a document type in Lista and "Empresa Dois" in
        // Liste.
        itemDe(w.Lista, 2)->setCheckState(Qt::Unchecked);
        itemDe(w.Liste, 2)->setCheckState(Qt::Unchecked);

        QTest::mouseClick(w.CmdSave, Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Alteração guardada com sucesso!"));
        QCOMPARE(prompt.ultimoTitulo(), QString::fromUtf8("Informação"));
        // Document types and grid areas share vrelperm: a type's row has its code in Doc and 0 in
        // Tabela.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = 5 AND Doc = 2 AND Tabela = 0")), 1);
        // A grid row has 0 in Doc and the area plus one in Tabela: area 1 is stored as 2, with
        // operations 0, 1 and 2 in PermC, PermA and PermE.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = 5 AND Doc = 0 AND Tabela = 2 "
                                                       "AND PermC = 1 AND PermA = 0 AND PermE = 0")),
                 1);
        // Area 3, operation 2 gives Tabela 4 with PermE set, the other end of the same mapping.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = 5 AND Doc = 0 AND Tabela = 4 "
                                                       "AND PermC = 0 AND PermA = 0 AND PermE = 1")),
                 1);
        // Company permissions go to the main database, not the company's own, and the unticked
        // company is stored with permi = 1.
        QCOMPARE(testsupport::conta(e.principal(), QStringLiteral("SELECT COUNT(*) FROM permiemp WHERE aplica = 1 AND util = 5 "
                                                                  "AND emp = 2 AND permi = 1")),
                 1);
        // Saving Bruno must write nothing for Ana, code 7.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = 7")), 0);

        // Ana: nothing stored; a change left unsaved is asked about before Bruno is chosen
        // ("Não" keeps her and it), and dropped when the user lets it go.
        prompt.limpa();
        // Bruno's changes have just been saved, so leaving him must raise no question.
        w.CmbVend->setCurrentIndex(0);
        QVERIFY(prompt.mostrados().isEmpty());
        QCOMPARE(marcados(w.Lista), w.Lista->count());
        QCOMPARE(marcados(w.Liste), 2);
        QCOMPARE(celula(w, 1, 0), 0);
        QCOMPARE(celula(w, 3, 2), 0);
        clicaCelula(w, 0, 0);
        itemDe(w.Liste, 1)->setCheckState(Qt::Unchecked);
        // No answer is scripted here, so the choice is put back to index 0 and both of Ana's
        // changes stay.
        w.CmbVend->setCurrentIndex(1);
        QCOMPARE(prompt.textos(), QStringList{Janelas::Alteracoes::kPergunta});
        QCOMPARE(w.CmbVend->currentIndex(), 0);
        QCOMPARE(celula(w, 0, 0), 1);
        QCOMPARE(itemDe(w.Liste, 1)->checkState(), Qt::Unchecked);
        // The answer must be queued before the index changes, because the question is asked inside
        // that call.
        prompt.responde(Prompt::Sim);
        w.CmbVend->setCurrentIndex(1);
        QCOMPARE(itemDe(w.Lista, 2)->checkState(), Qt::Unchecked);
        QCOMPARE(marcados(w.Lista), w.Lista->count() - 1);
        QCOMPARE(itemDe(w.Liste, 2)->checkState(), Qt::Unchecked);
        QCOMPARE(itemDe(w.Liste, 1)->checkState(), Qt::Checked);
        QCOMPARE(celula(w, 1, 0), 1);
        QCOMPARE(celula(w, 3, 2), 1);
        // Ana's refused cell must not carry over to Bruno, whose own cells are at (1, 0) and (3,
        // 2).
        QCOMPARE(celula(w, 0, 0), 0);
        // Nothing was changed for Bruno this time, so no answer is queued; Ana comes back as
        // stored, without the dropped change.
        w.CmbVend->setCurrentIndex(0);
        QCOMPARE(celula(w, 0, 0), 0);
        QCOMPARE(marcados(w.Liste), 2);
    }

    // "Marca Tudo" ticks every type and becomes "Desmarca Tudo", which unticks them; choosing
    // another user leaves the caption as it is.
    void marcaTudo()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(preparaPrincipal(e.principal()));
        testsupport::PromptRoteiro prompt;
        FrmUtilPerm w(e.principal(), e.bd());
        escreveSenha(w.TxtPass, kSenha);
        QVERIFY(w.Lista->count() > 2);
        w.Lista->item(0)->setCheckState(Qt::Unchecked);
        // Unticking one item by hand leaves the caption alone; it changes with the button's own
        // clicks.
        QCOMPARE(w.CmdMarca->text(), QStringLiteral("Marca &Tudo"));
        QTest::mouseClick(w.CmdMarca, Qt::LeftButton);
        QCOMPARE(marcados(w.Lista), w.Lista->count());
        QCOMPARE(w.CmdMarca->text(), QStringLiteral("Desmarca &Tudo"));
        QTest::mouseClick(w.CmdMarca, Qt::LeftButton);
        QCOMPARE(marcados(w.Lista), 0);
        QCOMPARE(w.CmdMarca->text(), QStringLiteral("Marca &Tudo"));
        // Leaves the caption at "Desmarca", so a reset on changing user would be noticed.
        QTest::mouseClick(w.CmdMarca, Qt::LeftButton);
        w.CmbVend->setCurrentIndex(1);
        QCOMPARE(w.CmdMarca->text(), QStringLiteral("Desmarca &Tudo"));
    }

    // With only the administrator and the reserved user there is no one to save for.
    void semUtilizadores()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(preparaPrincipal(e.principal()));
        // Removes Ana and Bruno, leaving codes 1 and 100, which the window doesn't list.
        OVINTRA_EXECUTA(e.principal(), QStringLiteral("DELETE FROM mainutilizadores WHERE UTILCOD IN (5, 7)"));
        testsupport::PromptRoteiro prompt;
        FrmUtilPerm w(e.principal(), e.bd());
        escreveSenha(w.TxtPass, kSenha);
        QVERIFY(w.desbloqueada());
        QCOMPARE(w.CmbVend->count(), 0);
        QTest::mouseClick(w.CmdSave, Qt::LeftButton);
        // Saving with no user chosen is silent: neither the success message nor an error.
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join('|')));
        QCOMPARE(testsupport::conta(e.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelperm")), 0);
        QCOMPARE(testsupport::conta(e.principal(), QStringLiteral("SELECT COUNT(*) FROM permiemp")), 0);
    }

    void fecho_data()
    {
        QTest::addColumn<bool>("temFecho");
        QTest::newRow("no closing date") << false;
        QTest::newRow("closing date") << true;
    }
    void fecho()
    {
        QFETCH(bool, temFecho);
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaPrincipal(e.principal()));
        // The context is shared by the whole process and cleanup() doesn't touch it, so each row
        // sets its own starting state before the window is built.
        ModMain::ctx().vDataFecho.reset();
        if (temFecho)
            ModMain::ctx().vDataFecho = QDate(2025, 3, 31);
        testsupport::PromptRoteiro prompt;
        FrmFecho w(e.principal(), db);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.isWindow());
        QVERIFY(w.fraLogin->isVisible());
        QVERIFY(!w.fraData->isVisible());
        QVERIFY(!w.CmdSave->isVisible());
        // Today shows in both rows while the window is locked; a date in the context appears only
        // once the password is accepted.
        QCOMPARE(w.TxtData->date(), QDate::currentDate());

        escreveSenha(w.TxtPasse, QStringLiteral("errada"));
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Password incorrecta!"));
        QVERIFY(w.fraLogin->isVisible());
        QVERIFY(!w.CmdSave->isVisible());
        QCOMPARE(w.TxtPasse->text(), QStringLiteral("errada"));

        escreveSenha(w.TxtPasse, kSenha);
        QVERIFY(!w.fraLogin->isVisible());
        QVERIFY(w.fraData->isVisible());
        QVERIFY(w.CmdSave->isVisible());
        QCOMPARE(w.TxtData->date(), temFecho ? QDate(2025, 3, 31) : QDate::currentDate());

        // "Guardar" asks first, naming the date and what it locks; "Não" (the default) stores
        // nothing.
        const QDate primeira = temFecho ? QDate(2025, 3, 31) : QDate::currentDate();
        // The outer * takes the result of the read, and the inner optional is empty when no date
        // is stored. Comparing with this value later proves that the unanswered question wrote
        // nothing.
        const std::optional<QDate> antes = *Administracao::leDataFecho(db);
        prompt.limpa();
        QTest::mouseClick(w.CmdSave, Qt::LeftButton);
        QCOMPARE(prompt.mostrados().size(), 1);
        const Prompt::Mensagem pergunta = prompt.mostrados().first().mensagem;
        QCOMPARE(pergunta.botoes, Prompt::Botoes::SimNao);
        // Buttons count from zero, so 1 is "Não", the second of SimNao.
        QCOMPARE(pergunta.padrao, 1);
        QVERIFY2(pergunta.texto.contains(primeira.toString(QStringLiteral("dd-MM-yyyy"))), qPrintable(pergunta.texto));
        QVERIFY2(pergunta.texto.contains(QStringLiteral("anulados")), qPrintable(pergunta.texto));
        QCOMPARE(*Administracao::leDataFecho(db), antes);
        QCOMPARE(ModMain::ctx().vDataFecho, temFecho ? std::optional<QDate>(primeira) : std::nullopt);

        // Saved untouched after "Sim": the same date again, or today.
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        QTest::mouseClick(w.CmdSave, Qt::LeftButton);
        // The question and then the success message.
        QCOMPARE(prompt.mostrados().size(), 2);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Fecho alterado com sucesso."));
        QCOMPARE(prompt.ultimoTitulo(), QString::fromUtf8("Informação"));
        QCOMPARE(ModMain::ctx().vDataFecho, std::optional<QDate>(primeira));
        QCOMPARE(*Administracao::leDataFecho(db), std::optional<QDate>(primeira));

        // Moved back, and saved again from the same window.
        w.TxtData->setDate(QDate(2024, 12, 31));
        prompt.responde(Prompt::Sim);
        QTest::mouseClick(w.CmdSave, Qt::LeftButton);
        QCOMPARE(ModMain::ctx().vDataFecho, std::optional<QDate>(QDate(2024, 12, 31)));
        QCOMPARE(*Administracao::leDataFecho(db), std::optional<QDate>(QDate(2024, 12, 31)));

        // A save the database refuses is told, and the working context keeps its date.
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TABLE vrelprmstk"));
        prompt.limpa();
        // A date different from the saved one, so a context updated before the write failed would
        // show below.
        w.TxtData->setDate(QDate(2025, 8, 31));
        prompt.responde(Prompt::Sim);
        QTest::mouseClick(w.CmdSave, Qt::LeftButton);
        QCOMPARE(prompt.mostrados().size(), 2);
        QVERIFY(prompt.ultimoTexto() != QStringLiteral("Fecho alterado com sucesso."));
        QCOMPARE(ModMain::ctx().vDataFecho, std::optional<QDate>(QDate(2024, 12, 31)));
        // Keeps the date of this test from reaching the suites that run after it in the same
        // process.
        ModMain::ctx().vDataFecho.reset();
    }
};

OVINTRA_SUITE(TstFrmPermissoes)

} // namespace tst_frmpermissoes
#include "tst_frmpermissoes.moc"
