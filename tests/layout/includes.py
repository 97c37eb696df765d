#!/usr/bin/env python3
"""Fails when a source folder includes a folder above it in the layering."""
import pathlib
import re
import sys

ORDER = ["common", "filebase", "vocab", "reference", "textdb", "store", "agronomy", "reports",
         "interchange", "render", "qrlbus", "shell", "automation", "cli", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main(src: pathlib.Path) -> int:
    rank = {name: i for i, name in enumerate(ORDER)}
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    unknown = [f for f in folders if f not in rank]
    faults = [f"src/{f}: a folder the layering does not name" for f in unknown]
    # A bare name is the file of that name in whichever folder holds it.
    home = {}
    for f in folders:
        for h in (src / f).glob("*.h"):
            home.setdefault(h.name, []).append(f)
    for f in folders:
        for file in sorted((src / f).iterdir()):
            if file.suffix not in (".h", ".cpp"):
                continue
            for inc in INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace")):
                parts = inc.split("/")
                if len(parts) > 1:
                    targets = [parts[0]] if parts[0] in rank else []
                else:
                    targets = [] if (src / f / inc).exists() else home.get(inc, [])
                for t in targets:
                    if f in rank and rank[t] > rank[f]:
                        faults.append(f"src/{f}/{file.name} includes {inc} from src/{t}, which stands above it")
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
