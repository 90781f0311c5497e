#include "support/EmpresaTeste.h"

#include "base/ModMain.h"
#include "data/ModBD.h"

#include <QTest>

namespace testsupport {

EmpresaTeste::EmpresaTeste(const QString& tipo, bool chavesGuid, int codigo, std::source_location onde)
    : m_instalacao(tipo)
    , m_codigo(codigo)
    , m_chavesGuid(chavesGuid)
{
    // The key form is a setting of the installation, as the configuration file gives it.
    ModMain::ctx().bUseGUID = chavesGuid;
    auto passo = [this](const char* nome, const Resultado& r) {
        if (m_estado && !r)
            m_estado = Resultado::falha(QStringLiteral("company fixture, %1: %2").arg(QLatin1String(nome), r.mensagem),
                                        r.origem, r.codigo, r.tipo);
        return m_estado.ok;
    };
    if (passo("creating the main database", ModBD::criaBDPrincipal())
        && passo("opening the main database", ModBD::AbreBDPrincipal())
        && passo("creating the company database", ModBD::criaBDEmpresa(codigo, chavesGuid))) {
        // The company chosen in the main window: its code in the working context, then its
        // database opened on the shared company connection with its settings read.
        ModMain::ctx().iCodEmpresa = qint16(codigo);
        passo("opening the company database", ModBD::AbreBDEmpresa());
    }
    if (!m_estado)
        QTest::qFail(qPrintable(m_estado.mensagem), onde.file_name(), int(onde.line()));
}

EmpresaTeste::~EmpresaTeste()
{
    ModBD::fechaBDEmpresa();
    fechaLigacoesPartilhadas();
}

QSqlDatabase EmpresaTeste::bd() const
{
    return ModBD::bdEmpresa();
}

QSqlDatabase EmpresaTeste::principal() const
{
    return ModBD::bdPrincipal();
}

} // namespace testsupport
