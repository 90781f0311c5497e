// The script object that layouts call as "VBCode".
#include "data/documentos/CMod.h"
#include "platform/relatorios/LayoutXml.h"
#include "platform/relatorios/MotorRelatorio.h"
#include "platform/relatorios/Documento.h"
#include "base/ModMain.h"
#include "support/Suites.h"

#include <QDate>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

namespace tst_cmod {

using ModMain::ctx;

// The values the working context holds now, as a window hands them in.
Movimentos::ValoresLayout doContexto()
{
    // Reads the working context at the moment of the call, so a test that changes ctx() has to do
    // so before calling this, as cheques() does.
    return Movimentos::valoresLayoutDe(ctx());
}

// The tests fill the working context, take a ValoresLayout from it, give that to a CMod with
// defineValores, and then ask for fields by key through Campo, CampoC, CampoX and CampoOL. The
// last test makes the same calls indirectly, from a layout run by the report engine.
class TstCMod : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so the rows of
    // campo() all start from the same context.
    void init()
    {
        // Comes first so that nothing set by an earlier test, such as the cheques, stays behind in
        // the shared context.
        ModMain::reiniciaContexto();
        auto& c = ctx();
        // Indexed directly by iVia, counting from 0: iVia 2 gives "Duplicado". There are six
        // entries, so 5 is the last valid index; the blank at index 4 is an entry like the others.
        c.sVias = {QStringLiteral("zero"), QStringLiteral("Original"), QStringLiteral("Duplicado"),
                   QStringLiteral("Triplicado"), QString(), QStringLiteral("Quinta")};
        // The number in the key is the index, so OBSERVACOES1 reads entry 1 and entry 0 is left
        // blank.
        c.sObservacoes = {QString(), QStringLiteral("Obs um"), QStringLiteral("Obs dois"), QStringLiteral("Obs três")};
        c.sEmpNome = QStringLiteral("Sá & Filhos, Lda");
        c.sEmpEnd1 = QStringLiteral("Rua 1");
        c.sEmpEnd2 = QStringLiteral("Rua 2");
        c.sEmpEnd3 = QStringLiteral("4000 Porto");
        c.sEmpContrib = QStringLiteral("501234567");
        c.sEmpConserv = QStringLiteral("Porto");
        c.lEmpConservN = 987;
        c.sEmpActP = QStringLiteral("Comércio");
        c.dblEmpCapSoc = 1234567.5;
        c.sEmpTelef1 = QStringLiteral("221");
        c.sEmpTelef2 = QStringLiteral("222");
        c.sEmpMovel = QStringLiteral("911");
        c.sEmpFax = QStringLiteral("229");
        c.sEmpEmail = QStringLiteral("geral@sa.pt");
        c.sExtenso = QStringLiteral("Cem euros");
        c.iVia = 2;
    }

    void campo_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("vias") << "VIAS" << "Duplicado";
        // Keys match without regard to letter case; this row and the next ask for the same field
        // as "VIAS".
        QTest::newRow("vias minúsculas") << "vias" << "Duplicado";
        QTest::newRow("vias misto") << "Vias" << "Duplicado";
        QTest::newRow("obs1") << "OBSERVACOES1" << "Obs um";
        QTest::newRow("obs3") << "observacoes3" << QString::fromUtf8("Obs três");
        QTest::newRow("nome") << "EMPRESANOME" << QString::fromUtf8("Sá & Filhos, Lda");
        QTest::newRow("end1") << "EMPRESAENDERECO1" << "Rua 1";
        QTest::newRow("end2") << "EMPRESAENDERECO2" << "Rua 2";
        QTest::newRow("end3") << "EMPRESAENDERECO3" << "4000 Porto";
        QTest::newRow("contrib") << "EMPRESACONTRIBUINTE" << "501234567";
        QTest::newRow("conserv") << "EMPRESACONSERVATORIA" << "Porto";
        // The registry number comes out as plain digits, unlike the share capital below, which is
        // formatted as an amount.
        QTest::newRow("nconserv") << "EMPRESANCONSERVATORIA" << "987";
        QTest::newRow("actividade") << "EMPRESAACTIVIDADE" << QString::fromUtf8("Comércio");
        // The amount 1234567.5 is written with two decimals, a decimal comma and no-break spaces
        // (U+00A0) between the thousands. An ordinary space in the expected text would make the
        // comparison fail.
        QTest::newRow("capital") << "EMPRESACAPITALSOCIAL" << "1\u00a0234\u00a0567,50";
        QTest::newRow("telef1") << "EMPRESATELEFONE1" << "221";
        QTest::newRow("telef2") << "EMPRESATELEFONE2" << "222";
        QTest::newRow("fax") << "EMPRESAFAX" << "229";
        QTest::newRow("email") << "EMPRESAEMAIL" << "geral@sa.pt";
        QTest::newRow("movel") << "EMPRESATELEMOVEL" << "911";
        QTest::newRow("extenso") << "EXTENSO" << "Cem euros";
        // An unknown key gives empty text, not an error. The empty expected value also turns off
        // the second check in campo(), since an object without values would give the same answer.
        QTest::newRow("desconhecida") << "NADA" << "";
    }
    void campo()
    {
        QFETCH(QString, chave);
        QFETCH(QString, esperado);
        Movimentos::CMod m;
        m.defineValores(doContexto());
        QCOMPARE(m.Campo(chave).toString(), esperado);
        // An object given no values never answers from the working context.
        QVERIFY(esperado.isEmpty() || Movimentos::CMod().Campo(chave).toString() != esperado);
    }

    void campoViaForaDosLimites()
    {
        // A local set of values, changed step by step and handed over again with defineValores
        // before each check; the context itself is not touched.
        Movimentos::ValoresLayout v = doContexto();
        Movimentos::CMod m;
        // One past the end of the six entries in sVias: the answer is empty text, not a failure.
        v.iVia = 6;
        m.defineValores(v);
        QCOMPARE(m.Campo(QStringLiteral("VIAS")).toString(), QString());
        v.iVia = -1;
        m.defineValores(v);
        QCOMPARE(m.Campo(QStringLiteral("VIAS")).toString(), QString());
        // Zero is a valid index and gives the first entry; it does not mean "no copy chosen".
        v.iVia = 0;
        m.defineValores(v);
        QCOMPARE(m.Campo(QStringLiteral("VIAS")).toString(), QStringLiteral("zero"));
        // A capital of zero still prints as an amount and is not left blank.
        v.dblEmpCapSoc = 0;
        m.defineValores(v);
        QCOMPARE(m.Campo(QStringLiteral("EMPRESACAPITALSOCIAL")).toString(), QStringLiteral("0,00"));
    }

    // CampoC keeps a position between calls, so the order of the lines below matters. NCHEQUE
    // moves to record 1, the other fields read the current record, and EXTENSOCHEQUE moves on to
    // the next one after giving its text.
    void cheques()
    {
        auto& c = ctx();
        // Number of the first cheque. The number reported is this plus the position minus one:
        // record 1 gives 2 and record 2 gives 3.
        c.iChequeInicial = 2;
        c.tCheques[1] = {10.5, QStringLiteral("Porto"), QDate(2026, 3, 7), QStringLiteral("Ana"), QStringLiteral("Dez")};
        c.tCheques[2] = {20, QStringLiteral("Braga"), QDate(2026, 11, 25), QStringLiteral("Rui"), QStringLiteral("Vinte")};
        Movimentos::CMod m;
        m.defineValores(doContexto());
        // Before NCHEQUE the fields read record 0, which is empty.
        QCOMPARE(m.CampoC(QStringLiteral("ORDEMCHEQUE"), {}).toString(), QString());
        QCOMPARE(m.CampoC(QStringLiteral("NCHEQUE"), {}).toInt(), 2);
        // NCHEQUES reports the current number without moving, so the fields that follow still read
        // Ana's cheque.
        QCOMPARE(m.CampoC(QStringLiteral("ncheques"), {}).toInt(), 2);
        QCOMPARE(m.CampoC(QStringLiteral("VALORCHEQUE"), {}).toDouble(), 10.5);
        QCOMPARE(m.CampoC(QStringLiteral("LOCALCHEQUE"), {}).toString(), QStringLiteral("Porto"));
        // Dates come out as year, month and day without separators, padded with zeros: 7 March
        // 2026 is 20260307.
        QCOMPARE(m.CampoC(QStringLiteral("DATACHEQUE"), {}).toString(), QStringLiteral("20260307"));
        QCOMPARE(m.CampoC(QStringLiteral("ORDEMCHEQUE"), {}).toString(), QStringLiteral("Ana"));
        // Must be the last field read from this record, because the call advances the position;
        // the next NCHEQUES therefore gives 3.
        QCOMPARE(m.CampoC(QStringLiteral("EXTENSOCHEQUE"), {}).toString(), QStringLiteral("Dez"));
        QCOMPARE(m.CampoC(QStringLiteral("NCHEQUES"), {}).toInt(), 3);
        QCOMPARE(m.CampoC(QStringLiteral("ORDEMCHEQUE"), {}).toString(), QStringLiteral("Rui"));
        QCOMPARE(m.CampoC(QStringLiteral("DATACHEQUE"), {}).toString(), QStringLiteral("20261125"));
        QCOMPARE(m.CampoC(QStringLiteral("OUTRA"), {}).toString(), QString());
        // NCHEQUE again restarts at record 1.
        QCOMPARE(m.CampoC(QStringLiteral("NCHEQUE"), {}).toInt(), 2);
        QCOMPARE(m.CampoC(QStringLiteral("ORDEMCHEQUE"), {}).toString(), QStringLiteral("Ana"));
        // Past the last record the layout's call fails.
        for (int i = 0; i < 3; ++i)
            m.CampoC(QStringLiteral("EXTENSOCHEQUE"), {});
        // The position was 1 after the restart, and three EXTENSOCHEQUE calls take it to 4. The
        // third call still read record 3 without failing; reading at 4 throws.
        QCOMPARE(m.iChequeActual(), qint16(4));
        QVERIFY_THROWS_EXCEPTION(Relatorios::ErroRelatorio, m.CampoC(QStringLiteral("VALORCHEQUE"), {}));
    }

    void terceiroEFiltros()
    {
        Relatorios::Linha t;
        t.define(QStringLiteral("CODTER"), 42);
        t.define(QStringLiteral("NOMETER"), QStringLiteral("Cliente Um"));
        t.define(QStringLiteral("MORADA1TER"), QStringLiteral("Rua A"));
        t.define(QStringLiteral("MORADA2TER"), QStringLiteral("Rua B"));
        t.define(QStringLiteral("MORADA3TER"), QStringLiteral("Rua C"));
        // The filters are given by position and answer, in this order, to WHERETER, WHEREART,
        // ORDER and LIMITES.
        Movimentos::CMod m(t, Movimentos::FiltrosListagem{QStringLiteral("CODTER > 1"), QString(), QStringLiteral("NOMETER"), QStringLiteral("2026")});
        QCOMPARE(m.CampoX(QStringLiteral("numero")).toInt(), 42);
        QCOMPARE(m.CampoX(QStringLiteral("NOME")).toString(), QStringLiteral("Cliente Um"));
        QCOMPARE(m.CampoX(QStringLiteral("Mor1")).toString(), QStringLiteral("Rua A"));
        QCOMPARE(m.CampoX(QStringLiteral("MOR2")).toString(), QStringLiteral("Rua B"));
        QCOMPARE(m.CampoX(QStringLiteral("MOR3")).toString(), QStringLiteral("Rua C"));
        // An unknown key gives an invalid QVariant here, which differs from the empty text of a
        // known filter left blank, such as WHEREART below.
        QVERIFY(!m.CampoX(QStringLiteral("OUTRA")).isValid());
        QCOMPARE(m.CampoOL(QStringLiteral("wheretER")).toString(), QStringLiteral("CODTER > 1"));
        QCOMPARE(m.CampoOL(QStringLiteral("WHEREART")).toString(), QString());
        QCOMPARE(m.CampoOL(QStringLiteral("ORDER")).toString(), QStringLiteral("NOMETER"));
        QCOMPARE(m.CampoOL(QStringLiteral("LIMITES")).toString(), QStringLiteral("2026"));
        QVERIFY(!m.CampoOL(QStringLiteral("OUTRA")).isValid());

        Movimentos::CMod semTerceiro;
        // Without a third party an unknown key still gives an invalid value; it is a known key, as
        // on the next line, that throws.
        QVERIFY(!semTerceiro.CampoX(QStringLiteral("OUTRA")).isValid());
        QVERIFY_THROWS_EXCEPTION(Relatorios::ErroRelatorio, semTerceiro.CampoX(QStringLiteral("NOME")));
        QCOMPARE(semTerceiro.CampoOL(QStringLiteral("ORDER")).toString(), QString());
    }

    // A layout's field reaches the object through the engine, and a failing call stops the run
    // with its message instead of printing a page without it.
    void noMotor()
    {
        // In each field, "script" names the method to call and "chave" the key passed to it, so
        // this layout goes through both Campo and CampoX.
        const QByteArray xml = R"(<?xml version="1.0"?>
<relatorio nome="T">
  <seccao tipo="Detalhe" altura="300">
    <campo nome="FVia" script="Campo" chave="vias" x="0" y="0" largura="3000" altura="300"/>
    <campo nome="FNome" script="CampoX" chave="NOME" x="3000" y="0" largura="3000" altura="300"/>
  </seccao>
</relatorio>)";
        auto r = Relatorios::LayoutXml::leTexto(xml);
        QVERIFY(r);
        Relatorios::Linha t;
        t.define(QStringLiteral("NOMETER"), QStringLiteral("Cliente Um"));
        Movimentos::CMod m(t);
        m.defineValores(doContexto());
        Relatorios::MotorRelatorio motor(*r);
        // The engine is given the object's address, so m has to outlive the run.
        motor.defineScript(&m);
        // A single row, so that the detail section is printed once; its content is not used by the
        // layout.
        Relatorios::FonteLinhas fonte({QVariantMap{{QStringLiteral("X"), 1}}});
        auto doc = motor.executa(fonte);
        QVERIFY2(doc, qPrintable(motor.erro()));
        QStringList textos;
        for (const auto& c : doc->pagina(0).comandos)
            textos << doc->textoFinal(c);
        QVERIFY(textos.contains(QStringLiteral("Duplicado")));
        QVERIFY(textos.contains(QStringLiteral("Cliente Um")));

        Movimentos::CMod semTerceiro;
        Relatorios::MotorRelatorio motor2(*r);
        motor2.defineScript(&semTerceiro);
        Relatorios::FonteLinhas fonte2({QVariantMap{{QStringLiteral("X"), 1}}});
        QVERIFY(!motor2.executa(fonte2));
        // This object was given no values either, so the message is checked to show that the run
        // stopped at CampoX for lack of a third party.
        QVERIFY(motor2.erro().contains(QStringLiteral("terceiro")));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstCMod)

} // namespace tst_cmod
#include "tst_cmod.moc"
