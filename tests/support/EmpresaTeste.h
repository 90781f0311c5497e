// The company most database suites start from: a temporary installation of the kind, the main
// database made and opened, company N made and opened through the program's own services
// (ModBD), and the working context as the program leaves it once that company is chosen (its
// code, the key form of the installation, its currencies loaded). When it goes, the shared
// connections are closed.
//
// The databases are made once per kind, key form and code in a process and kept as they stood
// when made; a later company of the same kind gets them put back to that state (the files
// copied again; on the server, the tables whose content or counter changed emptied and filled
// again) and then opened as the program opens them, so that no test sees what an earlier one
// left. A server database whose schema a test changed, or that is gone, is made afresh.
//
//   testsupport::EmpresaTeste empresa(tipo);
//   QVERIFY(empresa.aberta());
//   OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vrelfam"));
#pragma once

#include "support/BaseDados.h"

#include <source_location>

namespace testsupport {

class EmpresaTeste {
public:
    // A step that fails makes the current test fail, at the caller's line, with the step and
    // the database's message; the steps after it are not taken.
    explicit EmpresaTeste(const QString& tipo = QStringLiteral("sqlite"), bool chavesGuid = false, int codigo = 1,
                          std::source_location onde = std::source_location::current());
    ~EmpresaTeste();
    EmpresaTeste(const EmpresaTeste&) = delete;
    EmpresaTeste& operator=(const EmpresaTeste&) = delete;

    // Whether the company is open; the failure of the step that stopped it otherwise.
    bool aberta() const { return m_estado.ok; }
    const Resultado& estado() const { return m_estado; }

    // Whether the databases were put back from the ones made earlier rather than made.
    bool reposta() const { return m_reposta; }

    int codigo() const { return m_codigo; }
    bool chavesGuid() const { return m_chavesGuid; }
    InstalacaoTeste& instalacao() { return m_instalacao; }

    // The program's shared connections: the company's and the main database's.
    QSqlDatabase bd() const;
    QSqlDatabase principal() const;

private:
    InstalacaoTeste m_instalacao;
    int m_codigo;
    bool m_chavesGuid;
    bool m_reposta = false;
    Resultado m_estado;
};

} // namespace testsupport
