// The tax audit file (SAF-T PT 1.01_01) of a company and a period, written without a window:
// the XML declaration and the root element, the Header (the company's details), the
// MasterFiles (the customers, the products and the VAT rates) and the SourceDocuments (the
// sales documents of the period).
//
// Everything that cannot give a valid file is found before or while the file is written and
// stops the export with a message that names what to correct; the file is written under a
// temporary name and takes its own name only when complete, so a stopped export leaves no file
// (and an existing file of that name as it was).
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace Saft {

struct Pedido {
    int empresa = 0;          // the company's code (mainempresa.EMPCOD)
    QString tipoCliente;      // the type of third party (TIPOS_ABRV) whose parties are the customers
    int ano = 0;              // FiscalYear
    QDate inicio;             // StartDate: the first day of the documents
    QDate fim;                // EndDate: the last day of the documents
    bool total = true;        // TaxAccountingBasis: "F" for the whole invoicing, "P" for part of it
    QString caminho;          // the file
    QDate dataCriacao = QDate::currentDate();   // DateCreated
    QString versao;           // ProductVersion; empty: the program's (major.minor.revision)
    qint16 iCodUtil = 0;      // the user who exports (Regras::permiteExportar of every type)
};

// Told what the export is doing ("A exportar clientes ... 100"), now and then: at each section
// and every hundred records of a list.
using Progresso = std::function<void(const QString& texto)>;

// Writes the file of the request. principal: the main database (mainempresa); empresa: the
// company's database. A failure carries the message for the user; there is then no file. A
// user from whom a document type is hidden is refused (Regras::permiteExportar), nothing
// written.
Resultado exporta(QSqlDatabase principal, QSqlDatabase empresa, const Pedido& pedido, const Progresso& progresso = {});

// The company's tax number as stored (mainempresa.EMPCONTRIB, untrimmed; Null as empty text);
// nothing, and no failure, when the company has no row.
ResultadoDe<std::optional<QString>> contribuinteEmpresa(QSqlDatabase principal, int empresa);

// The name proposed for the file: "saft_Vrel_", the tax number, "_", the year and ".xml".
QString nomeFicheiro(const QString& contribuinte, const QString& ano);

// The program's version as ProductVersion writes it (major.minor.revision).
QString versaoPrograma();

} // namespace Saft
