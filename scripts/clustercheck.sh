#!/usr/bin/env bash
# The proxy's health check of a Galera node, answered over HTTP: "200" while the node is synced
# (wsrep_local_state 4 and wsrep_ready ON), "503" otherwise, also when the node does not answer.
# Run once per connection on the check port, by xinetd, a systemd socket (Accept=yes) or socat:
#
#   socat TCP-LISTEN:9200,bind=10.0.0.1,reuseaddr,fork EXEC:"/caminho/clustercheck.sh /etc/mysql/clustercheck.cnf"
#
# The file given holds the client's settings for the node of this machine, under an account with
# no grants (it reads only global status):
#
#   [client]
#   user=clustercheck
#   password=...
#   socket=/run/mysqld/mysqld.sock
set -u
opcoes=${1:?ficheiro com as opções do cliente}

# The proxy's request, read up to its blank line, so that closing does not reset the connection.
while IFS= read -r -t 1 linha; do
  linha=${linha%$'\r'}
  [ -z "$linha" ] && break
done

estado=$(mariadb --defaults-extra-file="$opcoes" --connect-timeout=2 -N -B \
  -e "SHOW GLOBAL STATUS WHERE Variable_name IN ('wsrep_local_state', 'wsrep_ready')" 2>/dev/null)
sincronizado=0
if printf '%s\n' "$estado" | grep -qx $'wsrep_local_state\t4' && printf '%s\n' "$estado" | grep -qx $'wsrep_ready\tON'; then
  sincronizado=1
fi

responde() {
  printf 'HTTP/1.1 %s\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: %d\r\n\r\n%s' \
    "$1" "${#2}" "$2"
}
if [ "$sincronizado" = 1 ]; then
  responde "200 OK" $'Galera node is synced.\r\n'
else
  responde "503 Service Unavailable" $'Galera node is not synced.\r\n'
fi
