// The report engine: runs a report (Relatorio.h) over the rows that a report definition
// supplies and lays its sections out into pages (Documento.h).
//
// A report definition (Definicao) reacts to the moments of a run:
//   inicia      once, before the first row: change the layout, the groups' break fields,
//               add fields, prepare its data;
//   buscaLinha  once per row, and once more at the end: fills the row (the columns of its
//               data and any calculated field) and answers Linha, Saltar (skip this row) or
//               Fim (end of data);
//   formata     each time a section is laid out, before it is measured and placed: show or
//               hide the section or its controls, change heights, move and resize controls,
//               rebind a field (Controlo::campo) or set its value, read running sums
//               (Execucao::resumo) and the page number;
//   termina     once, after the last page.
//
// Order of a run, which reports rely on:
//   1. inicia; the first row is fetched; the report header; the group headers of the first row.
//   2. For each row: the detail is formatted, its values are added to the running sums
//      (also when the detail is hidden), and it is placed.
//   3. The NEXT row is fetched before the footers of the groups that it ends are formatted:
//      while those footers format, Execucao::linha() is already the new row (and the
//      definition's own members already reflect it), while the footers' bound fields and
//      Execucao::linhaAnterior() are the last row of the group just ended, and the group
//      sums read there are those of the group just ended. The sums of a group restart when
//      its next header is laid out.
//   4. After the last row: the footers of every group, then the report footer.
// A group breaks when its break field differs between the previous and the new row; a
// break of an outer group breaks every inner group too. A page header starts each page and
// a page footer ends it; the designed height of the page footer is kept free at the
// bottom. "Página N de M" and the page count are filled in when the page is drawn, once
// the number of pages is known, so a single pass over the data suffices.
#pragma once

#include "platform/relatorios/LexicoSql.h"
#include "platform/relatorios/Relatorio.h"

#include <QHash>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace Relatorios {

class Documento;

// One row of data: values by column name, names compared without case.
class Linha {
public:
    QVariant valor(const QString& nome) const { return m_valores.value(nome.toUpper()); }
    bool contem(const QString& nome) const { return m_valores.contains(nome.toUpper()); }
    void define(const QString& nome, const QVariant& v) { m_valores.insert(nome.toUpper(), v); }
    void limpa() { m_valores.clear(); }
    bool vazia() const { return m_valores.isEmpty(); }

private:
    QHash<QString, QVariant> m_valores;
};

// The script object that layouts call by key under the name "VBCode".
class ObjectoScript {
public:
    virtual ~ObjectoScript() = default;
    virtual QVariant Campo(const QString& chave) = 0;
    virtual QVariant CampoC(const QString& nome, const QVariant& posicao) = 0;
    virtual QVariant CampoX(const QString& nome) = 0;
    virtual QVariant CampoOL(const QString& nome) = 0;
};

class Execucao;

class Definicao {
public:
    enum class Busca { Linha, Saltar, Fim };
    virtual ~Definicao() = default;
    virtual void inicia(Execucao&) {}
    virtual Busca buscaLinha(Execucao& ex, Linha& linha) = 0;
    virtual void formata(Execucao&, Seccao&) {}
    virtual void termina(Execucao&) {}
};

// What a definition sees and may change while its report runs.
class Execucao {
public:
    virtual ~Execucao() = default;
    virtual Relatorio& relatorio() = 0;
    // The row last fetched (in a group footer: already the first row of the next group).
    virtual const Linha& linha() const = 0;
    // The last row laid out in the detail.
    virtual const Linha& linhaAnterior() const = 0;
    virtual int pagina() const = 0;
    // Current value of a summary control (by name): the running sum, count, average...
    virtual QVariant resumo(const QString& nomeControlo) const = 0;
    virtual ObjectoScript* script() const = 0;
};

// What runs a layout's statement for the engine: the data layer implements it over a
// connection, so that the statement runs where writing is impossible (a read-only
// transaction, a reading-only authorizer), whatever its text manages to hide.
class ExecutorConsulta {
public:
    virtual ~ExecutorConsulta() = default;
    // Runs one SELECT read-only with its :name parameters bound by value (names compared
    // without case; a name not given is Null). False with the reason when it is refused or
    // fails; then nothing stays open.
    virtual bool abre(const QString& sql, const QVariantMap& parametros, QString* erro) = 0;
    // The columns of the rows, in order.
    virtual QStringList colunas() const = 0;
    // The next row's values in column order; false at the end, or on failure with erro set.
    virtual bool proxima(QVariantList& valores, QString* erro) = 0;
    // Ends the statement and whatever it holds open. Harmless when nothing is open.
    virtual void fecha() = 0;
};

// A definition over the rows of one read-only SELECT, run by the executor the caller hands
// in, with named parameters bound by value; an empty statement takes the layout's own. Hooks
// let the program add calculated fields to each row and format sections.
class FonteSql : public Definicao {
public:
    explicit FonteSql(std::unique_ptr<ExecutorConsulta> executor, const QString& sql = {},
                      const QVariantMap& parametros = {});
    ~FonteSql() override;

    std::function<void(Execucao&, Linha&)> aoBuscar;
    std::function<void(Execucao&, Seccao&)> aoFormatar;

    void inicia(Execucao& ex) override;
    Busca buscaLinha(Execucao& ex, Linha& linha) override;
    void formata(Execucao& ex, Seccao& s) override;
    void termina(Execucao& ex) override;

private:
    std::unique_ptr<ExecutorConsulta> m_executor;
    QString m_sql;
    QVariantMap m_parametros;
    QStringList m_colunas;
};

// A definition over rows held in memory.
class FonteLinhas : public Definicao {
public:
    explicit FonteLinhas(std::vector<QVariantMap> linhas) : m_linhas(std::move(linhas)) {}
    std::function<void(Execucao&, Seccao&)> aoFormatar;
    void inicia(Execucao&) override { m_pos = 0; }
    Busca buscaLinha(Execucao& ex, Linha& linha) override;
    void formata(Execucao& ex, Seccao& s) override
    {
        if (aoFormatar)
            aoFormatar(ex, s);
    }

private:
    std::vector<QVariantMap> m_linhas;
    size_t m_pos = 0;
};

// The value of a field's binding in a row: a column name, or "=" and an arithmetic
// expression over columns and numbers (+ - * / and parentheses), for instance
// "=QUANTIDADE_LS*PRECO_LS*(1-DESC1_LS/100)". An expression that does not parse, or that
// nests deeper than kMaxProfundidadeExpressao, is Null.
QVariant valorCampo(const Linha& linha, const QString& campo);

// Bounds of what a report may hold: a layout beyond them is refused, so that no file can run
// the program out of stack or memory.
inline constexpr int kMaxProfundidadeExpressao = 32;   // parentheses and signs within signs
inline constexpr int kMaxControlos = 5000;
inline constexpr int kMaxGrupos = 50;
// Whether a binding's expression stays within the depth (a plain column always does).
bool expressaoAceitavel(const QString& campo);
// Whether the report stays within the bounds above: groups, controls, and the depth of every
// field's and group break's expression. False with the reason ("tem 6000 controlos, ...").
bool validaRelatorio(Relatorio& r, QString* erro = nullptr);

class MotorRelatorio {
public:
    explicit MotorRelatorio(Relatorio relatorio);
    ~MotorRelatorio();

    Relatorio& relatorio() { return m_relatorio; }
    // The script object the layout's fields call ("VBCode"); not owned.
    void defineScript(ObjectoScript* script) { m_script = script; }
    // Folder of the layout's pictures; a picture name keeps only its bare file name.
    void definePastaImagens(const QString& pasta) { m_pastaImagens = pasta; }

    // Runs the report; nothing and erro() on failure (a report beyond the bounds, a data
    // error, a failing definition).
    std::shared_ptr<Documento> executa(Definicao& definicao);
    QString erro() const { return m_erro; }

private:
    Relatorio m_relatorio;
    ObjectoScript* m_script = nullptr;
    QString m_pastaImagens;
    QString m_erro;
};

// Raised by a definition or a data source to stop a run with a message.
class ErroRelatorio : public std::runtime_error {
public:
    explicit ErroRelatorio(const QString& m) : std::runtime_error(m.toStdString()) {}
};

} // namespace Relatorios
