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
//
// Long runs. A run may go in one call (executa) or in steps (comeca, then avanca until it
// answers that the run ended), so that a window returns to its event loop between steps
// (CorridaRelatorio.h does that for report windows). Each page is handed out as soon as it
// is laid out (aoFazerPagina): the document (Documento.h) grows while the run goes, its pages
// spooled to a temporary file, and is complete (Documento::completo) when the run ends; until
// then the page count of "Página N de M" shows as "…". The rows are fetched one at a time
// from the definition, which reads them from its source a chunk at a time, so that memory does
// not grow with the rows or the pages. A cancelled run (cancela, or the interruption check
// answering true) and a failed one leave no pages: the document handed out is emptied and
// its spool file removed.
#pragma once

#include "platform/relatorios/LexicoSql.h"
#include "platform/relatorios/Relatorio.h"

#include <QHash>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace Relatorios {

class Corrida;
class Documento;
struct EstadoInterrupcao;

// Where a field stands in the rows of one statement: found by name once, then read by index
// while the rows come from the same columns (Linha::valor with a PosicaoCampo).
class PosicaoCampo {
private:
    friend class Linha;
    std::shared_ptr<const void> m_colunas;   // the columns it was found in (kept alive)
    QString m_nome;                          // the name it was found for
    int m_indice = -1;                       // -1: not a column
};

// One row of data: values by column name, names compared without case.
class Linha {
public:
    QVariant valor(const QString& nome) const
    {
        const QString k = chave(nome);
        if (m_colunas)
            if (const auto i = m_colunas->indice.constFind(k); i != m_colunas->indice.cend())
                return m_valores.value(*i);
        return m_outros.value(k);
    }
    // The same, the name's column found once for rows of the same columns and kept in pos.
    QVariant valor(const QString& nome, PosicaoCampo& pos) const
    {
        if (!m_colunas)
            return valor(nome);
        if (pos.m_colunas.get() != m_colunas.get() || pos.m_nome.constData() != nome.constData()
            || pos.m_nome.size() != nome.size()) {
            const auto i = m_colunas->indice.constFind(chave(nome));
            pos.m_indice = i == m_colunas->indice.cend() ? -1 : *i;
            pos.m_colunas = m_colunas;
            pos.m_nome = nome;
        }
        return pos.m_indice >= 0 ? m_valores.value(pos.m_indice) : m_outros.value(chave(nome));
    }
    bool contem(const QString& nome) const
    {
        const QString k = chave(nome);
        return (m_colunas && m_colunas->indice.contains(k)) || m_outros.contains(k);
    }
    void define(const QString& nome, const QVariant& v)
    {
        const QString k = chave(nome);
        if (m_colunas)
            if (const auto i = m_colunas->indice.constFind(k); i != m_colunas->indice.cend()) {
                m_valores[*i] = v;
                return;
            }
        m_outros.insert(k, v);
    }
    void limpa()
    {
        m_colunas.reset();
        m_valores.clear();
        m_outros.clear();
    }
    bool vazia() const { return (!m_colunas || m_colunas->indice.isEmpty()) && m_outros.isEmpty(); }
    // The row of a statement in one step: what limpa and a define of each column (in order)
    // leave, without a lookup per column. The names' index is built once per list of columns:
    // rows of the same list (the same QStringList, as a source hands it on) share it.
    void preenche(const QStringList& colunas, const QVariantList& valores)
    {
        m_outros.clear();
        if (!m_colunas || m_colunas->nomes.constData() != colunas.constData()
            || m_colunas->nomes.size() != colunas.size())
            m_colunas = colunasDe(colunas);
        m_valores = valores;
        while (m_valores.size() < colunas.size())
            m_valores.append(QVariant());
    }

private:
    // Names are kept in capitals; a name already in capitals (as columns mostly are) is not copied.
    static QString chave(const QString& nome) { return nome.isUpper() ? nome : nome.toUpper(); }

    // The columns of the statement a row came from, shared by its rows: a name repeated keeps
    // its last position, as defining the columns in order would.
    struct Colunas {
        QStringList nomes;
        QHash<QString, int> indice;
    };
    // The index of a list of columns: the last one built when it is of the same list (which
    // it keeps alive, so the same data means the same list).
    static std::shared_ptr<const Colunas> colunasDe(const QStringList& colunas)
    {
        thread_local std::shared_ptr<const Colunas> ultima;
        if (ultima && ultima->nomes.constData() == colunas.constData() && ultima->nomes.size() == colunas.size())
            return ultima;
        auto c = std::make_shared<Colunas>();
        c->nomes = colunas;
        for (int i = 0; i < colunas.size(); ++i)
            c->indice.insert(chave(colunas[i]), i);
        ultima = c;
        return ultima;
    }
    std::shared_ptr<const Colunas> m_colunas;
    QVariantList m_valores;              // by column
    QHash<QString, QVariant> m_outros;   // names that are not columns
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
    // The run's interruption check, for a data source to hand on to long operations (a
    // statement that runs long): true once the run is cancelled. It stays valid after the run.
    virtual std::function<bool()> interrupcao() const { return {}; }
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
    // True when the last failure was one of the runner's limits (time, size of a value)
    // rather than an error of the statement.
    virtual bool limiteAtingido() const { return false; }

    // Whether the statement is the program's own (a listing's, built by the program with its
    // values bound) rather than one a user or a file brought (a layout's own SELECT, a user
    // query): a runner may read the program's own with the program's rights, and must keep any
    // other behind its wall. By default a statement is not the program's.
    void defineInstrucaoDoPrograma(bool doPrograma) { m_doPrograma = doPrograma; }
    bool instrucaoDoPrograma() const { return m_doPrograma; }

    // The hook by which a run interrupts its statement: a check that answers true once the
    // run is cancelled. The runner asks it between rows (proxima then fails with
    // mensagemInterrupcao()) and may ask it while a long statement runs, where its database
    // lets it; it must be cheap. Empty: never interrupted.
    void defineInterrupcao(std::function<bool()> interrompida) { m_interrompida = std::move(interrompida); }
    bool interrompida() const { return m_interrompida && m_interrompida(); }

private:
    std::function<bool()> m_interrompida;
    bool m_doPrograma = false;
};

// The reason a run or a statement gives when it was cancelled.
QString mensagemInterrupcao();

// A definition over the rows of one read-only SELECT, run by the executor the caller hands
// in, with named parameters bound by value; an empty statement takes the layout's own (which
// the executor is told is not the program's: ExecutorConsulta::instrucaoDoPrograma). Hooks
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
    QString falhaExecutor(Execucao& ex, const QString& motivo) const;

    std::unique_ptr<ExecutorConsulta> m_executor;
    QString m_sql;
    QVariantMap m_parametros;
    QStringList m_colunas;
};

// A definition over rows read a chunk at a time from a grid-style source (a list's model,
// a service that pages its rows): the reader fills the next chunk and answers true, or false
// at the end (an empty chunk ends the rows too) or on a failure, with erro set. Only one
// chunk is held at a time. The values of each row are in the order of the columns given.
class FonteBlocos : public Definicao {
public:
    using LeitorBlocos = std::function<bool(std::vector<QVariantList>& bloco, QString& erro)>;
    FonteBlocos(QStringList colunas, LeitorBlocos leitor);

    std::function<void(Execucao&, Linha&)> aoBuscar;
    std::function<void(Execucao&, Seccao&)> aoFormatar;

    Busca buscaLinha(Execucao& ex, Linha& linha) override;
    void formata(Execucao& ex, Seccao& s) override
    {
        if (aoFormatar)
            aoFormatar(ex, s);
    }

private:
    QStringList m_colunas;
    LeitorBlocos m_leitor;
    std::vector<QVariantList> m_bloco;
    size_t m_pos = 0;
    bool m_fim = false;
};

// A definition over rows held in memory (small reports: a document's lines).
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

    // Runs the report in one call; nothing and erro() on failure (a report beyond the bounds,
    // a data error, a failing definition) or when cancelled.
    std::shared_ptr<Documento> executa(Definicao& definicao);
    QString erro() const { return m_erro; }

    // ---- A run in steps -------------------------------------------------------------------
    // The definition must outlive the run. comeca validates the report, runs the definition's
    // start, fetches the first row and lays out the headers; avanca lays out up to linhas more
    // rows and answers whether the run goes on. Once it answers false the run has ended:
    // documento() is complete, or nothing on failure (erro()) or cancel (cancelado()).
    bool comeca(Definicao& definicao);
    bool avanca(int linhas);
    // Cancels the run: the document handed out is emptied and its spool removed; a step
    // running elsewhere in the call stack ends at its next row.
    void cancela();
    bool aCorrer() const { return m_corrida != nullptr; }
    bool cancelado() const;

    // The document of the run: it grows while the run goes (its pages are final as soon as
    // they are handed out), and is complete once the run has ended well.
    std::shared_ptr<Documento> documento() const { return m_doc; }
    // Rows fetched from the definition so far (skipped rows included).
    qint64 linhasLidas() const;
    int paginasFeitas() const;

    // Told each time a page is laid out and stored, with the number of pages made so far (the
    // first call: page 1 can be shown). Called within comeca/avanca.
    std::function<void(int paginas)> aoFazerPagina;
    // An extra interruption check, asked between rows: true cancels the run.
    std::function<bool()> interrupcao;

private:
    bool falhou(const QString& mensagem);

    Relatorio m_relatorio;
    ObjectoScript* m_script = nullptr;
    QString m_pastaImagens;
    QString m_erro;
    std::shared_ptr<Documento> m_doc;
    std::shared_ptr<EstadoInterrupcao> m_interrupcao;
    std::unique_ptr<Corrida> m_corrida;
    qint64 m_linhasLidas = 0;
    bool m_emPasso = false;
};

// Raised by a definition or a data source to stop a run with a message.
class ErroRelatorio : public std::runtime_error {
public:
    explicit ErroRelatorio(const QString& m) : std::runtime_error(m.toStdString()) {}
};

} // namespace Relatorios
