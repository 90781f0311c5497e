// A company database for the search suites: third parties of three types with names that
// catch a wrong fold, a wildcard taken from the user's text or a quote reaching a statement;
// articles likewise; headers, lines and current-account movements of an allowed and a barred
// document type. One company per database kind, kept for a whole suite (rows of one kind follow
// each other), so that a table of cases does not build a schema per row.
#pragma once

#include "base/ModMain.h"
#include "data/Dialecto.h"
#include "data/DocumentosTeste.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"

#include <QDateTime>
#include <QTest>
#include <memory>

namespace testepesquisa {

// The user the suites log in as, and the document types: 501 allowed, 502 barred to him.
inline constexpr qint16 kUtilizador = 7;
inline constexpr int kTipoPermitido = 501;
inline constexpr int kTipoBarrado = 502;

inline QDate dataTrabalho() { return QDate(2024, 5, 20); }

struct Terceiro {
    const char* tipo;
    int codigo;
    const char* nome;
    bool desactivado;
};

// Active customers by name: "Álvaro Nunes" (1) first, then "alvaro pires" (2), "Desconto 50%
// Lda" (4), "ÉVORA Comércio" (6), "Loja 50 Lda" (5), "O'Neil & Filhos" (3).
inline const Terceiro kTerceiros[] = {
    {"CLI", 1, "Álvaro Nunes", false},
    {"CLI", 2, "alvaro pires", false},
    {"CLI", 3, "O'Neil & Filhos", false},
    {"CLI", 4, "Desconto 50% Lda", false},
    {"CLI", 5, "Loja 50 Lda", false},
    {"CLI", 6, "ÉVORA Comércio", false},
    {"CLI", 7, "Zé Desactivado", true},
    {"FOR", 1, "Fornecedor Um", false},
    {"FOR", 2, "Évora Fornecimentos", false},
    {"F", 1, "Banco Fiador", false},
};

struct Artigo {
    const char* codigo;
    const char* nome;
    bool desactivado;
};

// Active articles by name: "Água Mineral" (B002) first, then "Arroz 50% Integral", "Óleo
// d'Oliva", "Parafuso".
inline const Artigo kArtigos[] = {
    {"A001", "Parafuso", false},
    {"B002", "Água Mineral", false},
    {"C003", "Arroz 50% Integral", false},
    {"D004", "Óleo d'Oliva", false},
    {"E005", "Artigo Desactivado", true},
};

struct Empresa {
    testsupport::EmpresaTeste empresa;
    testsupport::InstalacaoTeste& inst;
    QSqlDatabase db;

    explicit Empresa(const QString& tipo)
        : empresa(tipo)
        , inst(empresa.instalacao())
        , db(empresa.bd())
    {
        ModMain::Contexto& c = ModMain::ctx();
        c.iCodUtil = kUtilizador;
        c.dDataTrabalho = dataTrabalho();
        preenche();
    }

    bool executa(const QString& sql, const QVariantList& valores = {})
    {
        return testsupport::executa(db, sql, valores);
    }

private:
    void preenche()
    {
        // The third parties written by hand: the third address line a plain locality and the
        // deactivation at a time of day, as older records hold them.
        const QDateTime desactivacao(QDate(2023, 1, 2), QTime(10, 0));
        for (const Terceiro& t : kTerceiros)
            QVERIFY(executa(QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, MORADA3TER, CODMOEDATER, "
                                           "desactivado) VALUES (?, ?, ?, ?, 1, ?)"),
                            {QString::fromLatin1(t.tipo), t.codigo, QString::fromUtf8(t.nome), QStringLiteral("Lisboa"),
                             t.desactivado ? QVariant(desactivacao) : QVariant(QMetaType(QMetaType::QDateTime))}));
        for (const Artigo& a : kArtigos) {
            Artigos::Artigo artigo = testsupport::artigo(QString::fromLatin1(a.codigo), QString::fromUtf8(a.nome));
            artigo.precos[0] = 1.5;
            if (a.desactivado)
                artigo.desactivado = QDate(2023, 1, 2);
            QVERIFY(testsupport::gravaArtigo(db, artigo, {}, QDate(2023, 1, 2)));
        }

        testedocs::defineTipo(db, kTipoPermitido, QStringLiteral("S"), 0, QString());
        testedocs::defineTipo(db, kTipoBarrado, QStringLiteral("S"), 0, QString());
        QVERIFY(executa(QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                       "VALUES (?, ?, 0, 0, 0, 0)"),
                        {kUtilizador, kTipoBarrado}));
        // Another user's bar is no bar for this one.
        QVERIFY(executa(QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                       "VALUES (?, ?, 0, 0, 0, 0)"),
                        {kUtilizador + 1, kTipoPermitido}));

        // Headers written by hand, their totals, marks and creation times the test's own:
        // (key, type, number, days before the working date, third party, mark).
        struct Cab {
            int chave, tipo;
            const char* numero;
            int dias;
            int cliente;
            const char* nome;
            int marca;
        };
        const Cab cabs[] = {
            {1, kTipoPermitido, "9", 1, 1, "Álvaro Nunes", 0},
            {2, kTipoPermitido, "10", 3, 3, "O'Neil & Filhos", 1},
            {3, kTipoPermitido, "11", 30, 4, "Desconto 50% Lda", 0},
            {4, kTipoBarrado, "12", 1, 1, "Álvaro Nunes", 0},
            {5, kTipoPermitido, "8", 0, 6, "ÉVORA Comércio", 2},
        };
        for (const Cab& c : cabs) {
            QVERIFY(executa(QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S, "
                                           "TIPTER_S, NRCLI_S, NOME_CLIENTE_S, ARMAZEM_S, ARMAZEM_2, MARCA_S, LIQU_TD, "
                                           "datcria) VALUES (?, ?, ?, ?, 'CLI', ?, ?, 1, 0, ?, ?, ?)"),
                            {c.chave, dataTrabalho().addDays(-c.dias), c.tipo, QString::fromLatin1(c.numero), c.cliente,
                             QString::fromUtf8(c.nome), c.marca, 100.0 + c.chave,
                             QDateTime(dataTrabalho().addDays(-c.dias), QTime(15, 30))}));
            QVERIFY(executa(QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, "
                                           "NRDOC_LS, TIPTER_LS, NRCLI_LS, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, "
                                           "PRECO_LS) VALUES (?, 1, ?, ?, ?, 'CLI', ?, 'A001', 'Parafuso', 2, 1.5)"),
                            {c.chave, dataTrabalho().addDays(-c.dias), c.tipo, QString::fromLatin1(c.numero),
                             c.cliente}));
            QVERIFY(executa(QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, "
                                           "NRDOC_LS, TIPTER_LS, NRCLI_LS, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, "
                                           "PRECO_LS) VALUES (?, 2, ?, ?, ?, 'CLI', ?, 'D004', ?, 1, 7.25)"),
                            {c.chave, dataTrabalho().addDays(-c.dias), c.tipo, QString::fromLatin1(c.numero), c.cliente,
                             QStringLiteral("Óleo d'Oliva 50%")}));
            QVERIFY(executa(QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_VAL) "
                                           "VALUES (?, 'CLI', ?, ?, ?, ?, ?)"),
                            {c.chave, c.cliente, dataTrabalho().addDays(-c.dias), c.tipo + 1000,
                             QString::fromLatin1(c.numero), 100.0 + c.chave}));
        }
    }
};

// The company of a kind, made when a row of another kind (or none) came before.
class Empresas {
public:
    Empresa& de(const QString& tipo)
    {
        if (!m_empresa || m_tipo != tipo) {
            m_empresa.reset();
            m_empresa = std::make_unique<Empresa>(tipo);
            m_tipo = tipo;
        }
        // Every row starts from the same working context.
        ModMain::Contexto& c = ModMain::ctx();
        c.iCodUtil = kUtilizador;
        c.dDataTrabalho = dataTrabalho();
        return *m_empresa;
    }
    void fecha() { m_empresa.reset(); }

private:
    std::unique_ptr<Empresa> m_empresa;
    QString m_tipo;
};

} // namespace testepesquisa
