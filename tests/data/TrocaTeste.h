// Fixtures of the data exchange suites: the import's context for the test's user, the company's
// exchanged tables emptied, a file written, and the company's rows as they stand (every column
// of every row, keys and counters too), to tell that a refused import changed nothing; an
// export's rows as text, a column of a row changed to another value of its kind, and the rows of
// two exports compared; a test's company with a folder for the files it exports and imports.
#pragma once

#include "base/ModMain.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/Esquema.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <source_location>

namespace testetroca {

inline ExportacaoDados::ContextoImportacao contexto(const testsupport::EmpresaTeste& e)
{
    ExportacaoDados::ContextoImportacao c;
    c.iCodUtil = ModMain::ctx().iCodUtil;
    c.bChavesGuid = e.chavesGuid();
    return c;
}

// A row for each kind of database and key form: tipo, guid.
inline void linhasTiposEChaves()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
        QTest::newRow(qPrintable(t + QStringLiteral(" numeradas"))) << t << false;
        QTest::newRow(qPrintable(t + QStringLiteral(" guid"))) << t << true;
    }
}

// A row for each kind of database, key form and case (those tem takes): tipo, guid and the
// case's number in the column named.
inline void linhasTiposChavesCasos(const char* coluna, const QList<QPair<int, const char*>>& casos,
                                   const std::function<bool(bool, int)>& tem = {})
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    QTest::addColumn<int>(coluna);
    for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
        for (bool guid : {false, true})
            for (const auto& [caso, nome] : casos)
                if (!tem || tem(guid, caso))
                    QTest::newRow(qPrintable(QStringLiteral("%1%2: %3").arg(t, guid ? QStringLiteral(" guid") : QString(),
                                                                           QString::fromUtf8(nome))))
                        << t << guid << caso;
}

inline void esvazia(QSqlDatabase db)
{
    for (const QString& t : ExportacaoDados::tabelas())
        testsupport::executa(db, QStringLiteral("DELETE FROM ") + t);
}

inline bool escreve(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
}

// Every row of the exchanged tables and of the numbering counters, each value with its column
// (Null told from an empty text), sorted within each table.
inline QStringList instantaneo(QSqlDatabase db)
{
    QStringList r;
    for (const QString& t : ExportacaoDados::tabelas() + QStringList{QStringLiteral("vreldocstk"), QStringLiteral("vreldocnum")}) {
        ResultadoDe<QSqlQuery> q = testsupport::consulta(db, QStringLiteral("SELECT * FROM ") + t);
        if (!q)
            return {QStringLiteral("falhou: ") + q.texto()};
        QStringList linhas;
        while (q->next()) {
            const QSqlRecord rec = q->record();
            QStringList valores;
            for (int i = 0; i < rec.count(); ++i)
                valores << rec.fieldName(i) + QLatin1Char('=')
                               + (q->isNull(i) ? QStringLiteral("<nulo>") : QLatin1Char('"') + q->value(i).toString() + QLatin1Char('"'));
            linhas << t + QLatin1Char(':') + valores.join(QLatin1Char('|'));
        }
        linhas.sort();
        r << linhas;
    }
    return r;
}

// Every row of an exchanged table as text, its key left out (a line shows its header's type and
// number in place of the header's key), sorted. The change counters are left out too: the import
// takes each item a settling row settles, as a receipt does, which raises the item's counter.
// With semDaEmpresa, a header's save mark is left out as well: the columns the company keeps for
// itself, which the import writes as a new document's save does.
inline QStringList linhasSemChaves(QSqlDatabase db, const QString& tabela, bool semDaEmpresa);
inline QStringList linhasSemChaves(QSqlDatabase db, const QString& tabela)
{
    return linhasSemChaves(db, tabela, false);
}
// The rows as the import stores them from another company's file.
inline QStringList linhasDaTroca(QSqlDatabase db, const QString& tabela)
{
    return linhasSemChaves(db, tabela, true);
}

inline QStringList linhasSemChaves(QSqlDatabase db, const QString& tabela, bool semDaEmpresa)
{
    QString sql = QStringLiteral("SELECT t.* FROM %1 t").arg(tabela);
    QString chave = tabela == QLatin1String("vrelcabstk") ? QStringLiteral("CHAVE_CABECALHO") : QStringLiteral("MV_NR");
    if (tabela == QLatin1String("vrellinstk")) {
        sql = QStringLiteral("SELECT h.TIPO_DOC_S AS h_tipo, h.NRDOC_S AS h_numero, t.* FROM vrellinstk t "
                             "LEFT JOIN vrelcabstk h ON h.CHAVE_CABECALHO = t.CAB_NUMERO");
        chave = QStringLiteral("CAB_NUMERO");
    }
    ResultadoDe<QSqlQuery> q = testsupport::consulta(db, sql);
    if (!q)
        return {QStringLiteral("falhou: ") + q.texto()};
    QStringList r;
    while (q->next()) {
        QStringList valores;
        const QSqlRecord rec = q->record();
        for (int i = 0; i < rec.count(); ++i) {
            // Keys and the creation order belong to the company that stored the rows.
            if (rec.fieldName(i).compare(chave, Qt::CaseInsensitive) == 0
                || rec.fieldName(i).compare(QLatin1String(Esquema::kContadorMovimento), Qt::CaseInsensitive) == 0
                || rec.fieldName(i).compare(QLatin1String(Esquema::kOrdemCabecalho), Qt::CaseInsensitive) == 0
                || rec.fieldName(i).compare(QLatin1String(Esquema::kOrdemMovimento), Qt::CaseInsensitive) == 0)
                continue;
            if (semDaEmpresa
                && (rec.fieldName(i).compare(QLatin1String(Esquema::kContadorCabecalho), Qt::CaseInsensitive) == 0
                    || rec.fieldName(i).compare(QLatin1String(Esquema::kMarcaGravacao), Qt::CaseInsensitive) == 0
                    || rec.fieldName(i).compare(QLatin1String(Esquema::kMarcasAnteriores), Qt::CaseInsensitive) == 0
                    || rec.fieldName(i).compare(QLatin1String(Esquema::kMarcaImportado), Qt::CaseInsensitive) == 0))
                continue;
            valores << rec.fieldName(i) + QLatin1Char('=') + (q->isNull(i) ? QStringLiteral("<nulo>") : q->value(i).toString());
        }
        r << valores.join(QLatin1Char('|'));
    }
    r.sort();
    return r;
}

// ---- A file's rows as text, to forge a copy of an export ---------------------------------------

// One row of the file: its table and its element, as the export wrote it.
struct Elemento {
    QString tabela;
    QString texto;
};

inline QList<Elemento> elementos(const QByteArray& ficheiro)
{
    static const QRegularExpression re(QStringLiteral("<(vrelcabstk|vrellinstk|vrelmov)>.*?</\\1>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    QList<Elemento> r;
    const QString texto = QString::fromUtf8(ficheiro);
    for (auto it = re.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        r << Elemento{m.captured(1), m.captured(0)};
    }
    return r;
}

inline QByteArray ficheiroDe(const QList<Elemento>& elementos)
{
    QByteArray r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExportacaoDados versao=\"1\">\n";
    for (const Elemento& e : elementos)
        r += e.texto.toUtf8() + '\n';
    return r + "</ExportacaoDados>\n";
}

inline QRegularExpression expressaoColuna(const QString& nome)
{
    return QRegularExpression(QStringLiteral("<%1(?: nulo=\"1\"/>|>([^<]*)</%1>)").arg(nome));
}

// The column's text; a Null (or missing) one gives a null text, an empty one an empty text.
inline QString coluna(const Elemento& e, const QString& nome)
{
    const QRegularExpressionMatch m = expressaoColuna(nome).match(e.texto);
    if (!m.hasMatch() || m.capturedStart(1) < 0)
        return QString();
    return m.captured(1).isNull() ? QStringLiteral("") : m.captured(1);
}

inline Elemento comColuna(Elemento e, const QString& nome, const QString& valor)
{
    e.texto.replace(expressaoColuna(nome), QStringLiteral("<%1>%2</%1>").arg(nome, valor));
    return e;
}

inline QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


// A value of the column other than the one the export wrote (text: the column's text, or Null),
// of the column's kind and fitting it; a key another than every key of the file.
inline QString mudado(const QString& tabela, const QString& nome, const QString& original, bool guid)
{
    const QString n = nome.toUpper();
    if (n == QLatin1String("CHAVE_CABECALHO") || n == QLatin1String("CAB_NUMERO") || n == QLatin1String("MV_NR"))
        return guid ? QStringLiteral("{0F0F0F0F-1111-2222-3333-444444444444}") : QStringLiteral("987654");
    if (n == QLatin1String("MARCA_S") && tabela == QLatin1String("vrelcabstk"))
        return original == QLatin1String("2") ? QStringLiteral("0") : QStringLiteral("2");
    if (n.startsWith(QLatin1String("HORA_")))
        return original == QLatin1String("930") ? QStringLiteral("1015") : QStringLiteral("930");
    if (n == QLatin1String("MV_TRG") || n == QLatin1String("MV_TREG_AB"))
        return original == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    // A payment condition of 30 days.
    if (n == QLatin1String("CONDPAG_S"))
        return original == QLatin1String("2") ? QStringLiteral("3") : QStringLiteral("2");
    if (n == QLatin1String("MV_MES"))
        return QString::number(original.toInt() % 12 + 1);
    if (n == QLatin1String("MOEDA_S") || n == QLatin1String("MV_MOEDA"))
        return QString::number(original.toInt() + 1);
    const Esquema::Tabela* t = Esquema::tabela(tabela);
    const Esquema::Campo* c = t ? t->campo(nome) : nullptr;
    if (c && (c->tipo == Dialecto::TipoCampo::Pequeno || c->tipo == Dialecto::TipoCampo::Inteiro
              || c->tipo == Dialecto::TipoCampo::Longo || c->tipo == Dialecto::TipoCampo::Chave))
        return QString::number(original.toLongLong() + 7);
    if (c && (c->tipo == Dialecto::TipoCampo::Numero || c->tipo == Dialecto::TipoCampo::Duplo))
        return QString::number(original.toDouble() + 3.5, 'g', 15);
    if (c && c->tipo == Dialecto::TipoCampo::Data) {
        const QDate d = QDate::fromString(original.left(10), Qt::ISODate);
        return (d.isValid() ? d.addDays(1) : QDate(2024, 3, 5)).toString(Qt::ISODate);
    }
    if (c && c->tipo == Dialecto::TipoCampo::DataHora) {
        const QDateTime d = QDateTime::fromString(original, Qt::ISODate);
        return (d.isValid() ? d.addSecs(3600) : QDateTime(QDate(2024, 3, 5), QTime(10, 0))).toString(Qt::ISODate);
    }
    const int tamanho = c && c->tamanho > 0 ? c->tamanho : 255;
    if (original.isEmpty())
        return QStringLiteral("X");
    return original.size() < tamanho ? original + QLatin1Char('X') : original.left(tamanho - 1) + QLatin1Char('X');
}

// A file's rows as the company holds them, to compare two files of two companies: every column
// but the keys and the company's own, a line under its header's type and number, numbers and
// dates read alike whatever the database kind wrote.
inline QStringList canonicas(const QList<Elemento>& els)
{
    static const QRegularExpression colunaRe(QStringLiteral("<([A-Za-z0-9_]+)(?: nulo=\"1\"/>|>([^<]*)</\\1>)"));
    static const QRegularExpression numeroRe(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    QHash<QString, QString> cabecalhos;
    for (const Elemento& e : els)
        if (e.tabela == QLatin1String("vrelcabstk"))
            cabecalhos.insert(coluna(e, QStringLiteral("CHAVE_CABECALHO")),
                              coluna(e, QStringLiteral("TIPO_DOC_S")) + QLatin1Char('/') + coluna(e, QStringLiteral("NRDOC_S")));
    QStringList r;
    for (const Elemento& e : els) {
        QStringList valores;
        for (auto it = colunaRe.globalMatch(e.texto); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString nome = m.captured(1);
            const QString n = nome.toUpper();
            if (n == QLatin1String("CHAVE_CABECALHO") || n == QLatin1String("MV_NR") || n == QLatin1String("ALTERACOES_S")
                || n == QLatin1String("GRAVACAO_S") || n == QLatin1String("GRAVACOES_S") || n == QLatin1String("MV_ALTERACOES")
                || n == QLatin1String("ORDEM_S") || n == QLatin1String("MV_ORDEM") || n == QLatin1String(Esquema::kMarcaImportado))
                continue;
            QString v = m.capturedStart(2) < 0 ? QStringLiteral("<nulo>") : m.captured(2);
            if (n == QLatin1String("CAB_NUMERO"))
                v = cabecalhos.value(v, QStringLiteral("?"));
            else if (numeroRe.match(v).hasMatch())
                v = QString::number(std::round(v.toDouble() * 1e7) / 1e7, 'g', 15);
            valores << nome + QLatin1Char('=') + v;
        }
        r << e.tabela + QLatin1Char(':') + valores.join(QLatin1Char('|'));
    }
    r.sort();
    return r;
}

// The export of the company after an import: its rows as canonicas gives them.
inline QStringList exportado(QSqlDatabase db, const QString& caminho)
{
    const ResultadoDe<ExportacaoDados::Contagem> ex = ExportacaoDados::exporta(db, caminho, ModMain::ctx().iCodUtil);
    if (!ex)
        return {QStringLiteral("falhou: ") + ex.mensagem};
    return canonicas(elementos(le(caminho)));
}

// What a file's rows forged column by column met: each column that was not met as the caller
// said it should be, worded; how many were refused and how many stored.
struct ColunasForjadas {
    QStringList erros;
    int recusadas = 0;
    int guardadas = 0;
};

// The columns of a header whose value the import writes as its own, whatever the file gives:
// its link to a movement of the treasury of the installation the file came from, which here may
// be another document's (written as a new document's save writes it before any treasury
// write), and the mark of a header an import brought.
inline const QStringList& colunasComoGravacao()
{
    static const QStringList c{QStringLiteral("dorsacab"), QString::fromLatin1(Esquema::kMarcaImportado)};
    return c;
}

// Every column of row i of the file (those colunaEscolhida takes, all when none), changed in turn
// to another value of its kind (mudado), the file imported into the company: a column of livres
// is stored as the file gives it (the company exported again holds the forged rows), one of
// colunasComoGravacao as the save writes it (the company exported again holds the file's rows as
// they were, the program's own), and the company emptied again (esvazia); any other is refused
// naming the document (nomeDoc, or the row's own as the file names it) with every row of the
// company as it was. onde names the row in the messages.
inline void forjaColunas(QSqlDatabase db, const ExportacaoDados::ContextoImportacao& ctx, const QList<Elemento>& els,
                         qsizetype i, bool guid, const QStringList& livres, const QString& nomeDoc, const QString& onde,
                         const std::function<void()>& esvazia, ColunasForjadas& r,
                         const std::function<bool(const QString&)>& colunaEscolhida = {})
{
    static const QRegularExpression colunaRe(QStringLiteral("<([A-Za-z0-9_]+)(?: nulo=\"1\"/>|>[^<]*</\\1>)"));
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("forjado.xml"));
    const QString reexportado = dir.filePath(QStringLiteral("reexportado.xml"));
    const Elemento& e0 = els.at(i);
    // The company as every refused import must leave it (as the last import taken left it).
    QStringList antes = instantaneo(db);
    for (auto it = colunaRe.globalMatch(e0.texto); it.hasNext();) {
        const QString nome = it.next().captured(1);
        if (colunaEscolhida && !colunaEscolhida(nome))
            continue;
        const QString valor = mudado(e0.tabela, nome, coluna(e0, nome), guid);
        QList<Elemento> forjados = els;
        forjados[i] = comColuna(e0, nome, valor);
        if (!escreve(caminho, ficheiroDe(forjados))) {
            r.erros << onde + QStringLiteral("ficheiro por escrever");
            return;
        }
        const ResultadoDe<ExportacaoDados::Contagem> feito = ExportacaoDados::importa(db, caminho, ctx);
        const QString aqui = onde + QStringLiteral("%1 = %2: ").arg(nome, valor);
        const bool comoGravacao = colunasComoGravacao().contains(nome, Qt::CaseInsensitive);
        if (comoGravacao || livres.contains(nome, Qt::CaseInsensitive)) {
            ++r.guardadas;
            if (!feito.ok)
                r.erros << aqui + feito.texto();
            else if (exportado(db, reexportado) != canonicas(comoGravacao ? els : forjados))
                r.erros << aqui + (comoGravacao ? QString::fromUtf8("não guardado como a gravação o escreve")
                                                : QString::fromUtf8("não guardado como o ficheiro o traz"));
            esvazia();
            antes = instantaneo(db);
            continue;
        }
        ++r.recusadas;
        if (feito.ok || !feito.recusado()) {
            r.erros << aqui + (feito.ok ? QStringLiteral("importado") : QStringLiteral("falhou: ") + feito.texto());
            esvazia();
            antes = instantaneo(db);
            continue;
        }
        // The document named, or the row as the file has it.
        const Elemento& f = forjados.at(i);
        const QString propria = f.tabela == QLatin1String("vrelmov")
                                    ? coluna(f, QStringLiteral("MV_CDL")) + QLatin1Char('/') + coluna(f, QStringLiteral("MV_DO"))
                                : f.tabela == QLatin1String("vrelcabstk")
                                    ? coluna(f, QStringLiteral("TIPO_DOC_S")) + QLatin1Char('/') + coluna(f, QStringLiteral("NRDOC_S"))
                                    : coluna(f, QStringLiteral("TIPO_DOC_LS")) + QLatin1Char('/') + coluna(f, QStringLiteral("NRDOC_LS"));
        if (!feito.texto().contains(nomeDoc) && !feito.texto().contains(propria))
            r.erros << aqui + QString::fromUtf8("não nomeia o documento: ") + feito.texto();
        if (instantaneo(db) != antes)
            r.erros << aqui + QStringLiteral("a empresa mudou");
    }
}

// ---- The rates a file needs ---------------------------------------------------------------------

// The refusal of a file whose rates the company lacks for their dates, its lines as given (the
// last ends the list).
inline QString recusaCambios(const QStringList& linhas)
{
    QString lista = linhas.join(QLatin1Char('\n'));
    lista.back() = QLatin1Char('.');
    return QString::fromUtf8("O ficheiro traz documentos a câmbios que a empresa não tem para as suas datas:\n") + lista
         + QString::fromUtf8("\nUm câmbio do ficheiro serve quando está a menos de 30 % de um câmbio da mesma moeda que a própria "
                             "empresa tenha para essa data: o da tabela de moedas, ou os que guardou para o último dia até essa "
                             "data (na tabela de moedas, com essa data, ou nos seus documentos que lançam em conta corrente). Se "
                             "eram esses os câmbios dessas datas, ponha cada um na tabela de moedas com a data do seu documento "
                             "(a tabela guarda o câmbio de cada data), importe de novo o ficheiro e ponha depois na tabela o "
                             "câmbio de hoje com a data de hoje.\nNada foi importado.");
}
// Its line for a document in another currency at a rate the company lacks.
inline QString linhaCambioDocumento(const QString& documento, const QString& dia, int moeda, const QString& cambio,
                                    const QString& daEmpresa)
{
    return QString::fromUtf8("- o documento %1, de %2, na moeda %3 ao câmbio %4 (a empresa tem para essa data %5);")
        .arg(documento, dia)
        .arg(moeda)
        .arg(cambio, daEmpresa);
}
// Its line for a posting in a third currency at a rate the company lacks.
inline QString linhaCambioLancamento(const QString& documento, const QString& dia, const QString& terceiro, int moeda,
                                     const QString& total, const QString& cambio, const QString& daEmpresa)
{
    return QString::fromUtf8("- o lançamento do documento %1, de %2, do terceiro %3 com a conta corrente na moeda %4: o total do "
                             "documento (%5) ao câmbio %6 (a empresa tem para essa data %7);")
        .arg(documento, dia, terceiro)
        .arg(moeda)
        .arg(total, cambio, daEmpresa);
}

// ---- A test's company and its files -------------------------------------------------------------

// The company of a test of the exchange (of the row's kind and key form, opened as
// EmpresaTeste opens it) and a folder for the files the test exchanges: the company exported
// to a file of the folder, a file written there and imported with the test user's context, and
// rows of a file imported beside the company's rows as they stood before.
// A file of invoices (type 1) of customer 1, one for each number given, dated 10 January 2024,
// each with its posting of 0: the headers under the file's keys 1, 2, ...
inline QByteArray ficheiroFacturas(const QStringList& numeros)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExportacaoDados versao=\"1\">\n";
    for (qsizetype n = 0; n < numeros.size(); ++n) {
        const QByteArray numero = numeros.at(n).toUtf8();
        xml += "<vrelcabstk><CHAVE_CABECALHO>" + QByteArray::number(n + 1) + "</CHAVE_CABECALHO><DATA_DOC_S>2024-01-10"
               "</DATA_DOC_S><TIPO_DOC_S>1</TIPO_DOC_S><NRDOC_S>" + numero + "</NRDOC_S><TIPTER_S>CLI</TIPTER_S>"
               "<NRCLI_S>1</NRCLI_S><MOEDA_S>1</MOEDA_S><CAMBIO_S>1</CAMBIO_S><DATA_DOCUMENTO_S>2024-01-10"
               "</DATA_DOCUMENTO_S><MARCA_S>0</MARCA_S></vrelcabstk>\n"
               "<vrelmov><MV_TIPO>CLI</MV_TIPO><MV_COD>1</MV_COD><MV_MES>1</MV_MES><MV_DATA>2024-01-10</MV_DATA>"
               "<MV_CDL>1001</MV_CDL><MV_DO>" + numero + "</MV_DO><MV_TRG>0</MV_TRG><MV_VAL>0</MV_VAL>"
               "<MV_MOEDA>1</MV_MOEDA><MV_DTV>2024-01-10</MV_DTV></vrelmov>\n";
    }
    return xml + "</ExportacaoDados>\n";
}

class EmpresaTroca : public testsupport::EmpresaTeste {
public:
    explicit EmpresaTroca(const QString& tipo = QStringLiteral("sqlite"), bool guid = false,
                          std::source_location onde = std::source_location::current())
        : EmpresaTeste(tipo, guid, 1, onde)
    {
    }

    QString caminho(const QString& nome) const { return m_pasta.filePath(nome); }

    ResultadoDe<ExportacaoDados::Contagem> exporta(const QString& nome) const
    {
        return ExportacaoDados::exporta(bd(), caminho(nome), ModMain::ctx().iCodUtil);
    }

    ResultadoDe<ExportacaoDados::Contagem> importa(const QString& caminho) const
    {
        return ExportacaoDados::importa(bd(), caminho, contexto(*this));
    }

    // The file nome written with conteudo: its path, or none when it could not be written.
    QString escreve(const QString& nome, const QByteArray& conteudo) const
    {
        const QString c = caminho(nome);
        return testetroca::escreve(c, conteudo) ? c : QString();
    }

    // The company exported to the file nome and emptied of what the file holds: the file's rows.
    // A failed export fails the test.
    bool exportaEEsvazia(const QString& nome, QList<Elemento>& linhas) const
    {
        const ResultadoDe<ExportacaoDados::Contagem> ex = exporta(nome);
        if (!ex) {
            QTest::qFail(qPrintable(QStringLiteral("export: ") + ex.texto()), __FILE__, __LINE__);
            return false;
        }
        linhas = elementos(le(caminho(nome)));
        esvazia(bd());
        return true;
    }

    // The rows written to the file nome and imported; the company as it stood before (instantaneo),
    // for a refused import to leave it so.
    struct Importacao {
        ResultadoDe<ExportacaoDados::Contagem> resultado;
        QStringList antes;
    };
    Importacao importaLinhas(const QString& nome, const QList<Elemento>& linhas) const
    {
        const QString c = escreve(nome, ficheiroDe(linhas));
        if (c.isEmpty())
            return {Resultado::falha(QStringLiteral("the file %1 could not be written").arg(nome)), {}};
        Importacao r;
        r.antes = instantaneo(bd());
        r.resultado = importa(c);
        return r;
    }

private:
    QTemporaryDir m_pasta;
};

} // namespace testetroca

// Opens the test's company e of the kind tipo (and the key form given), its database as db, in a
// test slot: the row skipped or failed as OVINTRA_REQUER_TIPO does, and the slot ended when the
// company is not open. It declares e and db, so it stands as statements of its own.
//   OVINTRA_EMPRESA_TROCA(e, db, tipo, guid);
#define OVINTRA_EMPRESA_TROCA(e, db, tipo, ...)                                                 \
    OVINTRA_REQUER_TIPO(tipo);                                                                  \
    testetroca::EmpresaTroca e((tipo)__VA_OPT__(, ) __VA_ARGS__);                               \
    QVERIFY(e.aberta());                                                                        \
    QSqlDatabase db = e.bd()
