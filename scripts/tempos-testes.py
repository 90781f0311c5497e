#!/usr/bin/env python3
"""Lists the longest test functions of a run against their limits.

Each suite that the test command runs writes its functions' times (Qt Test's JUnit report) into
the folder that OVINTRA_TEST_TEMPOS names; this reads them, with each suite's limit for a function
from its source (OVINTRA_PRAZOS, tests/support/Suites.h; 300 s without it), times the factor given
(2 for the sanitizer build), and prints the longest functions, the longest first.

    scripts/tempos-testes.py FOLDER [FACTOR] [HOW_MANY]
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

PRAZO_FUNCAO = 300


def prazos(raiz):
    """Each suite's limit for a function, by suite name."""
    p = {}
    for fonte in glob.glob(os.path.join(raiz, "tests", "*", "tst_*.cpp")):
        with open(fonte, encoding="utf-8", errors="replace") as f:
            m = re.search(r"OVINTRA_PRAZOS\(([0-9]+), *([0-9]+)\)", f.read())
        if m:
            p[os.path.splitext(os.path.basename(fonte))[0]] = int(m.group(1))
    return p


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pasta = sys.argv[1]
    fator = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    quantos = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    limites = prazos(raiz)
    funcoes = []
    for ficheiro in glob.glob(os.path.join(pasta, "*.xml")):
        suite = re.sub(r"-[0-9]+\.xml$", "", os.path.basename(ficheiro))
        try:
            arvore = ET.parse(ficheiro)
        except ET.ParseError:
            continue   # a suite that did not end (killed): its report is cut short
        for caso in arvore.iter("testcase"):
            nome = caso.get("name", "")
            if nome in ("initTestCase", "cleanupTestCase"):
                continue
            segundos = float(caso.get("time", "0") or 0)
            funcoes.append((segundos, limites.get(suite, PRAZO_FUNCAO) * fator, suite + "::" + nome))
    funcoes.sort(reverse=True)
    print("%9s %9s  %s" % ("segundos", "limite", "função"))
    for segundos, limite, nome in funcoes[:quantos]:
        print("%9.1f %9d  %s" % (segundos, limite, nome))
    return 0


if __name__ == "__main__":
    sys.exit(main())
