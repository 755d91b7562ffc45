#!/usr/bin/env python3
"""Writes the install benchmark's product: FILES files of pseudo-random bytes
(fixed seed, so every run packs the same bytes) totalling about MEGABYTES MiB
in OUT/src, and OUT/bench.manifest, which installs them: a few with Start-menu
shortcuts, two into the system folder, the rest as application data.

usage: gen.py OUT [FILES] [MEGABYTES]
"""

import os
import random
import sys

SEED = 20061130
SHORTCUTS = 4
SYSTEM = 2


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 150
    megabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    total = megabytes * 1024 * 1024
    rng = random.Random(SEED)

    # Sizes from a few KB to a few MB, scaled to the total; the last file takes
    # what rounding left over.
    weights = [rng.uniform(0.002, 2.0) for _ in range(count)]
    scale = total / sum(weights)
    sizes = [int(w * scale) for w in weights]
    sizes[-1] += total - sum(sizes)

    src = os.path.join(out, "src")
    os.makedirs(src, exist_ok=True)
    names = []
    for i, size in enumerate(sizes):
        name = "f%03d.bin" % i
        names.append(name)
        with open(os.path.join(src, name), "wb") as f:
            left = size
            while left > 0:
                n = min(left, 1 << 22)
                f.write(rng.randbytes(n))
                left -= n

    need = megabytes + 10
    lines = [
        "# the install benchmark's product (bench/installer/gen.py)",
        "key Groups = SHORTCUTFILES",
        "key Groups = APPLICATIONDATA",
        "key Groups = SYSTEMFILES",
        'key OuterFolder = "QuietVistas Bench"',
        'key ProductFolder = "Bench"',
    ]
    for i, name in enumerate(names):
        group = "SHORTCUTFILES" if i < SHORTCUTS else "SYSTEMFILES" if i < SHORTCUTS + SYSTEM else "APPLICATIONDATA"
        lines.append("key %s Entry = %s" % (group, name))
        lines.append('key %s Target = "%s"' % (group, name))
    lines.append("key NeedProgramFilesMB = %d" % need)
    lines.append("key NeedInstallMB = %d" % need)
    lines.append("key RegistryName = Bench")
    lines.append("key RegistryType = DWORD")
    lines.append("key RegistryData = 1")
    for name in names:
        lines.append("file %s = src/%s" % (name, name))
    with open(os.path.join(out, "bench.manifest"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
