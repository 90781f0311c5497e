#include "windows/Interfaces.h"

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

} // namespace Janelas
