// The exchange's list of tables and its export: every row of the exchanged tables written to
// the file as it is read (the file's layout and the whole design: ExportacaoDados.h), and the
// words that tell the user how an exchange ended.
#include "data/exportacao/ExportacaoDados.h"
#include "data/exportacao/ImportacaoInterna.h"

namespace ExportacaoDados::Interno {

namespace {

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

// The headers whose lines one statement of the export reads.
constexpr int kCabecalhosPorLeitura = 500;

ResultadoDe<qint64> contaLinhas(const QSqlDatabase& db, const QString& tabela)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM ") + Dialecto::citaIdentificador(db, tabela), {}))
        return ModBD::falhaDe(q, db);
    return q.next() ? q.value(0).toLongLong() : qint64(0);
}

} // namespace

} // namespace ExportacaoDados::Interno

namespace ExportacaoDados {

using namespace Interno;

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
    QList<qint64> linhasTabela;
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
        linhasTabela << *n;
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
    const auto cita = [&db](const QString& nome) { return Dialecto::citaIdentificador(db, nome); };
    for (int it = 0; it < tabelas().size(); ++it) {
        const QString& tabela = tabelas().at(it);
        const ColunasTabela& cols = colunas.at(it);
        const QStringList& citadas = cols.citadas;
        qint64* conta = it == 0 ? &contagem.cabecalhos : it == 1 ? &contagem.linhas : &contagem.movimentos;
        // The rows of a statement of the table's columns (in their order), each as it comes.
        const auto escreve = [&](const QString& sql, const QVariantList& valores) -> Resultado {
            Dialecto::Leitura l(db);
            if (!l.executa(sql, valores))
                return ModBD::falhaDe(l.erro(), db);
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
                        return {};
                    if (progresso)
                        progresso(feito, total);
                }
            }
            if (l.erro().isValid())
                return ModBD::falhaDe(l.erro(), db);
            return {};
        };
        // In the order the rows were stored (the headers' and movements' creation order, a
        // document's lines by its header's, then their own number), never by the key, which with
        // GUID keys says nothing of it: a file read into a company of number keys gives them
        // their keys in that order.
        if (tabela != kLinhas) {
            const QString ordem = cita(QLatin1String(tabela == kCabecalhos ? Esquema::kOrdemCabecalho : Esquema::kOrdemMovimento))
                                + QStringLiteral(", ") + cita(colunaChave(tabela));
            if (Resultado r = escreve(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(citadas.join(QStringLiteral(", ")), cita(tabela), ordem), {});
                !r)
                return r;
        } else {
            // The headers walked in that order by its index, kCabecalhosPorLeitura at a time, and each
            // batch's lines read by their headers' keys: only a batch's lines are ever put in order
            // (the lines ordered by their header's order, in one statement, were all sorted before
            // the first was written: on SQLite, in the program's memory).
            const QString chave = cita(kChaveCabecalho);
            const QString ordemCabecalho = cita(QLatin1String(Esquema::kOrdemCabecalho));
            QStringList daLinha;
            for (const QString& c : citadas)
                daLinha << QStringLiteral("l.") + c;
            Dialecto::Leitura cabecalhos(db, kCabecalhosPorLeitura);
            if (!cabecalhos.executa(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %1").arg(chave, cita(kCabecalhos), ordemCabecalho), {}))
                return ModBD::falhaDe(cabecalhos.erro(), db);
            QVariantList lote;
            const auto escreveLote = [&]() -> Resultado {
                if (lote.isEmpty())
                    return {};
                const QString sql =
                    QStringLiteral("SELECT %1 FROM %2 h JOIN %3 l ON l.%4 = h.%5 WHERE h.%5 IN (%6) ORDER BY h.%7, h.%5, l.%8")
                        .arg(daLinha.join(QStringLiteral(", ")), cita(kCabecalhos), cita(kLinhas), cita(kCabecalhoDaLinha), chave,
                             QStringList(lote.size(), QStringLiteral("?")).join(QStringLiteral(", ")), ordemCabecalho,
                             cita(QStringLiteral("CAB_LINHA")));
                const Resultado r = escreve(sql, lote);
                lote.clear();
                return r;
            };
            while (!w.hasError() && cabecalhos.proxima()) {
                lote << cabecalhos.valor(0);
                if (lote.size() >= kCabecalhosPorLeitura)
                    if (Resultado r = escreveLote(); !r)
                        return r;
            }
            if (cabecalhos.erro().isValid())
                return ModBD::falhaDe(cabecalhos.erro(), db);
            if (Resultado r = escreveLote(); !r)
                return r;
            // Lines of no header, which the program never leaves (a statement typed in the SQL
            // console can), after the others; looked for only when the count says there are some.
            if (!w.hasError() && *conta < linhasTabela.at(it))
                if (Resultado r = escreve(QStringLiteral("SELECT %1 FROM %2 l WHERE NOT EXISTS (SELECT 1 FROM %3 h WHERE h.%4 = l.%5) "
                                                         "ORDER BY l.%5, l.%6")
                                              .arg(daLinha.join(QStringLiteral(", ")), cita(kLinhas), cita(kCabecalhos), chave,
                                                   cita(kCabecalhoDaLinha), cita(QStringLiteral("CAB_LINHA"))),
                                          {});
                    !r)
                    return r;
        }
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

QString textoConclusao(const Contagem& c, bool importacao)
{
    return QString::fromUtf8("%1 %2 cabeçalhos de documentos, %3 linhas de documentos e %4 movimentos de contas correntes.")
        .arg(importacao ? QStringLiteral("Importados") : QStringLiteral("Exportados"))
        .arg(c.cabecalhos)
        .arg(c.linhas)
        .arg(c.movimentos);
}

} // namespace ExportacaoDados
