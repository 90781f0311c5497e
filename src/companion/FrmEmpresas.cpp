/*
 * Lists the companies on the left and edits the chosen one on the right, with one box per column
 * held in a hash by column name. Choosing a row leads to Abrir(), which reads the record and has
 * mostra() fill the boxes; Gravar() goes the other way, collecting them with leControlos(),
 * storing them and opening the company again. Three members steer this: m_nova tells a company not
 * yet stored from a stored one, m_aCarregar silences the list's row signal while code moves the
 * selection, and m_alteracoes holds the unsaved edit that must be dropped before another company
 * is shown.
 */
#include "companion/FrmEmpresas.h"

#include "data/administracao/Empresas.h"
#include "data/administracao/FichaEmpresa.h"
#include "data/ConsultaGrelha.h"
#include "data/Dialecto.h"
#include "data/Esquema.h"
#include "platform/AlteracoesJanela.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "base/Dinheiro.h"
#include "platform/CaixasNumero.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>


namespace {

const QString kTituloEmpresas = QStringLiteral("Empresas");

// Captions of the detail fields, in the window's order.
const QList<QPair<const char*, const char*>>& legendas()
{
    // The column names are the keys of m_campos and of the maps that mostra() reads and
    // leControlos() builds, and those lookups are case-sensitive, so the mixed spelling matters.
    // The captions hold UTF-8 and must be read with fromUtf8. An empty caption makes the box a
    // second line of the one above it.
    static const QList<QPair<const char*, const char*>> l{
        {"EMPNOME", "Nome"},
        {"EMPEND1", "Morada"},
        {"EMPEND2", ""},
        {"EMPCONTRIB", "Contribuinte"},
        {"EMPCONTRIBSS", "Nº Segurança Social"},
        {"EMPCONSERV", "Conservatória"},
        {"EMPCONSERVN", "Nº de registo"},
        {"EMPACTP", "Actividade principal"},
        {"EMPACTS", "Actividade secundária"},
        {"CAE", "CAE"},
        {"EMPCAPSOC", "Capital social"},
        {"EMPTELEF1", "Telefone 1"},
        {"EMPTELEF2", "Telefone 2"},
        {"EmpFax", "Fax"},
        {"EmpMovel", "Telemóvel"},
        {"EmpEmail", "E-mail"},
        {"EmpWWW", "Página web"},
        {"EmpIRS", "Tabela de IRS"},
        {"EmpRep", "Representante legal"},
        {"EmpNIFREP", "Contribuinte do representante"},
        {"EmpNIFTOC", "Contribuinte do TOC"},
        {"EmpNIFROC", "Contribuinte do ROC"},
        {"EmpAnoC", "Ano de constituição"},
        {"EmpBaiC", "Código do distrito"},
        {"EmpBaiT", "Distrito"},
        {"CSF", "Repartição de finanças"},
        {"EmpVol", "Volume de negócios"},
        {"EmpDerr", "Derrama"},
        {"EmpMat", "Matrícula"},
    };
    return l;
}

const Esquema::Campo* campoModelo(const QString& coluna)
{
    // The result is null when the table or the column is not in the schema model, so callers must
    // test it.
    const Esquema::Tabela* t = Esquema::tabela(QStringLiteral("mainempresa"));
    return t ? t->campo(coluna) : nullptr;
}

bool inteiro(const QString& coluna)
{
    // A column the model does not know counts as not whole, and its box then falls to the later
    // cases of the constructor.
    const Esquema::Campo* c = campoModelo(coluna);
    return c
        && (c->tipo == Dialecto::TipoCampo::Inteiro || c->tipo == Dialecto::TipoCampo::Longo
            || c->tipo == Dialecto::TipoCampo::Pequeno);
}

// The registry number ("Nº de registo"): a whole number of 32 bits in a column of figures.
bool numeroDeRegisto(const QString& coluna)
{
    return coluna == QLatin1String("EMPCONSERVN");
}

} // namespace

FrmEmpresas::FrmEmpresas(QSqlDatabase db, QWidget* parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_lista(new Grelhas::Grelha(this))
    , m_codigo(new QLineEdit(this))
    , m_cp1(new QLineEdit(this))
    , m_cp2(new QLineEdit(this))
    , m_localidade(new QLineEdit(this))
    , m_mesFisco(new QComboBox(this))
    , m_regiao(new QComboBox(this))
{
    setObjectName(QStringLiteral("FrmEmpresas"));
    setWindowTitle(kTituloEmpresas);
    m_lista->setObjectName(QStringLiteral("LstEmpresas"));
    m_codigo->setObjectName(QStringLiteral("TxtCodigo"));
    m_codigo->setValidator(new QIntValidator(0, 999, m_codigo));
    m_cp1->setObjectName(QStringLiteral("TxtCP1"));
    m_cp1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_cp1));
    m_cp1->setMaximumWidth(60);
    m_cp2->setObjectName(QStringLiteral("TxtCP2"));
    m_cp2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), m_cp2));
    m_cp2->setMaximumWidth(50);
    m_localidade->setObjectName(QStringLiteral("TxtLocalidade"));
    m_mesFisco->setObjectName(QStringLiteral("CmbMesFisco"));
    // The position in this box is itself the month number that is stored: 0 is blank, 12 is
    // Dezembro, 13 and 14 are the two extra entries. Inserting or reordering items would change
    // the meaning of saved values.
    m_mesFisco->addItems({QString(), QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QString::fromUtf8("Março"),
                          QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"),
                          QStringLiteral("Agosto"), QStringLiteral("Setembro"), QStringLiteral("Outubro"),
                          QStringLiteral("Novembro"), QStringLiteral("Dezembro"), QString::fromUtf8("13º"),
                          QString::fromUtf8("14º")});
    m_regiao->setObjectName(QStringLiteral("CmbRegiao"));
    // Unlike the month, the region is stored by the item's data (1 to 3) and found again with
    // findData(), so the order here is free. The blank item carries an empty variant, which is
    // what a save then hands over.
    m_regiao->addItem(QString(), QVariant());
    m_regiao->addItem(QStringLiteral("Continente"), 1);
    m_regiao->addItem(QString::fromUtf8("Açores"), 2);
    m_regiao->addItem(QStringLiteral("Madeira"), 3);

    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("Código"), m_codigo);
    // The order of the fields as typed, which Tab follows (the postal code after the address).
    QList<QWidget*> ordem{m_codigo};
    for (const auto& [coluna, legenda] : legendas()) {
        auto* e = new QLineEdit(this);
        const QString c = QString::fromLatin1(coluna);
        e->setObjectName(c);
        // The first case that fits decides. Whole-number columns take up to 15 digits, which the
        // 64-bit read in leControlos() can hold; the registry number takes nine, so its largest
        // value, 999999999, stays below the 32-bit limit of 2147483647. Text columns other than
        // the name fall through every case and get no limit here.
        if (c == QLatin1String("EMPNOME"))
            e->setMaxLength(40);
        else if (inteiro(c))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}")), e));
        else if (numeroDeRegisto(c))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
        else if (!Tivorn::colunaTexto(c)) {
            // A figure (capital, turnover, a rate): read as every number box reads, to the four
            // decimals the window shows.
            CaixasNumero::Formato figura;
            figura.casas = 4;
            figura.casasFixas = false;
            CaixasNumero::fazCaixa(e, figura);
        }
        m_campos.insert(c, e);
        // The hidden box stays in m_campos, so the value mostra() puts there comes back through
        // leControlos() and is handed to the save with the rest. It is left out of both the form
        // and the Tab order.
        if (c == QLatin1String("EmpMat")) {
            e->hide();   // kept, not shown
            continue;
        }
        form->addRow(QString::fromUtf8(legenda), e);
        ordem << e;
        // The third address column, EMPEND3, has no box of its own: these three boxes stand for
        // it. mostra() splits the column into them and leControlos() joins them again.
        if (c == QLatin1String("EMPEND2")) {
            ordem << m_cp1 << m_cp2 << m_localidade;
            auto* cp = new QHBoxLayout;
            cp->addWidget(m_cp1);
            cp->addWidget(new QLabel(QStringLiteral("-"), this));
            cp->addWidget(m_cp2);
            cp->addWidget(m_localidade, 1);
            form->addRow(QString::fromUtf8("Código postal"), cp);
        }
    }
    form->addRow(QString::fromUtf8("Mês de fecho do ano fiscal"), m_mesFisco);
    form->addRow(QString::fromUtf8("Região da sede"), m_regiao);
    ordem << m_mesFisco << m_regiao;

    auto* painel = new QWidget(this);
    painel->setLayout(form);
    auto* rolo = new QScrollArea(this);
    rolo->setWidget(painel);
    rolo->setWidgetResizable(true);

    auto* novo = new QPushButton(QStringLiteral("&Novo"), this);
    auto* gravar = new QPushButton(QStringLiteral("&Gravar"), this);
    auto* eliminar = new QPushButton(QStringLiteral("&Eliminar"), this);
    auto* sair = new QPushButton(QStringLiteral("&Sair"), this);
    novo->setObjectName(QStringLiteral("CmdNovo"));
    gravar->setObjectName(QStringLiteral("CmdGravar"));
    eliminar->setObjectName(QStringLiteral("CmdEliminar"));
    sair->setObjectName(QStringLiteral("CmdSair"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(novo);
    botoes->addWidget(eliminar);
    botoes->addStretch();
    botoes->addWidget(gravar);
    botoes->addWidget(sair);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(m_lista, 1);
    corpo->addWidget(rolo, 2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(corpo);
    l->addLayout(botoes);
    resize(900, 600);

    // Tab: the list, the fields in the order above, then the buttons.
    ordem.prepend(m_lista->tabela());
    ordem << novo << eliminar << gravar << sair;
    // Each call links only one pair, so the chain has to be built from first to last: for A, B, C
    // it sets A to B, then B to C.
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem.at(i - 1), ordem.at(i));

    // The list: the companies of the main database's list, read through the grid layer.
    const Tivorn::ConsultaLista consulta = Tivorn::consultaListaEmpresas();
    auto fonte = std::make_unique<ModBD::FonteConsulta>(m_db, consulta.sql, consulta.valores);
    fonte->defineChave(consulta.chave);
    m_modeloLista = new Grelhas::ModeloConsulta(std::move(fonte), m_lista);
    m_modeloLista->defineTamanhoBloco(1000);   // every company at once (codes 0 to 999)
    // This is a copy of the column as the model describes it, so what is not set here stays as it
    // was, and the changes count only once defineColuna() puts the copy back.
    Grelhas::Coluna cod = m_modeloLista->coluna(ColCodigo);
    cod.legenda = QString::fromUtf8("Código");
    cod.tipo = Grelhas::TipoColuna::Numero;
    cod.formato = QStringLiteral("000");
    m_modeloLista->defineColuna(ColCodigo, cod);
    Grelhas::Coluna nome = m_modeloLista->coluna(ColNome);
    nome.legenda = QStringLiteral("Nome");
    m_modeloLista->defineColuna(ColNome, nome);
    m_lista->defineModelo(m_modeloLista);
    m_lista->defineModoFiltro(ColNome, Grelhas::ModoFiltro::Contem);
    m_lista->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->tabela()->verticalHeader()->hide();
    m_lista->tabela()->horizontalHeader()->setStretchLastSection(true);
    connect(m_lista, &Grelhas::Grelha::falhou, this, [](const QString& erro) { Prompt::erro(erro, kTituloEmpresas); });

    connect(novo, &QPushButton::clicked, this, &FrmEmpresas::Novo);
    connect(gravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(eliminar, &QPushButton::clicked, this, &FrmEmpresas::Eliminar);
    // "Sair" closes the window as its frame does, through the question about an unsaved edit.
    connect(sair, &QPushButton::clicked, this, &QWidget::close);
    connect(m_lista, &Grelhas::Grelha::linhaMudou, this, [this](int, int linha) {
        if (m_aCarregar || linha < 0)
            return;
        const int codigo = m_modeloLista->valor(linha, ColCodigo).toInt();
        // Selecting the stored company already shown does nothing. While a new company is being
        // typed the test must not apply: its box may hold 5 while the user clicks the listed
        // company 5, which then has to open.
        if (codigo == codigoActual() && !m_nova)
            return;
        // Another company drops the edit of the one shown only when the user says so; the list
        // then goes back to the company shown.
        if (!m_alteracoes->podeDescartar()) {
            marcaNaLista(m_nova ? -1 : codigoActual());
            return;
        }
        Abrir(codigo);
    });

    // This must exist before Novo() runs, since Novo() uses it straight away. The row handler
    // connected above uses it too, but carregaLista() keeps that handler quiet while the list
    // fills.
    m_alteracoes = new Janelas::Alteracoes(this);
    carregaLista();
    Novo();
}

bool FrmEmpresas::carregaLista()
{
    // Reloading and clearing the selection can move the current row. Without the flag the handler
    // would take that for a choice by the user and open a company. The list ends with no row
    // selected, so callers that want one marked call marcaNaLista() afterwards.
    m_aCarregar = true;
    m_modeloLista->recarrega();
    m_lista->tabela()->setCurrentIndex(QModelIndex());
    m_aCarregar = false;
    if (!m_modeloLista->erro().isEmpty()) {
        Prompt::erro(m_modeloLista->erro(), kTituloEmpresas);
        return false;
    }
    return true;
}

void FrmEmpresas::marcaNaLista(int codigo)
{
    // The flag lets the selection move without opening anything. It is a plain switch, not a
    // counter: it is off again when this method ends, so a caller that needs it on for longer
    // cannot rely on it after this call.
    m_aCarregar = true;
    int linha = -1;
    for (int i = 0; i < m_modeloLista->rowCount() && linha < 0; ++i)
        if (m_modeloLista->valor(i, ColCodigo).toInt() == codigo)
            linha = i;
    // A code that is not in the list clears the selection. Callers use this on purpose by passing
    // -1, which the code box cannot accept, when a new company is shown.
    if (linha >= 0)
        m_lista->defineLinhaActual(linha);
    else
        m_lista->tabela()->setCurrentIndex(QModelIndex());
    m_aCarregar = false;
}

int FrmEmpresas::codigoActual() const
{
    // The flag from toInt() separates a typed 0, which is a valid code, from an empty box: "007"
    // gives 7, "0" gives 0 and an empty text gives -1.
    bool ok = false;
    const int c = m_codigo->text().trimmed().toInt(&ok);
    return ok ? c : -1;
}

void FrmEmpresas::limpa()
{
    // The code box is not touched here; Novo() and Abrir() set it themselves. The loop also
    // empties the hidden box, so its value cannot pass from one company to the next.
    for (QLineEdit* e : std::as_const(m_campos))
        e->clear();
    m_cp1->clear();
    m_cp2->clear();
    m_localidade->clear();
    m_mesFisco->setCurrentIndex(0);
    m_regiao->setCurrentIndex(0);
}

void FrmEmpresas::Novo()
{
    if (!m_alteracoes->podeDescartar())
        return;
    limpa();
    m_nova = true;
    // A confirmation still pending from an earlier new company must not count for this one, even
    // if the proposed code is the same.
    m_emDuvida = -1;
    m_codigo->setReadOnly(false);
    m_codigo->setText(QString::number(Tivorn::proximoCodigoEmpresa(m_db)));
    // A new company's fiscal year ends in December and its seat is on the mainland.
    const QVariantMap defeito = Tivorn::valoresNovaEmpresa();
    m_mesFisco->setCurrentIndex(defeito.value(QStringLiteral("mesfisco")).toInt());
    // findData() answers -1 for a value that is not in the box; max() turns that into 0, the blank
    // item.
    m_regiao->setCurrentIndex(std::max(0, m_regiao->findData(defeito.value(QStringLiteral("EmpReg")))));
    marcaNaLista(-1);
    // This comes last, so that the values filled in above do not stay behind as an unsaved edit.
    m_alteracoes->limpa();
}

void FrmEmpresas::mostra(const QVariantMap& dados)
{
    // The boxes must be emptied first because the loop skips null columns; otherwise those would
    // keep the text of the company shown before.
    limpa();
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        const QVariant v = dados.value(it.key());
        if (v.isNull())
            continue;
        if (Tivorn::colunaTexto(it.key()) || inteiro(it.key()))
            it.value()->setText(v.toString());
        else if (numeroDeRegisto(it.key()))
            it.value()->setText(QString::number(std::llround(Dinheiro::valorGuardado(v))));
        else
            it.value()->setText(Dinheiro::textoGeral(Dinheiro::ArredondaValor(Dinheiro::valorGuardado(v), 4)));
    }
    const QString end3 = dados.value(QStringLiteral("EMPEND3")).toString();
    // "1000-205 Lisboa" splits into 1000, 205 and Lisboa, with one space after the code swallowed
    // if there is one. A text in another form, such as "1000 Lisboa", goes whole into the locality
    // box, so nothing of it is lost from view.
    static const QRegularExpression cp(QStringLiteral("^(\\d{4})-(\\d{3})\\s?(.*)$"));
    const auto m = cp.match(end3);
    if (m.hasMatch()) {
        m_cp1->setText(m.captured(1));
        m_cp2->setText(m.captured(2));
        m_localidade->setText(m.captured(3));
    } else {
        m_localidade->setText(end3);
    }
    const int mes = dados.value(QStringLiteral("mesfisco")).toInt();
    // The stored month is used directly as the position, so a value outside 0 to 14 falls back to
    // the blank item.
    m_mesFisco->setCurrentIndex(mes >= 0 && mes <= 14 ? mes : 0);
    m_regiao->setCurrentIndex(std::max(0, m_regiao->findData(dados.value(QStringLiteral("EmpReg")).toInt())));
}

void FrmEmpresas::Abrir(int codigo)
{
    // The list is read afresh from the database, not taken from the grid, because it tells whether
    // the company has details. A code no longer in it ends the call with the form unchanged.
    const ResultadoDe<QList<Tivorn::EmpresaLista>> lista = Tivorn::listaEmpresas(m_db);
    if (!lista) {
        Prompt::mostraFalha(lista, Prompt::formaErro(kTituloEmpresas));
        return;
    }
    const auto it = std::find_if(lista->cbegin(), lista->cend(), [&](const Tivorn::EmpresaLista& e) { return e.codigo == codigo; });
    if (it == lista->cend())
        return;
    if (!it->temDetalhes) {
        if (Prompt::mensagem(QString::fromUtf8("Esta empresa não se encontra na base de dados!\rDeseja apagar a referência à mesma?"),
                             Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, kTituloEmpresas)
            == Prompt::Sim) {
            // After a refused deletion the message is shown, and the list is still reloaded and
            // the form still emptied.
            if (const Resultado r = Tivorn::eliminaReferenciaEmpresa(m_db, codigo); !r)
                Prompt::mostraFalha(r, Prompt::formaErro(kTituloEmpresas));
            carregaLista();
            Novo();
        }
        return;
    }
    // The record is read before any box changes, so a failed read leaves the company shown, and
    // its edit, as they were.
    const ResultadoDe<QVariantMap> dados = Tivorn::leEmpresa(m_db, codigo);
    if (!dados) {
        Prompt::mostraFalha(dados, Prompt::formaErro(kTituloEmpresas));
        return;
    }
    mostra(*dados);
    m_nova = false;
    m_codigo->setText(QString::number(codigo));
    // The code identifies the stored company in every later save or deletion, so it can be typed
    // only while m_nova is set.
    m_codigo->setReadOnly(true);
    marcaNaLista(codigo);
    m_alteracoes->limpa();
}

QVariantMap FrmEmpresas::leControlos(QString* erro) const
{
    QVariantMap d;
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        // An empty box becomes a null value, not an empty text or a zero, in text and number
        // columns alike. The erro pointer must not be null: it is read and written without a test.
        const QString t = it.value()->text().trimmed();
        if (Tivorn::colunaTexto(it.key())) {
            d.insert(it.key(), t.isEmpty() ? QVariant() : QVariant(t));
            continue;
        }
        if (t.isEmpty()) {
            d.insert(it.key(), QVariant());
            continue;
        }
        bool ok = false;
        QVariant v;
        if (inteiro(it.key()) || numeroDeRegisto(it.key())) {
            v = t.toLongLong(&ok);
        } else if (const std::optional<double> n = Dinheiro::numeroTecleado(t)) {
            v = *n;
            ok = true;
        } else {
            v = t;
        }
        // Only the first problem is kept, and reading goes on to the end. The boxes are walked in
        // hash order, so with several bad numbers the one named need not be the topmost in the
        // window.
        if (!ok && erro->isEmpty())
            *erro = QString::fromUtf8("O valor \"%1\" não é um número válido.").arg(t);
        d.insert(it.key(), v);
    }
    const ResultadoDe<QVariant> end3 = Tivorn::linhaPostal(m_cp1->text(), m_cp2->text(), m_localidade->text());
    if (!end3 && erro->isEmpty())
        *erro = end3.mensagem;
    d.insert(QStringLiteral("EMPEND3"), *end3);
    d.insert(QStringLiteral("mesfisco"), m_mesFisco->currentIndex());
    d.insert(QStringLiteral("EmpReg"), m_regiao->currentData());
    return d;
}

bool FrmEmpresas::Gravar()
{
    const int codigo = codigoActual();
    QString erro;
    const QVariantMap dados = leControlos(&erro);
    if (erro.isEmpty() && codigo < 0)
        erro = QString::fromUtf8("Indique o código da empresa (0 a 999).");
    // A tax number whose check digit fails is pointed out; the save goes on.
    if (erro.isEmpty() && !ModMain::ContribuinteValido(m_campos.value(QStringLiteral("EMPCONTRIB"))->text().trimmed()))
        Prompt::mensagem(ModMain::textoContribuinteInvalido(), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                         QStringLiteral("Protector da base de dados"));
    // Nothing has been written up to here: a bad number, a bad postal line or a missing code stops
    // the save before the database is called.
    if (!erro.isEmpty()) {
        Prompt::erro(erro, kTituloEmpresas);
        return false;
    }
    // The last argument says that the user is repeating a save left to confirm. If saving new
    // company 12 is left in doubt, m_emDuvida becomes 12 and a second save of 12 passes true;
    // changing the code to 13 in between passes false again.
    const Tivorn::GravacaoEmpresa g = Tivorn::gravaEmpresa(m_db, codigo, dados, m_nova, m_nova && m_emDuvida == codigo);
    m_emDuvida = g.porConfirmar() ? codigo : -1;
    // A company stored is the one shown from then on, whether or not its database could be made
    // with it: saving it again makes or completes its database.
    if (g.gravada) {
        carregaLista();
        m_nova = false;
        m_codigo->setReadOnly(true);
        marcaNaLista(codigo);
        m_alteracoes->limpa();
    }
    if (!g) {
        Prompt::mostraFalha(g, Prompt::formaErro(kTituloEmpresas));
        return false;
    }
    // Reading the company back fills the boxes with what the database now holds, not with what was
    // typed.
    Abrir(codigo);
    return true;
}

void FrmEmpresas::Eliminar()
{
    if (m_nova)
        return;
    const int codigo = codigoActual();
    if (!Prompt::confirma(QString::fromUtf8("Deseja apagar a empresa %1?").arg(m_campos.value(QStringLiteral("EMPNOME"))->text()),
                          kTituloEmpresas))
        return;
    if (const Resultado r = Tivorn::eliminaEmpresa(m_db, codigo); !r) {
        Prompt::mostraFalha(r, Prompt::formaErro(kTituloEmpresas));
        return;
    }
    // The edit of the deleted company is dropped first; otherwise Novo() would ask about it and
    // could return with that company still on screen.
    m_alteracoes->limpa();
    carregaLista();
    Novo();
}
