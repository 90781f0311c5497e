// The import's judging of the stock closings (against what the closing's run writes and
// counts) and of the receipts and settlement documents (against what their saves write).
#include "data/exportacao/ImportacaoInterna.h"

namespace ExportacaoDados::Interno {

namespace {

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
} // namespace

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
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const Registo& g = linhas[i];
        const Movimentos::LinhaGravada l = EncerramentoStock::linhaGravada(
            d.chave, int(i) + 1, data, armazem, d.numero, Campos::textoDeCampo(g.valor(cCodigo)),
            Campos::textoDeCampo(g.valor(cDesignacao)), Campos::valorNumerico(g.valor(cQuantidade)),
            Campos::valorNumerico(g.valor(cPreco)));
        QStringList c, vazias;
        QVariantList v;
        Movimentos::colunasEValores(l, c, v, &vazias);
        if (const QStringList dl = diferencasRegisto("linha de fecho", kLinhas, g, c, v, 0, livresLinha, vazias); !dl.isEmpty())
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
        // What the file cannot tell apart, the closing's counts may also be what the closing
        // computes with it (outras), all of them together. A document of the date or before,
        // stored before the closing and cancelled, may have been cancelled after it ran (the
        // period reopened), and the closing counted it.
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
        const auto quantidade = [](double v) { return Dinheiro::textoGeral(v); };
        // One run counts once, with the documents it took in: the whole closing is held to one of
        // the counts (the closing's own, or one of outras), never each article to whichever of
        // them matches it, which would take a count no run makes.
        struct Diferencas {
            QStringList textos;
            qint64 alem = 0;
            qint64 total() const { return textos.size() + alem; }
        };
        const auto diferencasCom = [&](const Contas& conta, bool primeira) {
            Diferencas d;
            const auto acrescenta = [&](const QString& t) {
                if (d.textos.size() < kMaximoListados)
                    d.textos << t;
                else
                    ++d.alem;
            };
            QSet<QPair<qint32, QString>> vistas;
            for (const LinhaFecho& l : doFicheiro) {
                const QPair<qint32, QString> k{l.armazem, l.artigo};
                const QString onde =
                    QString::fromUtf8("artigo %1 no armazém %2 (documento %3)").arg(l.artigo).arg(l.armazem).arg(l.documento);
                if (vistas.contains(k)) {
                    acrescenta(onde + QString::fromUtf8(": duas linhas no ficheiro, uma pelo programa"));
                    continue;
                }
                vistas.insert(k);
                const auto c = conta.constFind(k);
                if (c != conta.cend() && (std::fabs(l.quantidade - *c) < 5e-7 || (zeros && l.quantidade == 0)))
                    continue;
                if (c == conta.cend())
                    acrescenta(onde + QStringLiteral(": ") + diferenca(QStringLiteral("quantidade"), quantidade(l.quantidade),
                                                                       QString::fromUtf8("nenhuma linha (sem existência)")));
                else
                    acrescenta(onde + QStringLiteral(": ")
                               + diferenca(QStringLiteral("quantidade"), quantidade(l.quantidade), quantidade(*c)));
            }
            // The closing's own count lists its articles in its order.
            if (primeira) {
                for (const EncerramentoStock::Existencia& e : *existencias)
                    if (const QPair<qint32, QString> k{e.armazem, e.artigo}; !vistas.contains(k))
                        acrescenta(QString::fromUtf8("artigo %1 no armazém %2: ").arg(e.artigo).arg(e.armazem)
                                   + diferenca(QStringLiteral("quantidade"), QString::fromUtf8("nenhuma linha"),
                                               quantidade(e.quantidade)));
            } else {
                QList<QPair<qint32, QString>> faltam;
                for (auto i = conta.cbegin(); i != conta.cend(); ++i)
                    if (!vistas.contains(i.key()))
                        faltam << i.key();
                std::sort(faltam.begin(), faltam.end());
                for (const QPair<qint32, QString>& k : faltam)
                    acrescenta(QString::fromUtf8("artigo %1 no armazém %2: ").arg(k.second).arg(k.first)
                               + diferenca(QStringLiteral("quantidade"), QString::fromUtf8("nenhuma linha"),
                                           quantidade(conta.value(k))));
            }
            return d;
        };
        Diferencas menor = diferencasCom(calculadas, true);
        for (const Contas& c : outras) {
            if (menor.total() == 0)
                break;
            Diferencas d = diferencasCom(c, false);
            if (d.total() < menor.total())
                menor = std::move(d);
        }
        if (menor.total() > 0)
            return recusa(menor.textos.join(QStringLiteral("; "))
                          + (menor.alem > 0 ? QString::fromUtf8(" e mais %1").arg(menor.alem) : QString()));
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
    for (int i = 0; i < a.linhas.size() && std::size_t(i) < linhas.size(); ++i) {
        QStringList c, vazias;
        QVariantList v;
        Movimentos::colunasEValores(Recibos::linhaGravadaRecibo(a, d.chave, d.numero, i), c, v, &vazias);
        if (const QStringList dl = diferencasRegisto("linha de recibo", kLinhas, linhas[std::size_t(i)], c, v, 0, {}, vazias);
            !dl.isEmpty())
            return recusaLinha(d, i + 1, dl);
    }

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
        QStringList c, vazias;
        QVariantList v;
        Movimentos::colunasEValores(Liquidacoes::linhaGravada(a, d.chave, d.numero, i), c, v, &vazias);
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

} // namespace ExportacaoDados::Interno
