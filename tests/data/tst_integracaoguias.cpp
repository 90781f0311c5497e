// The integration of delivery notes: the totals of a final document, the candidates and the
// number each party's document would get, the checks before a run and their messages, and the
// run in its three modes (lines, columns, links, totals and posting of each party's document),
// a receipt-kind final, re-pricing, the notes left out, and a party whose document fails rolled
// back alone. On SQLite and MariaDB, with numeric and GUID keys. OVINTRA_USES_MARIADB
#include "GuiasTeste.h"

#include "data/ConsultaGrelha.h"
#include "data/Numeracao.h"
#include "data/documentos/IntegracaoGuias.h"
#include "data/terceiros/CondicoesTerceiro.h"
#include "data/saft/ExportacaoSaft.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/EsquemaSaft.h"
#include "support/Ficheiros.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlQuery>
#include <QTemporaryDir>

// QTest::addColumn and QFETCH carry each value in a QVariant, so the list type has to be known to
// the meta-type system. The macro must stand at global scope, outside the test's namespaces, and
// before the first use in totais_data.
Q_DECLARE_METATYPE(QList<IntegracaoGuias::LinhaValores>)

namespace tst_integracaoguias {

using namespace IntegracaoGuias;
using namespace testeguias;

namespace {

// Two rows for each database kind, one with numeric keys and one with GUID keys, so "sqlite" gives
// "sqlite" and "sqlite/guid". The column names must match the QFETCH names in the tests that call
// this from their _data slot.
void linhasTiposGuid()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    for (const QString& t : testsupport::tiposBD()) {
        QTest::newRow(qPrintable(t)) << t << false;
        QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true;
    }
}

// A final document as stored: its header's figures and its lines, in line order.
struct Final {
    // Kept as a QVariant because the key is a number or a GUID text depending on the company; it
    // is bound as it came when the lines are read.
    QVariant chave;
    QString numero;
    QVariant condPag;
    double desc1 = 0, desc2 = 0;
    // The header's money columns as stored. They are compared with figures worked out by hand, so
    // nothing here is recalculated from the lines.
    double iliq = 0, totinc = 0, totiva = 0, dscfin = 0, liquido = 0;
    double base1 = 0, taxa1 = 0, base2 = 0, taxa2 = 0;
    // One text per line lets a whole document be compared as a QStringList, and a failure shows
    // the line that differs. linha() builds the expected texts and must keep the same field order.
    QStringList linhas;   // "artigo|designação|quantidade|preço|iva|docpago|docpagonum|docpagovp" (Null: 0)
};

// Two fixed decimals, so 10 becomes "10.00" and 28.84 stays "28.84". Both the read and the
// expected lines pass through here, which keeps binary noise of the doubles out of the text
// comparisons.
QString texto(double d)
{
    return QString::number(d, 'f', 2);
}

// The final document of a party, by type.
std::optional<Final> finalDe(QSqlDatabase db, int tipoFinal, qint32 terceiro)
{
    // The tests expect at most one document of a type for each party; there is no ORDER BY, so
    // with several the first row the database returns would be taken.
    ResultadoDe<QSqlQuery> q = testsupport::consulta(
        db,
        QStringLiteral("SELECT CHAVE_CABECALHO, NRDOC_S, CONDPAG_S, DESC1_S, DESC2_S, ILIQ_TD, TOTINC_TD, TOTIVA_TD, "
                       "DSCFIN_TD, LIQU_TD, TBINC_TD_1, TBTAX_TD_1, TBINC_TD_2, TBTAX_TD_2 FROM vrelcabstk "
                       "WHERE TIPO_DOC_S = ? AND NRCLI_S = ?"),
        {tipoFinal, terceiro});
    // An absent document and a failed query both give nullopt. Tests use that to assert that a
    // party got no document, and check the optional before they read its fields in the other
    // cases.
    if (!q || !q->next())
        return std::nullopt;
    // The positions below follow the column order of the SELECT; a column inserted in the middle
    // shifts every index after it.
    Final f;
    f.chave = q->value(0);
    f.numero = q->value(1).toString();
    f.condPag = q->value(2);
    f.desc1 = q->value(3).toDouble();
    f.desc2 = q->value(4).toDouble();
    f.iliq = q->value(5).toDouble();
    f.totinc = q->value(6).toDouble();
    f.totiva = q->value(7).toDouble();
    f.dscfin = q->value(8).toDouble();
    f.liquido = q->value(9).toDouble();
    f.base1 = q->value(10).toDouble();
    f.taxa1 = q->value(11).toDouble();
    f.base2 = q->value(12).toDouble();
    f.taxa2 = q->value(13).toDouble();
    // The lines are found by the header's key, not by type and number, so this also proves that
    // the key written to the lines is the header's own, numeric or GUID.
    ResultadoDe<QSqlQuery> l = testsupport::consulta(
        db,
        QStringLiteral("SELECT CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, PRECO_LS, IVA_LS, DOCPAGO_LS, DOCPAGONUM_LS, "
                       "DOCPAGOVP_LS, CAB_LINHA, LINHA_DOC_LS, NRDOC_LS, NRCLI_LS FROM vrellinstk WHERE CAB_NUMERO = ? "
                       "ORDER BY CAB_LINHA"),
        {f.chave});
    if (!l)
        return std::nullopt;
    // Line numbers must run 1, 2, 3 without gaps in both numbering columns, and each line must
    // repeat the document's number and party. A line that breaks this adds an extra text to the
    // list, so the later comparison with the expected lines fails and names the line, without this
    // helper having to assert anything.
    int n = 0;
    while (l->next()) {
        ++n;
        if (l->value(8).toInt() != n || l->value(9).toInt() != n || l->value(10).toString() != f.numero
            || l->value(11).toInt() != terceiro)
            f.linhas << QStringLiteral("linha %1 fora do documento").arg(n);
        // A null settled type is written as "0", the same as linha()'s default, so a line that
        // stores null and one that stores 0 compare equal.
        f.linhas << QStringList{l->value(0).toString(),   l->value(1).toString(),         texto(l->value(2).toDouble()),
                                texto(l->value(3).toDouble()), texto(l->value(4).toDouble()),
                                l->value(5).isNull() ? QStringLiteral("0") : l->value(5).toString(),
                                l->value(6).toString(),   texto(l->value(7).toDouble())}
                        .join(QLatin1Char('|'));
    }
    return f;
}

// Builds an expected line in the format finalDe gives. For example linha("A1", "Parafuso", 2, 10,
// 23) is "A1|Parafuso|2.00|10.00|23.00|0||0.00": the defaults stand for a line that refers to no
// other document.
QString linha(const QString& art, const QString& desig, double qtd, double preco, double iva,
              const QString& docPago = QStringLiteral("0"), const QString& num = QString(), double vp = 0)
{
    return QStringList{art, desig, texto(qtd), texto(preco), texto(iva), docPago, num, texto(vp)}.join(QLatin1Char('|'));
}

// The heading of a note in format 1.
QString cabecalhoNota(const testsupport::DocumentoTeste& n)
{
    // The heading has no article and zero quantity, price and rate, so it adds nothing to the
    // totals. It still names the note twice: in the description, after the date and the fixed
    // text, and in the settled type and number columns.
    return linha(QString(), n.data.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char(' ') + kTextoGuia + QLatin1Char(' ')
                                + n.numeroGuardado,
                 0, 0, 0, QString::number(kGuia), n.numeroGuardado);
}

int ligacoes(QSqlDatabase db, const QString& numeroFinal)
{
    // Counts the link rows from notes to one final number. Two notes merged in one document give
    // 2, so the count shows both that every note was linked and that none was linked twice.
    return testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE TIPODOC_ORG1 = ? AND NRDOC_DES2 = ?"),
                              {kGuia, numeroFinal});
}

// The run's result rows, told through the callbacks.
struct Registo {
    // One entry for each note told by the run, not one for each document: two notes merged into
    // the same final give two entries with the same number.
    QStringList resultados;   // "número|código|valor"
    QStringList registo;
    QList<Prompt::Mensagem> perguntas;
    // Starts at -1 so that a run that announces zero notes can be told from one that never called
    // inicio; the second run in corrida relies on it.
    int total = -1, feitos = 0;
    // The answer given to every question the run puts. It is true by default, so a failed party
    // does not stop the others.
    bool continua = true;

    // The callbacks capture this, so the Registo must stay alive and in place until the run ends.
    // No aviso callback is set here; a test that needs the warnings adds its own to the returned
    // object.
    Chamadas chamadas()
    {
        Chamadas c;
        c.inicio = [this](int n) { total = n; };
        c.progresso = [this](int n) { feitos = n; };
        c.resultado = [this](const LinhaResultado& r) {
            resultados << QStringLiteral("%1|%2|%3").arg(r.sNumero).arg(r.lCodTer).arg(texto(r.vValor.toDouble()));
        };
        // The question is kept before it is answered, so its text and title can be checked after
        // the run.
        c.continua = [this](const Prompt::Mensagem& m) {
            perguntas << m;
            return continua;
        };
        c.registo = [this](const QString& l) { registo << l; };
        return c;
    }
};

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row. The
// database tests open a company of their own in each row, so no row depends on documents left by
// another; totais works on values alone.
class TstIntegracaoGuias : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every row, also after a failed one, so the shared connections of
    // one row are not carried into the next, which may use another database kind.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A final document's figures from its lines: the detailed mode's worked case (one base of
    // 100 at 23 %, the party's discounts 10 and 5), the same without discounts (the other
    // modes), a line's rounding (2.5 x 3 less 10 % and 10 %) with 2 and with 0 decimals, empty
    // lines, two rates in their slots, and a tenth rate that the document cannot hold.
    void totais_data()
    {
        // The values of a line are given in the order quantity, price, two discounts in percent
        // and VAT rate; the rows below leave the last value at 0.
        QTest::addColumn<QList<LinhaValores>>("linhas");
        QTest::addColumn<double>("desc1");
        QTest::addColumn<double>("desc2");
        QTest::addColumn<int>("casas");
        // ILIQ, DSCLIN, DSCFIN, TOTINC, TOTIVA, LIQU
        QTest::addColumn<QList<double>>("figuras");
        QTest::addColumn<bool>("excede");
        using L = QList<LinhaValores>;
        // 100 less 10 % is 90, less 5 % is 85.5: the second discount applies to what the first
        // leaves, so the global discount is 14.5 and not 15. VAT is 19.665, rounded to 19.67.
        QTest::newRow("descontos do terceiro") << L{{1, 100, 0, 0, 23, 0}} << 10.0 << 5.0 << 2
                                               << QList<double>{100, 0, 14.5, 85.5, 19.67, 105.17} << false;
        QTest::newRow("sem descontos") << L{{1, 100, 0, 0, 23, 0}} << 0.0 << 0.0 << 2
                                       << QList<double>{100, 0, 0, 100, 23, 123} << false;
        // The gross is 7.5 and the two discounts leave 6.075, so the discount is 1.425, rounded to
        // 1.43. The base is then 7.5 - 1.43 = 6.07, not 6.08: it follows from the rounded
        // discount. VAT is 1.3961, rounded to 1.40.
        QTest::newRow("arredondamento 2 casas") << L{{3, 2.5, 10, 10, 23, 0}} << 0.0 << 0.0 << 2
                                                << QList<double>{7.5, 1.43, 0, 6.07, 1.4, 7.47} << false;
        // With no decimals the gross goes to 8 first, and the discount follows from that 8. Taken
        // from the unrounded 7.5 it would be 1.425 and round to 1, giving a base of 7 instead of
        // 6. VAT of 1.38 goes to 1.
        QTest::newRow("arredondamento 0 casas") << L{{3, 2.5, 10, 10, 23, 0}} << 0.0 << 0.0 << 0
                                                << QList<double>{8, 2, 0, 6, 1, 7} << false;
        // A line with a price but no quantity, and a line with nothing at all, must leave every
        // figure at zero even when the party has discounts.
        QTest::newRow("linhas vazias") << L{{0, 0, 0, 0, 0, 0}, {0, 5, 0, 0, 23, 0}} << 10.0 << 5.0 << 2
                                       << QList<double>{0, 0, 0, 0, 0, 0} << false;
        // The two lines at 23 % are not adjacent, yet they must share one base: 30 + 10 = 40 gives
        // 9.20, and 12 at 6 % gives 0.72, together 9.92.
        QTest::newRow("duas taxas") << L{{1, 30, 0, 0, 23, 0}, {1, 12, 0, 0, 6, 0}, {1, 10, 0, 0, 23, 0}} << 0.0 << 0.0
                                    << 2 << QList<double>{52, 0, 0, 52, 9.92, 61.92} << false;
        // Ten lines of 1 at the rates 1 to 10 %. The tax is 0.01 + 0.02 up to 0.10, that is 0.55,
        // so the overall totals still include the tenth rate although it has no slot;
        // excedeEscaloes is what tells the caller.
        L dez;
        for (int i = 1; i <= 10; ++i)
            dez << LinhaValores{1, 1, 0, 0, double(i), 0};
        QTest::newRow("décima taxa") << dez << 0.0 << 0.0 << 2 << QList<double>{10, 0, 0, 10, 0.55, 10.55} << true;
    }
    void totais()
    {
        QFETCH(QList<LinhaValores>, linhas);
        QFETCH(double, desc1);
        QFETCH(double, desc2);
        QFETCH(int, casas);
        QFETCH(QList<double>, figuras);
        QFETCH(bool, excede);
        // The namespace has to be written out because this slot is also called totais and would
        // hide the function. The function takes a std::vector, while the data column holds a
        // QList.
        const Movimentos::TotaisDocumento t = IntegracaoGuias::totais(std::vector<LinhaValores>(linhas.begin(), linhas.end()), desc1, desc2, casas);
        const QList<double> obtidas{t.dblTotalMercadoria, t.dblDescontoLinhas, t.dblDescontoGlobal,
                                    t.dblTotalIncidencia, t.dblTotalIVA, t.dblTotalDocumento};
        // The lists are compared element by element, so the figures must come out already rounded
        // to the decimals asked for.
        QCOMPARE(obtidas, figuras);
        QCOMPARE(t.excedeEscaloes(), excede);
        // Slots are filled in the order in which the rates first appear, not sorted: 23 % comes
        // first because the first line has it. Each slot holds rate, base and tax.
        if (QTest::currentDataTag() == QLatin1String("duas taxas")) {
            QCOMPARE(t.escaloes[0], (Movimentos::EscalaoIva{23, 40, 9.2}));
            QCOMPARE(t.escaloes[1], (Movimentos::EscalaoIva{6, 12, 0.72}));
        }
    }

    // The candidates are the run's own notes (the cancelled, the closed and the linked one are
    // not listed), by party and date; the parties' numbers follow the type's proposal, one
    // higher per party, with the series text.
    void candidatosPrevisao_data() { linhasTiposGuid(); }
    void candidatosPrevisao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, guid, g));

        // candidatos gives only the statement, its values and the key; the rows are read here
        // through the grid's source, so the query is tested in the way a grid pages it, including
        // the key it needs.
        const Lista l = candidatos(escolhas(Modo::Detalhada));
        ModBD::FonteConsulta fonte(db, l.comando.sql, l.comando.valores);
        fonte.defineChave(l.chave);
        const Grelhas::Bloco b = fonte.bloco(0, 100, {}, {});
        QVERIFY2(b.ok(), qPrintable(b.erro));
        // The proposal is the number the next final document would take. The candidates carry only
        // an offset from it, and numeroPrevisto turns the two into the number shown.
        const ResultadoDe<Previsao> p = previsao(db, kFactura, kDataInt);
        OVINTRA_VERIFICA(p);
        QVERIFY(p->sNumero.endsWith(QStringLiteral("/F")));
        QCOMPARE(p->sSerie, QStringLiteral("/F"));

        QStringList obtidos;
        for (const QVariantList& r : b.linhas)
            obtidos << r.at(CandNumero).toString() + QLatin1Char('>') + numeroPrevisto(*p, r.at(CandNovo).toLongLong());
        // The expected numbers are built here without numeroPrevisto: the series text is cut from
        // the proposal, the offset is added to the number and "/F" is put back.
        const qint64 base = ModBD::valorNumerico(ModBD::partNumero(p->sNumero, p->sSerie));
        const auto n = [&](int i) { return QString::number(base + i) + QStringLiteral("/F"); };
        // Notes 0 and 1 belong to the same party and so share offset 0, while the parties of notes
        // 2 and 3 take offsets 1 and 2. Equality of the whole list also proves the order and that
        // no other note was listed.
        QCOMPARE(obtidos, (QStringList{g.notas[0].numeroGuardado + QLatin1Char('>') + n(0),
                                       g.notas[1].numeroGuardado + QLatin1Char('>') + n(0),
                                       g.notas[2].numeroGuardado + QLatin1Char('>') + n(1),
                                       g.notas[3].numeroGuardado + QLatin1Char('>') + n(2)}));
    }

    // The checks before the list and before a run, each with its message; a refused run writes
    // nothing.
    void verificacoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("carga");       // the list's check, else the run's
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("titulo");
        // Ten cases, repeated for each database kind. "data fecho" and "guia bloqueada" appear
        // twice because both the list and the run must refuse them; the carga flag says which
        // check is meant, and the row name carries it to stay unique.
        const struct {
            const char* caso;
            bool carga;
            const char* mensagem;
            const char* titulo;
        } casos[] = {
            {"sem origem", true, "Não escolheu o tipo de documento a integrar!", ""},
            {"data fecho", true, "A data está abaixo da data de bloqueio, impossível continuar.", "Bloqueio"},
            {"guia bloqueada", true, "Existem documentos abaixo da data de bloqueio, impossível continuar.", "Bloqueio"},
            {"data fecho", false, "A data está abaixo da data de bloqueio, impossível continuar.", "Bloqueio"},
            {"sem tipo terceiro", false, "Tem que escolher o tipo de cliente, impossível continuar.", ""},
            {"mesmo tipo", false,
             "Tem que escolher os tipos de documento origem e final correctamente, impossível continuar.", ""},
            {"final inexistente", false, "Documento de destino não existe!?!? Integração interrompida.", ""},
            {"sem permissao", false, "Você não tem permissão para fazer movimentos!", "Acesso negado"},
            {"tipo vedado", false, "Você não tem permissão para usar esse tipo de documento!", "Acesso negado"},
            {"guia bloqueada", false, "Existem documentos abaixo da data de bloqueio, impossível continuar.", "Bloqueio"},
        };
        for (const QString& t : testsupport::tiposBD())
            for (const auto& c : casos)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(t, QString::fromUtf8(c.caso),
                                                                         c.carga ? QStringLiteral("lista")
                                                                                 : QStringLiteral("integra"))))
                    << t << QString::fromUtf8(c.caso) << c.carga << QString::fromUtf8(c.mensagem)
                    << QString::fromUtf8(c.titulo);
    }
    void verificacoes()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        QFETCH(bool, carga);
        QFETCH(QString, mensagem);
        QFETCH(QString, titulo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, false, g));

        // The choices and the context start as a valid run; each case then spoils one thing, so
        // the refusal can only come from that one.
        Escolhas e = escolhas(Modo::Detalhada);
        Contexto ctx = contexto(false);
        // With "data fecho" the closing date equals the integration date, so that day itself is
        // already blocked. With "guia bloqueada" it is 4 March 2024, which leaves the integration
        // date open but catches a note, hence the other message. The two permission cases insert a
        // row for user 1: one bars the movements, the other only the final type.
        if (caso == QLatin1String("sem origem"))
            e.iTipoOrigem = 0;
        else if (caso == QLatin1String("data fecho"))
            QVERIFY(testsupport::defineDataFecho(db, kDataInt));
        else if (caso == QLatin1String("guia bloqueada"))
            QVERIFY(testsupport::defineDataFecho(db, QDate(2024, 3, 4)));
        else if (caso == QLatin1String("sem tipo terceiro"))
            e.sTipoTer.clear();
        else if (caso == QLatin1String("mesmo tipo"))
            e.iTipoFinal = kGuia;
        else if (caso == QLatin1String("final inexistente"))
            e.iTipoFinal = 99;
        else if (caso == QLatin1String("sem permissao"))
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (1, 0, 4, 1, 0, 0)"));
        else if (caso == QLatin1String("tipo vedado"))
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                               "VALUES (1, ?, 0, 0, 0, 0)"),
                            {kFactura});

        const Verificacao v = carga ? verificaCarga(db, e, ctx) : verifica(db, e, ctx);
        OVINTRA_RECUSA(v, mensagem);
        QCOMPARE(v.recusa->titulo, titulo);
        // The remaining steps are about the run; the check of the list has nothing to write, so it
        // ends here.
        if (carga)
            return;
        // Counted before the run because the fixture has stored headers of its own; only an
        // unchanged count shows that the refused run stored nothing.
        const int cabecalhos = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"));
        // The run is called directly, without relying on the earlier verifica: it must make the
        // same checks itself and refuse with the same message.
        const ResultadoIntegracao r = integra(db, e, ctx);
        OVINTRA_RECUSA(r, mensagem);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), cabecalhos);
        // The one link is the fixture's own already integrated note.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf")), 1);
    }

    // Three parties' notes give three numbered, linked and posted documents in each mode, with
    // the lines, figures and due date the mode gives; a second run finds nothing.
    void corrida_data()
    {
        // Six rows for each database kind: two kinds of key by three modes. The mode travels as an
        // int, which needs no meta-type, and is cast to Modo in the test: 0 is the detailed mode,
        // 1 the global one and 2 the one by article.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("modo");
        for (const QString& t : testsupport::tiposBD())
            for (bool guid : {false, true})
                for (int m : {0, 1, 2})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2/modo %3").arg(t, guid ? QStringLiteral("/guid") : QString()).arg(m)))
                        << t << guid << m;
    }
    void corrida()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, modo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, guid, g));
        // The proposal must be read before the run, since the run uses up numbers; all expected
        // numbers are offsets from this one.
        const ResultadoDe<Previsao> p = previsao(db, kFactura, kDataInt);
        OVINTRA_VERIFICA(p);

        Registo reg;
        const ResultadoIntegracao r = integra(db, escolhas(Modo(modo)), contexto(guid), reg.chamadas());
        OVINTRA_VERIFICA(r);
        QVERIFY(!r.recusado());
        // Four notes of three parties: the two notes of party 1 are merged. Total and progress
        // count notes, so both end at 4 and not at 3.
        QCOMPARE(r.iDocumentos, 3);
        QCOMPARE(r.iGuias, 4);
        QCOMPARE(reg.total, 4);
        QCOMPARE(reg.feitos, 4);
        QVERIFY(reg.registo.isEmpty());
        QVERIFY(reg.perguntas.isEmpty());

        const QString n1 = numeroPrevisto(*p, 0), n2 = numeroPrevisto(*p, 1), n3 = numeroPrevisto(*p, 2);
        // The value told is the note's own total, the same in every mode. Note 0 is 20 at 23 %
        // plus 4 at 6 %, 24.60 + 4.24 = 28.84; note 1 is 8 at 6 % plus 10 at 23 %, 8.48 + 12.30 =
        // 20.78. In the detailed mode the document itself is lower, because the party's discounts
        // apply there.
        QCOMPARE(reg.resultados, (QStringList{n1 + QStringLiteral("|1|28.84"), n1 + QStringLiteral("|1|20.78"),
                                              n2 + QStringLiteral("|2|36.90"), n3 + QStringLiteral("|3|21.20")}));

        const std::optional<Final> a = finalDe(db, kFactura, 1);
        QVERIFY(a);
        QCOMPARE(a->numero, n1);
        // A GUID has 32 hexadecimal digits, more with hyphens or braces, so a shorter key means
        // that a numeric one was stored.
        if (guid)
            QVERIFY(a->chave.toString().size() >= 32);
        QCOMPARE(ligacoes(db, n1), 2);
        QCOMPARE(ligacoes(db, n2), 1);
        QCOMPARE(ligacoes(db, n3), 1);

        const testsupport::DocumentoTeste& g0 = g.notas[0];
        const testsupport::DocumentoTeste& g1 = g.notas[1];
        const QString a1 = QStringLiteral("A1"), b2 = QStringLiteral("B2");
        const QString parafuso = QStringLiteral("Parafuso"), anilha = QStringLiteral("Anilha");
        switch (Modo(modo)) {
        case Modo::Detalhada:
            // Each note gives its heading followed by its lines in their stored order. Equal
            // articles of different notes are not merged: A1 and B2 appear twice.
            QCOMPARE(a->linhas, (QStringList{cabecalhoNota(g0), linha(a1, parafuso, 2, 10, 23), linha(b2, anilha, 1, 4, 6),
                                             cabecalhoNota(g1), linha(b2, anilha, 2, 4, 6), linha(a1, parafuso, 1, 10, 23)}));
            QCOMPARE(a->desc1, 10.0);
            QCOMPARE(a->desc2, 5.0);
            // Bases 30 at 23 % and 12 at 6 %, each less 10 % and then 5 %.
            QCOMPARE(a->dscfin, 6.09);
            QCOMPARE(a->totinc, 35.91);
            // The discounted bases are 25.65 and 10.26. Their VAT is 5.8995 and 0.6156, rounded to
            // 5.90 and 0.62, which gives 6.52.
            QCOMPARE(a->totiva, 6.52);
            QCOMPARE(a->liquido, 42.43);
            break;
        case Modo::Global: {
            // A global line is the note's heading with three fields replaced: quantity 1, the
            // note's base at one rate as the price, and that rate. Description and settled
            // document stay, so every line still names its note.
            const auto taxa = [&](const testsupport::DocumentoTeste& n, double base, double iva) {
                QString l = cabecalhoNota(n);
                QStringList c = l.split(QLatin1Char('|'));
                c[2] = texto(1);
                c[3] = texto(base);
                c[4] = texto(iva);
                return c.join(QLatin1Char('|'));
            };
            // One line per rate and note, in the order in which the note first uses the rate, so
            // note 1 starts with 6 %. Neither the discounts nor the rates are merged across notes
            // at line level.
            QCOMPARE(a->linhas, (QStringList{taxa(g0, 20, 23), taxa(g0, 4, 6), taxa(g1, 8, 6), taxa(g1, 10, 23)}));
            QCOMPARE(a->desc1, 0.0);
            QCOMPARE(a->dscfin, 0.0);
            QCOMPARE(a->totinc, 42.0);
            QCOMPARE(a->totiva, 7.62);
            QCOMPARE(a->liquido, 49.62);
            break;
        }
        case Modo::PorArtigo:
            // Quantities of the same article are added over the notes: 2 + 1 of A1 and 1 + 2 of
            // B2. With no headings left, the notes are named at the end: an empty line, a title
            // and the numbers, each followed by two spaces, the last one too.
            QCOMPARE(a->linhas, (QStringList{linha(a1, parafuso, 3, 10, 23), linha(b2, anilha, 3, 4, 6),
                                             linha(QString(), QString(), 0, 0, 0),
                                             linha(QString(), QStringLiteral("Guias incluidas neste documento"), 0, 0, 0),
                                             linha(QString(), g0.numeroGuardado + QStringLiteral("  ") + g1.numeroGuardado
                                                                  + QStringLiteral("  "),
                                                   0, 0, 0)}));
            QCOMPARE(a->desc1, 0.0);
            QCOMPARE(a->liquido, 49.62);
            break;
        }
        // The global mode's two notes merge into one slot per rate: 23 % first, as the first note has it.
        if (Modo(modo) != Modo::Detalhada) {
            // 20 + 10 at 23 % and 4 + 8 at 6 %. The by-article mode must give the same two slots,
            // though its lines are grouped differently.
            QCOMPARE(a->taxa1, 23.0);
            QCOMPARE(a->base1, 30.0);
            QCOMPARE(a->taxa2, 6.0);
            QCOMPARE(a->base2, 12.0);
            QCOMPARE(a->iliq, 42.0);
        }

        // Posted, due by the party's 30 days.
        ResultadoDe<QSqlQuery> m = testsupport::consulta(
            db, QStringLiteral("SELECT MV_VAL, MV_DTV, MV_CDL, MV_DATA FROM vrelmov WHERE MV_TIPO = ? AND MV_COD = ? AND MV_DO = ?"),
            {QStringLiteral("CLI"), 1, n1});
        OVINTRA_VERIFICA(m);
        QVERIFY(m->next());
        // The posting takes the final total of the document, after discounts, so the expected
        // value comes from the stored header and differs by mode. A second posting row for the
        // same number would fail the last next().
        QCOMPARE(m->value(0).toDouble(), a->liquido);
        QCOMPARE(m->value(1).toDate(), kDataInt.addDays(30));
        // A document is posted in the current account under its type number plus 1000; the receipt
        // test uses the same rule for the notes it settles.
        QCOMPARE(m->value(2).toInt(), kFactura + 1000);
        QCOMPARE(m->value(3).toDate(), kDataInt);
        QVERIFY(!m->next());

        const std::optional<Final> b = finalDe(db, kFactura, 2);
        const std::optional<Final> c = finalDe(db, kFactura, 3);
        QVERIFY(b && c);
        QCOMPARE(b->numero, n2);
        QCOMPARE(c->numero, n3);
        QCOMPARE(b->liquido, 36.9);
        QCOMPARE(c->liquido, 21.2);
        QVERIFY(a->chave != b->chave && b->chave != c->chave);
        // One posting for each document over all parties; the check above covers party 1 alone.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = ?"), {kFactura + 1000}), 3);

        // The counter took the three numbers; a second run finds no note left.
        const ResultadoDe<Previsao> depois = previsao(db, kFactura, kDataInt);
        OVINTRA_VERIFICA(depois);
        // Three numbers were used, offsets 0 to 2, so the proposal now is offset 3: one number per
        // document and none lost on the way.
        QCOMPARE(depois->sNumero, numeroPrevisto(*p, 3));
        Registo outra;
        // The links made by the first run take its notes off the candidates. Having nothing to do
        // is a success with zero documents, not a refusal, and inicio is still called, with 0.
        const ResultadoIntegracao r2 = integra(db, escolhas(Modo(modo)), contexto(guid), outra.chamadas());
        OVINTRA_VERIFICA(r2);
        QCOMPARE(r2.iDocumentos, 0);
        QCOMPARE(outra.total, 0);
        QVERIFY(outra.resultados.isEmpty());
    }

    // A receipt-kind final: one settlement line per note (its current-account type, number,
    // date and value), in every mode, and the document totals what it settles.
    void recibo_data() { testsupport::linhasTiposBD(); }
    void recibo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, false, g));
        const ResultadoIntegracao r = integra(db, escolhas(Modo::Global, kRecibo), contexto(false));
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.iDocumentos, 3);
        const std::optional<Final> a = finalDe(db, kRecibo, 1);
        QVERIFY(a);
        // The settled document is identified by its current-account type, which is the note's type
        // plus 1000, and not by the plain type that the headings of an invoice carry.
        const QString cco = QString::number(kGuia + 1000);
        // The note's total with VAT is both the price, with quantity 1, and the amount settled.
        // The rate kept is that of the note's first line, 23 for note 0 and 6 for note 1, although
        // both notes mix two rates.
        QCOMPARE(a->linhas, (QStringList{linha(QString(), QString(), 1, 28.84, 23, cco, g.notas[0].numeroGuardado, 28.84),
                                         linha(QString(), QString(), 1, 20.78, 6, cco, g.notas[1].numeroGuardado, 20.78)}));
        // 28.84 + 20.78 = 49.62. The values already include VAT, so none is added on top despite
        // the rate on the lines.
        QCOMPARE(a->liquido, 49.62);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_COD = 1 AND MV_CDL = ?"),
                                    {kRecibo + 1000})
                     .toDouble(),
                 49.62);
    }

    // "Altera preços": the party's level price, its special price where it has one, and a
    // line without a known article keeps its own price; in the detailed and by-article modes.
    void reprecar_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("modo");
        // The global mode is left out because its lines carry no article whose price could be
        // looked up.
        for (const QString& t : testsupport::tiposBD())
            for (int m : {0, 2})
                QTest::newRow(qPrintable(QStringLiteral("%1/modo %2").arg(t).arg(m))) << t << m;
    }
    void reprecar()
    {
        QFETCH(QString, tipo);
        QFETCH(int, modo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Only parties and articles are prepared here, with no notes, so the note saved below is
        // the only one the run finds and one document is expected.
        QVERIFY(preparaTerceirosArtigos(db));
        OVINTRA_VERIFICA(Terceiros::gravaDescontoArtigo(db, 1, {QStringLiteral("CLI"), 1}, QStringLiteral("B2"),
                                                        {QString(), QString()}, 4.5));
        using L = testsupport::LinhaDocumentoTeste;
        // The note's prices all differ from the expected ones where re-pricing applies: A1 is
        // stored at 10 and B2 at 4. X9 is not among the articles, so there is no price to replace
        // its 7.
        testsupport::DocumentoTeste n = nota(1, QDate(2024, 3, 4),
                                             {L{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 10, 23},
                                              L{QStringLiteral("B2"), QStringLiteral("Anilha"), 1, 4, 6},
                                              L{QStringLiteral("X9"), QStringLiteral("Serviço"), 1, 7, 23}},
                                             false);
        QVERIFY(testsupport::gravaDocumento(db, n));
        Escolhas e = escolhas(Modo(modo));
        e.bAlteraPrecos = true;
        const ResultadoIntegracao r = integra(db, e, contexto(false));
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.iDocumentos, 1);
        const std::optional<Final> a = finalDe(db, kFactura, 1);
        QVERIFY(a);
        // Lines without an article, such as headings and the list of notes, are skipped, so the
        // same expectation serves both modes. Only the article and the price, field 3, are kept.
        QStringList precos;
        for (const QString& l : a->linhas) {
            const QStringList c = l.split(QLatin1Char('|'));
            if (!c.at(0).isEmpty())
                precos << c.at(0) + QLatin1Char('=') + c.at(3);
        }
        QCOMPARE(precos, (QStringList{QStringLiteral("A1=12.00"), QStringLiteral("B2=4.50"), QStringLiteral("X9=7.00")}));
    }

    // A failure in the second party's document (its posting refused by the database) rolls back
    // that document alone: the question is put, "Sim" goes on, the others are stored with
    // consecutive numbers, its notes stay candidates and a second run integrates only them.
    void falhaTerceiro_data() { linhasTiposGuid(); }
    void falhaTerceiro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, guid, g));
        // Read before the failure, so that the numbers of both runs can be compared with one
        // proposal.
        const ResultadoDe<Previsao> p = previsao(db, kFactura, kDataInt);
        OVINTRA_VERIFICA(p);
        // The failure comes from the database itself, at the posting of party 2, and needs no hook
        // in the code under test. SQLite raises it with RAISE(ABORT) and MariaDB with SIGNAL; both
        // carry the same text, which the question must show.
        if (tipo == QLatin1String("sqlite"))
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_guias BEFORE INSERT ON vrelmov WHEN NEW.MV_COD = 2 "
                                               "BEGIN SELECT RAISE(ABORT, 'falha injectada'); END"));
        else
            OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_guias BEFORE INSERT ON vrelmov FOR EACH ROW BEGIN "
                                               "IF NEW.MV_COD = 2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                               "'falha injectada'; END IF; END"));

        Registo reg;
        const ResultadoIntegracao r = integra(db, escolhas(Modo::Detalhada), contexto(guid), reg.chamadas());
        // A party's failure is reported through the question and the log; the run as a whole still
        // succeeds when the answer is to go on.
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.iDocumentos, 2);
        QCOMPARE(reg.perguntas.size(), 1);
        // The text has three parts: a fixed opening, the database's own message and the question.
        // The middle differs between database kinds, so only the injected words are looked for
        // there.
        QVERIFY(reg.perguntas[0].texto.startsWith(QString::fromUtf8("Ocorreu um erro durante a transformação!\n")));
        QVERIFY(reg.perguntas[0].texto.contains(QStringLiteral("falha injectada")));
        QVERIFY(reg.perguntas[0].texto.endsWith(QStringLiteral("\nPretende continuar a integração?")));
        QCOMPARE(reg.perguntas[0].titulo, QString::fromUtf8("Erro na integração"));
        QCOMPARE(reg.registo.size(), 1);
        QVERIFY(reg.registo[0].contains(g.notas[2].numeroGuardado));
        // The failed note counts as dealt with, so the progress still reaches the total.
        QCOMPARE(reg.feitos, 4);
        QCOMPARE(finalDe(db, kFactura, 1)->numero, numeroPrevisto(*p, 0));
        QVERIFY(!finalDe(db, kFactura, 2));
        // Party 3 takes offset 1, the number that party 2 would have had: the rollback gives the
        // number back and no gap is left in the series.
        QCOMPARE(finalDe(db, kFactura, 3)->numero, numeroPrevisto(*p, 1));
        // Header, link and lines are each looked for, since a rollback that missed one table would
        // leave a note marked as integrated or lines without a document.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE NRDOC_ORG1 = ?"),
                                    {g.notas[2].numeroGuardado}),
                 0);
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE NRCLI_LS = 2 AND TIPO_DOC_LS = ?"),
                                    {kFactura}),
                 0);

        OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER falha_guias"));
        Registo outra;
        const ResultadoIntegracao r2 = integra(db, escolhas(Modo::Detalhada), contexto(guid), outra.chamadas());
        OVINTRA_VERIFICA(r2);
        // Only the note of party 2 was left without a link, so it is the only result. It takes the
        // next free number, offset 2, instead of the one first foreseen for it.
        QCOMPARE(outra.resultados, QStringList{numeroPrevisto(*p, 2) + QStringLiteral("|2|36.90")});
    }

    // No value lost or invented in the global mode: a return's negative base gives a negative
    // line, so the document totals what the note totals; a note in another currency makes a
    // document of its own in that currency at its rate, beside the party's note in euros; a
    // note whose lines are all at 0 gives one line at 0 naming it, and the SAF-T of the period
    // holding that document is valid.
    void valoresIntegrados_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (const char* c : {"devolucao", "moeda", "zeros"})
                QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(c))) << t << QString::fromLatin1(c);
    }
    void valoresIntegrados()
    {
        using L = testsupport::LinhaDocumentoTeste;
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaTerceirosArtigos(db));
        // 100 at 23 % gives 123.00 and the returned 30 at 6 % gives -31.80, so the note totals
        // 91.20.
        const L a1{QStringLiteral("A1"), QStringLiteral("Parafuso"), 1, 100, 23};
        const L b2{QStringLiteral("B2"), QStringLiteral("Anilha"), -1, 30, 6};
        QList<testsupport::DocumentoTeste> notas;
        if (caso == QLatin1String("devolucao")) {
            notas << nota(1, QDate(2024, 3, 4), {a1, b2}, false);
        } else if (caso == QLatin1String("moeda")) {
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) "
                                               "VALUES (3, 'USD', 1.1, 2)"));
            // Both notes are of the same party and differ only by currency, so merging by party
            // alone would give one document instead of two.
            notas << nota(1, QDate(2024, 3, 4), {a1}, false);
            notas[0].moeda = 3;
            notas[0].cambio = 1.1;
            notas << nota(1, QDate(2024, 3, 5), {L{QStringLiteral("B2"), QStringLiteral("Anilha"), 1, 4, 6}}, false);
        } else {
            // The quantity is 2 but the price is 0, so the note has a rate and no base at all; a
            // mode that only wrote lines for non-zero bases would leave the document empty.
            notas << nota(1, QDate(2024, 3, 4), {L{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 0, 23}}, false);
        }
        for (testsupport::DocumentoTeste& n : notas)
            QVERIFY(testsupport::gravaDocumento(db, n));

        Registo reg;
        const ResultadoIntegracao r = integra(db, escolhas(Modo::Global), contexto(false), reg.chamadas());
        OVINTRA_VERIFICA(r);
        QVERIFY2(reg.registo.isEmpty(), qPrintable(reg.registo.join('\n')));
        QCOMPARE(r.iGuias, int(notas.size()));
        // In every case each note gives a document of its own, also the two notes of one party in
        // the currency case.
        QCOMPARE(r.iDocumentos, int(notas.size()));

        // Each document as its note: currency, rate and every total; the lines of each rate.
        for (const testsupport::DocumentoTeste& n : notas) {
            // Goes from the note through its link to the final document, with g for the note and f
            // for the final. Every total of the final stands next to the same total of the note,
            // so columns 2, 4 and 6 are compared with the one after each.
            ResultadoDe<QSqlQuery> q = testsupport::consulta(
                db,
                QStringLiteral("SELECT f.MOEDA_S, f.CAMBIO_S, f.LIQU_TD, g.LIQU_TD, f.TOTINC_TD, g.TOTINC_TD, f.TOTIVA_TD, "
                               "g.TOTIVA_TD, f.CHAVE_CABECALHO, f.NRDOC_S FROM vreltrf t "
                               "JOIN vrelcabstk g ON g.TIPO_DOC_S = t.TIPODOC_ORG1 AND g.NRDOC_S = t.NRDOC_ORG1 "
                               "JOIN vrelcabstk f ON f.TIPO_DOC_S = t.TIPODOC_DES2 AND f.NRDOC_S = t.NRDOC_DES2 "
                               "WHERE t.TIPODOC_ORG1 = ? AND t.NRDOC_ORG1 = ? AND t.TIPODOC_DES2 = ?"),
                {kGuia, n.numeroGuardado, kFactura});
            OVINTRA_VERIFICA(q);
            QVERIFY(q->next());
            QCOMPARE(q->value(0).toInt(), n.moeda);
            QCOMPARE(q->value(1).toDouble(), n.cambio);
            for (int c : {2, 4, 6})
                QCOMPARE(q->value(c).toDouble(), q->value(c + 1).toDouble());
            const QVariant chave = q->value(8);
            const QString numero = q->value(9).toString();
            const double liquido = q->value(2).toDouble();
            // A second row would mean that the note was linked to more than one final document.
            QVERIFY(!q->next());
            QCOMPARE(ligacoes(db, numero), 1);
            if (caso == QLatin1String("devolucao")) {
                QCOMPARE(liquido, 91.2);
                ResultadoDe<QSqlQuery> l = testsupport::consulta(
                    db, QStringLiteral("SELECT QUANTIDADE_LS, PRECO_LS, IVA_LS FROM vrellinstk WHERE CAB_NUMERO = ? "
                                       "ORDER BY CAB_LINHA"),
                    {chave});
                OVINTRA_VERIFICA(l);
                QStringList linhas;
                while (l->next())
                    linhas << QStringLiteral("%1 x %2 a %3").arg(l->value(0).toDouble()).arg(l->value(1).toDouble()).arg(l->value(2).toDouble());
                // The return was stored as quantity -1 at 30; the global line has quantity 1 and
                // puts the sign in the price, -30.
                QCOMPARE(linhas, (QStringList{"1 x 100 a 23", "1 x -30 a 6"}));
            }
        }
        if (caso == QLatin1String("moeda"))
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(DISTINCT NRDOC_S) FROM vrelcabstk WHERE TIPO_DOC_S = ?"),
                                        {kFactura}),
                     2);
        if (caso != QLatin1String("zeros"))
            return;

        const std::optional<Final> f = finalDe(db, kFactura, 1);
        QVERIFY(f);
        QCOMPARE(f->liquido, 0.0);
        // Quantity 1 and the rate of 23 are set, while the price stays at the heading's 0.00, so
        // the line exists, names the note and adds nothing.
        QStringList esperada = cabecalhoNota(notas[0]).split(QLatin1Char('|'));
        esperada[2] = texto(1);
        esperada[4] = texto(23);
        QCOMPARE(f->linhas, QStringList{esperada.join(QLatin1Char('|'))});

        // The export reads the company's details from the main database. Any existing row is
        // removed first, so the inserted one, complete with address and tax number, is the only
        // one.
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DELETE FROM mainempresa"));
        OVINTRA_EXECUTA(empresa.principal(),
                        QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND1, EMPEND3, EMPCONTRIB) "
                                       "VALUES (1, 'Empresa de Guias', 'Rua Um, 1', '4000-123 Porto', 501234567)"));
        // The folder and the file in it are deleted when this object goes out of scope, so it has
        // to live until the file has been read.
        QTemporaryDir pasta;
        Saft::Pedido p;
        p.empresa = 1;
        p.tipoCliente = QStringLiteral("CLI");
        p.ano = 2024;
        p.inicio = QDate(2024, 1, 1);
        p.fim = QDate(2024, 12, 31);
        p.caminho = pasta.filePath(QStringLiteral("saft.xml"));
        OVINTRA_VERIFICA(Saft::exporta(empresa.principal(), db, p));
        // Only the first ten errors are shown, as one wrong element can repeat through the whole
        // file.
        const QStringList erros = testsupport::errosEsquemaSaft(p.caminho);
        QVERIFY2(erros.isEmpty(), qPrintable(erros.mid(0, 10).join(QLatin1Char('\n'))));
        // The invoice is there, with its line naming the note.
        QVERIFY(testsupport::leFicheiro(p.caminho).contains(
            (QStringLiteral("Guia de Remessa ") + notas[0].numeroGuardado + QStringLiteral("</Description>")).toUtf8()));
    }

    void integradasNoutroPosto_data() { testsupport::linhasTiposBD(); }
    // Another desk integrates the same notes between this run's reading of them and its
    // documents: nothing is doubled, no question is asked, and the notes integrated elsewhere
    // are told once at the end, listed.
    void integradasNoutroPosto()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, false, g));
        Registo reg;
        // A copy of the callbacks that still writes to reg. The inicio below replaces the one that
        // fills reg.total, so that field stays at -1 in this test.
        Chamadas c = reg.chamadas();
        QStringList avisos;
        c.aviso = [&](const QString& t) { avisos << t; };
        // inicio comes after the run has read its notes and before its first document, which makes
        // it the point where the other desk can get in between. The second run uses its own
        // connection and finishes completely inside the call. A failed check in here leaves only
        // the callback, and the outer run goes on.
        c.inicio = [&](int) {
            testsupport::OutraSecretaria outra(QStringLiteral("postoB"));
            QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
            const ResultadoIntegracao b = integra(outra.bd(), escolhas(Modo::Detalhada), contexto(false), {});
            OVINTRA_VERIFICA(b);
            QCOMPARE(b.iGuias, 4);
        };
        const ResultadoIntegracao r = integra(db, escolhas(Modo::Detalhada), contexto(false), c);
        OVINTRA_VERIFICA(r);
        // Finding every note already taken is not an error: the run succeeds with no document, and
        // puts no question.
        QCOMPARE(r.iDocumentos, 0);
        QVERIFY(reg.perguntas.isEmpty());
        QStringList notas;
        for (int i = 0; i < 4; ++i)
            notas << g.notas[i].numeroGuardado;
        // All four notes are listed, in the order in which the run read them.
        QCOMPARE(r.guiasJaIntegradas, notas);
        QCOMPARE(avisos, QStringList{textoJaIntegradas(notas)});
        // The log gets the same single text as the warning, not one entry for each note.
        QCOMPARE(reg.registo, avisos);
        // The fixture's linked note, and the four the other desk linked.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf")), 5);
        // These three are the other desk's documents; this run, which had read the same notes,
        // added none.
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kFactura}), 3);
    }

    // A note whose third party is gone is left out with a line in the log; no document for it.
    void terceiroInexistente_data() { testsupport::linhasTiposBD(); }
    void terceiroInexistente()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Guias g;
        QVERIFY(prepara(db, false, g));
        // The party is deleted after its note was saved, so the note is still there but refers to
        // a code that no longer exists.
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelter WHERE TIPOTER = 'CLI' AND CODTER = 2"));
        Registo reg;
        const ResultadoIntegracao r = integra(db, escolhas(Modo::Global), contexto(false), reg.chamadas());
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.iDocumentos, 2);
        // The log names the note, so the user can find it; the other parties are integrated
        // without any question.
        QCOMPARE(reg.registo.size(), 1);
        QVERIFY2(reg.registo[0].contains(g.notas[2].numeroGuardado), qPrintable(reg.registo[0]));
        QVERIFY(!finalDe(db, kFactura, 2));
        // The left-out note must not turn up in a document without a party either, which would be
        // stored under code 0.
        QVERIFY(!finalDe(db, kFactura, 0));
        // The note left out is still counted, so the progress ends at the announced total.
        QCOMPARE(reg.feitos, 4);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstIntegracaoGuias)

} // namespace tst_integracaoguias
#include "tst_integracaoguias.moc"
