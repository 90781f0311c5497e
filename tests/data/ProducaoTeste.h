// Helpers of the production follow-up suites: a composite article P1 (0.2 of component A at cost
// 1.5 and 3 of component B at cost 0.1), a plain article C3, a second warehouse, the invoice type
// naming the stock exit type 22 as its production type, and a saved invoice with two lines of
// P1 (10 and 2 units) around one line of C3.
#pragma once

#include "GravacaoMovimentoTeste.h"

#include "data/Dialecto.h"
#include "data/documentos/GravacaoMovimento.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"

#include <QTest>

namespace testeproducao {

constexpr int kSaida = 22;   // "Saída de Stock", yearly numbering

inline void preparaArtigos(QSqlDatabase db)
{
    using testsupport::executa;
    const struct {
        const char* codigo;
        const char* nome;
        int iva;
    } artigos[] = {{"A", "Componente A", 23}, {"B", "Componente B", 6}, {"C3", "Artigo simples", 23},
                   {"P1", "Produto composto", 23}};
    for (const auto& a : artigos) {
        Artigos::Artigo artigo = testsupport::artigo(QString::fromLatin1(a.codigo), QString::fromLatin1(a.nome));
        artigo.iva = a.iva;
        QList<Artigos::Componente> composicao;
        if (artigo.codigo == QLatin1String("P1"))
            composicao = {Artigos::Componente{QStringLiteral("A"), {}, 0.2, 1.5},
                          Artigos::Componente{QStringLiteral("B"), {}, 3, 0.1}};
        testsupport::gravaArtigo(db, artigo, composicao);
    }
    executa(db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, 'Armazém dois')"));
    executa(db, QStringLiteral("UPDATE vreldocstk SET Doc_Prod = ? WHERE DOC_COD = ?"), {kSaida, testegravacao::kFactura});
}

// The saved invoice (number 2010000001, 31 January 2010, warehouse 1); its header key.
inline QVariant guardaFactura(QSqlDatabase db, bool guid)
{
    using testegravacao::linha;
    preparaArtigos(db);
    testegravacao::defineCliente(db);
    Movimentos::DocumentoMovimento d;
    testegravacao::preparaFactura(d, {linha(QStringLiteral("P1"), QStringLiteral("Produto dez"), 10, 20.0, 23),
                                      linha(QStringLiteral("C3"), QStringLiteral("Artigo simples"), 1, 2.0, 23),
                                      linha(QStringLiteral("P1"), QStringLiteral("Produto dois"), 2, 20.0, 23),
                                      Movimentos::LinhaMovimento{}});
    Movimentos::ContextoGravacao c;
    c.bChavesGuid = guid;
    c.iCodUtil = 1;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, c);
    if (!r || r.recusado()) {
        QTest::qFail(qPrintable(QStringLiteral("Factura não gravada: ") + r.mensagem), __FILE__, __LINE__);
        return {};
    }
    return d.vChave;
}

// Makes every insert into prod fail on the kind.
inline Resultado injectaFalhaLigacao(QSqlDatabase db)
{
    if (Dialecto::tipoDe(db) == TipoBD::SQLite)
        return testsupport::consulta(db, QStringLiteral("CREATE TRIGGER falha_prod BEFORE INSERT ON prod BEGIN "
                                                        "SELECT RAISE(ABORT, 'falha injectada'); END"));
    return testsupport::consulta(db, QStringLiteral("CREATE TRIGGER falha_prod BEFORE INSERT ON prod FOR EACH ROW "
                                                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injectada'"));
}

} // namespace testeproducao
