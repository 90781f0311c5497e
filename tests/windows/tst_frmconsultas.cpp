// The user-query windows as the administrator drives them: a query over the third parties made
// in the wizard, renamed from the saved queries and dropped after the question; the result
// window narrowed by the filter grid; the value picker's filter row; a non-administrator refused.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/DialectoVistas.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "shell/Catalogo.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/consultas/FrmConsultas.h"
#include "windows/consultas/FrmConsultasListagem.h"
#include "windows/consultas/FrmConsultasPer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QTest>

namespace tst_frmconsultas {

namespace {

const QString kAdmin = QStringLiteral("ADMIN");

void criaCatalogo()
{
    const QString ficheiro = ColunasLista::ficheiroCatalogo(ModMain::ctx().sAppPath);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("catconsultas"));
        db.setDatabaseName(ficheiro);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const char* s : {"CREATE TABLE TABELAS (Nome TEXT, Tabela TEXT NOT NULL)",
                              "CREATE TABLE campos (Tabela TEXT, Campo TEXT, Campod TEXT, Tammax TEXT, Formato TEXT)",
                              "INSERT INTO TABELAS VALUES ('Terceiros', 'vrelter')",
                              "INSERT INTO campos VALUES ('vrelter', 'CODTER', 'Código', '', '')",
                              "INSERT INTO campos VALUES ('vrelter', 'NOMETER', 'Nome', '', '')"})
            QVERIFY(q.exec(QString::fromUtf8(s)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("catconsultas"));
}

// Third parties 1 to 25: odd ones "Silva n", even ones "Abreu Silvares n".
void terceiros(QSqlDatabase db)
{
    for (int i = 1; i <= 25; ++i)
        QVERIFY(testsupport::gravaTerceiro(
            db, testsupport::terceiro(QStringLiteral("C"), i,
                                      i % 2 ? QStringLiteral("Silva %1").arg(i) : QStringLiteral("Abreu Silvares %1").arg(i))));
}

int todas(Grelhas::ModeloConsulta* m)
{
    while (m->canFetchMore({}))
        m->fetchMore({});
    return m->rowCount();
}

QStringList vistas(QSqlDatabase db)
{
    const ResultadoDe<QStringList> r = Dialecto::vistas(db);
    return r ? *r : QStringList{QStringLiteral("<falhou>")};
}

// Runs f on the modal window that opens next, once it shows.
template <class J, class F>
void naModal(F f)
{
    QTimer::singleShot(0, [f] {
        auto* j = qobject_cast<J*>(QApplication::activeModalWidget());
        QVERIFY(j);
        f(j);
    });
}

} // namespace

class TstFrmConsultas : public QObject {
    Q_OBJECT

private slots:
    void init() { ModMain::ctx().sPerfilUtil = kAdmin; }

    void recusado()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("OPERA1");
        const std::unique_ptr<QWidget> w{Catalogo::programa().cria(QStringLiteral("FrmConsultasPer"), nullptr)};
        QVERIFY(!w);
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Esta opção só está disponível para o administrador."));
        QCOMPARE(prompt.ultimoTitulo(), QStringLiteral("Acesso negado"));
    }

    void criaMudaApaga_data() { testsupport::linhasTiposBD(); }
    void criaMudaApaga()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        criaCatalogo();
        testsupport::PromptRoteiro prompt;

        // The wizard: the catalogue's table and its described columns, in its order.
        FrmConsultas w(db, kAdmin, std::nullopt);
        QCOMPARE(w.cmbTabelas->currentText(), QStringLiteral("Terceiros"));
        QCOMPARE(w.ListView[0]->count(), 2);
        QVERIFY(!w.mover[0][2]->isEnabled());
        w.ListView[0]->setCurrentRow(0);
        w.mover[0][0]->click();
        QCOMPARE(w.txtSQL->toPlainText(), QStringLiteral("SELECT CODTER FROM vrelter"));
        QCOMPARE(w.ListView[2]->count(), 1);   // "Grupos" and "Totais" follow
        QCOMPARE(w.ListView[4]->count(), 1);
        // A double click moves as the button does, and the statement follows.
        emit w.ListView[0]->itemDoubleClicked(w.ListView[0]->item(0));
        QCOMPARE(w.txtSQL->toPlainText(), QStringLiteral("SELECT CODTER,NOMETER FROM vrelter"));
        w.txtNome->setText(QStringLiteral("clientes"));
        w.cmdConcluir->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Consulta 'clientes' criada com sucesso!"));
        QCOMPARE(vistas(db), QStringList{QStringLiteral("clientes")});

        // Renamed from the saved queries: the wizard opens on the query's table and columns.
        FrmConsultasPer per(db, kAdmin);
        QCOMPARE(per.List1->count(), 1);
        per.cmdEditar->click();
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("Nenhuma consulta seleccionada!"));
        per.List1->setCurrentRow(0);
        QStringList vistoNoAssistente;
        naModal<FrmConsultas>([&](FrmConsultas* a) {
            vistoNoAssistente << a->txtNome->text() << a->txtSQL->toPlainText()
                              << QString::number(a->ListView[1]->count()) << QString::number(a->ListView[0]->count());
            a->txtNome->setText(QStringLiteral("clientes2"));
            a->cmdConcluir->click();
        });
        per.cmdEditar->click();
        QCOMPARE(vistoNoAssistente, QStringList({QStringLiteral("clientes"), QStringLiteral("SELECT CODTER,NOMETER FROM vrelter"),
                                                 QStringLiteral("2"), QStringLiteral("0")}));
        QCOMPARE(per.List1->item(0)->text(), QStringLiteral("clientes2"));
        QCOMPARE(per.ListaNome, QStringLiteral("clientes2"));
        QCOMPARE(vistas(db), QStringList{QStringLiteral("clientes2")});

        // "-" asks first: "Não" keeps it, "Sim" drops it and takes it off the list.
        prompt.responde(Prompt::Nao);
        per.cmdRemover->click();
        QCOMPARE(vistas(db), QStringList{QStringLiteral("clientes2")});
        QCOMPARE(per.List1->count(), 1);
        prompt.responde(Prompt::Sim);
        per.cmdRemover->click();
        QCOMPARE(vistas(db), QStringList());
        QCOMPARE(per.List1->count(), 0);
        per.cmdRemover->click();
        QCOMPARE(prompt.ultimoTexto(), QString::fromUtf8("Não existem relatórios para apagar!"));
    }

    // "De" 10 "Até" 20 on the number and "De" A on the name; the picker's filter row, "Contém:",
    // "&Escolhe" and "&Fechar".
    // The result and the filter grid head the columns as the wizard names them (the field
    // catalogue's descriptions of the view's table), a column the catalogue does not describe
    // by its name; on the server the view's statement names the database before the table.
    void legendas_data() { testsupport::linhasTiposBD(); }
    void legendas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        criaCatalogo();
        terceiros(db);
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE VIEW fichas AS SELECT CODTER, NOMETER, TIPOTER FROM vrelter"));
        const auto cs = Dialecto::colunasTabelaOuVista(db, QStringLiteral("fichas"));
        QVERIFY(cs);
        const QStringList esperadas{QString::fromUtf8("Código"), QStringLiteral("Nome"), QStringLiteral("TIPOTER")};

        FrmConsultasListagem lista(db, kAdmin, QStringLiteral("fichas"), *cs);
        QCOMPARE(todas(lista.modelo()), 25);
        QStringList cabecalhos;
        for (int c = 0; c < lista.modelo()->columnCount(); ++c)
            cabecalhos << lista.modelo()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(cabecalhos, esperadas);
        FrmConsultasFiltros f(db, kAdmin, QStringLiteral("fichas"), *cs, &lista);
        QStringList campos;
        for (int r = 0; r < cs->size(); ++r)
            campos << f.xaFiltros->valor(r, 0).toString();
        QCOMPARE(campos, esperadas);
        // The bounds still go to the view's columns by position.
        f.xaFiltros->defineValor(0, 1, QStringLiteral("3"));
        f.xaFiltros->defineValor(0, 2, QStringLiteral("4"));
        f.cmdOk->click();
        QCOMPARE(todas(lista.modelo()), 2);
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
        OVINTRA_EXECUTA(db, QStringLiteral("DROP VIEW fichas"));
    }

    void filtros_data() { testsupport::linhasTiposBD(); }
    void filtros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        terceiros(db);
        testsupport::PromptRoteiro prompt;
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE VIEW clientes AS SELECT CODTER, NOMETER FROM vrelter WHERE TIPOTER = 'C'"));
        const auto cs = Dialecto::colunasTabelaOuVista(db, QStringLiteral("clientes"));
        QVERIFY(cs);

        FrmConsultasListagem lista(db, kAdmin, QStringLiteral("clientes"), *cs);
        QCOMPARE(todas(lista.modelo()), 25);
        FrmConsultasFiltros f(db, kAdmin, QStringLiteral("clientes"), *cs, &lista);
        QCOMPARE(f.xaFiltros->rowCount(), 3);   // two columns and the trailing row
        QVERIFY(!(f.xaFiltros->flags(f.xaFiltros->index(2, 1)) & Qt::ItemIsEditable));
        f.xaFiltros->defineValor(0, 1, QStringLiteral("10"));
        f.xaFiltros->defineValor(0, 2, QStringLiteral("20"));
        f.xaFiltros->defineValor(1, 1, QStringLiteral("A"));

        // The picker on the name: "&Fechar" leaves the cell; "Sil" keeps the names beginning
        // with it, "Contém:" those holding it; "&Escolhe" gives the current row's name.
        naModal<FrmConsultasDados>([](FrmConsultasDados* d) { d->cmdSair->click(); });
        f.Procura(1, 2);
        QCOMPARE(f.xaFiltros->valor(1, 2).toString(), QString());
        QStringList contagens;
        naModal<FrmConsultasDados>([&](FrmConsultasDados* d) {
            if (!d->modelo()) {
                d->cmdSair->click();
                QFAIL(qPrintable(prompt.textos().join(QLatin1Char('\n'))));
            }
            contagens << QString::number(todas(d->modelo()));
            d->TDBGrid1->filtro(1)->setText(QStringLiteral("Sil"));
            d->TDBGrid1->aplicaFiltros();
            contagens << QString::number(todas(d->modelo()));
            d->ckContem->setChecked(true);
            contagens << QString::number(todas(d->modelo()));
            d->TDBGrid1->filtro(1)->setText(QStringLiteral("Silva 2"));
            d->TDBGrid1->aplicaFiltros();
            d->TDBGrid1->defineLinhaActual(0);
            d->CmdEscolher->click();
        });
        f.Procura(1, 2);
        QCOMPARE(contagens, QStringList({QStringLiteral("25"), QStringLiteral("13"), QStringLiteral("25")}));
        QCOMPARE(f.xaFiltros->valor(1, 2).toString(), QStringLiteral("Silva 21"));

        // CODTER 10 to 20 and NOMETER from "A" to "Silva 21".
        f.cmdOk->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        const int n = todas(lista.modelo());
        QStringList codigos;
        for (int i = 0; i < n; ++i)
            codigos << lista.modelo()->valor(i, 0).toString();
        codigos.sort();
        QCOMPARE(codigos, QStringList({"10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"}));

        // A value that is not a number names the column and leaves the rows.
        FrmConsultasFiltros g(db, kAdmin, QStringLiteral("clientes"), *cs, &lista);
        g.xaFiltros->defineValor(0, 1, QStringLiteral("dez"));
        g.cmdOk->click();
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("CODTER")));
        QCOMPARE(todas(lista.modelo()), 11);
        OVINTRA_EXECUTA(db, QStringLiteral("DROP VIEW clientes"));
    }
};

OVINTRA_SUITE(TstFrmConsultas)

} // namespace tst_frmconsultas
#include "tst_frmconsultas.moc"
