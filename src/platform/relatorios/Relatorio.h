// The banded report model: a report has a report header and footer, a page header and
// footer, nested groups (each with a header, a footer and its break field) and a detail
// section; each section holds controls. All positions and sizes are in twips (1/1440 inch)
// from the top-left corner of the section; font sizes are in points.
//
// The same model serves the layout files (loaded by LayoutXml) and the report definitions
// written in C++, which may change it while the report runs (see MotorRelatorio.h).
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <vector>

namespace Relatorios {

inline constexpr double kTwipsPorPolegada = 1440.0;

enum class TipoControlo {
    Rotulo,        // fixed text (texto)
    Campo,         // a data column (campo), a value set by code (valor) or a script-object call
    Linha,         // a line from the rectangle's top-left to its bottom-right corner
    Caixa,         // a rectangle with border and optional fill
    Imagem,        // a picture (file in the layouts folder, or an image set by code)
    NumeroPagina,  // the page number
    TotalPaginas,  // the number of pages of the report
    PaginaDe,      // texto with %1 the page number and %2 the page count ("Página %1 de %2")
    TextoRico,     // rich text (a subset of HTML) from texto, or from the field campo/valor
    CodigoBarras   // a barcode of the field's value (campo/valor) in the symbology simbologia
};

// Summary of a field over the rows of a scope.
enum class Resumo { Nenhum, Soma, Contagem, Media, Minimo, Maximo };
enum class AmbitoResumo { Grupo, Pagina, Relatorio };

// Calls on the script object "VBCode" that a field may make, by key.
enum class ChamadaScript { Nenhuma, Campo, CampoC, CampoX, CampoOL };

struct Controlo {
    QString nome;
    TipoControlo tipo = TipoControlo::Rotulo;
    QRectF rect;                  // twips within the section
    QString texto;                // caption of a label; template of PaginaDe; a field's text
                                  // around its value (%1), nothing shown without a value
    QString campo;                // data column a field shows (or sums)
    QVariant valor;               // a field's value set by code; used when campo is empty
    bool temValor = false;        // valor was set by code (a Null counts too)
    ChamadaScript script = ChamadaScript::Nenhuma;
    QString chave;                // key passed to the script object
    QVariant posicao;             // the position passed with it (CampoC: a cheque's slot), or none
    QString formato;              // output format (Formato.h notation)
    Resumo resumo = Resumo::Nenhum;
    AmbitoResumo ambito = AmbitoResumo::Relatorio;
    QString grupoResumo;          // the group whose breaks reset a group summary (empty: innermost)
    bool visivel = true;

    // Appearance.
    QString fonte = QStringLiteral("Arial");
    double tamanho = 9;
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;
    QColor cor = Qt::black;
    QColor fundo;                 // invalid: transparent
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    bool quebraLinhas = false;    // wrap text within the width
    bool podeCrescer = false;     // with quebraLinhas: the height grows to the text
    double espessura = 15;        // line and border width in twips
    bool borda = false;           // a field or label with a border
    QString imagem;               // picture file name (bare name, in the layouts folder)
    QImage dadosImagem;           // picture set by code or loaded from the file
    QString ligacao;              // hyperlink target; "=" means the field's own text
    QString simbologia;           // a barcode's symbology (CodigosBarras.h)
    bool legivel = true;          // a barcode shows its readable text beneath the bars

    void defineValor(const QVariant& v)
    {
        valor = v;
        temValor = true;
        campo.clear();
    }
};

enum class TipoSeccao {
    CabecalhoRelatorio,
    CabecalhoPagina,
    CabecalhoGrupo,
    Detalhe,
    RodapeGrupo,
    RodapePagina,
    RodapeRelatorio
};

enum class NovaPagina { Nenhuma, Antes, Depois, AntesEDepois };

struct Seccao {
    Seccao() = default;
    Seccao(const QString& n, TipoSeccao t) : nome(n), tipo(t) {}

    QString nome;
    TipoSeccao tipo = TipoSeccao::Detalhe;
    double altura = 0;            // twips
    bool visivel = true;
    NovaPagina novaPagina = NovaPagina::Nenhuma;
    bool manterJunto = false;     // a group header stays on the page of its first detail
    bool podeCrescer = true;      // grows to fit controls that grow
    QColor fundo;                 // invalid: none
    // A deque: adding a control never moves the others, so a builder may keep the reference
    // adiciona hands back while it adds more.
    std::deque<Controlo> controlos;

    Controlo* controlo(const QString& nomeControlo);
    Controlo& adiciona(const Controlo& c)
    {
        controlos.push_back(c);
        return controlos.back();
    }
};

struct Grupo {
    QString nome;
    QString campoQuebra;          // the column (or calculated field) whose change starts a new group
    // Each value of the group starts a new page and numbers its pages on its own, from 1: a
    // letter of a run of letters reads "Página 1 de 2" of its own pages, not of the run's.
    bool paginasProprias = false;
    Seccao cabecalho;
    Seccao rodape;
};

struct ParametroSql {
    QString nome;                 // bound as :nome
    QString tipo;                 // "texto", "numero", "data"
};

struct Relatorio {
    QString nome;
    bool paisagem = false;
    double larguraPapel = 11906;  // A4 portrait, twips
    double alturaPapel = 16838;
    double margemEsquerda = 720;
    double margemDireita = 720;
    double margemTopo = 720;
    double margemFundo = 720;

    Seccao cabecalhoRelatorio{QStringLiteral("ReportHeader"), TipoSeccao::CabecalhoRelatorio};
    Seccao cabecalhoPagina{QStringLiteral("PageHeader"), TipoSeccao::CabecalhoPagina};
    std::deque<Grupo> grupos;     // outermost first; adding one never moves the others
    Seccao detalhe{QStringLiteral("Detail"), TipoSeccao::Detalhe};
    Seccao rodapePagina{QStringLiteral("PageFooter"), TipoSeccao::RodapePagina};
    Seccao rodapeRelatorio{QStringLiteral("ReportFooter"), TipoSeccao::RodapeRelatorio};

    // Data source of a layout: one SELECT, run read-only with bound named parameters.
    QString sql;
    std::vector<ParametroSql> parametros;

    // Width and height of the page as printed (landscape swaps them).
    double larguraPagina() const { return paisagem ? alturaPapel : larguraPapel; }
    double alturaPagina() const { return paisagem ? larguraPapel : alturaPapel; }
    double larguraUtil() const { return larguraPagina() - margemEsquerda - margemDireita; }

    Grupo& adicionaGrupo(const QString& nomeGrupo, const QString& campoQuebra);
    Grupo* grupo(const QString& nomeGrupo);
    // A section by its name (group headers and footers included).
    Seccao* seccao(const QString& nomeSeccao);
    // A control by its name, in any section.
    Controlo* controlo(const QString& nomeControlo);
    // Every section in print order (for loops over the whole report).
    std::vector<Seccao*> seccoes();
};

} // namespace Relatorios
