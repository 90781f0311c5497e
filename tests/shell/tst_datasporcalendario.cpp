// A date changed through its calendar pop-up is an edit like a typed one. For every window of
// the catalogue that follows its unsaved edits, and the record windows opened from others (the
// document editor from the register, the manual current-account entry from its list, the bill
// from the list of bills), each date box set through its calendar pop-up (the pop-up holding the
// focus): closing the window then asks, "Não" keeps it open with the
// date, "Sim" closes it. A box the program fills itself asks nothing.
#include "base/ModMain.h"
#include "shell/Catalogo.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "platform/grelhas/Grelha.h"
#include "windows/Alteracoes.h"
#include "windows/Interfaces.h"
#include "windows/Moldura.h"
#include "windows/contascorrentes/FrmCcoLetras.h"
#include "windows/contascorrentes/FrmCcoLetrasMan.h"
#include "windows/contascorrentes/FrmCcoMov.h"
#include "windows/contascorrentes/FrmCcoMov2.h"
#include "windows/documentos/FrmStkMov.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>

namespace tst_datasporcalendario {

namespace {

const QString kPerguntaEditor = QStringLiteral("Deseja fechar o documento sem guardar as alterações efectuadas?");

// The date boxes of a window a user can open the calendar of.
QList<QDateEdit*> caixasData(QWidget* janela)
{
    QList<QDateEdit*> r;
    for (QDateEdit* d : janela->findChildren<QDateEdit*>()) {
        bool daGrelha = false;
        for (QWidget* p = d->parentWidget(); p && p != janela && !daGrelha; p = p->parentWidget())
            daGrelha = qobject_cast<Grelhas::Grelha*>(p) != nullptr;
        if (!daGrelha && d->calendarPopup() && !d->isReadOnly())
            r << d;
    }
    return r;
}

// Brings the page of a tab that holds the box to the front.
void mostraPagina(QDateEdit* d)
{
    for (QWidget* p = d; p && !p->isWindow(); p = p->parentWidget()) {
        auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget());
        if (pilha)
            if (auto* t = qobject_cast<QTabWidget*>(pilha->parentWidget()))
                t->setCurrentWidget(p);
    }
}

// A box the window keeps disabled until the user ticks its option (a fee's extra date): the
// option ticked beside it, as the user does first, and the window's edits forgotten, so that
// only the date chosen next is the edit. False when no option frees it.
bool libera(QWidget* janela, QDateEdit* d)
{
    if (d->isEnabled())
        return true;
    for (QCheckBox* c : d->parentWidget()->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
        if (!c->isEnabled() || c->isChecked())
            continue;
        c->click();
        if (d->isEnabled()) {
            if (Janelas::Alteracoes* a = Janelas::alteracoesDe(janela))
                a->limpa();
            return true;
        }
        c->click();
    }
    return false;
}

// Another day chosen in the box's calendar pop-up, opened by a click on its arrow, with the keys
// of the calendar (which holds the focus meanwhile); the date the box shows then (invalid: the
// pop-up did not open or the date did not change).
QDate pelaCalendario(QDateEdit* d)
{
    for (QLineEdit* e : d->window()->findChildren<QLineEdit*>())
        if (e->isVisible() && e->isEnabled() && !d->isAncestorOf(e)) {
            e->setFocus();
            break;
        }
    const QDate antes = d->date();
    // A click on the box's arrow, which opens the calendar.
    QStyleOptionComboBox o;
    o.initFrom(d);
    o.editable = true;
    o.subControls = QStyle::SC_All;
    QTest::mouseClick(d, Qt::LeftButton, {}, d->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, d).center());
    QCalendarWidget* c = d->calendarWidget();
    if (!c || !c->window()->isVisible())
        return {};
    auto* vista = c->findChild<QTableView*>();
    if (!vista)
        return {};
    QTest::keyClick(vista, Qt::Key_Right);
    if (d->date() == antes)
        QTest::keyClick(vista, Qt::Key_Left);
    QTest::keyClick(vista, Qt::Key_Return);
    if (c->window()->isVisible())
        c->window()->hide();
    return d->date() != antes ? d->date() : QDate();
}

// The frame the user closes: the work area's frame of a child, else the window itself.
QWidget* moldura(QWidget* w)
{
    if (auto* s = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        return s;
    return w;
}

// For one window as its opener opens it: each of its date boxes set through the calendar, then
// the window closed: the failures found (empty: it asked each time as it should).
QStringList verifica(const QString& nome, const std::function<QWidget*()>& abre, testsupport::PromptRoteiro& prompt)
{
    QStringList erros;
    int caixa = 0;
    for (;; ++caixa) {
        prompt.limpa();
        QPointer<QWidget> w = abre();
        if (!w)
            return erros << nome + QStringLiteral(": não abriu (") + prompt.textos().join(QLatin1Char('|')) + QLatin1Char(')');
        QTest::qWait(20);
        if (!w)
            return erros << nome + QStringLiteral(": fechou-se ao abrir (") + prompt.textos().join(QLatin1Char('|')) + QLatin1Char(')');
        // A window just opened asks nothing.
        QList<QDateEdit*> caixas = caixasData(w);
        if (caixa == 0) {
            prompt.limpa();
            moldura(w)->close();
            QTest::qWait(0);
            if (w && w->isVisible())
                erros << nome + QStringLiteral(": acabada de abrir, não fechou");
            else if (!prompt.textos().isEmpty())
                erros << nome + QStringLiteral(": acabada de abrir, perguntou ") + prompt.textos().join(QLatin1Char('|'));
            if (caixas.isEmpty())
                return erros;
            continue;
        }
        if (caixa > caixas.size()) {
            Moldura::fecha(w);
            return erros;
        }
        QDateEdit* d = caixas.at(caixa - 1);
        const QString qual = nome + QLatin1Char('.') + d->objectName() + QStringLiteral(": ");
        mostraPagina(d);
        QTest::qWait(0);
        // A box the user cannot reach (hidden for this opening, or filled by the program only)
        // holds no edit of his.
        if (!libera(w, d) || !d->isVisible()) {
            if (Janelas::Alteracoes* a = Janelas::alteracoesDe(w))
                a->limpa();
            moldura(w)->close();
            continue;
        }
        const QDate escolhida = pelaCalendario(d);
        if (!escolhida.isValid()) {
            erros << qual + QStringLiteral("o calendário não mudou a data");
        } else {
            prompt.limpa();
            prompt.responde(Prompt::Nao);
            moldura(w)->close();
            QTest::qWait(0);
            if (prompt.textos().isEmpty())
                erros << qual + QStringLiteral("fechou sem perguntar");
            else if (!w || !w->isVisible())
                erros << qual + QStringLiteral("\"Não\" não a manteve aberta");
            else if (d->date() != escolhida)
                erros << qual + QStringLiteral("\"Não\" perdeu a data");
        }
        // Exactly one answer: one left over would answer the next window's question.
        prompt.limpa();
        if (w && w->isVisible()) {
            prompt.responde(Prompt::Sim);
            moldura(w)->close();
        }
        QTest::qWait(0);
        if (w && w->isVisible())
            erros << qual + QStringLiteral("\"Sim\" não a fechou");
    }
}

} // namespace

class TstDatasPorCalendario : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void catalogo()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        ModMain::ctx().iCodUtil = 1;
        ModMain::ctx().dDataTrabalho = QDate(2024, 5, 15);
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());

        QStringList erros;
        QStringList vistas;
        for (const QString& nome : Catalogo::programa().nomes()) {
            const Catalogo::Janela* j = Catalogo::programa().janela(nome);
            if (j->dialogo)
                continue;
            // Which windows follow their edits and have a date box: opened once to see.
            QPointer<QWidget> w = m.abreJanela(nome);
            if (!w)
                continue;
            const bool segue = Janelas::alteracoesDe(w) != nullptr;
            const bool comData = !caixasData(w).isEmpty();
            Moldura::fecha(w);
            for (QMdiSubWindow* s : m.mdiArea->subWindowList())
                s->close();
            QTest::qWait(0);
            if (!segue || !comData)
                continue;
            vistas << nome;
            erros << verifica(nome, [&m, &nome] { return m.abreJanela(nome); }, prompt);
        }
        // The record windows opened from other windows.
        erros << verifica(QStringLiteral("FrmStkMov"), [&m] {
            FrmStkMov::Pedido p;
            p.operacao = FrmStkMov::Pedido::Operacao::Novo;
            p.iTipoDoc = 1;
            p.sTextoTipo = QStringLiteral("(FT ) Factura");
            return static_cast<QWidget*>(FrmStkMov::abre(p, &m));
        }, prompt);
        QPointer<FrmCcoMov> movimentos = qobject_cast<FrmCcoMov*>(m.abreJanela(QStringLiteral("FrmCcoMov")));
        QVERIFY(movimentos);
        erros << verifica(QStringLiteral("frmCcoMov2"), [&movimentos] {
            movimentos->Novo();
            return static_cast<QWidget*>(movimentos->entrada());
        }, prompt);
        QPointer<FrmCcoLetras> letras = qobject_cast<FrmCcoLetras*>(m.abreJanela(QStringLiteral("FrmCcoLetras")));
        QVERIFY(letras);
        erros << verifica(QStringLiteral("FrmCcoLetrasMan"), [&letras] { return static_cast<QWidget*>(letras->CmdNovo_Click()); },
                          prompt);
        QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("\n") + erros.join(QLatin1Char('\n'))));
        // The windows the issue named are among those seen.
        for (const char* n : {"FrmTerceirosFicha", "FrmRecibos"})
            QVERIFY2(vistas.contains(QLatin1String(n)), qPrintable(vistas.join(QLatin1Char(','))));
        m.close();
    }
};

OVINTRA_SUITE(TstDatasPorCalendario)

} // namespace tst_datasporcalendario
#include "tst_datasporcalendario.moc"
