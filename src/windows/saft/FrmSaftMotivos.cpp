/*
 * Gives sales lines at 0 % their exemption reason, either for many stored lines in a grid or for
 * one line in a modal question. Carrega reads the reasons and the period's lines and builds the
 * grid; Grava collects the choices, stores them and calls Carrega again. m_linhas runs parallel to
 * the grid rows and tells Grava which document line a row stands for, so the two must change
 * together. The modal question is also wrapped as a callable that other code can hold and call.
 * Both ways fill their lists with preencheMotivosIsencao, and valid item data marks a real choice.
 */
#include "windows/saft/FrmSaftMotivos.h"

#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/regras/MotivoIsencao.h"
#include "data/saft/MotivosLinhas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The values are column positions and follow the order of the header labels set in the
// constructor. kColunas stays last so that it equals the number of columns, 8; a new column needs
// its label at the same position.
enum Coluna { CDocumento, CData, CTerceiro, CLinha, CArtigo, CDescricao, CValor, CMotivo, kColunas };

// The flags leave out ItemIsEditable, so a cell can be selected but not typed over. The table
// takes ownership of the item through setItem.
QTableWidgetItem* celula(const QString& texto, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* i = new QTableWidgetItem(texto);
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    i->setTextAlignment(alinhamento);
    return i;
}

// Whether "Isenções de Iva" holds a reason to choose (a row with a text).
bool temMotivos(const QHash<qint64, QString>& motivos)
{
    // Uses the same test as preencheMotivosIsencao, so the two agree: a table whose rows all have
    // blank texts counts as having no reasons.
    for (auto i = motivos.cbegin(); i != motivos.cend(); ++i)
        if (!Regras::motivoDoCodigo(motivos, i.key()).isEmpty())
            return true;
    return false;
}

} // namespace

void preencheMotivosIsencao(QComboBox* lista, const QHash<qint64, QString>& motivos)
{
    lista->clear();
    // The blank entry carries an invalid QVariant. Callers test isValid() on the current data,
    // which tells "none chosen" apart from any code, even 0.
    lista->addItem(QString(), QVariant());
    QList<qint64> codigos = motivos.keys();
    // A QHash gives its keys in no fixed order. Sorting them as numbers keeps the list stable and
    // puts 2 before 10.
    std::sort(codigos.begin(), codigos.end());
    for (const qint64 c : std::as_const(codigos)) {
        // Codes without a text are skipped, so an entry's position says nothing about its code;
        // read the code from the item data. Code 7 with the text "Exportação" shows as "7 -
        // Exportação".
        const QString texto = Regras::motivoDoCodigo(motivos, c);
        if (!texto.isEmpty())
            lista->addItem(QStringLiteral("%1 - %2").arg(c).arg(texto), c);
    }
}

QString textoSemMotivosNaTabela()
{
    return QString::fromUtf8("A tabela \"Isenções de Iva\" não tem nenhum motivo de isenção para escolher. Acrescente-os "
                             "no menu Ficheiros, \"Tabelas auxiliares\", separador \"Isenções de Iva\", ou indique a "
                             "isenção na ficha do artigo ou do terceiro.");
}

std::optional<QString> escolheMotivoIsencao(QWidget* pai, const QString& texto, const QHash<qint64, QString>& motivos)
{
    QDialog caixa(pai);
    caixa.setWindowTitle(QString::fromUtf8("Motivo de isenção"));
    auto* v = new QVBoxLayout(&caixa);
    auto* l = new QLabel(texto, &caixa);
    l->setWordWrap(true);
    v->addWidget(l);
    auto* lista = new QComboBox(&caixa);
    lista->setObjectName(QStringLiteral("cmbMotivo"));
    // Filling leaves the blank entry current, which matches the OK button starting disabled
    // further down.
    preencheMotivosIsencao(lista, motivos);
    // No reason to choose: the dialog says so and where to add one, and only cancels.
    const bool vazia = lista->count() <= 1;
    auto* botoes = new QDialogButtonBox(&caixa);
    if (vazia) {
        // The hidden list still exists with its blank entry current, so the check after exec() can
        // read it in this branch too.
        lista->hide();
        auto* aviso = new QLabel(textoSemMotivosNaTabela(), &caixa);
        aviso->setObjectName(QStringLiteral("labSemMotivos"));
        aviso->setWordWrap(true);
        v->addWidget(aviso);
        botoes->addButton(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    } else {
        v->addWidget(lista);
        // OK takes a reason: it waits for one to be chosen.
        QPushButton* ok = botoes->addButton(QDialogButtonBox::Ok);
        ok->setText(QStringLiteral("OK"));
        ok->setEnabled(false);
        // Going back to the blank entry disables OK again, because its data is invalid. Having ok
        // as the context ends the connection with the button.
        QObject::connect(lista, &QComboBox::currentIndexChanged, ok,
                         [lista, ok] { ok->setEnabled(lista->currentData().isValid()); });
        botoes->addButton(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    }
    QObject::connect(botoes, &QDialogButtonBox::accepted, &caixa, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &caixa, &QDialog::reject);
    v->addStretch();
    v->addWidget(botoes);
    caixa.setMinimumWidth(480);
    if (caixa.exec() != QDialog::Accepted || !lista->currentData().isValid())
        return std::nullopt;
    // Looks the text up again by code because the entry shows "code - text", while the caller gets
    // the text alone.
    const QString motivo = Regras::motivoDoCodigo(motivos, lista->currentData().toLongLong());
    if (motivo.isEmpty())
        return std::nullopt;
    return motivo;
}

Regras::EscolhaMotivo perguntaMotivoIsencao(QWidget* pai, QSqlDatabase db)
{
    // The callable keeps the pai pointer, so pai must outlive it. A failed read is shown here and
    // then returned as no answer, which the caller can't tell from a cancel.
    return [pai, db](const QString& pergunta) -> std::optional<QString> {
        const ResultadoDe<QHash<qint64, QString>> motivos = Regras::leMotivosIsencao(db);
        if (!motivos) {
            Prompt::mostraFalha(motivos);
            return std::nullopt;
        }
        return escolheMotivoIsencao(pai, pergunta, *motivos);
    };
}

FrmSaftMotivos::FrmSaftMotivos(QWidget* pai, const QDate& inicio, const QDate& fim)
    : QDialog(pai)
{
    setWindowTitle(Saft::tituloJanelaMotivos());
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    // A date that isn't valid falls back to the current calendar year: opened in 2024 without
    // dates, the period runs from 01-01-2024 to 31-12-2024.
    const QDate hoje = QDate::currentDate();
    txtInicio = new QDateEdit(inicio.isValid() ? inicio : QDate(hoje.year(), 1, 1), this);
    txtFim = new QDateEdit(fim.isValid() ? fim : QDate(hoje.year(), 12, 31), this);
    for (QDateEdit* d : {txtInicio, txtFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    cmdLer = new QPushButton(QStringLiteral("&Ler"), this);
    topo->addWidget(new QLabel(QStringLiteral("De:"), this));
    topo->addWidget(txtInicio);
    topo->addWidget(new QLabel(QString::fromUtf8("Até:"), this));
    topo->addWidget(txtFim);
    topo->addWidget(cmdLer);
    topo->addStretch();
    v->addLayout(topo);
    auto* nota = new QLabel(QString::fromUtf8("Linhas à taxa de IVA de 0% sem motivo de isenção, que o ficheiro SAF-T "
                                              "não aceita. Escolha o motivo de cada uma: fica gravado só na linha, sem "
                                              "mudar valores, fichas de terceiros nem artigos."),
                            this);
    nota->setWordWrap(true);
    v->addWidget(nota);
    Grelha = new QTableWidget(0, kColunas, this);
    Grelha->setHorizontalHeaderLabels({QStringLiteral("Documento"), QStringLiteral("Data"), QStringLiteral("Terceiro"),
                                       QStringLiteral("Linha"), QStringLiteral("Artigo"), QString::fromUtf8("Descrição"),
                                       QStringLiteral("Valor"), QString::fromUtf8("Motivo de isenção")});
    Grelha->horizontalHeader()->setSectionResizeMode(CDescricao, QHeaderView::Stretch);
    Grelha->horizontalHeader()->setSectionResizeMode(CMotivo, QHeaderView::Stretch);
    Grelha->verticalHeader()->hide();
    v->addWidget(Grelha);
    labMsg = new QLabel(this);
    // What to do when the table has no reason runs long: on lines of its own, in the window's width.
    labMsg->setWordWrap(true);
    v->addWidget(labMsg);
    auto* baixo = new QHBoxLayout;
    cmdGravar = new QPushButton(QStringLiteral("&Gravar"), this);
    CmdSair = new QPushButton(QStringLiteral("&Sair"), this);
    baixo->addStretch();
    baixo->addWidget(cmdGravar);
    baixo->addWidget(CmdSair);
    v->addLayout(baixo);
    resize(900, 480);
    connect(cmdLer, &QPushButton::clicked, this, &FrmSaftMotivos::Carrega);
    connect(cmdGravar, &QPushButton::clicked, this, &FrmSaftMotivos::Grava);
    connect(CmdSair, &QPushButton::clicked, this, &QDialog::close);
    // Comes last because Carrega reads the two dates and writes to the grid and the label, which
    // must all exist by then.
    Carrega();
}

void FrmSaftMotivos::Carrega()
{
    // Rows and keys are emptied together before anything can fail, so a failed read leaves nothing
    // for Grava to store. Choices not yet stored are dropped with the old rows.
    Grelha->setRowCount(0);
    m_linhas.clear();
    const ResultadoDe<QHash<qint64, QString>> motivos = Regras::leMotivosIsencao(ModBD::bdEmpresa());
    if (!motivos) {
        Prompt::mostraFalha(motivos);
        return;
    }
    m_motivos = *motivos;
    const ResultadoDe<std::vector<Saft::LinhaSemMotivo>> linhas =
        Saft::linhasSemMotivo(ModBD::bdEmpresa(), txtInicio->date(), txtFim->date());
    if (!linhas) {
        Prompt::mostraFalha(linhas);
        return;
    }
    // The amounts follow Portuguese format whatever the system locale is: 12.5 shows as "12,50".
    const QLocale pt(QLocale::Portuguese, QLocale::Portugal);
    Grelha->setRowCount(int(linhas->size()));
    int i = 0;
    for (const Saft::LinhaSemMotivo& l : *linhas) {
        Grelha->setItem(i, CDocumento, celula(l.documento));
        Grelha->setItem(i, CData, celula(l.data.toString(QStringLiteral("dd-MM-yyyy"))));
        Grelha->setItem(i, CTerceiro, celula(l.terceiro));
        Grelha->setItem(i, CLinha, celula(QString::number(l.linha), Qt::AlignRight | Qt::AlignVCenter));
        Grelha->setItem(i, CArtigo, celula(l.artigo));
        Grelha->setItem(i, CDescricao, celula(l.descricao.trimmed()));
        Grelha->setItem(i, CValor, celula(pt.toString(l.valor, 'f', 2), Qt::AlignRight | Qt::AlignVCenter));
        auto* lista = new QComboBox(Grelha);
        preencheMotivosIsencao(lista, m_motivos);
        Grelha->setCellWidget(i, CMotivo, lista);
        // Added in the same pass as its row, so m_linhas[i] belongs to grid row i. Sorting the
        // grid would break that pairing.
        m_linhas.push_back({l.chave, l.linha});
        ++i;
    }
    labMsg->setText(linhas->empty() ? QString::fromUtf8("Não há linhas sem motivo de isenção no período.")
                    : temMotivos(m_motivos) ? QString::fromUtf8("%1 linha(s) sem motivo de isenção.").arg(linhas->size())
                                            : QString::fromUtf8("%1 linha(s) sem motivo de isenção. ").arg(linhas->size())
                                                  + textoSemMotivosNaTabela());
}

void FrmSaftMotivos::Grava()
{
    std::vector<Saft::MotivoEscolhido> escolhas;
    for (int i = 0; i < Grelha->rowCount() && std::size_t(i) < m_linhas.size(); ++i) {
        const auto* lista = qobject_cast<QComboBox*>(Grelha->cellWidget(i, CMotivo));
        // Rows left on the blank entry are skipped, so a partial save works: with 5 rows listed
        // and 2 chosen, 2 entries are passed on.
        if (!lista || !lista->currentData().isValid())
            continue;
        escolhas.push_back({m_linhas[std::size_t(i)].chave, m_linhas[std::size_t(i)].linha, lista->currentData().toLongLong()});
    }
    if (escolhas.empty()) {
        Prompt::mensagem(temMotivos(m_motivos) ? QString::fromUtf8("Escolha o motivo de isenção de pelo menos uma linha.")
                                               : textoSemMotivosNaTabela());
        return;
    }
    const ResultadoDe<int> r = Saft::gravaMotivos(ModBD::bdEmpresa(), escolhas);
    // Returns without reloading, so the user's choices stay in the grid for another try.
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // Carrega writes its own text to labMsg, so the saved count is put in front of it afterwards;
    // the other order would lose the count.
    Carrega();
    labMsg->setText(QString::fromUtf8("%1 linha(s) gravada(s) com o seu motivo de isenção. ").arg(*r) + labMsg->text());
}
