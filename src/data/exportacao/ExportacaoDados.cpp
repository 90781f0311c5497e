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

namespace {

const QString kCabecalhos = QStringLiteral("vrelcabstk");
const QString kLinhas = QStringLiteral("vrellinstk");
const QString kMovimentos = QStringLiteral("vrelmov");
const QString kChaveCabecalho = QStringLiteral("CHAVE_CABECALHO");
const QString kCabecalhoDaLinha = QStringLiteral("CAB_NUMERO");
const QString kChaveMovimento = QStringLiteral("MV_NR");
const QString kAtributoNulo = QStringLiteral("nulo");
const QString kTituloTroca = QString::fromUtf8("Exportação/Importação dados");

// The numbers listed in a refusal, at most.
constexpr int kMaximoListados = 20;
// Rows written between two calls of the progress.
constexpr qint64 kPassoProgresso = 2000;
// Lines one INSERT carries on the servers.
constexpr int kLinhasPorLote = 200;

Resultado recusaTroca(const QString& texto)
{
    return Resultado::recusada(texto, kTituloTroca, Prompt::Icone::Exclamacao);
}

// The key column of a table of the file.
QString colunaChave(const QString& tabela)
{
    if (tabela == kCabecalhos)
        return kChaveCabecalho;
    if (tabela == kLinhas)
        return kCabecalhoDaLinha;
    return kChaveMovimento;
}

// Whether XML 1.0 can carry every character of the text.
bool textoXmlValido(const QString& t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= t.size() || !QChar::isLowSurrogate(t.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// A text as character data; a carriage return goes as a character reference.
void escreveTexto(QXmlStreamWriter& w, const QString& t)
{
    qsizetype inicio = 0;
    for (;;) {
        const qsizetype cr = t.indexOf(QLatin1Char('\r'), inicio);
        if (cr < 0) {
            if (inicio < t.size())
                w.writeCharacters(inicio == 0 ? t : t.mid(inicio));
            return;
        }
        if (cr > inicio)
            w.writeCharacters(t.mid(inicio, cr - inicio));
        w.writeEntityReference(QStringLiteral("#13"));
        inicio = cr + 1;
    }
}

QString numeroInvariante(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// A stored value in the file's form for its column's kind.
QString textoDoValor(const QVariant& v, const std::optional<TipoCampo>& tipo)
{
    if (!tipo)
        return v.toString();
    switch (*tipo) {
    case TipoCampo::Pequeno:
    case TipoCampo::Inteiro:
    case TipoCampo::Longo:
    case TipoCampo::AutoNumero:
    case TipoCampo::Chave: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok && (v.typeId() != QMetaType::QString || QString::number(n) == v.toString()))
            return QString::number(n);
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            return numeroInvariante(d);
        }
        return v.toString();
    }
    case TipoCampo::Numero:
    case TipoCampo::Duplo: {
        if (v.typeId() == QMetaType::QString) {
            // A decimal of the server comes as its text ("12.3400000"): already invariant.
            bool ok = false;
            v.toString().toDouble(&ok);
            if (ok)
                return v.toString().trimmed();
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? numeroInvariante(d) : v.toString();
    }
    case TipoCampo::Data: {
        QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!d.isValid() && v.typeId() == QMetaType::QString)
            d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? d.toString(Qt::ISODate) : v.toString();
    }
    case TipoCampo::DataHora: {
        QDateTime dh = v.toDateTime();
        if (!dh.isValid() && v.typeId() == QMetaType::QString)
            dh = QDateTime::fromString(v.toString().trimmed().replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
        if (!dh.isValid())
            return v.toString();
        return dh.toString(dh.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
    }
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        break;
    }
    return v.toString();
}

// A value of the file in its column's kind, through the checks a save makes of what it writes
// (the same on every kind of database); nothing when it does not fit.
std::optional<QVariant> valorDoTexto(const QString& t, const QString& tabela, const Dialecto::ColunaTabela& c)
{
    // A text within its column as the data model sizes it (SQLite would keep any length).
    const auto textoCabe = [&]() { return c.tamanho <= 0 || t.size() <= c.tamanho; };
    if (!c.tipo)
        return Validacao::tamanho(tabela, c.nome, c.nome, t) && textoCabe() ? std::optional<QVariant>(QVariant(t))
                                                                            : std::nullopt;
    switch (*c.tipo) {
    case TipoCampo::Pequeno:
    case TipoCampo::Inteiro:
    case TipoCampo::Longo:
    case TipoCampo::AutoNumero:
    case TipoCampo::Chave: {
        bool ok = false;
        const qlonglong n = t.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // The servers' widths on every kind (SQLite would keep any whole number).
        if (*c.tipo == TipoCampo::Pequeno && (n < -32768 || n > 32767))
            return std::nullopt;
        if (*c.tipo == TipoCampo::Inteiro
            && (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()))
            return std::nullopt;
        return QVariant(n);
    }
    case TipoCampo::Numero:
    case TipoCampo::Duplo: {
        bool ok = false;
        const double d = t.trimmed().toDouble(&ok);
        if (!ok || !ModBD::verificaValor(d, c.nome))
            return std::nullopt;
        return QVariant(d);
    }
    case TipoCampo::Data: {
        const QDate d = QDate::fromString(t.trimmed(), Qt::ISODate);
        if (!ModBD::verificaData(d, c.nome))
            return std::nullopt;
        return QVariant(d);
    }
    case TipoCampo::DataHora: {
        const QString s = t.trimmed();
        QDateTime dh = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dh.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dh = QDateTime(d, QTime(0, 0));
        }
        if (!dh.isValid() || !ModBD::verificaData(dh.date(), c.nome))
            return std::nullopt;
        return QVariant(dh);
    }
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        break;
    }
    if (!textoCabe() || !Validacao::tamanho(tabela, c.nome, c.nome, t))
        return std::nullopt;
    return QVariant(t);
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

ResultadoDe<ColunasTabela> leColunas(const QSqlDatabase& db, const QString& tabela)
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

ResultadoDe<qint64> contaLinhas(const QSqlDatabase& db, const QString& tabela)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM ") + Dialecto::citaIdentificador(db, tabela), {}))
        return ModBD::falhaDe(q, db);
    return q.next() ? q.value(0).toLongLong() : qint64(0);
}

// Why a file could not be opened, read or written, in the user's words (the device's own text
// goes to the log).
QString motivoFicheiro(const QFileDevice& f, const QString& caminho, bool escrita)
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

} // namespace

const QStringList& tabelas()
{
    static const QStringList t{kCabecalhos, kLinhas, kMovimentos};
    return t;
}

// ---- Export ---------------------------------------------------------------------------------

ResultadoDe<Contagem> exporta(QSqlDatabase db, const QString& caminho, qint16 iCodUtil, const Progresso& progresso)
{
    // The file carries every document of the company: a user from whom a type is hidden may not
    // write it.
    if (const Resultado r = Regras::permiteExportar(db, iCodUtil); !r)
        return r;
    QList<ColunasTabela> colunas;
    qint64 total = 0;
    for (const QString& t : tabelas()) {
        ResultadoDe<ColunasTabela> c = leColunas(db, t);
        if (!c)
            return Resultado(c);
        for (const Dialecto::ColunaTabela& col : c->lista)
            if (!Dialecto::identificadorValido(col.nome))
                return Resultado::falha(
                    QString::fromUtf8("A coluna \"%1\" da tabela %2 não tem um nome que o ficheiro admita.").arg(col.nome, t));
        colunas << *c;
        ResultadoDe<qint64> n = contaLinhas(db, t);
        if (!n)
            return Resultado(n);
        total += *n;
    }

    QSaveFile ficheiro(caminho);
    if (!ficheiro.open(QIODevice::WriteOnly))
        return Resultado::falha(QString::fromUtf8("Não foi possível criar o ficheiro %1: %2.")
                                    .arg(QDir::toNativeSeparators(caminho), motivoFicheiro(ficheiro, caminho, true)));
    QXmlStreamWriter w(&ficheiro);
    w.setAutoFormatting(false);
    w.writeStartDocument();
    w.writeCharacters(QStringLiteral("\n"));
    w.writeStartElement(QLatin1String(kRaiz));
    w.writeAttribute(QStringLiteral("versao"), QString::number(kVersao));
    w.writeCharacters(QStringLiteral("\n"));

    Contagem contagem;
    qint64 feito = 0;
    if (progresso)
        progresso(0, total);
    for (int it = 0; it < tabelas().size(); ++it) {
        const QString& tabela = tabelas().at(it);
        const ColunasTabela& cols = colunas.at(it);
        const QStringList& citadas = cols.citadas;
        // In the order the rows were stored (the headers' and movements' creation order, a
        // document's lines by its header's, then their own number), never by the key, which with
        // GUID keys says nothing of it: a file read into a company of number keys gives them
        // their keys in that order.
        QString ordem;
        if (tabela == kLinhas)
            ordem = QStringLiteral("(SELECT h.%1 FROM vrelcabstk h WHERE h.CHAVE_CABECALHO = %2.CAB_NUMERO), %3, %4")
                        .arg(QLatin1String(Esquema::kOrdemCabecalho), tabela,
                             Dialecto::citaIdentificador(db, colunaChave(tabela)),
                             Dialecto::citaIdentificador(db, QStringLiteral("CAB_LINHA")));
        else
            ordem = Dialecto::citaIdentificador(db, QLatin1String(tabela == kCabecalhos ? Esquema::kOrdemCabecalho
                                                                                        : Esquema::kOrdemMovimento))
                  + QStringLiteral(", ") + Dialecto::citaIdentificador(db, colunaChave(tabela));
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(citadas.join(QStringLiteral(", ")), Dialecto::citaIdentificador(db, tabela), ordem);
        Dialecto::Leitura l(db);
        if (!l.executa(sql, {}))
            return ModBD::falhaDe(l.erro(), db);
        qint64* conta = it == 0 ? &contagem.cabecalhos : it == 1 ? &contagem.linhas : &contagem.movimentos;
        while (l.proxima()) {
            w.writeStartElement(tabela);
            for (int i = 0; i < cols.lista.size(); ++i) {
                const Dialecto::ColunaTabela& c = cols.lista.at(i);
                if (l.nulo(i)) {
                    w.writeEmptyElement(c.nome);
                    w.writeAttribute(kAtributoNulo, QStringLiteral("1"));
                    continue;
                }
                const QString t = textoDoValor(l.valor(i), c.tipo);
                if (!textoXmlValido(t))
                    return recusaTroca(QString::fromUtf8("A coluna %1 de uma linha da tabela %2 tem caracteres que o "
                                                         "ficheiro XML não admite. Nada foi exportado.")
                                           .arg(c.nome, tabela));
                w.writeStartElement(c.nome);
                escreveTexto(w, t);
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeCharacters(QStringLiteral("\n"));
            ++*conta;
            if (++feito % kPassoProgresso == 0) {
                if (w.hasError())
                    break;
                if (progresso)
                    progresso(feito, total);
            }
        }
        if (l.erro().isValid())
            return ModBD::falhaDe(l.erro(), db);
        if (w.hasError())
            break;
    }
    w.writeEndElement();
    w.writeEndDocument();
    if (w.hasError() || !ficheiro.commit())
        return Resultado::falha(QString::fromUtf8("Não foi possível escrever o ficheiro %1: %2.")
                                    .arg(QDir::toNativeSeparators(caminho), motivoFicheiro(ficheiro, caminho, true)));
    if (progresso)
        progresso(total, total);
    return contagem;
}

// ---- Import ---------------------------------------------------------------------------------

namespace {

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

// The file as the XML reader gets it, a block at a time, with a bound on every run of characters
// between two markup delimiters ('<' and '>'): a value (or a tag) longer than any column takes is
// refused as the reader reaches it, before the reader gathers it into memory. The reader then
// sees the end of its data, and the caller tells the refusal by excedido().
class FicheiroLimitado : public QIODevice {
public:
    FicheiroLimitado(QFile& f, qint64 maximoCorrida) : m_f(f), m_maximo(maximoCorrida) {}
    bool isSequential() const override { return true; }
    bool excedido() const { return m_excedido; }
    qint64 lidos() const { return m_lidos; }

protected:
    qint64 readData(char* dados, qint64 maximo) override
    {
        if (m_excedido)
            return -1;
        const qint64 n = m_f.read(dados, maximo);
        if (n <= 0)
            return n;
        for (qint64 i = 0; i < n; ++i) {
            const char c = dados[i];
            if (c == '<' || c == '>') {
                m_corrida = 0;
            } else if (++m_corrida > m_maximo) {
                m_excedido = true;
                return -1;
            }
        }
        m_lidos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile& m_f;
    qint64 m_maximo;
    qint64 m_corrida = 0;
    qint64 m_lidos = 0;
    bool m_excedido = false;
};

// The longest run of characters a value of the file may take: the longest text a column of the
// exchanged tables takes, in UTF-8 and escaped as XML escapes it at worst.
qint64 maximoCorrida()
{
    qint64 maior = Validacao::kMaximoTextoLongo;
    for (const QString& t : tabelas())
        if (const Esquema::Tabela* tab = Esquema::tabela(t))
            for (const Esquema::Campo& c : tab->campos)
                maior = std::max<qint64>(maior, qint64(c.tamanho) * 4);
    return maior * 6;
}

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

// The row a statement of every column of the table, in their order, is on.
Registo registoLido(const QSqlQuery& q, const ColunasTabela& cols)
{
    Registo r;
    r.tabela = &cols;
    r.valores.reserve(cols.tamanho());
    for (int i = 0; i < cols.tamanho(); ++i)
        r.valores << q.value(i);
    return r;
}

// The row of the file as the company stores it.
Registo registoDe(const LinhaFicheiro& l)
{
    Registo r;
    r.tabela = l.tabela;
    r.valores.resize(l.tabela->tamanho());
    for (std::size_t i = 0; i < l.ids.size(); ++i)
        r.valores[l.ids[i]] = l.valores.at(qsizetype(i));
    return r;
}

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

// The columns of a movement that the posting routines write: a row of the file that stands for
// a posting or an immediate settlement the program makes has them as the program's row has
// them. The others (MV_DI, ObsCCO and the company's own columns) are the file's.
enum class FormaColuna { Texto, Inteiro, Valor, Data, Lado };
struct ColunaLancamento {
    const char* coluna;
    const char* nome;   // as a refusal names it
    FormaColuna forma;
};
constexpr ColunaLancamento kColunasLancamento[] = {
    {"MV_TIPO", "terceiro", FormaColuna::Texto},
    {"MV_COD", "terceiro", FormaColuna::Inteiro},
    {"MV_CDL", "tipo", FormaColuna::Inteiro},
    {"MV_DO", "número", FormaColuna::Texto},
    {"MV_DATA", "data", FormaColuna::Data},
    {"MV_MES", "mês", FormaColuna::Inteiro},
    {"MV_TRG", "lado", FormaColuna::Lado},
    {"MV_VAL", "valor", FormaColuna::Valor},
    {"MV_MOEDA", "moeda", FormaColuna::Inteiro},
    {"MV_DTV", "vencimento", FormaColuna::Data},
    {"MV_NCDL_AB", "tipo do documento liquidado", FormaColuna::Inteiro},
    {"MV_NDOC_AB", "número do documento liquidado", FormaColuna::Texto},
    {"MV_DATA_AB", "data do documento liquidado", FormaColuna::Data},
    {"MV_VALI_AB", "valor do documento liquidado", FormaColuna::Valor},
    {"MV_DTVC_AB", "vencimento do documento liquidado", FormaColuna::Data},
    {"MV_TREG_AB", "lado do documento liquidado", FormaColuna::Lado},
};

bool colunaDeLancamento(const QString& nome)
{
    for (const ColunaLancamento& c : kColunasLancamento)
        if (nome.compare(QLatin1String(c.coluna), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A value of a movement's column as a refusal shows it; equal values show alike.
QString textoColuna(const QVariant& v, FormaColuna forma)
{
    switch (forma) {
    case FormaColuna::Texto: {
        const QString t = Campos::textoDeCampo(v);
        return t.isEmpty() ? QStringLiteral("(vazio)") : t;
    }
    case FormaColuna::Inteiro:
        return QString::number(Campos::codigoDeCampo(v));
    case FormaColuna::Valor:
        return Dinheiro::texto(Dinheiro::valorGuardado(v));
    case FormaColuna::Data: {
        const QDate d = Campos::dataDeCampo(v);
        return d.isValid() ? ModMain::TextoData(d) : QStringLiteral("(nenhuma)");
    }
    case FormaColuna::Lado:
        return Campos::codigoDeCampo(v) == 0 ? QString::fromUtf8("débito") : QString::fromUtf8("crédito");
    }
    return {};
}

// One difference of a row of the file from the program's, as a refusal words it: the file's
// side first, then the program's.
QString diferenca(const QString& nome, const QString& ficheiro, const QString& programa)
{
    return QString::fromUtf8("%1 %2 no ficheiro, %3 pelo programa").arg(nome, ficheiro, programa);
}

// How the program reads a column of a header or a line, for the comparisons: what it makes of
// the value (a Null text reads as the empty text, a Null number as 0).
enum class Leitura { Texto, Inteiro, Numero, Data, DataHora };

Leitura leituraDe(const Dialecto::ColunaTabela* c)
{
    if (!c || !c->tipo)
        return Leitura::Texto;
    switch (*c->tipo) {
    case TipoCampo::Pequeno:
    case TipoCampo::Inteiro:
    case TipoCampo::Longo:
    case TipoCampo::AutoNumero:
    case TipoCampo::Chave:
        return Leitura::Inteiro;
    case TipoCampo::Numero:
    case TipoCampo::Duplo:
        return Leitura::Numero;
    case TipoCampo::Data:
        return Leitura::Data;
    case TipoCampo::DataHora:
        return Leitura::DataHora;
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        break;
    }
    return Leitura::Texto;
}

// Whether two values read alike; numbers within the margin given (and what the servers' columns
// keep of a number, 7 decimals).
bool igualLido(const QVariant& a, const QVariant& b, Leitura l, double folga = 0)
{
    switch (l) {
    case Leitura::Texto:
        return Campos::textoDeCampo(a) == Campos::textoDeCampo(b);
    case Leitura::Inteiro:
        return Campos::codigoDeCampo(a) == Campos::codigoDeCampo(b);
    case Leitura::Numero:
        return std::fabs(Campos::valorNumerico(a) - Campos::valorNumerico(b)) <= std::max(folga, 5e-8);
    case Leitura::Data:
        return Campos::dataDeCampo(a) == Campos::dataDeCampo(b);
    case Leitura::DataHora:
        return Campos::dataHoraDeCampo(a) == Campos::dataHoraDeCampo(b);
    }
    return false;
}

// A value of a header's or a line's column as a refusal shows it.
QString textoLido(const QVariant& v, Leitura l, bool valor)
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
QString nomeColuna(const QString& coluna)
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
bool marcaEscrita(const QVariant& marca, std::initializer_list<Regras::EstadoDocumento> estados)
{
    const qint64 m = Campos::codigoDeCampo(marca);
    for (const Regras::EstadoDocumento e : estados)
        if (m == Regras::valorMarca(e))
            return true;
    return false;
}

// The amounts of a header that a save computes from the lines: held to the file's within what
// the lines' rounding may move (a cent a line).
bool valorCalculado(const QString& coluna)
{
    const QString c = coluna.toUpper();
    return c == QLatin1String("ILIQ_TD") || c == QLatin1String("TOTINC_TD") || c == QLatin1String("TOTIVA_TD")
        || c == QLatin1String("DSCFIN_TD") || c == QLatin1String("DSCLIN_TD") || c == QLatin1String("LIQU_TD")
        || c == QLatin1String("VALRET") || c.startsWith(QLatin1String("TBINC_TD_")) || c.startsWith(QLatin1String("TBIVA_TD_"));
}

// A header's link to its movement in the treasury: the number of a movement of the treasury of
// the installation that stored the header, which here may be another document's.
constexpr const char* kLigacaoTesouraria = "dorsacab";

// The columns the company keeps for itself: a header's change counter, save mark and treasury
// link, a movement's change counter, and the order headers and movements were stored in here.
// The import writes them as a new document's save does before any treasury write, whatever the
// file holds.
bool colunaDaEmpresa(const QString& nome)
{
    for (const char* c : {Esquema::kContadorCabecalho, Esquema::kMarcaGravacao, kLigacaoTesouraria,
                          Esquema::kContadorMovimento, Esquema::kOrdemCabecalho, Esquema::kOrdemMovimento})
        if (nome.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// What tells a movement of an exchange file from the others it is written with, by which the
// import finds each row it wrote among the file's (its place): NULL read as empty.
const QStringList& colunasIdentidadeMovimento()
{
    static const QStringList c{QStringLiteral("MV_TIPO"), QStringLiteral("MV_COD"), QStringLiteral("MV_CDL"), QStringLiteral("MV_DO"),
                               QStringLiteral("MV_NDOC_AB")};
    return c;
}
QString identidadeMovimento(const QVariantList& valores)
{
    QStringList t;
    for (const QVariant& v : valores)
        t << (v.isNull() ? QString() : v.toString().trimmed());
    return t.join(QChar(0x1f));
}

// A settled item as the refusals name it: its document's type and number, or its number.
QString nomeItem(qint64 ncdl, const QString& numero)
{
    return ncdl > 1000 ? QStringLiteral("%1/%2").arg(ncdl - 1000).arg(numero) : numero;
}

// A movement of the file as the refusals name it: its type, number and party.
QString nomeMovimento(const LinhaFicheiro& l)
{
    return QString::fromUtf8("%1/%2 do terceiro %3 %4")
        .arg(Campos::codigoDeCampo(l.valor("MV_CDL")))
        .arg(Campos::textoDeCampo(l.valor("MV_DO")), Campos::textoDeCampo(l.valor("MV_TIPO")))
        .arg(Campos::codigoDeCampo(l.valor("MV_COD")));
}

// Whether a movement of the file names an item it settles.
bool liquidaAlgo(const LinhaFicheiro& l)
{
    return !l.valor("MV_NDOC_AB").toString().trimmed().isEmpty() || Campos::codigoDeCampo(l.valor("MV_NCDL_AB")) > 0;
}

// A bill of the file: its type, number, date (as a day number) and party code, what the bill's
// save writes every row of it under.
using ChaveLetra = std::tuple<qint64, QString, qint64, qint64>;

ChaveLetra chaveLetra(qint64 tipo, const QVariant& numero, const QVariant& data, qint64 codTer)
{
    return {tipo, Campos::textoDeCampo(numero), Campos::dataDeCampo(data).toJulianDay(), codTer};
}

// Why the XML reader stopped, in the user's words (its own text goes to the log).
QString motivoXml(const QXmlStreamReader& r)
{
    qWarning().noquote() << QStringLiteral("troca de dados: XML: %1").arg(r.errorString());
    switch (r.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QString::fromUtf8("o ficheiro acaba antes do fim dos dados: está incompleto");
    case QXmlStreamReader::UnexpectedElementError:
        return QString::fromUtf8("há um elemento onde não é esperado");
    case QXmlStreamReader::NotWellFormedError:
        return QString::fromUtf8("o texto não está bem formado");
    default:
        break;
    }
    return QString::fromUtf8("o XML não pode ser lido");
}

// The columns of a receipt's or settlement document's header that its save does not set from
// the document (its state, which a cancelling changes), and those it leaves empty.
const QStringList& colunasLivresRecibo()
{
    static const QStringList c{QStringLiteral("MARCA_S")};
    return c;
}
const QStringList& colunasVaziasRecibo()
{
    static const QStringList c{QStringLiteral("dataent"), QStringLiteral("matricula"), QStringLiteral("datcria")};
    return c;
}
// The columns of a receipt's or settlement document's line that its save leaves empty (and the
// withholding of a settlement document's).
QStringList linhaVaziaRecibo(bool liquidacao)
{
    QStringList c{QStringLiteral("Encom_LS"), QStringLiteral("Encomt_ls"), QStringLiteral("nserie"), QStringLiteral("Cor"),
                  QStringLiteral("Tamanho"), QStringLiteral("Custo"), QLatin1String(Esquema::kMotivoIsencaoLinha)};
    if (liquidacao)
        c << QStringLiteral("Ret");
    return c;
}

// Documents judged together: their headers are read back from the company in one statement.
constexpr int kDocumentosPorLote = 100;
// Article codes of the lines looked up in the company in one statement.
constexpr int kArtigosPorConsulta = 200;
// How far a posting in a third currency may be from the document's total converted at a rate
// of that currency which the file or the rate table gives (a percentage of that value either
// way, and a unit of the currency's last decimal): the moves of a rate between the day a
// document was made and the rates the import knows of. Beyond it the file's amount is no
// conversion the save made.
constexpr int kMargemPercentagem = 30;
// How far the rate of a currency that a document of the file gives may be from the rate table's,
// as a factor either way, to count as a rate that currency had: a rate that doubled or halved
// since. A rate beyond it would take any amount in that currency for a conversion.
constexpr double kFactorCambioFicheiro = 2;
// The rates of one currency that the file's documents give, kept at most.
constexpr int kCambiosPorMoeda = 64;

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
    Resultado verificaMotivosIsencao(const DocumentoFicheiro& d, const std::vector<Registo>& linhas);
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
    // company's) that the party keeps its account in: taken when it is the document's total at a
    // rate of that currency the rate table gives, or a document of the file within
    // kFactorCambioFicheiro of the table's, or within kMargemPercentagem of one; else nothing, and
    // why, worded.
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
    QHash<qint64, QList<double>> m_cambiosFicheiro;               // the rates the file's documents give a currency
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

Resultado Importacao::leLinha(QXmlStreamReader& r, const QString& tabela, const ColunasTabela& cols, std::vector<int>& sequencia,
                              LinhaFicheiro& linha)
{
    const int chave = cols.id(colunaChave(tabela));
    linha.tabela = &cols;
    linha.ids.clear();
    linha.valores.clear();
    // -1: not in the row; -2: a column the company keeps for itself, met.
    linha.posicao.assign(std::size_t(cols.tamanho()), -1);
    std::size_t n = 0;
    while (r.readNextStartElement()) {
        // The columns come in the same order row after row: the previous row's column at this
        // place is tried first.
        const QStringView nome = r.name();
        int id = n < sequencia.size() ? sequencia[n] : -1;
        if (id < 0 || cols.lista.at(id).nome != nome) {
            id = cols.id(nome.toString());
            if (n < sequencia.size())
                sequencia[n] = id;
            else
                sequencia.push_back(id);
        }
        ++n;
        if (id < 0 || !cols.valida[std::size_t(id)])
            return recusaTroca(QString::fromUtf8("A tabela %1 da empresa não tem a coluna %2. Nada foi importado.")
                                   .arg(tabela, nome.toString()));
        const Dialecto::ColunaTabela& c = cols.lista.at(id);
        if (linha.posicao[std::size_t(id)] != -1)
            return recusaTroca(QString::fromUtf8("Uma linha da tabela %1 tem a coluna %2 duas vezes. Nada foi importado.")
                                   .arg(tabela, nome.toString()));
        const bool nulo = r.attributes().value(kAtributoNulo) == QLatin1String("1");
        QString texto = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (r.hasError())
            return {};
        // An empty element is an empty text, never a Null (which binds as NULL).
        if (texto.isNull())
            texto = QStringLiteral("");
        QVariant valor;
        if (!nulo && id == chave) {
            // A key of the other company (a number or a GUID): it only ties lines to headers.
            valor = texto;
            bool numero = false;
            texto.toLongLong(&numero);
            m_chavesGuidFicheiro = m_chavesGuidFicheiro || !numero;
        } else if (!nulo) {
            const std::optional<QVariant> v = valorDoTexto(texto, tabela, c);
            if (!v) {
                const QString mostrado = texto.size() > 60 ? texto.left(60) + QStringLiteral("...") : texto;
                return recusaTroca(QString::fromUtf8("O valor \"%1\" não cabe na coluna %2 da tabela %3. Nada foi importado.")
                                       .arg(mostrado, c.nome, tabela));
            }
            valor = *v;
        }
        // The company's own columns are not the file's.
        if (cols.daEmpresa[std::size_t(id)]) {
            m_ordemNoFicheiro = m_ordemNoFicheiro || c.nome.compare(QLatin1String(Esquema::kOrdemCabecalho), Qt::CaseInsensitive) == 0
                                || c.nome.compare(QLatin1String(Esquema::kOrdemMovimento), Qt::CaseInsensitive) == 0;
            linha.posicao[std::size_t(id)] = -2;
            continue;
        }
        linha.posicao[std::size_t(id)] = int(linha.valores.size());
        linha.ids.push_back(id);
        linha.valores << valor;
    }
    for (int& p : linha.posicao)
        if (p == -2)
            p = -1;
    return {};
}

ResultadoDe<const TipoTroca*> Importacao::tipoTroca(int tipoDoc)
{
    auto it = m_tiposLidos.find(tipoDoc);
    if (it == m_tiposLidos.end()) {
        if (!m_tiposProducao) {
            // The types of the production follow-ups: their documents may be a launch's.
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            if (!ModBD::corre(q, QStringLiteral("SELECT DISTINCT Doc_Prod FROM vreldocstk WHERE Doc_Prod > ?"), {0}))
                return ModBD::falhaDe(q, m_db);
            m_tiposProducao.emplace();
            while (q.next())
                m_tiposProducao->insert(int(Campos::codigoDeCampo(q.value(0))));
        }
        std::optional<TipoTroca> t;
        const ResultadoDe<std::optional<Movimentos::TipoAbertura>> aberto = Movimentos::leTipoAbertura(m_db, tipoDoc);
        if (!aberto)
            return Resultado(aberto);
        if (*aberto) {
            ModBD::TipoDocumentoGravacao gravacao;
            if (Resultado r = ModBD::LeTipoGravacao(m_db, tipoDoc, false, gravacao); !r)
                return r;
            t = TipoTroca{tipoDoc,
                          (*aberto)->docTipo,
                          gravacao.sDocTipo2.trimmed().toUpper(),
                          gravacao.iMovCco,
                          (*aberto)->bPrecoComIva,
                          (*aberto)->tipoMov.value_or(0),
                          m_tiposProducao->contains(tipoDoc),
                          gravacao.sAutoNum};
        }
        it = m_tiposLidos.emplace(tipoDoc, t).first;
    }
    return it->second ? &*it->second : static_cast<const TipoTroca*>(nullptr);
}

ResultadoDe<const Importacao::Listas*> Importacao::listas()
{
    if (!m_listas) {
        Listas l;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        for (const auto& [sql, conjunto] :
             {std::pair{"SELECT ARZ_COD FROM vrelarm", &l.armazens}, std::pair{"SELECT VENDE_COD FROM vrelvend", &l.vendedores},
              std::pair{"SELECT CONDE_COD FROM vrelcond", &l.condicoes}, std::pair{"SELECT EXPEDS_COD FROM vrelexp", &l.expedicoes}}) {
            if (!ModBD::corre(q, QString::fromLatin1(sql), {}))
                return ModBD::falhaDe(q, m_db);
            while (q.next())
                conjunto->insert(Campos::codigoDeCampo(q.value(0)));
        }
        if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip"), {}))
            return ModBD::falhaDe(q, m_db);
        while (q.next())
            l.tiposTerceiro.insert(Campos::textoDeCampo(q.value(0)));
        m_listas = std::move(l);
    }
    return &*m_listas;
}

Resultado Importacao::cabecalho(LinhaFicheiro& l)
{
    ++m_contagem.cabecalhos;
    const int iChave = l.indice(kChaveCabecalho);
    const QString antiga = iChave >= 0 ? l.valores.at(iChave).toString() : QString();
    const int iData = l.indice("DATA_DOC_S");
    const int iTipo = l.indice("TIPO_DOC_S");
    const int iNumero = l.indice("NRDOC_S");
    const QString tipoDoc = iTipo >= 0 ? l.valores.at(iTipo).toString() : QString();
    const QString numero = iNumero >= 0 ? l.valores.at(iNumero).toString() : QString();
    const QString nomeDoc = tipoDoc + QLatin1Char('/') + numero;

    // A document the file brings twice, under one header key or two.
    const auto duasVezes = [&] {
        return recusaTroca(QString::fromUtf8("O documento %1 vem duas vezes no ficheiro. Nada foi importado.").arg(nomeDoc));
    };
    if (iChave >= 0)
        if (const auto it = m_porChave.constFind(antiga); it != m_porChave.cend()) {
            const QString& outro = m_documentos[std::size_t(*it)].nome;
            if (outro == nomeDoc)
                return duasVezes();
            return recusaTroca(QString::fromUtf8("Os documentos %1 e %2 vêm no mesmo cabeçalho do ficheiro. Nada foi importado.")
                                   .arg(outro, nomeDoc));
        }

    // The closing date.
    verificaFecho(l, "DATA_DOC_S", nomeDoc);

    // A document of a type the company has: no save writes one of another.
    bool ok = false;
    const int codigoTipo = l.valor("TIPO_DOC_S").toInt(&ok);
    const ResultadoDe<const TipoTroca*> tipo = ok ? tipoTroca(codigoTipo) : ResultadoDe<const TipoTroca*>(nullptr);
    if (!tipo)
        return Resultado(tipo);
    if (!*tipo)
        return recusaTroca(QString::fromUtf8("O documento %1 do ficheiro é de um tipo de documento que a empresa não tem. "
                                             "Nada foi importado.")
                               .arg(nomeDoc));

    // A document the file brings twice: one its save would refuse after the other.
    const ModBD::IdentidadeDocumento identidade =
        (*tipo)->identidade(numero, Campos::textoDeCampo(l.valor("TIPTER_S")).trimmed(), Campos::codigoDeCampo(l.valor("NRCLI_S")),
                            Campos::dataDeCampo(l.valor("DATA_DOC_S")));
    const bool numerado = iNumero >= 0 && !l.valores.at(iNumero).isNull();
    if (numerado && !m_identidadesFicheiro.emplace(identidade, int(m_documentos.size())).second)
        return duasVezes();

    // A document the company has already: its type and number taken through the type's counter,
    // as a save takes a number typed by hand, so that no desk numbers a document with it
    // meanwhile.
    if (numerado) {
        bool repetido = false;
        if (Resultado r = numera(l, iTipo, iNumero, iData, identidade, repetido); !r)
            return r;
        if (repetido) {
            m_escreve = false;
            if (m_repetidos.size() < kMaximoListados)
                m_repetidos << nomeDoc;
            else
                ++m_repetidosAlem;
        }
    }

    // The rates the file's documents give their currencies: what a posting in a third currency
    // may have been converted at.
    if (const QVariant cambio = l.valor("CAMBIO_S"); Dinheiro::cambio(cambio)) {
        QList<double>& cambios = m_cambiosFicheiro[Campos::codigoDeCampo(l.valor("MOEDA_S"))];
        const double c = Dinheiro::cambioEfectivo(cambio);
        if (cambios.size() < kCambiosPorMoeda && !cambios.contains(c))
            cambios << c;
    }

    const int indice = int(m_documentos.size());
    if (!m_escreve) {
        m_documentos.push_back(DocumentoFicheiro{nomeDoc, QVariant(), codigoTipo, numero, *tipo,
                                                 DocumentoFicheiro::Estado::Julgado, false, 0, identidade});
        if (iChave >= 0)
            m_porChave.insert(antiga, indice);
        return {};
    }

    QStringList colunas;
    colunas.reserve(qsizetype(l.ids.size()) + 1);
    for (qsizetype i = 0; i < qsizetype(l.ids.size()); ++i)
        colunas << l.nome(i);
    QVariantList valores = l.valores;
    int posChave = iChave;
    if (posChave < 0) {
        colunas << kChaveCabecalho;
        valores << QVariant();
        posChave = int(colunas.size()) - 1;
    }
    // A receipt's or a settlement document's save writes its treasury link as 0, no movement
    // yet (its header is held to that save's); every other save leaves it Null.
    if ((*tipo)->genero() == Genero::Recibo || (*tipo)->genero() == Genero::Liquidacao) {
        colunas << QLatin1String(kLigacaoTesouraria);
        valores << 0;
    }
    QVariant nova;
    Resultado r = Regras::insereCabecalhoComNovaChave(
        m_db, m_ctx.bChavesGuid,
        [&](const QVariant& chave) {
            valores[posChave] = chave;
            return Regras::insereCabecalho(m_db, colunas, valores);
        },
        &nova, m_proximaCabecalho);
    if (!r)
        return r;
    if (!m_ctx.bChavesGuid)
        m_proximaCabecalho = nova.toLongLong() + 1;
    m_documentos.push_back(DocumentoFicheiro{nomeDoc, nova, codigoTipo, numero, *tipo, DocumentoFicheiro::Estado::SemLinhas,
                                             false, 0, identidade});
    if (iChave >= 0)
        m_porChave.insert(antiga, indice);
    ++m_porJulgar;
    if (const QDateTime criacao = l.valor("datcria").toDateTime(); !m_ordemNoFicheiro && m_chavesGuidFicheiro && criacao.isValid())
        m_criacaoFicheiro.insert(nova.toString(), criacao);

    // A posting of its identity is its own.
    LancamentoFeito& feito = m_lancamentos[identidade];
    feito.nomeDoc = nomeDoc;
    feito.chaveCabecalho = nova;
    return {};
}

void Importacao::verificaFecho(const LinhaFicheiro& l, const char* data, const QString& nome)
{
    const int i = l.indice(data);
    if (i < 0 || l.valores.at(i).isNull())
        return;
    const QVariant& v = l.valores.at(i);
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    if (!Regras::dataFechada(d, m_fecho))
        return;
    m_escreve = false;
    if (m_antesFecho.contains(nome))
        return;
    if (m_antesFecho.size() < kMaximoListados)
        m_antesFecho << nome;
    else
        ++m_antesFechoAlem;
}

Resultado Importacao::numera(const LinhaFicheiro& l, int iTipo, int iNumero, int iData,
                             const ModBD::IdentidadeDocumento& identidade, bool& ocupado)
{
    ocupado = false;
    const QVariant& vTipo = l.valores.at(iTipo);
    const QString numero = l.valores.at(iNumero).toString();
    bool ok = false;
    const int tipoDoc = vTipo.toInt(&ok);
    ModBD::TipoDocumentoGravacao tipo;
    if (ok) {
        // The type's row locked until the import ends: documents of the type wait for it.
        if (Resultado r = ModBD::LeTipoGravacao(m_db, tipoDoc, true, tipo); !r)
            return r;
    }
    if (ok && tipo.existe && ModBD::numeracaoAutomatica(tipo) && ModBD::valorNumerico(numero) > 0) {
        const QDate data = iData >= 0 ? l.valores.at(iData).toDate() : QDate();
        return ModBD::ReservaNumeroDigitado(m_db, tipo, tipoDoc, data, numero, ocupado);
    }
    // A type without automatic numbering (or a number without a number part): a header of its
    // identity is what tells the document is there, read locked.
    QString sql = QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?");
    QVariantList valores{vTipo, l.valores.at(iNumero)};
    if (identidade.bDoTerceiro) {
        sql += QStringLiteral(" AND TIPTER_S = ? AND NRCLI_S = ? AND DATA_DOC_S = ?");
        valores << identidade.sTipoTer << identidade.lCodTer << identidade.dData;
    }
    sql += Dialecto::paraPartilhar(m_tipo);
    if (!ModBD::correRepetida(m_verificaNumero, sql, valores, m_preparadaNumero))
        return ModBD::falhaDe(m_verificaNumero, m_db);
    ocupado = m_verificaNumero.next();
    m_verificaNumero.finish();
    return {};
}

// ---- The documents, each through its save ---------------------------------------------------

Resultado Importacao::fechaCorrente()
{
    if (m_corrente < 0)
        return {};
    m_documentos[std::size_t(m_corrente)].estado = DocumentoFicheiro::Estado::Pronto;
    m_prontos.push_back(Pronto{m_corrente, std::move(m_linhasCorrentes)});
    m_linhasCorrentes = {};
    m_corrente = -1;
    if (m_prontos.size() >= std::size_t(kDocumentosPorLote))
        return julgaProntos(false);
    return {};
}

Resultado Importacao::julgaProntos(bool final)
{
    if (m_prontos.empty())
        return {};
    std::vector<Pronto> prontos;
    prontos.swap(m_prontos);
    // The loaders of receipts and settlement documents read their lines from the company.
    QVariantList chaves;
    bool lidasDaEmpresa = false;
    for (const Pronto& p : prontos) {
        const DocumentoFicheiro& d = m_documentos[std::size_t(p.documento)];
        if (d.rever)
            continue;
        chaves << d.chave;
        lidasDaEmpresa = lidasDaEmpresa || d.tipo->genero() == Genero::Recibo || d.tipo->genero() == Genero::Liquidacao;
    }
    if (lidasDaEmpresa)
        if (Resultado r = m_linhas.despeja(); !r)
            return r;
    const ResultadoDe<QHash<QString, Registo>> cabecalhos = cabecalhosGuardados(chaves);
    if (!cabecalhos)
        return cabecalhos;
    for (Pronto& p : prontos) {
        DocumentoFicheiro& d = m_documentos[std::size_t(p.documento)];
        if (d.rever)
            continue;
        const auto c = cabecalhos->constFind(d.chave.toString());
        if (c == cabecalhos->cend())
            return Resultado::falha(QString::fromUtf8("O cabeçalho importado %1 não foi encontrado.").arg(d.nome));
        // In the order of their numbers, as the company reads them.
        const int n = m_colunas[kLinhas].id("CAB_LINHA");
        std::stable_sort(p.linhas.begin(), p.linhas.end(), [n](const Registo& a, const Registo& b) {
            return Campos::codigoDeCampo(a.valores.at(n)) < Campos::codigoDeCampo(b.valores.at(n));
        });
        const Resultado r = julga(d, *c, p.linhas);
        if (!r && (final || !r.recusado()))
            return r;
        if (!r) {
            // Judged again at the end: a line of it may still come.
            d.rever = true;
            continue;
        }
        d.estado = DocumentoFicheiro::Estado::Julgado;
        --m_porJulgar;
    }
    return {};
}

Resultado Importacao::julgaDocumentos()
{
    if (Resultado r = fechaCorrente(); !r)
        return r;
    if (Resultado r = verificaArtigos(); !r)
        return r;
    // Every line read so far is in the company.
    if (Resultado r = m_linhas.despeja(); !r)
        return r;
    if (Resultado r = julgaProntos(true); !r)
        return r;
    if (m_porJulgar > 0) {
        // Headers without lines, and documents to judge again: their lines as the company holds
        // them now.
        std::vector<int> pendentes;
        for (std::size_t i = 0; i < m_documentos.size(); ++i) {
            const DocumentoFicheiro& d = m_documentos[i];
            if (!d.chave.isNull() && (d.estado != DocumentoFicheiro::Estado::Julgado || d.rever))
                pendentes.push_back(int(i));
        }
        for (std::size_t inicio = 0; inicio < pendentes.size(); inicio += std::size_t(kDocumentosPorLote)) {
            const std::size_t fim = std::min(pendentes.size(), inicio + std::size_t(kDocumentosPorLote));
            QVariantList chaves;
            for (std::size_t k = inicio; k < fim; ++k)
                chaves << m_documentos[std::size_t(pendentes[k])].chave;
            const ResultadoDe<QHash<QString, Registo>> cabecalhos = cabecalhosGuardados(chaves);
            if (!cabecalhos)
                return cabecalhos;
            for (std::size_t k = inicio; k < fim; ++k) {
                DocumentoFicheiro& d = m_documentos[std::size_t(pendentes[k])];
                const auto c = cabecalhos->constFind(d.chave.toString());
                if (c == cabecalhos->cend())
                    return Resultado::falha(QString::fromUtf8("O cabeçalho importado %1 não foi encontrado.").arg(d.nome));
                const ResultadoDe<std::vector<Registo>> linhas = d.estado == DocumentoFicheiro::Estado::SemLinhas
                                                                     ? ResultadoDe<std::vector<Registo>>(std::vector<Registo>())
                                                                     : linhasGuardadas(d.chave);
                if (!linhas)
                    return linhas;
                if (Resultado r = julga(d, *c, *linhas); !r)
                    return r;
                d.estado = DocumentoFicheiro::Estado::Julgado;
                d.rever = false;
            }
        }
        m_porJulgar = 0;
    }
    return contaFechos();
}

ResultadoDe<QHash<QString, Registo>> Importacao::cabecalhosGuardados(const QVariantList& chaves)
{
    QHash<QString, Registo> r;
    if (chaves.isEmpty())
        return r;
    const ColunasTabela& cols = m_colunas[kCabecalhos];
    const int chave = cols.id(kChaveCabecalho);
    QStringList marcas;
    for (qsizetype i = 0; i < chaves.size(); ++i)
        marcas << QStringLiteral("?");
    QSqlQuery& q = m_leCabecalhos;
    const QString sql = QStringLiteral("SELECT %1 FROM vrelcabstk WHERE CHAVE_CABECALHO IN (%2)")
                            .arg(cols.citadas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    if (!ModBD::correRepetida(q, sql, chaves, m_preparadaCabecalhos))
        return ModBD::falhaDe(q, m_db);
    r.reserve(chaves.size());
    while (q.next()) {
        Registo g = registoLido(q, cols);
        const QString k = g.valores.at(chave).toString();
        r.insert(k, std::move(g));
    }
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, m_db);
    q.finish();
    return r;
}

ResultadoDe<std::vector<Registo>> Importacao::linhasGuardadas(const QVariant& chave)
{
    const ColunasTabela& cols = m_colunas[kLinhas];
    QSqlQuery& q = m_leLinhasGuardadas;
    if (!ModBD::correRepetida(q,
                              QStringLiteral("SELECT %1 FROM vrellinstk WHERE CAB_NUMERO = ? ORDER BY CAB_LINHA")
                                  .arg(cols.citadas.join(QStringLiteral(", "))),
                              {chave}, m_preparadaLinhas))
        return ModBD::falhaDe(q, m_db);
    std::vector<Registo> r;
    while (q.next())
        r.push_back(registoLido(q, cols));
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, m_db);
    q.finish();
    return r;
}

Resultado Importacao::verificaArtigos()
{
    if (m_artigosPorVer.isEmpty())
        return {};
    // The codes the company lacks, as the database compares codes (as the window looks them up).
    const QStringList codigos = m_artigosPorVer.keys();
    for (qsizetype inicio = 0; inicio < codigos.size(); inicio += kArtigosPorConsulta) {
        const QStringList parte = codigos.mid(inicio, kArtigosPorConsulta);
        QStringList selects;
        QVariantList valores;
        for (const QString& c : parte) {
            selects << QStringLiteral("SELECT ? AS cod");
            valores << c;
        }
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT p.cod FROM (%1) p WHERE NOT EXISTS (SELECT 1 FROM vrelart a WHERE a.ART_COD = p.cod)")
                              .arg(selects.join(QStringLiteral(" UNION ALL "))),
                          valores))
            return ModBD::falhaDe(q, m_db);
        QStringList faltam;
        while (q.next())
            faltam << q.value(0).toString();
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, m_db);
        if (!faltam.isEmpty()) {
            faltam.sort();
            return recusaTroca(QString::fromUtf8("%1 do ficheiro é do artigo %2, que a empresa não tem. Nada foi importado.")
                                   .arg(m_artigosPorVer.value(faltam.first()), faltam.first()));
        }
        for (const QString& c : parte)
            m_artigos.insert(c);
    }
    m_artigosPorVer.clear();
    return {};
}

Resultado Importacao::julga(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas)
{
    // Every writer of a header leaves this mark 0.
    if (Campos::codigoDeCampo(cabecalho.valor("MARCA_DESPEJOS_S")) != 0)
        return recusaCabecalho(d, {diferenca(QStringLiteral("MARCA_DESPEJOS_S"),
                                             textoLido(cabecalho.valor("MARCA_DESPEJOS_S"), Leitura::Inteiro, false),
                                             QStringLiteral("0"))});
    switch (d.tipo->genero()) {
    case Genero::Movimento:
        return julgaMovimento(d, cabecalho, linhas);
    case Genero::Recibo:
        return julgaRecibo(d, cabecalho, linhas);
    case Genero::Liquidacao:
        return julgaLiquidacao(d, cabecalho, linhas);
    case Genero::Fecho:
        return julgaFecho(d, cabecalho, linhas);
    }
    return {};
}

const Importacao::PlanoComparacao& Importacao::plano(const char* tipo, const QString& tabela, const QStringList& colunas,
                                                     const QStringList& ignoradas, const QStringList& vazias)
{
    // The same lists come again for every row of a kind: worked out once.
    const QString chave = QLatin1String(tipo);
    if (const auto it = m_planos.constFind(chave); it != m_planos.cend())
        return *it;
    const ColunasTabela& cols = m_colunas[tabela];
    PlanoComparacao p;
    const auto campo = [&](const QString& nome, bool vazia, int valor) {
        const int indice = cols.id(nome);
        if (indice < 0 || (!vazia && ignoradas.contains(nome, Qt::CaseInsensitive)))
            return;
        p.campos.push_back(CampoComparado{nome, indice, valor, leituraDe(&cols.lista.at(indice)), !vazia && valorCalculado(nome),
                                          nome.compare(QLatin1String("CAMBIO_S"), Qt::CaseInsensitive) == 0});
    };
    for (int i = 0; i < colunas.size(); ++i)
        campo(colunas.at(i), false, i);
    for (const QString& nome : vazias)
        campo(nome, true, -1);
    return *m_planos.insert(chave, p);
}

QStringList Importacao::diferencasRegisto(const char* tipo, const QString& tabela, const Registo& guardado,
                                          const QStringList& colunas, const QVariantList& valores, double folga,
                                          const QStringList& ignoradas, const QStringList& vazias)
{
    QStringList r;
    for (const CampoComparado& c : plano(tipo, tabela, colunas, ignoradas, vazias).campos) {
        const QVariant& ficheiro = guardado.valores.at(c.indice);
        // A column the save does not write reads as nothing.
        const QVariant programa = c.valor >= 0 ? valores.at(c.valor) : QVariant();
        // A rate reads as its effective rate (Null, 0 or negative: 1).
        const bool igual = c.cambio ? std::fabs(Dinheiro::cambioEfectivo(ficheiro) - Dinheiro::cambioEfectivo(programa)) <= 5e-8
                                    : igualLido(ficheiro, programa, c.leitura, c.calculado ? folga : 0.0);
        if (!igual)
            r << diferenca(nomeColuna(c.nome), textoLido(ficheiro, c.leitura, c.calculado),
                           textoLido(programa, c.leitura, c.calculado));
    }
    return r;
}

Resultado Importacao::recusaCabecalho(const DocumentoFicheiro& d, const QStringList& diferencas)
{
    return recusaTroca(QString::fromUtf8("O cabeçalho do documento %1 no ficheiro não é o que a gravação do documento "
                                         "escreve: %2. Nada foi importado.")
                           .arg(d.nome, diferencas.join(QStringLiteral("; "))));
}

Resultado Importacao::recusaLinha(const DocumentoFicheiro& d, int linha, const QStringList& diferencas)
{
    return recusaTroca(QString::fromUtf8("A linha %1 do documento %2 no ficheiro não é a que a gravação do documento "
                                         "escreve: %3. Nada foi importado.")
                           .arg(linha)
                           .arg(d.nome, diferencas.join(QStringLiteral("; "))));
}

ResultadoDe<std::optional<qint64>> Importacao::moedaTerceiro(const QString& tipoTer, qint32 codTer)
{
    const QString k = tipoTer + QLatin1Char(' ') + QString::number(codTer);
    if (const auto it = m_moedasTerceiros.constFind(k); it != m_moedasTerceiros.cend())
        return *it;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT CODMOEDATER FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"), {tipoTer, codTer}))
        return ModBD::falhaDe(q, m_db);
    std::optional<qint64> moeda;
    if (q.next())
        moeda = Campos::codigoDeCampo(q.value(0));
    m_moedasTerceiros.insert(k, moeda);
    return moeda;
}

ResultadoDe<std::optional<qint64>> Importacao::condicaoTerceiro(const QString& tipoTer, qint32 codTer)
{
    const QString k = tipoTer + QLatin1Char(' ') + QString::number(codTer);
    if (const auto it = m_condicoesTerceiros.constFind(k); it != m_condicoesTerceiros.cend())
        return *it;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT CONDTER FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"), {tipoTer, codTer}))
        return ModBD::falhaDe(q, m_db);
    std::optional<qint64> condicao;
    if (q.next())
        condicao = Campos::codigoDeCampo(q.value(0));
    m_condicoesTerceiros.insert(k, condicao);
    return condicao;
}

Resultado Importacao::verificaMoedaTerceiro(const QString& tipoTer, qint32 codTer, const QVariant& moeda, const QString& onde)
{
    const ResultadoDe<std::optional<qint64>> m = moedaTerceiro(tipoTer, codTer);
    if (!m)
        return m;
    if (!*m || moeda.isNull() || Campos::codigoDeCampo(moeda) == **m)
        return {};
    return recusaTroca(QString::fromUtf8("O terceiro %1 %2 tem nesta empresa a moeda %3, e %4 do ficheiro foi feito com o "
                                         "terceiro na moeda %5: as contas correntes de um terceiro não mudam de moeda. "
                                         "Nada foi importado.")
                           .arg(tipoTer)
                           .arg(codTer)
                           .arg(**m)
                           .arg(onde)
                           .arg(Campos::codigoDeCampo(moeda)));
}

ResultadoDe<std::optional<qint64>> Importacao::moedaEmpresa()
{
    if (!m_moedaEmpresa) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT EURO_ACT FROM vrelmda"), {}))
            return ModBD::falhaDe(q, m_db);
        m_moedaEmpresa.emplace();
        if (q.next() && !q.value(0).isNull())
            *m_moedaEmpresa = Campos::codigoDeCampo(q.value(0));
    }
    return *m_moedaEmpresa;
}

Resultado Importacao::verificaCambio(const DocumentoFicheiro& d, const Registo& cabecalho)
{
    const ResultadoDe<std::optional<qint64>> empresa = moedaEmpresa();
    if (!empresa)
        return empresa;
    if (!*empresa || Campos::codigoDeCampo(cabecalho.valor("MOEDA_S")) != **empresa)
        return {};
    const double cambio = Dinheiro::cambioEfectivo(cabecalho.valor("CAMBIO_S"));
    if (std::fabs(cambio - 1.0) <= 5e-8)
        return {};
    return recusaTroca(QString::fromUtf8("O documento %1 do ficheiro está na moeda da empresa (%2) ao câmbio %3: um "
                                         "documento na moeda da empresa tem câmbio 1. Nada foi importado.")
                           .arg(d.nome)
                           .arg(**empresa)
                           .arg(Dinheiro::textoGeral(cambio)));
}

Resultado Importacao::julgaMovimento(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas)
{
    const auto valor = [&](const char* coluna) { return cabecalho.valor(coluna); };
    const QDate data = Campos::dataDeCampo(valor("DATA_DOC_S"));
    const QString tipoTer = Campos::textoDeCampo(valor("TIPTER_S"));
    const qint64 codTer = Campos::codigoDeCampo(valor("NRCLI_S"));
    // Judged as it was saved: a cancelling came after.
    const bool anulado = Regras::anulado(valor("MARCA_S"));
    const auto marca = [&]() -> QStringList {
        if (marcaEscrita(valor("MARCA_S"),
                         {Regras::EstadoDocumento::Normal, Regras::EstadoDocumento::Anulado, Regras::EstadoDocumento::Fechado}))
            return {};
        return {diferenca(nomeColuna(QStringLiteral("MARCA_S")), textoLido(valor("MARCA_S"), Leitura::Inteiro, false),
                          QString::fromUtf8("0, 1 ou 2"))};
    };

    if (Resultado m = verificaMotivosIsencao(d, linhas); !m)
        return m;

    // A document of a type the production follow-up writes, as its launch writes it, is judged
    // by the launch: its checks are the closing date, the user's right and a warehouse chosen.
    if (d.tipo->bProducao) {
        int linha = 0;
        if (diferencasProducao(d, cabecalho, linhas, linha).isEmpty()) {
            if (const QStringList m = marca(); !m.isEmpty())
                return recusaCabecalho(d, m);
            return verificaReferencias(d, cabecalho, linhas, d.tipo->iTipoMov);
        }
    }

    // The document as the editor holds it once loaded (Movimentos::leMovimento): its header's
    // values and its lines in its type's price mode, at its currency's decimals.
    const qint64 codigoMoeda = Campos::codigoDeCampo(valor("MOEDA_S"));
    auto moeda = m_moedas.constFind(codigoMoeda);
    if (moeda == m_moedas.cend()) {
        const ResultadoDe<std::optional<Movimentos::Moeda>> m = Movimentos::leMoeda(m_db, codigoMoeda);
        if (!m)
            return m;
        moeda = m_moedas.insert(codigoMoeda, *m);
    }
    Movimentos::DocumentoMovimento doc;
    doc.iTipoDoc = d.iTipoDoc;
    doc.iTipoMov = d.tipo->iTipoMov;
    Movimentos::CabecalhoMovimento& h = doc.cabecalho;
    h.sNumero = Campos::textoDeCampo(valor("NRDOC_S"));
    h.dData = data;
    h.sTipoTer = tipoTer.trimmed();
    h.lCodTer = qint32(codTer);
    h.sNome = Campos::textoDeCampo(valor("NOME_CLIENTE_S"));
    h.sMorada = Campos::textoDeCampo(valor("MORADA_CLIENTE_S"));
    h.sEndereco1 = Campos::textoDeCampo(valor("ENDERECO1_CLIENTE_S"));
    h.sEndereco2 = Campos::textoDeCampo(valor("ENDERECO2_CLIENTE_S"));
    h.sContribuinte = Campos::textoDeCampo(valor("CONTRIBUINTE_S"));
    h.iCondPag = Campos::codigoDeCampo(valor("CONDPAG_S"));
    h.iMoeda = codigoMoeda;
    h.vCambio = valor("CAMBIO_S");
    h.sGuia = Campos::textoDeCampo(valor("GREM_S"));
    h.sEncomenda = Campos::textoDeCampo(valor("NENC_S"));
    h.dblDesc1 = Campos::valorNumerico(valor("DESC1_S"));
    h.dblDesc2 = Campos::valorNumerico(valor("DESC2_S"));
    h.iArmazem = Campos::codigoDeCampo(valor("ARMAZEM_S"));
    h.iArmazemDestino = Campos::codigoDeCampo(valor("ARMAZEM_2"));
    h.iMeioExp = Campos::codigoDeCampo(valor("MEIOEXP_S"));
    h.iVendedor = Campos::codigoDeCampo(valor("NRVEND_S"));
    h.dblComissao = Campos::valorNumerico(valor("COMV_S"));
    h.sLocalCarga = Campos::textoDeCampo(valor("LOCAL_CARGA_S"));
    h.tHoraSaida = Movimentos::horaDeCampo(valor("HORA_SAIDA_S"));
    h.sLocalDescarga = Campos::textoDeCampo(valor("LOCAL_DESCARGA_S"));
    h.tHoraChegada = Movimentos::horaDeCampo(valor("HORA_CHEGADA_S"));
    h.dblRetPerc = Campos::valorNumerico(valor("PerRet"));
    h.dblRetValor = Campos::valorNumerico(valor("ValRet"));
    h.dDataEntrega = Campos::dataDeCampo(valor("dataent"));
    h.sMatricula = Campos::textoDeCampo(valor("matricula"));
    h.sObs = Campos::textoDeCampo(valor("Obs"));
    const int decimais = *moeda ? (*moeda)->decimais : 2;
    const ColunasTabela& colunasLinhas = m_colunas[kLinhas];
    const int cCodigo = colunasLinhas.id("CODART_LS"), cDesignacao = colunasLinhas.id("DESIGNACAO_LS"),
              cQuantidade = colunasLinhas.id("QUANTIDADE_LS"), cPreco = colunasLinhas.id("PRECO_LS"),
              cIva = colunasLinhas.id("IVA_LS"), cDesc1 = colunasLinhas.id("DESC1_LS"), cDesc2 = colunasLinhas.id("DESC2_LS"),
              cComissao = colunasLinhas.id("COMV_LS"), cEncomenda = colunasLinhas.id("Encom_LS"),
              cSerie = colunasLinhas.id("nserie"), cRet = colunasLinhas.id("Ret"), cEncTipo = colunasLinhas.id("Encomt_ls"),
              cCor = colunasLinhas.id("Cor"), cTamanho = colunasLinhas.id("Tamanho"), cCusto = colunasLinhas.id("Custo"),
              cDocPago = colunasLinhas.id("DOCPAGO_LS"), cArmazem = colunasLinhas.id("ARMAZEM_LS");
    std::vector<Movimentos::LinhaMovimento> lidas;
    lidas.reserve(linhas.size());
    for (const Registo& g : linhas)
        lidas.push_back(Movimentos::linhaDeGuardada(
            Movimentos::LinhaGuardada{g.valor(cCodigo), g.valor(cDesignacao), g.valor(cQuantidade), g.valor(cPreco), g.valor(cIva),
                                      g.valor(cDesc1), g.valor(cDesc2), g.valor(cComissao), g.valor(cEncomenda), g.valor(cSerie),
                                      g.valor(cRet), g.valor(cEncTipo), g.valor(cCor), g.valor(cTamanho), g.valor(cCusto)},
            d.tipo->bPrecoComIva, decimais));
    doc.definePrecoComIva(d.tipo->bPrecoComIva);
    doc.defineDecimais(decimais);
    doc.linhas().defineLinhas(std::move(lidas));
    doc.bMoedaEmFalta = !*moeda;
    Movimentos::ContextoGravacao ctx;
    ctx.iCodUtil = m_ctx.iCodUtil;
    ctx.bChavesGuid = m_ctx.bChavesGuid;
    const Movimentos::ResultadoGravacaoMovimento v = Movimentos::verificaDocumento(m_db, doc, ctx, &m_leiturasVerificacao);
    if (v.recusado())
        return recusaTroca(QString::fromUtf8("O documento %1 do ficheiro é recusado pela sua gravação: %2 Nada foi importado.")
                               .arg(d.nome, v.recusa->texto));
    if (!v)
        return v;
    if (Resultado c = verificaCambio(d, cabecalho); !c)
        return c;

    // Its header as the save writes it from its lines (the user who made it kept).
    QStringList colunas;
    QVariantList valores;
    Movimentos::escritaCabecalho(doc, qint16(Campos::codigoDeCampo(valor("UTILIZADOR_S"))), d.numero, colunas, valores);
    // What the lines' rounding may move (a cent a line at most), and no more.
    const double folga = 0.01 * double(linhas.size() + 1);
    QStringList dif = diferencasRegisto("movimento", kCabecalhos, cabecalho, colunas, valores, folga);
    dif << marca();
    if (!dif.isEmpty())
        return recusaCabecalho(d, dif);

    // Its lines: each of its header's date, type, number and party, numbered in order (the
    // delivery note a line came from, which an integration records on it, is the line's own).
    static const QStringList colunasLinha{QStringLiteral("CAB_LINHA"), QStringLiteral("LINHA_DOC_LS"),
                                          QStringLiteral("DATA_DOC_LS"), QStringLiteral("TIPO_DOC_LS"),
                                          QStringLiteral("NRDOC_LS"), QStringLiteral("TIPTER_LS"),
                                          QStringLiteral("NRCLI_LS"), QStringLiteral("MEDIDA1_LS"),
                                          QStringLiteral("MEDIDA2_LS")};
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const int n = int(i) + 1;
        const QVariantList vs{n, n, data, d.iTipoDoc, d.numero, tipoTer, codTer, 0, 0};
        if (const QStringList dl = diferencasRegisto("linha de movimento", kLinhas, linhas[i], colunasLinha, vs, 0); !dl.isEmpty())
            return recusaLinha(d, n, dl);
    }
    // What it names, among the company's choices.
    if (Resultado r = verificaReferencias(d, cabecalho, linhas, doc.iTipoMov); !r)
        return r;
    // Each line where the program writes it, judged line by line (the stock by warehouse reads
    // each line's own, a transfer's as its origin): the save writes every line at its header's
    // warehouse. An integration writes a line naming a note (DOCPAGO_LS) at that note's
    // warehouse and the note's own lines after it as the note has them, there or, had the note
    // summed others by article, at none (0); summing the notes' lines by article, every line at
    // none. A transformation copies the lines as they stand and adds text at the header's. A line
    // naming a note keeps the warehouse the note had when it was integrated: the note may have
    // been moved, or cancelled and deleted, since, so the line itself is its only record.
    const auto nomeiaNota = [cDocPago](const Registo& r) { return Campos::codigoDeCampo(r.valor(cDocPago)) != 0; };
    const bool integrada = std::any_of(linhas.cbegin(), linhas.cend(), nomeiaNota);
    const bool porArtigo = !integrada && std::all_of(linhas.cbegin(), linhas.cend(), [&](const Registo& r) {
        return Campos::codigoDeCampo(r.valor(cArmazem)) == 0 || Campos::textoDeCampo(r.valor(cCodigo)).trimmed().isEmpty();
    });
    const qint64 armazemCabecalho = Campos::codigoDeCampo(valor("ARMAZEM_S"));
    std::optional<qint64> armazemNota;   // the warehouse of the note whose lines follow
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const qint64 a = Campos::codigoDeCampo(linhas[i].valor(cArmazem));
        if (nomeiaNota(linhas[i])) {
            armazemNota = a;
            continue;
        }
        if (a == armazemCabecalho || (a == 0 && (porArtigo || armazemNota)) || (armazemNota && a == *armazemNota))
            continue;
        static const QStringList armazemLinha{QStringLiteral("ARMAZEM_LS")};
        const QVariantList esperado{armazemNota ? *armazemNota : armazemCabecalho};
        return recusaLinha(d, int(i) + 1, diferencasRegisto("armazém da linha", kLinhas, linhas[i], armazemLinha, esperado, 0));
    }

    // Its posting, made when the file's posting of it is read, from its header as it stands.
    LancamentoFeito& f = m_lancamentos[d.identidade];
    f.lanca = d.tipo->lanca() && !anulado;
    f.dVencimento = v.dVencimento.value_or(data);
    f.dDataDocumento = data;
    f.integrada = integrada;
    f.iMoeda = int(codigoMoeda);
    f.sTipoTer = tipoTer;
    f.lCodTer = qint32(codTer);
    f.cabecalho = ContasCorrentes::CabecalhoLancamento{tipoTer,
                                                       qint32(codTer),
                                                       Campos::textoDeCampo(valor("NRDOC_S")),
                                                       data,
                                                       Campos::valorNumerico(valor("LIQU_TD")),
                                                       int(codigoMoeda),
                                                       Campos::valorNumerico(valor("CAMBIO_S"))};
    f.terceiro = v.terceiro;
    f.tipo = ContasCorrentes::TipoLancamento{d.iTipoDoc, d.tipo->iMovCco, d.tipo->docTipo, d.tipo->docTipo2};
    return {};
}

QStringList Importacao::diferencasProducao(const DocumentoFicheiro& d, const Registo& cabecalho,
                                           const std::vector<Registo>& linhas, int& linhaDiferente)
{
    linhaDiferente = 0;
    Producao::Pedido p;
    p.dData = Campos::dataDeCampo(cabecalho.valor("DATA_DOC_S"));
    p.iArmazem = int(Campos::codigoDeCampo(cabecalho.valor("ARMAZEM_S")));
    p.sGuia = Campos::textoDeCampo(cabecalho.valor("GREM_S"));
    Producao::Origem o;
    o.sTipoTer = Campos::textoDeCampo(cabecalho.valor("TIPTER_S"));
    o.lCodTer = qint32(Campos::codigoDeCampo(cabecalho.valor("NRCLI_S")));
    o.sNome = Campos::textoDeCampo(cabecalho.valor("NOME_CLIENTE_S"));
    o.sMorada = Campos::textoDeCampo(cabecalho.valor("MORADA_CLIENTE_S"));
    o.sEndereco1 = Campos::textoDeCampo(cabecalho.valor("ENDERECO1_CLIENTE_S"));
    o.sEndereco2 = Campos::textoDeCampo(cabecalho.valor("ENDERECO2_CLIENTE_S"));
    o.sContribuinte = Campos::textoDeCampo(cabecalho.valor("CONTRIBUINTE_S"));
    o.vMoeda = cabecalho.valor("MOEDA_S");
    o.vCambio = cabecalho.valor("CAMBIO_S");
    o.vUtilizador = cabecalho.valor("UTILIZADOR_S");
    QStringList colunas;
    QVariantList valores;
    Producao::escritaCabecalho(p, o, d.chave, d.iTipoDoc, d.numero, Campos::dataHoraDeCampo(cabecalho.valor("datcria")), colunas,
                               valores);
    // Its state as a cancelling leaves it, and its creation time, are its own.
    static const QStringList livres{kChaveCabecalho, QStringLiteral("MARCA_S"), QStringLiteral("datcria")};
    static const QStringList vazias{QStringLiteral("dataent"), QStringLiteral("matricula")};
    QStringList dif = diferencasRegisto("producao", kCabecalhos, cabecalho, colunas, valores, 0, livres, vazias);
    // The launch refuses a document without the warehouse its components leave.
    if (p.iArmazem == 0)
        dif << diferenca(QString::fromUtf8("armazém"), QStringLiteral("0"), QString::fromUtf8("o de onde saem os componentes"));
    if (!dif.isEmpty())
        return dif;
    const ColunasTabela& cols = m_colunas[kLinhas];
    const int cCodigo = cols.id("CODART_LS"), cDesignacao = cols.id("DESIGNACAO_LS"), cQuantidade = cols.id("QUANTIDADE_LS"),
              cPreco = cols.id("PRECO_LS"), cIva = cols.id("IVA_LS"), cCor = cols.id("Cor"), cTamanho = cols.id("Tamanho");
    static const QStringList livresLinha{kCabecalhoDaLinha};
    static const QStringList vaziasLinha{QStringLiteral("DOCPAGO_LS"), QStringLiteral("DOCPAGONUM_LS"),
                                         QStringLiteral("DOCPAGODAT_LS"), QStringLiteral("DOCPAGOVP_LS"),
                                         QStringLiteral("Encomt_ls"), QStringLiteral("Custo"),
                                         QLatin1String(Esquema::kMotivoIsencaoLinha)};
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const Registo& g = linhas[i];
        Producao::Linha l;
        l.sCodigo = Campos::textoDeCampo(g.valor(cCodigo));
        l.sDescricao = Campos::textoDeCampo(g.valor(cDesignacao));
        l.dQuantidade = Campos::valorNumerico(g.valor(cQuantidade));
        l.dCusto = Campos::valorNumerico(g.valor(cPreco));
        l.dIva = Campos::valorNumerico(g.valor(cIva));
        l.sCor = Campos::textoDeCampo(g.valor(cCor));
        l.sTamanho = Campos::textoDeCampo(g.valor(cTamanho));
        const QStringList dl = diferencasRegisto("linha de producao", kLinhas, g, Producao::colunasLinha(),
                                                 Producao::valoresLinha(p, o, d.chave, d.iTipoDoc, d.numero, int(i) + 1, l), 0,
                                                 livresLinha, vaziasLinha);
        if (!dl.isEmpty()) {
            linhaDiferente = int(i) + 1;
            return dl;
        }
    }
    return {};
}

// A line keeps the VAT exemption reason it was issued with only where the document save keeps
// one (Regras::levaMotivo), and a sales line at 0 % of a value keeps a reason that is not empty
// (the save refuses it without one; a purchase's, an order's or a note's line keeps the empty
// reason its save gave it). A line of a file without the column (Null there) keeps none, as a
// line older than the column, and the tax audit file takes its cards' reason.
Resultado Importacao::verificaMotivosIsencao(const DocumentoFicheiro& d, const std::vector<Registo>& linhas)
{
    const ColunasTabela& cols = m_colunas[kLinhas];
    const int cMotivo = cols.id(Esquema::kMotivoIsencaoLinha), cIva = cols.id("IVA_LS"), cCodigo = cols.id("CODART_LS"),
              cQuantidade = cols.id("QUANTIDADE_LS"), cPreco = cols.id("PRECO_LS");
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const Registo& g = linhas[i];
        if (g.valor(cMotivo).isNull())
            continue;
        Regras::LinhaMotivo l;
        l.artigo = Campos::textoDeCampo(g.valor(cCodigo));
        l.iva = Campos::valorNumerico(g.valor(cIva));
        l.comValor = Campos::valorNumerico(g.valor(cQuantidade)) * Campos::valorNumerico(g.valor(cPreco)) != 0;
        // A sales line at 0 % of a value is never saved with an empty reason (GravacaoMovimento).
        if (d.tipo->iTipoMov == Movimentos::MovVendas && Regras::levaMotivo(l) && l.comValor
            && Regras::motivoDe(g.valor(cMotivo)).isEmpty())
            return recusaLinha(d, int(i) + 1,
                               {diferenca(nomeColuna(QLatin1String(Esquema::kMotivoIsencaoLinha)),
                                          textoLido(g.valor(cMotivo), Leitura::Texto, false),
                                          QString::fromUtf8("o motivo de isenção da linha à taxa de IVA de 0%"))});
        if (Regras::levaMotivo(l))
            continue;
        const QString programa = l.iva != 0
                                   ? QString::fromUtf8("nenhum (IVA a %1 %)").arg(textoLido(l.iva, Leitura::Numero, false))
                                   : QString::fromUtf8("nenhum (linha sem artigo nem valor)");
        return recusaLinha(d, int(i) + 1,
                           {diferenca(nomeColuna(QLatin1String(Esquema::kMotivoIsencaoLinha)),
                                      textoLido(g.valor(cMotivo), Leitura::Texto, false), programa)});
    }
    return {};
}

Resultado Importacao::verificaReferencias(const DocumentoFicheiro& d, const Registo& cabecalho,
                                          const std::vector<Registo>& linhas, int iTipoMov)
{
    const ResultadoDe<const Listas*> l = listas();
    if (!l)
        return Resultado(l);
    const Listas& listas = **l;
    QStringList faltas;
    const auto codigo = [&](const char* coluna, const QSet<qint64>& lista, const char* nome) {
        const qint64 c = Campos::codigoDeCampo(cabecalho.valor(coluna));
        // The lists' blank entry, code 0, stands for no value.
        if (c != 0 && !lista.contains(c))
            faltas << QString::fromUtf8(nome).arg(c);
    };
    codigo("ARMAZEM_S", listas.armazens, "o armazém %1");
    if (iTipoMov == Movimentos::MovTransferencias)
        codigo("ARMAZEM_2", listas.armazens, "o armazém de destino %1");
    codigo("NRVEND_S", listas.vendedores, "o vendedor %1");
    codigo("CONDPAG_S", listas.condicoes, "a condição de pagamento %1");
    codigo("MEIOEXP_S", listas.expedicoes, "o meio de expedição %1");
    if (const QString t = Campos::textoDeCampo(cabecalho.valor("TIPTER_S")); !t.isEmpty() && !listas.tiposTerceiro.contains(t))
        faltas << QString::fromUtf8("o tipo de terceiro %1").arg(t);
    const int cArmazem = m_colunas[kLinhas].id("ARMAZEM_LS");
    for (std::size_t i = 0; i < linhas.size() && faltas.size() < kMaximoListados; ++i) {
        const qint64 a = Campos::codigoDeCampo(linhas[i].valor(cArmazem));
        if (a != 0 && !listas.armazens.contains(a))
            faltas << QString::fromUtf8("na linha %1 o armazém %2").arg(i + 1).arg(a);
    }
    if (faltas.isEmpty())
        return {};
    return recusaTroca(QString::fromUtf8("O documento %1 do ficheiro tem %2, que a empresa não tem. Nada foi importado.")
                           .arg(d.nome, faltas.join(QStringLiteral("; "))));
}

Resultado Importacao::julgaFecho(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas)
{
    const QDate data = Campos::dataDeCampo(cabecalho.valor("DATA_DOC_S"));
    const qint32 armazem = qint32(Campos::codigoDeCampo(cabecalho.valor("ARMAZEM_S")));
    // Its header as the run writes it: of its date, its warehouse, its number, the active currency
    // and the user of the day it ran.
    QStringList colunas;
    QVariantList valores;
    EncerramentoStock::escritaCabecalho(d.chave, data, armazem, d.numero, int(Campos::codigoDeCampo(cabecalho.valor("MOEDA_S"))),
                                        qint16(Campos::codigoDeCampo(cabecalho.valor("UTILIZADOR_S"))), colunas, valores);
    // The time it ran, which a closing of an older version does not write.
    static const QStringList livres{kChaveCabecalho, QStringLiteral("datcria")};
    static const QStringList vazias{QStringLiteral("Obs"),     QStringLiteral("PerRet"),  QStringLiteral("ValRet"),
                                    QStringLiteral("dorsacab"), QStringLiteral("dataent"), QStringLiteral("matricula")};
    QStringList dif = diferencasRegisto("fecho", kCabecalhos, cabecalho, colunas, valores, 0, livres, vazias);
    // Numbered by the day it ran (its date or after) and the run's sequence that day.
    const QDate dia = QDate::fromString(d.numero.left(8), QStringLiteral("yyyyMMdd"));
    bool sequenciaLida = false;
    const int sequencia = d.numero.mid(8).toInt(&sequenciaLida);
    if (!dia.isValid() || dia < data || !sequenciaLida || sequencia < 1 || EncerramentoStock::numero(dia, sequencia) != d.numero)
        dif << diferenca(QString::fromUtf8("número"), textoLido(d.numero, Leitura::Texto, false),
                         QString::fromUtf8("o dia em que o encerramento correu (aaaammdd, a partir de %1) seguido da sua sequência")
                             .arg(ModMain::TextoData(data)));
    // Of a warehouse the company has, not 0.
    const ResultadoDe<const Listas*> l = listas();
    if (!l)
        return Resultado(l);
    if (armazem == 0 || !(*l)->armazens.contains(armazem))
        dif << diferenca(QString::fromUtf8("armazém"), QString::number(armazem), QString::fromUtf8("um armazém da empresa"));
    if (!dif.isEmpty())
        return recusaCabecalho(d, dif);

    // Its lines as the run writes them: their quantities are held against the closing's counts
    // once every document of the file is in; their unit values are the valuation chosen then.
    const ColunasTabela& cols = m_colunas[kLinhas];
    const int cCodigo = cols.id("CODART_LS"), cDesignacao = cols.id("DESIGNACAO_LS"), cQuantidade = cols.id("QUANTIDADE_LS"),
              cPreco = cols.id("PRECO_LS");
    static const QStringList livresLinha{kCabecalhoDaLinha};
    static const QStringList vaziasLinha{QStringLiteral("DOCPAGO_LS"), QStringLiteral("DOCPAGONUM_LS"),
                                         QStringLiteral("DOCPAGODAT_LS"), QStringLiteral("DOCPAGOVP_LS"),
                                         QStringLiteral("Encomt_ls"),     QStringLiteral("nserie"),
                                         QStringLiteral("Ret"),           QStringLiteral("Cor"),
                                         QStringLiteral("Tamanho"),       QStringLiteral("Custo"),
                                         QLatin1String(Esquema::kMotivoIsencaoLinha)};
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const Registo& g = linhas[i];
        const QVariantList v = EncerramentoStock::valoresLinha(
            d.chave, int(i) + 1, data, armazem, d.numero, Campos::textoDeCampo(g.valor(cCodigo)),
            Campos::textoDeCampo(g.valor(cDesignacao)), Campos::valorNumerico(g.valor(cQuantidade)),
            Campos::valorNumerico(g.valor(cPreco)));
        if (const QStringList dl = diferencasRegisto("linha de fecho", kLinhas, g, EncerramentoStock::colunasLinha(), v, 0,
                                                     livresLinha, vaziasLinha);
            !dl.isEmpty())
            return recusaLinha(d, int(i) + 1, dl);
    }
    m_fechos[data].insert(int(&d - m_documentos.data()));
    return {};
}

Resultado Importacao::contaFechos()
{
    std::map<QDate, std::set<int>> fechos;
    fechos.swap(m_fechos);
    // A file of an older version of a company of GUID keys carries no creation order: its
    // headers, every one in by now, take the order they take at the end (the rule the upgrade
    // gives an older company's) before a closing is held to what was stored before it.
    if (!fechos.empty() && !m_ordemNoFicheiro && m_chavesGuidFicheiro)
        if (Resultado r = ModBD::ordenaGuardadas(m_db, kCabecalhos, m_ordemAntes.value(kCabecalhos), m_criacaoFicheiro); !r)
            return r;
    for (const auto& [data, documentos] : fechos) {
        const QString nomeData = ModMain::TextoData(data);
        // A document the closing counted and saved again since (its period reopened) keeps its
        // key, its order and its date, and the file holds only what it is now: what the closing
        // counted of it is nowhere, so such a closing cannot be told from a forged one. Running the
        // closing again at its date in the company the file came from makes it true again.
        const auto recusa = [&](const QString& porque) {
            return recusaTroca(QString::fromUtf8("O encerramento de stock a %1 do ficheiro não é o que o encerramento calcula a "
                                                 "essa data: %2. Se na empresa de origem foi alterado um documento dessa data "
                                                 "ou anterior depois de encerrado o stock, refaça lá o encerramento a essa data "
                                                 "e exporte de novo. Nada foi importado.")
                                   .arg(nomeData, porque));
        };
        // The run replaces a closing stored at its date: the file's may not stand beside one.
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT COUNT(*), MIN(%1) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND DATA_DOC_S >= ? AND "
                                         "DATA_DOC_S < ?")
                              .arg(QLatin1String(Esquema::kOrdemCabecalho)),
                          {EncerramentoStock::kTipo, data, data.addDays(1)})
            || !q.next())
            return ModBD::falhaDe(q, m_db);
        // The file's headers are written in the order they were stored in (the file's own, or
        // an older file's as above): the closing counted what was stored before it ran, not
        // what was saved at its date after it.
        const QVariant antesDaOrdem = q.value(1);
        if (Campos::codigoDeCampo(q.value(0)) > qint64(documentos.size()))
            return recusaTroca(QString::fromUtf8("O ficheiro traz um encerramento de stock a %1, e a empresa já tem um "
                                                 "encerramento a essa data: um encerramento substitui o da sua data, o que a "
                                                 "importação não faz. Nada foi importado.")
                                   .arg(nomeData));
        // What the closing counts at the date, with every document of the file stored before it in.
        using Contas = QHash<QPair<qint32, QString>, double>;
        const auto contas = [&](const QVariant& antes, bool comAnulados) -> ResultadoDe<Contas> {
            const ResultadoDe<QList<EncerramentoStock::Existencia>> r = EncerramentoStock::existencias(m_db, data, antes, comAnulados);
            if (!r)
                return Resultado(r);
            Contas c;
            for (const EncerramentoStock::Existencia& e : *r)
                c.insert({e.armazem, e.artigo}, e.quantidade);
            return c;
        };
        const ResultadoDe<QList<EncerramentoStock::Existencia>> existencias =
            EncerramentoStock::existencias(m_db, data, antesDaOrdem);
        if (!existencias)
            return Resultado(existencias);
        Contas calculadas;
        for (const EncerramentoStock::Existencia& e : *existencias)
            calculadas.insert({e.armazem, e.artigo}, e.quantidade);
        // What the file cannot tell apart, an article's count may also be what the closing
        // computes with it (outras). A document of the date or before, stored before the closing
        // and cancelled, may have been cancelled after it ran (the period reopened), and the
        // closing counted it.
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S <> ? AND DATA_DOC_S < ? AND %1 < ? AND ")
                                  .arg(QLatin1String(Esquema::kOrdemCabecalho))
                              + Regras::sqlAnulado(),
                          {EncerramentoStock::kTipo, data.addDays(1), antesDaOrdem})
            || !q.next())
            return ModBD::falhaDe(q, m_db);
        const bool anulados = Campos::codigoDeCampo(q.value(0)) > 0;
        // An older file of GUID keys is ordered by creation time, which a server keeps to the
        // second: the documents of the date created in the closing's second, which the order puts
        // before it, may have been stored after it ran.
        QVariant antesDoEmpate;
        if (!m_ordemNoFicheiro && m_chavesGuidFicheiro) {
            if (!ModBD::corre(q,
                              QStringLiteral("SELECT CHAVE_CABECALHO, %1, datcria FROM vrelcabstk WHERE DATA_DOC_S >= ? AND "
                                             "DATA_DOC_S < ? AND %1 <= ? ORDER BY %1 DESC")
                                  .arg(QLatin1String(Esquema::kOrdemCabecalho)),
                              {data, data.addDays(1), antesDaOrdem}))
                return ModBD::falhaDe(q, m_db);
            QDateTime doFecho;
            while (q.next()) {
                const QDateTime t = m_criacaoFicheiro.value(q.value(0).toString(), q.value(2).toDateTime());
                if (!doFecho.isValid() && q.value(1) == antesDaOrdem)
                    doFecho = t;
                else if (!doFecho.isValid() || t != doFecho)
                    break;
                else
                    antesDoEmpate = q.value(1);
            }
            if (q.lastError().isValid())
                return ModBD::falhaDe(q, m_db);
        }
        std::vector<Contas> outras;
        for (const QVariant& antes : {antesDaOrdem, antesDoEmpate})
            for (bool comAnulados : {false, true})
                if (!antes.isNull() && (antes != antesDaOrdem || comAnulados) && (anulados || !comAnulados)) {
                    ResultadoDe<Contas> c = contas(antes, comAnulados);
                    if (!c)
                        return c;
                    outras.push_back(std::move(*c));
                }
        struct LinhaFecho {
            qint32 armazem;
            QString artigo;
            double quantidade;
            QString documento;
        };
        std::vector<LinhaFecho> doFicheiro;
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT h.ARMAZEM_S, h.NRDOC_S, l.CODART_LS, l.QUANTIDADE_LS FROM vrellinstk l JOIN "
                                         "vrelcabstk h ON h.CHAVE_CABECALHO = l.CAB_NUMERO WHERE h.TIPO_DOC_S = ? AND "
                                         "h.DATA_DOC_S >= ? AND h.DATA_DOC_S < ? ORDER BY h.NRDOC_S, l.CAB_LINHA"),
                          {EncerramentoStock::kTipo, data, data.addDays(1)}))
            return ModBD::falhaDe(q, m_db);
        bool zeros = true;
        while (q.next()) {
            doFicheiro.push_back(LinhaFecho{qint32(Campos::codigoDeCampo(q.value(0))), Campos::textoDeCampo(q.value(2)),
                                            Campos::valorNumerico(q.value(3)),
                                            QStringLiteral("%1/%2").arg(EncerramentoStock::kTipo).arg(Campos::textoDeCampo(q.value(1)))});
            zeros = zeros && doFicheiro.back().quantidade == 0;
        }
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, m_db);
        // A run writes the counts, or zeros ("Calcula Quantidade" unticked) on every line.
        const QLocale pt(QLocale::Portuguese, QLocale::Portugal);
        const auto quantidade = [&](double v) { return pt.toString(v, 'g', 12); };
        QStringList dif;
        qint64 alem = 0;
        const auto acrescenta = [&](const QString& t) {
            if (dif.size() < kMaximoListados)
                dif << t;
            else
                ++alem;
        };
        QSet<QPair<qint32, QString>> vistas;
        for (const LinhaFecho& l : doFicheiro) {
            const QPair<qint32, QString> k{l.armazem, l.artigo};
            const QString onde = QString::fromUtf8("artigo %1 no armazém %2 (documento %3)").arg(l.artigo).arg(l.armazem).arg(l.documento);
            if (vistas.contains(k)) {
                acrescenta(onde + QString::fromUtf8(": duas linhas no ficheiro, uma pelo programa"));
                continue;
            }
            vistas.insert(k);
            const auto c = calculadas.constFind(k);
            const auto conta = [&](const Contas& quais) {
                const auto x = quais.constFind(k);
                return x != quais.cend() && (std::fabs(l.quantidade - *x) < 5e-7 || (zeros && l.quantidade == 0));
            };
            if (conta(calculadas) || std::any_of(outras.cbegin(), outras.cend(), conta))
                continue;
            if (c == calculadas.cend())
                acrescenta(onde + QStringLiteral(": ") + diferenca(QStringLiteral("quantidade"), quantidade(l.quantidade),
                                                                   QString::fromUtf8("nenhuma linha (sem existência)")));
            else
                acrescenta(onde + QStringLiteral(": ") + diferenca(QStringLiteral("quantidade"), quantidade(l.quantidade), quantidade(*c)));
        }
        for (const EncerramentoStock::Existencia& e : *existencias)
            if (const QPair<qint32, QString> k{e.armazem, e.artigo};
                !vistas.contains(k) && std::all_of(outras.cbegin(), outras.cend(), [&](const Contas& c) { return c.contains(k); }))
                acrescenta(QString::fromUtf8("artigo %1 no armazém %2: ").arg(e.artigo).arg(e.armazem)
                           + diferenca(QStringLiteral("quantidade"), QString::fromUtf8("nenhuma linha"), quantidade(e.quantidade)));
        if (!dif.isEmpty())
            return recusa(dif.join(QStringLiteral("; ")) + (alem > 0 ? QString::fromUtf8(" e mais %1").arg(alem) : QString()));
    }
    return {};
}
// The third party a receipt's or a settlement's header names, with its currency and its rate:
// the company's own party, in its currency, at the rate of the document.
Resultado Importacao::verificaTerceiroCabecalho(const DocumentoFicheiro& d, const Registo& cabecalho)
{
    const QString tipoTer = Campos::textoDeCampo(cabecalho.valor("TIPTER_S"));
    const qint32 codTer = qint32(Campos::codigoDeCampo(cabecalho.valor("NRCLI_S")));
    const ResultadoDe<std::optional<qint64>> moeda = moedaTerceiro(tipoTer, codTer);
    if (!moeda)
        return moeda;
    if (!*moeda)
        return recusaTroca(QString::fromUtf8("O documento %1 do ficheiro é do terceiro %2 %3, que não existe na empresa. "
                                             "Nada foi importado.")
                               .arg(d.nome, tipoTer)
                               .arg(codTer));
    if (Resultado m = verificaMoedaTerceiro(tipoTer, codTer, cabecalho.valor("MOEDA_S"),
                                            QStringLiteral("o documento ") + d.nome);
        !m)
        return m;
    return verificaCambio(d, cabecalho);
}

// The header a receipt's or a settlement document's save writes for the document the file's
// header names (its party's details those the header stores), held against that header, and its
// state mark one a save writes: any difference refuses the document.
Resultado Importacao::julgaCabecalhoLiquidante(const DocumentoFicheiro& d, const Registo& cabecalho, const char* genero,
                                               const Recibos::CabecalhoAGravar& doc)
{
    Recibos::TerceiroCabecalho t;
    t.vendedor = Campos::codigoDeCampo(cabecalho.valor("NRVEND_S"));
    t.moeda = Campos::codigoDeCampo(cabecalho.valor("MOEDA_S"));
    t.desc1 = Campos::valorNumerico(cabecalho.valor("DESC1_S"));
    t.desc2 = Campos::valorNumerico(cabecalho.valor("DESC2_S"));
    t.condicao = Campos::codigoDeCampo(cabecalho.valor("CONDPAG_S"));
    t.expedicao = Campos::codigoDeCampo(cabecalho.valor("MEIOEXP_S"));
    t.morada1 = Campos::textoDeCampo(cabecalho.valor("MORADA_CLIENTE_S"));
    t.morada2 = Campos::textoDeCampo(cabecalho.valor("ENDERECO1_CLIENTE_S"));
    t.morada3 = Campos::textoDeCampo(cabecalho.valor("ENDERECO2_CLIENTE_S"));
    t.contribuinte = Campos::textoDeCampo(cabecalho.valor("CONTRIBUINTE_S"));
    t.cambio = Campos::valorNumerico(cabecalho.valor("CAMBIO_S"));
    t.percRet = Campos::valorNumerico(cabecalho.valor("PerRet"));
    QStringList colunas;
    QVariantList valores;
    Recibos::insercaoCabecalho(doc, t, d.chave, d.numero, colunas, valores);
    QStringList dif = diferencasRegisto(genero, kCabecalhos, cabecalho, colunas, valores, 0.005, colunasLivresRecibo(),
                                        colunasVaziasRecibo());
    if (!marcaEscrita(cabecalho.valor("MARCA_S"), {Regras::EstadoDocumento::Normal, Regras::EstadoDocumento::Anulado}))
        dif << diferenca(nomeColuna(QStringLiteral("MARCA_S")), textoLido(cabecalho.valor("MARCA_S"), Leitura::Inteiro, false),
                         QString::fromUtf8("0 ou 1"));
    if (!dif.isEmpty())
        return recusaCabecalho(d, dif);
    return {};
}

Resultado Importacao::julgaRecibo(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas)
{
    ResultadoDe<std::optional<Recibos::ReciboGuardado>> lido = Recibos::leRecibo(m_db, d.chave);
    if (!lido)
        return Resultado(lido);
    if (!*lido)
        return Resultado::falha(QString::fromUtf8("O documento importado %1 não foi encontrado.").arg(d.nome));
    const Recibos::ReciboGuardado& g = **lido;
    if (Resultado t = verificaTerceiroCabecalho(d, cabecalho); !t)
        return t;

    // The receipt as its window holds it: its header's values and its lines; the party's details
    // its header stores are those of the day it was saved.
    Recibos::ReciboAGravar a;
    a.iTipoDoc = d.iTipoDoc;
    a.dData = g.cabecalho.dData;
    a.sTipoTer = g.cabecalho.sTipoTer;
    a.lCodTer = g.cabecalho.lCodTer;
    a.sNome = g.cabecalho.sNome;
    a.sObs = g.cabecalho.sObs;
    a.linhas = g.linhas;
    a.iCodUtil = qint16(Campos::codigoDeCampo(cabecalho.valor("UTILIZADOR_S")));
    if (Resultado c = julgaCabecalhoLiquidante(d, cabecalho, "recibo", Recibos::cabecalhoDoRecibo(a)); !c)
        return c;

    // Its lines as its save writes them.
    for (int i = 0; i < a.linhas.size() && std::size_t(i) < linhas.size(); ++i)
        if (const QStringList dl = diferencasRegisto("linha de recibo", kLinhas, linhas[std::size_t(i)],
                                                     Recibos::colunasLinhaRecibo(),
                                                     Recibos::valoresLinhaRecibo(a, d.chave, d.numero, i), 0, {},
                                                     linhaVaziaRecibo(false));
            !dl.isEmpty())
            return recusaLinha(d, i + 1, dl);

    // Each line's settling movement is to be met in the file.
    if (d.tipo->liquidaPorLinhas() && !g.cabecalho.bAnulado) {
        DocumentoPorLiquidar p;
        p.nome = d.nome;
        for (int i = 0; i < g.linhas.size(); ++i)
            p.linhas << LinhaPorLiquidar{g.linhas.at(i).item, Dinheiro::emCentimos(Recibos::valorLiquidado(g.linhas.at(i))),
                                         false, i};
        p.recibo = std::move(**lido);
        m_porLiquidar.insert_or_assign(d.chave.toString(), std::move(p));
    }
    return {};
}

Resultado Importacao::julgaLiquidacao(const DocumentoFicheiro& d, const Registo& cabecalho, const std::vector<Registo>& linhas)
{
    ResultadoDe<std::optional<Liquidacoes::LiquidacaoGuardada>> lido = Liquidacoes::leLiquidacao(m_db, d.chave);
    if (!lido)
        return Resultado(lido);
    if (!*lido)
        return Resultado::falha(QString::fromUtf8("O documento importado %1 não foi encontrado.").arg(d.nome));
    const Liquidacoes::LiquidacaoGuardada& g = **lido;
    if (Resultado t = verificaTerceiroCabecalho(d, cabecalho); !t)
        return t;

    // The document as its window holds it, judged by its save's checks of its lines.
    Liquidacoes::LiquidacaoAGravar a;
    a.iTipoDoc = d.iTipoDoc;
    a.sNumero = d.numero;
    a.dData = g.cabecalho.dData;
    a.sTipoTer = g.cabecalho.sTipoTer;
    a.lCodTer = g.cabecalho.lCodTer;
    a.sNome = g.cabecalho.sNome;
    a.sObs = g.cabecalho.sObs;
    a.linhas = g.linhas;
    a.iCodUtil = qint16(Campos::codigoDeCampo(cabecalho.valor("UTILIZADOR_S")));
    for (int i = 0; i < a.linhas.size(); ++i) {
        const Liquidacoes::LinhaLiquidacao& l = a.linhas.at(i);
        if (l.dblDebito < 0 || l.dblCredito < 0)
            return recusaTroca(QString::fromUtf8("A linha %1 do documento %2 do ficheiro tem um débito ou um crédito "
                                                 "negativo, que a sua gravação recusa. Nada foi importado.")
                                   .arg(i + 1)
                                   .arg(d.nome));
        for (int j = 0; j < i; ++j)
            if (l.liquida() && a.linhas.at(j).liquida() && l.item == a.linhas.at(j).item)
                return recusaTroca(QString::fromUtf8("O documento %1 do ficheiro é recusado pela sua gravação: %2 Nada foi "
                                                     "importado.")
                                       .arg(d.nome, Liquidacoes::textoItemRepetido(l)));
    }
    if (Resultado c = julgaCabecalhoLiquidante(d, cabecalho, "liquidacao", Liquidacoes::cabecalhoDaLiquidacao(a)); !c)
        return c;

    for (int i = 0; i < a.linhas.size() && std::size_t(i) < linhas.size(); ++i) {
        QStringList c;
        QVariantList v;
        Liquidacoes::linhaGravada(a, d.chave, d.numero, i, c, v);
        QStringList vazias = linhaVaziaRecibo(true);
        if (!a.linhas.at(i).liquida())
            vazias << QStringLiteral("DOCPAGO_LS") << QStringLiteral("DOCPAGONUM_LS") << QStringLiteral("DOCPAGODAT_LS")
                   << QStringLiteral("DOCPAGOVP_LS");
        if (const QStringList dl = diferencasRegisto(a.linhas.at(i).liquida() ? "linha de liquidacao" : "linha livre", kLinhas,
                                                     linhas[std::size_t(i)], c, v, 0, {}, vazias);
            !dl.isEmpty())
            return recusaLinha(d, i + 1, dl);
    }

    if (d.tipo->liquidaPorLinhas() && !g.cabecalho.bAnulado) {
        DocumentoPorLiquidar p;
        p.nome = d.nome;
        for (int i = 0; i < g.linhas.size(); ++i)
            if (const Liquidacoes::LinhaLiquidacao& x = g.linhas.at(i); x.liquida())
                p.linhas << LinhaPorLiquidar{x.item, Dinheiro::emCentimos(std::fabs(Liquidacoes::valorLinha(x))), false, i};
        p.liquidacao = std::move(**lido);
        if (!p.linhas.isEmpty())
            m_porLiquidar.insert_or_assign(d.chave.toString(), std::move(p));
    }
    return {};
}


// ---- The movements ---------------------------------------------------------------------------

Resultado Importacao::verificaDireitoContas(const QString& movimento)
{
    if (!m_direitoContas) {
        Resultado falhaPermissao;
        if (Empresas::TemPermissao(m_db, m_ctx.iCodUtil, Regras::OperacaoPermissao::Criar,
                                   Regras::AreaPermissao::ContaCorrente, &falhaPermissao))
            m_direitoContas = Resultado();
        else if (!falhaPermissao)
            m_direitoContas = falhaPermissao;
        else
            m_direitoContas = Resultado::recusada(QString(), QStringLiteral("Acesso negado"));
    }
    if (m_direitoContas->ok || !m_direitoContas->recusado())
        return *m_direitoContas;
    return Resultado::recusada(QString::fromUtf8("Você não tem permissão para lançar contas correntes!\nO ficheiro traz o "
                                                 "lançamento em conta corrente %1. Nada foi importado.")
                                   .arg(movimento),
                               QStringLiteral("Acesso negado"), Prompt::Icone::Exclamacao);
}

// A settling movement (one that names the item it settles) is what a receipt's or settlement
// document's line posts, a document's immediate settlement or a manual entry (a bill's rows are
// judged with their bill); its item is taken through the open items as a receipt takes it
// (ContasCorrentes::tomaItem).
Resultado Importacao::liquidacao(LinhaFicheiro& l, bool adia, bool& adiada)
{
    adiada = false;
    const QString ndoc = l.valor("MV_NDOC_AB").toString();
    const qint64 ncdl = Campos::codigoDeCampo(l.valor("MV_NCDL_AB"));
    const QString tipoTer = l.valor("MV_TIPO").toString();
    const qint32 codTer = qint32(l.valor("MV_COD").toLongLong());
    const QString terceiro = QStringLiteral("%1 %2").arg(tipoTer).arg(codTer);
    if (ndoc.trimmed().isEmpty() || ncdl <= 0)
        return recusaTroca(QString::fromUtf8("O movimento %1 é de liquidação, mas não indica o documento que liquida. "
                                             "Nada foi importado.")
                               .arg(nomeMovimento(l)));
    const qint64 cdl = Campos::codigoDeCampo(l.valor("MV_CDL"));
    const QString doProprio = l.valor("MV_DO").toString();
    const QString movimento = QStringLiteral("%1/%2").arg(cdl).arg(doProprio);
    const QString liquidado = nomeItem(ncdl, ndoc);
    const double valor = Dinheiro::valorGuardado(l.valor("MV_VAL"));
    const auto recusa = [&](const QString& texto) {
        return recusaTroca(QString::fromUtf8("O movimento %1 do terceiro %2 ").arg(movimento, terceiro) + texto
                           + QString::fromUtf8(" Nada foi importado."));
    };
    if (Dinheiro::emCentimos(valor) < 0)
        return recusa(QString::fromUtf8("liquida um valor negativo (%1) do documento %2.").arg(Dinheiro::texto(valor), liquidado));

    // Its own document: a receipt or settlement document of the same party, in the company by
    // now when the file holds it (read locked: a desk saving it again meets the import there).
    const TipoTroca* tipoProprio = nullptr;
    if (cdl > 1000 && cdl - 1000 <= std::numeric_limits<int>::max()) {
        const ResultadoDe<const TipoTroca*> t = tipoTroca(int(cdl - 1000));
        if (!t)
            return Resultado(t);
        tipoProprio = *t;
    }
    QVariant chaveProprio;
    LancamentoFeito* imediata = nullptr;
    bool manual = false;
    if (tipoProprio && tipoProprio->liquidaPorLinhas()) {
        const QString nomeProprio = nomeItem(cdl, doProprio);
        // The document of the file of its identity, under the key the import stored it; else the
        // company's of that identity (its date too where the type is numbered by hand).
        const ModBD::IdentidadeDocumento id =
            tipoProprio->identidade(doProprio, tipoTer.trimmed(), codTer, Campos::dataDeCampo(l.valor("MV_DATA")));
        const auto doFicheiro = m_identidadesFicheiro.find(id);
        QString onde = QStringLiteral("TIPO_DOC_S = ? AND NRDOC_S = ?");
        QVariantList valores{int(cdl - 1000), doProprio};
        if (doFicheiro != m_identidadesFicheiro.end()) {
            onde = QStringLiteral("CHAVE_CABECALHO = ?");
            valores = {m_documentos[std::size_t(doFicheiro->second)].chave};
        } else if (id.bDoTerceiro) {
            onde += QStringLiteral(" AND DATA_DOC_S = ?");
            valores << id.dData;
        }
        valores << tipoTer << codTer;
        QSqlQuery& q = m_leDocumento;
        if (!ModBD::correRepetida(q,
                                  QStringLiteral("SELECT CHAVE_CABECALHO, MARCA_S FROM vrelcabstk%1 WHERE %2 AND TIPTER_S = ? AND "
                                                 "NRCLI_S = ?%3")
                                      .arg(Dialecto::dicaBloqueio(m_tipo), onde, Dialecto::paraActualizar(m_tipo)),
                                  valores, m_preparadaDocumento))
            return ModBD::falhaDe(q, m_db);
        const bool existe = q.next();
        if (!existe && q.lastError().isValid())
            return ModBD::falhaDe(q, m_db);
        chaveProprio = existe ? q.value(0) : QVariant();
        const bool anulado = existe && Regras::anulado(q.value(1));
        q.finish();
        if (!existe) {
            if (adia) {
                adiada = true;
                return {};
            }
            return recusa(QString::fromUtf8("liquida o documento %1 pelo documento %2, que não está no ficheiro nem na "
                                            "empresa.")
                              .arg(liquidado, nomeProprio));
        }
        if (anulado)
            return recusa(QString::fromUtf8("liquida o documento %1 pelo documento %2, que está anulado.").arg(liquidado, nomeProprio));
    } else {
        // A current-account type of the company below 1000: the immediate settlement of a sale or
        // purchase of the file (the document's own number and party, its whole amount on its date,
        // no due date, once), or else a manual entry.
        std::optional<QString> tipoCco;
        if (cdl > std::numeric_limits<int>::min() && ContasCorrentes::codigoTipoManual(int(cdl))) {
            const ResultadoDe<std::optional<QString>> t = tipoContaCorrente(cdl);
            if (!t)
                return Resultado(t);
            tipoCco = *t;
        }
        const ResultadoDe<std::optional<ModBD::IdentidadeDocumento>> liquidada = identidadeLancada(ncdl, ndoc, l);
        if (!liquidada)
            return Resultado(liquidada);
        const auto feito = *liquidada ? m_lancamentos.find(**liquidada) : m_lancamentos.end();
        if (tipoCco && cdl > 0 && doProprio == ndoc && feito != m_lancamentos.end() && !feito->second.chave.isNull()
            && feito->second.sTipoTer == tipoTer && feito->second.lCodTer == codTer && !feito->second.liquidadoJa
            && feito->second.centimos == Dinheiro::emCentimos(valor)
            && feito->second.dData == Campos::dataDeCampo(l.valor("MV_DATA")) && l.valor("MV_DTV").isNull())
            imediata = &feito->second;
        else if (tipoCco)
            manual = true;
        else
            return recusa(QString::fromUtf8("liquida o documento %1, mas não é de um recibo, de um documento de liquidação, "
                                            "de uma letra nem de um tipo de lançamento manual da empresa.")
                              .arg(liquidado));
    }
    if (manual)
        if (Resultado r = verificaDireitoContas(nomeMovimento(l)); !r)
            return r;

    // The item as it stands now.
    const ContasCorrentes::IdentidadeItem item{int(ncdl), ndoc, Campos::dataDeCampo(l.valor("MV_DATA_AB"))};
    const ResultadoDe<std::optional<ContasCorrentes::SituacaoItem>> s = ContasCorrentes::tomaItem(m_db, tipoTer, codTer, item);
    if (!s)
        return s;
    if (!*s && adia) {
        adiada = true;
        return {};
    }
    if (!*s)
        return recusa(QString::fromUtf8("liquida o documento %1, que não existe na empresa nem no ficheiro.").arg(liquidado));

    // One of its own document's lines, whose movement it is.
    const long long centimos = Dinheiro::emCentimos(valor);
    if (!imediata && !manual) {
        const int tipoDoc = int(cdl - 1000);
        const ResultadoDe<DocumentoPorLiquidar*> documento =
            linhasPorLiquidar(chaveProprio, *tipoProprio, tipoDoc, doProprio, tipoTer, codTer);
        if (!documento)
            return Resultado(documento);
        QList<LinhaPorLiquidar>& porLiquidar = (*documento)->linhas;
        bool nomeado = false;
        qsizetype encontrada = -1;
        for (qsizetype i = 0; i < porLiquidar.size() && encontrada < 0; ++i) {
            if (!(porLiquidar.at(i).item == item))
                continue;
            nomeado = true;
            if (!porLiquidar.at(i).liquidada && porLiquidar.at(i).centimos == centimos)
                encontrada = i;
        }
        const QString nomeProprio = nomeItem(cdl, doProprio);
        if (!nomeado)
            return recusa(QString::fromUtf8("liquida o documento %1, que não está nas linhas do documento %2.")
                              .arg(liquidado, nomeProprio));
        if (encontrada < 0)
            return recusa(QString::fromUtf8("liquida %1 do documento %2, mas nenhuma linha do documento %3 que o liquida "
                                            "tem esse valor sem o seu movimento.")
                              .arg(Dinheiro::texto(valor), liquidado, nomeProprio));
        if (centimos > Dinheiro::emCentimos((*s)->aberto()))
            return recusa(QString::fromUtf8("liquida %1 do documento %2, mais do que está em aberto (%3).")
                              .arg(Dinheiro::texto(valor), liquidado, Dinheiro::texto((*s)->aberto())));
        // In the party's currency its save writes it in.
        if (Resultado m = verificaMoedaTerceiro(tipoTer, codTer, l.valor("MV_MOEDA"), QStringLiteral("o movimento ") + movimento);
            !m)
            return m;
        porLiquidar[encontrada].liquidada = true;
        // Written by the document's own save, then held against the file's row.
        const int indice = porLiquidar.at(encontrada).indice;
        const DocumentoPorLiquidar& d = **documento;
        QVariant chave;
        const Resultado escrito =
            d.recibo ? Recibos::lancaLinhaGuardada(m_db, *d.recibo, indice, m_ctx.bChavesGuid, m_proximoMovimento, chave)
                     : Liquidacoes::lancaLinhaGuardada(m_db, *d.liquidacao, tipoDoc, doProprio, indice, m_ctx.bChavesGuid,
                                                       m_proximoMovimento, chave);
        if (!escrito)
            return escrito;
        if (std::all_of(porLiquidar.cbegin(), porLiquidar.cend(), [](const LinhaPorLiquidar& x) { return x.liquidada; }))
            m_porLiquidar.erase(chaveProprio.toString());
        seguinteMovimento(chave);
        return confere(l, chave, nomeProprio,
                       QString::fromUtf8("O movimento %1 do terceiro %2 no ficheiro não é o que a gravação do documento %3 "
                                         "faz: %4. Nada foi importado.")
                           .arg(movimento, terceiro, QStringLiteral("%1"), QStringLiteral("%2")));
    }

    if (centimos > Dinheiro::emCentimos((*s)->aberto()))
        return recusa(QString::fromUtf8("liquida %1 do documento %2, mais do que está em aberto (%3).")
                          .arg(Dinheiro::texto(valor), liquidado, Dinheiro::texto((*s)->aberto())));
    if (imediata)
        return liquidacaoImediata(l, *imediata, liquidado);
    return lancamentoManual(l);
}

ResultadoDe<Importacao::DocumentoPorLiquidar*> Importacao::linhasPorLiquidar(const QVariant& chave, const TipoTroca& tipo,
                                                                                int tipoDoc, const QString& numero,
                                                                                const QString& tipoTer, qint32 codTer)
{
    const QString k = chave.toString();
    if (const auto it = m_porLiquidar.find(k); it != m_porLiquidar.end())
        return &it->second;
    DocumentoPorLiquidar documento;
    QList<LinhaPorLiquidar>& linhas = documento.linhas;
    if (tipo.docTipo == QLatin1String("B")) {
        ResultadoDe<std::optional<Liquidacoes::LiquidacaoGuardada>> lido = Liquidacoes::leLiquidacao(m_db, chave);
        if (!lido)
            return Resultado(lido);
        documento.liquidacao = std::move(*lido);
        if (!documento.liquidacao)
            documento.liquidacao.emplace();
        for (int i = 0; i < documento.liquidacao->linhas.size(); ++i)
            if (const Liquidacoes::LinhaLiquidacao& x = documento.liquidacao->linhas.at(i); x.liquida())
                linhas << LinhaPorLiquidar{x.item, Dinheiro::emCentimos(std::fabs(Liquidacoes::valorLinha(x))), false, i};
    } else {
        ResultadoDe<std::optional<Recibos::ReciboGuardado>> lido = Recibos::leRecibo(m_db, chave);
        if (!lido)
            return Resultado(lido);
        documento.recibo = std::move(*lido);
        if (!documento.recibo)
            documento.recibo.emplace();
        for (int i = 0; i < documento.recibo->linhas.size(); ++i) {
            const Recibos::LinhaRecibo& x = documento.recibo->linhas.at(i);
            linhas << LinhaPorLiquidar{x.item, Dinheiro::emCentimos(Recibos::valorLiquidado(x)), false, i};
        }
    }
    // The lines whose movements the company holds already are met.
    const ResultadoDe<QList<Recibos::MovimentoProprio>> proprios =
        Recibos::leMovimentosProprios(m_db, tipoDoc, numero, tipoTer, codTer);
    if (!proprios)
        return Resultado(proprios);
    for (const Recibos::MovimentoProprio& m : *proprios) {
        const long long centimos = Dinheiro::emCentimos(m.dblValor);
        for (LinhaPorLiquidar& x : linhas)
            if (!x.liquidada && x.item == m.item && x.centimos == centimos) {
                x.liquidada = true;
                break;
            }
    }
    return &m_porLiquidar.emplace(k, std::move(documento)).first->second;
}

Resultado Importacao::liquidacaoImediata(const LinhaFicheiro& l, LancamentoFeito& feito, const QString& nomeDoc)
{
    const qint64 cdl = Campos::codigoDeCampo(l.valor("MV_CDL"));
    ContasCorrentes::Lancamento liquidacao;
    if (Resultado r = ContasCorrentes::LancaAutoLiquidacao(m_db, feito.sTipoTer, feito.lCodTer,
                                                            qint16(Campos::codigoDeCampo(l.valor("MV_NCDL_AB"))),
                                                            l.valor("MV_NDOC_AB").toString(), qint16(cdl), &liquidacao,
                                                            m_ctx.bChavesGuid);
        !r)
        return r;
    if (liquidacao.estado == ContasCorrentes::EstadoLancamento::NaoLancado)
        return Resultado::falha(QString::fromUtf8("O lançamento do documento %1 não foi encontrado.").arg(nomeDoc));
    feito.liquidadoJa = true;
    seguinteMovimento(liquidacao.vChave);
    return confere(l, liquidacao.vChave, nomeDoc,
                   QString::fromUtf8("A liquidação imediata do documento %1 no ficheiro não é a que a gravação do documento "
                                     "faz: %2. Nada foi importado."));
}

Resultado Importacao::lancamentoManual(const LinhaFicheiro& l)
{
    const QString nome = nomeMovimento(l);
    if (Resultado r = verificaDireitoContas(nome); !r)
        return r;
    const QString tipoTer = Campos::textoDeCampo(l.valor("MV_TIPO"));
    const qint32 codTer = qint32(Campos::codigoDeCampo(l.valor("MV_COD")));
    const qint64 cdl = Campos::codigoDeCampo(l.valor("MV_CDL"));
    const auto recusa = [&](const QString& texto) {
        return recusaTroca(QString::fromUtf8("O movimento %1 é um lançamento manual que a sua gravação recusa: %2 Nada foi "
                                             "importado.")
                               .arg(nome, texto));
    };
    // What the entry window takes: a type of its list, a party it finds, and an amount on one side.
    const ResultadoDe<std::optional<QString>> tipo =
        cdl > 0 && cdl < std::numeric_limits<int>::max() && ContasCorrentes::codigoTipoManual(int(cdl))
            ? tipoContaCorrente(cdl)
            : ResultadoDe<std::optional<QString>>(std::optional<QString>());
    if (!tipo)
        return Resultado(tipo);
    if (!*tipo)
        return recusa(QString::fromUtf8("o tipo %1 não é um tipo de lançamento manual da empresa.").arg(cdl));
    const ResultadoDe<std::optional<qint64>> moeda = moedaTerceiro(tipoTer, codTer);
    if (!moeda)
        return moeda;
    if (!*moeda)
        return recusa(QString::fromUtf8("o terceiro %1 %2 não existe na empresa.").arg(tipoTer).arg(codTer));
    const double valor = Dinheiro::valorGuardado(l.valor("MV_VAL"));
    if (Dinheiro::emCentimos(valor) < 0)
        return recusa(QString::fromUtf8("o valor (%1) é negativo; o lado do lançamento diz se é a débito ou a crédito.")
                          .arg(Dinheiro::texto(valor)));
    if (Resultado m = verificaMoedaTerceiro(tipoTer, codTer, l.valor("MV_MOEDA"), QStringLiteral("o movimento ") + nome); !m)
        return m;

    // The entry as the entry window holds it: the file's amount on the file's side.
    ContasCorrentes::EntradaManual e;
    e.sTipoTer = tipoTer;
    e.lCodTer = codTer;
    e.dData = Campos::dataDeCampo(l.valor("MV_DATA"));
    e.iCdl = int(cdl);
    e.sNumero = Campos::textoDeCampo(l.valor("MV_DO"));
    e.sNumInterno = Campos::textoDeCampo(l.valor("MV_DI"));
    if (liquidaAlgo(l)) {
        e.iCdlPago = int(Campos::codigoDeCampo(l.valor("MV_NCDL_AB")));
        e.sNumPago = Campos::textoDeCampo(l.valor("MV_NDOC_AB"));
        if (const QDate d = Campos::dataDeCampo(l.valor("MV_DATA_AB")); d.isValid())
            e.dDataPago = d;
    }
    (!Regras::ladoCredito(l.valor("MV_TRG")) ? e.dblDebito : e.dblCredito) = valor;
    if (const QDate d = Campos::dataDeCampo(l.valor("MV_DTV")); d.isValid())
        e.dVencimento = d;
    e.sObs = ContasCorrentes::notaGuardada(Campos::textoDeCampo(l.valor("ObsCCO")));

    // A number the party has already: the window asks, and the one who saved it said yes.
    const ContasCorrentes::VerificacaoEntrada v = ContasCorrentes::verificaEntrada(m_db, e, [](const Prompt::Mensagem&) { return true; });
    if (!v.ok)
        return v;
    if (!v.bAceite) {
        QStringList textos;
        for (const Prompt::Mensagem& m : v.mensagens)
            textos << m.texto;
        return recusa(textos.join(QLatin1Char(' ')));
    }
    QVariant chave;
    if (Resultado r = ContasCorrentes::escreveEntrada(m_db, e, v.pago, m_ctx.bChavesGuid, &chave, m_proximoMovimento); !r)
        return r;
    seguinteMovimento(chave);
    // An older program left the month and the currency of an entry that settles nothing Null.
    return confere(l, chave, nome,
                   QString::fromUtf8("O movimento %1 no ficheiro não é o que o lançamento manual grava: %2. Nada foi "
                                     "importado."),
                   !liquidaAlgo(l));
}

ResultadoDe<std::optional<QString>> Importacao::tipoContaCorrente(qint64 codigo)
{
    if (!m_tiposContaCorrente) {
        const ResultadoDe<QList<ContasCorrentes::TipoContaCorrente>> tipos = ContasCorrentes::tiposContaCorrente(m_db);
        if (!tipos)
            return Resultado(tipos);
        m_tiposContaCorrente.emplace();
        for (const ContasCorrentes::TipoContaCorrente& t : *tipos)
            m_tiposContaCorrente->insert(t.iCodigo, t.sAbreviatura);
    }
    const auto it = m_tiposContaCorrente->constFind(codigo);
    return it == m_tiposContaCorrente->cend() ? std::optional<QString>() : std::optional<QString>(*it);
}

Resultado Importacao::importaLetras()
{
    if (m_letras.empty())
        return {};
    // The bill window makes sure of the bill types before any bill is saved.
    if (Resultado r = Letras::garanteTiposLetra(m_db); !r)
        return r;
    m_tiposContaCorrente.reset();
    // A bill that settles a bill of the file waits for it.
    std::map<ChaveLetra, std::size_t> espera;
    std::map<ChaveLetra, std::vector<ChaveLetra>> seguintes;
    for (const ChaveLetra& k : m_ordemLetras) {
        std::set<ChaveLetra> anteriores;
        for (const LinhaFicheiro& l : m_letras.at(k)) {
            if (!liquidaAlgo(l))
                continue;
            const ChaveLetra liquidada =
                chaveLetra(Campos::codigoDeCampo(l.valor("MV_NCDL_AB")), l.valor("MV_NDOC_AB"), l.valor("MV_DATA_AB"), std::get<3>(k));
            if (liquidada != k && m_letras.count(liquidada) && anteriores.insert(liquidada).second)
                seguintes[liquidada].push_back(k);
        }
        espera[k] = anteriores.size();
    }
    std::deque<ChaveLetra> prontas;
    for (const ChaveLetra& k : m_ordemLetras)
        if (espera[k] == 0)
            prontas.push_back(k);
    std::set<ChaveLetra> feitas;
    while (!prontas.empty()) {
        const ChaveLetra k = prontas.front();
        prontas.pop_front();
        feitas.insert(k);
        if (Resultado r = importaLetra(m_letras.at(k)); !r)
            return r;
        for (const ChaveLetra& s : seguintes[k])
            if (--espera[s] == 0)
                prontas.push_back(s);
    }
    // Bills that settle each other: judged as they stand, each missing the other.
    for (const ChaveLetra& k : m_ordemLetras)
        if (!feitas.count(k))
            if (Resultado r = importaLetra(m_letras.at(k)); !r)
                return r;
    return {};
}

Resultado Importacao::importaLetra(const std::vector<LinhaFicheiro>& linhas)
{
    const LinhaFicheiro* propria = nullptr;
    std::vector<const LinhaFicheiro*> liquidacoes;
    for (const LinhaFicheiro& l : linhas) {
        if (liquidaAlgo(l)) {
            liquidacoes.push_back(&l);
        } else if (propria) {
            return recusaTroca(QString::fromUtf8("O ficheiro tem dois movimentos próprios da letra %1 de %2. Nada foi importado.")
                                   .arg(nomeMovimento(l), ModMain::TextoData(Campos::dataDeCampo(l.valor("MV_DATA")))));
        } else {
            propria = &l;
        }
    }
    if (!propria)
        return recusaTroca(QString::fromUtf8("O movimento %1 é de uma letra cujo movimento próprio não está no ficheiro. "
                                             "Nada foi importado.")
                               .arg(nomeMovimento(linhas.front())));
    const QString nome = nomeMovimento(*propria);
    // The bill window's right: current-account entries.
    if (Resultado r = verificaDireitoContas(nome); !r)
        return r;

    // Its kind, by its party's type, as the bill window lists the parties of a kind.
    const QString tipoTer = Campos::textoDeCampo(propria->valor("MV_TIPO"));
    auto kind = m_kinds.constFind(tipoTer);
    if (kind == m_kinds.cend()) {
        const ResultadoDe<std::optional<QString>> k = Recibos::leTipoTerceiro(m_db, tipoTer);
        if (!k)
            return Resultado(k);
        kind = m_kinds.insert(tipoTer, k->value_or(QString()));
    }
    if (*kind != QLatin1String("C") && *kind != QLatin1String("F"))
        return recusaTroca(QString::fromUtf8("O movimento %1 é de uma letra, mas o tipo de terceiro %2 não é de clientes nem "
                                             "de fornecedores. Nada foi importado.")
                               .arg(nome, tipoTer));
    const QString nomeKind = *kind == QLatin1String("C") ? QStringLiteral("clientes") : QStringLiteral("fornecedores");
    auto tipos = m_tiposDoKind.constFind(*kind);
    if (tipos == m_tiposDoKind.cend()) {
        const ResultadoDe<QStringList> t = Letras::tiposTerceiroDoKind(m_db, *kind);
        if (!t)
            return Resultado(t);
        tipos = m_tiposDoKind.insert(*kind, *t);
    }
    // In the party's currency its save writes it in.
    if (Resultado m = verificaMoedaTerceiro(tipoTer, qint32(Campos::codigoDeCampo(propria->valor("MV_COD"))),
                                            propria->valor("MV_MOEDA"), QStringLiteral("a letra ") + nome);
        !m)
        return m;

    // The bill as the bill window holds it: its own row's values, and a line per settling row.
    Letras::Letra letra;
    letra.iTipo = int(Campos::codigoDeCampo(propria->valor("MV_CDL")));
    letra.sNumero = Campos::textoDeCampo(propria->valor("MV_DO"));
    letra.dData = Campos::dataDeCampo(propria->valor("MV_DATA"));
    letra.dVencimento = Campos::dataDeCampo(propria->valor("MV_DTV"));
    letra.sTipoTer = tipoTer;
    letra.lCodTer = qint32(Campos::codigoDeCampo(propria->valor("MV_COD")));
    letra.sObs = Campos::textoDeCampo(propria->valor("ObsCCO"));
    for (const LinhaFicheiro* l : liquidacoes) {
        const double valor = Dinheiro::valorGuardado(l->valor("MV_VAL"));
        const QString tipoLinha = Campos::textoDeCampo(l->valor("MV_TIPO"));
        const qint64 ncdl = Campos::codigoDeCampo(l->valor("MV_NCDL_AB"));
        const QString liquidado = nomeItem(ncdl, Campos::textoDeCampo(l->valor("MV_NDOC_AB")));
        if (Dinheiro::emCentimos(valor) < 0)
            return recusaTroca(QString::fromUtf8("O movimento %1 liquida um valor negativo (%2) do documento %3. Nada foi "
                                                 "importado.")
                                   .arg(nomeMovimento(*l), Dinheiro::texto(valor), liquidado));
        if (!tipos->contains(tipoLinha))
            return recusaTroca(QString::fromUtf8("O movimento %1 liquida o documento %2 por uma letra de %3, mas %4 não é "
                                                 "um tipo de terceiro de %3. Nada foi importado.")
                                   .arg(nomeMovimento(*l), liquidado, nomeKind, tipoLinha));
        const ResultadoDe<std::optional<QString>> abreviatura = tipoContaCorrente(ncdl);
        if (!abreviatura)
            return Resultado(abreviatura);
        letra.linhas << Letras::linhaDeMovimento(
            *kind, Letras::MovimentoLinhaLetra{tipoLinha, abreviatura->value_or(QString()), Campos::textoDeCampo(l->valor("MV_NDOC_AB")),
                                               Campos::dataDeCampo(l->valor("MV_DATA_AB")),
                                               Dinheiro::valorGuardado(l->valor("MV_VALI_AB")), valor,
                                               Regras::ladoCredito(l->valor("MV_TRG")) ? 1 : 0, int(ncdl),
                                               Campos::dataDeCampo(l->valor("MV_DTVC_AB"))});
    }
    // Its value is what its lines settle, as the bill window makes it.
    letra.dblValor = Letras::valorLetra(letra.linhas);
    Letras::ContextoLetra c;
    c.sKind = *kind;
    c.iCodUtil = m_ctx.iCodUtil;
    c.bChavesGuid = m_ctx.bChavesGuid;
    // The day the bill was saved, which its own row carries.
    c.dHoje = Campos::dataDeCampo(propria->valor("MV_DATA_AB"));

    QList<QVariant> chaves;
    const Letras::ResultadoLetra r = Letras::insereLetra(m_db, letra, c, m_proximoMovimento, &chaves);
    if (r.recusado())
        return recusaTroca(QString::fromUtf8("O movimento %1 é de uma letra que a sua gravação recusa: %2 Nada foi importado.")
                               .arg(nome, r.recusa->texto));
    if (!r)
        return r;
    seguinteMovimento(chaves.last());
    const QString recusa = QString::fromUtf8("O movimento %1 no ficheiro não é o que a gravação da letra faz: %2. Nada foi "
                                             "importado.");
    if (Resultado f = confere(*propria, chaves.first(), nome, recusa); !f)
        return f;
    for (std::size_t i = 0; i < liquidacoes.size(); ++i)
        if (Resultado f = confere(*liquidacoes[i], chaves.at(qsizetype(i) + 1), nomeMovimento(*liquidacoes[i]), recusa); !f)
            return f;
    return {};
}

Resultado Importacao::lancamento(LinhaFicheiro& l)
{
    // Of a document of the file: its posting, the one its save makes. Of a document's type but no
    // document of the file: refused. Of none: a manual entry.
    const qint64 cdl = Campos::codigoDeCampo(l.valor("MV_CDL"));
    const QString numero = l.valor("MV_DO").toString();
    const ResultadoDe<std::optional<ModBD::IdentidadeDocumento>> identidade = identidadeLancada(cdl, numero, l);
    if (!identidade)
        return Resultado(identidade);
    const auto feito = *identidade ? m_lancamentos.find(**identidade) : m_lancamentos.end();
    if (feito == m_lancamentos.end()) {
        // A document's posting is made by that document's save: one whose document the file
        // does not hold is no row the program writes.
        if (cdl > 1000)
            return recusaTroca(QString::fromUtf8("O movimento %1/%2 do terceiro %3 %4 é um lançamento do documento %5, que o "
                                                 "ficheiro não traz. Nada foi importado.")
                                   .arg(QString::number(cdl), numero, l.valor("MV_TIPO").toString(),
                                        QString::number(l.valor("MV_COD").toLongLong()), nomeItem(cdl, numero)));
        return lancamentoManual(l);
    }
    return lancaDocumento(l, feito->second);
}

ResultadoDe<std::optional<ModBD::IdentidadeDocumento>> Importacao::identidadeLancada(qint64 cdl, const QString& numero,
                                                                                     const LinhaFicheiro& l)
{
    if (cdl <= 1000 || cdl - 1000 > std::numeric_limits<int>::max())
        return std::optional<ModBD::IdentidadeDocumento>();
    const ResultadoDe<const TipoTroca*> tipo = tipoTroca(int(cdl - 1000));
    if (!tipo)
        return Resultado(tipo);
    if (!*tipo)
        return std::optional<ModBD::IdentidadeDocumento>();
    return std::optional((*tipo)->identidade(numero, Campos::textoDeCampo(l.valor("MV_TIPO")).trimmed(),
                                             Campos::codigoDeCampo(l.valor("MV_COD")), Campos::dataDeCampo(l.valor("MV_DATA"))));
}

Resultado Importacao::lancaDocumento(LinhaFicheiro& l, LancamentoFeito& feito)
{
    const qint64 cdl = Campos::codigoDeCampo(l.valor("MV_CDL"));
    const QString numero = l.valor("MV_DO").toString();
    const QString nomeDoc = nomeItem(cdl, numero);
    if (!feito.lanca)
        return recusaTroca(QString::fromUtf8("O movimento %1/%2 do terceiro %3 %4 é um lançamento do documento %5, que a "
                                             "sua gravação não lança. Nada foi importado.")
                               .arg(QString::number(cdl), numero, l.valor("MV_TIPO").toString(),
                                    QString::number(l.valor("MV_COD").toLongLong()), nomeDoc));
    if (feito.noFicheiro)
        return recusaTroca(QString::fromUtf8("O ficheiro tem dois lançamentos do documento %1. Nada foi importado.").arg(nomeDoc));
    feito.noFicheiro = true;

    // The posting its save makes, due by the header's payment condition, from the header as it
    // was judged.
    const ResultadoDe<std::optional<qint64>> moeda = moedaTerceiro(feito.sTipoTer, feito.lCodTer);
    if (!moeda)
        return moeda;
    ContasCorrentes::OpcoesLancamento op;
    op.bNovo = true;
    op.dVencimento = feito.dVencimento;
    if (feito.cabecalho && feito.terceiro && feito.tipo) {
        op.cabecalho = feito.cabecalho;
        op.terceiro = feito.terceiro;
        op.tipo = feito.tipo;
    }
    // An invoice of integrated delivery notes (its lines name the notes they came from) is due by
    // its party's terms, as the integration makes it.
    if (const QDate vencimento = Campos::dataDeCampo(l.valor("MV_DTV")); feito.integrada && vencimento != feito.dVencimento) {
        const ResultadoDe<std::optional<qint64>> condicao = condicaoTerceiro(feito.sTipoTer, feito.lCodTer);
        if (!condicao)
            return condicao;
        if (*condicao) {
            const ResultadoDe<QDate> pelaFicha = ContasCorrentes::VencimentoDocumento(m_db, feito.dDataDocumento, **condicao);
            if (!pelaFicha)
                return pelaFicha;
            if (*pelaFicha == vencimento)
                op.dVencimento = vencimento;
        }
    }
    op.bChavesGuid = m_ctx.bChavesGuid;
    op.primeiraChave = m_proximoMovimento;
    // A party that keeps its account in another currency than the document's: in the company's
    // currency, the save converts the total at the document's own rate; in a third currency, at
    // the rate that currency had when the document was made, which the file's amount gives when
    // it is one the file or the rate table knows of (or near one).
    const ResultadoDe<std::optional<qint64>> empresa = moedaEmpresa();
    if (!empresa)
        return empresa;
    const bool convertido = *moeda && **moeda != 0 && **moeda != feito.iMoeda;
    const bool naMoedaDaEmpresa = convertido && *empresa && **moeda == **empresa;
    QString porque;
    if (convertido && !naMoedaDaEmpresa)
        op.valorNaMoedaTerceiro = valorNoutraMoeda(l, feito, **moeda, porque);
    ContasCorrentes::Lancamento lancado;
    if (Resultado r = ContasCorrentes::LancaCcoDocumento(m_db, feito.chaveCabecalho, &lancado, op); !r)
        return r;
    if (lancado.estado == ContasCorrentes::EstadoLancamento::NaoLancado)
        return recusaTroca(QString::fromUtf8("O movimento %1/%2 do terceiro %3 %4 é um lançamento do documento %5, que a "
                                             "sua gravação não lança. Nada foi importado.")
                               .arg(QString::number(cdl), numero, l.valor("MV_TIPO").toString(),
                                    QString::number(l.valor("MV_COD").toLongLong()), nomeDoc));
    seguinteMovimento(lancado.vChave);
    feito.chave = lancado.vChave;
    feito.sTipoTer = lancado.identidade.sTipoTer;
    feito.lCodTer = lancado.identidade.lCodTer;
    if (lancado.escrito) {
        feito.centimos = Dinheiro::emCentimos(lancado.escrito->dblValor);
        feito.dData = Campos::dataDeCampo(lancado.escrito->vData);
    }
    // The program's posting is the document's total in its party's currency here: say so when the
    // file's differs.
    if (lancado.escrito
        && Dinheiro::emCentimos(lancado.escrito->dblValor) != Dinheiro::emCentimos(Dinheiro::valorGuardado(l.valor("MV_VAL")))) {
        if (!convertido)
            porque = QString::fromUtf8(" A gravação lança o total do documento, na moeda do documento, que é a do terceiro "
                                       "%1 %2 nesta empresa.")
                         .arg(feito.sTipoTer)
                         .arg(feito.lCodTer);
        else if (naMoedaDaEmpresa)
            porque = QString::fromUtf8(" O terceiro %1 %2 tem a conta corrente na moeda da empresa: a gravação lança o total "
                                       "do documento ao câmbio do documento.")
                         .arg(feito.sTipoTer)
                         .arg(feito.lCodTer);
    }
    // A new posting is held against what was written; any other is read back.
    std::optional<QVariantList> programa;
    if (lancado.estado == ContasCorrentes::EstadoLancamento::Inserido && lancado.escrito) {
        const ContasCorrentes::IdentidadeLancamento& id = lancado.identidade;
        const ContasCorrentes::MovimentoEscrito& e = *lancado.escrito;
        programa = QVariantList{id.sTipoTer, id.lCodTer, int(id.iCdl), id.sNumero, e.vData, e.iMes, e.iLado, e.dblValor,
                                e.iMoeda, e.vVencimento, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    }
    return confere(l, feito.chave, nomeDoc,
                   QString::fromUtf8("O lançamento do documento %1 no ficheiro não é o que a gravação do documento faz: "
                                     "%2.")
                       + porque + QString::fromUtf8(" Nada foi importado."),
                   false, programa);
}

std::optional<double> Importacao::valorNoutraMoeda(const LinhaFicheiro& l, const LancamentoFeito& feito, qint64 moedaTer,
                                                   QString& porque)
{
    if (!feito.cabecalho || !feito.terceiro)
        return std::nullopt;
    const double valor = Dinheiro::valorGuardado(l.valor("MV_VAL"));
    const ContasCorrentes::CabecalhoLancamento& c = *feito.cabecalho;
    const int casas = feito.terceiro->vCasas.isNull() ? 0 : feito.terceiro->vCasas.toInt();
    const double unidade = std::pow(10.0, -casas);
    // The rates of the party's currency that the import knows of: the rate table's, and those of
    // the file's documents in that currency within kFactorCambioFicheiro of it (any document's
    // rate may be forged).
    const double tabela = Dinheiro::cambio(feito.terceiro->vCambio).value_or(1);
    QList<double> cambios{tabela};
    for (const double x : m_cambiosFicheiro.value(moedaTer))
        if (!cambios.contains(x) && x * kFactorCambioFicheiro >= tabela && x <= tabela * kFactorCambioFicheiro)
            cambios << x;
    const auto convertido = [&](double cambio) {
        return ContasCorrentes::valorNaMoedaTerceiro(c.dblTotal, c.iMoeda, c.dblCambio, int(moedaTer), cambio, casas);
    };
    // Of the total's sign, as the save writes it.
    const bool sinal = (valor > 0) == (c.dblTotal > 0) && (valor < 0) == (c.dblTotal < 0);
    for (const double cambio : cambios)
        if (sinal && Dinheiro::emCentimos(convertido(cambio)) == Dinheiro::emCentimos(valor))
            return valor;
    // Within kMargemPercentagem of the converted total and a unit, either way, in the currency's
    // own decimals.
    for (const double cambio : cambios) {
        const double esperado = std::fabs(convertido(cambio));
        const double desvio = std::fabs(Dinheiro::diferenca(std::fabs(valor), esperado, casas));
        const double margem = Dinheiro::soma({esperado * kMargemPercentagem / 100.0, unidade}, casas);
        if (sinal && std::llround(desvio / unidade) <= std::llround(margem / unidade))
            return valor;
    }
    const QLocale pt(QLocale::Portuguese, QLocale::Portugal);
    QStringList conhecidos;
    for (const double cambio : cambios)
        conhecidos << pt.toString(cambio, 'g', 12);
    porque = QString::fromUtf8(" O terceiro %1 %2 tem a conta corrente na moeda %3: o valor do ficheiro não é o total do "
                               "documento (%4) ao câmbio dessa moeda que o ficheiro ou a tabela de moedas dão (%5), nem "
                               "está a menos de %6 % desse valor.")
                  .arg(feito.sTipoTer)
                  .arg(feito.lCodTer)
                  .arg(moedaTer)
                  .arg(Dinheiro::texto(c.dblTotal), conhecidos.join(QStringLiteral("; ")))
                  .arg(kMargemPercentagem);
    return std::nullopt;
}

Resultado Importacao::confere(const LinhaFicheiro& l, const QVariant& chave, const QString& nomeDoc, const QString& recusa,
                              bool antigas, const std::optional<QVariantList>& programa)
{
    ResultadoDe<QStringList> d = programa ? ResultadoDe<QStringList>(diferencas(l, *programa, antigas))
                                          : diferencasGuardadas(l, chave, antigas);
    if (!d)
        return Resultado(d);
    if (!d->isEmpty())
        return recusaTroca(recusa.arg(nomeDoc, d->join(QStringLiteral("; "))));
    return copiaProprias(l, chave);
}

ResultadoDe<QStringList> Importacao::diferencasGuardadas(const LinhaFicheiro& l, const QVariant& chave, bool antigas)
{
    static const QString sql = [] {
        QStringList colunas;
        for (const ColunaLancamento& c : kColunasLancamento)
            colunas << QString::fromLatin1(c.coluna);
        return QStringLiteral("SELECT %1 FROM vrelmov WHERE MV_NR = ?").arg(colunas.join(QStringLiteral(", ")));
    }();
    QSqlQuery& q = m_leMovimento;
    if (!ModBD::correRepetida(q, sql, {chave}, m_preparadaMovimento) || !q.next())
        return ModBD::falhaDe(q, m_db);
    QVariantList programa;
    for (int i = 0; i < int(std::size(kColunasLancamento)); ++i)
        programa << q.value(i);
    q.finish();
    return diferencas(l, programa, antigas);
}

QStringList Importacao::diferencas(const LinhaFicheiro& l, const QVariantList& programa, bool antigas)
{
    QStringList r;
    // The party first, as one.
    const QString terceiroFicheiro = QStringLiteral("%1 %2").arg(Campos::textoDeCampo(l.valor("MV_TIPO")))
                                         .arg(Campos::codigoDeCampo(l.valor("MV_COD")));
    const QString terceiroPrograma =
        QStringLiteral("%1 %2").arg(Campos::textoDeCampo(programa.at(0))).arg(Campos::codigoDeCampo(programa.at(1)));
    if (terceiroFicheiro != terceiroPrograma)
        r << diferenca(QStringLiteral("terceiro"), terceiroFicheiro, terceiroPrograma);
    for (int i = 2; i < int(std::size(kColunasLancamento)); ++i) {
        const ColunaLancamento& c = kColunasLancamento[i];
        const QVariant ficheiro = l.valor(c.coluna);
        const QVariant& valorPrograma = programa.at(i);
        if (antigas && ficheiro.isNull()
            && (qstrcmp(c.coluna, "MV_MES") == 0 || qstrcmp(c.coluna, "MV_MOEDA") == 0))
            continue;
        bool igual = false;
        switch (c.forma) {
        case FormaColuna::Texto:
            igual = Campos::textoDeCampo(ficheiro) == Campos::textoDeCampo(valorPrograma);
            break;
        case FormaColuna::Inteiro:
        case FormaColuna::Lado:
            igual = Campos::codigoDeCampo(ficheiro) == Campos::codigoDeCampo(valorPrograma);
            break;
        case FormaColuna::Valor:
            igual = Dinheiro::emCentimos(Dinheiro::valorGuardado(ficheiro))
                 == Dinheiro::emCentimos(Dinheiro::valorGuardado(valorPrograma));
            break;
        case FormaColuna::Data:
            igual = Campos::dataDeCampo(ficheiro) == Campos::dataDeCampo(valorPrograma);
            break;
        }
        if (!igual)
            r << diferenca(QString::fromUtf8(c.nome), textoColuna(ficheiro, c.forma), textoColuna(valorPrograma, c.forma));
    }
    return r;
}

Resultado Importacao::copiaProprias(const LinhaFicheiro& l, const QVariant& chave)
{
    QStringList sets;
    QVariantList valores;
    for (qsizetype i = 0; i < l.valores.size(); ++i) {
        const QString& nome = l.nome(i);
        const QVariant& v = l.valores.at(i);
        // The routines write MV_DI empty and leave the rest Null.
        if (v.isNull() || colunaDeLancamento(nome) || nome.compare(kChaveMovimento, Qt::CaseInsensitive) == 0
            || colunaDaEmpresa(nome) || (nome.compare(QLatin1String("MV_DI"), Qt::CaseInsensitive) == 0 && v.toString().isEmpty()))
            continue;
        sets << l.tabela->citadas.at(l.ids[std::size_t(i)]) + QStringLiteral(" = ?");
        valores << v;
    }
    if (sets.isEmpty())
        return {};
    valores << chave;
    QSqlQuery& q = m_copiaProprias;
    if (!ModBD::correRepetida(q, QStringLiteral("UPDATE vrelmov SET %1 WHERE MV_NR = ?").arg(sets.join(QStringLiteral(", "))),
                              valores, m_preparadaCopia))
        return ModBD::falhaDe(q, m_db);
    return {};
}

Resultado Importacao::linhaDocumento(LinhaFicheiro& l)
{
    ++m_contagem.linhas;
    const int i = l.indice(kCabecalhoDaLinha);
    const int iTipo = l.indice("TIPO_DOC_LS");
    const int iNumero = l.indice("NRDOC_LS");
    const QString nomeDoc = (iTipo >= 0 ? l.valores.at(iTipo).toString() : QString()) + QLatin1Char('/')
                          + (iNumero >= 0 ? l.valores.at(iNumero).toString() : QString());
    const auto it = i >= 0 ? m_porChave.constFind(l.valores.at(i).toString()) : m_porChave.cend();
    if (it == m_porChave.cend()) {
        if (Campos::textoDeCampo(l.valor("NRDOC_LS")).isEmpty())
            return recusaTroca(QString::fromUtf8("Uma linha de documento do ficheiro não vem depois do seu cabeçalho. "
                                                 "Nada foi importado."));
        return recusaTroca(QString::fromUtf8("A linha %1 do documento %2 do ficheiro não vem depois do seu cabeçalho. "
                                             "Nada foi importado.")
                               .arg(Campos::codigoDeCampo(l.valor("CAB_LINHA")))
                               .arg(nomeDoc));
    }
    const int indice = *it;
    DocumentoFicheiro& d = m_documentos[std::size_t(indice)];
    if (m_emMovimentos && d.estado == DocumentoFicheiro::Estado::Julgado)
        return recusaTroca(QString::fromUtf8("A linha %1 do documento %2 vem no ficheiro depois dos movimentos das contas "
                                             "correntes, e não com as outras linhas dos documentos. Nada foi importado.")
                               .arg(Campos::codigoDeCampo(l.valor("CAB_LINHA")))
                               .arg(d.nome));
    verificaFecho(l, "DATA_DOC_LS", nomeDoc);
    if (!m_escreve || d.chave.isNull())
        return {};

    // Its number, once in the document.
    const QVariant vLinha = l.valor("CAB_LINHA");
    if (vLinha.isNull())
        return recusaTroca(QString::fromUtf8("Uma linha do documento %1 do ficheiro não tem número. Nada foi importado.").arg(d.nome));
    const qint64 numeroLinha = Campos::codigoDeCampo(vLinha);
    if (numeroLinha <= d.maiorLinha) {
        // Out of the order of the numbers: the same number met already?
        bool repetida = false;
        if (m_corrente == indice) {
            const int n = l.tabela->id("CAB_LINHA");
            repetida = std::any_of(m_linhasCorrentes.cbegin(), m_linhasCorrentes.cend(),
                                   [&](const Registo& r) { return Campos::codigoDeCampo(r.valor(n)) == numeroLinha; });
        } else {
            if (Resultado r = m_linhas.despeja(); !r)
                return r;
            if (!ModBD::correRepetida(m_consultaLinha,
                                      QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ? AND CAB_LINHA = ?"),
                                      {d.chave, numeroLinha}, m_preparadaConsultaLinha)
                || !m_consultaLinha.next())
                return ModBD::falhaDe(m_consultaLinha, m_db);
            repetida = Campos::codigoDeCampo(m_consultaLinha.value(0)) > 0;
            m_consultaLinha.finish();
        }
        if (repetida)
            return recusaTroca(QString::fromUtf8("A linha %1 do documento %2 vem duas vezes no ficheiro. Nada foi importado.")
                                   .arg(numeroLinha)
                                   .arg(d.nome));
    }
    d.maiorLinha = std::max(d.maiorLinha, numeroLinha);

    // Its article, looked up in the company with others.
    if (const QString artigo = Campos::textoDeCampo(l.valor("CODART_LS")); !artigo.isEmpty() && !m_artigos.contains(artigo)
                                                                             && !m_artigosPorVer.contains(artigo)) {
        m_artigosPorVer.insert(artigo, QString::fromUtf8("A linha %1 do documento %2").arg(numeroLinha).arg(d.nome));
        if (m_artigosPorVer.size() >= kArtigosPorConsulta)
            if (Resultado r = verificaArtigos(); !r)
                return r;
    }

    l.valores[i] = d.chave;
    // The lines of a document come together, as the export writes them: judged with those the
    // file gave. One whose lines come apart is judged again once they are all in the company.
    if (m_corrente != indice) {
        if (Resultado r = fechaCorrente(); !r)
            return r;
        if (d.estado == DocumentoFicheiro::Estado::SemLinhas) {
            d.estado = DocumentoFicheiro::Estado::ComLinhas;
            m_corrente = indice;
        } else if (!d.rever) {
            if (d.estado == DocumentoFicheiro::Estado::Julgado)
                ++m_porJulgar;
            d.rever = true;
        }
    }
    if (m_corrente == indice)
        m_linhasCorrentes.push_back(registoDe(l));
    return m_linhas.acrescenta(*l.tabela, l.ids, l.valores);
}

Resultado Importacao::movimento(LinhaFicheiro& l)
{
    ++m_contagem.movimentos;
    if (m_ordemNoFicheiro) {
        QVariantList identidade;
        for (const QString& c : colunasIdentidadeMovimento())
            identidade << (l.indice(c) >= 0 ? l.valores.at(l.indice(c)) : QVariant());
        m_lugaresMovimento[identidadeMovimento(identidade)] << m_contagem.movimentos;
    }
    const int iDo = l.indice("MV_DO");
    verificaFecho(l, "MV_DATA", QString::fromUtf8("movimento %1").arg(iDo >= 0 ? l.valores.at(iDo).toString() : QString()));
    if (!m_escreve)
        return {};
    // The documents of the file are judged before any movement: their lines are all read.
    m_emMovimentos = true;
    if (m_porJulgar > 0 || m_corrente >= 0 || !m_prontos.empty() || !m_fechos.empty())
        if (Resultado r = julgaDocumentos(); !r)
            return r;
    // A bill's rows are held: the bill is written whole at the end of the file.
    const qint64 cdl = Campos::codigoDeCampo(l.valor("MV_CDL"));
    if (Letras::codigoTipoLetra(int(std::min<qint64>(cdl, std::numeric_limits<int>::max())))) {
        const ChaveLetra k = chaveLetra(cdl, l.valor("MV_DO"), l.valor("MV_DATA"), Campos::codigoDeCampo(l.valor("MV_COD")));
        auto [it, nova] = m_letras.try_emplace(k);
        if (nova)
            m_ordemLetras.push_back(k);
        it->second.push_back(l);
        return {};
    }
    if (!liquidaAlgo(l))
        return lancamento(l);
    bool adiada = false;
    if (Resultado r = liquidacao(l, true, adiada); !r)
        return r;
    if (adiada)
        m_liquidacoesAdiadas.push_back(l);
    return {};
}

void Importacao::seguinteMovimento(const QVariant& chave)
{
    if (!m_ctx.bChavesGuid && !chave.isNull())
        m_proximoMovimento = chave.toLongLong() + 1;
}

Resultado Importacao::conclui()
{
    const auto lista = [](QStringList nomes, qint64 alem) {
        nomes.sort();
        QString t = nomes.join(QStringLiteral(", "));
        if (alem > 0)
            t += QString::fromUtf8(" e mais %1").arg(alem);
        return t;
    };
    if (Resultado r = julgaDocumentos(); !r)
        return r;
    // Every posting a save of the file makes is in the file.
    QStringList semLancamento;
    qint64 semLancamentoAlem = 0;
    for (const auto& [chave, feito] : m_lancamentos) {
        if (!feito.lanca || feito.noFicheiro)
            continue;
        if (semLancamento.size() < kMaximoListados)
            semLancamento << nomeItem(chave.iTipoDoc + qint64(1000), chave.sNumero);
        else
            ++semLancamentoAlem;
    }
    if (!semLancamento.isEmpty())
        return recusaTroca(QString::fromUtf8("O ficheiro não traz o lançamento em conta corrente que a gravação destes "
                                             "documentos faz:\n")
                           + lista(semLancamento, semLancamentoAlem) + QString::fromUtf8("\nNada foi importado."));
    if (Resultado res = importaLetras(); !res)
        return res;
    for (LinhaFicheiro& l : m_liquidacoesAdiadas) {
        bool adiada = false;
        if (Resultado res = liquidacao(l, false, adiada); !res)
            return res;
    }
    // Every settling movement a receipt or settlement document of the file makes is in the file.
    for (const auto& [chave, d] : m_porLiquidar) {
        if (d.nome.isEmpty())
            continue;
        for (const LinhaPorLiquidar& x : d.linhas)
            if (!x.liquidada)
                return recusaTroca(QString::fromUtf8("O ficheiro não traz o movimento que a gravação do documento %1 faz "
                                                     "pela sua linha %2, que liquida %3 do documento %4. Nada foi importado.")
                                       .arg(d.nome)
                                       .arg(x.indice + 1)
                                       .arg(Dinheiro::texto(double(x.centimos) / 100.0), nomeItem(x.item.iCdl, x.item.sNumero)));
    }
    return {};
}

ResultadoDe<Contagem> Importacao::corre(QFile& original, const Progresso& progresso)
{
    const ResultadoDe<std::optional<QDate>> fecho = Regras::leDataFecho(m_db);
    if (!fecho)
        return Resultado(fecho);
    m_fecho = *fecho;
    for (const QString& t : tabelas()) {
        ResultadoDe<ColunasTabela> c = leColunas(m_db, t);
        if (!c)
            return Resultado(c);
        for (const Dialecto::ColunaTabela& col : c->lista) {
            c->valida.push_back(Dialecto::identificadorValido(col.nome));
            c->daEmpresa.push_back(colunaDaEmpresa(col.nome));
        }
        m_colunas.insert(t, *c);
    }
    for (const QString& t : {kCabecalhos, kMovimentos}) {
        const ResultadoDe<qint64> u = ModBD::ultimaOrdem(m_db, t);
        if (!u)
            return Resultado(u);
        m_ordemAntes.insert(t, *u);
    }
    // The columns of each table as the previous row gave them.
    QHash<QString, std::vector<int>> sequencias;
    const qint64 tamanho = original.size();
    FicheiroLimitado ficheiro(original, maximoCorrida());
    ficheiro.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&ficheiro);
    bool raiz = false;
    bool fim = false;
    qint64 lidas = 0;
    LinhaFicheiro linha;
    if (progresso)
        progresso(0, tamanho);
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (ficheiro.lidos() > m_ctx.tamanhoMaximo)
            return recusaTroca(QString::fromUtf8("O ficheiro é maior do que o admitido. Nada foi importado."));
        switch (token) {
        case QXmlStreamReader::DTD:
            return recusaTroca(QString::fromUtf8("O ficheiro tem uma declaração de tipo de documento (DTD), que não é "
                                                 "admitida. Nada foi importado."));
        case QXmlStreamReader::EntityReference:
            return recusaTroca(QString::fromUtf8("O ficheiro tem referências a entidades, que não são admitidas. "
                                                 "Nada foi importado."));
        case QXmlStreamReader::StartElement: {
            if (fim)
                break;
            if (!raiz) {
                if (r.name() != QLatin1String(kRaiz))
                    return recusaTroca(QString::fromUtf8("O ficheiro não é uma exportação de dados deste programa. "
                                                         "Nada foi importado."));
                raiz = true;
                break;
            }
            const QString nome = r.name().toString();
            QString tabela;
            for (const QString& t : tabelas())
                if (t.compare(nome, Qt::CaseInsensitive) == 0)
                    tabela = t;
            if (tabela.isEmpty())
                return recusaTroca(QString::fromUtf8("O ficheiro tem linhas da tabela %1, que não se importa. "
                                                     "Nada foi importado.")
                                       .arg(nome));
            if (Resultado res = leLinha(r, tabela, m_colunas[tabela], sequencias[tabela], linha); !res)
                return res;
            if (r.hasError())
                break;
            Resultado res = tabela == kCabecalhos ? cabecalho(linha) : tabela == kLinhas ? linhaDocumento(linha) : movimento(linha);
            if (!res)
                return res;
            if (progresso && ++lidas % kPassoProgresso == 0)
                progresso(ficheiro.lidos(), tamanho);
            break;
        }
        case QXmlStreamReader::EndElement:
            // The root's end.
            fim = true;
            break;
        default:
            break;
        }
    }
    if (ficheiro.excedido())
        return recusaTroca(QString::fromUtf8("O ficheiro tem um valor mais longo do que qualquer coluna admite. "
                                             "Nada foi importado."));
    if (r.hasError() || !raiz)
        return recusaTroca(QString::fromUtf8("O ficheiro não é um XML válido (linha %1, coluna %2: %3). Nada foi importado.")
                               .arg(r.lineNumber())
                               .arg(r.columnNumber())
                               .arg(r.hasError() ? motivoXml(r) : QString::fromUtf8("ficheiro vazio")));
    const auto lista = [](QStringList nomes, qint64 alem) {
        nomes.sort();
        QString t = nomes.join(QStringLiteral(", "));
        if (alem > 0)
            t += QString::fromUtf8(" e mais %1").arg(alem);
        return t;
    };
    if (!m_repetidos.isEmpty())
        return recusaTroca(QString::fromUtf8("A empresa já tem documentos com estes tipos e números:\n")
                           + lista(m_repetidos, m_repetidosAlem) + QString::fromUtf8("\nNada foi importado."));
    if (!m_antesFecho.isEmpty())
        return recusaTroca(ModMain::TextoDataFecho(*m_fecho) + QLatin1Char('\n') + lista(m_antesFecho, m_antesFechoAlem)
                           + QString::fromUtf8("\nNada foi importado."));
    if (Resultado res = conclui(); !res)
        return res;
    // A file of an older version lists the documents and movements of a company of GUID keys in
    // the keys' order, without the order they were stored in: they take the order the upgrade
    // gives an older company's.
    if (!m_ordemNoFicheiro && m_chavesGuidFicheiro)
        for (const QString& t : {kCabecalhos, kMovimentos})
            if (Resultado res = ModBD::ordenaGuardadas(m_db, t, m_ordemAntes.value(t), m_criacaoFicheiro); !res)
                return res;
    // A file of this version lists its movements in the order they were entered, which the
    // import writes out of (a bill's rows held to the end): each row written takes its line's
    // place, one the file does not place keeps its own after the row written before it.
    if (m_ordemNoFicheiro) {
        qint64 anterior = 0;
        const auto lugar = [&](const QVariantList& valores) {
            const auto it = m_lugaresMovimento.find(identidadeMovimento(valores));
            if (it != m_lugaresMovimento.end() && !it->isEmpty())
                anterior = it->takeFirst();
            return anterior;
        };
        if (Resultado res = ModBD::ordenaGuardadas(m_db, kMovimentos, m_ordemAntes.value(kMovimentos), colunasIdentidadeMovimento(), lugar);
            !res)
            return res;
    }
    if (progresso)
        progresso(tamanho, tamanho);
    return m_contagem;
}

} // namespace

ResultadoDe<Contagem> importa(QSqlDatabase db, const QString& caminho, const ContextoImportacao& ctx, const Progresso& progresso)
{
    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(db, ctx.iCodUtil, Regras::OperacaoPermissao::Criar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao)
            return falhaPermissao;
        return Resultado::recusada(QString::fromUtf8("Você não tem permissão para criar documentos!"),
                                   QStringLiteral("Acesso negado"), Prompt::Icone::Exclamacao);
    }
    QFile ficheiro(caminho);
    if (!ficheiro.open(QIODevice::ReadOnly))
        return Resultado::falha(QString::fromUtf8("Não foi possível abrir o ficheiro %1: %2.")
                                    .arg(QDir::toNativeSeparators(caminho), motivoFicheiro(ficheiro, caminho, false)));
    if (ficheiro.size() > ctx.tamanhoMaximo)
        return recusaTroca(QString::fromUtf8("O ficheiro é maior do que o admitido. Nada foi importado."));

    // All of it in one transaction, read again from the file's start when it loses a lock
    // conflict with a desk saving meanwhile.
    ResultadoDe<Contagem> r;
    const Resultado feito = ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        if (!ficheiro.seek(0))
            return Resultado::falha(QString::fromUtf8("Não foi possível ler o ficheiro %1: %2.")
                                        .arg(QDir::toNativeSeparators(caminho), motivoFicheiro(ficheiro, caminho, false)));
        Importacao imp(bd, ctx);
        r = imp.corre(ficheiro, progresso);
        return r;
    });
    if (!feito)
        return feito;
    return r;
}

QString textoConclusao(const Contagem& c, bool importacao)
{
    return QString::fromUtf8("%1 %2 cabeçalhos de documentos, %3 linhas de documentos e %4 movimentos de contas correntes.")
        .arg(importacao ? QStringLiteral("Importados") : QStringLiteral("Exportados"))
        .arg(c.cabecalhos)
        .arg(c.linhas)
        .arg(c.movimentos);
}

} // namespace ExportacaoDados
