#!/usr/bin/env python3
"""Fails on an #include "Game/..." line that runs up the game's layer order.

The order file (Game/layers.txt) lists the layers lowest first; a file may
include headers of its own layer and of the layers below it. Exceptions are
named in the order file with a reason each.

Usage: check_layers.py [GAME_DIR]  (default: the Game folder beside tools/)
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"Game/([^"]+)"')


class OrderError(Exception):
    pass


def read_order(text):
    """(folder -> layer index, {(file, included)}) from the order file's text."""
    layers = {}
    exceptions = set()
    in_exceptions = False
    index = 0
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line == "except:":
            in_exceptions = True
            continue
        if in_exceptions:
            rule, _, reason = line.partition(":")
            source, arrow, included = rule.partition("->")
            if not arrow or not source.strip() or not included.strip() or not reason.strip():
                raise OrderError(f"line {number}: an exception is 'file -> included: reason'")
            exceptions.add((source.strip(), included.strip()))
            continue
        name, colon, folders = line.partition(":")
        if not colon or not folders.split():
            raise OrderError(f"line {number}: a layer is 'name: folder ...'")
        for folder in folders.split():
            if folder in layers:
                raise OrderError(f"line {number}: {folder} stands in two layers")
            layers[folder] = index
        index += 1
    return layers, exceptions


def folder_of(path):
    """The top folder under Game/ of a path relative to it ("scripts/x/y.cpp" -> "scripts")."""
    return path.split("/", 1)[0]


def violations(game_dir, layers, exceptions):
    """Each upward include as (file, line number, included, message); files under no layer too."""
    found = []
    used = set()
    for path in sorted(game_dir.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        source = path.relative_to(game_dir).as_posix()
        source_folder = folder_of(source)
        if "/" not in source:
            continue
        if source_folder not in layers:
            found.append((source, 0, "", f"folder {source_folder} is in no layer"))
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            target = folder_of(included)
            if target not in layers:
                found.append((source, number, included, f"folder {target} is in no layer"))
            elif layers[target] > layers[source_folder]:
                if (source, included) in exceptions:
                    used.add((source, included))
                    continue
                found.append((source, number, included, f"{source_folder} includes {target}, a higher layer"))
    for source, included in sorted(exceptions - used):
        found.append((source, 0, included, "exception no longer needed"))
    return found


def main(argv):
    game_dir = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "Game"
    try:
        layers, exceptions = read_order((game_dir / "layers.txt").read_text())
    except (OSError, OrderError) as error:
        print(f"{game_dir / 'layers.txt'}: {error}", file=sys.stderr)
        return 2
    found = violations(game_dir, layers, exceptions)
    for source, number, included, message in found:
        print(f"Game/{source}:{number}: {message}" + (f" (Game/{included})" if included else ""), file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
