// The listings of articles: the standard listing (a block of four lines per article) and the
// listing of chosen columns (a line per article), built from the filter value that the article
// listing window captures.
//
// Selection: the key ("Listagem por") with its range: the article's code or name, the family's
// name, the supplier's name (of one supplier type), the family group's number or name; an
// empty text bound is no bound, names compare through the Portuguese collation; either the
// active articles or, when asked, only the deactivated ones. By family, supplier or group,
// an article without one is left out and the listing is grouped by it.
#pragma once

#include "base/Resultado.h"
#include "data/listagens/ColunasListagem.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace Listagens {

enum class ChaveArtigos {
    Codigo = 1, Nome = 2, FamiliaCodigo = 3, FamiliaDescricao = 4, Fornecedor = 5, GrupoCodigo = 6,
    GrupoDescricao = 7
};

struct FiltroArtigos {
    ChaveArtigos por = ChaveArtigos::Codigo;
    QString de, ate;                          // text bounds: codes, names, families, suppliers, group names
    std::optional<qint32> doGrupo = 0, aoGrupo = 0;   // the group numbers (kind GrupoCodigo)
    QString tipoFornecedor;                   // the suppliers' type (kind Fornecedor)
    bool desactivados = false;                // only the deactivated ones, else only the active
    bool cores = false;                       // "Linhas coloridas"
    EscolhaArtigos colunas = escolhaArtigosPadrao();
    QString empresa;
    QDate hoje = QDate::currentDate();
};

enum class ListagemArtigos { Completa, Simples };

Consulta consultaArtigos(const FiltroArtigos& f);
// The range line ("Da Bebidas à Vinhos"); empty for the group kinds.
QString intervaloArtigos(const FiltroArtigos& f);

// The runs of the two listings. A group-number listing without both numbers is refused.
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioArtigos(QSqlDatabase db, const FiltroArtigos& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioArtigosS(QSqlDatabase db, const FiltroArtigos& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioArtigos(QSqlDatabase db, const FiltroArtigos& f,
                                                              ListagemArtigos tipo);

} // namespace Listagens
