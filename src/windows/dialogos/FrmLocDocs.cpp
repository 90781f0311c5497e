/*
 * Lists the documents between two dates and writes the number of the chosen one into the field
 * that asked. The constructor sets the dates but reads nothing; Carrega records the request and
 * runs lista, which a change of either date runs again. Busca hands over the number and closes,
 * and done stores the length of the range, which diasDoIntervalo reads at the next opening. The
 * current sort order is kept in m_colunaOrdem and m_direccao, so that a click on the key's heading
 * can put it back.
 */
#include "windows/dialogos/FrmLocDocs.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "platform/ModFUndo.h"
#include "platform/Registo.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/dialogos/ListaPesquisa.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kDiasDif = QStringLiteral("DiasDif");
// Zero-based, so the ninth column, the one with the last of the nine widths given in lista. It
// must follow if the columns of that list change order.
constexpr int kColunaChave = 8;

} // namespace

FrmLocDocs::FrmLocDocs(QSqlDatabase db, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(db))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmLocDocs"));
    setWindowTitle(QStringLiteral("Localizar..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* datas = new QHBoxLayout;
    const char* legendas[2] = {"Da data:", "À data:"};
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(QString::fromUtf8(legendas[i]), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        m_txtData[i] = new QDateEdit(this);
        m_txtData[i]->setObjectName(QStringLiteral("TxtData(%1)").arg(i));
        m_txtData[i]->setCalendarPopup(true);
        m_txtData[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        l->setBuddy(m_txtData[i]);
        datas->addWidget(l);
        datas->addWidget(m_txtData[i]);
        datas->addSpacing(16);
    }
    datas->addStretch();
    layout->addLayout(datas);

    m_grelha = new Grelhas::Grelha(this);
    m_grelha->setObjectName(QStringLiteral("Grid"));
    // A plain list: sorted by its headings, with no filter row.
    m_grelha->linhaFiltros()->hide();
    layout->addWidget(m_grelha, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    m_cmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    m_cmdSair->setObjectName(QStringLiteral("cmdSair"));
    m_cmdSair->setCursor(Qt::PointingHandCursor);
    m_cmdSair->setAutoDefault(false);
    botoes->addWidget(m_cmdSair);
    layout->addLayout(botoes);
    setFixedSize(760, 420);

    // The range: up to the working date, the kept number of days long.
    const QDate ate = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    // Both dates are set before dateChanged is connected; otherwise lista would run here with no
    // request recorded.
    m_txtData[1]->setDate(ate);
    // With 7 days kept and the 15th as the end, the range starts on the 8th. A kept -3 starts it
    // on the 18th, after the end, just as it was saved.
    m_txtData[0]->setDate(ate.addDays(-diasDoIntervalo()));

    connect(m_cmdSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grelha, &Grelhas::Grelha::linhaActivada, this, [this](int) { Busca(); });
    for (QDateEdit* d : m_txtData)
        connect(d, &QDateEdit::dateChanged, this, &FrmLocDocs::lista);
    connect(m_grelha, &Grelhas::Grelha::falhou, this, [](const QString& erro) {
        Prompt::mensagem(erro, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
    });
    // Enter or a double click on a list without rows closes the dialog too.
    m_grelha->tabela()->installEventFilter(this);
    // A scroll area gets its mouse events through the viewport and its key presses on the table
    // itself, so both are watched.
    m_grelha->tabela()->viewport()->installEventFilter(this);
    // The key's heading reads the list again in the order it had.
    QHeaderView* h = m_grelha->tabela()->horizontalHeader();
    connect(h, &QHeaderView::sortIndicatorChanged, this, [this](int coluna, Qt::SortOrder direccao) {
        if (coluna == kColunaChave) {
            // The return below leaves the remembered order untouched. Sorted by column 2
            // descending, a click on heading 8 sorts by column 2 descending again.
            m_grelha->ordena(m_colunaOrdem, m_direccao);
            return;
        }
        m_colunaOrdem = coluna;
        m_direccao = direccao;
    });
}

FrmLocDocs::~FrmLocDocs()
{
    // The child grid outlives m_modelo during destruction, so it must let go of the model here.
    m_grelha->defineModelo(nullptr);
}

int FrmLocDocs::diasDoIntervalo()
{
    const auto texto = Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, kDiasDif);
    const int dias = texto ? ModMain::valorInicial(*texto) : 0;
    // Just 0 is replaced; a negative length passes through. A range that starts and ends on the
    // same day is saved as 0 and so opens as 7 days.
    return dias == 0 ? 7 : dias;
}

void FrmLocDocs::Carrega(const Janelas::Chamada& chamada)
{
    m_chamada = chamada;
    lista();
}

void FrmLocDocs::lista()
{
    // The field asked for: 1 the first number, any other the last.
    Janelas::Chamada c = m_chamada;
    // Done on a copy, so m_chamada keeps the code as it came. Busca repeats the mapping, and the
    // two must agree: the type is looked up and the number written under the same code (1 stays 1;
    // 0, 2 or 7 become 2).
    c.codigo = c.codigo == 1 ? 1 : 2;
    const QVariant tipo = Janelas::tipoDaChamada(Janelas::DialogoPesquisa::LocDocs, c);
    bool ok = false;
    const int codigo = tipo.toInt(&ok);
    // A type that does not read as a number, such as an empty one, is passed as no type at all and
    // not as type 0.
    const Pesquisa::Lista l = Pesquisa::documentos(ok ? std::optional<int>(codigo) : std::nullopt,
                                                   m_txtData[0]->date(), m_txtData[1]->date(),
                                                   ModMain::ctx().iCodUtil);
    auto novo = ListaPesquisa::modelo(m_db, l);
    ListaPesquisa::mostra(*m_grelha, novo.get(), l,
                          {1350, 1100, 800, 900, 3000, 450, 450, 650, 1100}, false);
    m_modelo = std::move(novo);
    ListaPesquisa::primeiraLinhaActual(*m_grelha);
    // A reload forgets the order the user had clicked. Set after mostra, so anything the heading's
    // signal stored meanwhile is overwritten.
    m_colunaOrdem = l.colunaOrdem;
    m_direccao = Qt::AscendingOrder;
}

void FrmLocDocs::Busca()
{
    const int linha = m_grelha->linhaActual();
    if (linha >= 0) {
        Janelas::Escolha e;
        e.numero = ListaPesquisa::valor(m_modelo.get(), linha, QStringLiteral("NRDOC_S")).toString();
        Janelas::Chamada c = m_chamada;
        c.codigo = c.codigo == 1 ? 1 : 2;
        Janelas::escreveEscolha(Janelas::DialogoPesquisa::LocDocs, c, e);
    }
    accept();
}

// Choosing, Fechar and the title bar's close button all pass through here, so the length is kept
// even when nothing was chosen. From the 1st to the 8th it stores "7".
void FrmLocDocs::done(int resultado)
{
    // The range's length, for the next opening (negative when "Da data" is after "À data").
    Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, kDiasDif,
                    QString::number(m_txtData[0]->date().daysTo(m_txtData[1]->date())));
    QDialog::done(resultado);
}

bool FrmLocDocs::eventFilter(QObject* objecto, QEvent* evento)
{
    // With a current row these events are left to the grid, whose linhaActivada already calls
    // Busca; handling them here as well could run it twice.
    const bool semLinha = m_grelha->linhaActual() < 0;
    if (semLinha && objecto == m_grelha->tabela() && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Busca();
            return true;
        }
    }
    if (semLinha && objecto == m_grelha->tabela()->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        Busca();
        return true;
    }
    return QDialog::eventFilter(objecto, evento);
}

void FrmLocDocs::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}

void FrmLocDocs::pesquisa(QSqlDatabase db, const Janelas::Chamada& chamada, QWidget* pai)
{
    FrmLocDocs f(std::move(db), pai);
    // Must come before exec, because the constructor leaves the grid without a list.
    f.Carrega(chamada);
    f.exec();
}
