#include "platform/relatorios/MotorRelatorio.h"

#include "platform/relatorios/CodigosBarras.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Formato.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <QFontMetricsF>
#include <array>
#include <limits>
#include <unordered_map>

namespace Relatorios {

// ---------------------------------------------------------------------------------------
// Data sources

namespace {

// A row from the values of a statement or a chunk, in the order of its columns.
void preencheLinha(Linha& linha, const QStringList& colunas, const QVariantList& valores)
{
    linha.preenche(colunas, valores);
}

} // namespace

FonteSql::FonteSql(std::unique_ptr<ExecutorConsulta> executor, const QString& sql, const QVariantMap& parametros)
    : m_executor(std::move(executor)), m_sql(sql), m_parametros(parametros)
{
}

FonteSql::~FonteSql()
{
    if (m_executor)
        m_executor->fecha();
}

QString FonteSql::falhaExecutor(Execucao& ex, const QString& motivo) const
{
    // A limit of the runner names the layout that reached it.
    if (m_executor && m_executor->limiteAtingido())
        return QString::fromUtf8("O formato \"%1\" foi parado: %2").arg(ex.relatorio().nome, motivo);
    return motivo;
}

void FonteSql::inicia(Execucao& ex)
{
    const QString sql = m_sql.isEmpty() ? ex.relatorio().sql : m_sql;
    QString motivo;
    if (!sqlSomenteLeitura(sql, &motivo))
        throw ErroRelatorio(QStringLiteral("Instrução do formato recusada: ") + motivo);
    if (!m_executor)
        throw ErroRelatorio(QString::fromUtf8("O formato não tem uma base de dados onde ler os seus dados."));
    m_executor->fecha();
    m_executor->defineInterrupcao(ex.interrupcao());
    // The program's own statement, or the layout's.
    m_executor->defineInstrucaoDoPrograma(!m_sql.isEmpty());
    if (!m_executor->abre(sql, m_parametros, &motivo))
        throw ErroRelatorio(falhaExecutor(ex, motivo));
    m_colunas = m_executor->colunas();
}

Definicao::Busca FonteSql::buscaLinha(Execucao& ex, Linha& linha)
{
    if (!m_executor)
        return Busca::Fim;
    QVariantList valores;
    QString erro;
    if (!m_executor->proxima(valores, &erro)) {
        if (!erro.isEmpty())
            throw ErroRelatorio(falhaExecutor(ex, erro));
        return Busca::Fim;
    }
    preencheLinha(linha, m_colunas, valores);
    if (aoBuscar)
        aoBuscar(ex, linha);
    return Busca::Linha;
}

void FonteSql::formata(Execucao& ex, Seccao& s)
{
    if (aoFormatar)
        aoFormatar(ex, s);
}

void FonteSql::termina(Execucao&)
{
    // The statement's read-only session ends with the report, not with the source.
    if (m_executor)
        m_executor->fecha();
}

QString mensagemInterrupcao()
{
    return QStringLiteral("O relatório foi cancelado.");
}

FonteBlocos::FonteBlocos(QStringList colunas, LeitorBlocos leitor) : m_colunas(std::move(colunas)), m_leitor(std::move(leitor))
{
}

Definicao::Busca FonteBlocos::buscaLinha(Execucao& ex, Linha& linha)
{
    if (m_pos >= m_bloco.size()) {
        if (m_fim || !m_leitor)
            return Busca::Fim;
        m_bloco.clear();
        m_pos = 0;
        QString erro;
        if (!m_leitor(m_bloco, erro)) {
            m_fim = true;
            if (!erro.isEmpty())
                throw ErroRelatorio(erro);
        }
        if (m_bloco.empty()) {
            m_fim = true;
            return Busca::Fim;
        }
    }
    const QVariantList& valores = m_bloco[m_pos++];
    preencheLinha(linha, m_colunas, valores);
    if (aoBuscar)
        aoBuscar(ex, linha);
    return Busca::Linha;
}

Definicao::Busca FonteLinhas::buscaLinha(Execucao&, Linha& linha)
{
    if (m_pos >= m_linhas.size())
        return Busca::Fim;
    linha.limpa();
    const QVariantMap& m = m_linhas[m_pos++];
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        linha.define(it.key(), it.value());
    return Busca::Linha;
}

// ---------------------------------------------------------------------------------------
// Field expressions: "=" followed by arithmetic over columns and numbers (+ - * / and
// parentheses). A missing or empty column counts as 0; a division by zero gives 0.

namespace {

class Expressao {
public:
    Expressao(const QString& texto, const Linha& linha) : m_s(texto), m_l(linha) {}

    std::optional<double> avalia()
    {
        const double v = soma();
        espacos();
        if (m_erro || m_i != m_s.size())
            return std::nullopt;
        return v;
    }
    // The expression nests parentheses or signs deeper than kMaxProfundidadeExpressao: it was
    // not evaluated past that depth.
    bool funda() const { return m_funda; }

private:
    void espacos()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
    }
    double soma()
    {
        double v = produto();
        for (;;) {
            espacos();
            if (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char('+')) {
                ++m_i;
                v += produto();
            } else if (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char('-')) {
                ++m_i;
                v -= produto();
            } else {
                return v;
            }
        }
    }
    double produto()
    {
        double v = fator();
        for (;;) {
            espacos();
            if (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char('*')) {
                ++m_i;
                v *= fator();
            } else if (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char('/')) {
                ++m_i;
                const double d = fator();
                v = d == 0 ? 0 : v / d;
            } else {
                return v;
            }
        }
    }
    double fator()
    {
        espacos();
        if (m_i >= m_s.size()) {
            m_erro = true;
            return 0;
        }
        const QChar c = m_s.at(m_i);
        // Each sign and parenthesis is one more level of recursion: a layout's expression
        // must not be able to run the stack out.
        if ((c == QLatin1Char('-') || c == QLatin1Char('(')) && m_nivel >= kMaxProfundidadeExpressao) {
            m_erro = m_funda = true;
            m_i = m_s.size();
            return 0;
        }
        if (c == QLatin1Char('-')) {
            ++m_i;
            ++m_nivel;
            const double v = -fator();
            --m_nivel;
            return v;
        }
        if (c == QLatin1Char('(')) {
            ++m_i;
            ++m_nivel;
            const double v = soma();
            --m_nivel;
            espacos();
            if (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char(')'))
                ++m_i;
            else
                m_erro = true;
            return v;
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            const int ini = m_i;
            while (m_i < m_s.size() && (m_s.at(m_i).isDigit() || m_s.at(m_i) == QLatin1Char('.')))
                ++m_i;
            bool ok = false;
            const double v = m_s.mid(ini, m_i - ini).toDouble(&ok);
            m_erro = m_erro || !ok;
            return v;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int ini = m_i;
            while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == QLatin1Char('_')))
                ++m_i;
            return m_l.valor(m_s.mid(ini, m_i - ini)).toDouble();
        }
        m_erro = true;
        return 0;
    }

    const QString& m_s;
    const Linha& m_l;
    int m_i = 0;
    int m_nivel = 0;
    bool m_erro = false;
    bool m_funda = false;
};

} // namespace

QVariant valorCampo(const Linha& linha, const QString& campo)
{
    if (campo.startsWith(QLatin1Char('='))) {
        const QString e = campo.mid(1);
        const auto v = Expressao(e, linha).avalia();
        return v ? QVariant(*v) : QVariant();
    }
    return linha.valor(campo);
}

namespace {

// The same in the per-row path: a column's place found once for the rows of one statement.
QVariant valorCampo(const Linha& linha, const QString& campo, PosicaoCampo& pos)
{
    if (campo.startsWith(QLatin1Char('=')))
        return valorCampo(linha, campo);
    return linha.valor(campo, pos);
}

} // namespace

bool expressaoAceitavel(const QString& campo)
{
    if (!campo.startsWith(QLatin1Char('=')))
        return true;
    const QString e = campo.mid(1);
    const Linha vazia;
    Expressao x(e, vazia);
    x.avalia();
    return !x.funda();
}

bool validaRelatorio(Relatorio& r, QString* erro)
{
    auto falha = [erro](const QString& m) {
        if (erro)
            *erro = m;
        return false;
    };
    if (r.grupos.size() > size_t(kMaxGrupos))
        return falha(QString::fromUtf8("tem %1 grupos, mais do que os %2 permitidos").arg(r.grupos.size()).arg(kMaxGrupos));
    size_t controlos = 0;
    for (const Seccao* s : r.seccoes())
        controlos += s->controlos.size();
    if (controlos > size_t(kMaxControlos))
        return falha(QString::fromUtf8("tem %1 controlos, mais do que os %2 permitidos").arg(controlos).arg(kMaxControlos));
    const QString funda = QString::fromUtf8("a expressão %1 tem mais de %2 níveis de parênteses ou sinais");
    for (const Grupo& g : r.grupos)
        if (!expressaoAceitavel(g.campoQuebra))
            return falha(funda.arg(QStringLiteral("de quebra do grupo ") + g.nome).arg(kMaxProfundidadeExpressao));
    for (const Seccao* s : r.seccoes())
        for (const Controlo& c : s->controlos)
            if (!expressaoAceitavel(c.campo))
                return falha(funda.arg(QStringLiteral("do campo ") + c.nome).arg(kMaxProfundidadeExpressao));
    return true;
}

// ---------------------------------------------------------------------------------------
// The run

struct Acumulador {
    Seccao* seccao = nullptr;
    QString controlo;
    size_t posControlo = 0;      // where the control stood among its section's when made
    QString campo;
    PosicaoCampo posCampo;
    Resumo resumo = Resumo::Soma;
    AmbitoResumo ambito = AmbitoResumo::Relatorio;
    int grupo = -1;              // index of the group whose break resets it
    double soma = 0;
    qint64 contagem = 0;
    double minimo = std::numeric_limits<double>::max();
    double maximo = std::numeric_limits<double>::lowest();

    void zera()
    {
        soma = 0;
        contagem = 0;
        minimo = std::numeric_limits<double>::max();
        maximo = std::numeric_limits<double>::lowest();
    }
    QVariant valor() const
    {
        switch (resumo) {
        case Resumo::Contagem:
            return contagem;
        case Resumo::Media:
            return contagem ? QVariant(soma / contagem) : QVariant(0.0);
        case Resumo::Minimo:
            return contagem ? QVariant(minimo) : QVariant();
        case Resumo::Maximo:
            return contagem ? QVariant(maximo) : QVariant();
        default:
            return soma;
        }
    }
};

namespace {

bool iguais(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

// Raised between rows once the run is cancelled.
struct Cancelamento {};

} // namespace

struct EstadoInterrupcao {
    bool cancelado = false;
    std::function<bool()> extra;
    bool interrompido()
    {
        if (!cancelado && extra && extra())
            cancelado = true;
        return cancelado;
    }
};

class Corrida final : public Execucao {
public:
    Corrida(Relatorio& r, Definicao& d, ObjectoScript* s, const QString& pastaImagens,
            std::shared_ptr<EstadoInterrupcao> interrupcao, std::function<void(int)> aoFazerPagina)
        : m_rel(r), m_def(d), m_script(s), m_pastaImagens(pastaImagens), m_interrupcao(std::move(interrupcao)),
          m_aoFazerPagina(std::move(aoFazerPagina))
    {
    }

    Relatorio& relatorio() override { return m_rel; }
    const Linha& linha() const override { return m_linha; }
    const Linha& linhaAnterior() const override { return m_anterior; }
    int pagina() const override { return m_numPagina; }
    ObjectoScript* script() const override { return m_script; }
    QVariant resumo(const QString& nomeControlo) const override
    {
        for (const auto& a : m_acumuladores)
            if (a.controlo.compare(nomeControlo, Qt::CaseInsensitive) == 0)
                return a.valor();
        return {};
    }

    std::function<bool()> interrupcao() const override
    {
        std::weak_ptr<EstadoInterrupcao> estado = m_interrupcao;
        return [estado] {
            const auto e = estado.lock();
            return e && e->interrompido();
        };
    }

    // The run in three parts: up to the first row's group headers; rows; the end.
    void comeca(std::shared_ptr<Documento> doc);
    bool avanca(int linhas);
    void acaba();
    qint64 linhasLidas() const { return m_linhasLidas; }

private:
    bool busca(Linha& destino);
    void montaAcumuladores();
    void acumula(const Linha& l);
    void zeraGrupo(int g);
    int quebra(const Linha& nova);
    void formata(Seccao& s) { m_def.formata(*this, s); }
    void coloca(Seccao& s, const Linha& dados, double reservaSeguinte = 0);
    void abrePagina();
    void iniciaGrupo(const Grupo& g);
    void fechaPagina();
    void colocaCabecalhoPagina();
    void colocaDetalhe();
    double prepara(Seccao& s, const Linha& dados, std::vector<Comando>& saida, double x0, double y0);
    void preparaCodigoBarras(const Controlo& c, const Seccao& s, const Linha& dados, const Comando& base,
                             std::vector<Comando>& cmds);
    // The font (its index in the document) that draws a text on one line within a width: the
    // font f itself (of index indice) when the text fits, else a smaller size of it.
    int fonteQueCabe(const Fonte& f, int indice, const QString& texto, double largura);
    struct Vizinhos;
    // How much of a numeric field's width its text leaves free so that it never touches the texts
    // beside it: the gap (a space of the field's font) less what the layout leaves between the
    // field and its nearest neighbour on each side, on the field's own line.
    // A text set against one edge (right- or left-aligned) keeps the gap on the other side only: its
    // own edge is where the layout put it.
    double folgaDosVizinhos(const Vizinhos& v, size_t indice, int fonte, Qt::Alignment alinhamento);
    // The room beside each control of a section, as found for the controls it shows now.
    const Vizinhos& vizinhosDe(const Seccao& s);
    // indice: the control's place in its section, where the caller knows it.
    QVariant valorDe(const Controlo& c, const Seccao& s, const Linha& dados, PosicaoCampo* pos = nullptr,
                     size_t indice = size_t(-1));
    QImage imagemDe(Controlo& c, qint64& chave);

    Relatorio& m_rel;
    Definicao& m_def;
    ObjectoScript* m_script;
    QString m_pastaImagens;
    std::shared_ptr<Documento> m_doc;
    Linha m_linha;
    Linha m_anterior;
    std::vector<Acumulador> m_acumuladores;
    Pagina m_pagina;
    bool m_paginaAberta = false;
    bool m_cabecalhoPendente = false;
    bool m_quebraPendente = false;
    bool m_temConteudo = false;      // something beyond the page header stands on the page
    int m_numPagina = 0;
    int m_contagem = -1;             // the document's count the pages belong to (-1: the whole run)
    bool m_novaContagem = false;     // the next page starts a count of its own
    double m_y = 0;
    double m_limite = 0;
    std::shared_ptr<EstadoInterrupcao> m_interrupcao;
    std::function<void(int)> m_aoFazerPagina;
    qint64 m_linhasLidas = 0;
    bool m_tem = false;
    Linha m_nova;
    // Where the fields of each section's controls, and the groups' break fields in the row
    // before and the new one, stand in the rows; with each control, its font's index in the
    // document, looked up again only when the control's font changes.
    struct PorControlo {
        PosicaoCampo campo;
        Fonte fonte;
        int indiceFonte = -1;
    };
    std::unordered_map<const Seccao*, std::vector<PorControlo>> m_porControlo;
    // The room the layout leaves left and right of each control of a section, found once for
    // the controls it shows and again only when they change (a row's event shows and hides
    // them); a section laid out looks it up once, at its first figure.
    struct Vizinhos {
        std::vector<char> visiveis;
        std::vector<std::pair<double, double>> folgas;
    };
    std::unordered_map<const Seccao*, Vizinhos> m_vizinhos;
    // Fonts are measured only in a program with a graphical application.
    const bool m_mede = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    std::vector<std::array<PosicaoCampo, 2>> m_posQuebra;
    // The sums before the row being laid out, for a row that moves to the next page.
    struct Parcial {
        double soma = 0;
        qint64 contagem = 0;
        double minimo = 0;
        double maximo = 0;
        void guarda(const Acumulador& a) { soma = a.soma, contagem = a.contagem, minimo = a.minimo, maximo = a.maximo; }
        void repoe(Acumulador& a) const { a.soma = soma, a.contagem = contagem, a.minimo = minimo, a.maximo = maximo; }
    };
    std::vector<Parcial> m_antes;
};

bool Corrida::busca(Linha& destino)
{
    for (;;) {
        if (m_interrupcao && m_interrupcao->interrompido())
            throw Cancelamento{};
        Linha l;
        const auto r = m_def.buscaLinha(*this, l);
        if (r != Definicao::Busca::Fim)
            ++m_linhasLidas;
        if (r == Definicao::Busca::Fim)
            return false;
        if (r == Definicao::Busca::Linha) {
            destino = std::move(l);
            return true;
        }
    }
}

void Corrida::montaAcumuladores()
{
    m_acumuladores.clear();
    const int nGrupos = static_cast<int>(m_rel.grupos.size());
    auto regista = [&](Seccao& s, int grupoDaSeccao) {
        size_t posicao = 0;
        for (auto& c : s.controlos) {
            const size_t aqui = posicao++;
            if (c.resumo == Resumo::Nenhum || c.tipo != TipoControlo::Campo)
                continue;
            Acumulador a;
            a.seccao = &s;
            a.controlo = c.nome;
            a.posControlo = aqui;
            a.campo = c.campo;
            a.resumo = c.resumo;
            a.ambito = c.ambito;
            a.grupo = grupoDaSeccao;
            if (!c.grupoResumo.isEmpty())
                for (int g = 0; g < nGrupos; ++g)
                    if (m_rel.grupos[g].nome.compare(c.grupoResumo, Qt::CaseInsensitive) == 0)
                        a.grupo = g;
            if (a.ambito == AmbitoResumo::Grupo && a.grupo < 0)
                a.grupo = nGrupos - 1;
            m_acumuladores.push_back(a);
        }
    };
    regista(m_rel.cabecalhoRelatorio, -1);
    regista(m_rel.cabecalhoPagina, -1);
    for (int g = 0; g < nGrupos; ++g) {
        regista(m_rel.grupos[g].cabecalho, g);
        regista(m_rel.grupos[g].rodape, g);
    }
    regista(m_rel.detalhe, -1);
    regista(m_rel.rodapePagina, -1);
    regista(m_rel.rodapeRelatorio, -1);
}

void Corrida::acumula(const Linha& l)
{
    for (auto& a : m_acumuladores) {
        // A rebound summary field sums its new column from then on. The control is where it
        // was unless the definition moved the section's controls about.
        const auto& controlos = a.seccao->controlos;
        const Controlo* c = a.posControlo < controlos.size() && controlos[a.posControlo].nome == a.controlo
                                ? &controlos[a.posControlo]
                                : a.seccao->controlo(a.controlo);
        if (c && c->campo != a.campo)
            a.campo = c->campo;
        if (a.resumo == Resumo::Contagem && a.campo.isEmpty()) {
            ++a.contagem;
            continue;
        }
        const QVariant v = valorCampo(l, a.campo, a.posCampo);
        if (v.isNull() || !v.isValid())
            continue;
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok)
            d = QString(v.toString()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok && a.resumo != Resumo::Contagem)
            continue;
        a.soma += d;
        ++a.contagem;
        a.minimo = qMin(a.minimo, d);
        a.maximo = qMax(a.maximo, d);
    }
}

void Corrida::zeraGrupo(int g)
{
    for (auto& a : m_acumuladores)
        if (a.ambito == AmbitoResumo::Grupo && a.grupo >= g)
            a.zera();
}

int Corrida::quebra(const Linha& nova)
{
    const int n = static_cast<int>(m_rel.grupos.size());
    if (m_posQuebra.size() < size_t(n))
        m_posQuebra.resize(size_t(n));
    for (int g = 0; g < n; ++g) {
        const QString& campo = m_rel.grupos[g].campoQuebra;
        auto& pos = m_posQuebra[size_t(g)];
        if (!campo.isEmpty() && !iguais(valorCampo(m_anterior, campo, pos[0]), valorCampo(nova, campo, pos[1])))
            return g;
    }
    return -1;
}

QImage Corrida::imagemDe(Controlo& c, qint64& chave)
{
    if (c.dadosImagem.isNull() && !c.imagem.isEmpty()) {
        // Only a bare file name inside the pictures folder.
        const QString nome = QFileInfo(c.imagem).fileName();
        if (!nome.isEmpty() && !m_pastaImagens.isEmpty())
            c.dadosImagem.load(m_pastaImagens + QLatin1Char('/') + nome);
    }
    chave = c.dadosImagem.cacheKey();
    return c.dadosImagem;
}

QVariant Corrida::valorDe(const Controlo& c, const Seccao& s, const Linha& dados, PosicaoCampo* pos, size_t indice)
{
    if (c.script != ChamadaScript::Nenhuma) {
        if (!m_script)
            return {};
        switch (c.script) {
        case ChamadaScript::Campo:
            return m_script->Campo(c.chave);
        case ChamadaScript::CampoC:
            return m_script->CampoC(c.chave, c.posicao);
        case ChamadaScript::CampoX:
            return m_script->CampoX(c.chave);
        case ChamadaScript::CampoOL:
            return m_script->CampoOL(c.chave);
        case ChamadaScript::Nenhuma:
            break;
        }
    }
    if (c.resumo != Resumo::Nenhum) {
        // The summary of the control's place first (a section of many sums compares one name
        // each), then by its name alone.
        if (indice != size_t(-1))
            for (const auto& a : m_acumuladores)
                if (a.seccao == &s && a.posControlo == indice && a.controlo == c.nome)
                    return a.valor();
        for (const auto& a : m_acumuladores)
            if (a.seccao == &s && a.controlo == c.nome)
                return a.valor();
        return {};
    }
    if (!c.campo.isEmpty())
        return pos ? valorCampo(dados, c.campo, *pos) : valorCampo(dados, c.campo);
    return c.valor;
}

void Corrida::preparaCodigoBarras(const Controlo& c, const Seccao& s, const Linha& dados, const Comando& base,
                                  std::vector<Comando>& cmds)
{
    const QVariant v = valorDe(c, s, dados);
    // A number is encoded as its value in the plain form (its places as the format gives them,
    // no grouping, a decimal point), never the separator its printed text groups it with.
    QString texto = Relatorios::formata(v, c.formato);
    if (Relatorios::escritoComoNumero(v, c.formato))
        texto = Relatorios::formaSimples(texto);
    const Fonte f{c.fonte, c.tamanho, c.negrito, c.italico, c.sublinhado};
    DesenhoCodigoBarras d;
    if (texto.trimmed().isEmpty())
        return;
    if (!desenhaCodigoBarras(simbologiaDe(c.simbologia), texto, base.rect, c.legivel, d)) {
        // A value the symbology refuses prints as it is, so the label still says something.
        Comando k = base;
        k.tipo = Comando::Texto;
        k.fonte = m_doc->indiceFonte(f);
        k.alinhamento = static_cast<qint32>(c.alinhamento);
        k.texto = texto;
        cmds.push_back(std::move(k));
        return;
    }
    if (qAlpha(base.fundo) != 0) {
        Comando fundo = base;
        fundo.tipo = Comando::Caixa;
        fundo.espessura = 0;
        cmds.push_back(std::move(fundo));
    }
    for (const QRectF& b : d.barras) {
        Comando k;
        k.tipo = Comando::Caixa;
        k.rect = b;
        k.fundo = base.cor;
        k.espessura = 0;
        cmds.push_back(std::move(k));
    }
    for (const TextoCodigoBarras& t : d.textos) {
        Comando k = base;
        k.tipo = Comando::Texto;
        k.rect = t.rect;
        k.fundo = 0;
        k.fonte = m_doc->indiceFonte(Fonte{c.fonte, d.tamanhoTexto, false, false, false});
        k.alinhamento = static_cast<qint32>(Qt::AlignHCenter | Qt::AlignVCenter);
        k.texto = t.texto;
        cmds.push_back(std::move(k));
    }
}

int Corrida::fonteQueCabe(const Fonte& f, int indice, const QString& texto, double largura)
{
    if (largura <= 0 || m_doc->cabe(indice, texto, largura))
        return indice;
    // The size in tenths of a point that the width holds, smaller still while the rounding of the
    // font's size leaves the text a little wide.
    Fonte menor = f;
    double w = m_doc->larguraTexto(indice, texto);
    for (int i = 0; i < 8 && w > largura && menor.tamanho > 1; ++i) {
        menor.tamanho = std::max(1.0, std::floor(menor.tamanho * largura / w * 10 - (i > 0 ? 1 : 0)) / 10);
        indice = m_doc->indiceFonte(menor);
        w = m_doc->larguraTexto(indice, texto);
    }
    return indice;
}

namespace {

// Whether a text is a figure as the program writes one: an optional sign, digits grouped by
// thousands with a space (or none), an optional comma and decimals.
bool figuraEscrita(const QString& texto)
{
    // Read by hand: it is asked of every text a field prints.
    const qsizetype n = texto.size();
    const auto digito = [&texto, n](qsizetype i) { return i < n && texto.at(i) >= u'0' && texto.at(i) <= u'9'; };
    const auto separador = [&texto, n](qsizetype i) {
        const char16_t c = i < n ? texto.at(i).unicode() : u'\0';
        return c == u' ' || c == u'\u00a0' || c == u'\u202f';
    };
    qsizetype i = 0;
    if (i < n && (texto.at(i) == u'-' || texto.at(i) == u'+'))
        ++i;
    const qsizetype inicio = i;
    while (digito(i))
        ++i;
    if (i == inicio)
        return false;
    if (separador(i)) {
        // Groups of three after one of one to three digits.
        if (i - inicio > 3)
            return false;
        while (separador(i)) {
            if (!digito(i + 1) || !digito(i + 2) || !digito(i + 3))
                return false;
            i += 4;
        }
        if (digito(i))
            return false;
    }
    if (i < n && texto.at(i) == u',') {
        ++i;
        if (!digito(i))
            return false;
        while (digito(i))
            ++i;
    }
    return i == n;
}

} // namespace

const Corrida::Vizinhos& Corrida::vizinhosDe(const Seccao& s)
{
    Vizinhos& v = m_vizinhos[&s];
    bool iguais = v.visiveis.size() == s.controlos.size();
    for (size_t i = 0; iguais && i < s.controlos.size(); ++i)
        iguais = bool(v.visiveis[i]) == s.controlos[i].visivel;
    std::vector<std::pair<double, double>>& vizinhos = v.folgas;
    if (!iguais) {
        v.visiveis.resize(s.controlos.size());
        for (size_t i = 0; i < s.controlos.size(); ++i)
            v.visiveis[i] = s.controlos[i].visivel;
        constexpr double kLonge = std::numeric_limits<double>::max();
        vizinhos.assign(s.controlos.size(), {kLonge, kLonge});
        const auto escreve = [](const Controlo& c) {
            return c.visivel && c.tipo != TipoControlo::Linha && c.tipo != TipoControlo::Caixa && c.tipo != TipoControlo::Imagem;
        };
        for (size_t i = 0; i < s.controlos.size(); ++i) {
            const Controlo& c = s.controlos[i];
            if (!escreve(c))
                continue;
            const QRectF r = c.rect.normalized();
            for (size_t j = 0; j < s.controlos.size(); ++j) {
                const QRectF o = s.controlos[j].rect.normalized();
                if (j == i || !escreve(s.controlos[j]) || o.top() >= r.bottom() || o.bottom() <= r.top())
                    continue;
                // A control that stands over this one's middle is no neighbour beside it.
                if (o.left() <= r.center().x() && o.right() >= r.center().x())
                    continue;
                if (o.center().x() < r.center().x())
                    vizinhos[i].first = std::min(vizinhos[i].first, r.left() - o.right());
                else
                    vizinhos[i].second = std::min(vizinhos[i].second, o.left() - r.right());
            }
        }
    }
    return v;
}

double Corrida::folgaDosVizinhos(const Vizinhos& v, size_t indice, int fonte, Qt::Alignment alinhamento)
{
    if (!m_mede)
        return 0;
    const double espaco = m_doc->larguraEspaco(fonte);
    const auto falta = [espaco](double livre) { return std::max(0.0, espaco - std::max(0.0, livre)); };
    const Qt::Alignment h = alinhamento & Qt::AlignHorizontal_Mask;
    const bool aDireita = h & (Qt::AlignRight | Qt::AlignTrailing);
    const bool aEsquerda = !aDireita && !(h & (Qt::AlignHCenter | Qt::AlignJustify));
    return (aEsquerda ? 0 : falta(v.folgas[indice].first)) + (aDireita ? 0 : falta(v.folgas[indice].second));
}

double Corrida::prepara(Seccao& s, const Linha& dados, std::vector<Comando>& saida, double x0, double y0)
{
    double altura = s.altura;
    std::vector<Comando> cmds;
    cmds.reserve(s.controlos.size());
    // The fields' columns, found once per section for the rows of one statement.
    std::vector<PorControlo>& porControlo = m_porControlo[&s];
    if (porControlo.size() < s.controlos.size())
        porControlo.resize(s.controlos.size());
    const Vizinhos* vizinhos = nullptr;
    size_t posicao = 0;
    for (auto& c : s.controlos) {
        PorControlo& aqui = porControlo[posicao++];
        PosicaoCampo& pos = aqui.campo;
        if (!c.visivel)
            continue;
        Comando k;
        k.rect = c.rect.translated(x0, y0);
        k.cor = c.cor.rgba();
        k.fundo = c.fundo.isValid() ? c.fundo.rgba() : 0;
        k.espessura = c.espessura;
        if (c.tipo == TipoControlo::CodigoBarras) {
            preparaCodigoBarras(c, s, dados, k, cmds);
            continue;
        }
        switch (c.tipo) {
        case TipoControlo::Linha:
            k.tipo = Comando::Linha;
            break;
        case TipoControlo::Caixa:
            k.tipo = Comando::Caixa;
            break;
        case TipoControlo::Imagem: {
            qint64 chave = 0;
            const QImage img = imagemDe(c, chave);
            if (img.isNull())
                continue;
            k.tipo = Comando::Imagem;
            k.imagem = m_doc->indiceImagem(img, chave);
            break;
        }
        default: {
            k.tipo = Comando::Texto;
            Fonte f{c.fonte, c.tamanho, c.negrito, c.italico, c.sublinhado};
            if (aqui.indiceFonte < 0 || !(aqui.fonte == f)) {
                aqui.fonte = f;
                aqui.indiceFonte = m_doc->indiceFonte(f);
            }
            k.fonte = aqui.indiceFonte;
            k.alinhamento = static_cast<qint32>(c.alinhamento);
            k.quebra = c.quebraLinhas;
            k.borda = c.borda;
            if (c.tipo == TipoControlo::Rotulo) {
                k.texto = c.texto;
            } else if (c.tipo == TipoControlo::NumeroPagina) {
                k.texto = QString::number(m_numPagina);
                k.valor = m_numPagina;
            } else if (c.tipo == TipoControlo::TotalPaginas) {
                k.texto = marcaTotalPaginas(m_contagem);
                k.tardio = true;
            } else if (c.tipo == TipoControlo::PaginaDe) {
                const QString modelo = c.texto.isEmpty() ? QStringLiteral("Página %1 de %2") : c.texto;
                k.texto = modelo.arg(m_numPagina).arg(marcaTotalPaginas(m_contagem));
                k.tardio = true;
            } else {
                const QVariant v = valorDe(c, s, dados, &pos, posicao - 1);
                k.texto = Relatorios::formata(v, c.formato);
                // A field with a text shows its value inside it, and nothing without a value.
                if (c.tipo == TipoControlo::Campo && !c.texto.isEmpty())
                    k.texto = k.texto.isEmpty() ? QString() : QString(c.texto).replace(QLatin1String("%1"), k.texto);
                const int t = v.typeId();
                if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt
                    || t == QMetaType::ULongLong || t == QMetaType::Float)
                    k.valor = v;
                else if (t == QMetaType::QString && !k.texto.isEmpty() && Relatorios::escritoComoNumero(v, c.formato))
                    // An exact decimal as the servers hand it over, written as a number: the
                    // outputs get its value as they get any other number's.
                    k.valor = QString(v.toString()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
                // A number never loses a digit: one wider than its field is drawn in a smaller
                // size of its font, on one line even in a field that wraps its text (its digits
                // are one word), as wide as the field less the gap that keeps it apart from the
                // texts beside it (a space, or what the layout leaves between them).
                // A listing that hands a figure already written as text (an amount with its
                // grouping and decimals) has it drawn the same way.
                if (c.tipo == TipoControlo::Campo && (!c.quebraLinhas || c.texto.isEmpty()) && !k.texto.isEmpty()
                    && (Relatorios::escritoComoNumero(v, c.formato) || figuraEscrita(k.texto))) {
                    if (!vizinhos)
                        vizinhos = &vizinhosDe(s);
                    const double livre =
                        c.rect.width() - folgaDosVizinhos(*vizinhos, posicao - 1, k.fonte, Qt::Alignment(int(c.alinhamento)));
                    k.fonte = fonteQueCabe(f, k.fonte, k.texto, std::max(livre, c.rect.width() / 2));
                    k.quebra = false;
                }
            }
            if (!c.ligacao.isEmpty())
                k.ligacao = c.ligacao == QLatin1String("=") ? k.texto : c.ligacao;
            if (c.tipo == TipoControlo::TextoRico) {
                k.rico = true;
                k.valor = QVariant();
                if (c.campo.isEmpty() && !c.temValor)
                    k.texto = c.texto;
                if (c.podeCrescer && s.podeCrescer && !k.texto.isEmpty()) {
                    const double h = medeTextoRico(k.texto, f, c.rect.width()).height();
                    if (h > c.rect.height()) {
                        k.rect.setHeight(h);
                        altura = qMax(altura, c.rect.top() + h);
                    }
                }
            } else if (k.quebra && c.podeCrescer && s.podeCrescer && !k.texto.isEmpty()) {
                const QFontMetricsF fm(fonteEmTwips(f));
                const QRectF medida = fm.boundingRect(QRectF(0, 0, c.rect.width(), 1e7),
                                                      Qt::TextWordWrap | int(c.alinhamento), k.texto);
                if (medida.height() > c.rect.height()) {
                    k.rect.setHeight(medida.height());
                    altura = qMax(altura, c.rect.top() + medida.height());
                }
            }
            break;
        }
        }
        cmds.push_back(std::move(k));
    }
    saida.reserve(saida.size() + cmds.size() + 1);
    if (s.fundo.isValid()) {
        Comando f;
        f.tipo = Comando::Caixa;
        f.rect = QRectF(x0, y0, m_rel.larguraUtil(), altura);
        f.fundo = s.fundo.rgba();
        f.espessura = 0;
        saida.push_back(f);
    }
    for (auto& k : cmds)
        saida.push_back(std::move(k));
    return altura;
}

// A group numbered on its own pages starts a new count on a new page; a page still without
// content (the run's first) becomes the count's first page.
void Corrida::iniciaGrupo(const Grupo& g)
{
    if (!g.paginasProprias)
        return;
    if (m_paginaAberta && !m_temConteudo) {
        m_contagem = m_doc->novaContagem();
        m_numPagina = 1;
        return;
    }
    fechaPagina();
    m_quebraPendente = false;
    m_novaContagem = true;
}

void Corrida::abrePagina()
{
    if (m_novaContagem) {
        m_novaContagem = false;
        m_contagem = m_doc->novaContagem();
        m_numPagina = 0;
    }
    ++m_numPagina;
    m_pagina.comandos.clear();
    m_paginaAberta = true;
    m_temConteudo = false;
    m_y = m_rel.margemTopo;
    const double rodape = m_rel.rodapePagina.visivel ? m_rel.rodapePagina.altura : 0;
    m_limite = m_rel.alturaPagina() - m_rel.margemFundo - rodape;
    for (auto& a : m_acumuladores)
        if (a.ambito == AmbitoResumo::Pagina)
            a.zera();
    m_cabecalhoPendente = true;
}

void Corrida::colocaCabecalhoPagina()
{
    m_cabecalhoPendente = false;
    Seccao& s = m_rel.cabecalhoPagina;
    formata(s);
    if (!s.visivel)
        return;
    const double h = prepara(s, m_linha, m_pagina.comandos, m_rel.margemEsquerda, m_y);
    m_y += h;
}

void Corrida::fechaPagina()
{
    if (!m_paginaAberta)
        return;
    if (m_cabecalhoPendente)
        colocaCabecalhoPagina();
    Seccao& s = m_rel.rodapePagina;
    formata(s);
    if (s.visivel) {
        const double y = m_rel.alturaPagina() - m_rel.margemFundo - s.altura;
        prepara(s, m_linha, m_pagina.comandos, m_rel.margemEsquerda, qMax(y, m_y));
    }
    if (!m_doc->acrescenta(m_pagina))
        throw ErroRelatorio(QStringLiteral("Não foi possível guardar a página %1 do relatório.").arg(m_numPagina));
    m_doc->contaPagina(m_contagem);
    m_pagina.comandos.clear();
    m_paginaAberta = false;
    if (m_aoFazerPagina)
        m_aoFazerPagina(m_doc->paginas());
}

void Corrida::coloca(Seccao& s, const Linha& dados, double reservaSeguinte)
{
    formata(s);
    if (!s.visivel)
        return;
    const bool cabecalhoRelatorio = s.tipo == TipoSeccao::CabecalhoRelatorio;
    if (!m_paginaAberta)
        abrePagina();
    if ((m_quebraPendente || s.novaPagina == NovaPagina::Antes || s.novaPagina == NovaPagina::AntesEDepois)
        && m_temConteudo) {
        fechaPagina();
        abrePagina();
    }
    m_quebraPendente = false;
    if (m_cabecalhoPendente && !cabecalhoRelatorio)
        colocaCabecalhoPagina();

    std::vector<Comando> cmds;
    double h = prepara(s, dados, cmds, m_rel.margemEsquerda, 0);
    if (m_y + h + reservaSeguinte > m_limite && m_temConteudo) {
        fechaPagina();
        abrePagina();
        colocaCabecalhoPagina();
    }
    for (auto& k : cmds) {
        k.rect.translate(0, m_y);
        m_pagina.comandos.push_back(std::move(k));
    }
    m_y += h;
    // An empty section (no height, nothing drawn) does not make the page hold content.
    if (h > 0 || !cmds.empty())
        m_temConteudo = true;
    if (s.novaPagina == NovaPagina::Depois || s.novaPagina == NovaPagina::AntesEDepois)
        m_quebraPendente = true;
}

void Corrida::colocaDetalhe()
{
    Seccao& d = m_rel.detalhe;
    formata(d);
    if (!d.visivel) {
        acumula(m_linha);   // a hidden detail still counts in the sums
        return;
    }
    if (!m_paginaAberta)
        abrePagina();
    if ((m_quebraPendente || d.novaPagina == NovaPagina::Antes || d.novaPagina == NovaPagina::AntesEDepois)
        && m_temConteudo) {
        fechaPagina();
        abrePagina();
    }
    m_quebraPendente = false;
    if (m_cabecalhoPendente)
        colocaCabecalhoPagina();
    // The row counts before the detail is laid out, so that running sums shown in the detail
    // include it; each control (and each script call) is evaluated once per row.
    m_antes.resize(m_acumuladores.size());
    for (size_t i = 0; i < m_acumuladores.size(); ++i)
        m_antes[i].guarda(m_acumuladores[i]);
    acumula(m_linha);
    std::vector<Comando> cmds;
    double h = prepara(d, m_linha, cmds, m_rel.margemEsquerda, 0);
    if (m_y + h > m_limite && m_temConteudo) {
        // The row goes to the next page: it leaves this page's sums for the next page's.
        for (size_t i = 0; i < m_acumuladores.size(); ++i)
            if (m_acumuladores[i].ambito == AmbitoResumo::Pagina)
                m_antes[i].repoe(m_acumuladores[i]);
        fechaPagina();
        abrePagina();
        colocaCabecalhoPagina();
        std::vector<Acumulador> outros = m_acumuladores;
        acumula(m_linha);
        bool somaPaginaVisivel = false;
        for (size_t i = 0; i < m_acumuladores.size(); ++i) {
            if (m_acumuladores[i].ambito != AmbitoResumo::Pagina)
                m_acumuladores[i] = outros[i];
            else if (m_acumuladores[i].seccao == &d)
                somaPaginaVisivel = true;
        }
        if (somaPaginaVisivel) {
            cmds.clear();
            h = prepara(d, m_linha, cmds, m_rel.margemEsquerda, 0);
        }
    }
    for (auto& k : cmds) {
        k.rect.translate(0, m_y);
        m_pagina.comandos.push_back(std::move(k));
    }
    m_y += h;
    m_temConteudo = true;
    if (d.novaPagina == NovaPagina::Depois || d.novaPagina == NovaPagina::AntesEDepois)
        m_quebraPendente = true;
}

void Corrida::comeca(std::shared_ptr<Documento> doc)
{
    m_doc = std::move(doc);
    m_def.inicia(*this);
    montaAcumuladores();
    abrePagina();
    // The first row is fetched before any section formats, so the report header sees it.
    m_tem = busca(m_nova);
    if (m_tem)
        m_linha = m_nova;
    coloca(m_rel.cabecalhoRelatorio, m_linha);
    if (m_tem)
        for (int g = 0; g < static_cast<int>(m_rel.grupos.size()); ++g) {
            zeraGrupo(g);
            Grupo& grp = m_rel.grupos[g];
            iniciaGrupo(grp);
            coloca(grp.cabecalho, m_linha, grp.cabecalho.manterJunto ? m_rel.detalhe.altura : 0);
        }
}

bool Corrida::avanca(int linhas)
{
    const int nGrupos = static_cast<int>(m_rel.grupos.size());
    for (int n = 0; m_tem && n < linhas; ++n) {
        colocaDetalhe();
        m_anterior = m_linha;
        m_tem = busca(m_nova);
        const int nivel = m_tem ? quebra(m_nova) : 0;
        if (m_tem)
            m_linha = m_nova;   // the new row is current while the ended groups' footers format
        if (nivel >= 0 && nGrupos > 0) {
            for (int g = nGrupos - 1; g >= nivel; --g)
                coloca(m_rel.grupos[g].rodape, m_anterior);
            if (m_tem)
                for (int g = nivel; g < nGrupos; ++g) {
                    zeraGrupo(g);
                    Grupo& grp = m_rel.grupos[g];
                    iniciaGrupo(grp);
                    coloca(grp.cabecalho, m_linha, grp.cabecalho.manterJunto ? m_rel.detalhe.altura : 0);
                }
        }
    }
    return m_tem;
}

void Corrida::acaba()
{
    coloca(m_rel.rodapeRelatorio, m_anterior.vazia() ? m_linha : m_anterior);
    m_quebraPendente = false;
    fechaPagina();
    m_def.termina(*this);
}

MotorRelatorio::MotorRelatorio(Relatorio relatorio) : m_relatorio(std::move(relatorio)) {}

MotorRelatorio::~MotorRelatorio() = default;

std::shared_ptr<Documento> MotorRelatorio::executa(Definicao& definicao)
{
    if (!comeca(definicao))
        return nullptr;
    while (avanca(4096)) {
    }
    return m_doc;
}

namespace {

struct EmPasso {
    explicit EmPasso(bool& b) : m_b(b) { m_b = true; }
    ~EmPasso() { m_b = false; }
    bool& m_b;
};

} // namespace

bool MotorRelatorio::falhou(const QString& mensagem)
{
    m_erro = mensagem;
    m_corrida.reset();
    if (m_doc)
        m_doc->descarta();
    m_doc.reset();
    return false;
}

bool MotorRelatorio::comeca(Definicao& definicao)
{
    m_corrida.reset();
    m_doc.reset();
    m_erro.clear();
    m_linhasLidas = 0;
    QString motivo;
    if (!validaRelatorio(m_relatorio, &motivo))
        return falhou((m_relatorio.nome.isEmpty() ? QString::fromUtf8("O relatório ")
                                                  : QString::fromUtf8("O relatório %1 ").arg(m_relatorio.nome))
                      + motivo + QLatin1Char('.'));
    m_interrupcao = std::make_shared<EstadoInterrupcao>();
    m_interrupcao->extra = interrupcao;
    m_doc = std::make_shared<Documento>(m_relatorio.larguraPagina(), m_relatorio.alturaPagina(), m_relatorio.nome);
    m_corrida = std::make_unique<Corrida>(m_relatorio, definicao, m_script, m_pastaImagens, m_interrupcao, aoFazerPagina);
    const EmPasso passo(m_emPasso);
    try {
        m_corrida->comeca(m_doc);
        m_linhasLidas = m_corrida->linhasLidas();
        return true;
    } catch (const Cancelamento&) {
        return falhou(mensagemInterrupcao());
    } catch (const std::exception& e) {
        return falhou(QString::fromStdString(e.what()));
    }
}

bool MotorRelatorio::avanca(int linhas)
{
    if (!m_corrida)
        return false;
    const EmPasso passo(m_emPasso);
    try {
        const bool mais = m_corrida->avanca(linhas);
        m_linhasLidas = m_corrida->linhasLidas();
        if (mais)
            return true;
        m_corrida->acaba();
        m_linhasLidas = m_corrida->linhasLidas();
        if (cancelado())   // by a listener of the last pages
            return falhou(mensagemInterrupcao());
        m_corrida.reset();
        m_doc->defineCompleto();
        return false;
    } catch (const Cancelamento&) {
        falhou(mensagemInterrupcao());
    } catch (const std::exception& e) {
        falhou(QString::fromStdString(e.what()));
    }
    return false;
}

void MotorRelatorio::cancela()
{
    if (m_interrupcao)
        m_interrupcao->cancelado = true;
    // Within a step (a page's listener cancels) the step ends at its next row and cleans up.
    if (m_corrida && !m_emPasso)
        falhou(mensagemInterrupcao());
}

bool MotorRelatorio::cancelado() const
{
    return m_interrupcao && m_interrupcao->cancelado;
}

qint64 MotorRelatorio::linhasLidas() const
{
    return m_corrida ? m_corrida->linhasLidas() : m_linhasLidas;
}

int MotorRelatorio::paginasFeitas() const
{
    return m_doc ? m_doc->paginas() : 0;
}

} // namespace Relatorios
