// Shared data of the listing tests: third parties of two types in zones, countries and with
// salesmen, with recurring fees, and articles in families and groups, written through the
// program's saves where they take the rows (auxiliary tables and fee kinds the record does not
// write go in by statement). Also a run of a prepared listing to its end and the texts drawn.
#pragma once

#include "data/listagens/ListagemArtigos.h"
#include "data/listagens/ListagemTerceiros.h"
#include "platform/relatorios/CorridaRelatorio.h"
#include "platform/relatorios/Documento.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"

#include <QStringList>
#include <QTest>

namespace listagensteste {

inline bool preparaTerceiros(QSqlDatabase db)
{
    using testsupport::executa;
    if (!executa(db, QStringLiteral("INSERT INTO vrelpai (PAISES_COD, PAISES_TER) VALUES (2, 'Espanha')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (1, 'Norte'), (2, 'Sul'), (3, 'Centro')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelvend (VENDE_COD, VENDE_TER) VALUES (1, 'Vendedor A'), (2, 'Vendedor B')")))
        return false;
    Artigos::Artigo servico = testsupport::artigo(QStringLiteral("AVENCA"), QString::fromUtf8("Avença"));
    servico.iva = 23;
    if (!testsupport::gravaArtigo(db, servico))
        return false;
    struct T {
        const char* tipo;
        int codigo;
        const char* nome;
        int pais, zona, vendedor;
        int periodo;
        double valor;
        bool desactivado;
    } const ts[] = {
        {"CLI", 1, "Álvaro Dias", 1, 1, 1, 1, 120, false},
        {"CLI", 2, "Évora Comercial", 1, 2, 2, 4, 10, false},
        {"CLI", 3, "O'Brien Lda", 2, 1, 2, 1, 10, false},
        {"CLI", 4, "Zeferino", 1, 3, 1, 0, 0, true},
        {"CLI", 5, "Bruno", 1, 0, 0, 1, 5, false},
        {"FOR", 1, "Fornecedor Um", 1, 1, 1, 1, 999, false},
    };
    for (const T& t : ts) {
        Terceiros::Ficha f = testsupport::terceiro(QString::fromLatin1(t.tipo), t.codigo, QString::fromUtf8(t.nome));
        f.pais = t.pais;
        f.zona = t.zona;
        f.vendedor = t.vendedor;
        f.contribuinte = QStringLiteral("500100200");
        if (t.codigo == 1) {
            f.desconto1 = 10;
            f.desconto2 = 5;
        }
        if (t.valor > 0) {
            f.avenca.linha = true;
            f.avenca.periodo = t.periodo;
            f.avenca.valor = t.valor;
            f.avenca.artigo = QStringLiteral("AVENCA");
        }
        if (t.desactivado)
            f.desactivado = QDate(2024, 1, 1);
        if (!testsupport::gravaTerceiro(db, f))
            return false;
    }
    // A fee paid once ("Unica") and one without a period, which the record does not write.
    return executa(db, QStringLiteral("UPDATE vrelave SET Ave_Tipo = 6 WHERE Ave_Tipoter = 'CLI' AND Ave_Codter = 3"))
           && executa(db, QStringLiteral("UPDATE vrelave SET Ave_Tipo = 0 WHERE Ave_Tipoter = 'CLI' AND Ave_Codter = 5"));
}

inline bool preparaArtigos(QSqlDatabase db)
{
    using testsupport::executa;
    if (!executa(db, QStringLiteral("INSERT INTO vrelgrupos (codgf, nomegf) VALUES (1, 'Grupo Um')"))
        || !executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA, grupo) VALUES (2, 'Bebidas', 1), (3, 'Vinhos', 1), (4, 'Águas', 2)")))
        return false;
    struct A {
        const char* codigo;
        const char* nome;
        int familia;
        bool desactivado;
    } const as[] = {{"A1", "Água das Pedras", 4, false}, {"B2", "Bebida de laranja", 2, false},
                    {"V3", "Vinho d'Alvarinho", 3, false}, {"D4", "Descontinuado", 2, true}};
    for (const A& a : as) {
        Artigos::Artigo x = testsupport::artigo(QString::fromLatin1(a.codigo), QString::fromUtf8(a.nome));
        x.familia = a.familia;
        x.fornecedor = 1;   // a code of a customer and of a supplier
        x.unidade = 1;
        x.iva = 23;
        x.precos = {1234.5, 2, 3};
        if (a.desactivado)
            x.desactivado = QDate(2024, 1, 1);
        if (!testsupport::gravaArtigo(db, x))
            return false;
    }
    return true;
}

// The run of a prepared listing to its end (a failure fails the test).
inline std::shared_ptr<Relatorios::Documento> corre(ResultadoDe<Relatorios::PreparacaoRelatorio> p)
{
    if (!p) {
        QTest::qFail(qPrintable(p.mensagem), __FILE__, __LINE__);
        return {};
    }
    Relatorios::CorridaRelatorio corrida(std::move(*p));
    ResultadoDe<std::shared_ptr<Relatorios::Documento>> d = corrida.executaAteAoFim();
    if (!d) {
        QTest::qFail(qPrintable(d.mensagem), __FILE__, __LINE__);
        return {};
    }
    return *d;
}

// Every text drawn on every page, in order.
inline QStringList textos(const Relatorios::Documento& doc)
{
    QStringList r;
    for (int i = 0; i < doc.paginas(); ++i)
        for (const Relatorios::Comando& c : doc.pagina(i).comandos)
            if (c.tipo == Relatorios::Comando::Texto)
                r << c.texto;
    return r;
}

} // namespace listagensteste
