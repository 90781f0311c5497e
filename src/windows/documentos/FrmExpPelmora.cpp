/*
 * Offers three exports behind one set of fields and one button. The tab bar has no pages of its
 * own: a single sheet of fields serves all tabs, and Exporta reads the selected tab's text to
 * decide what the fields mean. The two code-range exports validate both bounds as whole numbers
 * and call the export service directly, while the third goes through the document printing run.
 * The dialog stays open after an export, so several can follow each other.
 */
#include "windows/documentos/FrmExpPelmora.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/documentos/GestaoDocumental.h"
#include "windows/documentos/EmissaoDocumentos.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <optional>

namespace {

// The whole number a field holds (blanks around it allowed), or nothing.
std::optional<qint32> inteiroExp(const QLineEdit* campo)
{
    // toInt fails on empty text, on trailing letters and on values beyond 32 bits: " 12 " gives
    // 12, while "", "12a" and "3000000000" give nothing. The optional keeps a typed 0 apart from
    // an invalid field.
    bool ok = false;
    const qint32 v = campo->text().trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(v) : std::nullopt;
}

void falhaExp(const QString& texto)
{
    Prompt::mensagem(texto, Prompt::Botoes::Ok, Prompt::Icone::Critico);
}

} // namespace

FrmExpPelmora::FrmExpPelmora(QSqlDatabase db, QWidget* pai, const Movimentos::OpcoesEmissao& opcoes)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_db(std::move(db))
    , m_opcoes(opcoes)
{
    setObjectName(QStringLiteral("FrmExpPelmora"));
    setModal(true);
    setWindowTitle(QStringLiteral("Exportação gestão documental"));

    Label1 = new QLabel(QStringLiteral("A exportar dados para gestão documental ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont fixo(QStringLiteral("Monospace"));
    fixo.setStyleHint(QFont::TypeWriter);
    fixo.setBold(true);
    Label1->setFont(fixo);

    // A QTabBar draws just the tabs; nothing has to be switched when the selection changes,
    // because the sheet below is shared.
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("Tipo docs"));
    TabStrip1->addTab(QStringLiteral("Terceiros"));
    TabStrip1->addTab(QStringLiteral("Documentos"));
    TabStrip1->setExpanding(false);

    folha = new QWidget(this);
    folha->setObjectName(QStringLiteral("folha"));
    txtTipo = new QLineEdit(folha);
    txtTipo->setObjectName(QStringLiteral("txtTipo"));
    // The initial bounds, 0 to 99999999, make an untouched range a wide one; the type field starts
    // empty and is asked for by the tabs that need it.
    txtCodigo1 = new QLineEdit(QStringLiteral("0"), folha);
    txtCodigo1->setObjectName(QStringLiteral("txtCodigo1"));
    txtCodigo2 = new QLineEdit(QStringLiteral("99999999"), folha);
    txtCodigo2->setObjectName(QStringLiteral("txtCodigo2"));
    auto* campos = new QFormLayout(folha);
    campos->addRow(QStringLiteral("Do tipo:"), txtTipo);
    campos->addRow(QStringLiteral("Do código:"), txtCodigo1);
    campos->addRow(QStringLiteral("Ao código:"), txtCodigo2);
    for (QLineEdit* e : {txtTipo, txtCodigo1, txtCodigo2})
        e->setFixedWidth(140);
    // The sheet paints itself in the base colour so that it looks like the page belonging to the
    // tabs above.
    folha->setAutoFillBackground(true);
    folha->setBackgroundRole(QPalette::Base);

    cmdExporta = new QPushButton(QStringLiteral("E&xporta"), this);
    cmdExporta->setObjectName(QStringLiteral("cmdExporta"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancela"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdExporta, &QPushButton::clicked, this, [this] { Exporta(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdExporta);
    botoes->addWidget(cmdCancel);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(Label1);
    tudo->addSpacing(6);
    tudo->addWidget(TabStrip1);
    // Zero spacing makes the sheet touch the tab bar; the gaps added explicitly with addSpacing
    // remain.
    tudo->setSpacing(0);
    tudo->addWidget(folha);
    tudo->addSpacing(10);
    tudo->addLayout(botoes);
}

bool FrmExpPelmora::Exporta()
{
    // The branch is picked by the tab's caption, so these literals must stay equal to the ones
    // given to addTab. A caption changed in one place alone would fall through to the document
    // printing below.
    const QString aba = TabStrip1->tabText(TabStrip1->currentIndex());
    const ModMain::Contexto& c = ModMain::ctx();
    if (aba == QLatin1String("Terceiros") || aba == QLatin1String("Tipo docs")) {
        const std::optional<qint32> de = inteiroExp(txtCodigo1);
        const std::optional<qint32> ate = inteiroExp(txtCodigo2);
        // This tests presence, not value, so a bound of 0 passes. Focus goes to the first invalid
        // field: with both bad it is the first code, with a good first code it is the second.
        if (!de || !ate) {
            falhaExp(QStringLiteral("Os códigos têm de ser números inteiros."));
            (de ? txtCodigo2 : txtCodigo1)->setFocus();
            return false;
        }
        Resultado r;
        if (aba == QLatin1String("Terceiros")) {
            // The third party type is free text and is required for this tab alone; the document
            // type export ignores the field.
            const QString tipo = txtTipo->text().trimmed();
            if (tipo.isEmpty()) {
                falhaExp(QStringLiteral("Indique o tipo de terceiro."));
                txtTipo->setFocus();
                return false;
            }
            r = GestaoDocumental::exportaTerceiros(m_db, c.iCodUtil, c.sPelmoraDir, tipo, *de, *ate);
        } else {
            r = GestaoDocumental::exportaTiposDoc(m_db, c.iCodUtil, c.sPelmoraDir, *de, *ate);
        }
        if (!r) {
            falhaExp(r.mensagem);
            return false;
        }
        return true;
    }
    // "Documentos": every document of the range printed once; the printing service hands each
    // to the export while the company uses it.
    const std::optional<qint32> tipo = inteiroExp(txtTipo);
    // The type is narrowed to 16 bits below, so the range is checked first: 40000 would otherwise
    // turn into -25536 and name another type.
    if (!tipo || *tipo < 0 || *tipo > 32767) {
        falhaExp(QStringLiteral("Indique o código do tipo de documento."));
        txtTipo->setFocus();
        return false;
    }
    QString layout;
    // Here the bounds are document numbers and are passed on as typed, without the whole-number
    // check of the other tabs. The 1 is the number of copies, and the run's own result is
    // returned.
    return JanelasDocumentos::EmiteDocumentosComMensagem(static_cast<qint16>(*tipo), txtCodigo1->text(), txtCodigo2->text(), 1,
                                             layout, QString(), m_opcoes);
}
