#include "windows/Interfaces.h"

#include <QWidget>

// The destructors live here so that each interface has one type identity in the core
// library, shared by every window that implements it.
namespace Janelas {

ComandosRegisto::~ComandosRegisto() = default;
RegistoDocumentos::~RegistoDocumentos() = default;
ListaPorGrupo::~ListaPorGrupo() = default;
ContagemLista::~ContagemLista() = default;
Principal::~Principal() = default;
OrigemDocumentos::~OrigemDocumentos() = default;
EmissaoDocumentos::~EmissaoDocumentos() = default;
MovimentosTerceiro::~MovimentosTerceiro() = default;

bool abreMovimentosTerceiro(Principal* principal, const QString& tipo, qint64 codigo)
{
    if (!principal)
        return false;
    auto* m = dynamic_cast<MovimentosTerceiro*>(principal->abreJanela(QString::fromLatin1(kJanelaMovimentosArtigos)));
    if (!m)
        return false;
    m->movimentosDe(tipo, codigo);
    return true;
}

} // namespace Janelas
