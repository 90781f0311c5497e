// "Avançadas", the user-defined header fields of the document editor: one input per "x" column
// by its kind, captions without the "x", the starting values of a new document, the stored
// values (Nulls as starting values) of an opened one, "&Fechar" collecting typed values for the
// editor's own document (closing otherwise collects nothing), a decimal typed with a full stop,
// values collected and not yet saved shown again; and two editors open at once saving each its
// own values through the save unit. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "windows/EditorTeste.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoDdl.h"
#include "data/GravacaoDocumento.h"
#include "platform/Barras.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "windows/documentos/FrmStkAva.h"
#include "support/Suites.h"

#include <QApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace tst_frmstkava {

using namespace Movimentos;
using namespace testeeditor;

namespace {

void criaColunas(QSqlDatabase db)
{
    const TipoBD t = Dialecto::tipoDe(db);
    const QList<std::pair<const char*, QString>> colunas = {
        {"xQtd", Dialecto::tipoColunaUtilizador(t, 3, 0)},
        {"xValor", Dialecto::tipoColunaUtilizador(t, 5, 0)},
        {"xEntrega", Dialecto::tipoColunaUtilizador(t, 135, 0)},
        {"xRef", Dialecto::tipoColunaUtilizador(t, 202, 50)},
        {"xNotas", Dialecto::tipoColunaUtilizador(t, 203, 0)},
        {"xFoto", QStringLiteral("BLOB")},
    };
    for (const auto& [nome, tipo] : colunas)
        testsupport::executa(db, Dialecto::sqlAdicionaColuna(t, QStringLiteral("vrelcabstk"), QString::fromLatin1(nome), tipo));
}

// Runs acao while the editor's dialog "Avançadas" is open, from the tool "Especificos".
void comAvancadas(FrmStkMov* f, const std::function<void(FrmStkAva*)>& acao)
{
    bool aberto = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<FrmStkAva*>(QApplication::activeModalWidget());
        QVERIFY(d);
        aberto = true;
        acao(d);
        if (d->isVisible())
            d->reject();
    });
    f->Abar->clica(FrmStkMov::IdEspecificos, QStringLiteral("Especificos"));
    QVERIFY(aberto);
}

template <typename T>
T* campo(FrmStkAva* d, const QString& nome)
{
    auto* w = d->findChild<T*>(nome);
    if (!w)
        qWarning("no control %s", qPrintable(nome));
    return w;
}

QVariantMap gravado(QSqlDatabase db, int chave)
{
    QVariantMap r;
    ResultadoDe<QSqlQuery> q = testsupport::consulta(
        db, QStringLiteral("SELECT xQtd, xValor, xRef FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave});
    if (q && q->next()) {
        r[QStringLiteral("xQtd")] = q->value(0).toInt();
        r[QStringLiteral("xValor")] = q->value(1).toDouble();
        r[QStringLiteral("xRef")] = q->value(2).toString();
    }
    return r;
}

// The editor's save of its user-defined fields, inside the save unit: the header written by the
// test's writer, the values the editor keeps written after it.
Resultado gravaComEditor(QSqlDatabase db, FrmStkMov* f, int chave)
{
    ModBD::DocumentoAGravar doc;
    doc.iTipoDoc = 1;
    doc.dData = QDate(2024, 2, 15);
    doc.vChave = chave;
    doc.sNumero = f->TxtNum->text();
    doc.bLancaCco = false;
    const ValoresUtilizador valores = f->documento().camposUtilizador;
    return ModBD::GravaDocumento(db, doc, [&](QSqlDatabase d, const QVariant& k, const QString&) -> Resultado {
        QSqlQuery q(d);
        if (!Dialecto::corre(q, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = 0 WHERE CHAVE_CABECALHO = ?"), {k}))
            return ModBD::falhaDe(q, d);
        return gravaValoresUtilizador(d, k, valores);
    });
}

} // namespace

class TstFrmStkAva : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // Without "x" columns only the button shows, and nothing is collected.
    void semCampos_data() { testsupport::linhasTiposBD(); }
    void semCampos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        preparaTerceiros(e.bd());
        testsupport::PromptRoteiro prompt;
        FrmStkAva d(e.bd());
        QVERIFY(d.Form_Load());
        QVERIFY(d.campos().isEmpty());
        QVERIFY(d.findChildren<QLabel*>().isEmpty());
        QCOMPARE(d.windowTitle(), QStringLiteral("Avançadas"));
        QCOMPARE(d.cmdSair->text(), QStringLiteral("&Fechar"));
        d.cmdSair->click();
        QVERIFY(d.recolhido());
        QVERIFY(d.valores().isEmpty());
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // A new document: the inputs by kind, their captions and starting values; typed values
    // (a decimal with a full stop) collected by "&Fechar" into the editor's document and shown
    // again at the next opening; Esc collects nothing.
    void novoDocumento_data() { testsupport::linhasTiposBD(); }
    void novoDocumento()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QSqlDatabase db = e.bd();
        preparaTerceiros(db);
        criaColunas(db);
        testsupport::PromptRoteiro prompt;
        std::unique_ptr<FrmStkMov> f(FrmStkMov::abre(novo()));
        QVERIFY(f);
        QVERIFY(f->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("Especificos")));
        comAvancadas(f.get(), [&](FrmStkAva* d) {
            QStringList legendas;
            for (int k = 1; k <= 6; ++k)
                legendas << campo<QLabel>(d, QStringLiteral("LblDesc_%1").arg(k))->text();
            QCOMPARE(legendas, QStringList({"Qtd", "Valor", "Entrega", "Ref", "Notas", "Foto"}));
            auto* qtd = campo<QDoubleSpinBox>(d, QStringLiteral("TxtNumero_1"));
            auto* valor = campo<QDoubleSpinBox>(d, QStringLiteral("TxtNumero_2"));
            auto* entrega = campo<QDateEdit>(d, QStringLiteral("TxtData_1"));
            auto* ref = campo<QLineEdit>(d, QStringLiteral("TxtTexto_1"));
            auto* notas = campo<QPlainTextEdit>(d, QStringLiteral("TxtTexto_2"));
            QVERIFY(qtd && valor && entrega && ref && notas);
            QCOMPARE(d->entrada(5), nullptr);   // the binary column: its caption alone
            QCOMPARE(qtd->decimals(), 0);
            QCOMPARE(qtd->maximum(), 999999999.0);
            QCOMPARE(valor->decimals(), 2);
            QCOMPARE(qtd->value(), 0.0);
            QCOMPARE(valor->value(), 0.0);
            QCOMPARE(entrega->date(), QDate::currentDate());
            QVERIFY(ref->text().isEmpty());
            QCOMPARE(ref->maxLength(), 50);
            QVERIFY(notas->height() > 2 * ref->height());

            qtd->selectAll();
            QTest::keyClicks(qtd, QStringLiteral("3"));
            valor->selectAll();
            QTest::keyClicks(valor, QStringLiteral("12.5"));
            entrega->setDate(QDate(2024, 4, 1));
            QTest::keyClicks(ref, QStringLiteral("d'Ávila"));
            notas->setPlainText(QStringLiteral("linha 1\nlinha 2"));
            d->cmdSair->click();
        });
        const ValoresUtilizador esperados = {
            {QStringLiteral("xQtd"), qint64(3)},
            {QStringLiteral("xValor"), 12.5},
            {QStringLiteral("xEntrega"), QDateTime(QDate(2024, 4, 1), QTime(0, 0))},
            {QStringLiteral("xRef"), QStringLiteral("d'Ávila")},
            {QStringLiteral("xNotas"), QStringLiteral("linha 1\nlinha 2")},
        };
        QCOMPARE(f->documento().camposUtilizador, esperados);
        QVERIFY(f->documento().bAlterado);

        // Shown again as collected; Esc leaves them as they were.
        comAvancadas(f.get(), [&](FrmStkAva* d) {
            QCOMPARE(campo<QDoubleSpinBox>(d, QStringLiteral("TxtNumero_2"))->value(), 12.5);
            QCOMPARE(campo<QLineEdit>(d, QStringLiteral("TxtTexto_1"))->text(), QStringLiteral("d'Ávila"));
            campo<QLineEdit>(d, QStringLiteral("TxtTexto_1"))->setText(QStringLiteral("outra"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(f->documento().camposUtilizador, esperados);
        // Clearing the window forgets them.
        f->BLimpar();
        QVERIFY(f->documento().camposUtilizador.isEmpty());
        f->documento().bAlterado = false;
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // Two editors of two stored documents, open at once: each shows its header's values (Nulls
    // as starting values), collects its own, and each save writes its own into its own header;
    // "&Fechar" without a change writes back what was loaded.
    void doisEditores_data() { testsupport::linhasTiposBD(); }
    void doisEditores()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QSqlDatabase db = e.bd();
        preparaTerceiros(db);
        criaColunas(db);
        cabecalho(db, 1, QStringLiteral("7"));
        cabecalho(db, 2, QStringLiteral("8"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET xQtd = 5, xValor = 1.25, xRef = 'Guardado' "
                                           "WHERE CHAVE_CABECALHO = 2"));
        testsupport::PromptRoteiro prompt;
        std::unique_ptr<FrmStkMov> a(FrmStkMov::abre(abrir(1, QStringLiteral("7"))));
        std::unique_ptr<FrmStkMov> b(FrmStkMov::abre(abrir(2, QStringLiteral("8"))));
        QVERIFY(a && b);

        comAvancadas(a.get(), [&](FrmStkAva* d) {
            QCOMPARE(campo<QDoubleSpinBox>(d, QStringLiteral("TxtNumero_1"))->value(), 0.0);
            QCOMPARE(campo<QDateEdit>(d, QStringLiteral("TxtData_1"))->date(), QDate::currentDate());
            campo<QDoubleSpinBox>(d, QStringLiteral("TxtNumero_1"))->setValue(1);
            campo<QDoubleSpinBox>(d, QStringLiteral("TxtNumero_2"))->setValue(10.5);
            campo<QLineEdit>(d, QStringLiteral("TxtTexto_1"))->setText(QStringLiteral("Editor A"));
            d->cmdSair->click();
        });
        comAvancadas(b.get(), [&](FrmStkAva* d) {
            QCOMPARE(campo<QDoubleSpinBox>(d, QStringLiteral("TxtNumero_1"))->value(), 5.0);
            QCOMPARE(campo<QDoubleSpinBox>(d, QStringLiteral("TxtNumero_2"))->value(), 1.25);
            QCOMPARE(campo<QLineEdit>(d, QStringLiteral("TxtTexto_1"))->text(), QStringLiteral("Guardado"));
            campo<QLineEdit>(d, QStringLiteral("TxtTexto_1"))->setText(QStringLiteral("Editor B"));
            d->cmdSair->click();
        });
        // A saves after B collected, and B after A saved: each writes its own.
        OVINTRA_VERIFICA(gravaComEditor(db, a.get(), 1));
        OVINTRA_VERIFICA(gravaComEditor(db, b.get(), 2));
        QCOMPARE(gravado(db, 1), QVariantMap({{"xQtd", 1}, {"xValor", 10.5}, {"xRef", QStringLiteral("Editor A")}}));
        QCOMPARE(gravado(db, 2), QVariantMap({{"xQtd", 5}, {"xValor", 1.25}, {"xRef", QStringLiteral("Editor B")}}));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = 2")).toString(),
                 QStringLiteral("8"));
        a->documento().bAlterado = false;
        b->documento().bAlterado = false;

        // Closed with "&Fechar" unchanged: what was loaded, written back; not a change.
        std::unique_ptr<FrmStkMov> c(FrmStkMov::abre(abrir(1, QStringLiteral("7"))));
        comAvancadas(c.get(), [&](FrmStkAva* d) { d->cmdSair->click(); });
        QVERIFY(!c->documento().bAlterado);
        QCOMPARE(c->documento().camposUtilizador.size(), 5);
        OVINTRA_VERIFICA(gravaComEditor(db, c.get(), 1));
        QCOMPARE(gravado(db, 1), QVariantMap({{"xQtd", 1}, {"xValor", 10.5}, {"xRef", QStringLiteral("Editor A")}}));
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // Many fields scroll inside the dialog, whose size stays.
    void muitosCampos()
    {
        testsupport::EmpresaTeste e;
        QSqlDatabase db = e.bd();
        for (int i = 1; i <= 20; ++i)
            OVINTRA_EXECUTA(db, Dialecto::sqlAdicionaColuna(TipoBD::SQLite, QStringLiteral("vrelcabstk"),
                                                            QStringLiteral("xCampo%1").arg(i),
                                                            Dialecto::tipoColunaUtilizador(TipoBD::SQLite, 202, 30)));
        FrmStkAva d(db);
        QVERIFY(d.Form_Load());
        d.show();
        QCOMPARE(d.campos().size(), 20);
        QCOMPARE(d.size(), QSize(634, 446));
        QVERIFY(d.PicBox->verticalScrollBar()->maximum() > 0);
    }
};

OVINTRA_SUITE(TstFrmStkAva)

} // namespace tst_frmstkava
#include "tst_frmstkava.moc"
