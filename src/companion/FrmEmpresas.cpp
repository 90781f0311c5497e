#include "companion/FrmEmpresas.h"

#include "data/administracao/Empresas.h"
#include "data/Dialecto.h"
#include "data/Esquema.h"
#include "base/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Tivorn;

namespace {

const QString kTitulo = QStringLiteral("Empresas");

// Captions of the detail fields, in the window's order.
const QList<QPair<const char*, const char*>>& legendas()
{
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
    const Esquema::Tabela* t = Esquema::tabela(QStringLiteral("mainempresa"));
    return t ? t->campo(coluna) : nullptr;
}

bool inteiro(const QString& coluna)
{
    const Esquema::Campo* c = campoModelo(coluna);
    return c
        && (c->tipo == Dialecto::TipoCampo::Inteiro || c->tipo == Dialecto::TipoCampo::Longo
            || c->tipo == Dialecto::TipoCampo::Pequeno);
}

} // namespace

FrmEmpresas::FrmEmpresas(QSqlDatabase db, QWidget* parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_lista(new QListWidget(this))
    , m_codigo(new QLineEdit(this))
    , m_cp1(new QLineEdit(this))
    , m_cp2(new QLineEdit(this))
    , m_localidade(new QLineEdit(this))
    , m_mesFisco(new QComboBox(this))
    , m_regiao(new QComboBox(this))
{
    setObjectName(QStringLiteral("FrmEmpresas"));
    setWindowTitle(kTitulo);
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
    m_mesFisco->addItems({QString(), QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QString::fromUtf8("Março"),
                          QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"),
                          QStringLiteral("Agosto"), QStringLiteral("Setembro"), QStringLiteral("Outubro"),
                          QStringLiteral("Novembro"), QStringLiteral("Dezembro"), QString::fromUtf8("13º"),
                          QString::fromUtf8("14º")});
    m_regiao->setObjectName(QStringLiteral("CmbRegiao"));
    m_regiao->addItem(QString(), QVariant());
    m_regiao->addItem(QStringLiteral("Continente"), 1);
    m_regiao->addItem(QString::fromUtf8("Açores"), 2);
    m_regiao->addItem(QStringLiteral("Madeira"), 3);

    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("Código"), m_codigo);
    for (const auto& [coluna, legenda] : legendas()) {
        auto* e = new QLineEdit(this);
        const QString c = QString::fromLatin1(coluna);
        e->setObjectName(c);
        if (c == QLatin1String("EMPNOME"))
            e->setMaxLength(40);
        else if (inteiro(c))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}")), e));
        else if (!colunaTexto(c))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,15}([.,]\\d{0,4})?")), e));
        m_campos.insert(c, e);
        if (c == QLatin1String("EmpMat")) {
            e->hide();   // kept, not shown
            continue;
        }
        form->addRow(QString::fromUtf8(legenda), e);
        if (c == QLatin1String("EMPEND2")) {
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

    connect(novo, &QPushButton::clicked, this, &FrmEmpresas::Novo);
    connect(gravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(eliminar, &QPushButton::clicked, this, &FrmEmpresas::Eliminar);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_lista, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!m_aCarregar && item)
            Abrir(item->data(Qt::UserRole).toInt());
    });

    carregaLista();
    Novo();
}

bool FrmEmpresas::carregaLista()
{
    const ResultadoDe<QList<EmpresaLista>> lista = listaEmpresas(m_db);
    if (!lista) {
        Prompt::erro(lista.mensagem, kTitulo);
        return false;
    }
    m_aCarregar = true;
    m_lista->clear();
    for (const EmpresaLista& e : *lista) {
        auto* i = new QListWidgetItem(QStringLiteral("%1 - %2").arg(e.codigo, 3, 10, QLatin1Char('0')).arg(e.nome), m_lista);
        i->setData(Qt::UserRole, e.codigo);
    }
    m_aCarregar = false;
    return true;
}

int FrmEmpresas::codigoActual() const
{
    bool ok = false;
    const int c = m_codigo->text().trimmed().toInt(&ok);
    return ok ? c : -1;
}

void FrmEmpresas::limpa()
{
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
    limpa();
    m_nova = true;
    m_codigo->setReadOnly(false);
    m_codigo->setText(QString::number(proximoCodigoEmpresa(m_db)));
    m_aCarregar = true;
    m_lista->setCurrentItem(nullptr);
    m_aCarregar = false;
}

void FrmEmpresas::mostra(const QVariantMap& dados)
{
    limpa();
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        const QVariant v = dados.value(it.key());
        if (v.isNull())
            continue;
        if (colunaTexto(it.key()) || inteiro(it.key()))
            it.value()->setText(v.toString());
        else
            it.value()->setText(QString::number(v.toDouble(), 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))));
    }
    const QString end3 = dados.value(QStringLiteral("EMPEND3")).toString();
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
    m_mesFisco->setCurrentIndex(mes >= 0 && mes <= 14 ? mes : 0);
    m_regiao->setCurrentIndex(std::max(0, m_regiao->findData(dados.value(QStringLiteral("EmpReg")).toInt())));
}

void FrmEmpresas::Abrir(int codigo)
{
    const ResultadoDe<QList<EmpresaLista>> lista = listaEmpresas(m_db);
    if (!lista) {
        Prompt::erro(lista.mensagem, kTitulo);
        return;
    }
    const auto it = std::find_if(lista->cbegin(), lista->cend(), [&](const EmpresaLista& e) { return e.codigo == codigo; });
    if (it == lista->cend())
        return;
    if (!it->temDetalhes) {
        if (Prompt::mensagem(QString::fromUtf8("Esta empresa não se encontra na base de dados!\rDeseja apagar a referência à mesma?"),
                             Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, kTitulo)
            == Prompt::Sim) {
            if (const Resultado r = eliminaReferenciaEmpresa(m_db, codigo); !r)
                Prompt::erro(r.mensagem, kTitulo);
            carregaLista();
            Novo();
        }
        return;
    }
    const ResultadoDe<QVariantMap> dados = leEmpresa(m_db, codigo);
    if (!dados) {
        Prompt::erro(dados.mensagem, kTitulo);
        return;
    }
    mostra(*dados);
    m_nova = false;
    m_codigo->setText(QString::number(codigo));
    m_codigo->setReadOnly(true);
    m_aCarregar = true;
    for (int i = 0; i < m_lista->count(); ++i)
        if (m_lista->item(i)->data(Qt::UserRole).toInt() == codigo)
            m_lista->setCurrentRow(i);
    m_aCarregar = false;
}

QVariantMap FrmEmpresas::leControlos(QString* erro) const
{
    QVariantMap d;
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        const QString t = it.value()->text().trimmed();
        if (colunaTexto(it.key())) {
            d.insert(it.key(), t.isEmpty() ? QVariant() : QVariant(t));
            continue;
        }
        if (t.isEmpty()) {
            d.insert(it.key(), QVariant());
            continue;
        }
        bool ok = false;
        QVariant v;
        if (inteiro(it.key()))
            v = t.toLongLong(&ok);
        else
            v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok && erro->isEmpty())
            *erro = QString::fromUtf8("O valor \"%1\" não é um número válido.").arg(t);
        d.insert(it.key(), v);
    }
    QString end3 = m_localidade->text().trimmed();
    if (!m_cp1->text().isEmpty() || !m_cp2->text().isEmpty())
        end3 = QStringLiteral("%1-%2 %3").arg(m_cp1->text(), 4, QLatin1Char('0')).arg(m_cp2->text(), 3, QLatin1Char('0')).arg(end3).trimmed();
    d.insert(QStringLiteral("EMPEND3"), end3.isEmpty() ? QVariant() : QVariant(end3));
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
    if (erro.isEmpty())
        erro = gravaEmpresa(m_db, codigo, dados, m_nova).mensagem;
    if (!erro.isEmpty()) {
        Prompt::erro(erro, kTitulo);
        return false;
    }
    carregaLista();
    Abrir(codigo);
    return true;
}

void FrmEmpresas::Eliminar()
{
    if (m_nova)
        return;
    const int codigo = codigoActual();
    if (!Prompt::confirma(QString::fromUtf8("Deseja apagar a empresa %1?").arg(m_campos.value(QStringLiteral("EMPNOME"))->text()),
                          kTitulo))
        return;
    if (const Resultado r = eliminaEmpresa(m_db, codigo); !r) {
        Prompt::erro(r.mensagem, kTitulo);
        return;
    }
    carregaLista();
    Novo();
}
