// Builds the field catalogue "campos.mdb" shipped beside the main program: a SQLite file made
// from its SQL source (catalogo/campos.sql), written under a temporary name and moved into
// place once it is whole.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: ovintra-catalogo <campos.sql> <campos.mdb>\n");
        return 2;
    }
    std::ifstream fonte(argv[1], std::ios::binary);
    if (!fonte) {
        std::fprintf(stderr, "não foi possível ler %s\n", argv[1]);
        return 1;
    }
    std::ostringstream texto;
    texto << fonte.rdbuf();
    const std::string destino = argv[2];
    const std::string temporario = destino + ".novo";
    std::remove(temporario.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(temporario.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "não foi possível criar %s\n", temporario.c_str());
        sqlite3_close(db);
        return 1;
    }
    char* erro = nullptr;
    const std::string script = "BEGIN;\n" + texto.str() + "\nCOMMIT;";
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &erro);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", argv[1], erro ? erro : "erro");
        sqlite3_free(erro);
        sqlite3_close(db);
        std::remove(temporario.c_str());
        return 1;
    }
    sqlite3_close(db);
    if (std::rename(temporario.c_str(), destino.c_str()) != 0) {
        std::fprintf(stderr, "não foi possível escrever %s\n", destino.c_str());
        return 1;
    }
    return 0;
}
