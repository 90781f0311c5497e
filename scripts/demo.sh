#!/usr/bin/env bash
# Builds the program, lays out a demo installation on SQLite in ./demo (created once) and
# starts the main program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$(pwd)

scripts/pacotes.sh programa

build=$raiz/build
# ccache shares its cache between every build folder of the clone, and with other clones the
# units built without the precompiled header: paths are taken relative to the clone, and the
# clone's and the build folder's paths are mapped out of the units (CMakeLists.txt).
export CCACHE_BASEDIR=$raiz
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVINTRA_TESTS=OFF -DOVINTRA_BENCH=OFF >/dev/null
# One compile job for each core, no more than the free memory holds (scripts/trabalhos.sh).
ninja -C "$build" -j"$(scripts/trabalhos.sh)"

demo=$raiz/demo
cmake --install "$build" --prefix "$demo" >/dev/null
if [ ! -f "$demo/.instalada" ]; then
  palavra=$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')
  # The tool's last line says with which user name and password to log in.
  (umask 077; OVINTRA_PASSWORD_ADMIN="$palavra" "$build/bin/ovintra-instalar" "$demo" --demo > "$demo/.entrada")
  touch "$demo/.instalada"
  echo "$palavra" > "$demo/.password"
  chmod 600 "$demo/.password"
fi
echo "Instalação de demonstração: $demo"
if [ -f "$demo/.entrada" ]; then
  cat "$demo/.entrada"
else
  echo "Entrar como utilizador \"$(cat "$demo/.utilizador")\" com a password: $(cat "$demo/.password")"
fi
exec "$demo/Ovintra/ovintra" "$@"
