// One company per database kind across the rows of a table of cases: made at the first row of
// its kind and kept for the rows of that kind after it, so that a table of many cases does not
// make a server database per row. Each row sets up itself the rows it reads.
//
//   void caso_data() { for (tipo : kinds) for (case) QTest::newRow(...) << tipo << ...; }
//   void caso() { QFETCH(QString, tipo); OVINTRA_REQUER_TIPO(tipo);
//                 testsupport::EmpresaTeste& e = empresas.para(tipo); ... }
//   void cleanupTestCase() { empresas.fecha(); }
#pragma once

#include "support/EmpresaTeste.h"

#include <QStringList>
#include <memory>

namespace testsupport {

class EmpresaPorTipo {
public:
    EmpresaTeste& para(const QString& tipo)
    {
        if (!m_empresa || m_tipo != tipo) {
            m_empresa.reset();
            m_empresa = std::make_unique<EmpresaTeste>(tipo);
            m_tipo = tipo;
        }
        return *m_empresa;
    }
    void fecha() { m_empresa.reset(); }

    // The kinds rows are made for, in the order the rows go.
    static QStringList tipos() { return {QStringLiteral("sqlite"), QStringLiteral("mariadb")}; }

private:
    std::unique_ptr<EmpresaTeste> m_empresa;
    QString m_tipo;
};

} // namespace testsupport
