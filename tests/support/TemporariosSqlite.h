// The temporary files SQLite opens on the connections opened while a counter lives: a layer over
// SQLite's default file system that counts each file opened as a statement journal (the undo
// record of one statement, kept in memory until it outgrows SQLite's bound and then written to
// the temporary folder) or as another temporary file (a temporary database, a sort's spill),
// and hands every call on. One counter at a time; the connections it saw must be closed before
// it goes.
#pragma once

namespace testsupport {

class TemporariosSqlite {
public:
    TemporariosSqlite();
    ~TemporariosSqlite();
    TemporariosSqlite(const TemporariosSqlite&) = delete;
    TemporariosSqlite& operator=(const TemporariosSqlite&) = delete;

    bool activo() const { return m_activo; }
    int diarios() const;   // statement journals written to the temporary folder
    int outros() const;    // any other temporary file
    void zera();

private:
    bool m_activo = false;
};

} // namespace testsupport
