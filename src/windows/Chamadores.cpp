/*
 * Connects the search dialogs with the windows that open them through one table: a dialog and a
 * request code select a row, which names the calling window, the field giving the type to list and
 * the fields that receive the choice. Before the search, tipoDaChamada reads the type through that
 * row; afterwards escreveEscolha writes the chosen columns through it. Both reach the window's
 * controls by name through AlvoPesquisa, and CamposPesquisa does this with a map from names to
 * widgets. The loading flag bCarregando of the shared context decides whether a write counts as
 * the user's edit.
 */
#include "windows/Chamadores.h"

#include "base/ModMain.h"
#include "windows/Alteracoes.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace Janelas {

namespace {

using C = ColunaEscolha;
using D = DialogoPesquisa;

// comCarregando asks escreveEscolha to raise bCarregando around this one write. General code 1
// uses it: CmbTipo is filled with the flag up, then TxtCodigo with the flag as it was before.
// Names go through fromLatin1, so they must stay within Latin-1.
CampoEscrito campo(const char* nome, ColunaEscolha coluna, bool comCarregando = false)
{
    return CampoEscrito{QString::fromLatin1(nome), coluna, comCarregando};
}

// A row of the general dialog: the type listed is the caller's own control.
LinhaChamador geral(qint16 codigo, const QString& janela, const QString& controlo, const QString& campoTipo,
                    QList<CampoEscrito> escritos, bool reage = false)
{
    // Fields not set here keep their defaults; rows needing janelaTipo or tipoFixo, such as codes
    // 18 and 25, are completed by constroi before they join the table.
    LinhaChamador l;
    l.dialogo = D::Localiza;
    l.codigo = codigo;
    l.janela = janela;
    l.controlo = controlo;
    l.campoTipo = campoTipo;
    l.escritos = std::move(escritos);
    l.reage = reage;
    return l;
}

// A pair of rows of the general dialog (lower and upper bound): the first code for the field
// of index 0, the next one for index 1.
QString indice(const QString& nome, int i)
{
    // indice("TxtCod", 1) gives "TxtCod(1)"; a window must register its field under exactly this
    // text for the write to find it.
    return QStringLiteral("%1(%2)").arg(nome).arg(i);
}

// A pair uses up two codes: par(14, ...) for FrmCcoExt makes 14 with CmdCod(0) writing TxtCod(0),
// and 15 with CmdCod(1) writing TxtCod(1), so the next free code is 16.
QList<LinhaChamador> par(qint16 primeiro, const QString& janela, const QString& controlo, const QString& campoTipo,
                         const QString& destino, ColunaEscolha coluna)
{
    QList<LinhaChamador> r;
    for (int i = 0; i < 2; ++i)
        r << geral(qint16(primeiro + i), janela, indice(controlo, i), campoTipo,
                   {CampoEscrito{indice(destino, i), coluna}});
    return r;
}

// No type field is set for these rows. modal is passed as false just for the FrmPreco pair, codes
// 55 and 56.
LinhaChamador artigos(qint16 codigo, const QString& janela, const QString& controlo, QList<CampoEscrito> escritos,
                      bool modal = true)
{
    LinhaChamador l;
    l.dialogo = D::LocArt;
    l.codigo = codigo;
    l.janela = janela;
    l.controlo = controlo;
    l.escritos = std::move(escritos);
    l.modal = modal;
    return l;
}

QList<LinhaChamador> parArtigos(qint16 primeiro, const QString& janela, const QString& destino, bool modal = true)
{
    QList<LinhaChamador> r;
    for (int i = 0; i < 2; ++i)
        r << artigos(qint16(primeiro + i), janela, indice(QStringLiteral("CmdCod"), i),
                     {CampoEscrito{indice(destino, i), C::Codigo}}, modal);
    return r;
}

// Codes are unique within one dialog, not across the table: 3 stands for FrmListTerc in the
// general dialog and for FrmTerceirosFicha in the article one. A second row with the same dialog
// and code would never be found, because the lookup stops at the first.
QList<LinhaChamador> constroi()
{
    QList<LinhaChamador> t;

    // The general dialog FrmLocaliza: third parties.
    t << geral(1, "FrmTerceirosFicha", "F9 em TxtCodigo", "CmbTipo",
               {campo("CmbTipo", C::Tipo, true), campo("TxtCodigo", C::Codigo)}, true);
    t << geral(2, "FrmListTerc", "CmdDoNome", "CmbTerceiro", {campo("TxtDoNome", C::Nome)});
    t << geral(3, "FrmListTerc", "CmdAoNome", "CmbTerceiro", {campo("TxtAoNome", C::Nome)});
    t << geral(4, "FrmListTerc", "TxtDoCodigo", "CmbTerceiro", {campo("TxtDoCodigo", C::Codigo)});
    t << geral(5, "FrmListTerc", "TxtAoCodigo", "CmbTerceiro", {campo("TxtAoCodigo", C::Codigo)});
    t << geral(10, "FrmDCli", "F9 em TxtDoNumero", "CmbTipo", {campo("TxtDoNumero", C::Codigo)});
    t << geral(11, "FrmDCli", "F9 em TxtAoNumero", "CmbTipo", {campo("TxtAoNumero", C::Codigo)});
    t << par(14, "FrmCcoExt", "CmdCod", "CmbTipo", "TxtCod", C::Codigo);
    t << par(16, "FrmCCOPend", "CmdCod", "CmbTipo", "TxtCod", C::Codigo);
    {
        // The entry window lists the type of the entries list that opened it.
        LinhaChamador l = geral(18, "frmCcoMov2", "CmdCodTer, F9 em txtCodTer", "cmbTip",
                                {campo("txtCodTer", C::Codigo)}, true);
        // The type is thus read under the key "FrmCcoMov.cmbTip", which the target must have
        // registered with registaCampoDe; the chosen code still goes to the plain name txtCodTer.
        l.janelaTipo = QStringLiteral("FrmCcoMov");
        t << l;
    }
    // Code 19 fills txtNome(0) and code 20 txtNome(1); both also set CmbTipo to the type of the
    // chosen record.
    for (int i = 0; i < 2; ++i)
        t << geral(qint16(19 + i), QStringLiteral("FrmEtiq"), indice(QStringLiteral("CmdNome"), i),
                   QStringLiteral("CmbTipo"),
                   {CampoEscrito{indice(QStringLiteral("txtNome"), i), C::Nome}, campo("CmbTipo", C::Tipo)});
    t << geral(22, "FrmManContab", "F3 em TxtCli", "CmbTipo", {campo("CmbTipo", C::Tipo), campo("TxtCli", C::Codigo)});
    t << par(23, "FrmAve", "CmdCli", "cmbTip", "TxtCli", C::Codigo);
    {
        LinhaChamador l = geral(25, "FrmCheques", "CmdBox", "", {campo("TxtOrdem", C::Nome)});
        // A fixed type is returned before any window is looked at, so this row needs no type
        // field.
        l.tipoFixo = QStringLiteral("F");
        t << l;
    }
    t << par(27, "frmCcoTextos", "CmdCod", "CmbTipo", "TxtCod", C::Codigo);
    t << par(29, "FrmPLiq", "TxtCod", "CmbTipo", "TxtCod", C::Codigo);
    t << par(31, "FrmCcoCP", "CmdCod", "CmbTipo", "TxtCod", C::Codigo);
    t << geral(33, "FrmCcoLetrasMan", "CmdCod", "cmbTip", {campo("TxtCod", C::Codigo)});
    // The "..." button beside the third party field of the serial numbers tab: the type of the
    // tab's own list, the code into the tab's field.
    t << geral(34, "FrmProdutosFicha", "TxtLocTer", "CmbTipo", {campo("TxtTer", C::Codigo)});
    t << par(35, "FrmMapRec", "CmdTerCod", "cmbTip", "txtTerCod", C::Codigo);
    t << par(37, "FrmMapRet", "CmdTerCod", "cmbTip", "txtTerCod", C::Codigo);

    // The article dialog FrmLocArt.
    t << artigos(3, "FrmTerceirosFicha", "picProcuraArt", {campo("txtArtAv", C::Codigo), campo("labArtAvNome", C::Nome)});
    t << artigos(31, "FrmDArt", "TxtDoCod, CmdDoCod", {campo("TxtDoCod", C::Codigo)});
    t << artigos(32, "FrmDArt", "TxtAoCod, CmdAoCod", {campo("TxtAoCod", C::Codigo)});
    t << parArtigos(55, "FrmPreco", "TxtCod", false);
    t << parArtigos(57, "FrmBalArt", "TxtCod");
    t << parArtigos(59, "FrmBalTer", "TxtCod");
    t << parArtigos(63, "FrmInv", "TxtCod");
    t << parArtigos(65, "FrmExtArt", "TxtCod");
    t << artigos(67, "FrmListArt", "CmdDoCod", {campo("TxtDoCodigo", C::Codigo)});
    t << artigos(68, "FrmListArt", "CmdAoCod", {campo("TxtAoCodigo", C::Codigo)});
    t << artigos(70, "FrmArtEtiq", "CmdDoCod", {campo("TxtDoCodigo", C::Codigo)});
    t << artigos(71, "FrmArtEtiq", "CmdAoCod", {campo("TxtAoCodigo", C::Codigo)});
    t << artigos(72, "FrmListArt", "CmdDoNome", {campo("TxtDoNome", C::Nome)});
    t << artigos(73, "FrmListArt", "CmdAoNome", {campo("TxtAoNome", C::Nome)});

    // The document number search FrmLocDocs: its code is the field of the issuing window that
    // asked (1 the first number, 2 the last); the type listed is the issuing window's chosen
    // document type.
    for (int i = 1; i <= 2; ++i) {
        LinhaChamador l;
        l.dialogo = D::LocDocs;
        l.codigo = qint16(i);
        l.janela = QStringLiteral("frmEmiteDocs");
        l.controlo = QStringLiteral("...");
        l.campoTipo = QStringLiteral("CmbTipDoc");
        // Makes leCampo return the data stored with the chosen entry of the combo box instead of
        // its visible text.
        l.tipoPorDado = true;
        l.escritos = {campo(i == 1 ? "TxtPDoc" : "TxtUDoc", C::Numero)};
        t << l;
    }
    return t;
}

// The window a request's row names, when the request comes from it.
AlvoPesquisa* alvoDa(const LinhaChamador* linha, const Chamada& chamada)
{
    // The object name must equal the row's window name, so a code sent by some other window
    // neither reads nor writes that window's fields.
    if (!linha || !chamada.janela || chamada.janela->objectName() != linha->janela)
        return nullptr;
    return chamada.alvo();
}

} // namespace

AlvoPesquisa::~AlvoPesquisa() = default;

const QList<LinhaChamador>& tabelaChamadores()
{
    // Built on first use and never changed afterwards, so the row pointers that linhaChamador
    // returns stay valid while the program runs.
    static const QList<LinhaChamador> t = constroi();
    return t;
}

const LinhaChamador* linhaChamador(DialogoPesquisa dialogo, qint16 codigo)
{
    for (const LinhaChamador& l : tabelaChamadores())
        if (l.dialogo == dialogo && l.codigo == codigo)
            return &l;
    // An unknown code is an ordinary outcome: tipoDaChamada then gives an empty value and
    // escreveEscolha false.
    return nullptr;
}

QVariant Escolha::valor(ColunaEscolha coluna) const
{
    switch (coluna) {
    case ColunaEscolha::Tipo:
        return tipo;
    case ColunaEscolha::Codigo:
        return codigo;
    case ColunaEscolha::Nome:
        return nome;
    case ColunaEscolha::Numero:
        return numero;
    }
    return {};
}

void CamposPesquisa::registaCampo(const QString& campo, QWidget* controlo)
{
    m_campos.insert(campo, controlo);
}

void CamposPesquisa::registaCampoDe(const QString& janela, const QString& campo, QWidget* controlo)
{
    // The window prefix keeps a foreign control apart from an own one of the same name in the one
    // map, as with cmbTip of FrmCcoMov and of frmCcoMov2.
    m_campos.insert(janela + QLatin1Char('.') + campo, controlo);
}

QVariant CamposPesquisa::leCampo(const QString& janela, const QString& campo, bool dado) const
{
    // An empty janela means the window's own field; otherwise the key is built exactly as
    // registaCampoDe builds it.
    const QWidget* w = m_campos.value(janela.isEmpty() ? campo : janela + QLatin1Char('.') + campo);
    if (!w)
        return {};
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return dado ? c->currentData() : QVariant(c->currentText());
    // Only a combo box has data behind its text here, so asking any other control for it gives an
    // empty value rather than its text.
    if (dado)
        return {};
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    // For spin boxes this text includes any prefix and suffix shown in the box.
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text();
    return {};
}

namespace {

// Writes the value into the control by its kind.
bool escreveValor(QWidget* w, const QVariant& valor)
{
    const QString texto = valor.toString();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(texto);
        return true;
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(texto);
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable list takes any text, even one that is not among its entries.
        if (c->isEditable()) {
            c->setCurrentText(texto);
            return true;
        }
        // MatchFixedString compares the whole text without regard to case. When nothing matches,
        // the present selection stays and the write counts as failed.
        const int i = c->findText(texto, Qt::MatchFixedString);
        if (i < 0)
            return false;
        c->setCurrentIndex(i);
        return true;
    }
    bool numero = false;
    // Spin boxes need a number: a code "12" converts, while "A12" or an empty value leaves the box
    // untouched and returns false.
    const double v = valor.toDouble(&numero);
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
        if (!numero)
            return false;
        s->setValue(static_cast<int>(v));
        return true;
    }
    if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) {
        if (!numero)
            return false;
        s->setValue(v);
        return true;
    }
    return false;
}

} // namespace

bool CamposPesquisa::escreveCampo(const QString& campo, const QVariant& valor)
{
    QWidget* w = m_campos.value(campo);
    if (!w)
        return false;
    // The choice is the user's edit of the field, as typing or choosing it there would be; a
    // field written while the window loads a record is not.
    if (ModMain::ctx().bCarregando)
        return escreveValor(w, valor);
    // The write happens inside the lambda, so its result comes out through this captured variable.
    bool escrito = false;
    Janelas::escreveComoUtilizador(w, [&] { escrito = escreveValor(w, valor); });
    return escrito;
}

QVariant tipoDaChamada(DialogoPesquisa dialogo, const Chamada& chamada)
{
    const LinhaChamador* linha = linhaChamador(dialogo, chamada.codigo);
    if (!linha)
        return {};
    // The order of the sources matters: the fixed type wins, so code 25 gives "F" whichever window
    // asks. Code 18 goes on to read "FrmCcoMov.cmbTip", and a row without a type field ends in an
    // empty value.
    if (!linha->tipoFixo.isEmpty())
        return linha->tipoFixo;
    const AlvoPesquisa* alvo = alvoDa(linha, chamada);
    if (!alvo || linha->campoTipo.isEmpty())
        return {};
    return alvo->leCampo(linha->janelaTipo, linha->campoTipo, linha->tipoPorDado);
}

bool escreveEscolha(DialogoPesquisa dialogo, const Chamada& chamada, const Escolha& escolha)
{
    const LinhaChamador* linha = linhaChamador(dialogo, chamada.codigo);
    AlvoPesquisa* alvo = alvoDa(linha, chamada);
    // alvoDa gives null for a null row, so past this check linha can be used without a test of its
    // own.
    if (!alvo)
        return false;
    // The window may close itself while it reacts to a field: each step checks it is there.
    const QPointer<QWidget> janela = chamada.janela;
    for (const CampoEscrito& c : linha->escritos) {
        // alvo must not be touched once the window is gone. The remaining fields are dropped, and
        // the result is still true because the request did match its window.
        if (!janela)
            return true;
        ModMain::Contexto& ctx = ModMain::ctx();
        // The previous value is restored instead of false, so a window that was already loading
        // stays in that state after the write.
        const bool antes = ctx.bCarregando;
        if (c.comCarregando)
            ctx.bCarregando = true;
        alvo->escreveCampo(c.campo, escolha.valor(c.coluna));
        ctx.bCarregando = antes;
    }
    // The reaction comes once, after all fields are written, so the window sees type and code
    // together. In this table only general codes 1 and 18 ask for it.
    if (linha->reage && janela)
        alvo->escolhaEscrita(chamada.codigo);
    return true;
}

} // namespace Janelas
