// The administrator's windows of the documents: the recycle bin lists the cancelled documents
// and deletes the current one after the question, from its toolbar, the Delete key and the main
// window's record toolbar, reading the list again, and refuses a document of the closed period;
// the data configuration adds a text column that the list then shows, refuses a system column
// before any question, drops a user column and refuses one past the bound a restore takes; both
// refused to any other profile.
// OVINTRA_USES_MARIADB
#include "data/DialectoDdl.h"
#include "data/ModBD.h"
#include "base/ModMain.h"
#include "data/administracao/ColunasDocumento.h"
#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/CamposUtilizador.h"
#include "data/documentos/Reciclagem.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "shell/Catalogo.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/Interfaces.h"
#include "windows/administracao/FrmConfig.h"
#include "windows/documentos/FrmReciclagem.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace tst_frmreciclagem {

namespace {

// The profile the catalogue opens both windows for; recusadas() replaces it with another to get
// the refusal.
const QString kAdmin = QStringLiteral("ADMIN");

// Three documents stored by the editor's save, the first two cancelled.
QList<testsupport::DocumentoTeste> documentos(QSqlDatabase db)
{
    // Every early return hands back fewer than three documents, so the caller's check that the
    // size is 3 also tells whether the preparation worked.
    QList<testsupport::DocumentoTeste> r;
    if (!testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente 1"))))
        return r;
    if (!testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"))))
        return r;
    for (int i = 0; i < 3; ++i) {
        // The dates run from 10 to 12 March 2024, all before the closing date of 31 March that
        // reciclagem() sets later.
        testsupport::DocumentoTeste d{1, QDate(2024, 3, 10 + i)};
        d.numero = QString::number(501 + i);
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 1, 10.0 + i}};
        if (!testsupport::gravaDocumento(db, d))
            return {};
        // Documents 0 and 1 get the cancelled mark straight in the table; document 2 stays
        // unmarked, to show that the list leaves it out and that deleting the others does not
        // touch it. The key is used only after the save has succeeded.
        if (i < 2 && !testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = 1 WHERE CHAVE_CABECALHO = ?"),
                                           {d.chave}))
            return {};
        r << d;
    }
    return r;
}

// Returns the numbers the list holds, sorted, so that the comparisons do not depend on the order
// of its query.
QStringList numeros(FrmReciclagem& w)
{
    QStringList r;
    Grelhas::ModeloConsulta* m = w.modelo();
    // The model loads its rows in portions and rowCount() counts the loaded ones, so everything is
    // fetched before counting.
    while (m->canFetchMore({}))
        m->fetchMore({});
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->valor(i, Reciclagem::ColNumero).toString();
    r.sort();
    return r;
}

// Looks only at the rows already loaded and gives -1 when the number is not among them. The test
// calls numeros() beforehand, which loads them all.
int linhaDe(FrmReciclagem& w, const QString& numero)
{
    for (int i = 0; i < w.modelo()->rowCount(); ++i)
        if (w.modelo()->valor(i, Reciclagem::ColNumero).toString() == numero)
            return i;
    return -1;
}

// Column 0 of the model is the column's name; the names keep the order of the list, so an index
// here is also a row of the grid.
QStringList nomesColunas(FrmConfig& w)
{
    QStringList r;
    for (int i = 0; i < w.modelo()->rowCount(); ++i)
        r << w.modelo()->valor(i, 0).toString();
    return r;
}

// The match is case-sensitive, and -1 means that the column is not listed.
int linhaColuna(FrmConfig& w, const QString& nome)
{
    return int(nomesColunas(w).indexOf(nome));
}

} // namespace

class TstFrmReciclagem : public QObject {
    Q_OBJECT

private slots:
    // The profile and the closing date are global to the program. Setting them before each test
    // keeps the "OPERA1" of recusadas() from reaching the next one.
    void init()
    {
        ModMain::ctx().sPerfilUtil = kAdmin;
        ModMain::ctx().vDataFecho.reset();
    }
    // A failed check returns from the test at once, before its own lines that clear the closing
    // date, so the date is cleared here too.
    void cleanup()
    {
        ModMain::ctx().vDataFecho.reset();
        testsupport::fechaLigacoesPartilhadas();
    }

    void recusadas_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::newRow("recycle bin") << "FrmReciclagem";
        QTest::newRow("data configuration") << "FrmConfig";
    }
    void recusadas()
    {
        QFETCH(QString, janela);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        // Set after the company is open and just before the window is asked for, so that this is
        // the profile in force when the catalogue decides.
        ModMain::ctx().sPerfilUtil = QStringLiteral("OPERA1");
        // A refusal shows as a null pointer as well as a message, hence the two checks below.
        const std::unique_ptr<QWidget> w{Catalogo::programa().cria(janela, nullptr)};
        QVERIFY(!w);
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Acesso negado"));
    }

    void reciclagem_data() { testsupport::linhasTiposBD(); }
    void reciclagem()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().sPerfilUtil = kAdmin;
        const QList<testsupport::DocumentoTeste> docs = documentos(db);
        QCOMPARE(docs.size(), 3);
        // The numbers come from the documents as saved, not from the 501 to 503 asked for, because
        // the list is compared with what was stored.
        const QString n1 = docs.at(0).numeroGuardado, n2 = docs.at(1).numeroGuardado, n3 = docs.at(2).numeroGuardado;
        testsupport::PromptRoteiro prompt;

        // The unique_ptr owns the window; w is only a typed view of it and must not be deleted.
        std::unique_ptr<QWidget> aberta{Catalogo::programa().cria(QStringLiteral("FrmReciclagem"), nullptr)};
        auto* w = qobject_cast<FrmReciclagem*>(aberta.get());
        QVERIFY(w);
        // Checked here because the later call to Eliminar() uses the result of the same cast
        // without testing it.
        QVERIFY(dynamic_cast<Janelas::ComandosRegisto*>(w));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(numeros(*w), QStringList({n1, n2}));
        QVERIFY(w->Grid->colunaOculta(Reciclagem::ColChave));

        // The toolbar's "Eliminar", answered no: nothing goes.
        w->Grid->defineLinhaActual(linhaDe(*w, n1));
        // The answer is queued before the action, since trigger() returns only after the slot has
        // run and the question has been put.
        prompt.responde(Prompt::Nao);
        w->accaoEliminar->trigger();
        QCOMPARE(prompt.ultimoTexto(), Reciclagem::textoPergunta());
        QCOMPARE(numeros(*w).size(), 2);

        // The closed period: refused before the question.
        ModMain::ctx().vDataFecho = QDate(2024, 3, 31);
        // The date goes into both the program's context and the company's database, and both are
        // cleared afterwards; one left behind could refuse the deletions that follow.
        QVERIFY(testsupport::defineDataFecho(ModBD::bdEmpresa(), QDate(2024, 3, 31)));
        prompt.limpa();
        w->accaoEliminar->trigger();
        // Row n1 is still current, and comparing the whole list of texts proves that the refusal
        // was the only message, with no question before or after it.
        QCOMPARE(prompt.textos(), QStringList{AnulacaoDocumentos::textoFecho(n1, QDate(2024, 3, 31))});
        ModMain::ctx().vDataFecho.reset();
        QVERIFY(testsupport::defineDataFecho(ModBD::bdEmpresa(), std::nullopt));

        // The Delete key on the list, answered yes: gone, and the list read again.
        w->Grid->tabela()->setFocus();
        // The row is looked up again rather than assumed, and the table needs the focus for the
        // key to arrive as it would from a user.
        w->Grid->defineLinhaActual(linhaDe(*w, n1));
        prompt.responde(Prompt::Sim);
        QTest::keyClick(w->Grid->tabela(), Qt::Key_Delete);
        QCOMPARE(numeros(*w), QStringList{n2});
        // The table holds a single row after three attempts: the "no" and the closed period left
        // none, and the deletion that went through left one.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreloper")), 1);

        // The main window's record toolbar.
        w->Grid->defineLinhaActual(0);
        // Only n2 is left, so row 0 is that document.
        prompt.responde(Prompt::Sim);
        dynamic_cast<Janelas::ComandosRegisto*>(w)->Eliminar();
        QVERIFY(numeros(*w).isEmpty());
        // Counted in the table itself, so that a row merely missing from the list would not pass
        // for a deleted one.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE NRDOC_S IN (?, ?)"), {n1, n2}), 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE NRDOC_S = ?"), {n3}), 1);

        // An empty list: nothing asked.
        prompt.limpa();
        w->accaoEliminar->trigger();
        QVERIFY(prompt.textos().isEmpty());
    }

    void configuracao_data() { testsupport::linhasTiposBD(); }
    void configuracao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().sPerfilUtil = kAdmin;
        testsupport::PromptRoteiro prompt;

        std::unique_ptr<QWidget> aberta{Catalogo::programa().cria(QStringLiteral("FrmConfig"), nullptr)};
        auto* w = qobject_cast<FrmConfig*>(aberta.get());
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(nomesColunas(*w).contains(QStringLiteral("NRDOC_S"), Qt::CaseInsensitive));

        // "Memo" shows its size and takes none typed; "Texto" takes the size typed.
        w->cmbTipo->setCurrentIndex(w->cmbTipo->findData(203));
        QCOMPARE(w->txtTamanho->text(), QStringLiteral("536870910"));
        QVERIFY(!w->txtTamanho->isEnabled());
        w->cmbTipo->setCurrentIndex(w->cmbTipo->findData(202));
        QCOMPARE(w->txtTamanho->text(), QStringLiteral("255"));
        QVERIFY(w->txtTamanho->isEnabled());
        // keyClicks() adds to the text already there, so the box is emptied first.
        w->txtNome->clear();
        QTest::keyClicks(w->txtNome, QStringLiteral("xnota"));
        w->txtTamanho->setText(QStringLiteral("40"));
        QTest::mouseClick(w->cmdAdicionar, Qt::LeftButton);
        const int linha = linhaColuna(*w, QStringLiteral("xnota"));
        QVERIFY(linha >= 0);
        QCOMPARE(w->modelo()->valor(linha, 1).toString(), QStringLiteral("Texto"));
        QCOMPARE(w->modelo()->valor(linha, 2).toLongLong(), 40);
        // Read from the database apart from the window. A size of 1 also shows that the system
        // columns are not taken for user ones.
        const auto campos = Movimentos::leCamposUtilizador(db);
        QVERIFY(campos);
        QCOMPARE(campos->size(), 1);
        QCOMPARE(campos->first().sColuna, QStringLiteral("xnota"));

        // The same column again: the database's refusal, the list as the table stands.
        prompt.limpa();
        QTest::mouseClick(w->cmdAdicionar, Qt::LeftButton);
        // Only the number of messages is checked, because the text of the refusal is the
        // database's own and differs between the two types.
        QCOMPARE(prompt.textos().size(), 1);
        QVERIFY(linhaColuna(*w, QStringLiteral("xnota")) >= 0);

        // A name with a blank: refused.
        w->txtNome->setText(QStringLiteral("x nota"));
        prompt.limpa();
        QTest::mouseClick(w->cmdAdicionar, Qt::LeftButton);
        QCOMPARE(prompt.textos(), QStringList{Administracao::textoNomeInvalido()});

        // A system column: refused before any question.
        w->Grid->defineLinhaActual(linhaColuna(*w, QStringLiteral("NRDOC_S")));
        prompt.limpa();
        QTest::mouseClick(w->cmdEliminar, Qt::LeftButton);
        QCOMPARE(prompt.textos(), QStringList{Administracao::textoCampoSistema()});

        // The user column, by the Delete key, answered yes: gone from the table and the list.
        w->Grid->tabela()->setFocus();
        w->Grid->defineLinhaActual(linhaColuna(*w, QStringLiteral("xnota")));
        // Making a row current copies its name into the name box.
        QCOMPARE(w->txtNome->text(), QStringLiteral("xnota"));
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        QTest::keyClick(w->Grid->tabela(), Qt::Key_Delete);
        QCOMPARE(prompt.textos(), QStringList{Administracao::textoPerguntaEliminar()});
        QCOMPARE(linhaColuna(*w, QStringLiteral("xnota")), -1);
        // The list could drop the row without the table changing, so the table is read as well.
        QVERIFY(Movimentos::leCamposUtilizador(db)->isEmpty());
    }

    // The data configuration refuses a user column past the bound a restore takes (500), with
    // the table and the list as they were.
    void configuracaoLimite_data() { testsupport::linhasTiposBD(); }
    void configuracaoLimite()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QStringList partes;
        for (int i = 1; i <= Administracao::kMaximoColunasUtilizador; ++i) {
            // Names run from x1 up to the bound, which fills the table exactly; the next column
            // must be the first one refused.
            const auto sql = Dialecto::sqlAdicionaColunaUtilizador(db, QStringLiteral("vrelcabstk"), QStringLiteral("x%1").arg(i), 2, 0);
            QVERIFY(sql);
            // SQLite adds one column per ALTER TABLE, so each statement runs alone. MariaDB takes
            // several in one statement: section() keeps what follows "vrelcabstk ", and the
            // clauses are joined by commas below, altering the table once instead of 500 times.
            if (tipo == QLatin1String("sqlite"))
                OVINTRA_EXECUTA(db, *sql);
            else
                partes << sql->section(QStringLiteral("vrelcabstk "), 1);
        }
        // Empty on SQLite, where the loop has already added the columns.
        if (!partes.isEmpty())
            OVINTRA_EXECUTA(db, QStringLiteral("ALTER TABLE vrelcabstk ") + partes.join(QStringLiteral(", ")));
        ModMain::ctx().sPerfilUtil = kAdmin;
        testsupport::PromptRoteiro prompt;
        std::unique_ptr<QWidget> aberta{Catalogo::programa().cria(QStringLiteral("FrmConfig"), nullptr)};
        auto* w = qobject_cast<FrmConfig*>(aberta.get());
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Counted after the window has read the full table, so an unchanged count means that the
        // refused column was not listed.
        const int antes = w->modelo()->rowCount();
        w->cmbTipo->setCurrentIndex(w->cmbTipo->findData(2));
        w->txtNome->setText(QStringLiteral("xMais"));
        QTest::mouseClick(w->cmdAdicionar, Qt::LeftButton);
        // The 500 is written out here while the loop uses the constant, so changing the constant
        // makes this check fail until the text is updated.
        QCOMPARE(prompt.textos(), QStringList{QString::fromUtf8("Os documentos já têm 500 campos próprios, o máximo que o programa aceita.")});
        QCOMPARE(w->modelo()->rowCount(), antes);
        QCOMPARE(linhaColuna(*w, QStringLiteral("xMais")), -1);
        // Still exactly the bound: nothing was added to the table, and no existing column was
        // lost.
        QCOMPARE(Movimentos::leCamposUtilizador(db)->size(), Administracao::kMaximoColunasUtilizador);
    }
};

OVINTRA_SUITE(TstFrmReciclagem)

} // namespace tst_frmreciclagem
#include "tst_frmreciclagem.moc"
