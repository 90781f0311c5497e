// The import's judging of the movements: each posting, immediate settlement, settling movement,
// manual entry and bill of the file made by the program's own routine and held against the
// file's row.
#include "data/exportacao/ImportacaoInterna.h"

namespace ExportacaoDados::Interno {

namespace {

// The columns of a movement that the posting routines write: a row of the file that stands for
// a posting or an immediate settlement the program makes has them as the program's row has
// them. The others (MV_DI, ObsCCO and the company's own columns) are the file's.
enum class FormaColuna { Texto, Inteiro, Valor, Data, Lado };
// One entry serves three uses: coluna is read from both the file's row and the database, nome is
// put into the text of a refusal, and forma picks both how two values are compared (diferencas)
// and how they are shown (textoColuna).
struct ColunaLancamento {
    const char* coluna;
    const char* nome;   // as a refusal names it
    FormaColuna forma;
};
// The order of the entries is a contract. diferencasGuardadas builds its SELECT from it and reads
// the result by position, diferencas takes entries 0 and 1 as the party, and lancaDocumento writes
// out by hand a list of sixteen values in this same order. A column added, removed or moved here
// has to be moved in that list too, or values are held against the wrong column.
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

// copiaProprias asks this to know which columns it must leave as the program wrote them. The
// comparison ignores case because the names come from the file's table and may be written
// differently there.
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

// A movement of the file as the refusals name it: its type, number and party.
QString nomeMovimento(const LinhaFicheiro& l)
{
    return QString::fromUtf8("%1/%2 do terceiro %3 %4")
        .arg(Campos::codigoDeCampo(l.valor("MV_CDL")))
        .arg(Campos::textoDeCampo(l.valor("MV_DO")), Campos::textoDeCampo(l.valor("MV_TIPO")))
        .arg(Campos::codigoDeCampo(l.valor("MV_COD")));
}

} // namespace

// ---- The movements ---------------------------------------------------------------------------

Resultado Importacao::verificaDireitoContas(const QString& movimento)
{
    // The right is asked once per import and its outcome kept, good or bad. A false answer without
    // a failure in falhaPermissao is a plain denial and is stored as a refusal; a failure met
    // while asking is stored as it came.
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
    // A failure that is no refusal goes back unchanged. A refusal is worded anew on each call, so
    // that it names the movement now being judged and not the one for which the right was first
    // asked.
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
    // With adia set, a settling document or a settled item that cannot be found yet gives an ok
    // result with adiada true, and no movement has been written; the caller has to come back to
    // the row. With adia false the same absence is a refusal. The flag is cleared first so that an
    // earlier call's value cannot survive.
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
    // The text is joined on after arg has filled the markers, so a percent sign in a document
    // number inside it is not taken for a marker. It has to read on from the party's name, which
    // is why the texts start with a verb.
    const auto recusa = [&](const QString& texto) {
        return recusaTroca(QString::fromUtf8("O movimento %1 do terceiro %2 ").arg(movimento, terceiro) + texto
                           + QString::fromUtf8(" Nada foi importado."));
    };
    // The side of a movement is kept in MV_TRG, so the amount itself carries no sign here. The
    // matching against lines and open amounts below counts on that.
    if (Dinheiro::emCentimos(valor) < 0)
        return recusa(QString::fromUtf8("liquida um valor negativo (%1) do documento %2.").arg(Dinheiro::texto(valor), liquidado));

    // Its own document: a receipt or settlement document of the same party, in the company by
    // now when the file holds it (read locked: a desk saving it again meets the import there).
    const TipoTroca* tipoProprio = nullptr;
    // Codes above 1000 stand for a document type plus 1000: 1005 is document type 5. The upper
    // bound is tested before the subtraction's result is narrowed to int. A type that is not found
    // leaves tipoProprio null and the movement goes the way of the current-account types.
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
        // A document of the file may have been stored under a new key, so it is looked up by that
        // key alone. For one that was in the company before, type and number are used, with the
        // date added when the identity carries bDoTerceiro, because the number by itself may then
        // repeat for the party.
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
        // The party's two values close the list in both forms of the condition, matching the last
        // two markers of the statement. Anything added to onde must have its value appended before
        // this line.
        valores << tipoTer << codTer;
        QSqlQuery& q = m_leDocumento;
        if (!ModBD::correRepetida(q,
                                  QStringLiteral("SELECT CHAVE_CABECALHO, MARCA_S FROM vrelcabstk%1 WHERE %2 AND TIPTER_S = ? AND "
                                                 "NRCLI_S = ?%3")
                                      .arg(Dialecto::dicaBloqueio(m_tipo), onde, Dialecto::paraActualizar(m_tipo)),
                                  valores, m_preparadaDocumento))
            return ModBD::falhaDe(q, m_db);
        const bool existe = q.next();
        // next() also answers false when the fetch fails. Without this test a failed read would be
        // taken for a missing document, and the movement would be put off or refused for the wrong
        // reason.
        if (!existe && q.lastError().isValid())
            return ModBD::falhaDe(q, m_db);
        chaveProprio = existe ? q.value(0) : QVariant();
        const bool anulado = existe && Regras::anulado(q.value(1));
        // The key and the annulled mark are copied out first, since the query gives up its row
        // here. Finishing it leaves m_leDocumento free for the next movement.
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
        // The code is looked up among the company's types only when it is one a manual entry may
        // have. An empty tipoCco therefore covers both a code outside that range and one the
        // company does not hold, and either ends in the refusal below.
        if (cdl > std::numeric_limits<int>::min() && ContasCorrentes::codigoTipoManual(int(cdl))) {
            const ResultadoDe<std::optional<QString>> t = tipoContaCorrente(cdl);
            if (!t)
                return Resultado(t);
            tipoCco = *t;
        }
        // The identity is built for the settled document but with this row's party and date. That
        // suits an immediate settlement, which bears its document's own date; for other
        // settlements the search may find nothing, and the movement is then judged as manual.
        const ResultadoDe<std::optional<ModBD::IdentidadeDocumento>> liquidada = identidadeLancada(ncdl, ndoc, l);
        if (!liquidada)
            return Resultado(liquidada);
        const auto feito = *liquidada ? m_lancamentos.find(**liquidada) : m_lancamentos.end();
        // The posting must have been made before its settlement is judged: lancaDocumento puts the
        // key, the cents and the date in the entry from what was really written. While the key is
        // null the movement cannot count as immediate and falls to the manual branch. liquidadoJa
        // lets one posting be settled this way once; a second equal row is judged as a manual
        // entry.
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
    // Asked before the item is taken, so a user without the right is refused for that and not for
    // something about the item. lancamentoManual asks again, which costs nothing because the
    // answer is kept.
    if (manual)
        if (Resultado r = verificaDireitoContas(nomeMovimento(l)); !r)
            return r;

    // The item as it stands now.
    const ContasCorrentes::IdentidadeItem item{int(ncdl), ndoc, Campos::dataDeCampo(l.valor("MV_DATA_AB"))};
    const ResultadoDe<std::optional<ContasCorrentes::SituacaoItem>> s = ContasCorrentes::tomaItem(m_db, tipoTer, codTer, item);
    // A failed result is an error of the read; a good result with nothing in it means that the
    // item does not exist. Only the second may be put off.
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
        // The item decides whether the document names it at all, the cents which of its lines this
        // movement is. Say a receipt settles one item in lines of 50.00 and 20.00: a movement of
        // 20.00 passes over the first (5000 is not 2000) and takes the second. Another movement of
        // 20.00 finds the item named but no free line, and gets the second refusal instead of the
        // first.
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
        // Compared in whole cents, and settling exactly what is open is accepted: with 100.00
        // open, 100.00 passes and 100.01 is refused. This stands after the search for the line, so
        // a movement that belongs to no line is told so first.
        if (centimos > Dinheiro::emCentimos((*s)->aberto()))
            return recusa(QString::fromUtf8("liquida %1 do documento %2, mais do que está em aberto (%3).")
                              .arg(Dinheiro::texto(valor), liquidado, Dinheiro::texto((*s)->aberto())));
        // In the party's currency its save writes it in.
        if (Resultado m = verificaMoedaTerceiro(tipoTer, codTer, l.valor("MV_MOEDA"), QStringLiteral("o movimento ") + movimento);
            !m)
            return m;
        // From here the line is taken, and no later movement of the file can claim it. porLiquidar
        // refers to the entry kept in m_porLiquidar, so the mark lasts beyond this call.
        porLiquidar[encontrada].liquidada = true;
        // Written by the document's own save, then held against the file's row.
        const int indice = porLiquidar.at(encontrada).indice;
        // linhasPorLiquidar fills either recibo or liquidacao, never both, and the test below
        // relies on it. The index passed on is the line's place in the stored document, not in
        // porLiquidar, which leaves out lines of a settlement document that settle nothing.
        const DocumentoPorLiquidar& d = **documento;
        QVariant chave;
        const Resultado escrito =
            d.recibo ? Recibos::lancaLinhaGuardada(m_db, *d.recibo, indice, m_ctx.bChavesGuid, m_proximoMovimento, chave)
                     : Liquidacoes::lancaLinhaGuardada(m_db, *d.liquidacao, tipoDoc, doProprio, indice, m_ctx.bChavesGuid,
                                                       m_proximoMovimento, chave);
        if (!escrito)
            return escrito;
        // Erasing destroys what porLiquidar, d and documento lead to, so none of them may be used
        // after this line. If a further movement names the same document, it is read again and its
        // lines come back already marked by the movements the company holds.
        if (std::all_of(porLiquidar.cbegin(), porLiquidar.cend(), [](const LinhaPorLiquidar& x) { return x.liquidada; }))
            m_porLiquidar.erase(chaveProprio.toString());
        // The writing routines are handed m_proximoMovimento, so each write is followed by this
        // call with the key it produced, before another movement is written.
        seguinteMovimento(chave);
        // Two of the arguments are themselves the texts "%1" and "%2". After this arg the movement
        // and party are in place, and the two markers left over are the ones confere fills with
        // the document's name and the list of differences.
        return confere(l, chave, nomeProprio,
                       QString::fromUtf8("O movimento %1 do terceiro %2 no ficheiro não é o que a gravação do documento %3 "
                                         "faz: %4. Nada foi importado.")
                           .arg(movimento, terceiro, QStringLiteral("%1"), QStringLiteral("%2")));
    }

    // The same limit as for a document's line, here for the immediate settlement and the manual
    // entry, which have no line to be matched with. It must come before either of them writes.
    if (centimos > Dinheiro::emCentimos((*s)->aberto()))
        return recusa(QString::fromUtf8("liquida %1 do documento %2, mais do que está em aberto (%3).")
                          .arg(Dinheiro::texto(valor), liquidado, Dinheiro::texto((*s)->aberto())));
    if (imediata)
        return liquidacaoImediata(l, *imediata, liquidado);
    return lancamentoManual(l);
}

// A document is read at its first settling movement and kept, with its marks, until all its lines
// have been met. The pointer given back leads into m_porLiquidar and is good only until liquidacao
// erases that entry.
ResultadoDe<Importacao::DocumentoPorLiquidar*> Importacao::linhasPorLiquidar(const QVariant& chave, const TipoTroca& tipo,
                                                                                int tipoDoc, const QString& numero,
                                                                                const QString& tipoTer, qint32 codTer)
{
    const QString k = chave.toString();
    if (const auto it = m_porLiquidar.find(k); it != m_porLiquidar.end())
        return &it->second;
    DocumentoPorLiquidar documento;
    QList<LinhaPorLiquidar>& linhas = documento.linhas;
    // Type "B" is stored as a settlement document and any other that comes here as a receipt. The
    // two are read by different modules but give the same list of item, cents and index, so that
    // liquidacao can search either alike.
    if (tipo.docTipo == QLatin1String("B")) {
        ResultadoDe<std::optional<Liquidacoes::LiquidacaoGuardada>> lido = Liquidacoes::leLiquidacao(m_db, chave);
        if (!lido)
            return Resultado(lido);
        documento.liquidacao = std::move(*lido);
        // A document that was not read back becomes an empty one. It then has no lines, and the
        // movement is refused as not being among them, while the choice between recibo and
        // liquidacao still holds.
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
    // Each movement already held marks one line at most. With two lines of the same item and 30.00
    // each, and one such movement in the company, the break leaves the second line free for the
    // file's movement; without it both would be marked and that movement refused.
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

// The party is taken from the posting that was made and the settled document from the file's row;
// liquidacao has already checked that they agree and that both codes are in range of a document's
// posting and a manual type. The routine works the settlement out by itself, and the file's row is
// only compared with it afterwards.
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
    // Set only once the settlement has been written. liquidacao reads it to keep a repeated row
    // from settling the same posting again.
    feito.liquidadoJa = true;
    seguinteMovimento(liquidacao.vChave);
    return confere(l, liquidacao.vChave, nomeDoc,
                   QString::fromUtf8("A liquidação imediata do documento %1 no ficheiro não é a que a gravação do documento "
                                     "faz: %2. Nada foi importado."));
}

// Rows come here from lancamento when they settle nothing and from liquidacao when they settle an
// item. The order is fixed: the checks come first, then the entry is built, verificaEntrada judges
// it, escreveEntrada writes it and confere holds the result against the file. A refusal before the
// write leaves no movement behind.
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
    // A code out of range gives an empty result and not a failure, so it meets the same refusal as
    // a code the company has no type for. The range is tested before the code is narrowed to int,
    // so a large code cannot turn into a valid one.
    if (!tipo)
        return Resultado(tipo);
    if (!*tipo)
        return recusa(QString::fromUtf8("o tipo %1 não é um tipo de lançamento manual da empresa.").arg(cdl));
    const ResultadoDe<std::optional<qint64>> moeda = moedaTerceiro(tipoTer, codTer);
    if (!moeda)
        return moeda;
    // An empty currency here means that the party itself was not found.
    if (!*moeda)
        return recusa(QString::fromUtf8("o terceiro %1 %2 não existe na empresa.").arg(tipoTer).arg(codTer));
    const double valor = Dinheiro::valorGuardado(l.valor("MV_VAL"));
    // Only the sign is judged at this point. An amount of zero goes on, and whether it is accepted
    // is left to verificaEntrada.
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
    // The fields of the settled document are filled only when the row names one. Otherwise they
    // stay as the entry is created, which is how the routines below tell a plain entry from a
    // settling one.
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
    // Two different outcomes: ok false is a failure of the check itself and goes back unchanged,
    // while bAceite false is a refusal by the entry's rules, whose messages are joined into a
    // single text for the import's own refusal.
    if (!v.ok)
        return v;
    if (!v.bAceite) {
        QStringList textos;
        for (const Prompt::Mensagem& m : v.mensagens)
            textos << m.texto;
        return recusa(textos.join(QLatin1Char(' ')));
    }
    QVariant chave;
    // The settled item found by the check is handed on in v.pago, so the write works on the same
    // item that was judged.
    if (Resultado r = ContasCorrentes::escreveEntrada(m_db, e, v.pago, m_ctx.bChavesGuid, &chave, m_proximoMovimento); !r)
        return r;
    seguinteMovimento(chave);
    // An older program left the month and the currency of an entry that settles nothing Null.
    return confere(l, chave, nome,
                   QString::fromUtf8("O movimento %1 no ficheiro não é o que o lançamento manual grava: %2. Nada foi "
                                     "importado."),
                   !liquidaAlgo(l));
}

// Gives the abbreviation of a type of the company, or an empty result when it has none of that
// code. A failure means only that the list could not be read.
ResultadoDe<std::optional<QString>> Importacao::tipoContaCorrente(qint64 codigo)
{
    if (!m_tiposContaCorrente) {
        const ResultadoDe<QList<ContasCorrentes::TipoContaCorrente>> tipos = ContasCorrentes::tiposContaCorrente(m_db);
        if (!tipos)
            return Resultado(tipos);
        // Created after the read has succeeded, so a failed read leaves no empty list behind that
        // would make every later code look unknown.
        m_tiposContaCorrente.emplace();
        for (const ContasCorrentes::TipoContaCorrente& t : *tipos)
            m_tiposContaCorrente->insert(t.iCodigo, t.sAbreviatura);
    }
    const auto it = m_tiposContaCorrente->constFind(codigo);
    return it == m_tiposContaCorrente->cend() ? std::optional<QString>() : std::optional<QString>(*it);
}

// Bills are saved in order of dependence: a bill whose rows settle another bill of the file needs
// that one in the company first. espera counts how many bills each still waits for, and seguintes
// holds, for each bill, those waiting for it.
Resultado Importacao::importaLetras()
{
    if (m_letras.empty())
        return {};
    // The bill window makes sure of the bill types before any bill is saved.
    if (Resultado r = Letras::garanteTiposLetra(m_db); !r)
        return r;
    // The call above may have added types, so a list read earlier is dropped and tipoContaCorrente
    // reads it again when next asked.
    m_tiposContaCorrente.reset();
    // A bill that settles a bill of the file waits for it.
    std::map<ChaveLetra, std::size_t> espera;
    std::map<ChaveLetra, std::vector<ChaveLetra>> seguintes;
    for (const ChaveLetra& k : m_ordemLetras) {
        // A set, because several rows of one bill may settle the same earlier bill and must count
        // once. If bill B settles bill A in two rows, espera[B] is 1; counting 2 would leave B
        // waiting for ever, since A appears once in the list of those it frees.
        std::set<ChaveLetra> anteriores;
        for (const LinhaFicheiro& l : m_letras.at(k)) {
            if (!liquidaAlgo(l))
                continue;
            const ChaveLetra liquidada =
                chaveLetra(Campos::codigoDeCampo(l.valor("MV_NCDL_AB")), l.valor("MV_NDOC_AB"), l.valor("MV_DATA_AB"), std::get<3>(k));
            // A row that names its own bill, or a bill the file does not hold, is not waited for.
            // Whether the settled item exists is then judged when the bill is saved.
            if (liquidada != k && m_letras.count(liquidada) && anteriores.insert(liquidada).second)
                seguintes[liquidada].push_back(k);
        }
        espera[k] = anteriores.size();
    }
    // Starts with the bills that wait for none, in the file's order. With B settling A, the queue
    // begins with A; once A is saved, B's count falls from 1 to 0 and it joins the end.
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

// linhas holds all the rows of one bill and must not be empty. Exactly one of them settles nothing
// and is the bill's own movement; the rest become its lines, in their order, and that order is
// what later pairs them with the keys written.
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
    // Kept per party type, so that a file with many bills reads each type once. A type that is not
    // found is kept as an empty text, which the test below refuses like any other that is neither
    // "C" nor "F".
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
    // Each settling row is checked and turned into a line at the same position. Nothing has been
    // written yet, so a refusal at a later row leaves no half-saved bill.
    for (const LinhaFicheiro* l : liquidacoes) {
        const double valor = Dinheiro::valorGuardado(l->valor("MV_VAL"));
        const QString tipoLinha = Campos::textoDeCampo(l->valor("MV_TIPO"));
        const qint64 ncdl = Campos::codigoDeCampo(l->valor("MV_NCDL_AB"));
        const QString liquidado = nomeItem(ncdl, Campos::textoDeCampo(l->valor("MV_NDOC_AB")));
        if (Dinheiro::emCentimos(valor) < 0)
            return recusaTroca(QString::fromUtf8("O movimento %1 liquida um valor negativo (%2) do documento %3. Nada foi "
                                                 "importado.")
                                   .arg(nomeMovimento(*l), Dinheiro::texto(valor), liquidado));
        // A bill of one kind may settle items of several party types, as long as they all belong
        // to that kind. The row's own party type is what is tested, since it may differ from the
        // bill's.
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
    // The save is given the context the bill window would give it, but with the file's day in
    // place of today's. Otherwise the bill's own row would carry the day of the import and differ
    // from the file's.
    Letras::ContextoLetra c;
    c.sKind = *kind;
    c.iCodUtil = m_ctx.iCodUtil;
    c.bChavesGuid = m_ctx.bChavesGuid;
    // The day the bill was saved, which its own row carries.
    c.dHoje = Campos::dataDeCampo(propria->valor("MV_DATA_AB"));

    QList<QVariant> chaves;
    const Letras::ResultadoLetra r = Letras::insereLetra(m_db, letra, c, m_proximoMovimento, &chaves);
    // A refusal by the bill's rules is worded again as the import's, with the movement's name; any
    // other failure goes back as it came in the next test.
    if (r.recusado())
        return recusaTroca(QString::fromUtf8("O movimento %1 é de uma letra que a sua gravação recusa: %2 Nada foi importado.")
                               .arg(nome, r.recusa->texto));
    if (!r)
        return r;
    // The last key written is the one that matters for numbering, since the bill's rows were
    // written one after another from m_proximoMovimento.
    seguinteMovimento(chaves.last());
    const QString recusa = QString::fromUtf8("O movimento %1 no ficheiro não é o que a gravação da letra faz: %2. Nada foi "
                                             "importado.");
    if (Resultado f = confere(*propria, chaves.first(), nome, recusa); !f)
        return f;
    // The first key belongs to the bill's own row and the others to its lines in order, hence the
    // shift by one. With three settling rows there are four keys, and the row at 0 is held against
    // the key at 1.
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
    // m_lancamentos holds what is known of the documents that came with the file. A row without an
    // identity goes straight to end(), so it is handled like one whose document was not found.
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

// Turns a movement's code into the identity of the document it speaks of. The result is empty for
// codes up to 1000 (1000 itself included), for codes too large and for types the company does not
// have; it is a failure only when the type could not be read.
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
    // Two refusals before anything is written: a document whose save makes no posting cannot have
    // one in the file, and a document has one posting only. noFicheiro is set as soon as the first
    // row is accepted for judging.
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
    // The header, party and type as already read are passed together or not at all, so the posting
    // routine never gets a mixture of given and missing parts.
    if (feito.cabecalho && feito.terceiro && feito.tipo) {
        op.cabecalho = feito.cabecalho;
        op.terceiro = feito.terceiro;
        op.tipo = feito.tipo;
    }
    // An invoice of integrated delivery notes (its lines name the notes they came from) is due by
    // its party's terms, as the integration makes it.
    if (const QDate vencimento = Campos::dataDeCampo(l.valor("MV_DTV")); feito.integrada && vencimento != feito.dVencimento) {
        // The file's due date is not simply believed: it is taken only if the party's own terms,
        // applied to the document's date, give that very day. If they give another, the header's
        // due date stays and confere reports the difference.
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
    // it is near a rate the company holds.
    const ResultadoDe<std::optional<qint64>> empresa = moedaEmpresa();
    if (!empresa)
        return empresa;
    // A party without a currency (empty or 0) is treated as needing no conversion. For example,
    // with the document in currency 1, the company in 1 and the party in 2, convertido is true and
    // naMoedaDaEmpresa false, so the amount is sought from the file by valorNoutraMoeda.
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
    // The entry now carries what was really written: key, party, cents and date. liquidacao
    // compares an immediate settlement with these, so they must come from the posting and not from
    // the file's row.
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
        // This only words the reason; the refusal itself comes from confere, which finds the
        // amounts different. In the third-currency case porque keeps what valorNoutraMoeda may
        // have put there.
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
        // Ten values in the order of kColunasLancamento, then six empty ones for the columns of
        // the settled document, which a document's posting does not have. Having them at hand
        // saves reading the row back.
        programa = QVariantList{id.sTipoTer, id.lCodTer, int(id.iCdl), id.sNumero, e.vData, e.iMes, e.iLado, e.dblValor,
                                e.iMoeda, e.vVencimento, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    }
    // porque becomes part of the text that confere fills later, so its own markers must have been
    // replaced by now; one left in it would be filled with the document's name.
    return confere(l, feito.chave, nomeDoc,
                   QString::fromUtf8("O lançamento do documento %1 no ficheiro não é o que a gravação do documento faz: "
                                     "%2.")
                       + porque + QString::fromUtf8(" Nada foi importado."),
                   false, programa);
}

// Looks for a reason to accept the file's amount, from the strictest to the loosest: equal to the
// total at a recorded rate, near it within a margin, or at another rate that is noted as missing.
// An empty result leaves the posting to the save's own conversion, with porque telling why.
std::optional<double> Importacao::valorNoutraMoeda(const LinhaFicheiro& l, const LancamentoFeito& feito, qint64 moedaTer,
                                                   QString& porque)
{
    if (!feito.cabecalho || !feito.terceiro)
        return std::nullopt;
    const double valor = Dinheiro::valorGuardado(l.valor("MV_VAL"));
    const ContasCorrentes::CabecalhoLancamento& c = *feito.cabecalho;
    const int casas = feito.terceiro->vCasas.isNull() ? 0 : feito.terceiro->vCasas.toInt();
    // The smallest step of the party's currency: with 2 decimals it is 0.01, with none (also when
    // the number of decimals is Null) it is 1.
    const double unidade = std::pow(10.0, -casas);
    // The rates of the party's currency the company recorded for the document's date (the rate
    // table's first, as the save's reads have it).
    std::vector<double> cambios{Dinheiro::cambio(feito.terceiro->vCambio).value_or(1)};
    for (const double x : cambiosNaData(moedaTer, feito.dDataDocumento))
        if (std::find(cambios.cbegin(), cambios.cend(), x) == cambios.cend())
            cambios.push_back(x);
    // The total's amount at a rate of one. Dividing the file's amount by it gives the rate the
    // file must have used: 250 against 200 makes 1.25.
    const double porUnidade =
        std::fabs(*Dinheiro::converteValor(c.dblTotal, c.dblCambio, Dinheiro::SemCambio::ContaUm, 1.0));
    const auto convertido = [&](double cambio) {
        return ContasCorrentes::valorNaMoedaTerceiro(c.dblTotal, c.iMoeda, c.dblCambio, int(moedaTer), cambio, casas);
    };
    // Of the total's sign, as the save writes it.
    const bool sinal = (valor > 0) == (c.dblTotal > 0) && (valor < 0) == (c.dblTotal < 0);
    // All rates are tried for an exact match before any is tried with the margin, so a near rate
    // cannot win over the right one. The sign must agree in every case, and an amount of zero goes
    // only with a total of zero.
    for (const double cambio : cambios)
        if (sinal && Dinheiro::emCentimos(convertido(cambio)) == Dinheiro::emCentimos(valor))
            return valor;
    // Within kMargemPercentagem of the converted total and a unit, either way, in the currency's
    // own decimals.
    for (const double cambio : cambios) {
        const double esperado = std::fabs(convertido(cambio));
        const double desvio = std::fabs(Dinheiro::diferenca(std::fabs(valor), esperado, casas));
        const double margem = Dinheiro::soma({esperado * kMargemPercentagem / 100.0, unidade}, casas);
        // Deviation and margin are both turned into whole units before they are compared, so 0.03
        // counts as 3 with 2 decimals. Compared as they are, binary fractions could tip a
        // deviation that lies exactly on the margin. What is returned is the file's amount, not
        // the converted one.
        if (sinal && std::llround(desvio / unidade) <= std::llround(margem / unidade))
            return valor;
    }
    // The total at another rate: told with the others the file needs, the amount taken meanwhile
    // so that what the file builds on it is judged too.
    const double doFicheiro = porUnidade > 0 && std::isfinite(valor) ? std::fabs(valor) / porUnidade : 0;
    if (doFicheiro > 0 && sinal) {
        // The rate is cut to four significant digits before it is noted: 1.23456 becomes 1.235.
        // The amount was itself rounded to the currency's decimals, so further digits would not be
        // reliable.
        cambioEmFalta(moedaTer, feito.dDataDocumento, QString::number(doFicheiro, 'g', 4).toDouble(), feito.nomeDoc,
                      QStringLiteral("%1 %2").arg(feito.sTipoTer).arg(feito.lCodTer), c.dblTotal);
        return valor;
    }
    // Reached when the signs disagree, when the amount is zero against a total that is not, or
    // when no rate can be worked out. The rates that were tried are listed in the reason.
    QStringList conhecidos;
    for (const double x : cambios)
        conhecidos << Dinheiro::textoGeral(x);
    porque = QString::fromUtf8(" O terceiro %1 %2 tem a conta corrente na moeda %3: o valor do ficheiro não é o total do "
                               "documento (%4) a câmbio nenhum dessa moeda (a empresa tem para a data do documento o câmbio "
                               "%5).")
                  .arg(feito.sTipoTer)
                  .arg(feito.lCodTer)
                  .arg(moedaTer)
                  .arg(Dinheiro::texto(c.dblTotal), conhecidos.join(QStringLiteral(" e ")));
    return std::nullopt;
}

// The last step for each movement written here. recusa must still have its two markers, the first
// for the name and the second for the differences. programa spares the read when the caller knows
// what was written; without it the row is read by its key. Only a row without differences goes on
// to receive the file's own columns.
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
    // Built once from the table of columns, so the values come back in its order and can be read
    // by index below.
    static const QString sql = [] {
        QStringList colunas;
        for (const ColunaLancamento& c : kColunasLancamento)
            colunas << QString::fromLatin1(c.coluna);
        return QStringLiteral("SELECT %1 FROM vrelmov WHERE MV_NR = ?").arg(colunas.join(QStringLiteral(", ")));
    }();
    QSqlQuery& q = m_leMovimento;
    // The key is that of a row the program has just written, so finding no row is treated as a
    // failure and not as a difference.
    if (!ModBD::correRepetida(q, sql, {chave}, m_preparadaMovimento) || !q.next())
        return ModBD::falhaDe(q, m_db);
    QVariantList programa;
    for (int i = 0; i < int(std::size(kColunasLancamento)); ++i)
        programa << q.value(i);
    q.finish();
    return diferencas(l, programa, antigas);
}

// Compares by meaning and not by stored form, and collects all the differences instead of stopping
// at the first, so that one refusal tells everything. programa needs a value for each entry of
// kColunasLancamento.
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
    // Starts at 2 because type and code of the party were compared above as a single text; a wrong
    // party is thus reported once and not twice.
    for (int i = 2; i < int(std::size(kColunasLancamento)); ++i) {
        const ColunaLancamento& c = kColunasLancamento[i];
        const QVariant ficheiro = l.valor(c.coluna);
        const QVariant& valorPrograma = programa.at(i);
        // The allowance holds only where the file has Null in the month or the currency. If the
        // file gives a month, it must agree even with antigas set.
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
            // Both amounts are brought to whole cents first, so two stored values that differ only
            // in their binary fraction count as equal.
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

// Completes the program's row with what only the file knows. It runs after the comparison, so the
// columns compared are never overwritten, and an empty value in the file leaves the row's own
// content alone.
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
        // The name in its quoted form comes from the row's table, through the column id at the
        // same position as the value. Names and values are added in pairs, so the markers of the
        // statement keep the order of valores.
        sets << l.tabela->citadas.at(l.ids[std::size_t(i)]) + QStringLiteral(" = ?");
        valores << v;
    }
    // Without this, a row with nothing of its own would produce an UPDATE with an empty SET, which
    // is not valid SQL.
    if (sets.isEmpty())
        return {};
    // The key goes last because its marker, in the WHERE, comes after those of the SET.
    valores << chave;
    QSqlQuery& q = m_copiaProprias;
    if (!ModBD::correRepetida(q, QStringLiteral("UPDATE vrelmov SET %1 WHERE MV_NR = ?").arg(sets.join(QStringLiteral(", "))),
                              valores, m_preparadaCopia))
        return ModBD::falhaDe(q, m_db);
    return {};
}

} // namespace ExportacaoDados::Interno
