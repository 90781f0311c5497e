#!/usr/bin/env bash
# Installs the Debian packages that are missing. Usage: pacotes.sh programa|testes
set -euo pipefail

programa=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-odbc libgl-dev
  libzip-dev libxlsxwriter-dev libzint-dev libsodium-dev libsqlite3-dev libmariadb-dev libxml2-dev tdsodbc unixodbc-dev)
testes=(mariadb-server mariadb-client galera-4 rsync poppler-utils libxml2-utils libbenchmark-dev xvfb xauth)

quais=("${programa[@]}")
if [ "${1:-programa}" = "testes" ]; then
  quais+=("${testes[@]}")
fi

faltam=()
for p in "${quais[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltam+=("$p")
  fi
done
[ ${#faltam[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "A instalar: ${faltam[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${faltam[@]}"
