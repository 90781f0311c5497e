// The invoice the save benchmarks write through the program: the model's invoice type (yearly
// numbering, posts to the current account) for customer 1, numbered as the document window
// proposes it (the next number, which the harness keeps), and the process's CPU clock.
#pragma once

#include "data/DialectoColacao.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/documentos/GravacaoMovimento.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <ctime>
#include <functional>
#include <vector>

namespace benchfacturas {

constexpr int kTipo = 1;
inline const QDate kData(2024, 3, 5);

// The CPU time this process has used, in microseconds.
inline double cpuAgora()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// A company's empty database made for the save on db (its schema, customer 1); false with the
// reason in erro when it cannot be.
inline bool preparaEmpresa(QSqlDatabase db, QString& erro)
{
    if (!db.isOpen()) {
        erro = db.lastError().text();
        return false;
    }
    Dialecto::preparaSessao(db);
    Dialecto::registaColacao(db);
    if (const Resultado r = Esquema::criaEsquemaEmpresa(db, false); !r) {
        erro = r.mensagem;
        return false;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, CODMOEDATER, CONDTER) "
                               "VALUES ('CLI', 1, 'Cliente', 1, 2)"))) {
        erro = q.lastError().text();
        return false;
    }
    return true;
}

// Line i of an invoice, of the article codigo.
inline Movimentos::LinhaMovimento linha(int i, const QString& codigo)
{
    Movimentos::LinhaMovimento l;
    l.celulas[Movimentos::ColCodigo] = codigo;
    l.celulas[Movimentos::ColDescricao] = QStringLiteral("Artigo %1").arg(i);
    l.celulas[Movimentos::ColQuantidade] = 1 + i % 3;
    l.celulas[Movimentos::ColPreco] = 2.5 + i;
    l.celulas[Movimentos::ColIva] = i % 2 ? 23.0 : 6.0;
    return l;
}

// One invoice of n lines through the editor's save; codigo gives line i's article ("ART<i>"
// without it). feitos counts the invoices saved.
inline bool grava(QSqlDatabase db, int linhas, qint64& feitos, QString& erro,
                  const std::function<QString(int)>& codigo = {})
{
    Movimentos::DocumentoMovimento d;
    d.iTipoDoc = kTipo;
    d.iTipoMov = 1;
    d.sNumeroProposto = QString::number(2024000001 + feitos);
    Movimentos::CabecalhoMovimento& c = d.cabecalho;
    c.sNumero = d.sNumeroProposto;
    c.dData = kData;
    c.sTipoTer = QStringLiteral("CLI");
    c.lCodTer = 1;
    c.sNome = QStringLiteral("Cliente");
    c.iCondPag = 2;
    c.iMoeda = 1;
    c.vCambio = 1.0;
    c.iArmazem = 1;
    std::vector<Movimentos::LinhaMovimento> v;
    for (int i = 0; i < linhas; ++i)
        v.push_back(linha(i, codigo ? codigo(i) : QStringLiteral("ART%1").arg(i)));
    d.linhas().defineLinhas(std::move(v));
    Movimentos::ContextoGravacao ctx;
    ctx.iCodUtil = 1;
    const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, ctx);
    if (!r)
        erro = r.texto();
    else
        ++feitos;
    return r.ok;
}

} // namespace benchfacturas
