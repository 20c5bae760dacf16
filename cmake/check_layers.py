#!/usr/bin/env python3
"""Fails when a source or test file includes a header of a layer above its own.

The link step only catches an upward call that needs a symbol; a header-only upward include (an
inline function, a struct, a constant) links fine and still ties a lower layer to a higher one.
Tests are checked against the layer they test (tests/finance/plans against finance/plans).

Usage: check_layers.py SOURCE_DIR
"""

import os
import re
import sys

# Lowest first. A file may include its own layer and the layers before it.
LAYERS = ["platform", "foundation", "finance", "finance/plans", "document", "widgets", "panes", "app"]
SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(relative_path):
    """The layer a repository-relative path belongs to, or None for files outside the layers."""
    parts = relative_path.replace(os.sep, "/").split("/")
    if parts and parts[0] == "tests":
        parts = parts[1:]
        if parts and parts[0] == "kill":
            return "platform"
    best = None
    for layer in LAYERS:
        depth = layer.count("/") + 1
        if parts[:depth] == layer.split("/") and len(parts) > depth:
            if best is None or depth > best.count("/") + 1:
                best = layer
    return best


def included_path(root, including_file, name):
    """The repository-relative file an include names, resolved the way the compiler does."""
    here = os.path.dirname(including_file)
    for base in (here, root, os.path.join(root, "tests")):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, root)
    # Not found (a generated file, or a file that is going away): judge it by its name.
    return os.path.normpath(name)


def source_files(root):
    for top in [layer for layer in LAYERS if "/" not in layer] + ["tests"]:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    faults = []
    for path in sorted(set(source_files(root))):
        own = layer_of(os.path.relpath(path, root))
        if own is None:
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = layer_of(included_path(root, path, match.group(1)))
                if target is not None and LAYERS.index(target) > LAYERS.index(own):
                    faults.append(f"{os.path.relpath(path, root)}:{number}: {own} includes "
                                  f"\"{match.group(1)}\" of the higher layer {target}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} upward include(s); layers, lowest first: {' <- '.join(LAYERS)}")
        return 1
    print("every include points to its own layer or a lower one")
    return 0


if __name__ == "__main__":
    sys.exit(main())
