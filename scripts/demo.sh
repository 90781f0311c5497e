#!/usr/bin/env bash
# Builds the program, lays out a demo installation on SQLite in ./demo (created once) and
# starts the main program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$(pwd)

scripts/pacotes.sh programa

build=$raiz/build
export CCACHE_DIR=${CCACHE_DIR:-$raiz/.ccache}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVINTRA_TESTS=OFF -DOVINTRA_BENCH=OFF >/dev/null
ninja -C "$build"

demo=$raiz/demo
cmake --install "$build" --prefix "$demo" >/dev/null
if [ ! -f "$demo/.instalada" ]; then
  palavra=$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')
  utilizador=$(OVINTRA_PASSWORD_ADMIN="$palavra" "$build/bin/ovintra-instalar" "$demo" --demo)
  echo "$utilizador" > "$demo/.utilizador"
  touch "$demo/.instalada"
  echo "$palavra" > "$demo/.password"
  chmod 600 "$demo/.password"
fi
echo "Instalação de demonstração: $demo"
echo "Entrar como utilizador \"$(cat "$demo/.utilizador")\" com a password: $(cat "$demo/.password")"
exec "$demo/Ovintra/ovintra" "$@"
