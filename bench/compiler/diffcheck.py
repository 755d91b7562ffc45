#!/usr/bin/env python3
"""Differential check for compiler speed work: compiles many mutated programs
with a reference compile_file and a candidate one and reports every program
whose listing, engine messages, error text or exit code differ.

usage: diffcheck.py REFERENCE_BIN CANDIDATE_BIN [MUTANTS_PER_SEED] [SEED_FILE...]

Without seed files it takes the fuzz corpus, the content scripts, the test
scripts and a small generated benchmark script. Mutations are deterministic (fixed random seed).
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

PIECES = [
    b"BEGIN", b"END;", b"END", b"VAR", b"FUNCTION", b"PROCEDURE", b"IF", b"THEN",
    b"ELSE", b"FOR", b"TO", b"STEP", b"DO", b"REPEAT", b"UNTIL", b"RETURN",
    b"AND", b"OR", b"AND IF", b"OR IF", b"ANDIF", b"ORIF", b"MOD", b"DIV", b"NOT",
    b"int", b"Integer", b"String", b"Float", b"char", b"unsigned", b"long",
    b"OVERLOAD", b"THREAD", b"STOPCALC", b"BREAKCOMPILE", b"STOPCOMPILE",
    b":=", b":", b";", b",", b"(", b")", b"()", b"@", b"*", b"&", b"&&", b"||",
    b"<", b">", b"<=", b">=", b"<>", b"==", b"!=", b"!", b"+", b"-", b"/", b"%",
    b"^", b"{", b"}", b"[", b"]", b"#", b"$", b"~", b"?", b"\\", b"`",
    b"\"", b"\"abc\"", b"\"a\\nb\" \"c\"", b"'", b"'x'", b"''", b"'ab'",
    b"/*", b"*/", b"//", b"\n", b"\r\n", b"\t", b" ", b".", b"1.5", b"3.", b"1.2.3",
    b"0x1F", b"0xZZ", b"101b", b"4k", b"7U", b"9L", b"4294967296", b"99999999999",
    b"x", b"y1", b"g0", b"F0", b"Window", b"Window.Close", b"Console.GetArg",
    b"MessageBox", b"\x80", b"\xfd", b"\xff", b"\x00", b"_a", b"A" * 120,
]


def mutate(rng, data):
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        op = rng.randrange(6)
        n = len(data)
        if n == 0:
            data += rng.choice(PIECES)
            continue
        i = rng.randrange(n + 1)
        if op == 0:  # insert a piece
            data[i:i] = rng.choice(PIECES)
        elif op == 1:  # delete a span
            data[i:i + rng.randint(1, 12)] = b""
        elif op == 2:  # duplicate a span
            j = min(n, i + rng.randint(1, 40))
            data[i:i] = data[i:j]
        elif op == 3:  # replace a byte
            if i < n:
                data[i] = rng.randrange(256)
        elif op == 4:  # cut the end
            del data[i:]
        else:  # flip case of a span
            j = min(n, i + rng.randint(1, 20))
            data[i:j] = data[i:j].swapcase()
    return bytes(data)


def run(binary, path, cwd):
    p = subprocess.run([binary, "--list", path], cwd=cwd, capture_output=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


def main():
    ref, cand = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    per_seed = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    seeds = sys.argv[4:]
    work = tempfile.mkdtemp(prefix="qv-diffcheck-")
    if not seeds:
        corpus = os.path.join(ROOT, "tests", "compiler", "corpus", "fuzz_compile")
        seeds = [os.path.join(corpus, f) for f in sorted(os.listdir(corpus))]
        content = os.path.join(ROOT, "content")
        seeds += [os.path.join(content, f) for f in ("QuietVistas.tes", "banner.tes", "scenery.inc")]
        scripts = os.path.join(ROOT, "tests", "scripts")
        seeds += [os.path.join(scripts, f) for f in sorted(os.listdir(scripts)) if f.endswith(".tes")]
        subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "gen.py"),
                        os.path.join(work, "gen"), "300"], check=True, capture_output=True)
        seeds.append(os.path.join(work, "gen", "big.qs"))
        shutil.copy(os.path.join(content, "scenery.inc"), work)
    rng = random.Random(20261213)
    checked = 0
    bad = 0
    for seed in seeds:
        with open(seed, "rb") as f:
            base = f.read()
        texts = [base] + [mutate(rng, base) for _ in range(per_seed)]
        for k, text in enumerate(texts):
            if b"include" in text.lower() and k > 0:
                text = text.replace(b"include", b"includ").replace(b"INCLUDE", b"INCLUD")
            path = os.path.join(work, "t%05d.qs" % checked)
            with open(path, "wb") as f:
                f.write(text)
            a = run(ref, path, work)
            b = run(cand, path, work)
            checked += 1
            if a != b:
                bad += 1
                keep = os.path.join(work, "differs%05d.qs" % checked)
                shutil.copy(path, keep)
                print("DIFFERS: %s (from %s)" % (keep, seed))
            else:
                os.remove(path)
    print("checked %d programs, %d differ (work dir %s)" % (checked, bad, work))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
