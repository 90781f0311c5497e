// What the parts of the data exchange share: the table names and limits of the file, the rows
// of the file and of the company as the import holds them, the document types as the import
// judges them, the helpers more than one part takes, and the import itself (Importacao), whose
// members live in the files of its parts: the reading of the file (ImportacaoLeitura.cpp), the
// judging of the documents (ImportacaoDocumentos.cpp, ImportacaoFechosRecibos.cpp) and of the
// movements (ImportacaoMovimentos.cpp). Included only by the exchange's own sources.
#pragma once

#include "data/exportacao/ExportacaoDados.h"

#include "data/Actualizacao.h"
#include "data/RepeticaoConflitos.h"
#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Chaves.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoLeitura.h"
#include "data/Esquema.h"
#include "data/Numeracao.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"
#include "data/ValoresGravados.h"
#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/contascorrentes/Lancamentos.h"
#include "data/contascorrentes/MovimentosManuais.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/EncerramentoStock.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/LinhasMovimento.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/Producao.h"
#include "data/documentos/TotaisDocumento.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Liquidacoes.h"
#include "data/recibos/Recibos.h"
#include "data/recibos/RecibosGuardados.h"
#include "data/regras/CabecalhoDocumento.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/letras/Letras.h"
#include "data/regras/DataFecho.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/MotivoIsencao.h"
#include "data/regras/Permissao.h"
#include "data/regras/ValorItem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace ExportacaoDados {

using Dialecto::TipoCampo;

namespace Interno {

inline const QString kCabecalhos = QStringLiteral("vrelcabstk");
inline const QString kLinhas = QStringLiteral("vrellinstk");
inline const QString kMovimentos = QStringLiteral("vrelmov");
inline const QString kChaveCabecalho = QStringLiteral("CHAVE_CABECALHO");
inline const QString kCabecalhoDaLinha = QStringLiteral("CAB_NUMERO");
inline const QString kChaveMovimento = QStringLiteral("MV_NR");
inline const QString kAtributoNulo = QStringLiteral("nulo");
inline const QString kTituloTroca = QString::fromUtf8("Exportação/Importação dados");

// The numbers listed in a refusal, at most.
inline constexpr int kMaximoListados = 20;
// Rows written between two calls of the progress.
inline constexpr qint64 kPassoProgresso = 2000;
// Lines one INSERT carries on the servers.
inline constexpr int kLinhasPorLote = 200;

inline Resultado recusaTroca(const QString& texto)
{
    return Resultado::recusada(texto, kTituloTroca, Prompt::Icone::Exclamacao);
}

// The key column of a table of the file.
inline QString colunaChave(const QString& tabela)
{
    if (tabela == kCabecalhos)
        return kChaveCabecalho;
    if (tabela == kLinhas)
        return kCabecalhoDaLinha;
    return kChaveMovimento;
}

// The columns of a table as the company has them, by their names in upper case; a column is
// told by its place in the list (its id).
struct ColunasTabela {
    QList<Dialecto::ColunaTabela> lista;
    QHash<QString, int> porNome;
    QStringList citadas;   // each column's name quoted for the connection's statements
    // By column: a name a file may give (Dialecto::identificadorValido), a column the company
    // keeps for itself (the import's, filled when it reads the tables).
    std::vector<char> valida, daEmpresa;
    // The ids of the names the code gives as literals, by the literal.
    mutable QHash<const char*, int> literais;

    // The column's id; -1 when the table has no such column.
    int id(const QString& nome) const { return porNome.value(nome.toUpper(), -1); }
    int id(const char* literal) const
    {
        if (const auto it = literais.constFind(literal); it != literais.cend())
            return *it;
        return *literais.insert(literal, id(QString::fromLatin1(literal)));
    }
    int tamanho() const { return int(lista.size()); }
};

inline ResultadoDe<ColunasTabela> leColunas(const QSqlDatabase& db, const QString& tabela)
{
    ResultadoDe<QList<Dialecto::ColunaTabela>> l = Dialecto::colunasTabela(db, tabela);
    if (!l)
        return Resultado(l);
    if (l->isEmpty())
        return Resultado::falha(QString::fromUtf8("A tabela %1 não existe na empresa.").arg(tabela));
    ColunasTabela c;
    c.lista = *l;
    for (int i = 0; i < c.lista.size(); ++i) {
        c.porNome.insert(c.lista.at(i).nome.toUpper(), i);
        c.citadas << Dialecto::citaIdentificador(db, c.lista.at(i).nome);
    }
    return c;
}

// Why a file could not be opened, read or written, in the user's words (the device's own text
// goes to the log).
inline QString motivoFicheiro(const QFileDevice& f, const QString& caminho, bool escrita)
{
    qWarning().noquote() << QStringLiteral("troca de dados: %1: %2").arg(caminho, f.errorString());
    switch (f.error()) {
    case QFileDevice::PermissionsError:
        return escrita ? QString::fromUtf8("não tem permissão para escrever nessa pasta")
                       : QString::fromUtf8("não tem permissão para o ler");
    case QFileDevice::ResourceError:
    case QFileDevice::WriteError:
        return escrita ? QString::fromUtf8("a escrita falhou (o disco pode estar cheio)")
                       : QString::fromUtf8("a leitura falhou");
    case QFileDevice::ReadError:
        return QString::fromUtf8("a leitura falhou");
    default:
        break;
    }
    const QFileInfo info(caminho);
    if (!escrita && !info.exists())
        return QString::fromUtf8("o ficheiro não existe");
    if (!escrita && info.isDir())
        return QString::fromUtf8("é uma pasta, não um ficheiro");
    if (escrita && !info.absoluteDir().exists())
        return QString::fromUtf8("a pasta não existe");
    return escrita ? QString::fromUtf8("não foi possível criá-lo") : QString::fromUtf8("não foi possível abri-lo");
}

// One INSERT statement per set of columns, run on one query (prepared once where statements
// are prepared); the rows go a batch at a time on the servers.
class Insercao {
public:
    Insercao(QSqlDatabase db, QString tabela) : m_db(db), m_q(db), m_tabela(std::move(tabela))
    {
        m_porLote = Dialecto::linhasPorInsercao(Dialecto::tipoDe(db), kLinhasPorLote);
    }

    // One row in the batch, its values those of the table's columns given (ids); the batch goes
    // when it is full or its columns change.
    Resultado acrescenta(const ColunasTabela& tabela, const std::vector<int>& ids, const QVariantList& valores)
    {
        if (ids != m_ids) {
            if (Resultado r = despeja(); !r)
                return r;
            m_ids = ids;
            m_colunasLote.clear();
            for (const int i : ids)
                m_colunasLote << tabela.citadas.at(i);
        }
        m_valoresLote << valores;
        if (++m_linhasLote >= m_porLote)
            return despeja();
        return {};
    }

    Resultado despeja()
    {
        if (m_linhasLote == 0)
            return {};
        const QString sql = Dialecto::insercaoMultipla(m_tabela, m_colunasLote, m_linhasLote);
        const bool ok = ModBD::correRepetida(m_q, sql, m_valoresLote, m_preparada);
        m_valoresLote.clear();
        m_linhasLote = 0;
        if (!ok)
            return ModBD::falhaDe(m_q, m_db);
        return {};
    }

private:
    QSqlDatabase m_db;
    QSqlQuery m_q;
    QString m_tabela;
    QString m_preparada;
    int m_porLote = 1;
    std::vector<int> m_ids;
    QStringList m_colunasLote;
    QVariantList m_valoresLote;
    int m_linhasLote = 0;
};

// A row of the file: the columns it gives (each a column of the company's table, by its id),
// in the file's order, and their values; and where each column of the table is in the row.
struct LinhaFicheiro {
    const ColunasTabela* tabela = nullptr;
    std::vector<int> ids;
    QVariantList valores;
    std::vector<int> posicao;   // by the table's column: its value's place, -1 when the row lacks it

    int indice(int id) const { return id >= 0 && std::size_t(id) < posicao.size() ? posicao[std::size_t(id)] : -1; }
    int indice(const char* nome) const { return tabela ? indice(tabela->id(nome)) : -1; }
    int indice(const QString& nome) const { return tabela ? indice(tabela->id(nome)) : -1; }
    // The column's value; Null when the row does not have the column.
    QVariant valor(const char* nome) const
    {
        const int i = indice(nome);
        return i >= 0 ? valores.at(i) : QVariant();
    }
    // The name of the value's column (i: its place in the row), as the company's table has it.
    const QString& nome(qsizetype i) const { return tabela->lista.at(ids[std::size_t(i)]).nome; }
};

// A row as the company stores it: a value for each of the table's columns (Null where the row
// has none), told by the column's id.
struct Registo {
    const ColunasTabela* tabela = nullptr;
    QVariantList valores;

    QVariant valor(int id) const { return id >= 0 && id < valores.size() ? valores.at(id) : QVariant(); }
    QVariant valor(const char* nome) const { return valor(tabela->id(nome)); }
};

// The save that writes a document of a type, which the import replays it through.
enum class Genero {
    Movimento,     // the document editor's save (sales, purchases, stock, orders, delivery notes, ...), with
                   // the routines that write as it does, and the production follow-up's launch
    Recibo,        // a receipt or a payment: the receipt's save, a settling movement a line
    Liquidacao,    // a settlement document: its save, a settling movement a settling line
    Fecho          // a stock closing: the closing's run
};

// A document type as the import judges what the program's saves make of its documents.
struct TipoTroca {
    int iCodigo = 0;             // DOC_COD
    QString docTipo;             // DOC_TIPO, upper-cased
    QString docTipo2;            // DOC_TIPO2, upper-cased
    int iMovCco = 0;             // DOC_MOVCCO
    bool bPrecoComIva = false;   // doc_iva
    int iTipoMov = 0;            // the editor's kind (Movimentos::TipoMovimento; 0: none)
    bool bProducao = false;      // a type some type names as its production follow-up's (Doc_Prod)
    QString sAutoNum;            // DOC_AUTONUM: what tells its documents apart
    Genero genero() const
    {
        if (iCodigo == EncerramentoStock::kTipo)
            return Genero::Fecho;
        if (docTipo == QLatin1String("B"))
            return Genero::Liquidacao;
        if (docTipo2 == QLatin1String("R"))
            return Genero::Recibo;
        return Genero::Movimento;
    }
    // A settlement document, or a receipt of a type that posts: each of its lines that names an
    // item posts one settling movement of the document's own.
    bool liquidaPorLinhas() const
    {
        return docTipo == QLatin1String("B") || (docTipo2 == QLatin1String("R") && iMovCco != 0);
    }
    // What tells one of its documents from the type's others, as the save that writes the type
    // tells it (a settlement document's save by its number alone, whatever the numbering).
    ModBD::IdentidadeDocumento identidade(const QString& numero, const QString& tipoTer, qint64 codTer,
                                          const QDate& data) const
    {
        return ModBD::identidadeDocumento(sAutoNum, iCodigo, numero, tipoTer, codTer, data, genero() == Genero::Liquidacao);
    }
    // The editor's save posts its documents: sales and purchases of a type that posts.
    bool lanca() const
    {
        return (iTipoMov == Movimentos::MovVendas || iTipoMov == Movimentos::MovCompras) && iMovCco > 0;
    }
};

// One difference of a row of the file from the program's, as a refusal words it: the file's
// side first, then the program's.
inline QString diferenca(const QString& nome, const QString& ficheiro, const QString& programa)
{
    return QString::fromUtf8("%1 %2 no ficheiro, %3 pelo programa").arg(nome, ficheiro, programa);
}

// How the program reads a column of a header or a line, for the comparisons: what it makes of
// the value (a Null text reads as the empty text, a Null number as 0).
enum class Leitura { Texto, Inteiro, Numero, Data, DataHora };

// A value of a header's or a line's column as a refusal shows it.
inline QString textoLido(const QVariant& v, Leitura l, bool valor)
{
    switch (l) {
    case Leitura::Texto: {
        const QString t = Campos::textoDeCampo(v);
        return t.isEmpty() ? QStringLiteral("(vazio)") : QLatin1Char('"') + t + QLatin1Char('"');
    }
    case Leitura::Inteiro:
        return QString::number(Campos::codigoDeCampo(v));
    case Leitura::Numero:
        if (valor)
            return Dinheiro::texto(Campos::valorNumerico(v));
        return Dinheiro::textoGeral(Campos::valorNumerico(v));
    case Leitura::Data: {
        const QDate d = Campos::dataDeCampo(v);
        return d.isValid() ? ModMain::TextoData(d) : QStringLiteral("(nenhuma)");
    }
    case Leitura::DataHora: {
        const QDateTime d = Campos::dataHoraDeCampo(v);
        return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) : QStringLiteral("(nenhuma)");
    }
    }
    return {};
}

// The name a refusal gives a column of a header or a line: the word the program's windows use,
// else the column's own name.
inline QString nomeColuna(const QString& coluna)
{
    static const QHash<QString, QString> nomes{
        {QStringLiteral("LIQU_TD"), QStringLiteral("total")},
        {QStringLiteral("TOTINC_TD"), QString::fromUtf8("incidência")},
        {QStringLiteral("TOTIVA_TD"), QStringLiteral("IVA")},
        {QStringLiteral("ILIQ_TD"), QString::fromUtf8("total ilíquido")},
        {QStringLiteral("DSCLIN_TD"), QStringLiteral("desconto das linhas")},
        {QStringLiteral("DSCFIN_TD"), QStringLiteral("desconto global")},
        {QStringLiteral("VALRET"), QString::fromUtf8("retenção")},
        {QStringLiteral("PERRET"), QString::fromUtf8("retenção (%)")},
        {QStringLiteral("CAMBIO_S"), QString::fromUtf8("câmbio")},
        {QStringLiteral("DATA_DOCUMENTO_S"), QStringLiteral("data do documento")},
        {QStringLiteral("ARMAZEM_2"), QString::fromUtf8("armazém de destino")},
        {QStringLiteral("PORTES_S"), QStringLiteral("portes")},
        {QStringLiteral("HORA_SAIDA_S"), QString::fromUtf8("hora de saída")},
        {QStringLiteral("HORA_CHEGADA_S"), QStringLiteral("hora de chegada")},
        {QStringLiteral("MARCA_S"), QStringLiteral("estado")},
        {QStringLiteral("CAB_LINHA"), QString::fromUtf8("número da linha")},
        {QStringLiteral("LINHA_DOC_LS"), QString::fromUtf8("número da linha")},
        {QStringLiteral("DATA_DOC_LS"), QStringLiteral("data")},
        {QStringLiteral("TIPO_DOC_LS"), QStringLiteral("tipo")},
        {QStringLiteral("NRDOC_LS"), QString::fromUtf8("número")},
        {QStringLiteral("TIPTER_LS"), QStringLiteral("tipo de terceiro")},
        {QStringLiteral("NRCLI_LS"), QString::fromUtf8("código do terceiro")},
        {QStringLiteral("ISENCAO_LS"), QString::fromUtf8("motivo de isenção de IVA")},
    };
    const QString c = coluna.toUpper();
    if (const auto it = nomes.constFind(c); it != nomes.cend())
        return *it;
    for (const auto& [prefixo, nome] : {std::pair{"TBINC_TD_", "incidência do escalão %1 de IVA"},
                                        std::pair{"TBTAX_TD_", "taxa do escalão %1 de IVA"},
                                        std::pair{"TBIVA_TD_", "IVA do escalão %1 de IVA"}})
        if (c.startsWith(QLatin1String(prefixo)))
            return QString::fromUtf8(nome).arg(c.mid(int(qstrlen(prefixo))));
    return coluna;
}

// Whether a header's state mark is one of the states given, as the saves and the cancellings write
// them (a header without a mark is a normal one).
inline bool marcaEscrita(const QVariant& marca, std::initializer_list<Regras::EstadoDocumento> estados)
{
    const qint64 m = Campos::codigoDeCampo(marca);
    for (const Regras::EstadoDocumento e : estados)
        if (m == Regras::valorMarca(e))
            return true;
    return false;
}

// A header's link to its movement in the treasury: the number of a movement of the treasury of
// the installation that stored the header, which here may be another document's.
inline constexpr const char* kLigacaoTesouraria = "dorsacab";

// The columns the company keeps for itself: a header's change counter, save marks, treasury
// link and mark of where it came from, a movement's change counter, and the order headers and
// movements were stored in here. The import writes them as a new document's save does before
// any treasury write, whatever the file holds, but the mark of where the header came from, which
// it writes as an import's (Esquema::kMarcaImportado: 1).
inline bool colunaDaEmpresa(const QString& nome)
{
    for (const char* c : {Esquema::kContadorCabecalho, Esquema::kMarcaGravacao, Esquema::kMarcasAnteriores, kLigacaoTesouraria,
                          Esquema::kMarcaImportado,
                          Esquema::kContadorMovimento, Esquema::kOrdemCabecalho, Esquema::kOrdemMovimento})
        if (nome.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A settled item as the refusals name it: its document's type and number, or its number.
inline QString nomeItem(qint64 ncdl, const QString& numero)
{
    return ncdl > 1000 ? QStringLiteral("%1/%2").arg(ncdl - 1000).arg(numero) : numero;
}

// Whether a movement of the file names an item it settles.
inline bool liquidaAlgo(const LinhaFicheiro& l)
{
    return !l.valor("MV_NDOC_AB").toString().trimmed().isEmpty() || Campos::codigoDeCampo(l.valor("MV_NCDL_AB")) > 0;
}

// A bill of the file: its type, number, date (as a day number) and party code, what the bill's
// save writes every row of it under.
using ChaveLetra = std::tuple<qint64, QString, qint64, qint64>;

inline ChaveLetra chaveLetra(qint64 tipo, const QVariant& numero, const QVariant& data, qint64 codTer)
{
    return {tipo, Campos::textoDeCampo(numero), Campos::dataDeCampo(data).toJulianDay(), codTer};
}

// How far a rate of the file may be from a rate the company itself recorded for that currency
// and date (Importacao::cambiosNaData), a percentage of it either way: a document's own rate, and
// the rate a posting in a third currency gives, whose amount may be that far from the document's
// total converted at the company's rate, and a unit of the currency's last decimal. The moves of
// a rate between the day a document was made and the rates the company knows of. A rate of the
// file never widens it: a document's rate is judged by it first, and counts for no other; nor
// does a rate an earlier import brought (Esquema::kMarcaImportado).
inline constexpr int kMargemPercentagem = 30;

// Article codes of the lines looked up in the company in one statement.
inline constexpr int kArtigosPorConsulta = 200;

// The import of one file into the company. Its members are defined in the files of its parts:
// ImportacaoLeitura.cpp, ImportacaoDocumentos.cpp, ImportacaoFechosRecibos.cpp and
// ImportacaoMovimentos.cpp.
class Importacao {
public:
    Importacao(QSqlDatabase db, const ContextoImportacao& ctx)
        : m_db(db), m_ctx(ctx), m_tipo(Dialecto::tipoDe(db)), m_linhas(db, kLinhas), m_verificaNumero(db), m_leDocumento(db),
          m_leMovimento(db), m_copiaProprias(db), m_leCabecalhos(db), m_leLinhasGuardadas(db), m_consultaLinha(db)
    {
        for (QSqlQuery* q : {&m_verificaNumero, &m_leDocumento, &m_leMovimento, &m_leCabecalhos, &m_leLinhasGuardadas,
                             &m_consultaLinha})
            q->setForwardOnly(true);
    }

    ResultadoDe<Contagem> corre(QFile& ficheiro, const Progresso& progresso);

private:
    // A header of the file: the document it stands for, as the file names it.
    struct DocumentoFicheiro {
        QString nome;                 // "type/number"
        QVariant chave;               // the key it was stored under; Null when nothing is written
        int iTipoDoc = 0;
        QString numero;
        const TipoTroca* tipo = nullptr;
        // Its lines not met yet; being met (the file's current document); all met (the file went on
        // to another document's); judged.
        enum class Estado : quint8 { SemLinhas, ComLinhas, Pronto, Julgado } estado = Estado::SemLinhas;
        // Judged again once every line of the file is in, from what the company holds: its lines do
        // not come together in the file, or it was refused before a line of it might still come.
        bool rever = false;
        qint64 maiorLinha = 0;        // the highest line number of it met
        ModBD::IdentidadeDocumento identidade; // as its save tells it from the type's others
    };
    // A document whose lines the file has given, with them, waiting for the next batch.
    struct Pronto {
        int documento = 0;
        std::vector<Registo> linhas;
    };
    // A document of the file with what its posting takes (the posting is made by the save's own
    // routine when the file's posting of it is read), the posting made, and what of the file it
    // has met.
    struct LancamentoFeito {
        QString nomeDoc;
        QVariant chaveCabecalho;      // the document's header
        bool lanca = false;           // its save posts it
        QDate dVencimento;            // the due date its save gives the posting
        QDate dDataDocumento;         // the document's date
        bool integrada = false;       // its lines name the delivery notes they came from
        int iMoeda = 0;               // the document's currency
        // The header, its type and its party as the posting takes them, read when it was judged.
        std::optional<ContasCorrentes::CabecalhoLancamento> cabecalho;
        std::optional<ContasCorrentes::TerceiroLancamento> terceiro;
        std::optional<ContasCorrentes::TipoLancamento> tipo;
        QVariant chave;               // the posting's MV_NR once made; Null: none
        QString sTipoTer;             // its party
        qint32 lCodTer = 0;
        long long centimos = 0;       // the posting's amount and date, once made
        QDate dData;
        bool noFicheiro = false;      // the file's posting of the document
        bool liquidadoJa = false;     // the file's immediate settlement of the document
    };
    // A line of a receipt or settlement document, and whether its settling movement was met.
    struct LinhaPorLiquidar {
        ContasCorrentes::IdentidadeItem item;
        long long centimos = 0;       // what its movement settles
        bool liquidada = false;
        int indice = 0;               // its place among the document's lines
    };
    // A receipt or settlement document as its area's loader reads it, and its lines.
    struct DocumentoPorLiquidar {
        std::optional<Recibos::ReciboGuardado> recibo;
        std::optional<Liquidacoes::LiquidacaoGuardada> liquidacao;
        QList<LinhaPorLiquidar> linhas;
        QString nome;                 // a document of the file: its name; empty: one of the company
    };
    // The codes the window's lists offer (the company's warehouses, salespeople, payment terms,
    // shipping means and types of third party), read once.
    struct Listas {
        QSet<qint64> armazens, vendedores, condicoes, expedicoes;
        QSet<QString> tiposTerceiro;
    };

    Resultado leLinha(QXmlStreamReader& r, const QString& tabela, const ColunasTabela& cols, std::vector<int>& sequencia,
                      LinhaFicheiro& linha);
    // A row dated on or before the closing date (column data of the row): listed, and nothing
    // more is written.
    void verificaFecho(const LinhaFicheiro& l, const char* data, const QString& nome);
    // Whether the company has a document of the header's identity (ocupado); a number typed by
    // hand for a type numbered automatically is kept on the type's counter.
    Resultado numera(const LinhaFicheiro& l, int iTipo, int iNumero, int iData, const ModBD::IdentidadeDocumento& identidade,
                     bool& ocupado);
    // The type's row as the import judges its documents, read once; nothing when there is none.
    ResultadoDe<const TipoTroca*> tipoTroca(int tipoDoc);
    ResultadoDe<const Listas*> listas();

    // ---- The documents, each judged by the save that writes it, once its lines are read.
    // The file's current document has all its lines: it waits for the next batch, judged when
    // the batch is full.
    Resultado fechaCorrente();
    // The documents waiting, judged with the lines the file gave, their headers read back in one
    // statement. Before every line of the file is in (final false), a document refused is judged
    // again at the end, when a line of it may still have come.
    Resultado julgaProntos(bool final);
    // Every document written and not judged yet (or to judge again), with the lines the company
    // holds, then the stock closings' counts: their lines are all read by then (the file holds
    // every header's lines before the movements).
    Resultado julgaDocumentos();
    Resultado julga(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas);
    Resultado julgaMovimento(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas);
    // The production follow-up's document (of a type some type names as its production's): the
    // differences from what its launch writes.
    QStringList diferencasProducao(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas,
                                   int& linhaDiferente);
    // The VAT exemption reasons of the lines, where the save keeps one.
    Resultado verificaMotivosIsencao(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas);
    // The codes the document's header and lines name, against the window's lists of the company.
    Resultado verificaReferencias(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas,
                                  int iTipoMov);
    Resultado verificaTerceiroCabecalho(const DocumentoFicheiro& d, const Registo& cabecalho);
    Resultado julgaCabecalhoLiquidante(const DocumentoFicheiro& d, const Registo& cabecalho, const char* genero,
                                       const Recibos::CabecalhoAGravar& doc);
    Resultado julgaRecibo(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas);
    Resultado julgaLiquidacao(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas);
    // A stock closing's header and lines as its run writes them; its counts are held against
    // what the closing computes once every document of the file is in (contaFechos).
    Resultado julgaFecho(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas);
    Resultado contaFechos();
    // The stored headers of the keys, by key (as text).
    ResultadoDe<QHash<QString, Registo>> cabecalhosGuardados(const QVariantList& chaves);
    // The stored lines of the key, in their order.
    ResultadoDe<std::vector<Registo>> linhasGuardadas(const QVariant& chave);
    // The article codes of lines waiting to be looked up in the company, each with the first line
    // that names it: refused naming that line when the company lacks one.
    Resultado verificaArtigos();
    // The stored row against the columns and values a save writes, but those ignored: each as the
    // program reads it (folga: the margin of the amounts a save computes); and the columns named
    // vazias, which the save does not write, read as nothing. tipo names the kind of row (its
    // columns the same every time). The differences, worded.
    QStringList diferencasRegisto(const char* tipo, const QString& tabela, const Registo& guardado, const QStringList& colunas,
                                  const QVariantList& valores, double folga, const QStringList& ignoradas = {},
                                  const QStringList& vazias = {});
    // How a stored row is held against a save's columns: each column's id in the row, the value
    // it is held against (-1: nothing), how it reads, whether the save computes it.
    struct CampoComparado {
        QString nome;
        int indice = 0;
        int valor = -1;
        Leitura leitura = Leitura::Texto;
        bool calculado = false;
        bool cambio = false;
    };
    struct PlanoComparacao {
        std::vector<CampoComparado> campos;
    };
    // tipo: the kind of row, whose columns are the same every time.
    const PlanoComparacao& plano(const char* tipo, const QString& tabela, const QStringList& colunas,
                                 const QStringList& ignoradas, const QStringList& vazias);
    // A document's header or line that is not what its save writes: refused naming it.
    Resultado recusaCabecalho(const DocumentoFicheiro& d, const QStringList& diferencas);
    Resultado recusaLinha(const DocumentoFicheiro& d, int linha, const QStringList& diferencas);
    // The company's own currency (vrelmda's EURO_ACT), read once; nothing when it has none.
    ResultadoDe<std::optional<qint64>> moedaEmpresa();
    // A document of the company's own currency at another rate than 1.
    Resultado verificaCambio(const DocumentoFicheiro& d, const Registo& cabecalho);
    // The rates of the currency the company recorded for a document of the date: its currency
    // table's (1 when the table has none), and of those recorded by date (m_cambiosEmpresa), the
    // ones of the latest date up to it, or when there is none, of the earliest after it. Each
    // once, the table's first.
    std::vector<double> cambiosNaData(qint64 moeda, const QDate& data) const;
    // A rate of the file (a document's own, or the one a posting's amount gives) within
    // kMargemPercentagem of one of those rates, either way.
    static bool cambioPerto(double cambio, const std::vector<double>& daEmpresa);
    // A rate of the file that is not near one of the company's for the currency and date: a
    // document's own (documento, of that date, in that currency), or the one the posting of the
    // document to its party (terceiro: "type code") in its account's currency gives for the
    // document's total. Kept to be told with every other the file needs, once the file has been
    // read through, in one refusal with what to do (m_cambiosEmFalta).
    void cambioEmFalta(qint64 moeda, const QDate& data, double cambio, const QString& documento, const QString& terceiro = {},
                       double total = 0);
    // The currency of a party in the company; nothing when the party does not exist.
    ResultadoDe<std::optional<qint64>> moedaTerceiro(const QString& tipoTer, qint32 codTer);
    // The payment terms of a party (CONDTER); nothing when the party does not exist.
    ResultadoDe<std::optional<qint64>> condicaoTerceiro(const QString& tipoTer, qint32 codTer);
    // A row of the file that stands in the party's currency (moeda) as its save wrote it then: the
    // party must have that currency in the company, else refused naming that cause (onde: the row).
    Resultado verificaMoedaTerceiro(const QString& tipoTer, qint32 codTer, const QVariant& moeda, const QString& onde);
    // The right of the user to make current-account entries, which manual entries and bills need.
    Resultado verificaDireitoContas(const QString& movimento);

    // ---- The movements.
    // The posting of a document of the file, made by the save's own routine with the file's
    // posting in hand, and checked against it.
    Resultado lancaDocumento(LinhaFicheiro& l, LancamentoFeito& feito);
    // The amount the file's posting holds, in a third currency (neither the document's nor the
    // company's) that the party keeps its account in: taken when it is within kMargemPercentagem of
    // the document's total at a rate of that currency the company recorded for the document's
    // date (cambiosNaData); when it is the total at another rate, taken too, and that rate told
    // with the others the file needs (cambioEmFalta), which refuses the file at its end; else
    // nothing, and why.
    std::optional<double> valorNoutraMoeda(const LinhaFicheiro& l, const LancamentoFeito& feito, qint64 moedaTer,
                                           QString& porque);
    // A settling movement: checked (adia: an item or own document not found yet leaves the row
    // for the end of the file, adiada set) and written, or refused.
    Resultado liquidacao(LinhaFicheiro& l, bool adia, bool& adiada);
    // The lines of a receipt or settlement document of the company (its header key) through its
    // area's loader, those whose movements the company holds met already; held while one is not
    // met.
    ResultadoDe<DocumentoPorLiquidar*> linhasPorLiquidar(const QVariant& chave, const TipoTroca& tipo, int tipoDoc,
                                                           const QString& numero, const QString& tipoTer, qint32 codTer);
    // The immediate settlement of a posting the import made, by the save's own routine, checked
    // against the file's row.
    Resultado liquidacaoImediata(const LinhaFicheiro& l, LancamentoFeito& feito, const QString& nomeDoc);
    // A movement that settles nothing: a posting of a document of the file, met against the one
    // its save makes, or a manual entry.
    Resultado lancamento(LinhaFicheiro& l);
    // A movement of a manual type: judged by the entry window's own checks (its item taken
    // already when it settles one), written by the entry's save and checked against the file's
    // row.
    Resultado lancamentoManual(const LinhaFicheiro& l);
    // The bills of the file, each written whole by the bills' save, those that settle a bill of
    // the file after it.
    Resultado importaLetras();
    // One bill of the file: its rows (its own row and its settling rows) judged and written as
    // the bill window's save writes them, then each checked against the file's row.
    Resultado importaLetra(const std::vector<LinhaFicheiro>& linhas);
    // A current-account type of the company (vreldoccco) with its abbreviation; nothing when the
    // company has no such type.
    ResultadoDe<std::optional<QString>> tipoContaCorrente(qint64 codigo);
    // How the row of the file differs from the program's row (its values of the columns the
    // posting routines write, in kColunasLancamento's order), worded; empty when it does not.
    // antigas: a Null of the file in the month or the currency reads as the program's (an older
    // program's manual entry).
    QStringList diferencas(const LinhaFicheiro& l, const QVariantList& programa, bool antigas = false);
    // The same against the program's row of the key, read back.
    ResultadoDe<QStringList> diferencasGuardadas(const LinhaFicheiro& l, const QVariant& chave, bool antigas = false);
    // The file's own columns of the row (kColunasLancamento aside) written onto the program's.
    Resultado copiaProprias(const LinhaFicheiro& l, const QVariant& chave);
    // The row of the file against the program's row of the key, of the document named: refused
    // with the text given (%1 the document, %2 the differences) when they differ, else the file's
    // own columns copied. programa: the program's row as it was written (nothing: read back).
    Resultado confere(const LinhaFicheiro& l, const QVariant& chave, const QString& nomeDoc, const QString& recusa,
                      bool antigas = false, const std::optional<QVariantList>& programa = std::nullopt);
    // A new movement's number key went to chave: the next one to try.
    void seguinteMovimento(const QVariant& chave);
    Resultado cabecalho(LinhaFicheiro& l);
    Resultado linhaDocumento(LinhaFicheiro& l);
    Resultado movimento(LinhaFicheiro& l);
    // What the end of the file leaves to judge: the bills, the settling movements put off, and
    // every posting and settling movement a save of the file makes that the file lacks.
    Resultado conclui();

    QSqlDatabase m_db;
    ContextoImportacao m_ctx;
    TipoBD m_tipo;
    QHash<QString, ColunasTabela> m_colunas;
    Insercao m_linhas;
    QSqlQuery m_verificaNumero;
    QString m_preparadaNumero;
    // A settling movement's own document, and a movement the program wrote, read again for each.
    QSqlQuery m_leDocumento;
    QString m_preparadaDocumento;
    QSqlQuery m_leMovimento;
    QString m_preparadaMovimento;
    // The file's own columns written onto a movement the program wrote: the same columns row
    // after row, so the statement is prepared once.
    QSqlQuery m_copiaProprias;
    QString m_preparadaCopia;
    // Stored headers and lines, read back to be judged; a line of a document looked for.
    QSqlQuery m_leCabecalhos;
    QString m_preparadaCabecalhos;
    QSqlQuery m_leLinhasGuardadas;
    QString m_preparadaLinhas;
    QSqlQuery m_consultaLinha;
    QString m_preparadaConsultaLinha;
    // The documents of the file, in its order, and the document each header key of the file names.
    std::vector<DocumentoFicheiro> m_documentos;
    QHash<QString, int> m_porChave;
    std::map<ModBD::IdentidadeDocumento, int> m_identidadesFicheiro; // the numbered documents of the file
    qint64 m_porJulgar = 0;                 // documents written and not judged yet (or to judge again)
    int m_corrente = -1;                    // the document whose lines the file is giving
    std::vector<Registo> m_linhasCorrentes; // and its lines so far
    std::vector<Pronto> m_prontos;
    bool m_emMovimentos = false;            // the file has gone on to the movements
    // The stock closings of the file judged, by date, their counts not held yet against what the
    // closing computes.
    std::map<QDate, std::set<int>> m_fechos;
    // The article codes of the lines: found in the company, and waiting to be looked up (each with
    // the line that first names it).
    QSet<QString> m_artigos;
    QHash<QString, QString> m_artigosPorVer;
    QVariant m_proximaCabecalho;
    QVariant m_proximoMovimento;
    // Once a document is refused, the rest of the file is only checked.
    bool m_escreve = true;
    QStringList m_repetidos;
    qint64 m_repetidosAlem = 0;
    std::optional<QDate> m_fecho;   // read inside the import's transaction
    // Settling rows read before the item they settle (a file of GUID keys lists the movements
    // in the keys' order): checked and written at the end.
    std::vector<LinhaFicheiro> m_liquidacoesAdiadas;
    // The documents of the file, by their identity, which a posting of theirs gives (MV_CDL less
    // 1000, MV_DO, and for a type numbered by hand MV_TIPO, MV_COD and MV_DATA).
    std::map<ModBD::IdentidadeDocumento, LancamentoFeito> m_lancamentos;
    // The identity of the document of type cdl - 1000 and number numero whose posting or
    // immediate settlement l is; none when the company has no such type.
    ResultadoDe<std::optional<ModBD::IdentidadeDocumento>> identidadeLancada(qint64 cdl, const QString& numero,
                                                                             const LinhaFicheiro& l);
    // The lines of receipts and settlement documents with a line not yet met, by their header's key.
    std::map<QString, DocumentoPorLiquidar> m_porLiquidar;
    std::map<int, std::optional<TipoTroca>> m_tiposLidos;
    std::optional<QSet<int>> m_tiposProducao;                    // the types named as production's, once read
    std::optional<Listas> m_listas;
    std::optional<QHash<qint64, QString>> m_tiposContaCorrente;   // vreldoccco's abbreviations by code, once read
    QHash<QString, std::optional<qint64>> m_moedasTerceiros;       // by "type code"
    QHash<QString, std::optional<qint64>> m_condicoesTerceiros;    // the parties' payment terms, by "type code"
    std::optional<std::optional<qint64>> m_moedaEmpresa;          // vrelmda's EURO_ACT, once read
    std::optional<Resultado> m_direitoContas;                     // the right to current-account entries, once judged
    QHash<qint64, std::optional<Movimentos::Moeda>> m_moedas;     // a document's currency (vrelmoe), by code
    // The rates of each currency the company itself recorded, read before the file writes any:
    // its currency table's, and by date those the table was saved with for a day (vrelcamb) and
    // those its own documents that post to the current accounts were saved at, not cancelled
    // (Esquema::kMarcaImportado not set: no document an import brought, nor an order or a draft).
    struct CambiosMoeda {
        std::optional<double> tabela;
        std::map<QDate, std::vector<double>> porData;
    };
    QHash<qint64, CambiosMoeda> m_cambiosEmpresa;
    // The rates the file's documents need that the company does not have, worded, in the file's
    // order (the first kMaximoListados), and how many more.
    QStringList m_cambiosEmFalta;
    qint64 m_cambiosEmFaltaAlem = 0;
    Movimentos::LeiturasVerificacao m_leiturasVerificacao;        // the save's checks' reads, once per file
    QHash<QString, PlanoComparacao> m_planos;                     // by kind of row
    // The rows of the bills of the file, held to the end of the file, and the bills in the file's order.
    std::map<ChaveLetra, std::vector<LinhaFicheiro>> m_letras;
    std::vector<ChaveLetra> m_ordemLetras;
    QHash<QString, QString> m_kinds;              // a type of third party's kind (TIPOS_TIPO)
    QHash<QString, QStringList> m_tiposDoKind;    // the types of third party of a kind
    QStringList m_antesFecho;
    qint64 m_antesFechoAlem = 0;
    Contagem m_contagem;
    // The file's rows carry the order they were stored in; its keys are GUID texts; the
    // highest creation order of headers and movements before the import's rows.
    bool m_ordemNoFicheiro = false;
    bool m_chavesGuidFicheiro = false;
    QHash<QString, qint64> m_ordemAntes;
    // Such a file's creation times of its headers by their new key, to the millisecond the file
    // holds, which a server's column keeps only to the second.
    QHash<QString, QDateTime> m_criacaoFicheiro;
    // A file with its rows' order: the places of its movements by their identity, in the file's order.
    QHash<QString, QList<qint64>> m_lugaresMovimento;
};

} // namespace Interno

} // namespace ExportacaoDados
