#!/usr/bin/env bash
# Builds and runs the whole test suite: installs what is missing, builds, starts a private
# MariaDB server on loopback in a temporary data folder (and, when the run includes the cluster
# tests, a three-node Galera cluster, scripts/galera.sh), runs ctest and stops them.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$(pwd)

scripts/pacotes.sh testes

build=${OVINTRA_BUILD_DIR:-$raiz/build-testes}
# ccache shares its cache between clones of the project: paths are taken relative to the clone.
export CCACHE_BASEDIR=$raiz
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build"

# Private MariaDB server.
dados=$(mktemp -d /tmp/ovintra-mariadb.XXXXXX)
porta=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
utilizador=()
[ "$(id -u)" -eq 0 ] && utilizador=(--user=root)
parar() {
  if [ -n "${galera:-}" ]; then
    "$raiz/scripts/galera.sh" para "$galera" || true
    rm -rf "$galera"
  fi
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"; wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dados"
}
trap parar EXIT

mariadb-install-db --no-defaults --skip-name-resolve --force --datadir="$dados/db" "${utilizador[@]}" \
  --auth-root-authentication-method=socket >"$dados/install.log" 2>&1 ||
  { echo "ERRO: não foi possível preparar o servidor MariaDB de testes:" >&2; cat "$dados/install.log" >&2; exit 1; }
mariadbd --no-defaults --datadir="$dados/db" "${utilizador[@]}" --socket="$dados/sock" \
  --port="$porta" --bind-address=127.0.0.1 --skip-name-resolve --innodb-buffer-pool-size=256M \
  --innodb-flush-log-at-trx-commit=2 --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
  --log-error="$dados/erro.log" &
pid=$!
for _ in $(seq 1 60); do
  mariadb-admin --no-defaults --socket="$dados/sock" -u root ping >/dev/null 2>&1 && break
  sleep 0.5
done
palavra=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
mariadb --no-defaults --socket="$dados/sock" -u root <<SQL
CREATE USER 'ovtestes'@'127.0.0.1' IDENTIFIED BY '$palavra';
GRANT ALL PRIVILEGES ON *.* TO 'ovtestes'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL

export OVINTRA_TEST_MYSQL_HOST=127.0.0.1
export OVINTRA_TEST_MYSQL_PORT=$porta
export OVINTRA_TEST_MYSQL_USER=ovtestes
export OVINTRA_TEST_MYSQL_PASSWORD=$palavra
export OVINTRA_TEST_REQUIRE_MYSQL=1
export QT_QPA_PLATFORM=offscreen

# The Galera cluster, only when the tests selected include a cluster test.
if ctest --test-dir "$build" -N -L galera "$@" 2>/dev/null | grep -q "Total Tests: [1-9]"; then
  galera=$(mktemp -d /tmp/ovintra-galera.XXXXXX)
  export OVINTRA_TEST_GALERA_NODES
  OVINTRA_TEST_GALERA_NODES=$("$raiz/scripts/galera.sh" inicia "$galera" ovtestes "$palavra")
  export OVINTRA_TEST_GALERA_DIR=$galera
  export OVINTRA_TEST_GALERA_CTL=$raiz/scripts/galera.sh
  export OVINTRA_TEST_REQUIRE_GALERA=1
fi

cd "$build"
ctest -j"$(nproc)" --output-on-failure --timeout 900 "$@"
