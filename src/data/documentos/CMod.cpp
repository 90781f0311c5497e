#include "data/documentos/CMod.h"

#include "platform/relatorios/Formato.h"
#include "base/ModMain.h"

#include <QDate>
#include <QString>

namespace Movimentos {

ValoresLayout valoresLayoutDe(const ModMain::Contexto& c)
{
    ValoresLayout v;
    v.sEmpNome = c.sEmpNome;
    v.sEmpEnd1 = c.sEmpEnd1;
    v.sEmpEnd2 = c.sEmpEnd2;
    v.sEmpEnd3 = c.sEmpEnd3;
    v.sEmpContrib = c.sEmpContrib;
    v.sEmpConserv = c.sEmpConserv;
    v.lEmpConservN = c.lEmpConservN;
    v.sEmpActP = c.sEmpActP;
    v.dblEmpCapSoc = c.dblEmpCapSoc;
    v.sEmpTelef1 = c.sEmpTelef1;
    v.sEmpTelef2 = c.sEmpTelef2;
    v.sEmpMovel = c.sEmpMovel;
    v.sEmpFax = c.sEmpFax;
    v.sEmpEmail = c.sEmpEmail;
    v.sVias = c.sVias;
    v.sObservacoes = c.sObservacoes;
    v.iVia = c.iVia;
    v.sExtenso = c.sExtenso;
    v.tCheques = c.tCheques;
    v.iChequeInicial = c.iChequeInicial;
    return v;
}

QVariant CMod::Campo(const QString& chave)
{
    const ValoresLayout& c = m_valores;
    const QString k = chave.toUpper();
    if (k == QLatin1String("VIAS")) {
        if (c.iVia < 0 || c.iVia >= static_cast<qint16>(c.sVias.size()))
            return QString();
        return c.sVias[static_cast<size_t>(c.iVia)];
    }
    if (k == QLatin1String("OBSERVACOES1"))
        return c.sObservacoes[1];
    if (k == QLatin1String("OBSERVACOES2"))
        return c.sObservacoes[2];
    if (k == QLatin1String("OBSERVACOES3"))
        return c.sObservacoes[3];
    if (k == QLatin1String("EMPRESANOME"))
        return c.sEmpNome;
    if (k == QLatin1String("EMPRESAENDERECO1"))
        return c.sEmpEnd1;
    if (k == QLatin1String("EMPRESAENDERECO2"))
        return c.sEmpEnd2;
    if (k == QLatin1String("EMPRESAENDERECO3"))
        return c.sEmpEnd3;
    if (k == QLatin1String("EMPRESACONTRIBUINTE"))
        return c.sEmpContrib;
    if (k == QLatin1String("EMPRESACONSERVATORIA"))
        return c.sEmpConserv;
    if (k == QLatin1String("EMPRESANCONSERVATORIA"))
        return QString::number(c.lEmpConservN);
    if (k == QLatin1String("EMPRESAACTIVIDADE"))
        return c.sEmpActP;
    if (k == QLatin1String("EMPRESACAPITALSOCIAL"))
        return Relatorios::formataNumero(c.dblEmpCapSoc, QStringLiteral("### ### ### ##0.00"));
    if (k == QLatin1String("EMPRESATELEFONE1"))
        return c.sEmpTelef1;
    if (k == QLatin1String("EMPRESATELEFONE2"))
        return c.sEmpTelef2;
    if (k == QLatin1String("EMPRESAFAX"))
        return c.sEmpFax;
    if (k == QLatin1String("EMPRESAEMAIL"))
        return c.sEmpEmail;
    if (k == QLatin1String("EMPRESATELEMOVEL"))
        return c.sEmpMovel;
    if (k == QLatin1String("EXTENSO"))
        return c.sExtenso;
    return QString();
}

QVariant CMod::CampoC(const QString& nome, const QVariant& posicao)
{
    const ValoresLayout& c = m_valores;
    const QString k = nome.toUpper();
    if (k == QLatin1String("NCHEQUE")) {
        m_iChequeActual = 1;
        m_iLugarCheque = c.iChequeInicial;
        return c.iChequeInicial;
    }
    if (k == QLatin1String("NCHEQUES"))
        return m_iLugarCheque;

    const bool campoCheque = k == QLatin1String("VALORCHEQUE") || k == QLatin1String("LOCALCHEQUE")
        || k == QLatin1String("DATACHEQUE") || k == QLatin1String("ORDEMCHEQUE")
        || k == QLatin1String("EXTENSOCHEQUE");
    if (!campoCheque)
        return QString();
    if (posicao.isValid()) {
        const int registo = posicao.toInt() - c.iChequeInicial + 1;
        if (registo < 1 || registo >= static_cast<int>(c.tCheques.size()))
            return QString();
        const ModMain::Cheque& ch = c.tCheques[static_cast<size_t>(registo)];
        if (ch.dblValor == 0)
            return QString();
        if (k == QLatin1String("VALORCHEQUE"))
            return ch.dblValor;
        if (k == QLatin1String("LOCALCHEQUE"))
            return ch.sLocal;
        if (k == QLatin1String("DATACHEQUE"))
            return ch.dData.isValid() ? ch.dData.toString(QStringLiteral("yyyyMMdd")) : QString();
        if (k == QLatin1String("ORDEMCHEQUE"))
            return ch.sOrdem;
        return ch.sExtenso;
    }
    if (m_iChequeActual < 0 || m_iChequeActual >= static_cast<qint16>(c.tCheques.size()))
        throw Relatorios::ErroRelatorio(
            QStringLiteral("Não há mais cheques nesta folha (cheque %1).").arg(m_iChequeActual));
    const ModMain::Cheque& ch = c.tCheques[static_cast<size_t>(m_iChequeActual)];
    if (k == QLatin1String("VALORCHEQUE"))
        return ch.dblValor;
    if (k == QLatin1String("LOCALCHEQUE"))
        return ch.sLocal;
    if (k == QLatin1String("DATACHEQUE"))
        return ch.dData.isValid() ? ch.dData.toString(QStringLiteral("yyyyMMdd")) : QString();
    if (k == QLatin1String("ORDEMCHEQUE"))
        return ch.sOrdem;
    // EXTENSOCHEQUE is the last field of a cheque: the reading moves to the next one.
    const QString extenso = ch.sExtenso;
    ++m_iChequeActual;
    ++m_iLugarCheque;
    return extenso;
}

QVariant CMod::CampoX(const QString& nome)
{
    const QString k = nome.toUpper();
    QString coluna;
    if (k == QLatin1String("NUMERO"))
        coluna = QStringLiteral("CODTER");
    else if (k == QLatin1String("NOME"))
        coluna = QStringLiteral("NOMETER");
    else if (k == QLatin1String("MOR1"))
        coluna = QStringLiteral("MORADA1TER");
    else if (k == QLatin1String("MOR2"))
        coluna = QStringLiteral("MORADA2TER");
    else if (k == QLatin1String("MOR3"))
        coluna = QStringLiteral("MORADA3TER");
    else
        return QVariant();
    if (!m_terceiro)
        throw Relatorios::ErroRelatorio(QStringLiteral("O formato pede dados do terceiro, mas não há terceiro."));
    if (!m_terceiro->contem(coluna))
        throw Relatorios::ErroRelatorio(QStringLiteral("Os dados do terceiro não têm a coluna %1.").arg(coluna));
    return m_terceiro->valor(coluna);
}

namespace {

FiltrosListagem& ultimosFiltrosListagem()
{
    static FiltrosListagem f;
    return f;
}

} // namespace

void guardaFiltrosListagem(const FiltrosListagem& filtros)
{
    ultimosFiltrosListagem() = filtros;
}

FiltrosListagem filtrosListagem()
{
    return ultimosFiltrosListagem();
}

QVariant CMod::CampoOL(const QString& nome)
{
    const FiltrosListagem& f = m_filtros ? *m_filtros : ultimosFiltrosListagem();
    const QString k = nome.toUpper();
    if (k == QLatin1String("WHERETER"))
        return f.sWhereTer;
    if (k == QLatin1String("WHEREART"))
        return f.sWhereArt;
    if (k == QLatin1String("ORDER"))
        return f.sOrder;
    if (k == QLatin1String("LIMITES"))
        return f.sLimites;
    return QVariant();
}

} // namespace Movimentos
