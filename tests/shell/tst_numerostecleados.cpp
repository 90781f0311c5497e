// Every place of the program where typed or pasted text becomes a figure reads it by the one rule
// of typed numbers and holds what it shows: each number box of every window of the catalogue (an
// amount, a price, a quantity, a rate, a spin box), of their dialogs, of the windows they open for
// a new record and of the document editor, and each number column of their grids, given every
// way a Portuguese user writes a number, pasted and typed key by key (the keypad's full stop
// included), reads the value the user meant or refuses the text with a message, nothing typed
// after a refused key let in; a figure of more decimals than the box takes is refused (a cell
// rounds it and shows it rounded), one out of the box's range is refused naming it, and a box or
// cell left half typed stops the window's own save, told, with nothing stored. Once edited, a box
// shows the number as the program writes it. A number box found that does not keep to the rule
// is a fault: the boxes are found by their kind, not listed. The record windows' saves of what is
// typed, on SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "platform/Barras.h"
#include "platform/CaixasNumero.h"
#include "platform/grelhas/DelegadoGrelha.h"
#include "platform/grelhas/FonteLinhas.h"
#include "platform/grelhas/Grelha.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "platform/AlteracoesJanela.h"
#include "windows/Alteracoes.h"
#include "windows/Controlos.h"
#include "windows/Interfaces.h"
#include "windows/Moldura.h"
#include "windows/artigos/FrmProdutosFicha.h"
#include "windows/documentos/FrmStkMov.h"
#include "windows/listagens/JanelaListagem.h"
#include "windows/terceiros/FrmTerceirosFicha.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QIdentityProxyModel>
#include <QInputMethodEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace tst_numerostecleados {

namespace {

struct Forma {
    const char* nome;
    QString texto;
    std::optional<double> valor;   // nothing: refused
};

// Every way a user writes a number, and what it means pasted.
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
        {"0.500", QStringLiteral("0.500"), 0.5},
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
            if (w->isEnabled() && !static_cast<QAbstractSpinBox*>(w)->isReadOnly() && !w->isHidden())
                r << w;
            continue;
        }
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || !(e->alignment() & Qt::AlignRight) || e->isReadOnly()
            || !e->isEnabled() || e->isHidden() || e->objectName() == QLatin1String("editorNumero"))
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

// Whether a box of the format takes the value as it is (its decimals, its range).
bool cabe(double v, const CaixasNumero::Formato& f)
{
    const double r = Dinheiro::ArredondaValor(v, f.casas);
    return (f.arredonda || r == v) && r >= f.minimo && r <= f.maximo;
}

// Types the text key by key: keys for what a key types, the rest (the no-break space, the euro
// sign) as an input method hands it over.
void tecla(QLineEdit* e, const QString& texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 128) {
            QTest::keyClick(e, c.toLatin1());
        } else {
            QInputMethodEvent m;
            m.setCommitString(QString(c));
            QApplication::sendEvent(e, &m);
        }
    }
}

// The rows of every table of the company: what a save would change.
QList<qint64> linhasDaEmpresa()
{
    QSqlDatabase db = ModBD::bdEmpresa();
    QList<qint64> r;
    QStringList tabelas = db.tables();
    tabelas.sort();
    for (const QString& t : tabelas) {
        QSqlQuery q(db);
        r << (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + t) && q.next() ? q.value(0).toLongLong() : -1);
    }
    return r;
}

// The window's own save: its record command, its "&Ver", or the button that runs it.
std::function<void()> gravacaoDe(QWidget* janela)
{
    if (auto* r = dynamic_cast<Janelas::ComandosRegisto*>(janela))
        return [r] { r->Gravar(); };
    if (auto* l = qobject_cast<Janelas::JanelaListagem*>(janela))
        return [l] { l->botaoVer()->click(); };
    for (const char* nome : {"CmdExe", "CmdMenu_0", "CmdPrint", "CmdAlterar", "cmdAplica", "CmdSaveA"})
        if (auto* b = janela->findChild<QPushButton*>(QString::fromLatin1(nome)); b && b->isEnabled())
            return [b] { b->click(); };
    return {};
}

} // namespace

class TstNumerosTecleados : public QObject {
    Q_OBJECT

    QStringList m_falhas;
    int m_caixas = 0;
    int m_colunas = 0;
    int m_recusadasAoGravar = 0;
    QStringList m_vistas;
    testsupport::PromptRoteiro* m_prompt = nullptr;

    // A text put into the box as a user does it: pasted over what it shows, or typed key by key
    // over it. The text it showed when it first refused a key (nothing: it refused none).
    std::optional<QString> poe(QLineEdit* e, const QString& texto, bool cola)
    {
        e->clear();   // the program's text: a new edit, nothing held from the last
        e->setText(QStringLiteral("7"));
        e->setModified(false);
        e->setProperty(CaixasNumero::kPropriedadeRecusa, QString());
        e->setFocus();
        e->selectAll();
        std::optional<QString> recusado;
        bool recusou = false;
        const QMetaObject::Connection c = connect(e, &QLineEdit::inputRejected, e, [&recusou] { recusou = true; });
        if (cola) {
            QApplication::clipboard()->setText(texto);
            e->paste();
            if (recusou)
                recusado = e->text();
        } else {
            for (const QChar k : texto) {
                tecla(e, QString(k));
                if (recusou && !recusado)
                    recusado = e->text();
            }
        }
        disconnect(c);
        return recusado;
    }

    // Once edited, the box shows what it holds as the program writes it.
    void confereEscrito(const QString& como, QLineEdit* e, QAbstractSpinBox* spin, const CaixasNumero::Formato& f, double v)
    {
        if (spin) {
            spin->interpretText();
            if (auto* d = qobject_cast<QDoubleSpinBox*>(spin); d && d->value() != v)
                m_falhas << como + QStringLiteral(": the box's value is %1").arg(d->value());
            return;
        }
        emit e->editingFinished();
        // Unless the window itself changed it, by its own rules.
        if (CaixasNumero::numero(e) == std::optional<double>(v) && e->text() != CaixasNumero::texto(v, f))
            m_falhas << como + QStringLiteral(": shows \"%1\" once edited").arg(e->text());
    }

    // Each form pasted, and typed key by key, into the box; a figure of more decimals than it
    // takes, and one out of its range; and the box left half typed under the window's save.
    void experimenta(const QString& onde, QWidget* caixa, QWidget* janela)
    {
        QLineEdit* e = textoDe(caixa);
        if (!e)
            return;
        ++m_caixas;
        m_vistas << onde;
        auto* spin = qobject_cast<QAbstractSpinBox*>(caixa);
        const std::optional<CaixasNumero::Formato> formato = CaixasNumero::formatoDe(e);
        if (!formato || (spin && !dynamic_cast<Controlos::CaixaValor*>(caixa))) {
            m_falhas << onde + QStringLiteral(": does not read by the rule of typed numbers");
            return;
        }
        const CaixasNumero::Formato& f = *formato;
        const QString antes = e->text();
        for (const Forma& forma : formas()) {
            for (const bool cola : {false, true}) {
                const QString como = QStringLiteral("%1 %2 \"%3\"").arg(onde, cola ? QStringLiteral("pasted") : QStringLiteral("typed"), forma.texto);
                const std::optional<QString> recusado = poe(e, forma.texto, cola);
                const QString mensagem = e->property(CaixasNumero::kPropriedadeRecusa).toString();
                const std::optional<double> lido = CaixasNumero::numero(e);
                const bool toma = forma.valor && cabe(*forma.valor, f);
                if (cola) {
                    if (!toma) {
                        // Refused whole, told with the form it takes or its range.
                        if (e->text() != QLatin1String("7"))
                            m_falhas << como + QStringLiteral(": taken as \"%1\"").arg(e->text());
                        else if (mensagem.isEmpty() || (!forma.valor && !mensagem.contains(Dinheiro::formaEsperada())))
                            m_falhas << como + QStringLiteral(": refused without the form expected");
                    } else if (lido != forma.valor) {
                        m_falhas << como + QStringLiteral(": reads %1").arg(lido ? QString::number(*lido, 'f', 4) : QStringLiteral("nothing"));
                    } else {
                        confereEscrito(como, e, spin, f, *forma.valor);
                    }
                    continue;
                }
                // Typed: the value the same text pasted reads, or a refusal told, the keys after the
                // refused one kept out; or a text that reads two ways or is not finished, which
                // the box tells and the save refuses.
                if (recusado) {
                    if (e->text() != *recusado)
                        m_falhas << como + QStringLiteral(": \"%1\" let in after the refused key (at \"%2\")").arg(e->text(), *recusado);
                    if (mensagem.isEmpty())
                        m_falhas << como + QStringLiteral(": refused without a message");
                } else if (!lido) {
                    if (CaixasNumero::mensagemDe(e).isEmpty())
                        m_falhas << como + QStringLiteral(": holds no number and tells nothing");
                } else if (!toma || lido != forma.valor) {
                    m_falhas << como + QStringLiteral(": reads %1").arg(QString::number(*lido, 'f', 4));
                } else {
                    confereEscrito(como, e, spin, f, *forma.valor);
                }
            }
        }
        // A figure of one decimal more than the box takes: refused, pasted or typed, and what the
        // box keeps is no figure of more decimals.
        if (f.casas < Dinheiro::kCasasGuardadas) {
            const QString mais = QStringLiteral("1,") + QString(f.casas + 1, QLatin1Char('1'));
            for (const bool cola : {false, true}) {
                const QString como = QStringLiteral("%1 %2 \"%3\"").arg(onde, cola ? QStringLiteral("pasted") : QStringLiteral("typed"), mais);
                const std::optional<QString> recusado = poe(e, mais, cola);
                const std::optional<double> lido = CaixasNumero::numero(e);
                if (!recusado || e->property(CaixasNumero::kPropriedadeRecusa).toString().isEmpty())
                    m_falhas << como + QStringLiteral(": not refused (shows \"%1\")").arg(e->text());
                else if (lido && Dinheiro::ArredondaValor(*lido, f.casas) != *lido)
                    m_falhas << como + QStringLiteral(": holds %1").arg(*lido, 0, 'g', 12);
            }
        }
        // The program's own figure a cent above its largest, and below its smallest: refused,
        // naming what it takes.
        for (const bool acima : {true, false}) {
            // The least step that writes another figure at that size.
            double unidade = std::pow(10.0, -f.casas);
            const double extremo = acima ? f.maximo : f.minimo;
            while (Dinheiro::texto(extremo + (acima ? unidade : -unidade), f.casas) == Dinheiro::texto(extremo, f.casas))
                unidade *= 10;
            const double fora = acima ? f.maximo + unidade : f.minimo >= 0 ? -1.0 : f.minimo - unidade;
            const QString texto = Dinheiro::texto(fora, f.casas);
            const QString como = QStringLiteral("%1 pasted \"%2\"").arg(onde, texto);
            poe(e, texto, true);
            if (e->text() != QLatin1String("7"))
                m_falhas << como + QStringLiteral(": taken as \"%1\" out of the range").arg(e->text());
            else if (!e->property(CaixasNumero::kPropriedadeRecusa).toString().contains(CaixasNumero::texto(f.maximo, f)))
                m_falhas << como + QStringLiteral(": refused without naming the range (%1)").arg(e->property(CaixasNumero::kPropriedadeRecusa).toString());
        }
        // Left half typed, the window's own save: refused at once, told, the focus on the box,
        // nothing stored.
        if (const std::function<void()> grava = gravacaoDe(janela)) {
            const QString meio = f.minimo < 0 ? QStringLiteral("-") : QStringLiteral("12 E");
            const QString como = QStringLiteral("%1 saved half typed \"%2\"").arg(onde, meio);
            e->setFocus();
            e->selectAll();
            e->insert(meio);
            gravaPorAcabar(como, janela, grava, caixa);
        }
        const QSignalBlocker b(e);
        e->setText(antes);
    }

    // The window's save with a box or a cell left half typed: nothing stored, and what it tells,
    // when it tells anything, is first that box's message with the focus brought to it.
    void gravaPorAcabar(const QString& como, QWidget* janela, const std::function<void()>& grava, QWidget* caixa)
    {
        const QList<qint64> antes = linhasDaEmpresa();
        auto* listagem = qobject_cast<Janelas::JanelaListagem*>(janela);
        const auto documento = listagem ? listagem->visor()->documento() : nullptr;
        m_prompt->limpa();
        grava();
        if (linhasDaEmpresa() != antes)
            m_falhas << como + QStringLiteral(": something stored");
        if (listagem && (listagem->relatorio()->aCorrer() || listagem->visor()->documento() != documento))
            m_falhas << como + QStringLiteral(": the report ran");
        const QList<testsupport::PromptRoteiro::Registo> mostrados = m_prompt->mostrados();
        if (mostrados.isEmpty())
            return;   // a save that reads nothing
        if (!mostrados.first().mensagem.texto.contains(Dinheiro::formaEsperada())) {
            m_falhas << como + QStringLiteral(": told \"%1\"").arg(mostrados.first().mensagem.texto);
            return;
        }
        ++m_recusadasAoGravar;
        QWidget* foco = janela->window()->focusWidget();
        if (foco != caixa && foco != textoDe(caixa))
            m_falhas << como + QStringLiteral(": the focus on %1").arg(foco ? foco->objectName() : QStringLiteral("nothing"));
        m_prompt->limpa();
    }

    // Each number column of the window's grids, on its first row: each form pasted, and typed,
    // into the cell's editor and written through the grid's delegate reads the value meant
    // (rounded to the column's decimals), or is refused: the delegate writes nothing and hands the
    // text to the window's acceptance, which tells it. What the delegate writes is kept aside, the
    // window's rows untouched. Then a cell left half typed under the window's save.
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
                const std::optional<CaixasNumero::Formato> formato = CaixasNumero::formatoDe(e);
                if (!e || !formato) {
                    m_falhas << onde + QStringLiteral(": no number editor");
                    continue;
                }
                e->show();
                const QSignalBlocker semJanela(d);   // the window's acceptance is not asked
                QList<Forma> todas = formas();
                // A figure of more decimals, rounded; the program's own figure a cent above the
                // column's largest, refused.
                const QString mais = QStringLiteral("1,") + QString(formato->casas + 1, QLatin1Char('1'));
                double passo = std::pow(10.0, -formato->casas);
                while (Dinheiro::texto(formato->maximo + passo, formato->casas) == Dinheiro::texto(formato->maximo, formato->casas))
                    passo *= 10;
                todas << Forma{"more decimals", mais, Dinheiro::numeroTecleado(mais)}
                      << Forma{"above", Dinheiro::texto(formato->maximo + passo, formato->casas), std::nullopt};
                for (const Forma& f : todas) {
                    for (const bool cola : {false, true}) {
                        e->clear();
                        if (cola) {
                            QApplication::clipboard()->setText(f.texto);
                            e->paste();
                        } else {
                            e->setFocus();
                            tecla(e, f.texto);
                        }
                        registo.gravado.reset();
                        d->setModelData(e, &registo, i);
                        const QString como = QStringLiteral("%1 %2 \"%3\"").arg(onde, cola ? QStringLiteral("pasted") : QStringLiteral("typed"), f.texto);
                        const std::optional<double> esperado =
                            f.valor && cabe(*f.valor, *formato) ? std::optional(Dinheiro::ArredondaValor(*f.valor, formato->casas)) : std::nullopt;
                        if (!registo.gravado) {
                            // Refused: only what the same text pasted refuses, or a text that
                            // reads two ways typed.
                            if (esperado && (cola || CaixasNumero::numero(e).has_value()))
                                m_falhas << como + QStringLiteral(": written as nothing");
                        } else if (!esperado || registo.gravado->toDouble() != *esperado) {
                            m_falhas << como + QStringLiteral(": written as %1").arg(registo.gravado->toString());
                        }
                    }
                }
                editor.reset();
                // Left half typed in the window's own grid, under its save.
                if (const std::function<void()> grava = gravacaoDe(w)) {
                    // The grid's page in front, as the user has it to type in it.
                    for (QWidget* p = g; p && p != w; p = p->parentWidget())
                        if (auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget())) {
                            if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget()))
                                abas->setCurrentWidget(p);
                            else
                                pilha->setCurrentWidget(p);
                        }
                    const QModelIndex celula = t->model()->index(0, c);
                    t->setCurrentIndex(celula);
                    t->edit(celula);
                    QLineEdit* aberto = nullptr;
                    for (QLineEdit* x : t->viewport()->findChildren<QLineEdit*>(QStringLiteral("editorNumero")))
                        if (x->isVisible())
                            aberto = x;
                    if (!aberto) {
                        m_falhas << onde + QStringLiteral(": no editor opens");
                        continue;
                    }
                    aberto->selectAll();
                    aberto->insert(QStringLiteral("12 E"));
                    gravaPorAcabar(onde + QStringLiteral(" saved half typed \"12 E\""), w, grava, aberto);
                    if (aberto && aberto->isVisible())
                        QTest::keyClick(aberto, Qt::Key_Escape);
                }
            }
        }
    }

    void olha(const QString& nome, QWidget* w)
    {
        for (QWidget* c : caixasDeNumeros(w))
            experimenta(nome + QLatin1Char('/') + c->objectName(), c, w);
        experimentaGrelhas(nome, w);
    }

    // Opens a window (or runs what opens it) and looks at it: at a modal dialog while it runs,
    // at another window once it is open; then at the windows it opens for a new record (its
    // record command Novo, or its "&Novo"); each closed afterwards, whatever it asks.
    void olhaAoAbrir(testsupport::PrincipalTeste& m, const QString& nome, const std::function<QWidget*()>& abre, bool seguintes)
    {
        bool visto = false;
        QTimer olhador;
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
        const QWidgetList antes = QApplication::topLevelWidgets();
        QList<QMdiSubWindow*> molduras = m.mdiArea->subWindowList();
        QPointer<QWidget> aberta = abre();
        olhador.stop();
        if (aberta && !visto)
            olha(nome, aberta);
        if (aberta && seguintes) {
            molduras = m.mdiArea->subWindowList();
            const QWidgetList topo = QApplication::topLevelWidgets();
            const auto novo = [&aberta] {
                if (auto* r = dynamic_cast<Janelas::ComandosRegisto*>(aberta.data()))
                    r->Novo();
                else if (auto* b = aberta->findChild<QPushButton*>(QStringLiteral("CmdNovo")))
                    b->click();
                return static_cast<QWidget*>(nullptr);
            };
            if (dynamic_cast<Janelas::ComandosRegisto*>(aberta.data()) || aberta->findChild<QPushButton*>(QStringLiteral("CmdNovo")))
                olhaAoAbrir(m, nome + QStringLiteral(">Novo"), novo, false);
            QList<QPointer<QWidget>> outras;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (!topo.contains(t) && t->isVisible() && !qobject_cast<QMenu*>(t))
                    outras << t;
            for (QMdiSubWindow* s : m.mdiArea->subWindowList())
                if (!molduras.contains(s) && s->widget())
                    outras << s->widget();
            for (const QPointer<QWidget>& o : outras) {
                if (!o || o == aberta)
                    continue;
                olha(nome + QStringLiteral(">") + o->objectName(), o);
                for (int i = 0; i < 5; ++i)
                    m_prompt->responde(Prompt::Sim);
                if (o)
                    Moldura::fecha(o);
            }
        }
        for (int i = 0; i < 5; ++i)
            m_prompt->responde(Prompt::Sim);
        if (aberta)
            Moldura::fecha(aberta);
        Q_UNUSED(antes);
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
        QCOMPARE(Controlos::numeroDe(preco), std::optional<double>(1234.0));
        emit preco->editingFinished();
        QCOMPARE(preco->text(), QStringLiteral("1234,0000"));
        QVERIFY2(Controlos::numeroDe(comIva).value_or(0) >= 1234.0, qPrintable(comIva->text()));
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

    // The ranges of the record windows' boxes as the program's tables give them: the third
    // party's discounts and withholding rate 0 to 99, its credit limit of nine digits either way,
    // its fee 0 to twelve digits, its day and postal code whole numbers; an article's discounts 0
    // to 99; a hand-typed cheque without sign, eight digits; the conversion's trial value nine.
    // Each box takes its largest and refuses a cent more, naming the range.
    void intervalos_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<int>("casas");
        QTest::addColumn<double>("minimo");
        QTest::addColumn<double>("maximo");
        const auto linha = [](const char* janela, const char* caixa, int casas, double minimo, double maximo) {
            QTest::addRow("%s/%s", janela, caixa) << QString::fromLatin1(janela) << QString::fromLatin1(caixa) << casas << minimo << maximo;
        };
        for (const char* c : {"TxtDesc1", "TxtDesc2", "txtRet"})
            linha("FrmTerceirosFicha", c, 2, 0, 99);
        linha("FrmTerceirosFicha", "TxtPlafond", 2, -999999999, 999999999);
        linha("FrmTerceirosFicha", "TxtValAv", 2, 0, 999999999999);
        linha("FrmTerceirosFicha", "TxtDiaAv", 0, 0, 99);
        linha("FrmTerceirosFicha", "TxtPostal1", 0, 0, 99999);
        linha("FrmTerceirosFicha", "TxtPostal2", 0, 0, 999);
        for (const char* c : {"TxtDesc1", "TxtDesc2"})
            linha("FrmProdutosFicha", c, 2, 0, 99);
        linha("FrmCheques", "TxtValor", 2, 0, 99999999.99);
        linha("FrmConvE", "TxtVal(0)", 6, 0, 999999999);
    }
    void intervalos()
    {
        QFETCH(QString, janela);
        QFETCH(QString, caixa);
        QFETCH(int, casas);
        QFETCH(double, minimo);
        QFETCH(double, maximo);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        ModMain::ctx().iCodUtil = 1;
        testsupport::PrincipalTeste m;
        QVERIFY(m.mostra());
        bool visto = false;
        const auto confere = [&](QWidget* w) {
            visto = true;
            auto* e = w->findChild<QLineEdit*>(caixa);
            QVERIFY(e);
            if (casas == 0) {
                // A whole number: a box of digits within its range.
                const auto* v = qobject_cast<const QIntValidator*>(e->validator());
                QVERIFY(v);
                QCOMPARE(v->bottom(), int(minimo));
                QCOMPARE(v->top(), int(maximo));
                return;
            }
            const std::optional<CaixasNumero::Formato> f = CaixasNumero::formatoDe(e);
            QVERIFY(f);
            QCOMPARE(f->casas, casas);
            QCOMPARE(f->minimo, minimo);
            QCOMPARE(f->maximo, maximo);
            e->setEnabled(true);
            for (const double v : {maximo, minimo, maximo + 0.01, minimo - 0.01, minimo < 0 ? minimo - 1 : -0.01}) {
                e->clear();
                e->setFocus();
                e->selectAll();
                QApplication::clipboard()->setText(Dinheiro::texto(v, casas));
                e->paste();
                const bool dentro = v >= minimo && v <= maximo;
                // Taken, or refused whole: the box as it was, empty.
                QCOMPARE(Controlos::numeroDe(e).value_or(-1), dentro ? v : 0.0);
                if (!dentro)
                    QVERIFY2(e->property(CaixasNumero::kPropriedadeRecusa).toString().contains(CaixasNumero::texto(maximo, *f)),
                             qPrintable(e->property(CaixasNumero::kPropriedadeRecusa).toString()));
            }
            // The program's own figure of thirteen digits, as a listing prints it.
            e->clear();
            e->selectAll();
            QApplication::clipboard()->setText(QStringLiteral("1\u00a0000\u00a0004\u00a0009\u00a0944,85"));
            e->paste();
            QCOMPARE(e->text(), QString());
        };
        if (Catalogo::programa().janela(janela)->dialogo) {
            QTimer::singleShot(50, &m, [&] {
                QWidget* d = QApplication::activeModalWidget();
                if (d)
                    confere(d);
                if (auto* dl = qobject_cast<QDialog*>(d))
                    dl->reject();
            });
            m.abreJanela(janela);
        } else {
            QPointer<QWidget> w = m.abreJanela(janela);
            QVERIFY(w);
            confere(w);
            if (Janelas::Alteracoes* a = Janelas::alteracoesDe(w))
                a->limpa();
            for (int i = 0; i < 5; ++i)
                prompt.responde(Prompt::Sim);
            Moldura::fecha(w);
        }
        QVERIFY(visto);
    }

    // Typed key by key, "1.234,56" with the keypad's full stop is 1234,56 as pasted, through the
    // record windows' saves: the third party's credit limit, and an article's price with VAT (at
    // 23 %) whose price without it follows. A credit limit left half typed stops the save, told,
    // nothing stored; mended, it saves. On SQLite and MariaDB.
    void fichasGuardamOTecleado_data() { testsupport::linhasTiposBD(); }
    void fichasGuardamOTecleado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().iCodUtil = 1;
        {
            FrmTerceirosFicha f(db);
            f.show();
            QVERIFY(QTest::qWaitForWindowActive(&f));
            f.TxtNome->setFocus();
            QTest::keyClicks(f.TxtNome, QStringLiteral("Plafond Tecleado"));
            f.TxtPlafond->setFocus();
            f.TxtPlafond->selectAll();
            QTest::keyClick(f.TxtPlafond, Qt::Key_Minus);
            f.TxtNome->setFocus();   // left half typed: kept as typed, told
            QCOMPARE(f.TxtPlafond->text(), QStringLiteral("-"));
            QAction* guardar = f.Abar->accao(QStringLiteral("ToolBar"), QStringLiteral("Guardar"));
            QVERIFY(guardar);
            prompt.limpa();
            guardar->trigger();
            QCOMPARE(prompt.textos(), QStringList{Dinheiro::mensagemNumeroRecusado(QStringLiteral("-"))});
            QVERIFY(f.TxtPlafond->hasFocus());
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelter WHERE NOMETER = 'Plafond Tecleado'")), 0);
            f.TxtPlafond->selectAll();
            QTest::keyClicks(f.TxtPlafond, QStringLiteral("1.234,56"));
            QCOMPARE(f.TxtPlafond->text(), QStringLiteral("1.234,56"));
            prompt.limpa();
            guardar->trigger();
            QCOMPARE(Dinheiro::valorGuardado(testsupport::valor(db, QStringLiteral("SELECT PLAFONTER FROM vrelter WHERE NOMETER = 'Plafond Tecleado'"))),
                     1234.56);
            if (Janelas::Alteracoes* a = Janelas::alteracoesDe(&f))
                a->limpa();
        }
        for (const char* c : {"TAMPO", "PERNA"}) {
            Artigos::Artigo a = testsupport::artigo(QString::fromLatin1(c), QStringLiteral("Peça ") + QString::fromLatin1(c));
            a.iva = 23;
            QVERIFY(testsupport::gravaArtigo(db, a));
        }
        {
            FrmProdutosFicha f(nullptr, db);
            f.show();
            QVERIFY(QTest::qWaitForWindowActive(&f));
            QVERIFY(f.dadosSuficientes());
            f.TxtCodigo->setFocus();
            QTest::keyClicks(f.TxtCodigo, QStringLiteral("MESA"));
            QTest::keyClick(f.TxtCodigo, Qt::Key_Return);
            f.TxtDescricao->setFocus();
            QTest::keyClicks(f.TxtDescricao, QStringLiteral("Mesa"));
            f.txtIva->setCurrentText(QStringLiteral("23"));
            f.txtPrecoCIva[0]->setFocus();
            f.txtPrecoCIva[0]->selectAll();
            QTest::keyClicks(f.txtPrecoCIva[0], QStringLiteral("1.234,56"));
            QCOMPARE(f.txtPreco[0]->text(), QStringLiteral("1003,7073"));
            prompt.limpa();
            f.Gravar();
            QVERIFY2(prompt.ultimoTexto() == QStringLiteral("Ficha de artigo criada com sucesso."), qPrintable(prompt.textos().join(QLatin1Char('|'))));
        }
        QCOMPARE(Dinheiro::valorGuardado(testsupport::valor(db, QStringLiteral("SELECT ART_PRC1 FROM vrelart WHERE ART_COD = 'MESA'"))), 1003.7073);
    }

    // Every form × every number box and grid number column of the catalogue's windows, their
    // dialogs, the windows they open for a new record, and the document editor.
    void todasAsCaixas()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        m_prompt = &prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        ModMain::ctx().iCodUtil = 1;
        testsupport::PrincipalTeste m;
        m.setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
        QVERIFY(m.mostra());
        m_falhas.clear();
        m_vistas.clear();
        m_caixas = m_colunas = m_recusadasAoGravar = 0;
        for (const QString& nome : Catalogo::programa().nomes()) {
            olhaAoAbrir(m, nome, [&] { return m.abreJanela(nome); }, true);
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
        m_prompt = nullptr;
        m_falhas.removeDuplicates();
        QVERIFY2(m_falhas.isEmpty(), qPrintable(QStringLiteral("\n") + m_falhas.join(QLatin1Char('\n'))));
        QVERIFY2(m_caixas > 25, qPrintable(m_vistas.join(QLatin1Char(' '))));
        QVERIFY2(m_colunas > 3, qPrintable(QString::number(m_colunas)));
        // The windows' saves that read the boxes refused them half typed.
        QVERIFY2(m_recusadasAoGravar > 20, qPrintable(QString::number(m_recusadasAoGravar)));
    }
};

OVINTRA_SUITE(TstNumerosTecleados)

} // namespace tst_numerostecleados
#include "tst_numerostecleados.moc"
