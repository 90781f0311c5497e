#!/usr/bin/env bash
# Builds and runs the whole test suite: installs what is missing, builds, starts private
# MariaDB servers on loopback in temporary data folders (and, when the run includes the cluster
# tests, a three-node Galera cluster with HAProxy in front of it, scripts/galera.sh), runs ctest
# and stops them.
# OVINTRA_TEST_SERVIDORES sets how many MariaDB servers (one per core by default); OVINTRA_ALVOS
# names the build targets to bring up to date first (all of them by default), for a developer who
# runs a few suites.
# A run of the whole suite (no arguments, no OVINTRA_ALVOS, as in CI) on a machine of 4 cores or
# more also makes a second build with AddressSanitizer and UndefinedBehaviorSanitizer over every
# layer, the programs and every suite, and runs the suites under it on SQLite: any report fails
# the run. On fewer cores that second build of everything would take most of CI's time, and the
# job is left out. OVINTRA_SANITIZADORES=1 runs that job in any run (with the same ctest
# arguments; OVINTRA_ALVOS names its targets too), =0 leaves it out.
# The cluster suites run one after another (they take the cluster's lock) and spend their time
# waiting for nodes, not computing: as soon as their executable is built they start, in a ctest
# of their own, on a server of their own, and run beside the rest of the build, the other suites
# and the sanitizer job; the run waits for them at the end.
# Time: each suite has its own limits, for each test function and for the whole suite, far above
# what they take on a loaded two-core machine (tests/CMakeLists.txt, OVINTRA_PRAZOS); a function
# that repeats a race of several desks runs a minimum of rounds, then more while its time budget
# lasts (tests/support/Rondas.h), and under the sanitizers only that minimum. At the end the run
# lists its ten longest test functions with their limits (scripts/tempos-testes.py).
# A warning of the compiler or the linker in any of its builds fails the run; the run lists them
# at its end.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$(pwd)

scripts/pacotes.sh testes

build=${OVINTRA_BUILD_DIR:-$raiz/build-testes}
# ccache shares its cache between every build folder of the clone, and with other clones the
# units built without the precompiled header: paths are taken relative to the clone, and the
# clone's and the build folder's paths are mapped out of the units (CMakeLists.txt).
export CCACHE_BASEDIR=$raiz
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Line tables only (-g1): a failing test's stack still names files and lines, and every unit
# compiles in about two thirds of the time full debug information takes. The benchmarks are left
# out (they build and run by their own command, scripts/benchmarks.sh); the suites compile with
# the precompiled header, which ccache caches (CMakeLists.txt).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DOVINTRA_BENCH=OFF -DOVINTRA_PCH=ON >/dev/null
nucleos=$(nproc)
sanitizadores=${OVINTRA_SANITIZADORES:-}
if [ -z "$sanitizadores" ]; then
  if [ $# -eq 0 ] && [ -z "${OVINTRA_ALVOS:-}" ] && [ "$nucleos" -ge 4 ]; then sanitizadores=1; else sanitizadores=0; fi
  if [ $# -eq 0 ] && [ -z "${OVINTRA_ALVOS:-}" ] && [ "$nucleos" -lt 4 ]; then
    echo "== $nucleos núcleos: as suites com os sanitizadores ficam de fora (OVINTRA_SANITIZADORES=1 corre-as) =="
  fi
fi
build_san=$build-sanitizadores

# Whether the tests selected include a cluster suite: their executable is built first, and they
# start while the rest is built.
galera_seleccionada=
if ctest --test-dir "$build" -N -L galera "$@" 2>/dev/null | grep -q "Total Tests: [1-9]"; then
  galera_seleccionada=1
fi

# The builds' output is kept: a warning of the compiler or the linker fails the run, which lists
# them at its end (the build holds none; a unit the compiler cache hands back tells its warnings
# again).
registo_build=$(mktemp "${TMPDIR:-/tmp}/ovintra-build.XXXXXX")
trap 'rm -f "$registo_build"' EXIT

# One compile job for each core, no more than the free memory holds (scripts/trabalhos.sh).
constroi() {
  # shellcheck disable=SC2086
  ninja -C "$build" -j"$(scripts/trabalhos.sh)" "$@" 2>&1 | tee -a "$registo_build"
}
if [ -n "$galera_seleccionada" ] && [ -z "${OVINTRA_ALVOS:-}" ]; then
  constroi testes_data
else
  # shellcheck disable=SC2086
  constroi ${OVINTRA_ALVOS:-}
fi

# Private MariaDB servers on loopback, one for each suite that runs at a time: ctest hands them
# out as resources (tests/CMakeLists.txt; the test support reads which one it got), so suites
# that drop and recreate the program's server databases run side by side. Each is small, and
# its data lives in memory when there is room for it (a test server keeps nothing).
# With a cluster suite selected, they get a server of their own.
servidores=${OVINTRA_TEST_SERVIDORES:-$nucleos}
[ -z "$galera_seleccionada" ] || servidores=$((servidores + 1))
pasta_base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ] &&
  [ "$(df -Pk /dev/shm | awk 'NR==2 {print $4}')" -gt $((servidores * 300 * 1024)) ]; then
  pasta_base=/dev/shm
fi
dados=$(mktemp -d "$pasta_base/ovintra-mariadb.XXXXXX")
utilizador=()
[ "$(id -u)" -eq 0 ] && utilizador=(--user=root)
opcoes_servidor=(--innodb-buffer-pool-size=64M --innodb-log-file-size=32M --innodb-file-per-table=0
  --innodb-doublewrite=0 --innodb-flush-log-at-trx-commit=2
  --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci)
pids=()
parar() {
  # The cluster ctest runs in a process group of its own (below): the suite it runs goes with it
  # (a ctest stopped alone leaves its test running).
  if [ -n "${ctest_galera:-}" ]; then
    kill -- "-$ctest_galera" 2>/dev/null || true
    wait "$ctest_galera" 2>/dev/null || true
  fi
  if [ -n "${galera:-}" ]; then
    "$raiz/scripts/galera.sh" para "$galera" || true
    rm -rf "$galera"
  fi
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
  done
  for p in "${pids[@]}"; do
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$dados"
  rm -f "$registo_build"
}
trap parar EXIT

porta_livre() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# One data folder prepared, then copied for every server.
mariadb-install-db --no-defaults --skip-name-resolve --force --datadir="$dados/modelo" "${utilizador[@]}" \
  "${opcoes_servidor[@]}" --auth-root-authentication-method=socket >"$dados/install.log" 2>&1 ||
  { echo "ERRO: não foi possível preparar o servidor MariaDB de testes:" >&2; cat "$dados/install.log" >&2; exit 1; }
portas=()
for n in $(seq 1 "$servidores"); do
  cp -a "$dados/modelo" "$dados/s$n"
  # Its temporary tables in its own folder: nothing cleaning the shared /tmp can take them away.
  mkdir -p "$dados/s$n.tmp"
  porta=$(porta_livre)
  portas+=("$porta")
  mariadbd --no-defaults --datadir="$dados/s$n" "${utilizador[@]}" --socket="$dados/s$n.sock" \
    --tmpdir="$dados/s$n.tmp" --port="$porta" --bind-address=127.0.0.1 --skip-name-resolve "${opcoes_servidor[@]}" \
    --log-error="$dados/s$n.erro.log" &
  pids+=($!)
done
palavra=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
palavra_formatos=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
# The layouts' account as the README makes it: no right of its own, each company's reading
# role through the administrator's procedure (on a server, or on the cluster's first node, whence
# the cluster gives it to the others).
contas_formatos() {
  mariadb --no-defaults --socket="$1" -u root <<SQL
CREATE USER 'ovformatos'@'127.0.0.1' IDENTIFIED BY '$palavra_formatos';
SQL
  sed -e "s/@'%'/@'127.0.0.1'/" -e "s/@''%''/@''127.0.0.1''/" "$raiz/scripts/papeis.sql" |
    mariadb --no-defaults --socket="$1" -u root
}
for n in $(seq 1 "$servidores"); do
  pronto=
  for _ in $(seq 1 120); do
    if mariadb-admin --no-defaults --socket="$dados/s$n.sock" -u root ping >/dev/null 2>&1; then
      pronto=1
      break
    fi
    sleep 0.25
  done
  [ -n "$pronto" ] ||
    { echo "ERRO: o servidor MariaDB de testes $n não arrancou:" >&2; tail -n 30 "$dados/s$n.erro.log" >&2; exit 1; }
  mariadb --no-defaults --socket="$dados/s$n.sock" -u root <<SQL
CREATE USER 'ovtestes'@'127.0.0.1' IDENTIFIED BY '$palavra';
GRANT ALL PRIVILEGES ON *.* TO 'ovtestes'@'127.0.0.1' WITH GRANT OPTION;
SQL
  contas_formatos "$dados/s$n.sock"
done

# The servers as ctest's resources: kind "mariadb", the port as id, one suite at a time. With the
# cluster suites selected, the first server is theirs (their own ctest, below).
recursos() {
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"mariadb": ['
  sep=
  for p in "$@"; do
    printf '%s{"id": "%s", "slots": 1}' "$sep" "$p"
    sep=', '
  done
  printf ']}]}\n'
}
if [ -n "$galera_seleccionada" ]; then
  recursos "${portas[0]}" >"$dados/recursos-galera.json"
  recursos "${portas[@]:1}" >"$dados/recursos.json"
else
  recursos "${portas[@]}" >"$dados/recursos.json"
fi

export OVINTRA_TEST_MYSQL_HOST=127.0.0.1
unset OVINTRA_TEST_MYSQL_PORT
export OVINTRA_TEST_MYSQL_USER=ovtestes
export OVINTRA_TEST_MYSQL_PASSWORD=$palavra
export OVINTRA_TEST_MYSQL_LAYOUT_USER=ovformatos
export OVINTRA_TEST_MYSQL_LAYOUT_PASSWORD=$palavra_formatos
export OVINTRA_TEST_REQUIRE_MYSQL=1
export QT_QPA_PLATFORM=offscreen

# The Galera cluster, only when the tests selected include a cluster test.
if [ -n "$galera_seleccionada" ]; then
  galera=$(mktemp -d /tmp/ovintra-galera.XXXXXX)
  export OVINTRA_TEST_GALERA_NODES
  OVINTRA_TEST_GALERA_NODES=$("$raiz/scripts/galera.sh" inicia "$galera" ovtestes "$palavra")
  contas_formatos "$galera/no1/sock"
  # HAProxy in front of the nodes, as the README advises: the cluster suites reach the cluster
  # through it too.
  export OVINTRA_TEST_GALERA_PROXY
  OVINTRA_TEST_GALERA_PROXY=$("$raiz/scripts/galera.sh" proxy "$galera")
  export OVINTRA_TEST_GALERA_DIR=$galera
  export OVINTRA_TEST_GALERA_CTL=$raiz/scripts/galera.sh
  export OVINTRA_TEST_REQUIRE_GALERA=1
fi

# Each suite writes its functions' times here (tests/support/Suites.cpp), one folder for each job;
# OVINTRA_TEST_TEMPOS names a folder that keeps them after the run.
tempos=${OVINTRA_TEST_TEMPOS:-$dados/tempos}
mkdir -p "$tempos/normal" "$tempos/sanitizadores"

estado=0
if [ -n "$galera_seleccionada" ]; then
  OVINTRA_TEST_TEMPOS=$tempos/normal \
    setsid -w ctest --test-dir "$build" -L galera --resource-spec-file "$dados/recursos-galera.json" --output-on-failure \
    "$@" >"$dados/galera.log" 2>&1 &
  ctest_galera=$!
  # The rest of the build, while the cluster suites wait for their nodes.
  [ -n "${OVINTRA_ALVOS:-}" ] || constroi
fi
if [ "$sanitizadores" = 1 ]; then
  # Line tables for the reports' stacks; every suite, no benchmarks.
  # -Og: the sanitizers' reports as at -O1, for half the compile time of -O1 (the build that
  # dominates the command on two cores) and suites about as fast.
  cmake -S . -B "$build_san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og -g1" \
    -DOVINTRA_SANITIZADORES=ON -DOVINTRA_PASTAS_TESTES="" -DOVINTRA_BENCH=OFF -DOVINTRA_PCH=ON >/dev/null
  # shellcheck disable=SC2086
  ninja -C "$build_san" -j"$(scripts/trabalhos.sh)" ${OVINTRA_ALVOS:-} 2>&1 | tee -a "$registo_build"
fi
OVINTRA_TEST_TEMPOS=$tempos/normal \
  ctest --test-dir "$build" -j"$nucleos" -LE galera --resource-spec-file "$dados/recursos.json" --output-on-failure \
  "$@" || estado=$?

if [ "$sanitizadores" = 1 ]; then
  echo "== Suites com AddressSanitizer e UndefinedBehaviorSanitizer (SQLite) =="
  # On SQLite only: no server named, none required. The two suites that start desks as processes
  # by the hundred and kill them (the saves', the treasury's) are left out: each process pays the
  # sanitizers' start-up, which on two cores makes them take longer than their limits, and the
  # writes they drive run under the other suites. The
  # functions that repeat a race of several desks run only their minimum of rounds (Rondas.h),
  # and every limit is doubled (tests/CMakeLists.txt).
  # Leaks are not looked for: Qt and the database clients keep their singletons to the end of
  # the process. Strict string checks are off: the X keyboard library that the suites drawn on
  # an X server load (through Qt's xcb platform) copies its replies with strndup, which those
  # checks read past the length it is given.
  estado_san=0
  env -u OVINTRA_TEST_MYSQL_HOST -u OVINTRA_TEST_MYSQL_USER -u OVINTRA_TEST_MYSQL_PASSWORD \
    -u OVINTRA_TEST_MYSQL_LAYOUT_USER -u OVINTRA_TEST_MYSQL_LAYOUT_PASSWORD -u OVINTRA_TEST_REQUIRE_MYSQL \
    -u OVINTRA_TEST_GALERA_NODES -u OVINTRA_TEST_GALERA_PROXY -u OVINTRA_TEST_REQUIRE_GALERA \
    ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 OVINTRA_TEST_TEMPOS="$tempos/sanitizadores" \
    ctest --test-dir "$build_san" -j"$nucleos" -LE galera -E '^data_tst_(gravacaoprocessos|tesourariaprocessos)$' --output-on-failure \
    "$@" || estado_san=$?
  echo "== As dez funções de teste mais longas com os sanitizadores, com o seu limite (s) =="
  python3 "$raiz/scripts/tempos-testes.py" "$tempos/sanitizadores" 2 10 || true
  [ "$estado" -ne 0 ] || estado=$estado_san
fi

if [ -n "$galera_seleccionada" ]; then
  estado_galera=0
  wait "$ctest_galera" || estado_galera=$?
  ctest_galera=
  echo "== Suites do cluster Galera =="
  cat "$dados/galera.log"
  [ "$estado" -ne 0 ] || estado=$estado_galera
fi
echo "== As dez funções de teste mais longas, com o seu limite (s) =="
python3 "$raiz/scripts/tempos-testes.py" "$tempos/normal" 1 10 || true
avisos=$(grep -E '(^|[^[:alnum:]_])warning:' "$registo_build" | sort -u || true)
if [ -n "$avisos" ]; then
  echo "== Avisos da compilação: $(printf '%s\n' "$avisos" | wc -l) (a compilação não admite nenhum) =="
  printf '%s\n' "$avisos"
  [ "$estado" -ne 0 ] || estado=1
fi
exit "$estado"
