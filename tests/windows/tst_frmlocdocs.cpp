// The document number search of the issuing window: the documents of the chosen type in the
// range ending at the working date, its length kept in "DiasDif"; the order of each heading
// (numbers as text); a type barred to the user lists nothing; the chosen number goes into the
// field that asked, of the issuing window instance that asked. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "data/PesquisaTeste.h"
#include "platform/Registo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "support/PromptRoteiro.h"
#include "windows/AlvosTeste.h"
#include "windows/dialogos/FrmLocDocs.h"
#include "support/Suites.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmlocdocs {

using namespace testepesquisa;
using testealvos::AlvoFalso;

namespace {

QStringList numeros(Grelhas::ModeloConsulta* m)
{
    QStringList r;
    const int c = m->indiceColuna(QStringLiteral("NRDOC_S"));
    for (int l = 0; l < m->rowCount(); ++l)
        r << m->valor(l, c).toString();
    return r;
}

// The issuing window: its type list on the type given, and its two number fields.
std::unique_ptr<AlvoFalso> emissao(int tipoDoc)
{
    auto a = std::make_unique<AlvoFalso>(QStringLiteral("frmEmiteDocs"),
                                         QStringList{QStringLiteral("CmbTipDoc"), QStringLiteral("TxtPDoc"),
                                                     QStringLiteral("TxtUDoc")});
    auto* c = a->findChild<QComboBox*>(QStringLiteral("CmbTipDoc"));
    c->setCurrentIndex(c->findData(tipoDoc));
    return a;
}

void clicaCabecalho(FrmLocDocs& f, int coluna)
{
    QHeaderView* h = f.grelha()->tabela()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(coluna) + 5, 5));
}

void guardaDias(const QString& texto)
{
    Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("DiasDif"), texto);
}

} // namespace

class TstFrmLocDocs : public QObject {
    Q_OBJECT

    QTemporaryDir m_definicoes;
    Empresas m_empresas;
    testsupport::PromptRoteiro m_prompt;

private slots:
    void initTestCase()
    {
        // The machine-wide settings of this run in a folder of its own.
        QVERIFY(m_definicoes.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_definicoes.path());
    }
    void cleanupTestCase() { m_empresas.fecha(); }
    void cleanup() { QVERIFY2(m_prompt.mostrados().isEmpty(), qPrintable(m_prompt.textos().join('\n'))); }

    // The range's length: the leading number of "DiasDif", 7 when that is 0.
    void diasDoIntervalo_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<int>("dias");
        QTest::newRow("sem valor") << QString() << 7;
        QTest::newRow("vazio") << QStringLiteral("") << 7;
        QTest::newRow("zero") << QStringLiteral("0") << 7;
        QTest::newRow("texto") << QStringLiteral("abc") << 7;
        QTest::newRow("trinta") << QStringLiteral("30") << 30;
        QTest::newRow("numero e texto") << QStringLiteral("12 dias") << 12;
        QTest::newRow("negativo") << QStringLiteral("-2") << -2;
    }
    void diasDoIntervalo()
    {
        QFETCH(QString, guardado);
        QFETCH(int, dias);
        if (guardado.isNull())
            Registo::apagar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("DiasDif"));
        else
            guardaDias(guardado);
        QCOMPARE(FrmLocDocs::diasDoIntervalo(), dias);
    }

    // The list of the type and range, each heading's order, and the choice written into the
    // field that asked, in the instance that asked.
    void listaEscolha_data() { testsupport::linhasTiposBD(); }
    void listaEscolha()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        auto outra = emissao(kTipoPermitido);
        auto emite = emissao(kTipoPermitido);
        for (int campo : {1, 2}) {
            Registo::apagar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("DiasDif"));
            FrmLocDocs f(e.db);
            f.Carrega({emite.get(), qint16(campo)});
            f.show();
            QCOMPARE(f.windowTitle(), QStringLiteral("Localizar..."));
            QCOMPARE(f.aData()->date(), dataTrabalho());
            QCOMPARE(f.daData()->date(), dataTrabalho().addDays(-7));
            QCOMPARE(f.modelo()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Número"));
            // By date: 3, 1 and 0 days old; the 30 days old one is out of the range.
            QCOMPARE(numeros(f.modelo()), (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("8")}));
            clicaCabecalho(f, 1);
            QCOMPARE(numeros(f.modelo()), (QStringList{QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("9")}));
            // "Chave" reads the list again in the order it had.
            clicaCabecalho(f, 8);
            QCOMPARE(numeros(f.modelo()), (QStringList{QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("9")}));
            clicaCabecalho(f, 4);
            QCOMPARE(numeros(f.modelo()), (QStringList{QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("10")}));
            // Widening the range lists again.
            f.daData()->setDate(dataTrabalho().addDays(-30));
            QCOMPARE(numeros(f.modelo()),
                     (QStringList{QStringLiteral("11"), QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("8")}));
            // A double click on the second row chooses it.
            QTableView* t = f.grelha()->tabela();
            const QRect r = t->visualRect(t->model()->index(1, 1));
            QTest::mousePress(t->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
            QVERIFY(!f.isVisible());
        }
        QCOMPARE(emite->texto(QStringLiteral("TxtPDoc")), QStringLiteral("10"));
        QCOMPARE(emite->texto(QStringLiteral("TxtUDoc")), QStringLiteral("10"));
        QVERIFY(outra->escritas.isEmpty());
        // The 30 days were kept.
        QCOMPARE(FrmLocDocs::diasDoIntervalo(), 30);
    }

    // A barred type lists nothing; Enter on the empty list closes and writes nothing; a from
    // date after the to date is kept as a negative length.
    void tipoBarradoEIntervaloInvertido_data() { testsupport::linhasTiposBD(); }
    void tipoBarradoEIntervaloInvertido()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        guardaDias(QStringLiteral("365"));
        auto emite = emissao(kTipoBarrado);
        {
            FrmLocDocs f(e.db);
            f.Carrega({emite.get(), 1});
            f.show();
            QCOMPARE(f.modelo()->rowCount(), 0);
            f.daData()->setDate(dataTrabalho().addDays(2));
            QTest::keyClick(f.grelha()->tabela(), Qt::Key_Return);
            QVERIFY(!f.isVisible());
        }
        QVERIFY(emite->escritas.isEmpty());
        QCOMPARE(FrmLocDocs::diasDoIntervalo(), -2);
        // The next opening uses it as it is: nothing in the range.
        auto permitido = emissao(kTipoPermitido);
        FrmLocDocs f(e.db);
        f.Carrega({permitido.get(), 2});
        QCOMPARE(f.daData()->date(), dataTrabalho().addDays(2));
        QCOMPARE(f.modelo()->rowCount(), 0);
    }

    // An issuing window with no type chosen: an empty list.
    void semTipo()
    {
        for (const QString& tipo : testsupport::tiposBD()) {
            Empresa& e = m_empresas.de(tipo);
            auto emite = emissao(0);
            auto* c = emite->findChild<QComboBox*>(QStringLiteral("CmbTipDoc"));
            c->setCurrentIndex(-1);
            FrmLocDocs f(e.db);
            f.Carrega({emite.get(), 1});
            QCOMPARE(f.modelo()->rowCount(), 0);
        }
    }
};

OVINTRA_SUITE(TstFrmLocDocs)

} // namespace tst_frmlocdocs
#include "tst_frmlocdocs.moc"
