// The listings of the third parties of one type: the standard listing (a block per third
// party), the listing of chosen columns (a line per third party) and the listing of recurring
// fees (a line per fee, with counts and sums per period). Each is built from the filter value
// that the listing window captures; nothing here reads a window.
//
// Selection shared by the three: the type; the key ("Listar por") with its range: codes as
// numbers, names, countries, zones and salesmen as names through the Portuguese collation,
// an empty name bound being no bound; either the active third parties or, when asked, only
// the deactivated ones. Listed by country, zone or salesman, a third party without one is
// left out, and the listing is grouped by that key, optionally subdivided by another.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/listagens/ColunasListagem.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace Listagens {

// "Listar por": the key that selects, orders and groups.
enum class ChaveTerceiros { Codigo = 1, Nome = 2, Pais = 3, Zona = 4, Vendedor = 5 };
// "Subdivisão:" (only with a key that groups).
enum class SubdivisaoTerceiros { Nenhuma = 0, Pais = 1, Zona = 2, Vendedor = 3 };

inline constexpr qint32 kCodigoMaximo = 99999999;

struct FiltroTerceiros {
    QString tipo;                                      // TIPOTER
    ChaveTerceiros por = ChaveTerceiros::Codigo;
    QString textoPor = QStringLiteral("Código");       // the key's caption, for the range line
    qint32 doCodigo = 0, aoCodigo = kCodigoMaximo;
    QString doNome, aoNome;                            // the bounds of a name key (name, country, zone, salesman)
    bool desactivados = false;                         // only the deactivated ones, else only the active
    SubdivisaoTerceiros subdivisao = SubdivisaoTerceiros::Nenhuma;
    bool cores = false;                                // "Linhas coloridas"

    // The listing of chosen columns.
    EscolhaTerceiros colunas = escolhaTerceirosPadrao();
    QString fonte = QStringLiteral("Courier New");
    double tamanho = 8;
    bool paisagem = false;
    bool separador = false;

    QString empresa;                                   // the company's name
    QDate hoje = QDate::currentDate();                 // the computer's date
};

enum class ListagemTerceiros { Completa, Simples, Avencas };

// The statement of a listing: the rows of the chosen third parties (with their fees for
// Avencas), ordered by the key (and subdivision).
Consulta consultaTerceiros(const FiltroTerceiros& f, ListagemTerceiros tipo);
// The range line of the page header ("Do Código 0 ao Código 99999999").
QString intervaloTerceiros(const FiltroTerceiros& f);
// The longest name, address and locality among the third parties the filter lists, in characters.
ResultadoDe<LargurasTerceiros> medeTerceiros(QSqlDatabase db, const FiltroTerceiros& f);

// One recurring fee as the listing counts it: its period's caption, its column (0 "Anual" to
// 5 "Unica"; -1 for no period), its value and its yearly equivalent (the value times 1, 2, 4,
// 12, 24, or 52 for "Unica").
struct ContagemAvenca {
    QString periodo;
    int coluna = -1;
    double valor = 0;
    double anual = 0;
};
ContagemAvenca contaAvenca(const QVariant& tipo, const QVariant& valor);

// The runs of the three listings.
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioTerceiros(QSqlDatabase db, const FiltroTerceiros& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioTerceirosS(QSqlDatabase db, const FiltroTerceiros& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioTerceirosA(QSqlDatabase db, const FiltroTerceiros& f);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioTerceiros(QSqlDatabase db, const FiltroTerceiros& f,
                                                                ListagemTerceiros tipo);

} // namespace Listagens
