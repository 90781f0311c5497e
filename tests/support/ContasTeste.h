// Shared data of the current-account report tests: currencies, payment terms, countries,
// zones, salesmen, current-account document types and third parties (written through the
// program's third party save), movements put in by statement (the posting services write them
// from documents, which these reports never look at), and the rows a report definition hands
// out with its calculated fields, read without laying out pages.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "data/listagens/RelatoriosContas.h"
#include "platform/relatorios/CorridaRelatorio.h"
#include "platform/relatorios/MotorRelatorio.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"

#include <QTest>
#include <vector>

namespace contasteste {

inline constexpr int kFt = 7001;   // an invoice's current-account type ("FT")
inline constexpr int kRe = 7002;   // a receipt's ("RE")

// Currencies: 1 Euro (rate 1, 2 places), 2 Escudo (200.482, 0 places), 3 Dolar (1.25, 2 places),
// 5 Zero (rate 0).
inline bool preparaBase(QSqlDatabase db)
{
    using testsupport::executa;
    return executa(db, QStringLiteral("DELETE FROM vrelmoe")) && executa(db, QStringLiteral("DELETE FROM vrelpai"))
           && executa(db, QStringLiteral("DELETE FROM vrelzon")) && executa(db, QStringLiteral("DELETE FROM vrelvend"))
           && executa(db, QStringLiteral("DELETE FROM vreldoccco WHERE DESCR_COD IN (7001, 7002)"))
           && executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) VALUES "
                                         "(1, 'Euro', 1, 2), (2, 'Escudo', 200.482, 0), (3, 'Dolar', 1.25, 2), (5, 'Zero', 0, 2)"))
           && executa(db, QStringLiteral("INSERT INTO vrelpai (PAISES_COD, PAISES_TER) VALUES (1, 'Portugal'), (2, 'Espanha'), (3, 'Zâmbia')"))
           && executa(db, QStringLiteral("INSERT INTO vrelzon (ZONAS_COD, ZONAS_TER) VALUES (1, 'Norte'), (2, 'Sul')"))
           && executa(db, QStringLiteral("INSERT INTO vrelvend (VENDE_COD, VENDE_TER) VALUES (1, 'Vendedor A'), (2, 'Vendedor B')"))
           && executa(db, QStringLiteral("DELETE FROM vrelcond WHERE CONDE_COD = 7"))
           && executa(db, QStringLiteral("INSERT INTO vrelcond (CONDE_COD, CONDE_TER, CONDE_DIA) VALUES (7, '30 dias', 30)"))
           && executa(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) VALUES "
                                         "(7001, 'FT', 'Factura'), (7002, 'RE', 'Recibo')"));
}

struct Parte {
    QString tipo;
    int codigo;
    QString nome;
    int moeda = 1;
    int pais = 1;
    int zona = 1;
    int vendedor = 1;
    int condicoes = 0;
};

inline bool gravaParte(QSqlDatabase db, const Parte& p)
{
    Terceiros::Ficha f = testsupport::terceiro(p.tipo, p.codigo, p.nome);
    f.moeda = p.moeda;
    f.pais = p.pais;
    f.zona = p.zona;
    f.vendedor = p.vendedor;
    f.condicoes = p.condicoes;
    return testsupport::gravaTerceiro(db, f);
}

struct Mov {
    int nr;
    QString tipo;
    int cod;
    QDate data;
    int cdl = kFt;
    QString numero;
    QVariant trg = 0;
    QVariant val;
    QVariant dtv = {};
    QVariant ncdlAb = {};
    QVariant ndocAb = {};
    QVariant dataAb = {};
};

// With GUID keys the movement's key is a GUID text that sorts the other way round from its
// number (testsupport::chaveTeste).
inline bool insere(QSqlDatabase db, const Mov& m, bool guid = false)
{
    return testsupport::executa(
        db,
        Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelmov"),
                                  QStringLiteral("MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_DI, MV_TRG, "
                                                 "MV_VAL, MV_DTV, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB"),
                                  QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?")),
        {testsupport::chaveTeste(m.nr, guid), m.tipo, m.cod, m.data, m.cdl, m.numero, QVariant(), m.trg, m.val, m.dtv, m.ncdlAb, m.ndocAb, m.dataAb});
}

// A receipt of an item: settles (type, number, date) with a credit.
inline Mov liquida(int nr, const QString& tipo, int cod, const QDate& data, const QString& numero, const QDate& dataItem,
                   double valor)
{
    return Mov{nr, tipo, cod, data, kRe, QStringLiteral("R%1").arg(nr), 1, valor, {}, kFt, numero, dataItem};
}

// What a run sees of the rows, without pages.
class ExecucaoLinhas : public Relatorios::Execucao {
public:
    explicit ExecucaoLinhas(Relatorios::Relatorio r) : m_r(std::move(r)) {}
    Relatorios::Relatorio& relatorio() override { return m_r; }
    const Relatorios::Linha& linha() const override { return m_linha; }
    const Relatorios::Linha& linhaAnterior() const override { return m_linha; }
    int pagina() const override { return 1; }
    QVariant resumo(const QString&) const override { return {}; }
    Relatorios::ObjectoScript* script() const override { return nullptr; }

    Relatorios::Linha m_linha;

private:
    Relatorios::Relatorio m_r;
};

// Every row the definition hands out (skipped rows left out), with its calculated fields.
inline std::vector<Relatorios::Linha> linhas(ResultadoDe<Relatorios::PreparacaoRelatorio> p, QString* erro = nullptr)
{
    std::vector<Relatorios::Linha> r;
    if (!p) {
        if (erro)
            *erro = p.mensagem;
        return r;
    }
    ExecucaoLinhas ex(std::move(p->relatorio));
    try {
        p->definicao->inicia(ex);
        for (;;) {
            Relatorios::Linha l;
            if (p->definicao->buscaLinha(ex, l) != Relatorios::Definicao::Busca::Linha)
                break;
            r.push_back(l);
        }
        p->definicao->termina(ex);
    } catch (const std::exception& e) {
        if (erro)
            *erro = QString::fromStdString(e.what());
    }
    return r;
}

} // namespace contasteste
