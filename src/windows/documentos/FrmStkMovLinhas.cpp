// The document editor's line grid: the rules that answer the user's editing (the acceptance of
// a cell with its stock check and number test, the numeric key filter, the repeated-article
// warning, the completion of a line when the cursor leaves it and the totals after it) and the
// grid's commands (the article search, the price choice, Insert, Enter and the grid's new row).
#include "windows/documentos/FrmStkMov.h"

#include "base/Dinheiro.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/documentos/ArtigosDinamicos.h"
#include "data/documentos/VerificacaoStock.h"
#include "platform/grelhas/DelegadoGrelha.h"
#include "platform/grelhas/Grelha.h"
#include "platform/relatorios/Formato.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTableView>


namespace {

const QString kFormatoStock = QStringLiteral("# ##0.000");

QString textoValorInvalido()
{
    return QStringLiteral("Atenção! Digitou um valor inválido na coluna!");
}

bool numericaEditavel(int coluna)
{
    return coluna >= Movimentos::ColQuantidade && coluna <= Movimentos::ColComissao;
}

// The editor of a cell that holds a widget (the widget itself or one inside it).
QWidget* editorDe(QTableView* t, QWidget* w)
{
    while (w && w->parentWidget() != t->viewport())
        w = w->parentWidget();
    return w;
}

} // namespace

void FrmStkMov::ligaGrelhaLinhas()
{
    Movimentos::ModeloLinhas& m = m_doc.linhas();
    m.defineAceitacao([this](int linha, int coluna, QVariant& valor) { return aceitaCelula(linha, coluna, valor); });
    m.defineDescricaoEditavel([this](const QString& codigo) {
        const auto i = m_descricoes.constFind(codigo);
        if (i != m_descricoes.constEnd())
            return *i;
        const ResultadoDe<std::optional<bool>> r = Movimentos::descricaoAlteravel(ModBD::bdEmpresa(), codigo);
        const bool editavel = !r || !*r || **r;
        m_descricoes.insert(codigo, editavel);
        return editavel;
    });
    connect(&m, &Movimentos::ModeloLinhas::celulaEditada, this, &FrmStkMov::celulaAceite);
    connect(Grid, &Grelhas::Grelha::linhaMudou, this, &FrmStkMov::mudouLinha);
    // The buttons of the code and price cells: the mouse's way to the search and the prices.
    Grid->defineBotaoCelula(Movimentos::ColCodigo);
    Grid->defineBotaoCelula(Movimentos::ColPreco);
    connect(Grid, &Grelhas::Grelha::botaoPremido, this, [this](int, int coluna) { botaoCelula(coluna); });
    // Text that is no number goes through the acceptance, which tells it and keeps the cell.
    if (auto* d = qobject_cast<Grelhas::DelegadoGrelha*>(Grid->tabela()->itemDelegate()))
        connect(d, &Grelhas::DelegadoGrelha::numeroInvalido, this, [this](const QModelIndex& i, const QString& texto) {
            Movimentos::ModeloLinhas& m = m_doc.linhas();
            m.setData(m.index(Grid->linhaModelo(i.row()), i.column()), texto, Qt::EditRole);
        });
    if (!m_artigoDinamico)
        m_artigoDinamico = [this](const QString& codigo) -> ResultadoDe<std::optional<Movimentos::ArtigoLinha>> {
            const ResultadoDe<Movimentos::ArtigoComposto> r = Movimentos::criaArtigoDinamico(ModBD::bdEmpresa(), codigo);
            if (!r)
                return Resultado(r);
            if (r->falha == Movimentos::FalhaDinamico::TabelaInexistente || r->falha == Movimentos::FalhaDinamico::CodigoInexistente)
                Prompt::mensagem(r->falha == Movimentos::FalhaDinamico::TabelaInexistente ? Movimentos::textoTabelaDinamicaInexistente()
                                                                              : Movimentos::textoCodigoDinamicoInexistente(),
                                 Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, Movimentos::tituloRecusaArtigo());
            return r->artigo;
        };
}

bool FrmStkMov::aceitaCelula(int linha, int coluna, QVariant& valor)
{
    Movimentos::ModeloLinhas& m = m_doc.linhas();
    auto vazia = [](const QVariant& v) { return !Movimentos::numeroCelula(v).has_value() && v.toString().trimmed().isEmpty(); };
    // An empty quantity or price is 0, whichever cell is accepted.
    for (const int c : {int(Movimentos::ColQuantidade), int(Movimentos::ColPreco)}) {
        if (c == coluna) {
            if (vazia(valor))
                valor = 0.0;
        } else if (vazia(m.celula(linha, c))) {
            m.defineCelula(linha, c, 0.0);
        }
    }
    if (!numericaEditavel(coluna))
        return true;

    // What is no number ("1e400", "2,5x") is told, and the cell keeps the value it had.
    const std::optional<double> n = Movimentos::numeroCelula(valor);
    if (!n) {
        Prompt::mensagem(textoValorInvalido(), Prompt::Botoes::Ok, Prompt::Icone::Critico);
        Grid->tabela()->setFocus();
        return false;
    }
    valor = *n;
    const Movimentos::ConfiguracaoTipo& cfg = m_doc.configuracao;
    const QString codigo = m.celula(linha, Movimentos::ColCodigo).toString().trimmed();
    if (coluna == Movimentos::ColQuantidade && !codigo.isEmpty() && (cfg.iSinalStock != 0 || m_doc.iTipoMov == 6)
        && cfg.iControloStock > 0 && VerificaStock(codigo, cfg.iSinalStock * *n))
        valor = 0.0;   // refused: the quantity is 0
    return true;
}

bool FrmStkMov::VerificaStock(const QString& codigo, double quantidade)
{
    Movimentos::PedidoStock p;
    p.artigo = codigo;
    p.quantidade = quantidade;
    p.iControloStock = m_doc.configuracao.iControloStock;
    p.iTipoMov = m_doc.iTipoMov;
    p.armazem = qint32(CmbArmS->currentIndex() < 0 ? 0 : CmbArmS->currentData().toLongLong());
    p.data = TxtData->date();
    p.chaveCabecalho = m_doc.vChave;
    const ResultadoDe<Movimentos::VerificacaoStock> v = Movimentos::verificaStock(ModBD::bdEmpresa(), p);
    if (!v) {
        Prompt::mostraFalha(v);
        return false;
    }
    if (!v->contado)
        return false;
    txtStkMin->setText(Relatorios::formataNumero(v->minimo, kFormatoStock));
    txtExist->setText(Relatorios::formataNumero(v->existencia, kFormatoStock));
    if (v->aviso != Movimentos::AvisoStock::Nenhum) {
        Prompt::mensagem(Movimentos::textoAvisoStock(v->aviso), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, Movimentos::tituloAvisoStock());
        Grid->tabela()->setFocus();
    }
    return v->recusa;
}

void FrmStkMov::celulaAceite(int linha, int coluna)
{
    if (coluna != Movimentos::ColCodigo)
        return;
    m_descricoes.clear();
    if (m_carregar || !m_doc.configuracao.bAvisaRepetidos)
        return;
    const Movimentos::ModeloLinhas& m = m_doc.linhas();
    const QString codigo = m.celula(linha, Movimentos::ColCodigo).toString();
    if (codigo.isEmpty() || m.contaCodigo(codigo, linha) < 1)
        return;
    Prompt::mensagem(QStringLiteral("O Artigo \"") + codigo + QStringLiteral("\" existe mais que uma vez neste documento!"),
                     Prompt::Botoes::Ok);
}

void FrmStkMov::mudouLinha(int anterior, int nova)
{
    if (anterior == nova)
        return;
    // The price choice belongs to the line it was made for.
    m_precos.clear();
    if (m_menuPrecos)
        m_menuPrecos->close();
    if (m_carregar || anterior < 0 || anterior >= m_doc.linhas().rowCount())
        return;
    // The line left is written: completed, then the totals.
    if (m_doc.linhas().completaLinha(anterior))
        CalculaValorTotal();
}

// ---- Commands ------------------------------------------------------------------------------------

void FrmStkMov::procuraArtigo()
{
    Movimentos::ModeloLinhas& m = m_doc.linhas();
    if (m.soLeitura())
        return;
    const int linha = qMax(0, Grid->linhaActual());
    const std::optional<QString> codigo =
        m_procuraArtigo ? m_procuraArtigo() : FrmLocaliza::escolheArtigo(ModBD::bdEmpresa(), this);
    if (!codigo || codigo->isEmpty())
        return;
    // The program's change: it fills the line without marking the document changed.
    const QScopedValueRollback<int> g(m_carregar, m_carregar + 1);
    if (m.celula(linha, Movimentos::ColCodigo).toString() == *codigo) {
        preencheLinha(linha, Movimentos::ColCodigo, true);
        CalculaValorTotal();
    } else {
        m.defineCelula(linha, Movimentos::ColCodigo, *codigo);
    }
}

void FrmStkMov::mostraPrecos()
{
    m_precos.clear();
    if (m_menuPrecos)
        m_menuPrecos->deleteLater();
    const int linha = Grid->linhaActual();
    if (linha < 0 || m_doc.linhas().soLeitura())
        return;
    const QString codigo = m_doc.linhas().celula(linha, Movimentos::ColCodigo).toString().trimmed();
    const ResultadoDe<QList<double>> r = Movimentos::precosEscolha(ModBD::bdEmpresa(), codigo, m_doc.bIsentoIva, m_doc.precoComIva());
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    m_precos = *r;
    if (m_precos.isEmpty())
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuPrecos"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const double v : std::as_const(m_precos)) {
        // The choice goes through the acceptance of the price cell, as if typed.
        connect(menu->addAction(Dinheiro::textoGeral(v)), &QAction::triggered, this, [this, linha, v] {
            Movimentos::ModeloLinhas& m = m_doc.linhas();
            m.setData(m.index(linha, Movimentos::ColPreco), v, Qt::EditRole);
        });
    }
    m_menuPrecos = menu;
    QTableView* t = Grid->tabela();
    const QRect celula = t->visualRect(t->currentIndex());
    menu->popup(t->viewport()->mapToGlobal(celula.bottomLeft()));
}

void FrmStkMov::InsereLinha()
{
    Movimentos::ModeloLinhas& m = m_doc.linhas();
    const int linha = qMax(0, Grid->linhaActual());
    const int coluna = qMax(0, Grid->tabela()->currentIndex().column());
    if (m.insereLinha(linha))
        vaiPara(linha, coluna);
}

bool FrmStkMov::cancelaEdicaoCelula(QWidget* w)
{
    QTableView* t = Grid ? Grid->tabela() : nullptr;
    QWidget* editor = t && w && w != t ? editorDe(t, w) : nullptr;
    if (!editor)
        return false;
    terminaEdicao(editor, false);
    t->setFocus();
    return true;
}

void FrmStkMov::botaoCelula(int coluna)
{
    QTableView* t = Grid->tabela();
    if (m_doc.soLeitura())
        return;
    // An edit open in the cell ends as the keys end it: dropped for the search, written for
    // the prices.
    QWidget* foco = QApplication::focusWidget();
    QWidget* editor = foco && foco != t ? editorDe(t, foco) : nullptr;
    if (coluna == Movimentos::ColCodigo || coluna == Movimentos::ColDescricao) {
        terminaEdicao(editor, false);
        t->setFocus();
        procuraArtigo();
    } else if (coluna == Movimentos::ColPreco) {
        terminaEdicao(editor, true);
        t->setFocus();
        mostraPrecos();
    }
}

void FrmStkMov::terminaEdicao(QWidget* editor, bool grava)
{
    QAbstractItemDelegate* d = Grid->tabela()->itemDelegate();
    if (!editor || !d)
        return;
    if (grava)
        emit d->commitData(editor);
    emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void FrmStkMov::vaiPara(int linha, int coluna)
{
    Movimentos::ModeloLinhas& m = m_doc.linhas();
    if (linha >= m.rowCount()) {
        const int nova = m.novaLinha();
        if (nova < 0)
            return;
        linha = nova;
    }
    QTableView* t = Grid->tabela();
    t->setCurrentIndex(t->model()->index(Grid->linhaVista(linha), coluna));
    t->setFocus();
}

bool FrmStkMov::teclaLinhas(QWidget* w, QKeyEvent* k)
{
    QTableView* t = Grid ? Grid->tabela() : nullptr;
    if (!t || m_doc.soLeitura())
        return false;
    const bool naTabela = w == t;
    QWidget* editor = naTabela ? nullptr : editorDe(t, w);
    if (!naTabela && !editor)
        return false;
    const QModelIndex actual = t->currentIndex();
    const int coluna = actual.isValid() ? actual.column() : -1;
    const int linha = Grid->linhaActual();
    const Qt::KeyboardModifiers mod = k->modifiers() & ~Qt::KeypadModifier;
    const int tecla = k->key();

    if (tecla == Qt::Key_Insert && mod == Qt::NoModifier) {
        terminaEdicao(editor, true);
        InsereLinha();
        return true;
    }
    if (tecla == Qt::Key_F9 && mod == Qt::NoModifier && (coluna == Movimentos::ColCodigo || coluna == Movimentos::ColDescricao)) {
        terminaEdicao(editor, false);
        procuraArtigo();
        return true;
    }
    if (tecla == Qt::Key_F4 && mod == Qt::NoModifier && coluna == Movimentos::ColPreco) {
        terminaEdicao(editor, true);
        mostraPrecos();
        return true;
    }
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && linha >= 0) {
        terminaEdicao(editor, true);
        // Enter moves on: to the next line's code from the VAT rate or the withholding, over a
        // description the article protects, else to the next column shown.
        int destino = -1;
        if (coluna != Movimentos::ColIva && coluna != Movimentos::ColRetencao) {
            const QString codigo = m_doc.linhas().celula(linha, Movimentos::ColCodigo).toString();
            const bool salta = coluna == Movimentos::ColCodigo && !codigo.isEmpty()
                && !(m_doc.linhas().flags(m_doc.linhas().index(linha, Movimentos::ColDescricao)) & Qt::ItemIsEditable);
            for (int c = coluna + (salta ? 2 : 1); c < Movimentos::kColunasLinha && destino < 0; ++c)
                if (!Grid->colunaOculta(c))
                    destino = c;
        }
        if (destino < 0)
            vaiPara(linha + 1, Movimentos::ColCodigo);
        else
            vaiPara(linha, destino);
        return true;
    }
    if (tecla == Qt::Key_Down && mod == Qt::NoModifier && linha >= 0 && linha == m_doc.linhas().rowCount() - 1) {
        // The grid's new row, past a last line that holds something.
        terminaEdicao(editor, true);
        if (!m_doc.linhas().linha(linha).vazia())
            vaiPara(linha + 1, qMax(0, coluna));
        return true;
    }

    // In the numeric columns a full stop types the decimal comma: in a cell's editor the number
    // box's own keys take it (the keypad's comma, or the grouping point a comma after it shows it
    // was). Every other character reaches the cell as typed: a letter dropped on the way would
    // turn "1e400" into 1400 without a word, while a text that is no number is told when the cell
    // is left.
    const QString texto = k->text();
    if (!numericaEditavel(coluna) || texto.size() != 1 || (mod & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = texto.at(0);
    if (c == QLatin1Char('.')) {
        if (qobject_cast<QLineEdit*>(editor)) {
            return false;
        } else if (naTabela) {
            QKeyEvent virgula(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
            QApplication::sendEvent(t, &virgula);
        }
        return true;
    }
    return c == QLatin1Char('\r');
}
