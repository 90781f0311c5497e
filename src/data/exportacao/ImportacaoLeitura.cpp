// The import's reading of the file: the file read an element at a time with a bound on every
// value, each row taken in its column's kind, the headers numbered and written, the lines and
// the movements handed to their judges, and what the end of the file leaves to judge.
#include "data/exportacao/ImportacaoInterna.h"

namespace ExportacaoDados::Interno {

namespace {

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

} // namespace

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
    // The header came from a file: nothing it holds is the company's own record.
    colunas << QLatin1String(Esquema::kMarcaImportado);
    valores << 1;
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
    // The rates the company itself recorded, read before the file writes any: its currency
    // table's; the rates the table was saved with for a date; and those of its own documents
    // that post to the current accounts, not cancelled, by their date. A header an import wrote
    // never counts, nor a document that posts nothing (an order, a quotation), nor a cancelled one
    // (a draft dropped): none of them put its rate into an account.
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_COD, MOEDAS_CAMB FROM vrelmoe"), {}))
            return ModBD::falhaDe(q, m_db);
        while (q.next())
            m_cambiosEmpresa[Campos::codigoDeCampo(q.value(0))].tabela = Dinheiro::cambio(q.value(1));
        const QString datados = QStringLiteral("SELECT CAMBIO_COD, CAMBIO_DATA, %1 FROM vrelcamb WHERE %1 > 0 AND CAMBIO_DATA IS NOT NULL")
                                    .arg(QLatin1String(Esquema::kCambioDaData));
        const QString proprios = QStringLiteral("SELECT DISTINCT c.MOEDA_S, c.DATA_DOC_S, c.CAMBIO_S FROM vrelcabstk c "
                                                "INNER JOIN vreldocstk t ON t.DOC_COD = c.TIPO_DOC_S "
                                                "WHERE c.MOEDA_S IS NOT NULL AND c.CAMBIO_S > 0 AND c.DATA_DOC_S IS NOT NULL "
                                                "AND (c.%1 IS NULL OR c.%1 = 0) AND %2 AND t.DOC_MOVCCO > 0")
                                     .arg(QLatin1String(Esquema::kMarcaImportado), Regras::sqlNaoAnulado(u"c"));
        for (const QString& sql : {datados, proprios}) {
            if (!ModBD::corre(q, sql, {}))
                return ModBD::falhaDe(q, m_db);
            while (q.next()) {
                const QDate data = Campos::dataDeCampo(q.value(1));
                const std::optional<double> c = Dinheiro::cambio(q.value(2));
                if (data.isValid() && c)
                    m_cambiosEmpresa[Campos::codigoDeCampo(q.value(0))].porData[data].push_back(*c);
            }
        }
        for (CambiosMoeda& m : m_cambiosEmpresa)
            for (auto& [data, v] : m.porData) {
                std::sort(v.begin(), v.end());
                v.erase(std::unique(v.begin(), v.end()), v.end());
            }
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
    if (!m_cambiosEmFalta.isEmpty()) {
        // One line each, the last ending the list.
        QString linhas = m_cambiosEmFalta.join(QLatin1Char('\n'));
        if (m_cambiosEmFaltaAlem > 0)
            linhas += QString::fromUtf8("\ne mais %1.").arg(m_cambiosEmFaltaAlem);
        else
            linhas.back() = QLatin1Char('.');
        return recusaTroca(
            QString::fromUtf8("O ficheiro traz documentos a câmbios que a empresa não tem para as suas datas:\n") + linhas
            + QString::fromUtf8("\nUm câmbio do ficheiro serve quando está a menos de %1 % de um câmbio da mesma moeda que a própria "
                                "empresa tenha para essa data: o da tabela de moedas, ou os que guardou para o último dia até essa "
                                "data (na tabela de moedas, com essa data, ou nos seus documentos que lançam em conta corrente). Se "
                                "eram esses os câmbios dessas datas, ponha cada um na tabela de moedas com a data do seu documento "
                                "(a tabela guarda o câmbio de cada data), importe de novo o ficheiro e ponha depois na tabela o "
                                "câmbio de hoje com a data de hoje.\nNada foi importado.")
                  .arg(kMargemPercentagem));
    }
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

} // namespace ExportacaoDados::Interno

namespace ExportacaoDados {

using namespace Interno;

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

} // namespace ExportacaoDados
