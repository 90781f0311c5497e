#!/usr/bin/env bash
# A three-node MariaDB Galera cluster on loopback for the cluster tests, in a folder of its own:
# every node has its own data folder, socket and ports (client, group communication, incremental
# and full state transfer), and the first one starts the cluster.
#
#   galera.sh inicia PASTA UTILIZADOR PALAVRA   starts the three nodes, makes the login given on
#                                               the cluster and prints the nodes' addresses
#                                               (127.0.0.1:p1,127.0.0.1:p2,127.0.0.1:p3)
#   galera.sh para PASTA                        stops every node
#   galera.sh mata PASTA N                      kills node N at once (SIGKILL), as a crash would
#   galera.sh pausa PASTA N                     pauses node N (SIGSTOP), as a stalled machine or a
#                                               frozen disk would; its connections stay open
#   galera.sh continua PASTA N                  lets node N go on (SIGCONT)
#   galera.sh reinicia PASTA N                  starts node N again; it rejoins the cluster (after
#                                               a crash, with a whole copy of the others: see
#                                               sem_registo_interrompido)
#   galera.sh proxy PASTA                       starts HAProxy in front of the nodes, as the README
#                                               advises (each node's synced state checked over HTTP
#                                               by scripts/clustercheck.sh under socat, the first
#                                               node active and the others backups), and prints its
#                                               address (127.0.0.1:p); para stops it too
set -euo pipefail

provedor=/usr/lib/galera/libgalera_smm.so
scripts=$(cd "$(dirname "$0")" && pwd)
# As root the nodes run under the server's own account: the rsync daemon of a state transfer
# would drop root for "nobody", which cannot write a node's data folder.
conta=mysql
comando=${1:?comando}
pasta=${2:?pasta}

# A free port outside the system's range of ephemeral ports: a node that is killed and started
# again must find its ports free, and a port of that range can be taken in the meantime by any
# outgoing connection of the machine. A port is free only while nothing listens on it, and the
# cluster's ports are chosen before any node listens: each choice is kept in the folder, and no
# later choice takes one of them (two nodes given one port leave one of them unable to start).
porta_livre() {
  python3 - "$pasta/portas.escolhidas" <<'PY'
import random, socket, sys
escolhidas = sys.argv[1]
try:
    usadas = {int(l) for l in open(escolhidas) if l.strip()}
except OSError:
    usadas = set()
try:
    lo, hi = map(int, open("/proc/sys/net/ipv4/ip_local_port_range").read().split())
except OSError:
    lo, hi = 32768, 60999
faixa = range(10000, lo) if lo > 12000 else range(hi + 1, 65536)
for _ in range(500):
    porta = random.choice(faixa)
    if porta in usadas:
        continue
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", porta))
    except OSError:
        continue
    finally:
        s.close()
    with open(escolhidas, "a") as f:
        f.write("%d\n" % porta)
    print(porta)
    break
else:
    raise SystemExit("no free port")
PY
}

# The value of a status variable of node N.
estado() {
  mariadb --no-defaults --socket="$pasta/no$1/sock" -u root -N -B \
    -e "SHOW GLOBAL STATUS LIKE '$2'" 2>/dev/null | awk '{print $2}'
}

# Waits until node N has joined the cluster and applied its state (at most about 120 s).
espera_sincronizado() {
  for _ in $(seq 1 240); do
    if [ "$(estado "$1" wsrep_local_state_comment)" = "Synced" ] && [ "$(estado "$1" wsrep_ready)" = "ON" ]; then
      return 0
    fi
    if ! kill -0 "$(cat "$pasta/no$1/pid.arranque")" 2>/dev/null; then
      echo "O nó $1 terminou ao arrancar:" >&2
      tail -n 30 "$pasta/no$1/erro.log" >&2 || true
      return 1
    fi
    sleep 0.5
  done
  echo "O nó $1 não se juntou ao cluster:" >&2
  tail -n 30 "$pasta/no$1/erro.log" >&2 || true
  return 1
}

configura() {
  local n=$1
  mkdir -p "$pasta/no$n/db" "$pasta/no$n/tmp"
  local p g i s
  p=$(porta_livre); g=$(porta_livre); i=$(porta_livre); s=$(porta_livre)
  echo "$p $g $i $s" >"$pasta/no$n/portas"
}

endereco_cluster() {
  local l=()
  for n in 1 2 3; do
    read -r _ g _ _ <"$pasta/no$n/portas"
    l+=("127.0.0.1:$g")
  done
  (IFS=,; echo "${l[*]}")
}

# A node that stops answering (killed, paused) is suspected after 2 s without a word from it
# (evs.suspect_timeout, 5 s by default), and left out of the primary component once the others
# agree; one that stops hearing the others (a node paused and let go) leaves it as soon, and joins
# again. Loopback answers in microseconds, and the nodes send keepalives every half second (the
# provider takes at most a third of the suspect timeout): 2 s is four of them missed, and the
# cluster tests that pause or kill a node wait less for each view.
escreve_cnf() {
  local n=$1
  local p g i s
  read -r p g i s <"$pasta/no$n/portas"
  local utilizador=""
  [ "$(id -u)" -eq 0 ] && utilizador="user=$conta"
  cat >"$pasta/no$n/my.cnf" <<CNF
[mysqld]
$utilizador
datadir=$pasta/no$n/db
socket=$pasta/no$n/sock
pid-file=$pasta/no$n/mariadbd.pid
tmpdir=$pasta/no$n/tmp
port=$p
bind-address=127.0.0.1
skip-name-resolve
log-error=$pasta/no$n/erro.log
character-set-server=utf8mb4
collation-server=utf8mb4_unicode_ci
innodb-buffer-pool-size=128M
innodb-log-file-size=64M
innodb-flush-log-at-trx-commit=2
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
wsrep_on=ON
wsrep_provider=$provedor
wsrep_cluster_name=ovintra_testes
wsrep_cluster_address=gcomm://$(endereco_cluster)
wsrep_node_name=no$n
wsrep_node_address=127.0.0.1
wsrep_node_incoming_address=127.0.0.1:$p
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:$g;ist.recv_addr=127.0.0.1:$i;gcache.size=128M;evs.keepalive_period=PT0.5S;evs.suspect_timeout=PT2S;evs.inactive_timeout=PT5S"
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:$s
wsrep_slave_threads=2
CNF
}

arranca() {
  local n=$1
  shift
  mariadbd --defaults-file="$pasta/no$n/my.cnf" "$@" >>"$pasta/no$n/saida.log" 2>&1 &
  echo $! >"$pasta/no$n/pid.arranque"
}

# A node that stopped without a clean shutdown (killed, crashed: its grastate.dat says seqno -1)
# rejoins with a whole copy of the others (a full state transfer, which the missing grastate.dat
# asks for) and without its own log of interrupted DDL (ddl_recovery.log): the server replays
# that log after the transfer, over the copy it received, and a RENAME TABLE the node was
# running when it stopped would then move or lose tables of the fresh copy while the node
# reports itself synced.
sem_registo_interrompido() {
  local db="$pasta/no$1/db"
  if grep -Eq '^seqno:[[:space:]]+-1' "$db/grastate.dat" 2>/dev/null; then
    rm -f "$db/grastate.dat" "$db"/ddl_recovery*.log
  fi
}

para_no() {
  local f="$pasta/no$1/pid.arranque"
  [ -f "$f" ] || return 0
  local pid
  pid=$(cat "$f")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    kill -9 "$pid" 2>/dev/null || true
  fi
}

# HAProxy and the health check of every node, with the README's settings.
proxy() {
  local falta=()
  command -v haproxy >/dev/null || falta+=(haproxy)
  command -v socat >/dev/null || falta+=(socat)
  if [ ${#falta[@]} -gt 0 ]; then
    echo "ERRO: o proxy precisa dos pacotes ${falta[*]}." >&2
    return 1
  fi
  local palavra
  palavra=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
  # The check's account reads global status only: no grants.
  mariadb --no-defaults --socket="$pasta/no1/sock" -u root <<SQL
CREATE USER IF NOT EXISTS 'clustercheck'@'localhost';
ALTER USER 'clustercheck'@'localhost' IDENTIFIED BY '$palavra';
SQL
  local servidores="" n p c
  for n in 1 2 3; do
    read -r p _ _ _ <"$pasta/no$n/portas"
    c=$(porta_livre)
    (umask 077; printf '[client]\nuser=clustercheck\npassword=%s\nsocket=%s\n' "$palavra" "$pasta/no$n/sock" \
      >"$pasta/no$n/clustercheck.cnf")
    socat TCP-LISTEN:"$c",bind=127.0.0.1,reuseaddr,fork \
      EXEC:"$scripts/clustercheck.sh $pasta/no$n/clustercheck.cnf" >>"$pasta/no$n/verificacao.log" 2>&1 &
    echo $! >"$pasta/no$n/pid.verificacao"
    servidores+="    server no$n 127.0.0.1:$p check port $c"
    [ "$n" -gt 1 ] && servidores+=" backup"
    servidores+=$'\n'
  done
  local porta
  porta=$(porta_livre)
  cat >"$pasta/haproxy.cfg" <<CFG
listen ovintra
    bind 127.0.0.1:$porta
    mode tcp
    timeout connect 4s
    timeout client 8h
    timeout server 8h
    timeout check 5s
    option httpchk
    default-server inter 2s fall 2 rise 3 on-marked-down shutdown-sessions on-marked-up shutdown-backup-sessions
$servidores
CFG
  haproxy -f "$pasta/haproxy.cfg" >>"$pasta/haproxy.log" 2>&1 &
  echo $! >"$pasta/pid.haproxy"
  # Until it takes connections and hands them to a node.
  for _ in $(seq 1 40); do
    if python3 -c "import socket; s = socket.create_connection(('127.0.0.1', $porta), 2); s.settimeout(2); assert s.recv(4)" \
      2>/dev/null; then
      echo "127.0.0.1:$porta"
      return 0
    fi
    sleep 0.25
  done
  echo "O proxy não arrancou:" >&2
  tail -n 20 "$pasta/haproxy.log" >&2 || true
  return 1
}

para_processo() {
  local f=$1
  [ -f "$f" ] || return 0
  kill "$(cat "$f")" 2>/dev/null || true
  rm -f "$f"
}

case "$comando" in
proxy)
  proxy
  ;;
inicia)
  utilizador=${3:?utilizador}
  palavra=${4:?palavra}
  mkdir -p "$pasta"
  for n in 1 2 3; do configura "$n"; done
  for n in 1 2 3; do escreve_cnf "$n"; done
  utilizador_sistema=()
  if [ "$(id -u)" -eq 0 ]; then
    utilizador_sistema=(--user="$conta")
    chmod 755 "$pasta"
    chown -R "$conta" "$pasta"/no1 "$pasta"/no2 "$pasta"/no3
  fi
  # Its temporary files in the node's own folder, as the server's (tmpdir), never in the shared /tmp.
  mariadb-install-db --no-defaults --skip-name-resolve --force --datadir="$pasta/no1/db" --tmpdir="$pasta/no1/tmp" "${utilizador_sistema[@]}" \
    --auth-root-authentication-method=socket >"$pasta/no1/install.log" 2>&1 ||
    { echo "ERRO: não foi possível preparar o nó 1 do cluster:" >&2; cat "$pasta/no1/install.log" >&2; exit 1; }
  arranca 1 --wsrep-new-cluster
  espera_sincronizado 1
  mariadb --no-defaults --socket="$pasta/no1/sock" -u root <<SQL
CREATE USER '$utilizador'@'127.0.0.1' IDENTIFIED BY '$palavra';
GRANT ALL PRIVILEGES ON *.* TO '$utilizador'@'127.0.0.1' WITH GRANT OPTION;
SQL
  # The others join one at a time, each taking the whole state from a node that has it.
  for n in 2 3; do
    arranca "$n"
    espera_sincronizado "$n"
  done
  l=()
  for n in 1 2 3; do
    read -r p _ _ _ <"$pasta/no$n/portas"
    l+=("127.0.0.1:$p")
  done
  (IFS=,; echo "${l[*]}")
  ;;
para)
  para_processo "$pasta/pid.haproxy"
  for n in 1 2 3; do para_processo "$pasta/no$n/pid.verificacao"; done
  for n in 3 2 1; do para_no "$n"; done
  ;;
mata)
  n=${3:?no}
  pid=$(cat "$pasta/no$n/pid.arranque")
  kill -9 "$pid"
  for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  ;;
pausa)
  n=${3:?no}
  kill -STOP "$(cat "$pasta/no$n/pid.arranque")"
  ;;
continua)
  n=${3:?no}
  kill -CONT "$(cat "$pasta/no$n/pid.arranque")"
  ;;
reinicia)
  n=${3:?no}
  sem_registo_interrompido "$n"
  arranca "$n"
  espera_sincronizado "$n"
  ;;
*)
  echo "Comando desconhecido: $comando" >&2
  exit 2
  ;;
esac
