#!/usr/bin/env python3
"""The include graph of the top folders: which folder's files include which other folder's
headers, how many times, and any folder cycle.

Usage: tools/include_graph.py [ROOT]   (ROOT defaults to the project's root)
Only project headers count ("folder/name.h"); tests, benchmarks, fuzz targets and build
trees are left out, as they sit above everything.
"""
import collections
import pathlib
import re
import sys

LEFT_OUT = {"tests", "bench", "fuzz", "build", ".git", "docs", "resources"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def folder_edges(root):
    edges = collections.Counter()
    for path in root.rglob("*"):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        top = path.relative_to(root).parts[0]
        if top in LEFT_OUT or top.startswith("build"):
            continue
        for target in INCLUDE.findall(path.read_text(errors="replace")):
            if target != top and (root / target).is_dir():
                edges[(top, target)] += 1
    return edges


def cycles(edges):
    graph = collections.defaultdict(set)
    for source, target in edges:
        graph[source].add(target)
    found = set()
    for start in list(graph):
        stack = [(start, [start])]
        while stack:
            node, trail = stack.pop()
            for nxt in graph[node]:
                if nxt == start:
                    ring = trail[trail.index(min(trail)):] + trail[: trail.index(min(trail))]
                    found.add(tuple(ring))
                elif nxt not in trail:
                    stack.append((nxt, trail + [nxt]))
    return sorted(found)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[1])
    edges = folder_edges(root.resolve())
    for (source, target), count in sorted(edges.items()):
        print(f"{source:10} -> {target:10} {count}")
    rings = cycles(edges)
    for ring in rings:
        print("cycle: " + " -> ".join(ring + (ring[0],)))
    if not rings:
        print("no cycle")
    return 1 if rings else 0


if __name__ == "__main__":
    sys.exit(main())
