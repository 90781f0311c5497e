// Fixtures of the document editor's header suites: a company (testsupport::EmpresaTeste) with
// the third parties the header is filled from (CLI 12 with every default, CLI 13 with notes,
// FOR 12), a salesperson, the working context of a desk, and the requests that open an editor.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "windows/documentos/FrmStkMov.h"

#include <QCoreApplication>
#include <QDate>

namespace testeeditor {

inline const QDate kTrabalho(2024, 3, 20);

// The third parties, the salesperson and the working context. Every statement that fails fails
// the current test.
inline void preparaTerceiros(QSqlDatabase db)
{
    using testsupport::executa;
    executa(db, QStringLiteral("DELETE FROM vrelter"));
    executa(db, QStringLiteral("DELETE FROM vrelmov"));
    executa(db, QStringLiteral("DELETE FROM vrelvend"));
    executa(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 0"));
    executa(db, QStringLiteral("INSERT INTO vrelvend (VENDE_COD, VENDE_TER, VENDE_COM) VALUES (4, 'Ana', 2.5)"));
    // CLI 12 written by hand: its third address line is a country, not the postal line the
    // record stores.
    executa(db,
            QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, MORADA1TER, MORADA2TER, MORADA3TER, CONTRTER, "
                           "CODMOEDATER, CONDTER, DESC1TER, DESC2TER, EXPDTER, VENDTER, PRECOTER, IVATER, PLAFONTER, PRet, "
                           "ckobs) VALUES ('CLI', 12, ?, 'Rua Nova, 1', '4000-001 Porto', 'Portugal', '501234567', 2, 2, "
                           "2.5, 1, 1, 4, 2, 0, 0, 11.5, 0)"),
            {QStringLiteral("Álvaro Lda")});
    Terceiros::Ficha notas = testsupport::terceiro(QStringLiteral("CLI"), 13, QStringLiteral("Bruno Silva"));
    notas.condicoes = 3;
    notas.mostraObs = true;
    notas.obs1 = QStringLiteral("Ligar antes");
    testsupport::gravaTerceiro(db, notas);
    testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 12, QStringLiteral("Fornecedor Doze")));
    ModMain::Contexto& c = ModMain::ctx();
    c.dDataTrabalho = kTrabalho;
    c.byMoedaActiva = 1;
    c.iCodUtil = 3;
    c.iTipoMov = 0;
    c.vDataFecho.reset();
}

inline FrmStkMov::Pedido novo(int tipoDoc = 1, const QString& texto = QStringLiteral("Documento"))
{
    FrmStkMov::Pedido p;
    p.operacao = FrmStkMov::Pedido::Operacao::Novo;
    p.iTipoDoc = tipoDoc;
    p.sTextoTipo = texto;
    return p;
}

inline FrmStkMov::Pedido abrir(const QVariant& chave, const QString& numero, int tipoDoc = 1)
{
    FrmStkMov::Pedido p;
    p.operacao = FrmStkMov::Pedido::Operacao::Abrir;
    p.iTipoDoc = tipoDoc;
    p.sTextoTipo = QStringLiteral("FT    Factura");
    p.vChave = chave;
    p.sNumero = numero;
    return p;
}

// A stored header of type 1 (fields not given are Null).
inline void cabecalho(QSqlDatabase db, int chave, const QString& numero, const QString& nome = QStringLiteral("Nome antigo"),
                      int marca = 0)
{
    testsupport::executa(db,
                         Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                                   QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                                  "TIPTER_S, NRCLI_S, NOME_CLIENTE_S, MOEDA_S, "
                                                                  "CAMBIO_S, MARCA_S"),
                                                   QStringLiteral("?, 1, ?, ?, 'CLI', 12, ?, 1, 1, ?")),
                         {chave, numero, QDate(2024, 2, 15), nome, marca});
}

// Windows closed with WA_DeleteOnClose go now.
inline void eliminaAdiadas()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace testeeditor
