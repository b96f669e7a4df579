#!/usr/bin/env python3
"""Checks the game's include order declared in .ci/layers; prints every include against it.

Tests stand outside the order: a test builds the scene its code runs in (the ball's tests hold a
level flow), and its executable links only the libraries it needs."""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.M)


def read_layers(path):
    order, beside, allowed = [], {}, {}
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        line = "" if raw.lstrip().startswith("#") else raw.strip()
        if not line:
            continue
        if line.startswith("order:"):
            order = line[len("order:"):].split()
        elif line.startswith("beside:"):
            name, *below = line[len("beside:"):].split()
            beside[name] = set(below)
        elif "->" in line:
            entry, _, reason = line.partition("#")
            source, _, target = (part.strip() for part in entry.partition("->"))
            if not reason.strip():
                sys.exit(f"{path}:{number}: an exception needs its reason after '#'")
            allowed[(source, target)] = reason.strip()
        else:
            sys.exit(f"{path}:{number}: cannot read '{raw}'")
    if not order:
        sys.exit(f"{path}: no 'order:' line")
    return order, beside, allowed


def folder_of(path, order, beside):
    parts = pathlib.PurePosixPath(path).parts
    if parts[0] in ("bench", "tools"):
        return "app"
    return parts[0] if parts[0] in order or parts[0] in beside else None


def main():
    layers = ROOT / ".ci" / "layers"
    order, beside, allowed = read_layers(layers)
    rank = {name: i for i, name in enumerate(order)}
    files = subprocess.run(["git", "ls-files", "*.cpp", "*.hpp"], cwd=ROOT, check=True,
                           capture_output=True, text=True).stdout.split()
    used, bad = set(), []
    for path in files:
        folder = folder_of(path, order, beside)
        if folder is None:
            continue
        text = (ROOT / path).read_text(errors="replace")
        for match in INCLUDE.finditer(text):
            target, rest = match.group(1), match.group(2)
            if target in ("engine", "tests") or target == folder:
                continue
            if target not in rank and target not in beside:
                continue
            if folder in beside:
                ok = target in beside[folder]
            elif target in beside:
                # The top of the order, the executable, runs the second game too.
                ok = folder == order[-1]
            else:
                ok = target in rank and rank[target] < rank[folder]
            key = (path, f"{target}/{rest}")
            if key in allowed:
                used.add(key)
            elif not ok:
                line = text.count("\n", 0, match.start()) + 1
                bad.append(f"{path}:{line}: {folder}/ includes {target}/{rest}")
    for key in sorted(set(allowed) - used):
        bad.append(f"{layers}: exception {key[0]} -> {key[1]} no longer needed")
    for line in bad:
        print(line, file=sys.stderr)
    if bad:
        print(f"layer check: {len(bad)} include(s) against the order in .ci/layers",
              file=sys.stderr)
        return 1
    print(f"layer check: {' -> '.join(order)} holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
