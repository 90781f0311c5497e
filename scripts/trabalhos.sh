#!/usr/bin/env bash
# How many compile jobs a build runs at once: one for each core, and no more than the free
# memory holds, 1.5 GB for each (a unit of the data layer's unity build takes about 1 GB to
# compile, more with the sanitizers), so that a build beside other work is not stopped by the
# kernel for want of memory. At least one. OVINTRA_TRABALHOS sets a smaller figure, for a
# developer sharing the machine with other builds.
set -euo pipefail
nucleos=$(nproc)
memoria=$(awk '/^MemAvailable:/ {print int($2 / 1572864)}' /proc/meminfo 2>/dev/null || echo "$nucleos")
trabalhos=$nucleos
[ -n "$memoria" ] && [ "$memoria" -lt "$trabalhos" ] && trabalhos=$memoria
[ -n "${OVINTRA_TRABALHOS:-}" ] && [ "$OVINTRA_TRABALHOS" -lt "$trabalhos" ] && trabalhos=$OVINTRA_TRABALHOS
[ "$trabalhos" -ge 1 ] || trabalhos=1
echo "$trabalhos"
