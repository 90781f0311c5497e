#!/usr/bin/env python3
"""Times the invoice save (1 and 20 lines) of two builds side by side in one run.

Each build's bench_gravacaoreferencia saves its invoices through the program and through the
plain statements of the same rows; this runs the two builds' benchmarks one after the other, in
pairs, on the same core (taskset, when there is one), and prints per count of lines the median
wall and CPU time per document of each build's program, and their ratios (this build over the
other). The plain statements' medians come beside them: when they differ between the builds, the
machine changed under the run, not the program.

    scripts/compara-gravacao.py BENCH_ESTE BENCH_OUTRO [PARES] [DOCUMENTOS] [RONDAS] [NUCLEO]

BENCH_ESTE and BENCH_OUTRO are the two builds' bench_gravacaoreferencia. SQLite only, unless
OVINTRA_COMPARA_MARIADB=1 and the OVINTRA_TEST_MYSQL_* variables name a server (as for the
suites): then MariaDB too, its CPU being this process's, the client's (the server's is not
counted).
"""
import os
import re
import shutil
import statistics
import subprocess
import sys

LINHA = re.compile(
    r"^(SQLite|MariaDB).*?(\d+) line\(s\): program\s+(\d+) us wall\s+(\d+) us CPU.*?\| plain\s+(\d+) us wall\s+(\d+) us CPU")


def corre(bench, documentos, rondas, nucleo):
    env = dict(os.environ)
    if os.environ.get("OVINTRA_COMPARA_MARIADB") != "1":
        env = {k: v for k, v in env.items() if not k.startswith("OVINTRA_TEST_MYSQL")}
    cmd = [bench, str(documentos), str(rondas)]
    if nucleo is not None and shutil.which("taskset"):
        cmd = ["taskset", "-c", str(nucleo)] + cmd
    saida = subprocess.run(cmd, env=env, check=True, capture_output=True, text=True).stdout
    r = {}
    for l in saida.splitlines():
        m = LINHA.match(l)
        if m:
            r[(m.group(1), int(m.group(2)))] = tuple(float(m.group(i)) for i in range(3, 7))
    if not r:
        sys.exit("%s: no figures in its output:\n%s" % (bench, saida))
    return r


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    este, outro = sys.argv[1], sys.argv[2]
    pares = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    documentos = int(sys.argv[4]) if len(sys.argv) > 4 else 100
    rondas = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    nucleo = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    medidas = {"este": {}, "outro": {}}
    for p in range(pares):
        # The order within a pair alternates, so that neither build always runs first.
        ordem = [("este", este), ("outro", outro)] if p % 2 == 0 else [("outro", outro), ("este", este)]
        for nome, bench in ordem:
            for linhas, v in corre(bench, documentos, rondas, nucleo).items():
                medidas[nome].setdefault(linhas, []).append(v)
    print("%d pairs, %d documents x %d rounds each, core %s" % (pares, documentos, rondas, nucleo))
    print("%-14s | %23s | %23s | %17s | %s" % ("kind, lines", "this build wall/CPU us", "other build wall/CPU us",
                                                "ratio wall / CPU", "plain (this / other) CPU us"))
    for linhas in sorted(medidas["este"]):
        e = [statistics.median(x) for x in zip(*medidas["este"][linhas])]
        o = [statistics.median(x) for x in zip(*medidas["outro"][linhas])]
        print("%-10s %3d | %10.0f / %10.0f | %10.0f / %10.0f | %7.2f / %7.2f | %.0f / %.0f"
              % (linhas[0], linhas[1], e[0], e[1], o[0], o[1], e[0] / o[0], e[1] / o[1], e[3], o[3]))


if __name__ == "__main__":
    main()
