#!/usr/bin/env bash
# Times the program's saves on a three-node MariaDB Galera cluster on loopback, in one run: one
# desk alone (the cost of one normal save), desks spread over the three nodes (sharing one
# document type, or a type each) against all on one node, and all through HAProxy (set up as the
# README advises) against all connected to that node directly. Builds bench_galera, starts
# the cluster and the proxy (scripts/galera.sh) in a temporary folder, runs it and stops them.
#
#   scripts/galera-bench.sh [desks (6)] [saves per desk (100)] [rounds (3)]
#
# OVINTRA_BUILD_DIR names the build folder (build-testes, as the test command's, by default).
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$(pwd)

scripts/pacotes.sh cluster
build=${OVINTRA_BUILD_DIR:-$raiz/build-testes}
export CCACHE_BASEDIR=$raiz
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" bench_galera

pasta=$(mktemp -d /tmp/ovintra-galera-bench.XXXXXX)
trap '"$raiz/scripts/galera.sh" para "$pasta" || true; rm -rf "$pasta"' EXIT
palavra=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
OVINTRA_TEST_GALERA_NODES=$(scripts/galera.sh inicia "$pasta" ovbench "$palavra")
OVINTRA_BENCH_GALERA_PROXY=$(scripts/galera.sh proxy "$pasta")
export OVINTRA_TEST_GALERA_NODES OVINTRA_BENCH_GALERA_PROXY
export OVINTRA_TEST_MYSQL_USER=ovbench OVINTRA_TEST_MYSQL_PASSWORD=$palavra
"$build/bench/bench_galera" "$@"
