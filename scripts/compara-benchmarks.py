#!/usr/bin/env python3
"""Every benchmark of this commit beside the same benchmark of an earlier commit, run in turns on
the same cores, and the ratios of their figures (this commit over the other).

    scripts/compara-benchmarks.py COMMIT [bench_<nome> ...]

It builds the benchmarks of this clone (in build-bench, as scripts/benchmarks.sh does) and those
of COMMIT in a git worktree of their own (build-compara/<sha>, its first twelve digits; built in
build-compara/<sha>-bench and kept for the next comparison with the same commit; `git worktree
remove --force build-compara/<sha>` drops it), both with the test command's compiler flags and
the target `benchmarks` (every target, for a commit from before that target). Then it runs each
benchmark that both commits have (those named, or every one) OVINTRA_COMPARA_RONDAS times on each
side (3 unless told), the two sides taking turns and the side that goes first alternating from
round to round, each run pinned with taskset to the cores OVINTRA_COMPARA_NUCLEOS names (a
taskset list, "0" unless told). A run's output goes to build-compara/registos/.

The figures of each run: its wall time, its CPU time (user and system, of the benchmark's process
and of the processes it waited for) and its peak resident memory; and, for a benchmark written
with Google Benchmark, each of its benchmarks' real and CPU time and every counter it reports.
The table gives each side's median and their ratio. A benchmark that fails on either side is
named with its exit status and left out of the table (bench_galera, for one, needs a cluster).

The sizes are the benchmarks' own settings (OVINTRA_BENCH_*, named at the top of each
bench/bench_<nome>.cpp), which both sides get alike; MariaDB figures come when the
OVINTRA_TEST_MYSQL_* variables name a server. For instance, smaller than the benchmarks' own:

    OVINTRA_BENCH_EXTRACTO_LINHAS=200000 OVINTRA_BENCH_COPIAS_LINHAS=100000 \\
        scripts/compara-benchmarks.py aea18ca bench_extracto bench_copias
"""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FLAGS = ["-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG",
         "-DOVINTRA_BENCH=ON", "-DOVINTRA_TESTS=OFF"]


def corre(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def constroi(fonte, pasta):
    """Builds the benchmarks of a source folder in a build folder; the folder of their programs."""
    env = dict(os.environ, CCACHE_BASEDIR=fonte,
               CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime")
    corre(["cmake", "-S", fonte, "-B", pasta] + FLAGS, env=env, stdout=subprocess.DEVNULL)
    alvos = subprocess.run(["ninja", "-C", pasta, "-t", "targets", "all"], check=True, capture_output=True,
                           text=True).stdout
    trabalhos = subprocess.run([os.path.join(RAIZ, "scripts", "trabalhos.sh")], check=True, capture_output=True,
                               text=True).stdout.strip()
    alvo = ["benchmarks"] if re.search(r"^benchmarks:", alvos, re.M) else []
    corre(["ninja", "-C", pasta, "-j" + trabalhos] + alvo, env=env)
    return os.path.join(pasta, "bench")


def worktree(commit):
    """The worktree of a commit (made when missing or at another commit) and its full name."""
    sha = subprocess.run(["git", "-C", RAIZ, "rev-parse", "--verify", commit + "^{commit}"], check=True,
                         capture_output=True, text=True).stdout.strip()
    pasta = os.path.join(RAIZ, "build-compara", sha[:12])
    if os.path.isdir(pasta):
        actual = subprocess.run(["git", "-C", pasta, "rev-parse", "HEAD"], capture_output=True, text=True).stdout.strip()
        if actual == sha:
            return pasta, sha
        corre(["git", "-C", RAIZ, "worktree", "remove", "--force", pasta])
    os.makedirs(os.path.dirname(pasta), exist_ok=True)
    corre(["git", "-C", RAIZ, "worktree", "add", "--detach", pasta, sha], stdout=subprocess.DEVNULL)
    return pasta, sha


def google(fonte, nome):
    """Whether the benchmark is a Google Benchmark program (its figures come as JSON)."""
    try:
        with open(os.path.join(fonte, "bench", nome + ".cpp"), encoding="utf-8") as f:
            return "benchmark::Initialize" in f.read()
    except OSError:
        return False


def executa(programa, eGoogle, nucleos, registo):
    """One run: its figures by name, or the exit status of a failed run."""
    cmd = [programa]
    json_saida = None
    if eGoogle:
        json_saida = tempfile.NamedTemporaryFile(suffix=".json", delete=False).name
        cmd += ["--benchmark_out=" + json_saida, "--benchmark_out_format=json"]
    if shutil.which("taskset"):
        cmd = ["taskset", "-c", nucleos] + cmd
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    inicio = time.monotonic()
    with open(registo, "w") as saida:
        p = subprocess.Popen(cmd, env=env, stdout=saida, stderr=subprocess.STDOUT)
        _, estado, uso = os.wait4(p.pid, 0)
    parede = time.monotonic() - inicio
    codigo = os.waitstatus_to_exitcode(estado)
    figuras = {}
    try:
        if codigo != 0:
            return codigo
        figuras["process: wall (s)"] = parede
        figuras["process: CPU (s)"] = uso.ru_utime + uso.ru_stime
        figuras["process: peak RSS (MiB)"] = uso.ru_maxrss / 1024.0
        if json_saida:
            with open(json_saida, encoding="utf-8") as f:
                dados = json.load(f)
            for b in dados.get("benchmarks", []):
                if b.get("error_occurred"):
                    continue
                escala = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}.get(b.get("time_unit", "ns"), 1.0)
                for chave, valor in b.items():
                    if chave in ("real_time", "cpu_time"):
                        figuras["%s: %s (ms)" % (b["name"], chave)] = valor * escala
                    elif isinstance(valor, (int, float)) and not isinstance(valor, bool) and chave not in (
                            "iterations", "repetitions", "repetition_index", "threads", "family_index",
                            "per_family_instance_index"):
                        figuras["%s: %s" % (b["name"], chave)] = float(valor)
        return figuras
    finally:
        if json_saida and os.path.exists(json_saida):
            os.unlink(json_saida)


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    commit, nomes = sys.argv[1], sys.argv[2:]
    rondas = max(1, int(os.environ.get("OVINTRA_COMPARA_RONDAS", "3")))
    nucleos = os.environ.get("OVINTRA_COMPARA_NUCLEOS", "0")

    corre([os.path.join(RAIZ, "scripts", "pacotes.sh"), "testes"])
    outra, sha = worktree(commit)
    lados = {
        "este": (RAIZ, constroi(RAIZ, os.environ.get("OVINTRA_BUILD_DIR", os.path.join(RAIZ, "build-bench")))),
        "outro": (outra, constroi(outra, outra + "-bench")),
    }
    programas = {}
    for lado, (_, pasta) in lados.items():
        programas[lado] = {n for n in os.listdir(pasta) if n.startswith("bench_") and os.access(os.path.join(pasta, n), os.X_OK)
                           and os.path.isfile(os.path.join(pasta, n))}
    comuns = sorted(programas["este"] & programas["outro"])
    if nomes:
        faltam = [n for n in nomes if n not in comuns]
        if faltam:
            sys.exit("Not on both sides: " + ", ".join(faltam))
        comuns = nomes
    registos = os.path.join(RAIZ, "build-compara", "registos")
    os.makedirs(registos, exist_ok=True)

    medidas = {}
    falhas = {}
    for nome in comuns:
        for r in range(rondas):
            ordem = ["este", "outro"] if r % 2 == 0 else ["outro", "este"]
            for lado in ordem:
                if nome in falhas:
                    break
                fonte, pasta = lados[lado]
                registo = os.path.join(registos, "%s-%s-%d.txt" % (nome, lado, r + 1))
                print("== %s, %s, round %d" % (nome, "this commit" if lado == "este" else sha[:12], r + 1), flush=True)
                f = executa(os.path.join(pasta, nome), google(fonte, nome), nucleos, registo)
                if isinstance(f, int):
                    falhas[nome] = "%s build exited with %d (%s)" % ("this" if lado == "este" else "the other", f, registo)
                    break
                for chave, valor in f.items():
                    medidas.setdefault((nome, chave), {}).setdefault(lado, []).append(valor)

    print()
    print("This commit (%s) over %s: medians of %d alternating rounds, cores %s"
          % (subprocess.run(["git", "-C", RAIZ, "rev-parse", "--short=12", "HEAD"], capture_output=True,
                            text=True).stdout.strip(), sha[:12], rondas, nucleos))
    print("| benchmark | figure | this | other | this/other |")
    print("|---|---|---:|---:|---:|")
    for (nome, chave) in sorted(medidas):
        if nome in falhas:
            continue
        m = medidas[(nome, chave)]
        if "este" not in m or "outro" not in m:
            continue
        e, o = statistics.median(m["este"]), statistics.median(m["outro"])
        razao = "%.2f" % (e / o) if o else "-"
        print("| %s | %s | %.6g | %.6g | %s |" % (nome, chave, e, o, razao))
    for nome, motivo in falhas.items():
        print("%s: not compared, %s" % (nome, motivo))
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
