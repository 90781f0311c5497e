// Every place of the program where typed or pasted text becomes a figure reads it by the one rule
// of typed numbers: each number box of every window of the catalogue (an amount, a price, a
// quantity, a rate, a spin box), the document editor's, and each number column of their grids,
// given every way a Portuguese user writes a number, reads the value the user meant or refuses
// the text, keeping what it showed and telling the form it expects; once edited, the box shows
// the number as the program writes it. A number box found that does not keep to the rule is a
// fault: the boxes are found by their kind, not listed.
#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "platform/CaixasNumero.h"
#include "platform/grelhas/DelegadoGrelha.h"
#include "platform/grelhas/FonteLinhas.h"
#include "platform/grelhas/Grelha.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "platform/AlteracoesJanela.h"
#include "windows/Controlos.h"
#include "windows/Moldura.h"
#include "windows/documentos/FrmStkMov.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QIdentityProxyModel>
#include <QIntValidator>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace tst_numerostecleados {

namespace {

struct Forma {
    const char* nome;
    QString texto;
    std::optional<double> valor;   // nothing: refused
};

// Every way a user writes a number, and what it means.
QList<Forma> formas()
{
    const QString nb = QStringLiteral("\u00a0");
    return {
        {"1234,5", QStringLiteral("1234,5"), 1234.5},
        {"1 234,50", QStringLiteral("1 234,50"), 1234.5},
        {"no-break space", QStringLiteral("1") + nb + QStringLiteral("234,50"), 1234.5},
        {"1.234,50", QStringLiteral("1.234,50"), 1234.5},
        {"1.234", QStringLiteral("1.234"), 1234.0},
        {"12.345", QStringLiteral("12.345"), 12345.0},
        {"1.234.567", QStringLiteral("1.234.567"), 1234567.0},
        {"12.5", QStringLiteral("12.5"), 12.5},
        {"12.34", QStringLiteral("12.34"), 12.34},
        {"-1 234,50", QStringLiteral("-1 234,50"), -1234.5},
        {"euro, blanks", QStringLiteral(" 1 234,50 \u20ac "), 1234.5},
        {"EUR", QStringLiteral("EUR 12,5"), 12.5},
        {"1,234.56", QStringLiteral("1,234.56"), std::nullopt},
        {"1,2.3", QStringLiteral("1,2.3"), std::nullopt},
        {"12.34,5", QStringLiteral("12.34,5"), std::nullopt},
        {"letters", QStringLiteral("12a"), std::nullopt},
    };
}

// The text box that takes a box's typing: the box itself, or a spin box's own.
QLineEdit* textoDe(QWidget* caixa)
{
    if (auto* s = qobject_cast<QAbstractSpinBox*>(caixa))
        return s->findChild<QLineEdit*>();
    return qobject_cast<QLineEdit*>(caixa);
}

// The number boxes of a window a user can type in: every spin box of figures and every
// right-aligned text box but a code's, a count's or a postal code's (a validator of whole numbers
// of its own, or a length of digits).
QList<QWidget*> caixasDeNumeros(QWidget* janela)
{
    QList<QWidget*> r;
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (qobject_cast<QDoubleSpinBox*>(w)) {
            if (w->isEnabled() && !static_cast<QAbstractSpinBox*>(w)->isReadOnly())
                r << w;
            continue;
        }
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || !(e->alignment() & Qt::AlignRight) || e->isReadOnly()
            || !e->isEnabled() || e->isHidden())
            continue;   // a box the user types in
        const QValidator* v = e->validator();
        if (v && !qobject_cast<const CaixasNumero::ValidadorNumero*>(v))
            continue;   // a code, a count, a day
        const QString maior = e->property(Controlos::kPropriedadeMaiorTexto).toString();
        if (!v && !maior.isEmpty() && !maior.contains(QLatin1Char(',')))
            continue;   // a box of whole numbers that declares its largest
        if (!v && e->maxLength() < 32767)
            continue;   // so many digits at most
        r << w;
    }
    return r;
}

} // namespace

class TstNumerosTecleados : public QObject {
    Q_OBJECT

    QStringList m_falhas;
    int m_caixas = 0;
    int m_colunas = 0;
    QStringList m_vistas;

    // Each form typed, and pasted, into the box.
    void experimenta(const QString& onde, QWidget* caixa)
    {
        QLineEdit* e = textoDe(caixa);
        if (!e)
            return;
        ++m_caixas;
        m_vistas << onde;
        auto* spin = qobject_cast<QAbstractSpinBox*>(caixa);
        if (spin ? !dynamic_cast<Controlos::CaixaValor*>(caixa) : !qobject_cast<const CaixasNumero::ValidadorNumero*>(e->validator())) {
            m_falhas << onde + QStringLiteral(": does not read by the rule of typed numbers");
            return;
        }
        const auto* validador = qobject_cast<const CaixasNumero::ValidadorNumero*>(e->validator());
        const QString antes = e->text();
        for (const Forma& f : formas()) {
            for (const bool cola : {false, true}) {
                // Typed, a refused text goes in up to its refused keystroke; and a box may turn
                // the full stop key into the decimal comma (the keypad's way): the forms with
                // points are the pasted ones.
                if (!cola && (!f.valor || f.texto.contains(QLatin1Char('.'))))
                    continue;
                e->setText(QStringLiteral("7"));
                e->setModified(false);
                e->setFocus();
                e->selectAll();
                if (cola) {
                    QApplication::clipboard()->setText(f.texto);
                    e->paste();
                } else {
                    // Keys for what a key types; the rest (the no-break space, the euro sign) as
                    // the input method puts it.
                    for (const QChar c : f.texto) {
                        if (c.unicode() < 128)
                            QTest::keyClick(e, c.toLatin1());
                        else
                            e->insert(QString(c));
                    }
                }
                const QString como = QStringLiteral("%1 %2 \"%3\"").arg(onde, cola ? QStringLiteral("pasted") : QStringLiteral("typed"), f.texto);
                if (!f.valor) {
                    if (e->text() != QLatin1String("7"))
                        m_falhas << como + QStringLiteral(": taken as \"%1\"").arg(e->text());
                    else if (!e->property(CaixasNumero::kPropriedadeRecusa).toString().contains(Dinheiro::formaEsperada()))
                        m_falhas << como + QStringLiteral(": refused without the form expected");
                    continue;
                }
                const QString sufixo = validador ? validador->sufixo() : QString();
                const auto le = [&]() -> std::optional<double> {
                    const QString t = e->text().trimmed();
                    return Dinheiro::numeroTecleado(!sufixo.isEmpty() && t.endsWith(sufixo) ? t.chopped(sufixo.size()) : t);
                };
                const std::optional<double> lido = le();
                if (lido != f.valor) {
                    m_falhas << como + QStringLiteral(": reads %1").arg(lido ? QString::number(*lido, 'f', 4) : QStringLiteral("nothing"));
                    continue;
                }
                if (spin) {
                    spin->interpretText();
                    if (auto* d = qobject_cast<QDoubleSpinBox*>(spin);
                        d && *f.valor >= d->minimum() && *f.valor <= d->maximum() && d->value() != Dinheiro::ArredondaValor(*f.valor, d->decimals()))
                        m_falhas << como + QStringLiteral(": the box's value is %1").arg(d->value());
                    continue;
                }
                // Once edited, the box shows what it read as the program writes it (unless the
                // window itself changed it, by its own rules).
                emit e->editingFinished();
                if (le() == f.valor) {
                    const QString maior = e->property(Controlos::kPropriedadeMaiorTexto).toString().chopped(sufixo.size());
                    const int casas = int(maior.section(QLatin1Char(','), 1).size());
                    if (e->text() != Dinheiro::textoGeral(*f.valor, casas) + sufixo)
                        m_falhas << como + QStringLiteral(": shows \"%1\" once edited").arg(e->text());
                }
            }
        }
        const QSignalBlocker b(e);
        e->setText(antes);
    }

    // Each number column of the window's grids, on its first row: each form typed into the cell's
    // editor and written through the grid's delegate reads the value meant, or is refused (the
    // delegate writes nothing and hands the text to the window's acceptance, which tells it).
    // What the delegate writes is kept aside, the window's rows untouched.
    void experimentaGrelhas(const QString& janela, QWidget* w)
    {
        class Registo : public QIdentityProxyModel {
        public:
            std::optional<QVariant> gravado;
            bool setData(const QModelIndex&, const QVariant& v, int) override
            {
                gravado = v;
                return true;
            }
        };
        for (Grelhas::Grelha* g : w->findChildren<Grelhas::Grelha*>()) {
            QTableView* t = g->tabela();
            auto* d = qobject_cast<Grelhas::DelegadoGrelha*>(t->itemDelegate());
            if (!d || !t->model() || t->model()->rowCount() == 0)
                continue;
            Registo registo;
            registo.setSourceModel(t->model());
            for (int c = 0; c < t->model()->columnCount(); ++c) {
                const QModelIndex i = registo.index(0, c);
                if (Grelhas::DelegadoGrelha::tipoDe(i) != Grelhas::TipoColuna::Numero || !(t->model()->flags(t->model()->index(0, c)) & Qt::ItemIsEditable))
                    continue;
                ++m_colunas;
                m_vistas << janela + QStringLiteral("#") + QString::number(c);
                QStyleOptionViewItem o;
                o.rect = t->visualRect(t->model()->index(0, c));
                std::unique_ptr<QWidget> editor(d->createEditor(t->viewport(), o, i));
                auto* e = qobject_cast<QLineEdit*>(editor.get());
                const QString onde = QStringLiteral("%1/%2 column %3").arg(janela, g->objectName()).arg(c);
                if (!e) {
                    m_falhas << onde + QStringLiteral(": no number editor");
                    continue;
                }
                e->show();
                const QSignalBlocker semJanela(d);   // the window's acceptance is not asked
                for (const Forma& f : formas()) {
                    e->clear();
                    QApplication::clipboard()->setText(f.texto);
                    e->paste();
                    registo.gravado.reset();
                    d->setModelData(e, &registo, i);
                    const QString como = QStringLiteral("%1 pasted \"%2\"").arg(onde, f.texto);
                    if (!f.valor) {
                        if (registo.gravado)
                            m_falhas << como + QStringLiteral(": written as %1").arg(registo.gravado->toString());
                    } else if (!registo.gravado || registo.gravado->toDouble() != *f.valor) {
                        m_falhas << como + QStringLiteral(": written as %1").arg(registo.gravado ? registo.gravado->toString() : QStringLiteral("nothing"));
                    }
                }
            }
        }
    }

    void olha(const QString& nome, QWidget* w)
    {
        for (QWidget* c : caixasDeNumeros(w))
            experimenta(nome + QLatin1Char('/') + c->objectName(), c);
        experimentaGrelhas(nome, w);
    }

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // "1.234" pasted into an article's price, as a Portuguese spreadsheet writes a thousand: the
    // box reads 1234 and shows it as the program writes a price, the price with VAT following it
    // (pictured, when OVINTRA_SHOTS_DIR names a folder).
    void precoDoArtigoColado()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        ModMain::ctx().iCodUtil = 1;
        testsupport::PrincipalTeste m;
        m.setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
        QVERIFY(m.mostra());
        QPointer<QWidget> ficha = m.abreJanela(QStringLiteral("FrmProdutosFicha"));
        QVERIFY(ficha);
        auto* preco = ficha->findChild<QLineEdit*>(QStringLiteral("txtPreco(1)"));
        auto* comIva = ficha->findChild<QLineEdit*>(QStringLiteral("txtPrecoCIva(1)"));
        QVERIFY(preco && comIva);
        for (QWidget* p = preco; p && p != ficha; p = p->parentWidget())
            if (auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget()))
                pilha->setCurrentWidget(p);
        preco->setFocus();
        preco->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("1.234"));
        preco->paste();
        QCOMPARE(Controlos::numeroDe(preco), 1234.0);
        emit preco->editingFinished();
        QCOMPARE(preco->text(), QStringLiteral("1234,0000"));
        QVERIFY2(Controlos::numeroDe(comIva) >= 1234.0, qPrintable(comIva->text()));
        if (const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !pasta.isEmpty()) {
            QTest::qWait(200);
            m.grab().save(QDir(pasta).filePath(QStringLiteral("preco-artigo-colado-1.234.png")));
        }
        if (Janelas::Alteracoes* a = Janelas::alteracoesDe(ficha))
            a->limpa();
        for (int i = 0; i < 5; ++i)
            prompt.responde(Prompt::Sim);
        Moldura::fecha(ficha);
    }

    // Every form × every number box and grid number column of the catalogue's windows, their
    // dialogs, and the document editor.
    void todasAsCaixas()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        ModMain::ctx().iCodUtil = 1;
        testsupport::PrincipalTeste m;
        m.setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
        QVERIFY(m.mostra());
        m_falhas.clear();
        m_caixas = m_colunas = 0;
        for (const QString& nome : Catalogo::programa().nomes()) {
            const Catalogo::Janela* j = Catalogo::programa().janela(nome);
            bool visto = false;
            QTimer olhador;
            if (j && j->dialogo) {
                olhador.setInterval(20);
                connect(&olhador, &QTimer::timeout, &m, [&] {
                    QWidget* d = QApplication::activeModalWidget();
                    if (!d || visto)
                        return;
                    visto = true;
                    olhador.stop();
                    olha(nome, d);
                    if (auto* dl = qobject_cast<QDialog*>(d))
                        dl->reject();
                    else
                        d->close();
                });
                olhador.start();
            }
            QPointer<QWidget> aberta = m.abreJanela(nome);
            olhador.stop();
            if (aberta && !visto)
                olha(nome, aberta);
            for (int i = 0; i < 5; ++i)
                prompt.responde(Prompt::Sim);
            if (aberta)
                Moldura::fecha(aberta);
            for (QMdiSubWindow* s : m.mdiArea->subWindowList())
                s->close();
            for (int i = 0; i < 5; ++i)
                prompt.responde(Prompt::Sim);
        }
        // The document editor, a new invoice with its empty line.
        FrmStkMov::Pedido p;
        p.operacao = FrmStkMov::Pedido::Operacao::Novo;
        p.iTipoDoc = 1;
        p.sTextoTipo = QStringLiteral("(FT ) Factura");
        QPointer<FrmStkMov> editor = FrmStkMov::abre(p, &m);
        QVERIFY(editor);
        olha(QStringLiteral("FrmStkMov"), editor);
        editor->documento().bAlterado = false;
        for (int i = 0; i < 5; ++i)
            prompt.responde(Prompt::Sim);
        Moldura::fecha(editor);
        m_falhas.removeDuplicates();
        QVERIFY2(m_falhas.isEmpty(), qPrintable(QStringLiteral("\n") + m_falhas.join(QLatin1Char('\n'))));
        QVERIFY2(m_caixas > 25, qPrintable(m_vistas.join(QLatin1Char(' '))));
        QVERIFY2(m_colunas > 3, qPrintable(QString::number(m_colunas)));
    }
};

OVINTRA_SUITE(TstNumerosTecleados)

} // namespace tst_numerostecleados
#include "tst_numerostecleados.moc"
