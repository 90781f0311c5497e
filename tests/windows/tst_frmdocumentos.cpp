// "Documentos", driven through its controls: a type created with monthly numbering shows its
// twelve counters when opened again and stands in its group of the tree; a refused permission
// says "Acesso negado"; Esc and "Guardar" do not overwrite a type with the cleared values, and
// a counter another desk moved is not written back; the tree's group nodes, a type typed by its
// code, the year's counters and the layouts; the layout editor started with a bare layout
// name; a type with documents is not deleted. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/DocumentosTeste.h"

#include "base/ModMain.h"
#include "support/PromptRoteiro.h"
#include "windows/Alteracoes.h"
#include "windows/documentos/FrmDocumentos.h"
#include "support/Suites.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace tst_frmdocumentos {

using namespace testedocs;

namespace {

QSqlDatabase abre(testsupport::EmpresaTeste& emp)
{
    // The company's connection, as the program opens it.
    ModMain::ctx().iCodUtil = 1;
    return emp.bd();
}

template <class T>
T* controlo(QWidget& w, const QString& nome)
{
    T* c = w.findChild<T*>(nome);
    if (!c)
        qWarning() << "no control" << nome;
    return c;
}

QLineEdit* texto(QWidget& w, const QString& nome)
{
    return controlo<QLineEdit>(w, nome);
}

QComboBox* lista(QWidget& w, const QString& nome)
{
    return controlo<QComboBox>(w, nome);
}

void escreve(QLineEdit* e, const QString& t)
{
    e->selectAll();
    QTest::keyClicks(e, t);
}

void ferramenta(QWidget& w, const char* nome)
{
    auto* a = w.findChild<QAction*>(QString::fromLatin1(nome));
    QVERIFY(a);
    a->trigger();
}

// The node of a type under its group, by the texts shown.
QTreeWidgetItem* no(QWidget& w, const QString& grupo, const QString& nome)
{
    auto* tv = controlo<QTreeWidget>(w, QStringLiteral("tvDocs"));
    for (int i = 0; tv && i < tv->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = tv->topLevelItem(i);
        if (g->text(0) != grupo)
            continue;
        if (nome.isEmpty())
            return g;
        for (int j = 0; j < g->childCount(); ++j)
            if (g->child(j)->text(0) == nome)
                return g->child(j);
    }
    return nullptr;
}

// Clicks a node as the user does.
void clica(QWidget& w, QTreeWidgetItem* item)
{
    QVERIFY(item);
    auto* tv = controlo<QTreeWidget>(w, QStringLiteral("tvDocs"));
    tv->scrollToItem(item);
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(item).center());
}

// The code field left for another control.
void saiDoCodigo(QWidget& w)
{
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(texto(w, QStringLiteral("TxtCod")), &e);
}

QStringList meses(QWidget& w)
{
    QStringList r;
    for (int m = 0; m < 12; ++m)
        r << texto(w, QStringLiteral("TxtMes(%1)").arg(m))->text();
    return r;
}

void ficheiro(const QString& caminho, const QByteArray& conteudo = "<layout/>")
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

} // namespace

class TstFrmDocumentos : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A type made with monthly numbering, opened again from the tree in a new window: its
    // twelve counters of the current year, its layout and its group.
    void tipoMensal_data() { testsupport::linhasTiposBD(); }
    void tipoMensal()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        auto& inst = emp.instalacao();
        QSqlDatabase db = abre(emp);
        ficheiro(inst.pastaLayouts() + QStringLiteral("/Factura.rpx"));
        ficheiro(inst.pastaLayouts() + QStringLiteral("/Mensal.RPX"));
        ficheiro(inst.pastaLayouts() + QStringLiteral("/nota.txt"));
        testsupport::PromptRoteiro prompt;
        const int ano = QDate::currentDate().year();
        QStringList contadores;
        for (int m = 1; m <= 12; ++m)
            contadores << QString::number(m % 3 == 0 ? 0 : (qint64(ano) * 100 + m) * 10000 + m);

        {
            FrmDocumentos w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(prompt.mostrados().isEmpty());
            auto* layouts = controlo<QListWidget>(w, QStringLiteral("Lista"));
            QCOMPARE(layouts->count(), 2);
            ferramenta(w, "Novo");
            QCOMPARE(texto(w, QStringLiteral("TxtCod"))->text(), QStringLiteral("8"));   // the model has 1 to 7
            escreve(texto(w, QStringLiteral("TxtNome")), QStringLiteral("Factura mensal"));
            escreve(texto(w, QStringLiteral("TxtAbrev")), QStringLiteral("FM"));
            lista(w, QStringLiteral("cmbTMov"))->setCurrentText(QStringLiteral("Venda"));
            lista(w, QStringLiteral("CmbNum"))->setCurrentText(QStringLiteral("Mensal"));
            QCOMPARE(texto(w, QStringLiteral("TxtAno"))->text(), QString::number(ano));
            for (int m = 0; m < 12; ++m)
                escreve(texto(w, QStringLiteral("TxtMes(%1)").arg(m)), contadores[m]);
            QListWidgetItem* mensal = layouts->findItems(QStringLiteral("Mensal.RPX"), Qt::MatchExactly).value(0);
            QVERIFY(mensal);
            QTest::mouseClick(layouts->viewport(), Qt::LeftButton, {}, layouts->visualItemRect(mensal).center());
            QCOMPARE(texto(w, QStringLiteral("TxtDriver"))->text(), QStringLiteral("Mensal.RPX"));
            ferramenta(w, "Guardar");
            QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Documento criado/alterado com sucesso.")});
            QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Informação"));
            QVERIFY(no(w, QStringLiteral("Vendas"), QStringLiteral("Factura mensal")));
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocnum WHERE DOC_CODSTK = 8 AND DOC_ANO = ? AND DOC_MES > 0"),
                       {ano}),
                 12);

        FrmDocumentos w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTreeWidgetItem* item = no(w, QStringLiteral("Vendas"), QStringLiteral("Factura mensal"));
        QVERIFY(item);
        QVERIFY(!no(w, QStringLiteral("Compras"), QStringLiteral("Factura mensal")));
        clica(w, item);
        QCOMPARE(texto(w, QStringLiteral("TxtCod"))->text(), QStringLiteral("8"));
        QCOMPARE(texto(w, QStringLiteral("TxtNome"))->text(), QStringLiteral("Factura mensal"));
        QCOMPARE(lista(w, QStringLiteral("CmbNum"))->currentText(), QStringLiteral("Mensal"));
        QCOMPARE(meses(w), contadores);
        QCOMPARE(texto(w, QStringLiteral("TxtDriver"))->text(), QStringLiteral("Mensal.rpx"));
        QCOMPARE(controlo<QListWidget>(w, QStringLiteral("Lista"))->currentItem()->text(), QStringLiteral("Mensal.RPX"));
        // Typing the code and leaving the field shows the same.
        escreve(texto(w, QStringLiteral("TxtCod")), QStringLiteral("8"));
        saiDoCodigo(w);
        QCOMPARE(meses(w), contadores);
    }

    // A refused permission: the message titled "Acesso negado", and nothing stored.
    void acessoNegado_data() { testsupport::linhasTiposBD(); }
    void acessoNegado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);
        QVERIFY(testsupport::executa(
            db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (1, 0, 1, 1, 0, 0)")));
        testsupport::PromptRoteiro prompt;
        FrmDocumentos w;
        w.show();
        ferramenta(w, "Novo");
        escreve(texto(w, QStringLiteral("TxtNome")), QStringLiteral("Proibido"));
        ferramenta(w, "Guardar");
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Você não tem permissão para criar documentos!")});
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Acesso negado"));
        QCOMPARE(prompt.mostrados().last().mensagem.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 8")), 0);
    }

    // Esc then "Guardar" is refused (the name is empty) and the type stays; a save writes the
    // fields shown but not the counter that another desk moved since the window read it; the
    // production type chosen stays chosen after the save rebuilt its list.
    void escENumerosDeOutroPosto_data() { testsupport::linhasTiposBD(); }
    void escENumerosDeOutroPosto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);
        QVERIFY(testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_NUM = 41, DOC_AUTONUM = 'S' WHERE DOC_COD = 5")));
        testsupport::PromptRoteiro prompt;
        FrmDocumentos w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clica(w, no(w, QStringLiteral("Documentos internos"), QStringLiteral("Guia de Remessa")));
        QCOMPARE(texto(w, QStringLiteral("TxtCod"))->text(), QStringLiteral("5"));
        QCOMPARE(texto(w, QStringLiteral("TxtContP"))->text(), QStringLiteral("41"));
        auto* cco = controlo<QCheckBox>(w, QStringLiteral("CKCco"));
        cco->setChecked(true);

        QTest::keyClick(texto(w, QStringLiteral("TxtNome")), Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QCOMPARE(texto(w, QStringLiteral("TxtNome"))->text(), QString());
        QCOMPARE(texto(w, QStringLiteral("TxtContP"))->text(), QStringLiteral("0"));
        QCOMPARE(texto(w, QStringLiteral("TxtCod"))->text(), QStringLiteral("5"));
        QVERIFY(cco->isChecked());
        ferramenta(w, "Guardar");
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Introduza o nome/descrição do documento!")});
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NOME FROM vreldocstk WHERE DOC_COD = 5")).toString(),
                 QStringLiteral("Guia de Remessa"));
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = 5")).toInt(), 41);
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_MOVCCO FROM vreldocstk WHERE DOC_COD = 5")).toInt(), 0);

        // Loaded again; meanwhile another desk issues guide 42.
        prompt.limpa();
        clica(w, no(w, QStringLiteral("Documentos internos"), QStringLiteral("Guia de Remessa")));
        QVERIFY(testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_NUM = 42 WHERE DOC_COD = 5")));
        escreve(texto(w, QStringLiteral("TxtNome")), QStringLiteral("Guia de Transporte"));
        auto* prod = lista(w, QStringLiteral("cmbDocProd"));
        prod->setCurrentText(QStringLiteral("Entrada de Stock ( ES)"));
        QCOMPARE(prod->currentText(), QStringLiteral("Entrada de Stock ( ES)"));
        ferramenta(w, "Guardar");
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Documento criado/alterado com sucesso.")});
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NOME FROM vreldocstk WHERE DOC_COD = 5")).toString(),
                 QStringLiteral("Guia de Transporte"));
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = 5")).toInt(), 42);
        QVERIFY(no(w, QStringLiteral("Documentos internos"), QStringLiteral("Guia de Transporte")));
        QCOMPARE(prod->currentText(), QStringLiteral("Entrada de Stock ( ES)"));
        ferramenta(w, "Guardar");
        QCOMPARE(valor(db, QStringLiteral("SELECT Doc_Prod FROM vreldocstk WHERE DOC_COD = 5")).toInt(), 21);

        // The continuous counter typed by the user is written, after the question when it goes
        // under a number stored.
        insereCabecalho(db, 1, 5, QStringLiteral("42"), QDate(2024, 1, 1));
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        escreve(texto(w, QStringLiteral("TxtContP")), QStringLiteral("40"));
        ferramenta(w, "Guardar");
        QCOMPARE(prompt.mostrados().size(), 2);
        QCOMPARE(prompt.mostrados()[0].mensagem.titulo, QStringLiteral("Protector da base de dados"));
        QCOMPARE(prompt.mostrados()[0].mensagem.botoes, Prompt::Botoes::SimNao);
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = 5")).toInt(), 40);
    }

    // The tree's group nodes, a type of no group loaded by its code, the code 0, the year's
    // counters, a layout missing from the folder and the locked accounts.
    void arvoreECampos_data() { testsupport::linhasTiposBD(); }
    void arvoreECampos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        auto& inst = emp.instalacao();
        QSqlDatabase db = abre(emp);
        defineTipo(db, 30, QStringLiteral("M"), 0, QString(), QStringLiteral("P"), QStringLiteral("O"));
        QVERIFY(testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = 'Sumido' WHERE DOC_COD = 30")));
        for (int m = 1; m <= 12; ++m)
            QVERIFY(testsupport::executa(
                db, QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (30, 2024, ?, ?)"),
                {m, 2024000 + m}));
        QVERIFY(testsupport::executa(
            db, QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (30, 2023, 0, 77)")));
        for (int m = 1; m <= 2; ++m)
            QVERIFY(testsupport::executa(
                db, QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (30, 2023, ?, ?)"),
                {m, 2023000 + m}));
        ficheiro(inst.pastaLayouts() + QStringLiteral("/Factura.rpx"));
        testsupport::PromptRoteiro prompt;
        FrmDocumentos w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // The four groups, with the model's types; production is in none.
        auto* tv = controlo<QTreeWidget>(w, QStringLiteral("tvDocs"));
        QStringList grupos;
        for (int i = 0; i < tv->topLevelItemCount(); ++i)
            grupos << tv->topLevelItem(i)->text(0);
        QCOMPARE(grupos, (QStringList{QStringLiteral("Vendas"), QStringLiteral("Compras"), QStringLiteral("Documentos internos"),
                                      QStringLiteral("Recebimentos e pagamentos")}));
        QVERIFY(no(w, QStringLiteral("Recebimentos e pagamentos"), QStringLiteral("Recibo")));
        QVERIFY(no(w, QStringLiteral("Recebimentos e pagamentos"), QStringLiteral("Pagamento")));
        QVERIFY(no(w, QStringLiteral("Compras"), QStringLiteral("Factura de Fornecedor")));
        QVERIFY(!no(w, QStringLiteral("Documentos internos"), QStringLiteral("Tipo 30")));
        QVERIFY(!no(w, QStringLiteral("Vendas"), QStringLiteral("Tipo 30")));

        clica(w, no(w, QStringLiteral("Vendas"), QStringLiteral("Factura")));
        QCOMPARE(texto(w, QStringLiteral("TxtDriver"))->text(), QStringLiteral("Factura.rpx"));
        QCOMPARE(controlo<QListWidget>(w, QStringLiteral("Lista"))->currentItem()->text(), QStringLiteral("Factura.rpx"));
        clica(w, no(w, QStringLiteral("Compras"), QString()));
        QCOMPARE(texto(w, QStringLiteral("TxtCod"))->text(), QStringLiteral("0"));
        QCOMPARE(texto(w, QStringLiteral("TxtNome"))->text(), QString());
        QCOMPARE(texto(w, QStringLiteral("TxtDriver"))->text(), QString());

        // Leaving the field with 0 changes nothing.
        escreve(texto(w, QStringLiteral("TxtNome")), QStringLiteral("por gravar"));
        saiDoCodigo(w);
        QCOMPARE(texto(w, QStringLiteral("TxtNome"))->text(), QStringLiteral("por gravar"));

        // The production type by its code (the name typed let go when asked), its counters of
        // 2024 and then of 2023.
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        escreve(texto(w, QStringLiteral("TxtCod")), QStringLiteral("30"));
        saiDoCodigo(w);
        QCOMPARE(prompt.textos(), QStringList{Janelas::Alteracoes::kPergunta});
        QCOMPARE(texto(w, QStringLiteral("TxtNome"))->text(), QStringLiteral("Tipo 30"));
        QCOMPARE(lista(w, QStringLiteral("cmbTMov"))->currentText(), QStringLiteral("Produção"));
        QCOMPARE(texto(w, QStringLiteral("TxtAno"))->text(), QString::number(QDate::currentDate().year()));
        escreve(texto(w, QStringLiteral("TxtAno")), QStringLiteral("2024"));
        QCOMPARE(meses(w).first(), QStringLiteral("2024001"));
        QCOMPARE(meses(w).last(), QStringLiteral("2024012"));
        QCOMPARE(texto(w, QStringLiteral("TxtAnual"))->text(), QStringLiteral("0"));
        escreve(texto(w, QStringLiteral("TxtAno")), QStringLiteral("2023"));
        QCOMPARE(meses(w), (QStringList{QStringLiteral("2023001"), QStringLiteral("2023002")} + QStringList(10, QStringLiteral("0"))));
        QCOMPARE(texto(w, QStringLiteral("TxtAnual"))->text(), QStringLiteral("77"));

        // A layout whose file is missing: no entry chosen, the stored name shown.
        QCOMPARE(controlo<QListWidget>(w, QStringLiteral("Lista"))->currentItem(), nullptr);
        QCOMPARE(texto(w, QStringLiteral("TxtDriver"))->text(), QStringLiteral("Sumido.rpx"));
        // No accounting: the account boxes locked until a document code is typed.
        QVERIFY(texto(w, QStringLiteral("TxtConta(0)"))->isReadOnly());
        escreve(texto(w, QStringLiteral("TxtContab")), QStringLiteral("4"));
        QVERIFY(!texto(w, QStringLiteral("TxtConta(8)"))->isReadOnly());
        // Enter moves on as Tab does, and F9 in the code proposes the next free code.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        texto(w, QStringLiteral("TxtNome"))->setFocus();
        QTest::keyClick(texto(w, QStringLiteral("TxtNome")), Qt::Key_Return);
        QVERIFY(w.isVisible());
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != texto(w, QStringLiteral("TxtNome")));
        // The account code typed is let go when asked.
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        QTest::keyClick(texto(w, QStringLiteral("TxtCod")), Qt::Key_F9);
        QCOMPARE(texto(w, QStringLiteral("TxtCod"))->text(), QStringLiteral("8"));
        QCOMPARE(texto(w, QStringLiteral("TxtNome"))->text(), QString());
        QCOMPARE(prompt.textos(), QStringList{Janelas::Alteracoes::kPergunta});
    }

    // The layout editor: the program of the main folder, with the layout's path inside the
    // layouts folder as its one argument; a missing editor is said so.
    void editorDeLayouts_data() { testsupport::linhasTiposBD(); }
    void editorDeLayouts()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        auto& inst = emp.instalacao();
        abre(emp);
        testsupport::PromptRoteiro prompt;
        FrmDocumentos w;
        escreve(texto(w, QStringLiteral("TxtDriver")), QStringLiteral("../../etc/passwd.rpx"));
        auto* editar = controlo<QPushButton>(w, QStringLiteral("cmdEdit"));
        // Neither the layout editor nor the desktop's opener is there.
        {
            QTemporaryDir semProgramas;
            const QByteArray pathAntes = qgetenv("PATH");
            const auto repoe = qScopeGuard([&] { qputenv("PATH", pathAntes); });
            qputenv("PATH", QFile::encodeName(semProgramas.path()));
            editar->click();
        }
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("Não foi encontrado o editor de documentos!")});
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Protector do software"));

        // A stand-in editor that writes its arguments, one a line.
        const QString saida = inst.raiz() + QStringLiteral("/argumentos.txt");
        const QString editor = inst.raiz() + QStringLiteral("/torvax");
        ficheiro(editor, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                             .arg(saida)
                             .toUtf8());
        QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        prompt.limpa();
        editar->click();
        QVERIFY(prompt.mostrados().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saida), 10000);
        QFile f(saida);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), inst.pastaLayouts() + QStringLiteral("/passwd.rpx\n"));
    }

    // Deleting from the window: a type with documents stays, with the message; without them
    // it leaves the tree and the window is cleared.
    void eliminar_data() { testsupport::linhasTiposBD(); }
    void eliminar()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste emp(tipo);
        QVERIFY(emp.aberta());
        QSqlDatabase db = abre(emp);
        insereCabecalho(db, 1, 4, QStringLiteral("1"), QDate(2024, 1, 1));
        testsupport::PromptRoteiro prompt;
        FrmDocumentos w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clica(w, no(w, QStringLiteral("Vendas"), QStringLiteral("Nota de Débito")));
        prompt.responde(Prompt::Sim);
        ferramenta(w, "Eliminar");
        QCOMPARE(prompt.textos(), (QStringList{QStringLiteral("deseja realmente eliminar este documento?"),
                                               QStringLiteral("Tipo de documento com movimentos! Não é possivel eliminar "
                                                              "este tipo de documento !")}));
        QCOMPARE(prompt.mostrados()[0].mensagem.padrao, 1);   // No preselected
        QVERIFY(no(w, QStringLiteral("Vendas"), QStringLiteral("Nota de Débito")));
        QCOMPARE(texto(w, QStringLiteral("TxtNome"))->text(), QStringLiteral("Nota de Débito"));

        QVERIFY(testsupport::executa(db, QStringLiteral("DELETE FROM vrelcabstk")));
        prompt.limpa();
        prompt.responde(Prompt::Sim);
        ferramenta(w, "Eliminar");
        QCOMPARE(prompt.textos(), QStringList{QStringLiteral("deseja realmente eliminar este documento?")});
        QVERIFY(!no(w, QStringLiteral("Vendas"), QStringLiteral("Nota de Débito")));
        QCOMPARE(texto(w, QStringLiteral("TxtNome"))->text(), QString());
        QCOMPARE(texto(w, QStringLiteral("TxtCod"))->text(), QStringLiteral("4"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = 4")), 0);
    }
};

OVINTRA_SUITE(TstFrmDocumentos)

} // namespace tst_frmdocumentos
#include "tst_frmdocumentos.moc"
