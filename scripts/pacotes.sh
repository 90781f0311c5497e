#!/usr/bin/env bash
# Installs the Debian packages that are missing. Usage: pacotes.sh programa|testes|cluster
#
# Every package the build needs is named here, because apt-get installs them without their
# recommended packages:
#   - qt6-base-dev brings Qt Core, Gui, Widgets, Sql, PrintSupport, Network, Xml, Test,
#     OpenGLWidgets, the tools (moc, rcc) and the OpenGL headers Qt Gui needs (libgl-dev and the
#     rest through its own dependencies);
#   - Qt Charts' CMake package requires Qt OpenGL's, which only libqt6opengl6-dev holds (a
#     recommended package of qt6-base-dev, so never brought along);
#   - the placement suite speaks to the window manager through libxcb (libxcb1-dev);
#   - qt6-datavisualization-dev draws the three-dimensional charts; its CMake package requires
#     Qt Qml's and Qt Quick's, which only qt6-declarative-dev holds (not among its dependencies);
#     at run time it draws through OpenGL, which Mesa's libgl1-mesa-dri gives in software where
#     there is no graphics card (the chart tests under Xvfb);
#   - the pkg-config modules libzip, xlsxwriter, libsodium and sqlite3, zint.h with libzint, and
#     zlib, which the report spool and the PDF writer deflate with;
#   - lld, the linker the build takes where it is installed (it links the suites' programs in a
#     fraction of GNU ld's time);
#   - at run time: the Qt SQL drivers, Qt's own Portuguese translations, the ODBC driver of
#     SQL Server, fonts-liberation, whose families (with Arial's, Times New Roman's and
#     Courier New's metrics) the reports print with on every machine, and xdg-utils, whose
#     xdg-open opens merged letters and the layouts folder in the desktop's own applications
#     where no word processor or layout editor is set;
#   - for the tests, faketime, which runs the send folders' suite with the clock moved ahead,
#     and openbox, the window manager that frames the windows of the suite that checks where
#     windows open (as a desktop's would, title bars included); for the cluster tests and the
#     cluster benchmark, HAProxy in front of the test cluster, and socat, which serves each
#     node's health check to it (scripts/galera.sh proxy). The cluster benchmark ("cluster")
#     needs what the tests need.
# A package that cannot be installed stops the script with an error that names it.
set -euo pipefail

programa=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-datavisualization-dev qt6-declarative-dev
  qt6-translations-l10n libgl1-mesa-dri fonts-liberation
  libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-odbc libgl-dev
  libzip-dev libxlsxwriter-dev libzint-dev zlib1g-dev libsodium-dev libsqlite3-dev libmariadb-dev libxml2-dev tdsodbc unixodbc-dev
  xdg-utils lld)
testes=(mariadb-server mariadb-client galera-4 rsync poppler-utils libxml2-utils libbenchmark-dev xvfb xauth python3 faketime openbox libxcb1-dev
  haproxy socat)

case "${1:-programa}" in
  programa) quais=("${programa[@]}") ;;
  testes | cluster) quais=("${programa[@]}" "${testes[@]}") ;;
  *) echo "Utilização: $0 programa|testes|cluster" >&2; exit 2 ;;
esac

instalado() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

faltam=()
for p in "${quais[@]}"; do
  instalado "$p" || faltam+=("$p")
done
[ ${#faltam[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "ERRO: faltam os pacotes ${faltam[*]} e, sem sudo, só o utilizador root os pode instalar." >&2
    exit 1
  fi
  sudo=(sudo)
fi

echo "A instalar: ${faltam[*]}"
if ! "${sudo[@]}" apt-get update -qq; then
  echo "ERRO: não foi possível actualizar a lista de pacotes (apt-get update)." >&2
  exit 1
fi
# A package without an installable version is named before apt-get is asked for anything.
semVersao=()
for p in "${faltam[@]}"; do
  candidato=$(apt-cache policy "$p" 2>/dev/null | awk '/Candidate:/ {print $2}')
  if [ -z "$candidato" ] || [ "$candidato" = "(none)" ]; then
    semVersao+=("$p")
  fi
done
if [ ${#semVersao[@]} -gt 0 ]; then
  echo "ERRO: não há versão instalável destes pacotes: ${semVersao[*]}" >&2
  exit 1
fi
if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${faltam[@]}"; then
  echo "ERRO: a instalação falhou (apt-get install ${faltam[*]})." >&2
  exit 1
fi
# Whatever apt-get said, every package must now be there.
falhados=()
for p in "${faltam[@]}"; do
  instalado "$p" || falhados+=("$p")
done
if [ ${#falhados[@]} -gt 0 ]; then
  echo "ERRO: estes pacotes não ficaram instalados: ${falhados[*]}" >&2
  exit 1
fi
