// The import's judging of the documents: each document of the file, once its lines are in, held
// against what the editor's save (or the production follow-up's launch) writes for it, with the
// checks that save makes of its party, currency, codes and articles.
#include "data/exportacao/ImportacaoInterna.h"

namespace ExportacaoDados::Interno {

namespace {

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

// The amounts of a header that a save computes from the lines: held to the file's within what
// the lines' rounding may move (a cent a line).
bool valorCalculado(const QString& coluna)
{
    const QString c = coluna.toUpper();
    return c == QLatin1String("ILIQ_TD") || c == QLatin1String("TOTINC_TD") || c == QLatin1String("TOTIVA_TD")
        || c == QLatin1String("DSCFIN_TD") || c == QLatin1String("DSCLIN_TD") || c == QLatin1String("LIQU_TD")
        || c == QLatin1String("VALRET") || c.startsWith(QLatin1String("TBINC_TD_")) || c.startsWith(QLatin1String("TBIVA_TD_"));
}

// Documents judged together: their headers are read back from the company in one statement.
constexpr int kDocumentosPorLote = 100;

} // namespace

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
        // The mark of where a header came from is the import's own (colunaDaEmpresa).
        if (indice < 0 || (!vazia && ignoradas.contains(nome, Qt::CaseInsensitive))
            || nome.compare(QLatin1String(Esquema::kMarcaImportado), Qt::CaseInsensitive) == 0)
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

std::vector<double> Importacao::cambiosNaData(qint64 moeda, const QDate& data) const
{
    const auto m = m_cambiosEmpresa.constFind(moeda);
    std::vector<double> r{m == m_cambiosEmpresa.cend() ? 1.0 : m->tabela.value_or(1.0)};
    if (m == m_cambiosEmpresa.cend() || m->porData.empty())
        return r;
    auto it = m->porData.upper_bound(data);
    if (it != m->porData.cbegin())
        --it;
    for (const double c : it->second)
        if (std::find(r.cbegin(), r.cend(), c) == r.cend())
            r.push_back(c);
    return r;
}

bool Importacao::cambioPerto(double cambio, const std::vector<double>& daEmpresa)
{
    // A rate is stored to 7 decimals.
    return std::any_of(daEmpresa.cbegin(), daEmpresa.cend(), [&](double c) {
        return std::fabs(cambio - c) <= c * kMargemPercentagem / 100.0 + 5e-8;
    });
}

void Importacao::cambioEmFalta(qint64 moeda, const QDate& data, double cambio, const QString& documento, const QString& terceiro,
                               double total)
{
    if (m_cambiosEmFalta.size() >= kMaximoListados) {
        ++m_cambiosEmFaltaAlem;
        return;
    }
    QStringList daEmpresa;
    for (const double c : cambiosNaData(moeda, data))
        daEmpresa << Dinheiro::textoGeral(c);
    const QString dia = data.isValid() ? ModMain::TextoData(data) : QStringLiteral("(sem data)");
    const QString empresa = daEmpresa.join(QStringLiteral(" e "));
    if (terceiro.isEmpty())
        m_cambiosEmFalta << QString::fromUtf8("- o documento %1, de %2, na moeda %3 ao câmbio %4 (a empresa tem para essa data %5);")
                                .arg(documento, dia)
                                .arg(moeda)
                                .arg(Dinheiro::textoGeral(cambio), empresa);
    else
        m_cambiosEmFalta << QString::fromUtf8("- o lançamento do documento %1, de %2, do terceiro %3 com a conta corrente na moeda "
                                              "%4: o total do documento (%5) ao câmbio %6 (a empresa tem para essa data %7);")
                                .arg(documento, dia, terceiro)
                                .arg(moeda)
                                .arg(Dinheiro::texto(total), Dinheiro::textoGeral(cambio), empresa);
}

Resultado Importacao::verificaCambio(const DocumentoFicheiro& d, const Registo& cabecalho)
{
    const ResultadoDe<std::optional<qint64>> empresa = moedaEmpresa();
    if (!empresa)
        return empresa;
    const qint64 moeda = Campos::codigoDeCampo(cabecalho.valor("MOEDA_S"));
    const double cambio = Dinheiro::cambioEfectivo(cabecalho.valor("CAMBIO_S"));
    if (!*empresa || moeda != **empresa) {
        // A document in another currency keeps the rate it was made at, which must be near a
        // rate the company recorded for its date; a header without a rate (older data) is read
        // at rate 1, which is judged alike.
        const QDate data = Campos::dataDeCampo(cabecalho.valor("DATA_DOC_S"));
        if (cabecalho.valor("MOEDA_S").isNull())
            return {};
        if (!cambioPerto(cambio, cambiosNaData(moeda, data)))
            cambioEmFalta(moeda, data, cambio, d.nome);
        return {};
    }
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

    if (Resultado m = verificaMotivosIsencao(d, cabecalho, linhas); !m)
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
    // The withholding amount is the header's own, as the editor's box hands it to its save.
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
        QStringList c, vazias;
        QVariantList v;
        Movimentos::colunasEValores(Producao::linhaGravada(p, o, d.chave, d.iTipoDoc, d.numero, int(i) + 1, l), c, v,
                                    &vazias);
        const QStringList dl = diferencasRegisto("linha de producao", kLinhas, g, c, v, 0, livresLinha, vazias);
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
Resultado Importacao::verificaMotivosIsencao(const DocumentoFicheiro& d, const Registo& cabecalho,
                                             const std::vector<Registo>& linhas)
{
    const ColunasTabela& cols = m_colunas[kLinhas];
    const int cMotivo = cols.id(Esquema::kMotivoIsencaoLinha), cIva = cols.id("IVA_LS"), cCodigo = cols.id("CODART_LS"),
              cQuantidade = cols.id("QUANTIDADE_LS"), cPreco = cols.id("PRECO_LS"), cDesc1 = cols.id("DESC1_LS"),
              cDesc2 = cols.id("DESC2_LS");
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const Registo& g = linhas[i];
        if (g.valor(cMotivo).isNull())
            continue;
        Regras::LinhaMotivo l;
        l.artigo = Campos::textoDeCampo(g.valor(cCodigo));
        l.iva = Campos::valorNumerico(g.valor(cIva));
        l.comValor = Campos::valorNumerico(g.valor(cQuantidade)) * Campos::valorNumerico(g.valor(cPreco)) != 0;
        l.descontoTotal = Regras::descontoTotal({Campos::valorNumerico(g.valor(cDesc1)), Campos::valorNumerico(g.valor(cDesc2)),
                                                 Campos::valorNumerico(cabecalho.valor("DESC1_S")),
                                                 Campos::valorNumerico(cabecalho.valor("DESC2_S"))});
        // A sales line at 0 % of a value its discounts leave is never saved with an empty reason
        // (GravacaoMovimento).
        if (d.tipo->iTipoMov == Movimentos::MovVendas && Regras::levaMotivo(l) && l.comValor && !l.descontoTotal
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

} // namespace ExportacaoDados::Interno
