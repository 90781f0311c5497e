// The company most database suites start from: a temporary installation of the kind, the main
// database made and opened, company N made and opened through the program's own services
// (ModBD), and the working context as the program leaves it once that company is chosen (its
// code, the key form of the installation, its currencies loaded). When it goes, the shared
// connections are closed and the server databases dropped.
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
    Resultado m_estado;
};

} // namespace testsupport
