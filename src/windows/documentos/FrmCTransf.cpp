/*
 * Builds the filter panel of the transformation listing above an embedded report viewer and turns
 * the controls into the record that the query takes. The constructor makes the controls, fills
 * both type lists from the database, ties the buttons to the viewer and ends with Limpar, so the
 * window opens in the state that clearing gives. The viewer gets a callback for CmdVer that reads
 * the controls through filtro() and passes the result to Listagens::relatorioTransformacoes. No
 * copy of the filters is kept: the controls are their only store.
 */
#include "windows/documentos/FrmCTransf.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/documentos/Transformacao.h"
#include "windows/JanelaRelatorio.h"
#include "windows/Moldura.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmCTransf::FrmCTransf(QSqlDatabase db, QWidget* pai)
    : QWidget(pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmCTransf"));
    setWindowTitle(QString::fromUtf8("Listagem de transformações"));
    setAttribute(Qt::WA_DeleteOnClose);

    const auto data = [this](const char* nome) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(nome));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        return d;
    };
    const auto numero = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(15);
        return e;
    };
    const auto tipos = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        QFont f(QStringLiteral("Courier New"));
        f.setPointSizeF(8.25);
        f.setStyleHint(QFont::Monospace);
        c->setFont(f);
        return c;
    };
    const auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };

    CmbListar = new QComboBox(this);
    CmbListar->setObjectName(QStringLiteral("CmbListar"));
    CmbListar->addItems({QString::fromUtf8("Número"), QStringLiteral("Data")});
    TxtData0 = data("TxtData0");
    TxtData1 = data("TxtData1");
    TxtCod0 = numero("TxtCod0");
    TxtCod1 = numero("TxtCod1");
    CmdCod0 = botao("CmdCod0", QStringLiteral("..."));
    CmdCod1 = botao("CmdCod1", QStringLiteral("..."));
    for (QPushButton* b : {CmdCod0, CmdCod1})
        b->setFixedWidth(28);
    CmbDoc0 = tipos("CmbDoc0");
    CmbDoc1 = tipos("CmbDoc1");
    CImp = new QCheckBox(QString::fromUtf8("Data de impressão"), this);
    CImp->setObjectName(QStringLiteral("CImp"));
    CmdVer = botao("CmdVer", QStringLiteral("&Ver"));
    CmdEmail = botao("CmdEmail", QStringLiteral("Exportar"));
    CmdSair = botao("CmdSair", QStringLiteral("&Sair"));

    auto* filtros = new QGridLayout;
    const auto rotulo = [filtros](int r, int c, const QString& texto, QWidget* w) {
        auto* l = new QLabel(texto);
        l->setBuddy(w);
        filtros->addWidget(l, r, c);
    };
    rotulo(0, 0, QStringLiteral("Listar por"), CmbListar);
    filtros->addWidget(CmbListar, 0, 1);
    rotulo(1, 0, QStringLiteral("Da Data:"), TxtData0);
    filtros->addWidget(TxtData0, 1, 1);
    rotulo(2, 0, QString::fromUtf8("À Data:"), TxtData1);
    filtros->addWidget(TxtData1, 2, 1);
    rotulo(0, 2, QString::fromUtf8("Do número documento"), TxtCod0);
    filtros->addWidget(TxtCod0, 0, 3);
    filtros->addWidget(CmdCod0, 0, 4);
    rotulo(1, 2, QString::fromUtf8("Ao número documento"), TxtCod1);
    filtros->addWidget(TxtCod1, 1, 3);
    filtros->addWidget(CmdCod1, 1, 4);
    filtros->addWidget(CImp, 2, 3);
    rotulo(0, 5, QStringLiteral("Do tipo documento"), CmbDoc0);
    filtros->addWidget(CmbDoc0, 0, 6);
    rotulo(1, 5, QStringLiteral("Ao tipo documento"), CmbDoc1);
    filtros->addWidget(CmbDoc1, 1, 6);
    filtros->setColumnStretch(6, 1);
    auto* botoes = new QVBoxLayout;
    botoes->addWidget(CmdVer);
    botoes->addWidget(CmdEmail);
    botoes->addWidget(CmdSair);
    botoes->addStretch(1);
    auto* topo = new QHBoxLayout;
    topo->addLayout(filtros, 1);
    topo->addLayout(botoes);

    m_relatorio = new Janelas::JanelaRelatorio(this);
    m_relatorio->setObjectName(QStringLiteral("ARV"));
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(m_relatorio, 1);

    // Every type (those barred to the user left out), in code order.
    const ResultadoDe<QList<Transformacao::TipoDocumento>> t =
        Transformacao::tiposDocumento(m_db, ModMain::ctx().iCodUtil);
    // When the types cannot be read, both lists stay empty and the window still opens; filtro()
    // then gives 0 for both type bounds.
    if (t) {
        for (const Transformacao::TipoDocumento& d : *t) {
            CmbDoc0->addItem(d.sTexto, d.iCodigo);
            CmbDoc1->addItem(d.sTexto, d.iCodigo);
        }
    }

    // The first number is copied to the second at every change, so a single document is typed
    // once: 125 in TxtCod0 puts 125 in TxtCod1. The link goes one way, so for a range TxtCod1 has
    // to be filled last.
    connect(TxtCod0, &QLineEdit::textChanged, TxtCod1, &QLineEdit::setText);
    connect(CmdSair, &QPushButton::clicked, this, [this] { Moldura::fecha(this); });
    m_relatorio->defineExportar(CmdEmail);
    m_relatorio->defineVer(CmdVer, [this] { return Listagens::relatorioTransformacoes(m_db, filtro()); });

    // Must follow the filling of the type lists, because the upper type bound is taken from their
    // length.
    Limpar();
    resize(900, 600);
}

void FrmCTransf::Limpar()
{
    // Without a valid working date, today takes its place. The range starts on the first day of
    // the same month one year earlier: 15-03-2024 gives 01-03-2023 to 15-03-2024. Day 1 exists in
    // every month, so 29 February also gives a valid start.
    const QDate trabalho = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    CmbListar->setCurrentIndex(0);
    TxtData0->setDate(QDate(trabalho.year() - 1, trabalho.month(), 1));
    TxtData1->setDate(trabalho);
    TxtCod0->clear();
    // Clearing TxtCod0 reaches this box only if its text changes; a number typed here while
    // TxtCod0 was empty needs its own clear.
    TxtCod1->clear();
    CmbDoc0->setCurrentIndex(CmbDoc0->count() > 0 ? 0 : -1);
    // The last entry, which together with the first one in CmbDoc0 makes the range span the whole
    // list. An empty list gives -1, no selection.
    CmbDoc1->setCurrentIndex(CmbDoc1->count() - 1);
    CImp->setChecked(false);
}

Listagens::FiltroTransformacoes FrmCTransf::filtro() const
{
    Listagens::FiltroTransformacoes f;
    f.bPorData = CmbListar->currentIndex() == 1;
    f.dDe = TxtData0->date();
    f.dAte = TxtData1->date();
    f.sDoNumero = TxtCod0->text();
    f.sAoNumero = TxtCod1->text();
    // The bounds are the type codes stored with the entries, not their positions; 0 is used when
    // nothing is selected.
    f.iDoTipo = CmbDoc0->currentIndex() < 0 ? 0 : CmbDoc0->currentData().toInt();
    f.iAoTipo = CmbDoc1->currentIndex() < 0 ? 0 : CmbDoc1->currentData().toInt();
    f.sEmpresa = ModMain::ctx().sNomeEmpresa;
    return f;
}
