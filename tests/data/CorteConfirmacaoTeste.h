// Every write of a desk with an answer after its commit, whose connection goes a moment after
// the server answered its COMMIT and cannot be opened again (a node that dies right after
// answering, a network cut): through the test relay, which passes the COMMIT and its answer,
// then cuts the connection and refuses new ones. The program goes on, the answer is what the
// database holds, and the desk's next statement says that the server cannot be reached. A
// document's save, a receipt, a settlement document, a stock closing, a move of the closing
// date, an import and a restore, for number and GUID keys, on the MariaDB server the company is
// on (tst_confirmacaoperdida, and tst_galeraconfirmacao on a node of the test cluster).
#pragma once

#include "CopiasTeste.h"
#include "LiquidacoesTeste.h"
#include "RecibosTeste.h"
#include "StockTeste.h"
#include "TrocaTeste.h"

#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "data/administracao/Copias.h"
#include "data/administracao/Fecho.h"
#include "data/documentos/EncerramentoStock.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Liquidacoes.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/ProxyTcp.h"
#include "support/Resultados.h"

#include <QTemporaryDir>
#include <QTest>

namespace testecorte {

enum class Escrita { Documento, Recibo, Liquidacao, Encerramento, Fecho, Importacao, Restauro };

// One row per write and key form.
inline void linhas()
{
    QTest::addColumn<int>("escrita");
    QTest::addColumn<bool>("guid");
    const std::pair<Escrita, const char*> escritas[] = {
        {Escrita::Documento, "documento"},       {Escrita::Recibo, "recibo"},   {Escrita::Liquidacao, "liquidação"},
        {Escrita::Encerramento, "encerramento"}, {Escrita::Fecho, "data de fecho"}, {Escrita::Importacao, "importação"},
        {Escrita::Restauro, "restauro"}};
    for (const auto& [e, nome] : escritas)
        for (const bool guid : {false, true})
            QTest::newRow(qPrintable(QString::fromUtf8(nome) + (guid ? QStringLiteral("/guid") : QStringLiteral("/números"))))
                << int(e) << guid;
}

inline const QString kSenha = QStringLiteral("Chave do corte");
inline const QDate kData(2024, 3, 10);

inline int porta(const QSqlDatabase& db)
{
    return db.port() > 0 ? db.port() : 3306;
}

// A document of type 1 to customer 1, one line of A1.
inline testsupport::DocumentoTeste documento(bool guid, const QDate& data = kData)
{
    testsupport::DocumentoTeste d{1, data, QStringLiteral("CLI"), 1};
    d.chavesGuid = guid;
    d.linhas = {{QStringLiteral("A1"), QStringLiteral("Artigo"), 2, 5}};
    return d;
}

// The write through the relay, which passes its COMMIT and the answer, then cuts the connection
// and refuses new ones: the answer, and what another desk reads of the company afterwards.
inline void corta(Escrita escrita, bool guid)
{
    const bool restauro = escrita == Escrita::Restauro;
    testsupport::EmpresaTeste empresa(QStringLiteral("mariadb"), guid, restauro ? 7 : 1);
    QVERIFY(empresa.aberta());
    QSqlDatabase db = empresa.bd();
    QVERIFY(testsupport::defineAdministrador(empresa.principal(), kSenha));
    testerec::defineTerceiro(db, QStringLiteral("CLI"), 1);
    QVERIFY(testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Artigo"))));
    testsupport::OutraSecretaria outra(QStringLiteral("verifica_corte"));
    QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
    QSqlDatabase adm = outra.bd();
    const auto cabecalhos = [&](int tipo) {
        return testsupport::conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {tipo});
    };

    // What each write needs, written before the relay.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<Recibos::ItemPendente> pendentes;
    QString arquivo;
    switch (escrita) {
    case Escrita::Recibo:
    case Escrita::Liquidacao: {
        testerec::gravaDocumento(db, testerec::kFactura, "CLI", 1, 100);
        const ResultadoDe<QList<Recibos::ItemPendente>> p = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(p);
        QCOMPARE(p->size(), 1);
        pendentes = *p;
        if (escrita == Escrita::Liquidacao)
            testeliq::defineTipo(db);
        break;
    }
    case Escrita::Encerramento:
        testestock::defineTipos(db);
        testestock::insere(db, testestock::doc(testestock::Compra, QStringLiteral("1"), QDate(2024, 1, 10), 10, 2), guid);
        break;
    case Escrita::Importacao: {
        testsupport::DocumentoTeste d = documento(guid);
        QVERIFY(testsupport::gravaDocumento(db, d));
        arquivo = dir.filePath(QStringLiteral("troca.xml"));
        OVINTRA_VERIFICA(ExportacaoDados::exporta(db, arquivo, ModMain::ctx().iCodUtil));
        testetroca::esvazia(db);
        break;
    }
    case Escrita::Restauro: {
        auto copia = copiasteste::copiaEmpresaViva(empresa, dir.filePath(QStringLiteral("copia")));
        OVINTRA_VERIFICA(copia);
        arquivo = copia->arquivo;
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));
        break;
    }
    case Escrita::Documento:
    case Escrita::Fecho:
        break;
    }

    testsupport::ProxyTcp proxy(db.hostName(), porta(db));
    QVERIFY(testsupport::passaPeloProxy(db, proxy));
    proxy.defineModo(testsupport::ProxyTcp::Modo::CortaAposResposta, testsupport::ProxyTcp::Modo::Recusa);

    switch (escrita) {
    case Escrita::Documento: {
        testsupport::DocumentoTeste d = documento(guid);
        OVINTRA_VERIFICA(testsupport::tentaGravarDocumento(db, d));
        QCOMPARE(cabecalhos(1), 1);
        QCOMPARE(testsupport::valor(adm, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.chave}).toString(),
                 d.numeroGuardado);
        break;
    }
    case Escrita::Recibo: {
        Recibos::ReciboAGravar r = testerec::recibo(1, {Recibos::linhaDeItem(pendentes.first())});
        r.bChavesGuid = guid;
        OVINTRA_VERIFICA(Recibos::gravaRecibo(db, QSqlDatabase(), r));
        QCOMPARE(cabecalhos(testerec::kRecibo), 1);
        QCOMPARE(testsupport::conta(adm, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {r.vChave}), 1);
        break;
    }
    case Escrita::Liquidacao: {
        Liquidacoes::LinhaLiquidacao l = Liquidacoes::linhaDeItem(pendentes.first());
        l.dblCredito = 100;
        Liquidacoes::LiquidacaoAGravar d = testeliq::documento({l});
        d.bChavesGuid = guid;
        OVINTRA_VERIFICA(Liquidacoes::gravaLiquidacao(db, d));
        QCOMPARE(cabecalhos(testeliq::kLiquidacao), 1);
        break;
    }
    case Escrita::Encerramento: {
        EncerramentoStock::Escolhas e;
        e.data = QDate(2024, 6, 30);
        e.quantidade = e.custo = true;
        EncerramentoStock::Contexto c;
        c.iCodUtil = 1;
        c.bChavesGuid = guid;
        c.pergunta = [](const Prompt::Mensagem&) { return true; };
        c.principal = empresa.principal();
        c.senhaAdministrador = [](const Prompt::Mensagem&) { return std::optional<QString>(kSenha); };
        const ResultadoDe<EncerramentoStock::Resumo> r = EncerramentoStock::encerra(db, e, c);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->documentos, 1);
        QCOMPARE(cabecalhos(EncerramentoStock::kTipo), 1);
        QCOMPARE(testsupport::valor(adm, QStringLiteral("SELECT fecho FROM vrelprmstk")).toDate(), e.data);
        break;
    }
    case Escrita::Fecho:
        OVINTRA_VERIFICA(Administracao::gravaDataFecho(empresa.principal(), db, kSenha, QDate(2024, 1, 31)));
        QCOMPARE(testsupport::valor(adm, QStringLiteral("SELECT fecho FROM vrelprmstk")).toDate(), QDate(2024, 1, 31));
        break;
    case Escrita::Importacao: {
        ExportacaoDados::ContextoImportacao c = testetroca::contexto(empresa);
        const ResultadoDe<ExportacaoDados::Contagem> r = ExportacaoDados::importa(db, arquivo, c);
        OVINTRA_VERIFICA(r);
        QCOMPARE(r->cabecalhos, 1);
        QCOMPARE(cabecalhos(1), 1);
        break;
    }
    case Escrita::Restauro: {
        Copias::Ambiente a = copiasteste::ambiente();
        a.conta.servidor = db.hostName();
        a.conta.porta = proxy.porta();
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        const Resultado r = Copias::restaura(a, {arquivo, 7, false, copiasteste::kAdmin});
        // The guard's COMMIT went through, and then the server could not be reached: the company
        // was not touched, and the restore says so.
        QVERIFY(!r);
        QVERIFY2(r.mensagem.endsWith(QString::fromUtf8("A empresa não foi alterada.")), qPrintable(r.mensagem));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 0);
        break;
    }
    }
    QCOMPARE(proxy.perdidas(), 1);
    if (restauro)
        return;
    // The desk's next statement: the server cannot be reached, in the program's words.
    QSqlQuery q(db);
    QVERIFY(!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk"), {}));
    const Resultado r = ModBD::falhaDe(q, db);
    QVERIFY(r.ligacaoPerdida());
    QCOMPARE(r.texto(), ModBD::textoServidorInacessivel(db));
}

} // namespace testecorte
