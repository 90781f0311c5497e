#include "data/exportacao/ExportacaoDados.h"

#include "data/RepeticaoConflitos.h"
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
#include "data/contascorrentes/ItensAbertos.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/LinhasMovimento.h"
#include "data/documentos/TotaisDocumento.h"
#include "data/regras/CabecalhoDocumento.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/DataFecho.h"
#include "data/regras/Permissao.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <limits>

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

// The columns of a table as the company has them, by their names in upper case.
struct ColunasTabela {
    QList<Dialecto::ColunaTabela> lista;
    QHash<QString, int> porNome;
    const Dialecto::ColunaTabela* coluna(const QString& nome) const
    {
        const auto it = porNome.constFind(nome.toUpper());
        return it == porNome.cend() ? nullptr : &lista.at(it.value());
    }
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
    for (int i = 0; i < c.lista.size(); ++i)
        c.porNome.insert(c.lista.at(i).nome.toUpper(), i);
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

} // namespace

const QStringList& tabelas()
{
    static const QStringList t{kCabecalhos, kLinhas, kMovimentos};
    return t;
}

// ---- Export ---------------------------------------------------------------------------------

ResultadoDe<Contagem> exporta(QSqlDatabase db, const QString& caminho, const Progresso& progresso)
{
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
        return Resultado::falha(QString::fromUtf8("Não foi possível criar o ficheiro %1: %2").arg(caminho, ficheiro.errorString()));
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
        QStringList citadas;
        for (const Dialecto::ColunaTabela& c : cols.lista)
            citadas << Dialecto::citaIdentificador(db, c.nome);
        QString ordem = Dialecto::citaIdentificador(db, colunaChave(tabela));
        if (tabela == kLinhas)
            ordem += QStringLiteral(", ") + Dialecto::citaIdentificador(db, QStringLiteral("CAB_LINHA"));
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
        return Resultado::falha(QString::fromUtf8("Não foi possível escrever o ficheiro %1: %2").arg(caminho, ficheiro.errorString()));
    if (progresso)
        progresso(total, total);
    return contagem;
}

// ---- Import ---------------------------------------------------------------------------------

namespace {

// One INSERT statement per set of columns, run on one query (prepared once where statements
// are prepared); the lines go a batch at a time on the servers.
class Insercao {
public:
    Insercao(QSqlDatabase db, QString tabela) : m_db(db), m_q(db), m_tabela(std::move(tabela))
    {
        m_porLote = Dialecto::linhasPorInsercao(Dialecto::tipoDe(db), kLinhasPorLote);
    }

    // One row now.
    Resultado insere(const QStringList& colunas, const QVariantList& valores)
    {
        const QString sql = Dialecto::insercaoMultipla(m_tabela, colunas, 1);
        if (!ModBD::correRepetida(m_q, sql, valores, m_preparada))
            return ModBD::falhaDe(m_q, m_db);
        return {};
    }

    // One row in the batch; the batch goes when it is full or its columns change.
    Resultado acrescenta(const QStringList& colunas, const QVariantList& valores)
    {
        if (colunas != m_colunasLote) {
            if (Resultado r = despeja(); !r)
                return r;
            m_colunasLote = colunas;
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

// A row of the file: its columns, quoted, and their values.
struct LinhaFicheiro {
    QStringList colunas;     // quoted
    QStringList nomes;       // the company's names
    QVariantList valores;
    int indice(const QString& nome) const
    {
        for (int i = 0; i < nomes.size(); ++i)
            if (nomes.at(i).compare(nome, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

class Importacao {
public:
    Importacao(QSqlDatabase db, const ContextoImportacao& ctx)
        : m_db(db), m_ctx(ctx), m_tipo(Dialecto::tipoDe(db)), m_linhas(db, kLinhas),
          m_movimentos(db, kMovimentos), m_verificaNumero(db)
    {
        m_verificaNumero.setForwardOnly(true);
    }

    ResultadoDe<Contagem> corre(QFile& ficheiro, const Progresso& progresso);

private:
    Resultado leLinha(QXmlStreamReader& r, const QString& tabela, const ColunasTabela& cols, LinhaFicheiro& linha);
    // A row dated on or before the closing date (column data of the row): listed, and nothing
    // more is written.
    void verificaFecho(const LinhaFicheiro& l, const QString& data, const QString& nome);
    Resultado numera(const LinhaFicheiro& l, int iTipo, int iNumero, int iData, bool& ocupado);
    // adia: an item not found (yet) leaves the row for the end of the file (sem set), where it
    // is checked again.
    Resultado verificaLiquidacao(const LinhaFicheiro& l, bool adia, bool& semItem);
    // A sale's or purchase's header, kept (one entry per header) for verificaTotais.
    Resultado guardaTotais(const LinhaFicheiro& l, const QString& nomeDoc, const QVariant& chave);
    // Each kept header's totals against those its stored lines give through the save's own
    // computation (Movimentos::CalculaValorTotal): a document whose totals are not its lines'
    // is refused, named.
    Resultado verificaTotais();
    Resultado insereMovimento(LinhaFicheiro& l);
    Resultado cabecalho(LinhaFicheiro& l);
    Resultado linhaDocumento(LinhaFicheiro& l);
    Resultado movimento(LinhaFicheiro& l);

    QSqlDatabase m_db;
    ContextoImportacao m_ctx;
    TipoBD m_tipo;
    QHash<QString, ColunasTabela> m_colunas;
    Insercao m_linhas;
    Insercao m_movimentos;
    QSqlQuery m_verificaNumero;
    QString m_preparadaNumero;
    // The header keys of the file and the keys they were stored under (none once nothing more
    // is written).
    QHash<QString, QVariant> m_novasChaves;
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
    // The sales and purchases written, with the totals their headers carry.
    struct TotaisFicheiro {
        QString nome;
        QVariant chave;
        bool bPrecoComIva = false;
        int decimais = 2;
        double desc1 = 0, desc2 = 0;
        double total = 0, incidencia = 0, iva = 0;
    };
    std::vector<TotaisFicheiro> m_totais;
    QHash<int, std::optional<Movimentos::TipoAbertura>> m_tiposLidos;
    QHash<qint64, int> m_decimaisMoeda;
    QStringList m_antesFecho;
    qint64 m_antesFechoAlem = 0;
    Contagem m_contagem;
};

Resultado Importacao::leLinha(QXmlStreamReader& r, const QString& tabela, const ColunasTabela& cols, LinhaFicheiro& linha)
{
    linha = {};
    QSet<QString> vistas;
    while (r.readNextStartElement()) {
        const QString nome = r.name().toString();
        const Dialecto::ColunaTabela* c = cols.coluna(nome);
        if (!c || !Dialecto::identificadorValido(c->nome))
            return recusaTroca(QString::fromUtf8("A tabela %1 da empresa não tem a coluna %2. Nada foi importado.")
                                   .arg(tabela, nome));
        if (vistas.contains(c->nome.toUpper()))
            return recusaTroca(QString::fromUtf8("Uma linha da tabela %1 tem a coluna %2 duas vezes. Nada foi importado.")
                                   .arg(tabela, nome));
        vistas.insert(c->nome.toUpper());
        const bool nulo = r.attributes().value(kAtributoNulo) == QLatin1String("1");
        QString texto = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (r.hasError())
            return {};
        // An empty element is an empty text, never a Null (which binds as NULL).
        if (texto.isNull())
            texto = QStringLiteral("");
        QVariant valor;
        if (!nulo && c->nome.compare(colunaChave(tabela), Qt::CaseInsensitive) == 0) {
            // A key of the other company (a number or a GUID): it only ties lines to headers.
            valor = texto;
        } else if (!nulo) {
            const std::optional<QVariant> v = valorDoTexto(texto, tabela, *c);
            if (!v) {
                const QString mostrado = texto.size() > 60 ? texto.left(60) + QStringLiteral("...") : texto;
                return recusaTroca(QString::fromUtf8("O valor \"%1\" não cabe na coluna %2 da tabela %3. Nada foi importado.")
                                       .arg(mostrado, c->nome, tabela));
            }
            valor = *v;
        }
        linha.colunas << Dialecto::citaIdentificador(m_db, c->nome);
        linha.nomes << c->nome;
        linha.valores << valor;
    }
    return {};
}

Resultado Importacao::cabecalho(LinhaFicheiro& l)
{
    ++m_contagem.cabecalhos;
    const int iChave = l.indice(kChaveCabecalho);
    const QString antiga = iChave >= 0 ? l.valores.at(iChave).toString() : QString();
    if (iChave >= 0 && m_novasChaves.contains(antiga))
        return recusaTroca(QString::fromUtf8("O ficheiro tem o cabeçalho de chave %1 duas vezes. Nada foi importado.").arg(antiga));

    // The closing date.
    const int iData = l.indice(QStringLiteral("DATA_DOC_S"));
    const int iTipo = l.indice(QStringLiteral("TIPO_DOC_S"));
    const int iNumero = l.indice(QStringLiteral("NRDOC_S"));
    const QString tipoDoc = iTipo >= 0 ? l.valores.at(iTipo).toString() : QString();
    const QString numero = iNumero >= 0 ? l.valores.at(iNumero).toString() : QString();
    const QString nomeDoc = tipoDoc + QLatin1Char('/') + numero;
    verificaFecho(l, QStringLiteral("DATA_DOC_S"), nomeDoc);

    // A type and number the company has already: taken through the type's counter, as a save
    // takes a number typed by hand, so that no desk numbers a document with it meanwhile.
    if (iTipo >= 0 && iNumero >= 0 && !l.valores.at(iTipo).isNull() && !l.valores.at(iNumero).isNull()) {
        bool repetido = false;
        if (Resultado r = numera(l, iTipo, iNumero, iData, repetido); !r)
            return r;
        if (repetido) {
            m_escreve = false;
            if (m_repetidos.size() < kMaximoListados)
                m_repetidos << nomeDoc;
            else
                ++m_repetidosAlem;
        }
    }

    if (!m_escreve) {
        if (iChave >= 0)
            m_novasChaves.insert(antiga, QVariant());
        return {};
    }

    QStringList colunas = l.nomes;
    QVariantList valores = l.valores;
    int posChave = iChave;
    if (posChave < 0) {
        colunas << kChaveCabecalho;
        valores << QVariant();
        posChave = int(colunas.size()) - 1;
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
    if (Resultado t = guardaTotais(l, nomeDoc, nova); !t)
        return t;
    if (!m_ctx.bChavesGuid)
        m_proximaCabecalho = nova.toLongLong() + 1;
    if (iChave >= 0)
        m_novasChaves.insert(antiga, nova);
    return {};
}

void Importacao::verificaFecho(const LinhaFicheiro& l, const QString& data, const QString& nome)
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

Resultado Importacao::numera(const LinhaFicheiro& l, int iTipo, int iNumero, int iData, bool& ocupado)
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
    // A type without automatic numbering (or a number without a number part): the header
    // itself is what tells the number is taken, read locked.
    const QString sql = QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?")
                      + Dialecto::paraPartilhar(m_tipo);
    if (!ModBD::correRepetida(m_verificaNumero, sql, {vTipo, l.valores.at(iNumero)}, m_preparadaNumero))
        return ModBD::falhaDe(m_verificaNumero, m_db);
    ocupado = m_verificaNumero.next();
    m_verificaNumero.finish();
    return {};
}

// A settling movement (one that names the item it settles) goes through the open items as a
// receipt does: the item taken (ContasCorrentes::tomaItem), refused when there is none or when
// the movement settles more than is open.
Resultado Importacao::verificaLiquidacao(const LinhaFicheiro& l, bool adia, bool& semItem)
{
    semItem = false;
    const auto valor = [&](const char* coluna) {
        const int i = l.indice(QString::fromLatin1(coluna));
        return i >= 0 ? l.valores.at(i) : QVariant();
    };
    const QString ndoc = valor("MV_NDOC_AB").toString().trimmed();
    const qint64 ncdl = valor("MV_NCDL_AB").isNull() ? 0 : valor("MV_NCDL_AB").toLongLong();
    if (ndoc.isEmpty() && ncdl <= 0)
        return {};
    const QString tipoTer = valor("MV_TIPO").toString();
    const qint32 codTer = qint32(valor("MV_COD").toLongLong());
    const QString nome = QStringLiteral("%1 %2").arg(tipoTer).arg(codTer);
    if (ndoc.isEmpty() || ncdl <= 0)
        return recusaTroca(QString::fromUtf8("Um movimento de liquidação do terceiro %1 não indica o documento que "
                                             "liquida. Nada foi importado.")
                               .arg(nome));
    // The settling movement's own document (a receipt or a settlement document: its type plus
    // 1000 and its number): in the company, where the file's headers are written by now.
    const qint64 cdl = valor("MV_CDL").isNull() ? 0 : valor("MV_CDL").toLongLong();
    if (cdl > 1000 && cdl - 1000 <= std::numeric_limits<int>::max()) {
        const int tipoProprio = int(cdl - 1000);
        auto tipo = m_tiposLidos.constFind(tipoProprio);
        if (tipo == m_tiposLidos.cend()) {
            const ResultadoDe<std::optional<Movimentos::TipoAbertura>> lido = Movimentos::leTipoAbertura(m_db, tipoProprio);
            if (!lido)
                return lido;
            tipo = m_tiposLidos.insert(tipoProprio, *lido);
        }
        if (*tipo) {
            const QString doProprio = valor("MV_DO").toString();
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            if (!ModBD::corre(q,
                              QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ? AND "
                                             "TIPTER_S = ? AND NRCLI_S = ?"),
                              {tipoProprio, doProprio, tipoTer, codTer})
                || !q.next())
                return ModBD::falhaDe(q, m_db);
            if (q.value(0).toLongLong() == 0) {
                if (adia) {
                    semItem = true;
                    return {};
                }
                return recusaTroca(QString::fromUtf8("Um movimento do ficheiro liquida o documento %1 do terceiro %2 pelo "
                                                     "documento %3/%4, que não está no ficheiro nem na empresa. Nada foi "
                                                     "importado.")
                                       .arg(ndoc, nome)
                                       .arg(tipoProprio)
                                       .arg(doProprio));
            }
        }
    }
    const ContasCorrentes::IdentidadeItem item{int(ncdl), valor("MV_NDOC_AB").toString(), valor("MV_DATA_AB").toDate()};
    const ResultadoDe<std::optional<ContasCorrentes::SituacaoItem>> s =
        ContasCorrentes::tomaItem(m_db, tipoTer, codTer, item);
    if (!s)
        return s;
    if (!*s && adia) {
        semItem = true;
        return {};
    }
    if (!*s)
        return recusaTroca(QString::fromUtf8("Um movimento do ficheiro liquida o documento %1 do terceiro %2, que não "
                                             "existe na empresa. Nada foi importado.")
                               .arg(ndoc, nome));
    const double liquida = ModMain::ArredondaValor(valor("MV_VAL").toDouble(), 2);
    if (liquida > (*s)->aberto() + 0.005)
        return recusaTroca(QString::fromUtf8("Um movimento do ficheiro liquida %1 do documento %2 do terceiro %3, mais "
                                             "do que está em aberto (%4). Nada foi importado.")
                               .arg(QString::number(liquida, 'f', 2), ndoc, nome,
                                    QString::number((*s)->aberto(), 'f', 2)));
    return {};
}

Resultado Importacao::guardaTotais(const LinhaFicheiro& l, const QString& nomeDoc, const QVariant& chave)
{
    const auto valor = [&](const char* coluna) {
        const int i = l.indice(QString::fromLatin1(coluna));
        return i >= 0 ? l.valores.at(i) : QVariant();
    };
    bool ok = false;
    const int tipoDoc = valor("TIPO_DOC_S").toInt(&ok);
    if (!ok)
        return {};
    auto tipo = m_tiposLidos.constFind(tipoDoc);
    if (tipo == m_tiposLidos.cend()) {
        const ResultadoDe<std::optional<Movimentos::TipoAbertura>> lido = Movimentos::leTipoAbertura(m_db, tipoDoc);
        if (!lido)
            return lido;
        tipo = m_tiposLidos.insert(tipoDoc, *lido);
    }
    // Sales and purchases: the documents whose header totals are their lines' (and are posted).
    if (!*tipo || ((*tipo)->docTipo != QLatin1String("V") && (*tipo)->docTipo != QLatin1String("C")))
        return {};
    const qint64 moeda = valor("MOEDA_S").toLongLong();
    auto casas = m_decimaisMoeda.constFind(moeda);
    if (casas == m_decimaisMoeda.cend()) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_ARRD FROM vrelmoe WHERE MOEDAS_COD = ?"), {moeda}))
            return ModBD::falhaDe(q, m_db);
        const int d = q.next() && !q.value(0).isNull() ? int(Dinheiro::valorGuardado(q.value(0))) : 2;
        casas = m_decimaisMoeda.insert(moeda, d);
    }
    TotaisFicheiro t;
    t.nome = nomeDoc;
    t.chave = chave;
    t.bPrecoComIva = (*tipo)->bPrecoComIva;
    t.decimais = *casas;
    t.desc1 = Dinheiro::valorGuardado(valor("DESC1_S"));
    t.desc2 = Dinheiro::valorGuardado(valor("DESC2_S"));
    t.total = Dinheiro::valorGuardado(valor("LIQU_TD"));
    t.incidencia = Dinheiro::valorGuardado(valor("TOTINC_TD"));
    t.iva = Dinheiro::valorGuardado(valor("TOTIVA_TD"));
    m_totais.push_back(std::move(t));
    return {};
}

Resultado Importacao::verificaTotais()
{
    for (const TotaisFicheiro& t : m_totais) {
        const ResultadoDe<std::vector<Movimentos::LinhaMovimento>> linhas =
            Movimentos::leLinhas(m_db, t.chave, t.bPrecoComIva, t.decimais);
        if (!linhas)
            return linhas;
        Movimentos::ParametrosTotais p;
        p.bPrecoComIva = t.bPrecoComIva;
        p.iDecimais = t.decimais;
        p.dblDesc1 = t.desc1;
        p.dblDesc2 = t.desc2;
        const Movimentos::TotaisDocumento calculo = Movimentos::CalculaValorTotal(*linhas, p);
        // What the lines' rounding may move (a cent a line at most), and no more.
        const double folga = 0.01 * double(linhas->size() + 1);
        const auto difere = [folga](double a, double b) { return !(std::fabs(a - b) <= folga); };
        if (difere(t.total, calculo.dblTotalDocumento) || difere(t.incidencia, calculo.dblTotalIncidencia)
            || difere(t.iva, calculo.dblTotalIVA))
            return recusaTroca(QString::fromUtf8("Os totais do documento %1 no ficheiro (total %2) não são os das suas "
                                                 "linhas (total %3). Nada foi importado.")
                                   .arg(t.nome, QString::number(t.total, 'f', 2),
                                        QString::number(calculo.dblTotalDocumento, 'f', 2)));
    }
    return {};
}

Resultado Importacao::linhaDocumento(LinhaFicheiro& l)
{
    ++m_contagem.linhas;
    const int i = l.indice(kCabecalhoDaLinha);
    const auto it = i >= 0 ? m_novasChaves.constFind(l.valores.at(i).toString()) : m_novasChaves.cend();
    if (it == m_novasChaves.cend())
        return recusaTroca(QString::fromUtf8("Uma linha de documento do ficheiro não vem depois do seu cabeçalho. "
                                             "Nada foi importado."));
    const int iTipo = l.indice(QStringLiteral("TIPO_DOC_LS"));
    const int iNumero = l.indice(QStringLiteral("NRDOC_LS"));
    verificaFecho(l, QStringLiteral("DATA_DOC_LS"),
                  (iTipo >= 0 ? l.valores.at(iTipo).toString() : QString()) + QLatin1Char('/')
                      + (iNumero >= 0 ? l.valores.at(iNumero).toString() : QString()));
    if (!m_escreve)
        return {};
    l.valores[i] = it.value();
    return m_linhas.acrescenta(l.colunas, l.valores);
}

Resultado Importacao::movimento(LinhaFicheiro& l)
{
    ++m_contagem.movimentos;
    const int iDo = l.indice(QStringLiteral("MV_DO"));
    verificaFecho(l, QStringLiteral("MV_DATA"),
                  QString::fromUtf8("movimento %1").arg(iDo >= 0 ? l.valores.at(iDo).toString() : QString()));
    if (!m_escreve)
        return {};
    bool semItem = false;
    if (Resultado r = verificaLiquidacao(l, true, semItem); !r)
        return r;
    if (semItem) {
        m_liquidacoesAdiadas.push_back(l);
        return {};
    }
    return insereMovimento(l);
}

Resultado Importacao::insereMovimento(LinhaFicheiro& l)
{
    int pos = l.indice(kChaveMovimento);
    if (pos < 0) {
        l.colunas << Dialecto::citaIdentificador(m_db, kChaveMovimento);
        l.valores << QVariant();
        pos = int(l.colunas.size()) - 1;
    }
    QVariant nova;
    Resultado r = Chaves::insereComNovaChave(
        m_db, kMovimentos, kChaveMovimento, m_ctx.bChavesGuid,
        [&](const QVariant& chave) {
            l.valores[pos] = chave;
            return m_movimentos.insere(l.colunas, l.valores);
        },
        &nova, m_proximoMovimento);
    if (!r)
        return r;
    if (!m_ctx.bChavesGuid)
        m_proximoMovimento = nova.toLongLong() + 1;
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
        m_colunas.insert(t, *c);
    }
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
            if (Resultado res = leLinha(r, tabela, m_colunas.value(tabela), linha); !res)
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
                               .arg(r.hasError() ? r.errorString() : QString::fromUtf8("ficheiro vazio")));
    if (!m_repetidos.isEmpty()) {
        m_repetidos.sort();
        QString t = QString::fromUtf8("A empresa já tem documentos com estes tipos e números:\n") + m_repetidos.join(QStringLiteral(", "));
        if (m_repetidosAlem > 0)
            t += QString::fromUtf8(" e mais %1").arg(m_repetidosAlem);
        return recusaTroca(t + QString::fromUtf8("\nNada foi importado."));
    }
    if (!m_antesFecho.isEmpty()) {
        m_antesFecho.sort();
        QString t = ModMain::TextoDataFecho(*m_fecho) + QLatin1Char('\n') + m_antesFecho.join(QStringLiteral(", "));
        if (m_antesFechoAlem > 0)
            t += QString::fromUtf8(" e mais %1").arg(m_antesFechoAlem);
        return recusaTroca(t + QString::fromUtf8("\nNada foi importado."));
    }
    if (Resultado res = m_linhas.despeja(); !res)
        return res;
    if (Resultado res = verificaTotais(); !res)
        return res;
    for (LinhaFicheiro& l : m_liquidacoesAdiadas) {
        bool semItem = false;
        if (Resultado res = verificaLiquidacao(l, false, semItem); !res)
            return res;
        if (Resultado res = insereMovimento(l); !res)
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
        return Resultado::falha(QString::fromUtf8("Não foi possível abrir o ficheiro %1: %2").arg(caminho, ficheiro.errorString()));
    if (ficheiro.size() > ctx.tamanhoMaximo)
        return recusaTroca(QString::fromUtf8("O ficheiro é maior do que o admitido. Nada foi importado."));

    // All of it in one transaction, read again from the file's start when it loses a lock
    // conflict with a desk saving meanwhile.
    ResultadoDe<Contagem> r;
    const Resultado feito = ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        if (!ficheiro.seek(0))
            return Resultado::falha(QString::fromUtf8("Não foi possível ler o ficheiro %1: %2").arg(caminho, ficheiro.errorString()));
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
