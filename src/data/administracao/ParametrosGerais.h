// The company's general parameters: the one-row tables vrelprmstk and vrelprmfac, the
// document-management rows of param, the lists the set-up window chooses from, and the treasury
// link that the settings name (its categories, and putting a new link into force). Plain
// services over the company database handle; the window shows and edits the value.
#pragma once

#include "base/Resultado.h"
#include "data/ListaCodigos.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>

namespace ParametrosGerais {

// The values as they are stored. Numbers without a value read as the table's "nothing chosen".
struct Valores {
    // vrelprmstk
    bool temLinhaStk = false;   // whether the row exists
    QString codFor;             // CODFOR: abbreviation of the type of third party of suppliers
    bool dynaon = false;
    int dynasize = 0;
    int dstipo = -1;            // treasury kind: 0 file, 1 SQL Server, 2 MySQL; -1 none
    QString dsbase;             // treasury database (empty: no link)
    double dscat = 0;
    double dsscat = 0;
    qint64 tipoprod = -1;       // -1 not used, 0 internal, otherwise an exit document type

    // vrelprmfac
    bool temLinhaFac = false;
    std::array<QString, 5> vias;
    std::array<QString, 3> observacoes;
    int existencia = -1;        // EXISTENCIA_DO: 0 no check, 1 warn, 2 warn and refuse; -1 none
    int vencimento = -1;        // the same positions
    int a2 = -1;                // 0 warn, 1 do not warn; -1 none

    // param: GestaoDocumentalUsa and GestaoDocumentalDir
    bool expPelmora = false;
    QString pelmoraDir;

    bool operator==(const Valores&) const = default;
};

// The position a list of three checks shows for a stored value: the value when it is 0, 1 or 2,
// otherwise the first item; -1 (no choice) only when the row does not exist.
int posicaoControlo(bool temLinha, int guardado);

// Reads both rows and the document-management rows of param.
ResultadoDe<Valores> le(QSqlDatabase empresa);

// Writes both rows (inserted when missing, DATA_STK then taking the day given; updated
// otherwise) and replaces every "GestaoDoc..." row of param by the two rows, in one
// transaction (ModBD::emTransacao): on failure nothing is written. The stock parameters' row is
// the closing date's, added as the closing-date rule adds it (Regras::adicionaLinhaFecho).
Resultado grava(QSqlDatabase empresa, const Valores& v, const QDate& hoje = QDate::currentDate());

// What the window chooses from.
struct TipoTerceiro {
    QString abreviatura;
    QString nome;
};
struct Listas {
    QList<TipoTerceiro> tiposTerceiro;   // in the database's order
    // "Não usa" (-1), "Interna" (0), then the exit document types as "(ABR) Nome".
    ModBD::Lista producao;
};
ResultadoDe<Listas> leListas(QSqlDatabase empresa);

// The text of an exit document type in the production list: "(" + the abbreviation left-aligned
// in three characters + ") " + the name.
QString textoTipoProducao(const QString& abreviatura, const QString& nome);

// The treasury categories, in alphabetical order, and the sub-categories of one category, read
// through a treasury connection.
ResultadoDe<ModBD::Lista> leCategorias(QSqlDatabase tesouraria);
ResultadoDe<ModBD::Lista> leSubCategorias(QSqlDatabase tesouraria, qint64 categoria);

// The entry a refilled list of categories selects: the first with the code, else the first
// entry; -1 for an empty list.
int indiceCategoria(const ModBD::Lista& lista, double codigo);

// Puts what a save wrote into force in the running program: the document-management values of
// the working context, and the shared treasury link, which is replaced only when the new one
// opens (a failure leaves the link in use as it was; an empty database closes it).
Resultado poeEmVigor(const Valores& v);

} // namespace ParametrosGerais
