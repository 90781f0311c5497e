/*
 * Puts a forwarding layer in front of SQLite's default VFS and tallies temporary files by the
 * flags they are opened with. The constructor finds the base, fills a table of functions that pass
 * each call on to it, and registers that table as the default; the destructor puts the base back.
 * The base pointer, the table and the tallies are shared by the whole process, not held by the
 * object.
 */
#include "support/TemporariosSqlite.h"

#include <sqlite3.h>

#include <atomic>

namespace testsupport {

namespace {

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_contador;
// Atomic because connections on different threads may open files at the same time.
std::atomic<int> g_diarios{0};
std::atomic<int> g_outros{0};

int abre(sqlite3_vfs*, const char* nome, sqlite3_file* f, int flags, int* saida)
{
    // A database, its main journal or its WAL carries none of these flags and passes uncounted.
    if (flags & SQLITE_OPEN_SUBJOURNAL)
        ++g_diarios;
    else if (flags & (SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB))
        ++g_outros;
    // The file is the base's own (its size and methods): only its opening passes here.
    return g_base->xOpen(g_base, nome, f, flags, saida);
}

int apaga(sqlite3_vfs*, const char* n, int s) { return g_base->xDelete(g_base, n, s); }
int acede(sqlite3_vfs*, const char* n, int f, int* r) { return g_base->xAccess(g_base, n, f, r); }
int caminho(sqlite3_vfs*, const char* n, int t, char* s) { return g_base->xFullPathname(g_base, n, t, s); }
void* abreBiblioteca(sqlite3_vfs*, const char* n) { return g_base->xDlOpen(g_base, n); }
void erroBiblioteca(sqlite3_vfs*, int t, char* s) { g_base->xDlError(g_base, t, s); }
void (*simbolo(sqlite3_vfs*, void* p, const char* n))(void) { return g_base->xDlSym(g_base, p, n); }
void fechaBiblioteca(sqlite3_vfs*, void* p) { g_base->xDlClose(g_base, p); }
int aleatorio(sqlite3_vfs*, int t, char* s) { return g_base->xRandomness(g_base, t, s); }
int dorme(sqlite3_vfs*, int m) { return g_base->xSleep(g_base, m); }
int agora(sqlite3_vfs*, double* t) { return g_base->xCurrentTime(g_base, t); }
int ultimoErro(sqlite3_vfs*, int t, char* s) { return g_base->xGetLastError ? g_base->xGetLastError(g_base, t, s) : 0; }
int agora64(sqlite3_vfs*, sqlite3_int64* t) { return g_base->xCurrentTimeInt64(g_base, t); }

} // namespace

TemporariosSqlite::TemporariosSqlite()
{
    g_base = sqlite3_vfs_find(nullptr);
    // xCurrentTimeInt64, which agora64 forwards to, exists only from version 2 of the structure.
    if (!g_base || g_base == &g_contador || g_base->iVersion < 2)
        return;
    g_contador = sqlite3_vfs{};
    g_contador.iVersion = 2;
    // SQLite allocates this many bytes for each file, and the base's xOpen builds its own file
    // object there.
    g_contador.szOsFile = g_base->szOsFile;
    g_contador.mxPathname = g_base->mxPathname;
    g_contador.zName = "ovintra-contador";
    g_contador.xOpen = abre;
    g_contador.xDelete = apaga;
    g_contador.xAccess = acede;
    g_contador.xFullPathname = caminho;
    g_contador.xDlOpen = abreBiblioteca;
    g_contador.xDlError = erroBiblioteca;
    g_contador.xDlSym = simbolo;
    g_contador.xDlClose = fechaBiblioteca;
    g_contador.xRandomness = aleatorio;
    g_contador.xSleep = dorme;
    g_contador.xCurrentTime = agora;
    g_contador.xGetLastError = ultimoErro;
    g_contador.xCurrentTimeInt64 = agora64;
    zera();
    // The 1 makes it the default, so connections opened without naming a VFS go through it.
    m_activo = sqlite3_vfs_register(&g_contador, 1) == SQLITE_OK;
}

TemporariosSqlite::~TemporariosSqlite()
{
    if (!m_activo)
        return;
    sqlite3_vfs_unregister(&g_contador);
    // Registering the base again with 1 makes it the default once more.
    sqlite3_vfs_register(g_base, 1);
}

int TemporariosSqlite::diarios() const
{
    return g_diarios;
}

int TemporariosSqlite::outros() const
{
    return g_outros;
}

void TemporariosSqlite::zera()
{
    g_diarios = 0;
    g_outros = 0;
}

} // namespace testsupport
