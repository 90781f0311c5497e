// Fixtures of the document editor's line suites: a company with the pricing suite's articles,
// third parties and documents, a new sale shown, and a cell of the lines grid typed into through
// its editor.
#pragma once

#include "data/PrecosTeste.h"

#include "base/ModMain.h"
#include "data/documentos/LinhasMovimento.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "platform/grelhas/Grelha.h"
#include "windows/documentos/FrmStkMov.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace testelinhas {

using namespace Movimentos;

struct Empresa {
    explicit Empresa(const QString& tipo)
        : empresa(tipo)
    {
        testeprecos::insereDados(empresa.bd());
        ModMain::Contexto& c = ModMain::ctx();
        c.dDataTrabalho = QDate(2024, 3, 20);
        c.byMoedaActiva = 1;
        c.iCodUtil = 1;
    }
    testsupport::EmpresaTeste empresa;
    testsupport::PromptRoteiro prompt;
};

// A new sale (type 1) to customer 5, shown.
inline FrmStkMov* novaVenda()
{
    FrmStkMov::Pedido p;
    p.operacao = FrmStkMov::Pedido::Operacao::Novo;
    p.iTipoDoc = 1;
    p.sTextoTipo = QStringLiteral("FT    Factura");
    FrmStkMov* f = FrmStkMov::abre(p);
    if (f) {
        f->TxtData->setDate(QDate(2024, 3, 20));
        f->TxtCod->setText(QStringLiteral("5"));
    }
    return f;
}

// Types a text into a cell of the lines grid through its editor and commits it with Enter.
inline bool escreve(FrmStkMov* f, int linha, int coluna, const QString& texto)
{
    QTableView* t = f->Grid->tabela();
    const QModelIndex i = t->model()->index(linha, coluna);
    t->setCurrentIndex(i);
    t->edit(i);
    auto* e = t->viewport()->findChild<QLineEdit*>();
    if (!e)
        return false;
    e->clear();
    // Keys for what a key can type here; the rest (accented letters) as the input method puts it.
    for (const QChar c : texto) {
        if (c.unicode() < 128)
            QTest::keyClick(e, c.toLatin1());
        else
            e->insert(QString(c));
    }
    QTest::keyClick(e, Qt::Key_Return);
    return QTest::qWaitFor([t] { return !t->viewport()->findChild<QLineEdit*>(); });
}

inline QString celula(FrmStkMov* f, int linha, int coluna)
{
    const ModeloLinhas& m = f->documento().linhas();
    return m.data(m.index(linha, coluna)).toString();
}

} // namespace testelinhas
