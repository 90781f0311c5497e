/*
 * Turns stored document lines into typed cells for the editor and back into the values a save
 * writes, with a table model holding them in between. leLinhas reads the rows and linhaDeGuardada
 * converts them; ModeloLinhas then takes edits, picked lines and filled lines, and
 * valoresParaGravar produces the result. Beside the shown price a line carries its net price, and
 * beside its article and VAT rate an exemption reason; edits that make either stale drop it. Grid
 * edits pass through setData, which asks the acceptance callback, and then defineCelula, which
 * converts, stores and signals.
 */
#include "data/documentos/LinhasMovimento.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QSqlQuery>

namespace Movimentos {

namespace {

// Indexed by ColunaLinha, so the order must follow that enum.
const std::array<const char*, kColunasLinha> kNomes = {
    "Código",   "Descrição", "Quant.",         "Preço unitário", "Valor", "Desconto 1", "Desconto 2", "I.V.A.",
    "Comissão", "Encomenda", "N.º Série/Loc.", "Retenção",       "Enc Tipo", "Cor",     "Tamanho",    "Custo"};

bool valida(int coluna)
{
    return coluna >= 0 && coluna < kColunasLinha;
}

// Numbers are held as double whatever type the database gave; text that is no number becomes an
// empty cell rather than 0.
QVariant celulaNumero(const QVariant& v)
{
    const std::optional<double> n = numeroCelula(v);
    return n ? QVariant(*n) : QVariant();
}

double ouZero(const QVariant& v)
{
    return numeroCelula(v).value_or(0);
}

// The exemption reason a line keeps is the one of its article at its VAT rate: a line whose
// article or rate changes, however it changes (a cell edited, the line filled again from
// another article), lets it go, and its save gives it the reason of what it is now.
void largaMotivoMudado(const LinhaMovimento& antes, LinhaMovimento& depois)
{
    // The rates are compared as optionals: two empty rates are equal, but an empty rate and 0 are
    // not, so going from one to the other drops the reason.
    if (textoDeCampo(antes.celulas[ColCodigo]) != textoDeCampo(depois.celulas[ColCodigo])
        || numeroCelula(antes.celulas[ColIva]) != numeroCelula(depois.celulas[ColIva]))
        depois.motivoIsencao = QVariant();
}

} // namespace

std::optional<double> numeroCelula(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    // A text as typed; a number as it is, even one that the save refuses (an infinity).
    if (v.typeId() == QMetaType::QString)
        return Dinheiro::numeroTecleado(v.toString());
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QString nomeColunaLinha(int coluna)
{
    return valida(coluna) ? QString::fromUtf8(kNomes[std::size_t(coluna)]) : QString();
}

bool colunaNumerica(int coluna)
{
    return (coluna >= ColQuantidade && coluna <= ColComissao) || coluna == ColRetencao || coluna == ColCusto;
}

double precoComIva(double liquido, double taxaIva)
{
    // A net price of 10 at 23 gives 12.30.
    return ModMain::ArredondaValor(liquido * (1 + taxaIva / 100), 2);
}

double precoSemIva(double comIva, double taxaIva)
{
    // A rate of -100 makes the divisor 0; the price is then answered as 0 instead of dividing.
    const double divisor = 1 + taxaIva / 100;
    if (divisor == 0)
        return 0;
    // Four decimals let a price in cents survive the round trip: 9.99 at 23 gives 8.1220, and
    // 8.1220 x 1.23 = 9.99006, shown as 9.99 again.
    return ModMain::ArredondaValor(comIva / divisor, 4);
}

bool LinhaMovimento::vazia() const
{
    for (int i = 0; i < kColunasLinha; ++i) {
        const QVariant& c = celulas[std::size_t(i)];
        // A numeric 0 counts as content, and so does text made of spaces. A row that completaLinha
        // has filled with zeros is therefore no longer empty.
        if (i != ColValor && c.isValid() && !c.isNull() && !(c.typeId() == QMetaType::QString && c.toString().isEmpty()))
            return false;
    }
    return true;
}

LinhaMovimento linhaDeGuardada(const LinhaGuardada& g, bool bPrecoComIva, int decimais)
{
    LinhaMovimento l;
    auto& c = l.celulas;
    c[ColCodigo] = textoDeCampo(g.codArt);
    c[ColDescricao] = textoDeCampo(g.designacao);
    c[ColQuantidade] = celulaNumero(g.quantidade);
    // The net price is kept apart from the cell because the cell may hold the rounded price with
    // VAT. A Null price keeps no net price and leaves the cell empty.
    const std::optional<double> preco = numeroCelula(g.preco);
    if (preco) {
        l.precoLiquido = *preco;
        c[ColPreco] = bPrecoComIva ? precoComIva(*preco, ouZero(g.iva)) : *preco;
    } else {
        c[ColPreco] = QVariant();
    }
    // The value comes from the price as shown, already rounded. With VAT included, net 1.11 at 23
    // shows 1.37, so a quantity of 3 gives 4.11, not the 4.10 that 3.33 x 1.23 would round to.
    c[ColValor] = ModMain::ArredondaValor(ouZero(c[ColQuantidade]) * ouZero(c[ColPreco]), decimais);
    c[ColDesconto1] = celulaNumero(g.desc1);
    c[ColDesconto2] = celulaNumero(g.desc2);
    c[ColIva] = celulaNumero(g.iva);
    c[ColComissao] = celulaNumero(g.comissao);
    c[ColEncomenda] = textoDeCampo(g.encomenda);
    c[ColNSerie] = textoDeCampo(g.nserie);
    c[ColRetencao] = celulaNumero(g.ret);
    c[ColEncTipo] = textoDeCampo(g.encTipo);
    c[ColCor] = textoDeCampo(g.cor);
    c[ColTamanho] = textoDeCampo(g.tamanho);
    c[ColCusto] = celulaNumero(g.custo);
    return l;
}

ValoresLinha valoresParaGravar(const LinhaMovimento& l, bool bPrecoComIva)
{
    const auto& c = l.celulas;
    ValoresLinha v;
    v.codArt = textoDeCampo(c[ColCodigo]);
    v.designacao = textoDeCampo(c[ColDescricao]).replace(QLatin1Char('\''), QChar(0x00B4));
    v.quantidade = ouZero(c[ColQuantidade]);
    v.iva = ouZero(c[ColIva]);
    // The kept net price goes first because the shown one may have lost decimals: net 8.125 at 23
    // shows 9.99, which would come back as 8.1220. The VAT rate is read above, since the
    // conversion needs it.
    if (l.precoLiquido)
        v.preco = *l.precoLiquido;
    else if (bPrecoComIva)
        v.preco = precoSemIva(ouZero(c[ColPreco]), v.iva);
    else
        v.preco = ouZero(c[ColPreco]);
    v.desc1 = ouZero(c[ColDesconto1]);
    v.desc2 = ouZero(c[ColDesconto2]);
    v.comissao = ouZero(c[ColComissao]);
    v.encomenda = textoDeCampo(c[ColEncomenda]);
    v.nserie = textoDeCampo(c[ColNSerie]);
    v.ret = ouZero(c[ColRetencao]);
    v.encTipo = ModMain::valorInicial(textoDeCampo(c[ColEncTipo]));
    v.cor = textoDeCampo(c[ColCor]);
    v.tamanho = textoDeCampo(c[ColTamanho]);
    v.custo = ouZero(c[ColCusto]);
    v.motivoIsencao = l.motivoIsencao;
    return v;
}

ResultadoDe<std::vector<LinhaMovimento>> leLinhas(QSqlDatabase db, const QVariant& chaveCabecalho, bool bPrecoComIva,
                                                  int decimais)
{
    std::vector<LinhaMovimento> r;
    // A document without a key yet has no stored lines: an empty list, not a failure, and no query
    // is run.
    if (chaveCabecalho.isNull() || !chaveCabecalho.isValid())
        return r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The first fifteen columns must stay in the field order of LinhaGuardada, which is filled by
    // position below; the exemption reason comes last, at position 15, and is set on the line
    // apart.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, PRECO_LS, IVA_LS, DESC1_LS, DESC2_LS, "
                                     "COMV_LS, Encom_LS, nserie, Ret, Encomt_LS, Cor, Tamanho, Custo, %1 FROM vrellinstk "
                                     "WHERE CAB_NUMERO = ? ORDER BY CAB_NUMERO, CAB_LINHA")
                          .arg(QLatin1String(Esquema::kMotivoIsencaoLinha)),
                      {chaveCabecalho}))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        LinhaGuardada g{q.value(0),  q.value(1),  q.value(2),  q.value(3),  q.value(4),
                        q.value(5),  q.value(6),  q.value(7),  q.value(8),  q.value(9),
                        q.value(10), q.value(11), q.value(12), q.value(13), q.value(14)};
        r.push_back(linhaDeGuardada(g, bPrecoComIva, decimais));
        // A database Null may carry a type; it is replaced by a plain QVariant(), the same form
        // largaMotivoMudado leaves.
        r.back().motivoIsencao = q.value(15).isNull() ? QVariant() : q.value(15);
    }
    return r;
}

// ---- The model ------------------------------------------------------------------------------

ModeloLinhas::ModeloLinhas(QObject* pai)
    : QAbstractTableModel(pai)
{
    // Sets up the one empty row that the model keeps when it has no lines; defineLinhas does the
    // same.
    m_linhas.resize(1);
}

void ModeloLinhas::definePrecoComIva(bool comIva)
{
    if (comIva == m_precoComIva)
        return;
    // This pass needs m_precoComIva to hold the old mode still, as that tells how to read a typed
    // price. 9.99 typed with VAT at 23 becomes net 8.1220, and shows as 8.1220 once prices go net.
    for (LinhaMovimento& l : m_linhas) {
        const std::optional<double> mostrado = numeroCelula(l.celulas[ColPreco]);
        if (!mostrado)
            continue;
        const double iva = ouZero(l.celulas[ColIva]);
        const double liquido = l.precoLiquido ? *l.precoLiquido : (m_precoComIva ? precoSemIva(*mostrado, iva) : *mostrado);
        // Keeping the net price makes later switches start from it, so going back and forth does
        // not round it again.
        l.precoLiquido = liquido;
        l.celulas[ColPreco] = comIva ? Movimentos::precoComIva(liquido, iva) : liquido;
    }
    m_precoComIva = comIva;
    for (LinhaMovimento& l : m_linhas)
        recalculaValor(l);
    if (!m_linhas.empty())
        emit dataChanged(index(0, 0), index(int(m_linhas.size()) - 1, kColunasLinha - 1));
}

void ModeloLinhas::defineSoLeitura(bool soLeitura)
{
    if (soLeitura == m_soLeitura)
        return;
    // Editability changes for the whole table, in flags and in headerData alike; a reset makes the
    // views ask for both again.
    beginResetModel();
    m_soLeitura = soLeitura;
    endResetModel();
}

void ModeloLinhas::defineLinhas(std::vector<LinhaMovimento> linhas)
{
    beginResetModel();
    m_linhas = std::move(linhas);
    if (m_linhas.empty())
        m_linhas.resize(1);
    endResetModel();
}

QVariant ModeloLinhas::celula(int linha, int coluna) const
{
    if (linha < 0 || linha >= rowCount() || !valida(coluna))
        return {};
    return m_linhas[std::size_t(linha)].celulas[std::size_t(coluna)];
}

void ModeloLinhas::recalculaValor(LinhaMovimento& l) const
{
    // With one of the two present the other counts as 0, so a quantity of 3 without a price gives
    // a value of 0, not an empty cell.
    if (!numeroCelula(l.celulas[ColQuantidade]) && !numeroCelula(l.celulas[ColPreco])) {
        l.celulas[ColValor] = QVariant();
        return;
    }
    l.celulas[ColValor] = ModMain::ArredondaValor(ouZero(l.celulas[ColQuantidade]) * ouZero(l.celulas[ColPreco]), m_decimais);
}

bool ModeloLinhas::defineCelula(int linha, int coluna, const QVariant& valor)
{
    if (m_soLeitura || linha < 0 || linha >= rowCount() || !valida(coluna) || coluna == ColValor)
        return false;
    LinhaMovimento& l = m_linhas[std::size_t(linha)];
    QVariant novo;
    if (colunaNumerica(coluna)) {
        // Null or blank text clears a numeric cell, as novo stays empty. Other text that is no
        // number is refused, and the cell keeps its content.
        if (!valor.isNull() && valor.isValid() && !(valor.typeId() == QMetaType::QString && valor.toString().trimmed().isEmpty())) {
            const std::optional<double> n = numeroCelula(valor);
            if (!n)
                return false;
            novo = *n;
        }
    } else {
        novo = textoDeCampo(valor);
    }
    const QVariant& antigo = l.celulas[std::size_t(coluna)];
    // Entering the same content succeeds without a signal and, above all, without dropping the
    // kept net price or the exemption reason. antigo refers into the line itself, so it must not
    // be used after the line is replaced below.
    if (antigo == novo && antigo.isNull() == novo.isNull())
        return true;
    // Edited on a copy, so that largaMotivoMudado can compare the line before and after.
    LinhaMovimento nova = l;
    nova.celulas[std::size_t(coluna)] = novo;
    // The kept net price belongs to the old price and rate. A new rate leaves the shown price and
    // the value alone: with VAT included, it is the net price worked out on saving that changes.
    if (coluna == ColPreco || coluna == ColIva)
        nova.precoLiquido.reset();
    largaMotivoMudado(l, nova);
    l = std::move(nova);
    int ultima = coluna;
    if (coluna == ColQuantidade || coluna == ColPreco) {
        recalculaValor(l);
        ultima = qMax(coluna, int(ColValor));
    }
    // The range runs between the edited column and the value: 2 to 4 for a quantity, 4 to 9 for
    // the order reference, which refreshes a few unchanged cells as well.
    emit dataChanged(index(linha, qMin(coluna, int(ColValor))), index(linha, ultima));
    emit celulaEditada(linha, coluna);
    return true;
}

bool ModeloLinhas::defineLinha(int linha, LinhaMovimento nova)
{
    if (m_soLeitura || linha < 0 || linha >= rowCount())
        return false;
    recalculaValor(nova);
    // Must come before the old line is overwritten, since it compares the two. The kept net price
    // of nova is taken as given, and saving prefers it to the price cell, so the caller has to
    // keep both in step.
    largaMotivoMudado(m_linhas[std::size_t(linha)], nova);
    m_linhas[std::size_t(linha)] = std::move(nova);
    emit dataChanged(index(linha, 0), index(linha, kColunasLinha - 1));
    return true;
}

int ModeloLinhas::acrescentaEscolhidas(const QList<LinhaEscolhida>& escolhidas)
{
    const int c = rowCount();
    // b is the first row to write. With 3 rows, the last one empty, and 2 lines picked, c is 3 and
    // b is 2: row 2 is filled and row 3 is inserted.
    const int b = (c > 0 && m_linhas.back().vazia()) ? c - 1 : c;
    const int n = int(escolhidas.size());
    if (n == 0)
        return c;
    // Announced before the resize, as Qt's models require. One line picked into an empty last row
    // adds no row, so nothing is announced.
    if (b + n > c)
        beginInsertRows({}, c, b + n - 1);
    m_linhas.resize(std::size_t(b + n));
    for (int r = 0; r < n; ++r) {
        const LinhaEscolhida& e = escolhidas.at(r);
        LinhaMovimento l;
        auto& cel = l.celulas;
        cel[ColCodigo] = e.codArt;
        cel[ColDescricao] = e.designacao;
        cel[ColQuantidade] = celulaNumero(e.quantidade);
        cel[ColPreco] = celulaNumero(e.preco);
        // The picked value stands as it came, and is computed again below only when a price is to
        // be shown with VAT.
        cel[ColValor] = celulaNumero(e.valor);
        cel[ColDesconto1] = celulaNumero(e.desc1);
        cel[ColDesconto2] = celulaNumero(e.desc2);
        cel[ColIva] = celulaNumero(e.iva);
        cel[ColComissao] = celulaNumero(e.comissao);
        cel[ColEncomenda] = e.referencia;
        cel[ColEncTipo] = e.tipoOrigem;
        l.motivoIsencao = e.motivoIsencao;
        // The picked price is net, so it is kept as the line's net price and saving writes it
        // unchanged.
        if (const std::optional<double> preco = numeroCelula(e.preco)) {
            l.precoLiquido = *preco;
            if (m_precoComIva) {
                cel[ColPreco] = Movimentos::precoComIva(*preco, ouZero(e.iva));
                recalculaValor(l);
            }
        }
        m_linhas[std::size_t(b + r)] = std::move(l);
    }
    if (b + n > c)
        endInsertRows();
    // The reused row already existed, so the insertion does not cover it and it needs its own
    // change signal.
    if (b < c)
        emit dataChanged(index(b, 0), index(b, kColunasLinha - 1));
    return b;
}

int ModeloLinhas::rowCount(const QModelIndex& pai) const
{
    // A table has no child rows: a valid parent answers 0, here and in columnCount.
    return pai.isValid() ? 0 : int(m_linhas.size());
}

int ModeloLinhas::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : kColunasLinha;
}

QVariant ModeloLinhas::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= rowCount() || !valida(indice.column()))
        return {};
    const QVariant& v = m_linhas[std::size_t(indice.row())].celulas[std::size_t(indice.column())];
    switch (papel) {
    case Qt::DisplayRole:
        if (colunaNumerica(indice.column())) {
            const std::optional<double> n = numeroCelula(v);
            if (!n)
                return QString();
            // A price shows its cents, an amount the decimals of the document's currency.
            if (indice.column() == ColPreco)
                return Dinheiro::textoGeral(*n, 2);
            if (indice.column() == ColValor)
                return Dinheiro::textoGeral(*n, m_decimais);
            return Dinheiro::textoGeral(*n);
        }
        return textoDeCampo(v);
    case Qt::EditRole:
        // Editors get the stored value itself, not the text rounded for display.
        return v;
    case Qt::TextAlignmentRole:
        return colunaNumerica(indice.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                               : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool ModeloLinhas::setData(const QModelIndex& indice, const QVariant& valor, int papel)
{
    if (!indice.isValid() || papel != Qt::EditRole || m_soLeitura)
        return false;
    // The acceptance works on a copy it may change; defineCelula still applies its own checks to
    // the result.
    QVariant novo = valor;
    if (m_aceitacao && !m_aceitacao(indice.row(), indice.column(), novo))
        return false;
    return defineCelula(indice.row(), indice.column(), novo);
}

bool ModeloLinhas::insereLinha(int linha)
{
    // A row equal to the count is allowed and appends.
    if (m_soLeitura || linha < 0 || linha > rowCount())
        return false;
    beginInsertRows({}, linha, linha);
    m_linhas.insert(m_linhas.begin() + linha, LinhaMovimento{});
    endInsertRows();
    return true;
}

int ModeloLinhas::novaLinha()
{
    if (m_soLeitura)
        return -1;
    const int c = rowCount();
    if (c > 0 && m_linhas.back().vazia())
        return c - 1;
    insereLinha(c);
    return c;
}

int ModeloLinhas::contaCodigo(const QString& codigo, int excepto) const
{
    int n = 0;
    for (int r = 0; r < rowCount(); ++r)
        if (r != excepto && textoDeCampo(m_linhas[std::size_t(r)].celulas[ColCodigo]) == codigo)
            ++n;
    return n;
}

bool ModeloLinhas::completaLinha(int linha)
{
    if (m_soLeitura || linha < 0 || linha >= rowCount())
        return false;
    // The cells are written directly, past defineCelula: celulaEditada is not emitted, and an
    // empty rate turned into 0 does not drop the exemption reason or the kept net price.
    LinhaMovimento& l = m_linhas[std::size_t(linha)];
    if (l.vazia())
        return true;
    // Text that is no number becomes 0 here too. Retention and cost are not in the list and stay
    // empty.
    for (const int c : {int(ColQuantidade), int(ColPreco), int(ColDesconto1), int(ColDesconto2), int(ColIva), int(ColComissao)})
        if (!numeroCelula(l.celulas[std::size_t(c)]))
            l.celulas[std::size_t(c)] = 0.0;
    recalculaValor(l);
    emit dataChanged(index(linha, 0), index(linha, kColunasLinha - 1));
    return true;
}

QVariant ModeloLinhas::headerData(int seccao, Qt::Orientation orientacao, int papel) const
{
    // Row headers and columns out of range are left to Qt's default.
    if (orientacao != Qt::Horizontal || !valida(seccao))
        return QAbstractTableModel::headerData(seccao, orientacao, papel);
    Grelhas::Coluna c;
    c.nome = nomeColunaLinha(seccao);
    c.legenda = c.nome;
    c.tipo = colunaNumerica(seccao) ? Grelhas::TipoColuna::Numero : Grelhas::TipoColuna::Texto;
    c.editavel = !m_soLeitura && seccao != ColValor;
    // The percentages of a line (its discounts, its VAT rate, its commission) from 0 to 100.
    if (seccao == ColDesconto1 || seccao == ColDesconto2 || seccao == ColIva || seccao == ColComissao) {
        c.minimo = 0;
        c.maximo = 100;
    }
    // A price that includes VAT is shown, counted and stored back to the cent (precoComIva): one
    // typed with more decimals is rounded to it as it is written, never shown with decimals the
    // document does not keep.
    if (seccao == ColPreco && m_precoComIva)
        c.casas = 2;
    if (papel == Qt::DisplayRole)
        return c.legenda;
    return Grelhas::dadoCabecalho(c, papel);
}

Qt::ItemFlags ModeloLinhas::flags(const QModelIndex& indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The value is computed, so it cannot be edited; defineCelula refuses it as well.
    if (!m_soLeitura && indice.column() != ColValor)
        f |= Qt::ItemIsEditable;
    // An article whose description may not change in a document.
    if (indice.column() == ColDescricao && m_descricaoEditavel && indice.row() < rowCount()) {
        // A line without a code is free text and its description stays editable. The callback is
        // asked here alone: defineCelula and defineLinha write a description without consulting
        // it.
        const QString codigo = textoDeCampo(m_linhas[std::size_t(indice.row())].celulas[ColCodigo]);
        if (!codigo.isEmpty() && !m_descricaoEditavel(codigo))
            f &= ~Qt::ItemIsEditable;
    }
    return f;
}

} // namespace Movimentos
