// The version stamp of an executable. This platform has no version resource in its
// executables, so each program carries a marked text that VersaoExecutavel::LeVersaoFicheiro finds in
// the file: "OVINTRA@VERSAO@" and the file version's four numbers (major.minor.0.patch).
// A program's entry places OVINTRA_MARCA_VERSAO() once, outside any function.
#pragma once

#define OVINTRA_MARCA_TEXTO2(x) #x
#define OVINTRA_MARCA_TEXTO(x) OVINTRA_MARCA_TEXTO2(x)

#define OVINTRA_MARCA_VERSAO()                                                                   \
    extern "C" __attribute__((used)) const char ovintraMarcaVersao[] =                         \
        "OVINTRA@VERSAO@" OVINTRA_MARCA_TEXTO(OVINTRA_VERSION_MAJOR) "." OVINTRA_MARCA_TEXTO( \
            OVINTRA_VERSION_MINOR) ".0." OVINTRA_MARCA_TEXTO(OVINTRA_VERSION_PATCH);
