// The document editor's totals, shown whole however large: a document whose fifty lines add up to more
// than the largest amount a save takes (each line within it) shows its totals whole in their boxes,
// in a smaller size of the box's font, until the save refuses them; a total that fits is shown in
// the box's own font again.
#include "LinhasTeste.h"
#include "base/Dinheiro.h"
#include "support/Suites.h"
#include "windows/documentos/FrmStkMov.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

namespace tst_totaisinteiros {

using namespace testelinhas;

namespace {

// Why the box does not show its text whole in its own font, empty when it does.
QString cortado(const QLineEdit* e)
{
    QStyleOptionFrame o;
    o.initFrom(e);
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    const int largura = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).marginsRemoved(e->textMargins()).width();
    const int precisa = QFontMetrics(e->font()).horizontalAdvance(e->text()) + 2 * 2;
    return precisa > largura ? QStringLiteral("%1 \"%2\" needs %3 px of %4").arg(e->objectName(), e->text()).arg(precisa).arg(largura) : QString();
}

// The editor's lines made n lines of 1 × preco (no VAT) and its totals computed.
bool linhas(FrmStkMov& f, int n, double preco)
{
    std::vector<LinhaMovimento> ls;
    for (int i = 0; i < n; ++i) {
        LinhaMovimento l;
        l.celulas[ColCodigo] = QStringLiteral("A1");
        l.celulas[ColDescricao] = QStringLiteral("Equipamento");
        l.celulas[ColQuantidade] = 1;
        l.celulas[ColPreco] = preco;
        l.celulas[ColIva] = 0.0;
        ls.push_back(l);
    }
    ls.push_back(LinhaMovimento{});
    f.documento().linhas().defineLinhas(std::move(ls));
    for (int i = 0; i < n; ++i)
        if (!f.documento().linhas().completaLinha(i))
            return false;
    f.CalculaValorTotal();
    return true;
}

} // namespace

class TstTotaisInteiros : public QObject {
    Q_OBJECT

private slots:
    void totaisInteiros()
    {
        Empresa e(QStringLiteral("sqlite"));
        QPointer<FrmStkMov> f = novaVenda();
        QVERIFY(f);
        f->resize(1300, 700);
        QVERIFY(QTest::qWaitForWindowExposed(f));
        // Each box at the narrowest its window lays it out (as wide as the largest amount).
        for (QLineEdit* t : {f->TxtTotMerc, f->TxtTotDesc, f->TxtTotIVA, f->TxtTotal})
            t->setFixedWidth(t->minimumWidth());
        const double base = f->TxtTotal->font().pointSizeF();
        QVERIFY(linhas(*f, 50, 999999999999.99));
        QCOMPARE(f->TxtTotal->text(), Dinheiro::texto(49999999999999.5));
        QCOMPARE(f->TxtTotMerc->text(), Dinheiro::texto(49999999999999.5));
        for (const QLineEdit* t : {f->TxtTotMerc, f->TxtTotDesc, f->TxtTotIVA, f->TxtTotal})
            QVERIFY2(cortado(t).isEmpty(), qPrintable(cortado(t)));
        QVERIFY(f->TxtTotal->font().pointSizeF() < base);
        QVERIFY(linhas(*f, 1, 1234.5));
        QCOMPARE(f->TxtTotal->text(), QStringLiteral("1234,50"));
        QCOMPARE(f->TxtTotal->font().pointSizeF(), base);
        QVERIFY(f->TxtTotal->font().bold());
        f->documento().bAlterado = false;
        f->close();
    }
};

OVINTRA_SUITE(TstTotaisInteiros)

} // namespace tst_totaisinteiros
#include "tst_totaisinteiros.moc"
