/*
 * Builds five current-account reports: a statement of movements, pending items, a trial balance,
 * an ageing of amounts due and a journal. For each, a consulta function writes the SQL, a
 * definicao function lays out the sections, and a relatorio function checks the filter, reads the
 * currencies and joins the two through a FonteContas. The engine then drives that source from
 * inicia to termina, and a filler turns each row's values, read by position, into named fields.
 * The column order of a statement, the indexes in its filler and the field names in its layout
 * must therefore change together.
 */
#include "data/listagens/RelatoriosContas.h"

#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Esquema.h"
#include "data/ConsultaLayout.h"
#include "data/ResultadoBD.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/regras/ItensAbertosSql.h"
#include "data/regras/ValorItem.h"
#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/Formato.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

// ---- Shared pieces -------------------------------------------------------------------------

QString dataCurtaContas(const QDate& d)
{
    // An invalid date gives an empty text, so the period lines built from it rely on the relatorio
    // functions having checked the dates they need.
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

QDate dataDeContas(const QVariant& v)
{
    return Campos::dataDeCampo(v);
}

// The rows of one statement read by position: the report reckons its figures from the row's
// values and hands the engine only the fields its sections show (or break and sum on), so
// that a row costs little beyond its reading. The filler answers false to leave a row out (it
// counts nowhere then).
class FonteContas : public Definicao {
public:
    using Preenche = std::function<bool(const QVariantList&, Linha&)>;

    // Nothing is read here: the statement waits, with its parameters, until inicia() opens it. The
    // connection must therefore still be open when the report runs, not just when it is prepared.
    FonteContas(QSqlDatabase db, Listagens::Consulta consulta, Preenche preenche)
        : m_executor(db), m_consulta(std::move(consulta)), m_preenche(std::move(preenche))
    {
    }

    // Called by formata() for each section about to be laid out, to change its controls or hide
    // it. It may stay empty, as in the journal, and the sections then keep what the definition
    // gave them.
    std::function<void(Execucao&, Seccao&)> aoFormatar;

    void inicia(Execucao& ex) override
    {
        // Drops a row read ahead in an earlier run, which would otherwise come out as the first
        // row of this one.
        m_temSeguinte = false;
        QString motivo;
        // The statement is checked before anything is opened, and one that is not read-only never
        // reaches the database. The reason travels in ErroRelatorio, as does a failure to open.
        if (!sqlSomenteLeitura(m_consulta.sql, &motivo))
            throw ErroRelatorio(motivo);
        // Closing first lets the same source be started again. The interruption is handed over
        // before abre() so that it is already in place while the statement executes.
        m_executor.fecha();
        m_executor.defineInterrupcao(ex.interrupcao());
        m_executor.defineInstrucaoDoPrograma(true);
        if (!m_executor.abre(m_consulta.sql, m_consulta.parametros, &motivo))
            throw ErroRelatorio(motivo);
    }

    // The amount of a movement in the report's currency, converted and rounded on its own: the
    // one order of conversion of every account report (a party's balance is the sum of its
    // movements so converted, as the trial balance and the pending items add them).
    struct Valor {
        // The -1 means that no amount was declared. Once converte is set this must be a real
        // index, since buscaLinha() writes the converted sum there and mesmoGrupo() leaves that
        // column out of its comparison.
        int coluna = -1;                                    // the amount's position in the row
        // Receives the whole row, not just the amount, because the currency to convert from is in
        // another column. When grouping it is called on the row read ahead too, so it must depend
        // on nothing but the row it is given.
        std::function<double(const QVariantList&)> converte;
        // The decimal places at which grouped amounts are added. The reports that set a Valor pass
        // the places of their target currency.
        int casas = 2;
        // Rows that agree in every other column (a document's movements, in the summary forms,
        // read one by one in an order that keeps them together) make one row, whose amount is
        // the sum of theirs, each converted first.
        bool agrupa = false;
    };
    // From then on the filler gets each row's amount converted (and summed, when grouping).
    void defineValor(Valor v) { m_valor = std::move(v); }

    // Grouping works by reading one row too far. With rows A 10, A 5 and B 7, the first call
    // starts from A 10, adds A 5 to make 15, then meets B 7, keeps it aside and delivers A with
    // 15. The next call starts from the B row that was kept. Only neighbouring rows are compared,
    // so equal rows that the statement leaves apart would come out as separate lines.
    Busca buscaLinha(Execucao&, Linha& linha) override
    {
        // Goes round again when the filler turns a row down, so the engine is handed only accepted
        // rows and Fim means that the statement has ended.
        for (;;) {
            if (!le())
                return Busca::Fim;
            if (m_valor.converte) {
                // Each row is converted before it is added. If 1.00 converts to 0.33, three such
                // rows make 0.99, whereas converting their total of 3.00 could make 1.00 and
                // disagree with the other reports.
                double soma = m_valor.converte(m_valores);
                if (m_valor.agrupa) {
                    while (leSeguinte()) {
                        if (!mesmoGrupo(m_valores, m_seguinte)) {
                            // This row belongs to the next group. Without the flag le() would read
                            // past it and its amount would be lost.
                            m_temSeguinte = true;
                            break;
                        }
                        soma = Dinheiro::soma({soma, m_valor.converte(m_seguinte)}, m_valor.casas);
                    }
                }
                // The sum replaces the amount in place, so the filler finds it at the same index
                // whether or not rows were grouped, and must not convert it again.
                m_valores[m_valor.coluna] = soma;
            }
            if (m_preenche(m_valores, linha))
                return Busca::Linha;
        }
    }

    void formata(Execucao& ex, Seccao& s) override
    {
        // An empty std::function throws when called, hence the test.
        if (aoFormatar)
            aoFormatar(ex, s);
    }

    void termina(Execucao&) override { m_executor.fecha(); }

private:
    // The next row into m_valores: the one read ahead when there is one.
    bool le()
    {
        // The flag is lowered as soon as the row is taken. m_seguinte has been moved from by then
        // and holds nothing usable until leSeguinte() fills it again.
        if (m_temSeguinte) {
            m_valores = std::move(m_seguinte);
            m_temSeguinte = false;
            return true;
        }
        return proxima(m_valores);
    }
    bool leSeguinte() { return proxima(m_seguinte); }
    bool proxima(QVariantList& v)
    {
        QString erro;
        // A false answer means either the end of the rows or a failure, and only the text in erro
        // tells them apart. Treating both as the end would print a shortened report as if it were
        // complete.
        if (m_executor.proxima(v, &erro))
            return true;
        if (!erro.isEmpty())
            throw ErroRelatorio(erro);
        return false;
    }
    bool mesmoGrupo(const QVariantList& a, const QVariantList& b) const
    {
        if (a.size() != b.size())
            return false;
        // A null agrees only with another null: a null document number and an empty one are two
        // groups. The amount's column is skipped, as it is the one allowed to differ.
        for (int i = 0; i < a.size(); ++i)
            if (i != m_valor.coluna && (a[i].isNull() != b[i].isNull() || (!a[i].isNull() && a[i] != b[i])))
                return false;
        return true;
    }

    ModBD::ConsultaLayout m_executor;
    Listagens::Consulta m_consulta;
    Preenche m_preenche;
    QVariantList m_valores;
    // Meaningful between calls only while m_temSeguinte is true. It also serves as the scratch row
    // while a group is being added up.
    QVariantList m_seguinte;
    bool m_temSeguinte = false;
    Valor m_valor;
};

// The key's group ("País:", "Zona:", "Vendedor:" and the name), for the keys that have one.
void grupoChave(Relatorio& r, ChaveContas chave, double largura)
{
    // Keys without a group column add no group at all, so callers that want a total on Group1 must
    // first ask the report whether it exists.
    const QString coluna = colunaGrupo(chave);
    if (coluna.isEmpty())
        return;
    // The column comes qualified by its table, as in "vrelmov.MV_CDL", while rows are filled under
    // the bare name "MV_CDL". The part after the dot is both the break field and the printed
    // field, and the fillers cut it in the same way.
    const QString nome = coluna.section(QLatin1Char('.'), 1);
    // Each definition adds this group ahead of Group2, so that the key's group encloses the groups
    // of its parties.
    Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), nome);
    g.cabecalho.altura = 285;
    g.cabecalho.manterJunto = true;
    Controlo& l = g.cabecalho.adiciona(texto(QStringLiteral("LTipo"), 0, 0, 990, 285, legendaGrupo(chave)));
    l.negrito = true;
    Controlo& c = g.cabecalho.adiciona(campo(QStringLiteral("FTipo"), 990, 0, largura - 990, 285, nome));
    c.negrito = true;
    // No total by default. The trial balance and the journal look the group up afterwards and give
    // this footer a height and sums.
    g.rodape.altura = 0;
}

void rodapePaginaContas(Relatorio& r, double largura)
{
    // The footer is taller than its one line, which leaves a blank strip between the last printed
    // row and the page number.
    r.rodapePagina.altura = 630;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("Field17"), 0, 270, largura, 285, QStringLiteral("%1 de %2")))
        .alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
}

// The texts are UTF-8 because they carry accents, while control names are plain ASCII. The
// returned reference lets a caller adjust a single caption, as the journal does to shrink "Tipo"
// to size 7.
Controlo& legendaColuna(Seccao& s, const char* nome, double x, double y, double w, const char* t, bool direita = false)
{
    Controlo& c = s.adiciona(texto(QString::fromLatin1(nome), x, y, w, 255, QString::fromUtf8(t)));
    c.negrito = true;
    c.tamanho = 8;
    if (direita)
        c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// ---- The statement -------------------------------------------------------------------------

const QString kFormatoSaldo = QStringLiteral("### ### ##0.00");

// Both sums start at 0, so a party absent from a hash of these reads as having had no movements.
struct SomasLado {
    double debito = 0;
    double credito = 0;
};

// Every party's sums of debits and credits of the movements dated before a day (the period's
// first day for the opening balance, the day after its last for the year totals), in the
// report's currency: each movement converted and rounded on its own, then added, as the
// statement's lines are. Movements of one party, side and amount are read once with their
// count (each converts alike).
ResultadoDe<QHash<qint32, SomasLado>> somasAntes(QSqlDatabase db, const FiltroContas& f, const QDate& antesDe,
                                                 const std::function<double(double, const QVariant&)>& converte)
{
    QVariantMap p;
    // Only the columns that affect the conversion or the side are grouped on, with the count last.
    // Ten movements of the same party, side and amount come back as one row, and the
    // multiplication below stands for ten additions.
    const QString sql = QStringLiteral("SELECT vrelmov.MV_COD, vrelmov.MV_TRG, vrelmov.MV_VAL, vrelter.CODMOEDATER, COUNT(*)")
                        + juncoesMovimentos() + QStringLiteral(" WHERE vrelmov.MV_DATA < :antesDe")
                        + condicaoMovimentos(f, p)
                        + QStringLiteral(" GROUP BY vrelmov.MV_COD, vrelmov.MV_TRG, vrelmov.MV_VAL, vrelter.CODMOEDATER");
    p.insert(QStringLiteral("antesDe"), antesDe);
    ModBD::ConsultaLayout l(db);
    l.defineInstrucaoDoPrograma(true);
    QString erro;
    if (!l.abre(sql, p, &erro))
        return Resultado::falha(erro);
    QHash<qint32, SomasLado> r;
    QVariantList v;
    // The loop ends both at the last row and on a failure, which is why erro is looked at once
    // more after it. Sums cut short by an error must not be returned as if they were whole.
    while (l.proxima(v, &erro)) {
        SomasLado& s = r[qint32(Campos::codigoDeCampo(v.value(0)))];
        // The count multiplies the amount already converted and rounded, never the raw one. Three
        // movements that each convert to 0.33 give 0.99, just as three separate statement lines
        // would add up.
        const double soma = double(Campos::codigoDeCampo(v.value(4))) * converte(Campos::valorNumerico(v.value(2)), v.value(3));
        if (!Regras::ladoCredito(v.value(1)))
            s.debito += soma;
        else
            s.credito += soma;
    }
    l.fecha();
    if (!erro.isEmpty())
        return Resultado::falha(erro);
    return r;
}

// Shared by the row filler, the amount converter and the format callback through one shared_ptr,
// because all three outlive relatorioExtracto(). The filler moves it forward row by row, while the
// callback reads it when sections are laid out, which for a footer is one row later.
struct EstadoExtracto {
    MoedasContas moedas;
    MoedaConta alvo;
    bool comAlvo = false;
    // Opening sums by party code, from movements dated before the period. It may hold parties with
    // no movement in the period; these print nothing, since the report is driven by the period's
    // rows.
    QHash<qint32, SomasLado> abertura;
    // Sums by party code up to the end of the period, shown in the footer on the "Total Ano" line.
    QHash<qint32, SomasLado> ano;
    // The party of the last row filled. It is empty before the first row, and an empty optional
    // differs from every code, so the first row opens a party even when its code is 0.
    std::optional<qint32> anterior;
    MoedaConta conta;          // the currency of the party being read
    MoedaConta contaFechada;   // that of the party before it
    // Running balance of the current party, debits less credits. It is set from the opening sums
    // when the party changes and carried from row to row in between.
    double saldo = 0;

    // The currency a party's amounts print in, and the conversion of one amount.
    bool converte(const MoedaConta& conta) const { return comAlvo && alvo.codigo != conta.codigo; }
    double valor(double a, const MoedaConta& conta) const
    {
        // Both branches give an amount for the report's own currency setting: without a conversion
        // the amount still goes through rounding, so it can be compared and added like a converted
        // one.
        return converte(conta) ? converteConta(a, conta, alvo) : ModMain::ArredondaValor(a, alvo.casas);
    }
};

// The column captions sit in the party's heading, not in the page header, so they are printed
// again for each party. The names starting with X are no database columns: the filler in
// relatorioExtracto() computes them under exactly these names.
void definicaoExtracto(Relatorio& r, const FiltroExtracto& f)
{
    const double largura = Listagens::kLarguraRetrato;
    Listagens::definePagina(r, false);
    Listagens::cabecalhoPadrao(
        r,
        Listagens::Cabecalho{QStringLiteral("Extracto de movimentos"),
                             f.sintetico ? QStringLiteral("(Sintético)") : QStringLiteral("(Detalhado)"),
                             f.contas.empresa,
                             QStringLiteral("Extracto de ") + dataCurtaContas(f.de) + QStringLiteral(" a ")
                                 + dataCurtaContas(f.ate),
                             f.contas.hoje, 0, 12},
        largura);
    grupoChave(r, f.contas.chave, largura);

    Grupo& g = r.adicionaGrupo(QStringLiteral("Group2"), QStringLiteral("MV_COD"));
    Seccao& h = g.cabecalho;
    h.altura = 645;
    h.manterJunto = true;
    legendaColuna(h, "Label2", 0, 30, 720, "Código:");
    h.adiciona(campo(QStringLiteral("FCod"), 810, 30, 990, 255, QStringLiteral("MV_COD")));
    legendaColuna(h, "Label3", 1830, 30, 600, "Nome:");
    h.adiciona(campo(QStringLiteral("FNome"), 2430, 30, 4700, 255, QStringLiteral("NOMETER")));
    legendaColuna(h, "Label4", 7200, 30, 1440, "Saldo anterior:");
    // XANT exists only on a party's first row, which is the row the heading is formatted with. The
    // side letter is added at format time from the sign of the value.
    h.adiciona(campo(QStringLiteral("FAnt"), 8640, 30, largura - 8640, 255, QStringLiteral("XANT"), kFormatoSaldo))
        .alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    legendaColuna(h, "Label5", 0, 360, 1080, "Data");
    legendaColuna(h, "Label6", 1080, 360, 495, "Doc");
    legendaColuna(h, "Label7", 1575, 360, 1305, "Número");
    legendaColuna(h, "Label8", 2880, 360, 1080, "Número Int");
    legendaColuna(h, "Label9", 3960, 360, 1800, "Doc pago");
    legendaColuna(h, "Label10", 5760, 360, 1710, "Débito", true);
    legendaColuna(h, "Label11", 7470, 360, 1710, "Crédito", true);
    legendaColuna(h, "Label12", 9180, 360, largura - 9180, "Saldo", true);
    h.adiciona(linhaHorizontal(QStringLiteral("Line1"), 0, 630, largura));

    Seccao& d = r.detalhe;
    d.altura = 285;
    d.adiciona(campo(QStringLiteral("FData"), 0, 0, 1080, 285, QStringLiteral("MV_DATA"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("Field4"), 1080, 0, 495, 285, QStringLiteral("DESCR_ABRV")));
    d.adiciona(campo(QStringLiteral("Field5"), 1575, 0, 1305, 285, QStringLiteral("MV_DO")));
    d.adiciona(campo(QStringLiteral("Field6"), 2880, 0, 1080, 285, QStringLiteral("MV_DI")));
    d.adiciona(campo(QStringLiteral("Field7"), 3960, 0, 450, 285, QStringLiteral("DESCR_ABRV2")));
    d.adiciona(campo(QStringLiteral("Field19"), 4410, 0, 1350, 285, QStringLiteral("MV_NDOC_AB")));
    // Debit and credit are two fields of which the filler sets one to 0, so that each column can
    // be summed on its own in the footer.
    d.adiciona(campo(QStringLiteral("Field8"), 5760, 0, 1710, 285, QStringLiteral("MV_VAL1"), QStringLiteral("#,##0.00")));
    d.adiciona(campo(QStringLiteral("Field9"), 7470, 0, 1710, 285, QStringLiteral("MV_VAL2"), QStringLiteral("#,##0.00")));
    d.adiciona(campo(QStringLiteral("FSaldoD"), 9180, 0, largura - 9180, 285, QStringLiteral("XSALDO"), kFormatoSaldo))
        .alinhamento = Qt::AlignRight | Qt::AlignVCenter;

    Seccao& rp = g.rodape;
    rp.altura = 780;
    rp.adiciona(linhaHorizontal(QStringLiteral("Line2"), 4140, 30, largura - 4140));
    legendaColuna(rp, "Label13", 4140, 90, 1620, "Total Extracto:");
    rp.adiciona(soma(QStringLiteral("FDeb"), 5760, 90, 1710, 285, QStringLiteral("MV_VAL1"), AmbitoResumo::Grupo));
    rp.adiciona(soma(QStringLiteral("FCre"), 7470, 90, 1710, 285, QStringLiteral("MV_VAL2"), AmbitoResumo::Grupo));
    // Sums each row's debit less credit, that is, the period's own movement. The opening balance
    // is not part of it, so it normally differs from the last XSALDO printed above.
    rp.adiciona(soma(QStringLiteral("FSaldo"), 9180, 90, largura - 9180, 285, QStringLiteral("XPERIODO"), AmbitoResumo::Grupo));
    legendaColuna(rp, "Label14", 4140, 420, 1620, "Total Ano:");
    // These three controls have no field behind them. The format callback gives them their values
    // by name just before the footer prints, so the names here and there must agree.
    rp.adiciona(campo(QStringLiteral("FDAno"), 5760, 420, 1710, 285, QString(), QStringLiteral("#,##0.00")));
    rp.adiciona(campo(QStringLiteral("FCAno"), 7470, 420, 1710, 285, QString(), QStringLiteral("#,##0.00")));
    rp.adiciona(campo(QStringLiteral("FSAno"), 9180, 420, largura - 9180, 285, QString(), QStringLiteral("#,##0.00")));
    rodapePaginaContas(r, largura);
}

} // namespace

// The side is taken from the sign, and 0 counts as a debit balance. Trimming removes the blanks
// that the spaced pattern can leave in front of a short number.
QString textoSaldo(double saldo)
{
    return Relatorios::formataNumero(saldo, kFormatoSaldo).trimmed()
           + (saldo < 0 ? QStringLiteral(" C") : QStringLiteral(" D"));
}

// The selected columns have fixed positions: eight of them, then the group name if there is one,
// then the amount and, in the detailed form, the settled document's type and number. The filler
// and the converter in relatorioExtracto() index into exactly this order.
Listagens::Consulta consultaExtracto(const FiltroExtracto& f)
{
    Listagens::Consulta c;
    // Only what the report shows or reckons with: the key's group name where it has one.
    QString colunas = QStringLiteral("vrelmov.MV_COD, vrelter.NOMETER, vrelter.CODMOEDATER, vrelmov.MV_DATA, d.DESCR_ABRV,"
                                     " vrelmov.MV_DO, vrelmov.MV_DI, vrelmov.MV_TRG");
    // The group name goes in before the amount, which moves the amount from position 8 to 9.
    if (const QString g = colunaGrupo(f.contas.chave); !g.isEmpty())
        colunas += QStringLiteral(", ") + g;
    // The summary reads every movement too: the report converts each on its own and adds a
    // document's movements (the rows equal in every column but the amount) itself.
    c.sql = QStringLiteral("SELECT ") + colunas
            + (f.sintetico ? QStringLiteral(", vrelmov.MV_VAL")
                           : QStringLiteral(", vrelmov.MV_VAL, d2.DESCR_ABRV AS DESCR_ABRV2, vrelmov.MV_NDOC_AB"))
            + juncoesMovimentos() + QStringLiteral(" LEFT JOIN vreldoccco d ON vrelmov.MV_CDL = d.DESCR_COD")
            + (f.sintetico ? QString() : QStringLiteral(" LEFT JOIN vreldoccco d2 ON vrelmov.MV_NCDL_AB = d2.DESCR_COD"))
            + QStringLiteral(" WHERE vrelmov.MV_DATA >= :de AND vrelmov.MV_DATA < :ateSeguinte")
            + condicaoMovimentos(f.contas, c.parametros);
    c.parametros.insert(QStringLiteral("de"), f.de);
    // The end is the day after the last, compared with "less than". For a period ending on 31
    // March the limit is 1 April, so a movement on the 31st counts whatever time of day its date
    // carries.
    c.parametros.insert(QStringLiteral("ateSeguinte"), f.ate.addDays(1));
    // Movements of one party on one day keep the order in which they were entered (their
    // creation order, never the key's); in the summary a document's movements come together.
    c.sql += QStringLiteral(" ORDER BY ") + ordemTerceiros(f.contas.chave) + QStringLiteral(", vrelmov.MV_DATA");
    // The detailed form follows the order of entry within a day. The summary cannot, since entry
    // order would scatter a document's movements. It sorts by document number and then by every
    // selected column except the amount, which makes the rows that mesmoGrupo() finds equal come
    // one after another. A column added to the summary's SELECT outside colunas would break that.
    if (!f.sintetico)
        c.sql += QStringLiteral(", vrelmov.") + QLatin1String(Esquema::kOrdemMovimento);
    else
        c.sql += QStringLiteral(", vrelmov.MV_DO, ") + colunas;
    return c;
}

ResultadoDe<PreparacaoRelatorio> relatorioExtracto(QSqlDatabase db, const FiltroExtracto& f)
{
    if (!f.de.isValid() || !f.ate.isValid())
        return Resultado::falha(QStringLiteral("Indique as datas do extracto."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    // Held by shared_ptr because the lambdas below keep using it after this function has returned,
    // while the engine is reading rows.
    auto e = std::make_shared<EstadoExtracto>();
    {
        auto m = MoedasContas::le(db, f.contas.moedaActiva);
        if (!m)
            return Resultado(m);
        e->moedas = std::move(*m);
    }
    // A currency code of 0 means that none was chosen. Each party then prints in its own currency:
    // converte() answers false, and alvo only supplies the rounding places.
    e->comAlvo = f.contas.moeda != 0;
    if (e->comAlvo) {
        e->alvo = e->moedas.alvo(f.contas.moeda);
    } else {
        e->alvo = MoedaConta{0, QString(), 1, 2};
    }
    // Used for both calls of somasAntes(), so the opening balance and the closing totals are
    // converted exactly like the lines between them.
    const auto converte = [e](double valor, const QVariant& moeda) { return e->valor(valor, e->moedas.daConta(moeda)); };
    // For a period from 1 to 31 March this adds what is dated before 1 March, and the second call
    // below what is dated before 1 April. Together with the rows read between the two dates they
    // cover every day once.
    auto abertura = somasAntes(db, f.contas, f.de, converte);
    if (!abertura)
        return Resultado(abertura);
    e->abertura = std::move(*abertura);
    auto ano = somasAntes(db, f.contas, f.ate.addDays(1), converte);
    if (!ano)
        return Resultado(ano);
    e->ano = std::move(*ano);

    Relatorio r = novoRelatorio(QStringLiteral("Extracto de movimentos"));
    definicaoExtracto(r, f);
    // The row by position: MV_COD, NOMETER, CODMOEDATER, MV_DATA, DESCR_ABRV, MV_DO, MV_DI, MV_TRG,
    // the key's group name (when it has one), MV_VAL and, by movement, DESCR_ABRV2 and MV_NDOC_AB.
    const QString grupo = colunaGrupo(f.contas.chave).section(QLatin1Char('.'), 1);
    // MV_TRG is at position 7. The amount follows at 8, or at 9 when the group name takes position
    // 8.
    const int iValor = grupo.isEmpty() ? 8 : 9;
    const bool sintetico = f.sintetico;
    const auto preenche = [e, grupo, iValor, sintetico](const QVariantList& v, Linha& l) {
        const qint32 cod = qint32(Campos::codigoDeCampo(v[0]));
        const MoedaConta& conta = e->moedas.daConta(v[2]);
        const double valor = Campos::valorNumerico(v[iValor]);   // converted by the source
        const bool debito = !Regras::ladoCredito(v[7]);
        const double v1 = debito ? valor : 0.0;
        const double v2 = debito ? 0.0 : valor;
        // Names and positions are paired by index. Position 2, the currency, is left out because
        // it is used here but never printed, and position 1, the name, is set further down on a
        // party's first row alone.
        static const QString nomes[] = {QStringLiteral("MV_COD"), QStringLiteral("MV_DATA"), QStringLiteral("DESCR_ABRV"),
                                        QStringLiteral("MV_DO"), QStringLiteral("MV_DI")};
        static const int indices[] = {0, 3, 4, 5, 6};
        for (int i = 0; i < 5; ++i)
            l.define(nomes[i], v[indices[i]]);
        if (!grupo.isEmpty())
            l.define(grupo, v[8]);
        // The summary statement does not select these two columns, so reading them there would run
        // past the end of the row.
        if (!sintetico) {
            l.define(QStringLiteral("DESCR_ABRV2"), v[iValor + 1]);
            l.define(QStringLiteral("MV_NDOC_AB"), v[iValor + 2]);
        }
        l.define(QStringLiteral("MV_VAL1"), v1);
        l.define(QStringLiteral("MV_VAL2"), v2);
        // Debits count up and credits down. Each side is rounded first, so that the running
        // balance is built from the same figures that the columns print.
        const double periodo = ModMain::ArredondaValor(v1, e->alvo.casas) - ModMain::ArredondaValor(v2, e->alvo.casas);
        l.define(QStringLiteral("XPERIODO"), periodo);
        // Runs once for each party, provided the statement keeps a party's rows together. With an
        // opening of 100, a debit of 50 and a credit of 30, XANT is 100 and XSALDO goes 150, then
        // 120, while XPERIODO adds up to 20.
        if (e->anterior != cod) {
            e->anterior = cod;
            // The party's heading formats on its first row; its footer, once the next party's
            // first row is read, with the currency kept here.
            l.define(QStringLiteral("NOMETER"), v[1]);
            // The order matters: the outgoing party's currency is saved before being replaced,
            // because that party's footer has not been formatted yet.
            e->contaFechada = e->conta;
            e->conta = conta;
            // A party with no earlier movements is missing from the hash and gets zeros, so its
            // statement opens at 0.
            const SomasLado s = e->abertura.value(cod);
            e->saldo = ModMain::ArredondaValor(s.debito - s.credito, e->alvo.casas);
            l.define(QStringLiteral("XANT"), e->saldo);
        }
        e->saldo += periodo;
        l.define(QStringLiteral("XSALDO"), e->saldo);
        return true;
    };
    const auto aoFormatar = [e](Execucao& ex, Seccao& s) {
        // A balance prints with its side: " C" below 0, " D" otherwise.
        if (s.nome == QLatin1String("Detail") || s.nome == QLatin1String("GroupHeader2")) {
            // The text is a template in which %1 is the formatted number. It is set for every
            // section laid out, since the same control serves all rows and would otherwise keep
            // the letter of the row before.
            Controlo* c = s.controlo(s.nome == QLatin1String("Detail") ? QStringLiteral("FSaldoD") : QStringLiteral("FAnt"));
            const double saldo = ex.linha().valor(c->campo).toDouble();
            c->texto = saldo < 0 ? QStringLiteral("%1 C") : QStringLiteral("%1 D");
            return;
        }
        if (s.nome != QLatin1String("GroupFooter2"))
            return;
        // The footer formats once the next party's row is fetched: its own are the last row laid out.
        const Linha& l = ex.linhaAnterior();
        const qint32 cod = qint32(Campos::codigoDeCampo(l.valor(QStringLiteral("MV_COD"))));
        // Normally the next party's row has already been filled, so the footer's code differs from
        // e->anterior and contaFechada applies. After the very last row nothing follows, the code
        // still matches, and conta is the right one.
        const MoedaConta& conta = cod == e->anterior ? e->conta : e->contaFechada;
        const SomasLado a = e->ano.value(cod);
        const double deb = ModMain::ArredondaValor(a.debito, e->alvo.casas);
        const double cre = ModMain::ArredondaValor(a.credito, e->alvo.casas);
        // Shows the target currency's name only where amounts were really converted. A party
        // already held in that currency, or a report without a chosen one, shows the party's own.
        const QString moeda = QStringLiteral("%1 ") + (e->converte(conta) ? e->alvo.nome : conta.nome);
        for (Controlo& c : s.controlos)
            if (c.tipo == TipoControlo::Campo)
                c.texto = moeda;
        s.controlo(QStringLiteral("FDAno"))->defineValor(deb);
        s.controlo(QStringLiteral("FCAno"))->defineValor(cre);
        // Computed from the two rounded totals, so that the balance printed is exactly the
        // difference of the two figures beside it.
        s.controlo(QStringLiteral("FSAno"))->defineValor(ModMain::ArredondaValor(deb - cre, e->alvo.casas));
    };
    // The same filter feeds the statement and the layout, which keeps the column positions in step
    // with iValor.
    auto fonte = std::make_unique<FonteContas>(db, consultaExtracto(f), preenche);
    // Grouping is switched on only for the summary, whose ORDER BY was written for it. In the
    // detailed form equal rows are separate movements and must stay separate lines.
    fonte->defineValor({iValor,
                        [e, iValor](const QVariantList& v) {
                            return e->valor(Campos::valorNumerico(v[iValor]), e->moedas.daConta(v[2]));
                        },
                        e->alvo.casas, sintetico});
    fonte->aoFormatar = aoFormatar;
    PreparacaoRelatorio p;
    p.relatorio = std::move(r);
    p.definicao = std::move(fonte);
    return p;
}

// ---- The pending items ---------------------------------------------------------------------

Listagens::Consulta consultaPendentes(TipoBD tipo, const FiltroPendentes& f)
{
    Listagens::Consulta c;
    const bool aData = f.modo == ModoPendentes::ADATA;
    const QString grupo = colunaGrupo(f.contas.chave);
    // Whichever settled column is chosen stays at position 9, so the filler in
    // relatorioPendentes() need not know the mode. The optional group name comes last, at 11, and
    // therefore shifts nothing.
    c.sql = QStringLiteral("SELECT vrelmov.MV_COD, vrelter.NOMETER, vrelter.CODMOEDATER, vrelmov.MV_DATA, d.DESCR_ABRV,"
                           " vrelmov.MV_DO, vrelmov.MV_DTV, vrelmov.MV_TRG, vrelmov.MV_VAL, ")
            + (aData ? QStringLiteral("liq.PAGO_DATA AS PAGO") : QStringLiteral("liq.PAGO"))
            + QStringLiteral(", cond.CONDE_DIA") + (grupo.isEmpty() ? QString() : QStringLiteral(", ") + grupo)
            + juncoesMovimentos() + QStringLiteral(" LEFT JOIN vreldoccco d ON vrelmov.MV_CDL = d.DESCR_COD")
            + QStringLiteral(" LEFT JOIN vrelcond cond ON vrelter.CONDTER = cond.CONDE_COD")
            + Regras::juncaoLiquidacoes(tipo, QStringLiteral("vrelmov"), QStringLiteral("tipoLiq"),
                                        aData ? QStringLiteral("ateSeguinte") : QString())
            + QStringLiteral(" WHERE 1 = 1") + Regras::condicaoItem(QStringLiteral("vrelmov"));
    c.parametros.insert(QStringLiteral("tipoLiq"), f.contas.tipo);
    // In ADATA this same parameter is also named in the settlements join, so it must be bound in
    // that mode. Acumulado uses it nowhere and leaves it unbound.
    if (f.modo != ModoPendentes::Acumulado) {
        c.sql += QStringLiteral(" AND vrelmov.MV_DATA < :ateSeguinte");
        c.parametros.insert(QStringLiteral("ateSeguinte"), f.ate.addDays(1));
    }
    if (f.modo == ModoPendentes::Limitado) {
        c.sql += QStringLiteral(" AND vrelmov.MV_DATA >= :de");
        c.parametros.insert(QStringLiteral("de"), f.de);
    }
    c.sql += condicaoMovimentos(f.contas, c.parametros);
    // Within a party the items go by due date or document date, then by document type and number.
    // MV_NR comes last to settle ties between otherwise equal items.
    c.sql += QStringLiteral(" ORDER BY ") + ordemTerceiros(f.contas.chave)
             + (f.ordemVencimento ? QStringLiteral(", vrelmov.MV_DTV") : QStringLiteral(", vrelmov.MV_DATA"))
             + QStringLiteral(", d.DESCR_ABRV, vrelmov.MV_DO, vrelmov.MV_NR");
    return c;
}

namespace {

// One shared object for the filler, which keeps the balance of pending amounts per party. Its
// saldo goes back to 0 whenever the party code changes.
struct EstadoPendentes {
    MoedasContas moedas;
    MoedaConta alvo;
    QDate hoje;
    bool aData = false;
    std::optional<qint32> anterior;
    double saldo = 0;
};

// Unlike the statement, the captions are in the page header, so the height is raised to make room
// for them below the standard heading. The currency name is fixed text because one target currency
// applies to the whole report.
void definicaoPendentes(Relatorio& r, const FiltroPendentes& f, const QString& moeda)
{
    const double largura = Listagens::kLarguraRetrato;
    Listagens::definePagina(r, false);
    // Stays empty for the accumulated mode, which has no dates to announce.
    QString diz;
    if (f.modo == ModoPendentes::ADATA)
        diz = QStringLiteral("Extracto até à data de ") + dataCurtaContas(f.ate);
    else if (f.modo == ModoPendentes::Limitado)
        diz = QStringLiteral("Extracto entre ") + dataCurtaContas(f.de) + QStringLiteral(" e ") + dataCurtaContas(f.ate);
    Listagens::cabecalhoPadrao(r,
                               Listagens::Cabecalho{QStringLiteral("Extracto de documentos pendentes"), QString(),
                                                    f.contas.empresa, diz, f.contas.hoje, 40, 12},
                               largura);
    Seccao& ph = r.cabecalhoPagina;
    ph.altura = 2010;
    // The title is longer than the listings' own.
    ph.controlo(QStringLiteral("Label37"))->rect.setWidth(largura - 1500);
    legendaColuna(ph, "Label5", 0, 1710, 1080, "Data");
    legendaColuna(ph, "Label6", 1080, 1710, 495, "Doc");
    legendaColuna(ph, "Label7", 1575, 1710, 1620, "Número");
    legendaColuna(ph, "Label8", 3195, 1710, 1350, "Data Venc.");
    legendaColuna(ph, "Label9", 4545, 1710, 1665, "Valor Inicial", true);
    legendaColuna(ph, "Label10", 6210, 1710, 1665, "Valor pendente", true);
    legendaColuna(ph, "Label11", 7875, 1710, 1665, "Saldo", true);
    legendaColuna(ph, "Label12", 9540, 1710, largura - 9540, "Venc", true);
    ph.adiciona(linhaHorizontal(QStringLiteral("Line1"), 0, 1980, largura));

    grupoChave(r, f.contas.chave, largura);
    Grupo& g = r.adicionaGrupo(QStringLiteral("Group2"), QStringLiteral("MV_COD"));
    g.cabecalho.altura = 375;
    g.cabecalho.manterJunto = true;
    Controlo& nome = g.cabecalho.adiciona(campo(QStringLiteral("FNome"), 0, 60, 8010, 285, QStringLiteral("NOMETER")));
    nome.negrito = true;
    nome.sublinhado = true;
    // Blue and underlined because the name acts as a link. Its target is set for each party when
    // the heading is formatted.
    nome.cor = QColor(0, 0, 160);
    g.cabecalho.adiciona(texto(QStringLiteral("Field20"), 8010, 60, 630, 285, f.contas.tipo));
    g.cabecalho.adiciona(campo(QStringLiteral("FCod"), 8640, 60, largura - 8640, 285, QStringLiteral("MV_COD"),
                               QStringLiteral("0")));

    Seccao& d = r.detalhe;
    d.altura = 270;
    d.adiciona(campo(QStringLiteral("FData"), 0, 0, 1080, 270, QStringLiteral("MV_DATA"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("Field4"), 1080, 0, 495, 270, QStringLiteral("DESCR_ABRV")));
    d.adiciona(campo(QStringLiteral("Field5"), 1575, 0, 1620, 270, QStringLiteral("MV_DO")));
    d.adiciona(campo(QStringLiteral("Field6"), 3195, 0, 1350, 270, QStringLiteral("XDATA"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("Field19"), 4545, 0, 1665, 270, QStringLiteral("XVAL"), QStringLiteral("#,##0.00")));
    d.adiciona(campo(QStringLiteral("Field8"), 6210, 0, 1665, 270, QStringLiteral("XPEND"), QStringLiteral("#,##0.00")));
    d.adiciona(campo(QStringLiteral("FSaldo"), 7875, 0, 1665, 270, QStringLiteral("XSALDO"), QStringLiteral("#,##0.00")));
    d.adiciona(campo(QStringLiteral("FVenc"), 9540, 0, largura - 9540, 270, QStringLiteral("XDIF"), QStringLiteral("#,###")));

    Seccao& rp = g.rodape;
    rp.altura = 570;
    rp.adiciona(linhaHorizontal(QStringLiteral("Line2"), 4545, 30, largura - 4545));
    legendaColuna(rp, "Label13", 0, 90, 6480, "Total Extracto:", true);
    // Adds XPEND, the signed open amounts. XSALDO would be wrong here, being already a running
    // sum.
    rp.adiciona(soma(QStringLiteral("FExt"), 6480, 90, 3060, 285, QStringLiteral("XPEND"), AmbitoResumo::Grupo));
    rp.adiciona(texto(QStringLiteral("FMoe1"), 9600, 90, largura - 9600, 285, moeda));

    rodapePaginaContas(r, largura);
    Seccao& rr = r.rodapeRelatorio;
    rr.altura = 345;
    legendaColuna(rr, "Label14", 0, 30, 6480, "Total Geral:", true);
    rr.adiciona(soma(QStringLiteral("Field22"), 6480, 30, 3060, 285, QStringLiteral("XPEND"), AmbitoResumo::Relatorio));
    rr.adiciona(texto(QStringLiteral("Field23"), 9600, 30, largura - 9600, 285, moeda));
}

} // namespace

ResultadoDe<PreparacaoRelatorio> relatorioPendentes(QSqlDatabase db, const FiltroPendentes& f)
{
    // The dates asked for depend on the mode: none when accumulated, the last day for the other
    // two, and the first day as well when limited.
    if (f.modo != ModoPendentes::Acumulado && !f.ate.isValid())
        return Resultado::falha(QStringLiteral("Indique a data."));
    if (f.modo == ModoPendentes::Limitado && !f.de.isValid())
        return Resultado::falha(QStringLiteral("Indique a data inicial."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    auto e = std::make_shared<EstadoPendentes>();
    {
        auto m = MoedasContas::le(db, f.contas.moedaActiva);
        if (!m)
            return Resultado(m);
        e->moedas = std::move(*m);
    }
    // This report needs a single currency for its grand total, so with none chosen it falls back
    // to the active one instead of leaving each party in its own.
    e->alvo = e->moedas.alvo(f.contas.moeda != 0 ? f.contas.moeda : f.contas.moedaActiva);
    e->hoje = f.contas.hoje.isValid() ? f.contas.hoje : QDate::currentDate();

    Relatorio r = novoRelatorio(QStringLiteral("Extracto de documentos pendentes"));
    definicaoPendentes(r, f, e->alvo.nome);
    // The row by position: MV_COD, NOMETER, CODMOEDATER, MV_DATA, DESCR_ABRV, MV_DO, MV_DTV, MV_TRG,
    // MV_VAL, PAGO, CONDE_DIA and the key's group name (when it has one).
    const QString grupo = colunaGrupo(f.contas.chave).section(QLatin1Char('.'), 1);
    // Only the first letter of the type is tested, in either case. It turns the signs round, so
    // that what is owed to a supplier prints as a positive amount.
    const bool fornecedor = f.contas.tipo.left(1).toUpper() == QLatin1String("F");
    const QString tipo = f.contas.tipo;
    const auto preenche = [e, fornecedor, tipo, grupo](const QVariantList& v, Linha& l) {
        const MoedaConta& conta = e->moedas.daConta(v[2]);
        const double valor = converteConta(Campos::valorNumerico(v[8]), conta, e->alvo);
        const double pago = converteConta(Campos::valorNumerico(v[9]), conta, e->alvo);
        // The initial and the settled amounts are converted separately before being compared at
        // the currency's places. An item that conversion brings to exactly 0 counts as settled.
        const double pendente = ContasCorrentes::abertoDe(valor, pago, e->alvo.casas);
        // Left before any field is defined or the state touched, so a settled item neither opens
        // its party's heading nor moves the balance.
        if (pendente == 0)
            return false;
        // Signed by the item's side through the shared rule, the type's own side positive (a
        // supplier's credits).
        const int sinal = Regras::sinalLado(v[7]) * (fornecedor ? -1 : 1);
        const double xpend = sinal * pendente + 0.0;
        static const QString nomes[] = {QStringLiteral("MV_COD"), QStringLiteral("MV_DATA"), QStringLiteral("DESCR_ABRV"),
                                        QStringLiteral("MV_DO")};
        static const int indices[] = {0, 3, 4, 5};
        for (int i = 0; i < 4; ++i)
            l.define(nomes[i], v[indices[i]]);
        if (!grupo.isEmpty())
            l.define(grupo, v[11]);
        // Adding 0.0 turns a negative zero into a plain one: -1 times 0.0 is -0.0, which could
        // otherwise show a minus sign.
        l.define(QStringLiteral("XVAL"), sinal * valor + 0.0);
        l.define(QStringLiteral("XPEND"), xpend);
        // The due date recorded on the item wins. Without one, the party's payment condition
        // supplies the days: a document of 1 March with 30 days falls due on 31 March. If the
        // document date is invalid as well, the result stays invalid.
        QDate vence = dataDeContas(v[6]);
        if (!vence.isValid())
            vence = dataDeContas(v[3]).addDays(Campos::codigoDeCampo(v[10]));
        l.define(QStringLiteral("XDATA"), vence);
        // Days overdue, counted only once the due date has passed. Due on 1 March and seen on the
        // 11th gives 10; due today or later, or without a valid date, gives 0.
        l.define(QStringLiteral("XDIF"), vence.isValid() && vence < e->hoje ? double(vence.daysTo(e->hoje)) : 0.0);
        const qint32 cod = qint32(Campos::codigoDeCampo(v[0]));
        if (e->anterior != cod) {
            e->anterior = cod;
            e->saldo = 0;
            // The party's heading formats on its first row.
            l.define(QStringLiteral("NOMETER"), v[1]);
            l.define(QStringLiteral("XLIGACAO"), ligacaoTerceiro(tipo, cod));
        }
        // The running sum goes through the same function as the items, with 0 as the settled part,
        // so that it is kept at the currency's places at each step.
        e->saldo = ContasCorrentes::abertoDe(e->saldo + xpend, 0, e->alvo.casas);
        l.define(QStringLiteral("XSALDO"), e->saldo);
        return true;
    };
    auto fonte = std::make_unique<FonteContas>(db, consultaPendentes(Dialecto::tipoDe(db), f), preenche);
    // XLIGACAO exists on the row that opened the party, which is the current row while its heading
    // is formatted. leLigacaoTerceiro() takes the text apart again.
    fonte->aoFormatar = [](Execucao& ex, Seccao& s) {
        if (s.nome == QLatin1String("GroupHeader2"))
            s.controlo(QStringLiteral("FNome"))->ligacao = ex.linha().valor(QStringLiteral("XLIGACAO")).toString();
    };
    PreparacaoRelatorio p;
    p.relatorio = std::move(r);
    p.definicao = std::move(fonte);
    return p;
}

// ---- The trial balance ---------------------------------------------------------------------

std::pair<QDate, QDate> periodoBalancete(const FiltroBalancete& f)
{
    const int mes = std::clamp(f.mes, 1, 12);
    // December has to move on to the next year: month 12 of 2023 ends at 1 January 2024, since
    // QDate has no month 13.
    const QDate fim = mes == 12 ? QDate(f.ano + 1, 1, 1) : QDate(f.ano, mes + 1, 1);
    switch (f.modo) {
    case ModoBalancete::Mensal: return {QDate(f.ano, mes, 1), fim};
    case ModoBalancete::AcumuladoAno: return {QDate(f.ano, 1, 1), fim};
    default: return {QDate(), fim};
    }
}

// The count is the last column, after the optional group name, so it is at position 5 or 6. No
// other report's statement is grouped, so each column selected here must also be in the GROUP BY.
Listagens::Consulta consultaBalancete(const FiltroBalancete& f)
{
    Listagens::Consulta c;
    const QString grupo = colunaGrupo(f.contas.chave);
    const auto [de, ate] = periodoBalancete(f);
    // Each movement is converted and rounded on its own before the party's sums, as every report
    // totals a party's movements: one row per party, side, amount and movement currency (and
    // day, by month) with the count of its movements, which convert alike.
    c.sql = QStringLiteral("SELECT vrelmov.MV_COD, vrelter.NOMETER, vrelter.CODMOEDATER, vrelmov.MV_TRG, vrelmov.MV_VAL")
            + (grupo.isEmpty() ? QString() : QStringLiteral(", ") + grupo) + QStringLiteral(", COUNT(*)")
            + juncoesMovimentos()
            + QStringLiteral(" WHERE vrelmov.MV_DATA < :ate");
    c.parametros.insert(QStringLiteral("ate"), ate);
    // An invalid start is how periodoBalancete() says "from the beginning", and then no lower
    // limit is written.
    if (de.isValid()) {
        c.sql += QStringLiteral(" AND vrelmov.MV_DATA >= :de");
        c.parametros.insert(QStringLiteral("de"), de);
    }
    c.sql += condicaoMovimentos(f.contas, c.parametros);
    c.sql += QStringLiteral(" GROUP BY vrelmov.MV_COD, vrelter.NOMETER, vrelter.CODMOEDATER, vrelmov.MV_TRG, vrelmov.MV_MOEDA, "
                            "vrelmov.MV_VAL")
             + (grupo.isEmpty() ? QString() : QStringLiteral(", ") + grupo)
             + (f.modo == ModoBalancete::Mensal ? QStringLiteral(", vrelmov.MV_DATA") : QString());
    // Each party's rows together, namesakes apart.
    c.sql += QStringLiteral(" ORDER BY ") + ordemTerceiros(f.contas.chave);
    return c;
}

namespace {

const char* const kMesesBalancete[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                       "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

QString textoModoBalancete(ModoBalancete m)
{
    switch (m) {
    case ModoBalancete::Mensal: return QStringLiteral("Mensal");
    case ModoBalancete::AcumuladoAno: return QStringLiteral("Acumulado ano");
    default: return QStringLiteral("Acumulado geral");
    }
}

void linhaTotaisBalancete(Seccao& s, const char* prefixo, double y, AmbitoResumo ambito, const QString& moeda)
{
    const QString p = QString::fromLatin1(prefixo);
    s.adiciona(soma(p + QStringLiteral("Deb"), 5760, y, 1440, 255, QStringLiteral("MV_VALD"), ambito));
    s.adiciona(soma(p + QStringLiteral("Cre"), 7200, y, 1440, 255, QStringLiteral("MV_VALC"), ambito));
    s.adiciona(soma(p + QStringLiteral("Sal"), 8640, y, 1440, 255, QStringLiteral("MV_VALS"), ambito));
    s.adiciona(texto(p + QStringLiteral("Moe"), 10140, y, 1020, 255, moeda));
}

// The detail rows here are fragments of a party's total and are never shown: the section has no
// height and is invisible. What prints as the party's line is the footer of Group2, with sums over
// those fragments.
void definicaoBalancete(Relatorio& r, const FiltroBalancete& f, const QString& moeda)
{
    const double largura = Listagens::kLarguraRetrato;
    Listagens::definePagina(r, false);
    // The month is clamped so that the index stays within the twelve names even if a filter with
    // another month gets this far.
    const QString mes = QString::fromUtf8(kMesesBalancete[std::clamp(f.mes, 1, 12) - 1]);
    const QString diz = QStringLiteral("Balancete ") + textoModoBalancete(f.modo).toLower()
                        + (f.modo == ModoBalancete::Mensal ? QStringLiteral(" do mês de ") : QStringLiteral(" até ao mês de "))
                        + mes + QStringLiteral(" de ") + QString::number(f.ano);
    Listagens::cabecalhoPadrao(r,
                               Listagens::Cabecalho{QStringLiteral("Balancete contas correntes"),
                                                    QStringLiteral("(") + textoModoBalancete(f.modo) + QStringLiteral(")"),
                                                    f.contas.empresa, diz, f.contas.hoje, 0, 12},
                               largura);
    Seccao& ph = r.cabecalhoPagina;
    ph.altura = 1905;
    ph.controlo(QStringLiteral("LData"))->visivel = false;
    // The title is narrowed and Label1 moved to start just beyond it, at 7100 against 7000, so
    // that the two do not overlap.
    ph.controlo(QStringLiteral("Label37"))->rect.setWidth(7000);
    ph.controlo(QStringLiteral("Label1"))->rect.moveLeft(7100);
    legendaColuna(ph, "Label5", 0, 1620, 540, "Tipo");
    legendaColuna(ph, "Label6", 540, 1620, 900, "Código");
    legendaColuna(ph, "Label7", 1440, 1620, 4320, "Nome");
    legendaColuna(ph, "Label8", 5760, 1620, 1440, "Débito", true);
    legendaColuna(ph, "Label9", 7200, 1620, 1440, "Crédito", true);
    legendaColuna(ph, "Label10", 8640, 1620, 1440, "Saldo", true);
    legendaColuna(ph, "Label11", 10140, 1620, 1020, "Mda");
    ph.adiciona(linhaHorizontal(QStringLiteral("Line1"), 0, 1890, largura));

    grupoChave(r, f.contas.chave, largura);
    // Exists only if the key has a group column. grupoChave() left its footer without height, so
    // it is given one here together with the total.
    if (Grupo* g1 = r.grupo(QStringLiteral("Group1"))) {
        g1->rodape.altura = 300;
        legendaColuna(g1->rodape, "LTotal1", 4320, 30, 1440, "Total: ", true);
        linhaTotaisBalancete(g1->rodape, "T1", 30, AmbitoResumo::Grupo, moeda);
    }
    Grupo& g = r.adicionaGrupo(QStringLiteral("Group2"), QStringLiteral("MV_COD"));
    g.cabecalho.altura = 0;
    r.detalhe.altura = 0;
    r.detalhe.visivel = false;
    Seccao& rp = g.rodape;
    rp.altura = 285;
    rp.adiciona(texto(QStringLiteral("FTipoTer"), 0, 15, 540, 255, f.contas.tipo));
    rp.adiciona(campo(QStringLiteral("FCod"), 540, 15, 900, 255, QStringLiteral("MV_COD")));
    rp.adiciona(campo(QStringLiteral("FNome"), 1440, 15, 4320, 255, QStringLiteral("NOMETER")));
    // The prefix "F" makes the names FDeb, FCre and FSal, which the format callback of
    // relatorioBalancete() looks up to decide whether the line prints.
    linhaTotaisBalancete(rp, "F", 15, AmbitoResumo::Grupo, moeda);

    rodapePaginaContas(r, largura);
    Seccao& rr = r.rodapeRelatorio;
    rr.altura = 975;
    rr.adiciona(linhaHorizontal(QStringLiteral("Line2"), 4320, 60, largura - 4320));
    legendaColuna(rr, "LTotal", 4320, 120, 1440, "Total: ", true);
    linhaTotaisBalancete(rr, "T", 120, AmbitoResumo::Relatorio, moeda);
}

} // namespace

ResultadoDe<PreparacaoRelatorio> relatorioBalancete(QSqlDatabase db, const FiltroBalancete& f)
{
    // A wrong month is refused here. The clamping further down would otherwise quietly turn month
    // 13 into December and print a period that nobody asked for.
    if (f.mes < 1 || f.mes > 12 || f.ano < 1)
        return Resultado::falha(QStringLiteral("Indique o mês do balancete."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    auto moedas = MoedasContas::le(db, f.contas.moedaActiva);
    if (!moedas)
        return Resultado(moedas);
    // The currencies move into a shared_ptr because the filler goes on using them after this
    // function returns.
    auto m = std::make_shared<MoedasContas>(std::move(*moedas));
    const MoedaConta alvo = m->alvo(f.contas.moeda != 0 ? f.contas.moeda : f.contas.moedaActiva);

    Relatorio r = novoRelatorio(QStringLiteral("Balancete contas correntes"));
    definicaoBalancete(r, f, alvo.nome);
    // The row by position: MV_COD, NOMETER, CODMOEDATER, MV_TRG, the amount, the key's group name
    // (when it has one) and the count of movements of that amount.
    const QString grupo = colunaGrupo(f.contas.chave).section(QLatin1Char('.'), 1);
    const auto preenche = [m, alvo, grupo](const QVariantList& v, Linha& l) {
        // Conversion happens here and not in the source, because the amount comes with a count of
        // equal movements. The count sits one place further on when the group name is present.
        const double valor = valorMovimentos(v[4], v[grupo.isEmpty() ? 5 : 6], m->daConta(v[2]), alvo);
        const bool debito = !Regras::ladoCredito(v[3]);
        const double d = debito ? valor : 0.0;
        const double c = debito ? 0.0 : valor;
        l.define(QStringLiteral("MV_COD"), v[0]);
        l.define(QStringLiteral("NOMETER"), v[1]);
        if (!grupo.isEmpty())
            l.define(grupo, v[5]);
        l.define(QStringLiteral("MV_VALD"), d);
        l.define(QStringLiteral("MV_VALC"), c);
        l.define(QStringLiteral("MV_VALS"), ModMain::ArredondaValor(d - c, alvo.casas));
        return true;
    };
    auto fonte = std::make_unique<FonteContas>(db, consultaBalancete(f), preenche);
    const bool saldadas = f.saldadas;
    const bool semMovimento = f.semMovimento;
    const int casas = alvo.casas;
    // Sections keep their state from one party to the next, so visivel is assigned in both
    // directions for each footer, never just switched off.
    fonte->aoFormatar = [saldadas, semMovimento, casas](Execucao& ex, Seccao& s) {
        if (s.nome != QLatin1String("GroupFooter2"))
            return;
        // Sums of rounded amounts compare with 0 at the currency's places, not their binary residue.
        const auto zero = [&](const char* c) {
            return ModMain::ArredondaValor(ex.resumo(QString::fromLatin1(c)).toDouble(), casas) == 0;
        };
        // Two separate reasons hide a line. Debits 100 and credits 100 leave a balance of 0, so
        // the line prints only with saldadas. With both sums at 0 the balance is 0 as well, and
        // the line then needs semMovimento and saldadas together.
        s.visivel = !((zero("FDeb") && zero("FCre") && !semMovimento) || (zero("FSal") && !saldadas));
    };
    PreparacaoRelatorio p;
    p.relatorio = std::move(r);
    p.definicao = std::move(fonte);
    return p;
}

// ---- The collections and payments ageing ---------------------------------------------------

QDate dataIdadeCobranca(AnaliseCobrancas a, const QDate& data, const QDate& vencimento, int diasCondicao)
{
    if (a == AnaliseCobrancas::Todos)
        return data;
    if (vencimento.isValid())
        return vencimento;
    return data.isValid() ? data.addDays(diasCondicao) : QDate();
}

// Gives a count that is never negative, or nothing when the item does not belong in the analysis.
// Due on 10 March and seen on 1 March, an item is 9 days away when looking ahead and is left out
// otherwise.
std::optional<int> idadeCobranca(AnaliseCobrancas a, const QDate& dataIdade, const QDate& referencia)
{
    if (!dataIdade.isValid() || !referencia.isValid())
        return std::nullopt;
    const qint64 dias = dataIdade.daysTo(referencia);
    if (a == AnaliseCobrancas::AVencer) {
        // An item due on the very day is not counted as coming. It belongs to the other analyses,
        // with age 0.
        if (dias >= 0)
            return std::nullopt;
        return int(-dias);
    }
    if (dias < 0)
        return std::nullopt;
    return int(dias);
}

// Limits are inclusive and the first that fits wins. With 30, 60, 90 and 120, an age of 30 goes to
// column 1, 31 to column 2 and 121 to column 5. The limits must rise from left to right, or a
// later column could never be reached.
int colunaCobranca(int idade, const std::array<int, 4>& dias)
{
    for (int i = 0; i < 4; ++i)
        if (idade <= dias[size_t(i)])
            return i + 1;
    return 5;
}

QString subtituloCobrancas(AnaliseCobrancas a, const QDate& referencia)
{
    switch (a) {
    case AnaliseCobrancas::Vencidos: return QStringLiteral("Documentos vencidos á data de ") + dataCurtaContas(referencia);
    case AnaliseCobrancas::AVencer: return QStringLiteral("A vencer á data de ") + dataCurtaContas(referencia);
    default: return QString();
    }
}

// Gives five captions for four limits: with 30, 60, 90 and 120 they read "30 Dias" to "120 Dias"
// and then "+120 Dias". The layout depends on there being exactly five.
QStringList legendasCobrancas(const std::array<int, 4>& dias)
{
    QStringList r;
    for (int d : dias)
        r << QString::number(d) + QStringLiteral(" Dias");
    r << QStringLiteral("+") + QString::number(dias[3]) + QStringLiteral(" Dias");
    return r;
}

// The telephone at position 2 shifts the later columns by one compared with the pending items'
// statement, so the indexes of the two fillers are not interchangeable.
Listagens::Consulta consultaCobrancas(TipoBD tipo, const FiltroCobrancas& f)
{
    Listagens::Consulta c;
    const QString grupo = colunaGrupo(f.contas.chave);
    // Every settlement counts, whatever its date; the items are those dated up to the day.
    c.sql = QStringLiteral("SELECT vrelmov.MV_COD, vrelter.NOMETER, vrelter.TELEF1TER, vrelter.CODMOEDATER, vrelmov.MV_DATA,"
                           " d.DESCR_ABRV, vrelmov.MV_DO, vrelmov.MV_DTV, vrelmov.MV_TRG, vrelmov.MV_VAL, liq.PAGO,"
                           " cond.CONDE_DIA")
            + (grupo.isEmpty() ? QString() : QStringLiteral(", ") + grupo) + juncoesMovimentos()
            + QStringLiteral(" LEFT JOIN vreldoccco d ON vrelmov.MV_CDL = d.DESCR_COD")
            + QStringLiteral(" LEFT JOIN vrelcond cond ON vrelter.CONDTER = cond.CONDE_COD")
            + Regras::juncaoLiquidacoes(tipo, QStringLiteral("vrelmov"), QStringLiteral("tipoLiq"))
            + QStringLiteral(" WHERE vrelmov.MV_DATA < :ateSeguinte") + Regras::condicaoItem(QStringLiteral("vrelmov"));
    c.parametros.insert(QStringLiteral("tipoLiq"), f.contas.tipo);
    c.parametros.insert(QStringLiteral("ateSeguinte"), f.aData.addDays(1));
    c.sql += condicaoMovimentos(f.contas, c.parametros);
    // A party's items by document date, type and number, whatever date they age by.
    c.sql += QStringLiteral(" ORDER BY ") + ordemTerceiros(f.contas.chave)
             + QStringLiteral(", vrelmov.MV_DATA, d.DESCR_ABRV, vrelmov.MV_DO, vrelmov.MV_NR");
    return c;
}

namespace {

// Field names for the five age columns. The format callback recognises them by their form, an X
// and one more character, so another two-character name starting with X would be blanked at 0 in
// the same way.
const char* const kColunasCobranca[5] = {"X1", "X2", "X3", "X4", "X5"};

struct EstadoCobrancas {
    MoedasContas moedas;
    MoedaConta alvo;
    std::optional<qint32> anterior;
    double saldo = 0;
};

void definicaoCobrancas(Relatorio& r, const FiltroCobrancas& f)
{
    const double largura = Listagens::kLarguraRetrato;
    Listagens::definePagina(r, false);
    Listagens::cabecalhoPadrao(r,
                               Listagens::Cabecalho{QStringLiteral("Mapa de cobranças/pagamentos"), QString(),
                                                    f.contas.empresa, subtituloCobrancas(f.analise, f.aData),
                                                    f.contas.hoje, 40, 12},
                               largura);
    Seccao& ph = r.cabecalhoPagina;
    ph.altura = 2160;
    ph.controlo(QStringLiteral("Label37"))->rect.setWidth(largura - 1500);
    // Captions come from the same limits that colunaCobranca() sorts by, so the headings always
    // match the amounts under them.
    const QStringList dias = legendasCobrancas(f.dias);
    legendaColuna(ph, "Label32", 0, 1710, 1080, "Data");
    legendaColuna(ph, "Label31", 1080, 1710, 495, "Doc");
    legendaColuna(ph, "Label30", 1575, 1710, 1260, "Número");
    // Left edges of the five age columns, plus a sixth value that closes the last one and starts
    // the balance. Column i spans xs[i] to xs[i + 1], which keeps captions, amounts and totals
    // aligned from one table.
    const double xs[6] = {2835, 4110, 5386, 6661, 7937, 9213};
    for (int i = 0; i < 5; ++i) {
        Controlo& c = ph.adiciona(texto(QStringLiteral("labDias%1").arg(i + 1), xs[i], 1701, xs[i + 1] - xs[i], 283, dias[i]));
        c.negrito = true;
        c.tamanho = 8;
        c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    }
    legendaColuna(ph, "labTotal", 9213, 1701, largura - 9213, "Saldo", true);
    ph.adiciona(linhaHorizontal(QStringLiteral("Line1"), 0, 2010, largura));

    grupoChave(r, f.contas.chave, largura);
    Grupo& g = r.adicionaGrupo(QStringLiteral("Group2"), QStringLiteral("MV_COD"));
    g.cabecalho.altura = 300;
    g.cabecalho.manterJunto = true;
    g.cabecalho.adiciona(campo(QStringLiteral("FNome"), 0, 15, 8504, 270, QStringLiteral("XNome"))).negrito = true;
    g.cabecalho.adiciona(texto(QStringLiteral("Field20"), 8504, 15, 567, 270, QStringLiteral("Telef:")));
    g.cabecalho.adiciona(campo(QStringLiteral("FCod"), 9071, 15, largura - 9071, 270, QStringLiteral("TELEF1TER")));

    const QString fv[5] = {QStringLiteral("Fv1"), QStringLiteral("Fv2"), QStringLiteral("Fv3"), QStringLiteral("Fv4"),
                           QStringLiteral("FV5")};
    Seccao& d = r.detalhe;
    d.altura = 285;
    // With totals only, the item lines are hidden but still read, since the party's footer and the
    // grand total sum their fields.
    d.visivel = !f.soTotais;
    d.adiciona(campo(QStringLiteral("FData"), 0, 0, 1080, 285, QStringLiteral("MV_DATA"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("Field4"), 1080, 0, 495, 285, QStringLiteral("DESCR_ABRV")));
    d.adiciona(campo(QStringLiteral("Field5"), 1575, 0, 1260, 285, QStringLiteral("MV_DO")));
    for (int i = 0; i < 5; ++i)
        d.adiciona(campo(fv[i], xs[i], 0, xs[i + 1] - xs[i], 285, QString::fromLatin1(kColunasCobranca[i]),
                         QStringLiteral("#,##0.00")));
    d.adiciona(campo(QStringLiteral("FSal"), 9213, 0, largura - 9213, 285, QStringLiteral("XSALDO"), QStringLiteral("#,##0.00")));

    Seccao& rp = g.rodape;
    rp.altura = 540;
    rp.adiciona(linhaHorizontal(QStringLiteral("Line2"), 2835, 30, largura - 2835));
    legendaColuna(rp, "Label12", 0, 90, 2835, " Total terceiro:");
    for (int i = 0; i < 5; ++i)
        rp.adiciona(soma(QStringLiteral("FT%1").arg(i + 1), xs[i], 90, xs[i + 1] - xs[i], 285,
                         QString::fromLatin1(kColunasCobranca[i]), AmbitoResumo::Grupo));
    // XSal is an item's own open amount and can be summed. XSALDO, printed in the detail, is the
    // running balance, and adding it up would count items several times over.
    rp.adiciona(soma(QStringLiteral("FTSal"), 9213, 90, largura - 9213, 285, QStringLiteral("XSal"), AmbitoResumo::Grupo));

    rodapePaginaContas(r, largura);
    Seccao& rr = r.rodapeRelatorio;
    rr.altura = 345;
    legendaColuna(rr, "Label36", 0, 30, 2835, "Total Geral:");
    const char* totais[6] = {"Field37", "Field36", "Field35", "Field34", "Field38", "Field39"};
    for (int i = 0; i < 5; ++i)
        rr.adiciona(soma(QString::fromLatin1(totais[i]), xs[i], 30, xs[i + 1] - xs[i], 285,
                         QString::fromLatin1(kColunasCobranca[i]), AmbitoResumo::Relatorio));
    rr.adiciona(soma(QString::fromLatin1(totais[5]), 9213, 30, largura - 9213, 285, QStringLiteral("XSal"),
                     AmbitoResumo::Relatorio));
}

} // namespace

ResultadoDe<PreparacaoRelatorio> relatorioCobrancas(QSqlDatabase db, const FiltroCobrancas& f)
{
    if (!f.aData.isValid())
        return Resultado::falha(QStringLiteral("Indique a data."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    auto e = std::make_shared<EstadoCobrancas>();
    {
        auto m = MoedasContas::le(db, f.contas.moedaActiva);
        if (!m)
            return Resultado(m);
        e->moedas = std::move(*m);
    }
    e->alvo = e->moedas.alvo(f.contas.moeda != 0 ? f.contas.moeda : f.contas.moedaActiva);

    Relatorio r = novoRelatorio(QStringLiteral("Mapa de cobranças/pagamentos"));
    definicaoCobrancas(r, f);
    // The row by position: MV_COD, NOMETER, TELEF1TER, CODMOEDATER, MV_DATA, DESCR_ABRV, MV_DO, MV_DTV,
    // MV_TRG, MV_VAL, PAGO, CONDE_DIA and the key's group name (when it has one).
    const QString grupo = colunaGrupo(f.contas.chave).section(QLatin1Char('.'), 1);
    const qint64 lado = f.contas.tipo.left(1).toUpper() == QLatin1String("F") ? 1 : 0;
    // Copied because the filler runs after this function has returned, when the caller's filter
    // may be gone.
    const FiltroCobrancas filtro = f;
    const auto preenche = [e, lado, grupo, filtro](const QVariantList& v, Linha& l) {
        const QDate data = dataDeContas(v[4]);
        // The age is settled before any money is converted, so items outside the analysis are
        // dropped cheaply.
        const QDate desde = dataIdadeCobranca(filtro.analise, data, dataDeContas(v[7]), int(Campos::codigoDeCampo(v[11])));
        const std::optional<int> idade = idadeCobranca(filtro.analise, desde, filtro.aData);
        if (!idade)
            return false;
        // Held in the party's currency, converted at its rate; the type's own side counts positive.
        const MoedaConta& conta = e->moedas.daConta(v[3]);
        const double valor = converteConta(Campos::valorNumerico(v[9]), conta, e->alvo);
        const double pago = converteConta(Campos::valorNumerico(v[10]), conta, e->alvo);
        const int sinal = Regras::sinalLado(v[8]) * (lado == 1 ? -1 : 1);
        // The sign may turn an open amount of 0 into negative zero, which adding 0.0 undoes.
        const double pendente = sinal * ContasCorrentes::abertoDe(valor, pago, e->alvo.casas) + 0.0;
        if (pendente == 0)
            return false;
        const qint32 cod = qint32(Campos::codigoDeCampo(v[0]));
        static const QString nomes[] = {QStringLiteral("MV_COD"), QStringLiteral("MV_DATA"), QStringLiteral("DESCR_ABRV"),
                                        QStringLiteral("MV_DO")};
        static const int indices[] = {0, 4, 5, 6};
        for (int i = 0; i < 4; ++i)
            l.define(nomes[i], v[indices[i]]);
        if (!grupo.isEmpty())
            l.define(grupo, v[12]);
        l.define(QStringLiteral("XData"), desde);
        static const QString colunas[] = {QStringLiteral("X1"), QStringLiteral("X2"), QStringLiteral("X3"),
                                          QStringLiteral("X4"), QStringLiteral("X5")};
        const int coluna = colunaCobranca(*idade, filtro.dias);
        // All five columns are defined on every row, with the amount in one and 0 in the others,
        // so the column sums always find a number.
        for (int i = 0; i < 5; ++i)
            l.define(colunas[i], i + 1 == coluna ? pendente : 0.0);
        l.define(QStringLiteral("XSal"), pendente);
        if (e->anterior != cod) {
            e->anterior = cod;
            e->saldo = 0;
            // The party's heading formats on its first row.
            l.define(QStringLiteral("XNome"), Campos::textoDeCampo(v[1]) + QStringLiteral(" (") + QString::number(cod)
                                                  + QStringLiteral(")"));
            l.define(QStringLiteral("TELEF1TER"), v[2]);
        }
        e->saldo = ContasCorrentes::abertoDe(e->saldo + pendente, 0, e->alvo.casas);
        l.define(QStringLiteral("XSALDO"), e->saldo);
        return true;
    };
    auto fonte = std::make_unique<FonteContas>(db, consultaCobrancas(Dialecto::tipoDe(db), f), preenche);
    const int casas = e->alvo.casas;
    fonte->aoFormatar = [casas](Execucao& ex, Seccao& s) {
        // The day columns print nothing where they hold 0: an item shows its amount once.
        if (s.nome == QLatin1String("Detail")) {
            // Picks out X1 to X5 by the length of the field name; XSALDO also starts with X but is
            // longer and always prints. Visibility is set afresh for each row because the controls
            // are reused.
            for (Controlo& c : s.controlos)
                if (c.campo.startsWith(QLatin1Char('X')) && c.campo.size() == 2)
                    c.visivel = ex.linha().valor(c.campo).toDouble() != 0;
        } else if (s.nome == QLatin1String("GroupFooter2")) {
            for (int i = 1; i <= 5; ++i)
                s.controlo(QStringLiteral("FT%1").arg(i))->visivel
                    = ModMain::ArredondaValor(ex.resumo(QStringLiteral("FT%1").arg(i)).toDouble(), casas) != 0;
        }
    };
    PreparacaoRelatorio p;
    p.relatorio = std::move(r);
    p.definicao = std::move(fonte);
    return p;
}

// ---- The current-account journal -----------------------------------------------------------

namespace {

// The journal's row by position: the columns below, the key's group name (when it has one),
// then the amount and, by movement, the settled document's type and number.
const char* const kColunasDiario = "vrelmov.MV_TIPO, vrelmov.MV_COD, vrelter.NOMETER, vrelmov.MV_DATA, vrelmov.MV_CDL,"
                                   " d.DESCR_ABRV, d.DESCR_NOME, vrelmov.MV_DO, vrelmov.MV_DI, vrelmov.MV_TRG,"
                                   " vrelter.CODMOEDATER";
// The number of columns in kColunasDiario, and so the position of the first one after them. Adding
// a column there means raising this value, and inserting one before the end also moves the side at
// 9 and the currency at 10.
constexpr int kValorDiario = 11;

// Grouping by document type breaks on the type's code. It is handled apart because that code is
// already among the fixed columns and needs no extra group name in the row.
QString colunaQuebraDiario(ChaveContas chave)
{
    return chave == ChaveContas::Documentos ? QStringLiteral("vrelmov.MV_CDL") : colunaGrupo(chave);
}

} // namespace

Listagens::Consulta consultaDiarioContas(const FiltroDiarioContas& f)
{
    Listagens::Consulta c;
    // Only the summary leaves out the settled document. SoTotais still reads the detailed columns,
    // though its lines are not shown.
    const bool sintetico = f.modo == ModoDiarioContas::Sintetico;
    const QString grupo = colunaGrupo(f.contas.chave);
    const QString colunas = QString::fromLatin1(kColunasDiario) + (grupo.isEmpty() ? QString() : QStringLiteral(", ") + grupo);
    // The summary reads every movement too: the report converts each on its own and adds a
    // document's movements (the rows equal in every column but the amount) itself.
    c.sql = QStringLiteral("SELECT ") + colunas
            + (sintetico ? QStringLiteral(", vrelmov.MV_VAL")
                         : QStringLiteral(", vrelmov.MV_VAL, d2.DESCR_ABRV AS DESCR_ABRV2, vrelmov.MV_NDOC_AB"))
            + juncoesMovimentos() + QStringLiteral(" LEFT JOIN vreldoccco d ON vrelmov.MV_CDL = d.DESCR_COD")
            + (sintetico ? QString() : QStringLiteral(" LEFT JOIN vreldoccco d2 ON vrelmov.MV_NCDL_AB = d2.DESCR_COD"))
            + QStringLiteral(" WHERE vrelmov.MV_DATA >= :de AND vrelmov.MV_DATA < :ateSeguinte")
            + condicaoMovimentos(f.contas, c.parametros);
    c.parametros.insert(QStringLiteral("de"), f.de);
    c.parametros.insert(QStringLiteral("ateSeguinte"), f.ate.addDays(1));

    // The group's column first; with party totals the party next, so that each party's rows
    // come together; then the chosen keys. The entry order is no column of the summary lines.
    const QString terceiro = f.contas.chave == ChaveContas::Nome ? QStringLiteral("vrelter.NOMETER, vrelmov.MV_COD")
                                                                  : QStringLiteral("vrelmov.MV_COD");
    QStringList ordem;
    // The break column must lead the order whatever keys were chosen. Otherwise a group would
    // close and open again each time its value came back.
    if (const QString q = colunaQuebraDiario(f.contas.chave); !q.isEmpty())
        ordem << q;
    if (f.porTerceiro)
        ordem << terceiro;
    for (int k : f.ordem) {
        // The keys arrive as plain integers and are applied in the order given. A value that
        // matches none of the cases is passed over.
        switch (OrdemDiarioContas(k)) {
        case OrdemDiarioContas::Data: ordem << QStringLiteral("vrelmov.MV_DATA"); break;
        case OrdemDiarioContas::Terceiro: ordem << terceiro; break;
        case OrdemDiarioContas::Documento: ordem << QStringLiteral("vrelmov.MV_CDL"); break;
        case OrdemDiarioContas::NumeroDocumento: ordem << QStringLiteral("vrelmov.MV_DO"); break;
        case OrdemDiarioContas::OrdemLancamento:
            // The order the movements were entered in: their creation order, never the key's.
            if (!sintetico)
                ordem << QStringLiteral("vrelmov.") + QLatin1String(Esquema::kOrdemMovimento);
            break;
        default: break;
        }
    }
    // Rows equal in every key keep one order on every kind of database; in the summary a
    // document's movements come together.
    ordem << (sintetico ? QStringLiteral("vrelmov.MV_TRG, ") + colunas
                        : QStringLiteral("vrelmov.") + QLatin1String(Esquema::kOrdemMovimento));
    c.sql += QStringLiteral(" ORDER BY ") + ordem.join(QStringLiteral(", "));
    return c;
}

namespace {

void totaisDiario(Seccao& s, const char* prefixo, double y, AmbitoResumo ambito)
{
    const QString p = QString::fromLatin1(prefixo);
    s.adiciona(soma(p + QStringLiteral("Deb"), 7380, y, 1350, 255, QStringLiteral("MV_VAL1"), ambito));
    s.adiciona(soma(p + QStringLiteral("Cre"), 8730, y, 1350, 255, QStringLiteral("MV_VAL2"), ambito));
}

// Layout with up to two nested groups: the key's, with its total, and the party's, whose footer
// shows only when totals by party were asked for. Captions, lines and totals share the edges 7380
// and 8730 for debit and credit.
void definicaoDiario(Relatorio& r, const FiltroDiarioContas& f, const QString& moeda)
{
    const double largura = Listagens::kLarguraRetrato;
    Listagens::definePagina(r, false);
    Listagens::cabecalhoPadrao(
        r,
        Listagens::Cabecalho{QStringLiteral("Diário de movimentos"),
                             f.modo == ModoDiarioContas::Sintetico ? QStringLiteral("(Sintético)")
                                                                   : QStringLiteral("(Detalhado)"),
                             f.contas.empresa,
                             QStringLiteral("De ") + dataCurtaContas(f.de) + QStringLiteral(" a ") + dataCurtaContas(f.ate),
                             f.contas.hoje, 0, 12},
        largura);
    Seccao& ph = r.cabecalhoPagina;
    ph.altura = 1905;
    legendaColuna(ph, "Label5", 0, 1620, 1080, "Data");
    legendaColuna(ph, "Label6", 1080, 1620, 360, "Tipo").tamanho = 7;
    legendaColuna(ph, "Label7", 1440, 1620, 900, "Código");
    legendaColuna(ph, "Label8", 2340, 1620, 2160, "Nome");
    legendaColuna(ph, "Label9", 4500, 1620, 450, "Doc");
    legendaColuna(ph, "Label10", 4950, 1620, 990, "Número");
    legendaColuna(ph, "Label11", 5940, 1620, 1440, "Doc pago");
    legendaColuna(ph, "Label12", 7380, 1620, 1350, "Débito", true);
    legendaColuna(ph, "Label13", 8730, 1620, 1350, "Crédito", true);
    legendaColuna(ph, "Label14", 10200, 1620, largura - 10200, "Mda");
    ph.adiciona(linhaHorizontal(QStringLiteral("Line1"), 0, 1890, largura));

    // The group of the key: country, zone, salesman or document type, with its total.
    if (f.contas.chave == ChaveContas::Documentos) {
        // Breaks on the code but prints the name, so two document types with the same name keep
        // separate totals.
        Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), QStringLiteral("MV_CDL"));
        g.cabecalho.altura = 285;
        g.cabecalho.manterJunto = true;
        g.cabecalho.adiciona(texto(QStringLiteral("LTipo"), 0, 0, 1440, 285, QStringLiteral("Documento:"))).negrito = true;
        g.cabecalho.adiciona(campo(QStringLiteral("FTipo"), 1440, 0, largura - 1440, 285, QStringLiteral("DESCR_NOME")))
            .negrito = true;
    } else {
        grupoChave(r, f.contas.chave, largura);
    }
    // Works for either branch above. For a key that has no group nothing is found and no group
    // total is laid out.
    if (Grupo* g1 = r.grupo(QStringLiteral("Group1"))) {
        Seccao& rp = g1->rodape;
        rp.altura = 330;
        legendaColuna(rp, "LTotal1", 5760, 30, 1620, "Total: ", true);
        totaisDiario(rp, "T1", 30, AmbitoResumo::Grupo);
        rp.adiciona(texto(QStringLiteral("TMoe1"), 10200, 30, largura - 10200, 255, moeda));
    }

    Grupo& g2 = r.adicionaGrupo(QStringLiteral("Group2"), QStringLiteral("MV_COD"));
    g2.cabecalho.altura = 0;
    Seccao& rp2 = g2.rodape;
    rp2.altura = 285;
    // Without totals by party the order need not keep a party's rows together, and the group may
    // break many times. Its footer is then hidden, as those partial sums would mean nothing.
    rp2.visivel = f.porTerceiro;
    rp2.adiciona(linhaHorizontal(QStringLiteral("Line2"), 1440, 0, largura - 1440));
    rp2.adiciona(campo(QStringLiteral("FCodT"), 1440, 15, 900, 255, QStringLiteral("MV_COD")));
    rp2.adiciona(campo(QStringLiteral("FNomeT"), 2340, 15, 5040, 255, QStringLiteral("NOMETER")));
    totaisDiario(rp2, "T2", 15, AmbitoResumo::Grupo);
    rp2.adiciona(texto(QStringLiteral("TMoe2"), 10200, 15, largura - 10200, 255, moeda));

    Seccao& d = r.detalhe;
    d.altura = 285;
    d.visivel = f.modo != ModoDiarioContas::SoTotais;
    d.adiciona(campo(QStringLiteral("FData"), 0, 0, 1080, 285, QStringLiteral("MV_DATA"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("FTipoTer"), 1080, 0, 360, 285, QStringLiteral("MV_TIPO")));
    d.adiciona(campo(QStringLiteral("FCod"), 1440, 0, 900, 285, QStringLiteral("MV_COD")));
    d.adiciona(campo(QStringLiteral("FNome"), 2340, 0, 2160, 285, QStringLiteral("NOMETER")));
    d.adiciona(campo(QStringLiteral("FDoc"), 4500, 0, 450, 285, QStringLiteral("DESCR_ABRV")));
    d.adiciona(campo(QStringLiteral("FNum"), 4950, 0, 990, 285, QStringLiteral("MV_DO")));
    // The settled document's fields carry an X because the filler defines them in every mode, with
    // empty text when the lines are not detailed.
    d.adiciona(campo(QStringLiteral("FDocAb"), 5940, 0, 450, 285, QStringLiteral("XDESCR_ABRV2")));
    d.adiciona(campo(QStringLiteral("FNumAb"), 6390, 0, 990, 285, QStringLiteral("XMV_NDOC_AB")));
    d.adiciona(campo(QStringLiteral("FDeb"), 7380, 0, 1350, 285, QStringLiteral("MV_VAL1"), QStringLiteral("#,##0.00")));
    d.adiciona(campo(QStringLiteral("FCre"), 8730, 0, 1350, 285, QStringLiteral("MV_VAL2"), QStringLiteral("#,##0.00")));
    d.adiciona(texto(QStringLiteral("FMoe"), 10200, 0, largura - 10200, 285, moeda));

    rodapePaginaContas(r, largura);
    Seccao& rr = r.rodapeRelatorio;
    rr.altura = 975;
    rr.adiciona(linhaHorizontal(QStringLiteral("Line3"), 5760, 60, largura - 5760));
    legendaColuna(rr, "LTotal", 5760, 120, 1620, "Total: ", true);
    totaisDiario(rr, "T", 120, AmbitoResumo::Relatorio);
    rr.adiciona(texto(QStringLiteral("TMoe"), 10200, 120, largura - 10200, 255, moeda));
}

} // namespace

ResultadoDe<PreparacaoRelatorio> relatorioDiarioContas(QSqlDatabase db, const FiltroDiarioContas& f)
{
    if (!f.de.isValid() || !f.ate.isValid())
        return Resultado::falha(QStringLiteral("Indique as datas do diário."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    auto moedas = MoedasContas::le(db, f.contas.moedaActiva);
    if (!moedas)
        return Resultado(moedas);
    auto m = std::make_shared<MoedasContas>(std::move(*moedas));
    MoedaConta alvo = m->alvo(f.contas.moeda != 0 ? f.contas.moeda : f.contas.moedaActiva);
    // The rate is rounded to nine places before both lambdas below take their copy of alvo. Done
    // any later, it would have no effect on the conversion.
    alvo.cambio = ModMain::ArredondaValor(alvo.cambio, 9);

    Relatorio r = novoRelatorio(QStringLiteral("Diário de movimentos"));
    definicaoDiario(r, f, alvo.nome);
    const QString grupo = colunaGrupo(f.contas.chave).section(QLatin1Char('.'), 1);
    const int iValor = grupo.isEmpty() ? kValorDiario : kValorDiario + 1;
    const bool detalhado = f.modo == ModoDiarioContas::Detalhado;
    const auto preenche = [m, alvo, grupo, iValor, detalhado](const QVariantList& v, Linha& l) {
        static const QString nomes[] = {QStringLiteral("MV_TIPO"), QStringLiteral("MV_COD"),     QStringLiteral("NOMETER"),
                                        QStringLiteral("MV_DATA"), QStringLiteral("MV_CDL"),     QStringLiteral("DESCR_ABRV"),
                                        QStringLiteral("DESCR_NOME"), QStringLiteral("MV_DO")};
        // The first eight columns of kColunasDiario are exactly these names in the same order, so
        // here name and position share one index.
        for (int i = 0; i < 8; ++i)
            l.define(nomes[i], v[i]);
        if (!grupo.isEmpty())
            l.define(grupo, v[kValorDiario]);
        // In the column of its side (a null side is a debit); never negated. Converted by the
        // source.
        const double valor = Campos::valorNumerico(v[iValor]);
        const bool debito = Campos::codigoDeCampo(v[9]) == 0;
        l.define(QStringLiteral("MV_VAL1"), debito ? valor : 0.0);
        l.define(QStringLiteral("MV_VAL2"), debito ? 0.0 : valor);
        // Positions after the amount are read only in the detailed mode, since the summary's rows
        // end at the amount. The conditional keeps that read from happening.
        l.define(QStringLiteral("XDESCR_ABRV2"), detalhado ? v[iValor + 1] : QVariant(QString()));
        l.define(QStringLiteral("XMV_NDOC_AB"), detalhado ? v[iValor + 2] : QVariant(QString()));
        return true;
    };
    auto fonte = std::make_unique<FonteContas>(db, consultaDiarioContas(f), preenche);
    // The converter takes the party's currency from position 10. Rows are merged for the summary
    // alone, whose ORDER BY brings a document's movements together.
    fonte->defineValor({iValor,
                        [m, alvo, iValor](const QVariantList& v) {
                            return converteConta(Campos::valorNumerico(v[iValor]), m->daConta(v[10]), alvo);
                        },
                        alvo.casas, f.modo == ModoDiarioContas::Sintetico});
    PreparacaoRelatorio p;
    p.relatorio = std::move(r);
    p.definicao = std::move(fonte);
    return p;
}

// Packs a party into one text: the type padded on the left to three characters, then the code.
// Type "C" with code 12 gives two blanks followed by "C12". The type must not be longer than three
// characters, as it is not cut and would spill into the number.
QString ligacaoTerceiro(const QString& tipo, qint32 codigo)
{
    return tipo.rightJustified(3, QLatin1Char(' ')) + QString::number(codigo);
}

// Takes apart what ligacaoTerceiro() built: the first three characters are the type, the rest the
// code. It answers false for a text too short to hold both, for a code that is not a whole number
// and for a blank type. In this last case the two outputs have already been written, so callers
// must go by the result.
bool leLigacaoTerceiro(const QString& ligacao, QString& tipo, qint32& codigo)
{
    if (ligacao.size() < 4)
        return false;
    bool ok = false;
    // toInt() reports failure through ok for an empty, malformed or overflowing number, and
    // nothing has been assigned to the outputs at that point.
    const qint32 c = ligacao.mid(3).toInt(&ok);
    if (!ok)
        return false;
    tipo = ligacao.left(3).trimmed();
    codigo = c;
    return !tipo.isEmpty();
}

} // namespace Listagens
