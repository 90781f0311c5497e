#include "platform/grelhas/FicheiroDisposicoes.h"

#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace Grelhas {

namespace {

const QString kFormato = QStringLiteral("ovintra-disposicoes");
constexpr int kVersao = 1;
// A file larger than this is no file of ours.
constexpr qint64 kTamanhoMaximo = 1024 * 1024;

// The file's object; an empty one when it is missing or not ours.
QJsonObject leObjecto(const QString& caminho, bool* legivel = nullptr)
{
    if (legivel)
        *legivel = false;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kTamanhoMaximo)
        return {};
    QJsonParseError erro;
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &erro);
    if (erro.error != QJsonParseError::NoError || !d.isObject())
        return {};
    const QJsonObject o = d.object();
    if (o.value(QStringLiteral("formato")).toString() != kFormato || !o.value(QStringLiteral("disposicoes")).isObject())
        return {};
    if (legivel)
        *legivel = true;
    return o;
}

bool gravaObjecto(const QString& caminho, QJsonObject disposicoes)
{
    QJsonObject o;
    o.insert(QStringLiteral("formato"), kFormato);
    o.insert(QStringLiteral("versao"), kVersao);
    o.insert(QStringLiteral("disposicoes"), disposicoes);
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    return f.commit();
}

} // namespace

FicheiroDisposicoes::FicheiroDisposicoes(QString caminho)
    : m_caminho(std::move(caminho))
{
}

std::optional<DisposicaoColunas> FicheiroDisposicoes::le(const QString& nome) const
{
    const QJsonObject o = leObjecto(m_caminho);
    const QJsonValue v = o.value(QStringLiteral("disposicoes")).toObject().value(nome);
    if (!v.isArray())
        return std::nullopt;
    DisposicaoColunas d;
    for (const QJsonValue& c : v.toArray()) {
        const QJsonObject oc = c.toObject();
        const int coluna = oc.value(QStringLiteral("coluna")).toInt(-1);
        if (coluna < 0 || coluna > 4096)
            return std::nullopt;
        ColunaDisposta cd;
        cd.coluna = coluna;
        cd.largura = qBound(0, oc.value(QStringLiteral("largura")).toInt(0), 10000);
        cd.visivel = oc.value(QStringLiteral("visivel")).toBool(true);
        d.colunas << cd;
    }
    return d;
}

bool FicheiroDisposicoes::grava(const QString& nome, const DisposicaoColunas& disposicao) const
{
    QJsonObject todas = leObjecto(m_caminho).value(QStringLiteral("disposicoes")).toObject();
    QJsonArray a;
    for (const ColunaDisposta& c : disposicao.colunas) {
        QJsonObject oc;
        oc.insert(QStringLiteral("coluna"), c.coluna);
        oc.insert(QStringLiteral("largura"), c.largura);
        oc.insert(QStringLiteral("visivel"), c.visivel);
        a.append(oc);
    }
    todas.insert(nome, a);
    return gravaObjecto(m_caminho, todas);
}

bool FicheiroDisposicoes::remove(const QString& nome) const
{
    bool legivel = false;
    QJsonObject todas = leObjecto(m_caminho, &legivel).value(QStringLiteral("disposicoes")).toObject();
    if (!legivel || !todas.contains(nome))
        return true;
    todas.remove(nome);
    return gravaObjecto(m_caminho, todas);
}

DisposicaoColunas capturaDisposicao(const QHeaderView* cabecalho)
{
    DisposicaoColunas d;
    if (!cabecalho)
        return d;
    for (int v = 0; v < cabecalho->count(); ++v) {
        const int l = cabecalho->logicalIndex(v);
        const bool oculta = cabecalho->isSectionHidden(l);
        d.colunas << ColunaDisposta{l, oculta ? 0 : cabecalho->sectionSize(l), !oculta};
    }
    return d;
}

void aplicaDisposicao(QHeaderView* cabecalho, const DisposicaoColunas& disposicao)
{
    if (!cabecalho)
        return;
    int destino = 0;
    for (const ColunaDisposta& c : disposicao.colunas) {
        if (c.coluna < 0 || c.coluna >= cabecalho->count())
            continue;
        const int actual = cabecalho->visualIndex(c.coluna);
        if (actual < destino)
            continue;   // named twice: the first place stands
        cabecalho->moveSection(actual, destino++);
        cabecalho->setSectionHidden(c.coluna, false);
        if (c.largura > 0)
            cabecalho->resizeSection(c.coluna, c.largura);
        cabecalho->setSectionHidden(c.coluna, !c.visivel);
    }
}

} // namespace Grelhas
