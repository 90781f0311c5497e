#include "companion/Manutencao.h"

#include "data/administracao/EsquemaPrincipal.h"
#include "companion/FrmEmpresas.h"
#include "companion/FrmUtilizadores.h"
#include "data/administracao/Utilizadores.h"
#include "data/ModBD.h"
#include "base/ModMain.h"
#include "base/Prompt.h"

#include <QDir>
#include <QFileInfo>

namespace Tivorn {

namespace {

const QString kTitulo = QStringLiteral("Tivorn");

// Opens the main database and brings its schema up to date, as every connection does.
bool ligaPrincipal(QSqlDatabase* db)
{
    // Without the installation's configuration the main database's place is unknown: nothing
    // is opened (or created) anywhere else.
    if (!QFileInfo(ModMain::ctx().sIniFicheiro).isReadable()) {
        Prompt::erro(QString::fromUtf8("Não foi possível ler o ficheiro de configuração %1.")
                         .arg(QDir::toNativeSeparators(ModMain::ctx().sIniFicheiro)),
                     kTitulo);
        return false;
    }
    if (const Resultado r = ModBD::AbreBDPrincipal(); !r) {
        Prompt::mostraFalha(r, Prompt::formaErro(kTitulo));
        return false;
    }
    *db = ModBD::bdPrincipal();
    if (const Resultado r = actualizaEsquemaPrincipal(*db); !r) {
        Prompt::erro(QString::fromUtf8("Não foi possível actualizar a base de dados principal:") + QLatin1Char('\r')
                         + r.mensagem,
                     kTitulo);
        return false;
    }
    return true;
}

// The administrator's password, up to three tries.
bool loginAdministrador(QSqlDatabase db)
{
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        const auto senha = Prompt::pedeTexto(kTitulo, QStringLiteral("Password do administrador:"), {}, true);
        if (!senha)
            return false;
        const Resultado r = verificaAdministrador(db, *senha);
        if (r)
            return true;
        Prompt::mostraFalha(r, Prompt::formaErro(kTitulo));
    }
    return false;
}

template <typename Janela>
int manutencao()
{
    QSqlDatabase db;
    if (!ligaPrincipal(&db) || !loginAdministrador(db))
        return 1;
    Janela janela(db);
    janela.exec();
    return 0;
}

} // namespace

int ManutencaoUtilizadores()
{
    return manutencao<FrmUtilizadores>();
}

int ManutencaoEmpresas()
{
    return manutencao<FrmEmpresas>();
}

} // namespace Tivorn
