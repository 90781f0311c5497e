/*
 * Builds groups and finds sections and controls by name, ignoring case. The report-wide lookups
 * walk the list made by seccoes(), so its order also decides which of two equal names is found.
 */
#include "platform/relatorios/Relatorio.h"

namespace Relatorios {

Controlo* Seccao::controlo(const QString& nomeControlo)
{
    for (auto& c : controlos)
        if (c.nome.compare(nomeControlo, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

Grupo& Relatorio::adicionaGrupo(const QString& nomeGrupo, const QString& campoQuebra)
{
    Grupo g;
    g.nome = nomeGrupo;
    g.campoQuebra = campoQuebra;
    // "Group1" gives "GroupHeader1" and "GroupFooter1"; a name without that exact prefix is kept
    // whole, so "Cliente" gives "GroupHeaderCliente".
    const QString sufixo = nomeGrupo.startsWith(QLatin1String("Group")) ? nomeGrupo.mid(5) : nomeGrupo;
    g.cabecalho.nome = QStringLiteral("GroupHeader") + sufixo;
    g.cabecalho.tipo = TipoSeccao::CabecalhoGrupo;
    g.rodape.nome = QStringLiteral("GroupFooter") + sufixo;
    g.rodape.tipo = TipoSeccao::RodapeGrupo;
    grupos.push_back(std::move(g));
    return grupos.back();
}

Grupo* Relatorio::grupo(const QString& nomeGrupo)
{
    for (auto& g : grupos)
        if (g.nome.compare(nomeGrupo, Qt::CaseInsensitive) == 0)
            return &g;
    return nullptr;
}

std::vector<Seccao*> Relatorio::seccoes()
{
    std::vector<Seccao*> r{&cabecalhoRelatorio, &cabecalhoPagina};
    for (auto& g : grupos)
        r.push_back(&g.cabecalho);
    r.push_back(&detalhe);
    // Footers close from the innermost group outwards: groups A and B give header A, header B,
    // detail, footer B, footer A. The pointers lead into this report and are valid only while it
    // and its groups exist.
    for (auto it = grupos.rbegin(); it != grupos.rend(); ++it)
        r.push_back(&it->rodape);
    r.push_back(&rodapePagina);
    r.push_back(&rodapeRelatorio);
    return r;
}

Seccao* Relatorio::seccao(const QString& nomeSeccao)
{
    for (Seccao* s : seccoes())
        if (s->nome.compare(nomeSeccao, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

Controlo* Relatorio::controlo(const QString& nomeControlo)
{
    for (Seccao* s : seccoes())
        if (Controlo* c = s->controlo(nomeControlo))
            return c;
    return nullptr;
}

} // namespace Relatorios
