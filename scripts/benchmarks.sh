#!/usr/bin/env bash
# Builds the benchmarks (bench/, Google Benchmark) and runs those named, or every one when none
# is named: scripts/benchmarks.sh [bench_<nome> [argumentos...]]. The test command does not build
# them; a developer's plain build does. They build in their own folder (OVINTRA_BUILD_DIR,
# build-bench by default) with the test command's compiler flags, so the layers come from the
# compiler cache its builds filled. MariaDB figures come when the OVINTRA_TEST_MYSQL_* variables
# name a server, as for the suites.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$(pwd)

# Google Benchmark and the server the MariaDB figures need come with the test packages.
scripts/pacotes.sh testes

build=${OVINTRA_BUILD_DIR:-$raiz/build-bench}
export CCACHE_BASEDIR=$raiz
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DOVINTRA_BENCH=ON -DOVINTRA_TESTS=OFF >/dev/null
ninja -C "$build" -j"$(scripts/trabalhos.sh)" benchmarks

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ $# -gt 0 ]; then
  nome=$1
  shift
  exec "$build/bench/$nome" "$@"
fi
estado=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || estado=$?
done
exit "$estado"
