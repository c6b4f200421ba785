#!/usr/bin/env python3
"""Checks the #include lines under src/ against the map of layers.

Usage: check_layers.py [--graph] [--list] SOURCE_ROOT MAP_FILE [ALLOWED_FILE]

The map file lists the layers from the bottom up, one a line: the layer's
name, a colon, and its folders (the first component of a path under
SOURCE_ROOT). A file may include files of its own folder, of the other
folders of its layer and of the layers below. The check fails, naming the
file and the line, on
  - an include of a folder in a higher layer (an include that runs up),
  - an include that is part of a loop between folders (within a layer, where
    the order alone does not forbid it),
  - a file in a folder that the map does not place, and an include of such a
    folder.
The allowed file, when given, lists includes that still break the map and
are tolerated until they are mended, one a line: "File:LINE Included/Header.h"
(text after "#" is a comment). A listed include is not reported; an entry
whose include is no longer at that line, or no longer breaks the map, fails
the check, so the list can only shrink.
With --graph it also prints the folder graph: each edge with its count.
With --list it prints every include at fault in the allowed file's form.
Exit status: 0 when clean, 1 on a violation, 2 on bad usage or a bad map.
"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cc', '.cpp', '.inc')


def read_map(path):
    """Returns ([(layer, [folders])] bottom up, {folder: layer index})."""
    layers, where = [], {}
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            name, colon, rest = line.partition(':')
            if not colon or not name.strip():
                raise ValueError(f'{path}:{number}: expected "layer: Folder Folder ..."')
            folders = rest.split()
            for folder in folders:
                if folder in where:
                    raise ValueError(f'{path}:{number}: {folder} is placed twice')
                where[folder] = len(layers)
            layers.append((name.strip(), folders))
    if not layers:
        raise ValueError(f'{path}: no layers')
    return layers, where


def read_allowed(path):
    """Returns {(file, line, target): line of the allowed file}."""
    allowed = {}
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            where, _, target = line.partition(' ')
            rel, colon, at = where.rpartition(':')
            target = target.strip()
            if not colon or not rel or not at.isdigit() or not target or ' ' in target:
                raise ValueError(f'{path}:{number}: expected "File:LINE Included/Header.h"')
            key = (rel, int(at), target)
            if key in allowed:
                raise ValueError(f'{path}:{number}: {rel}:{at} is listed twice')
            allowed[key] = number
    return allowed


def source_files(root):
    for directory, subdirs, files in os.walk(root):
        subdirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(directory, name)


def included_folder(root, including, target):
    """The folder under root that an include names, or None when the include
    is not a file of the tree (a system or third-party header)."""
    # Includes are written from the root ("Support/Code_Value.h"); one that
    # names a file beside the including file stays in its folder.
    if os.path.isfile(os.path.join(os.path.dirname(including), target)):
        return os.path.relpath(including, root).split(os.sep)[0]
    parts = target.split('/')
    if len(parts) > 1 and os.path.isdir(os.path.join(root, parts[0])):
        return parts[0]
    return None


def strongly_connected(nodes, edges):
    """Tarjan's algorithm, iterative: the components of the folder graph."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    for start in sorted(nodes):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in index:
                    index[succ] = low[succ] = counter
                    counter += 1
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(edges.get(succ, ())))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[node] = min(low[node], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(sorted(component))
    return components


def print_graph(folders, counts, loop_of, unit, out):
    """Prints the folders' loops and every folder edge with its count of
    `unit` (includes, symbols)."""
    loops = sorted({tuple(c) for c in loop_of.values()})
    print(f'{len(folders)} folders, {len(counts)} folder edges ({sum(counts.values())} {unit}), '
          f'{sum(len(c) for c in loops)} folders in {len(loops)} loop(s)', file=out)
    for component in loops:
        print(f'loop: {" ".join(component)}', file=out)
    for (a, b), n in sorted(counts.items()):
        print(f'edge {a} -> {b}: {n}', file=out)


def check(root, map_path, show_graph=False, out=sys.stdout, allowed_path=None, list_faults=False):
    layers, layer_of = read_map(map_path)
    allowed = read_allowed(allowed_path) if allowed_path else {}
    problems = []
    faults = []  # (file, line, target) of each include at fault, in order
    seen = set()

    def fault(rel, number, target, text):
        key = (rel, number, target)
        if key in seen:
            return
        seen.add(key)
        faults.append(key)
        if key not in allowed:
            problems.append(f'{rel}:{number}: includes "{target}"{text}')

    includes = []  # (file, line, from folder, to folder, text)
    folders = set()
    for path in source_files(root):
        rel = os.path.relpath(path, root)
        if os.sep not in rel:
            problems.append(f'{rel}: lies in no folder of the map (outside every folder)')
            continue
        folder = rel.split(os.sep)[0]
        folders.add(folder)
        if folder not in layer_of:
            problems.append(f'{rel}: its folder {folder}/ is in no layer of {map_path}')
        with open(path, encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                to = included_folder(root, path, target)
                if to is None or to == folder:
                    continue
                includes.append((rel, number, folder, to, target))

    for rel, number, folder, to, target in includes:
        if folder not in layer_of:
            continue
        if to not in layer_of:
            fault(rel, number, target, f' from {to}/, which is in no layer of the map')
            continue
        if layer_of[to] > layer_of[folder]:
            fault(rel, number, target, f': {to}/ ({layers[layer_of[to]][0]}) lies above '
                                       f'{folder}/ ({layers[layer_of[folder]][0]})')

    graph = collections.defaultdict(set)
    counts = collections.Counter()
    for rel, number, folder, to, target in includes:
        graph[folder].add(to)
        counts[(folder, to)] += 1
    loop_of = {}
    for component in strongly_connected(folders | set(graph), graph):
        if len(component) > 1:
            for member in component:
                loop_of[member] = component
    for rel, number, folder, to, target in includes:
        component = loop_of.get(folder)
        if component is not None and to in component:
            fault(rel, number, target, f' in a loop between the folders {", ".join(component)}')

    if show_graph:
        print_graph(folders, counts, loop_of, 'includes', out)
    if list_faults:
        for rel, number, target in faults:
            print(f'{rel}:{number} {target}', file=out)
    if allowed:
        for (rel, number, target), at in sorted(allowed.items(), key=lambda item: item[1]):
            if (rel, number, target) not in seen:
                problems.append(f'{allowed_path}:{at}: {rel}:{number} "{target}" is listed but no longer at fault '
                                f'there: take it off the list')
    for problem in problems:
        print(problem, file=out)
    if problems:
        print(f'{len(problems)} include(s) against the map of layers ({map_path})', file=out)
    return not problems


def main(argv):
    args = [a for a in argv[1:] if a not in ('--graph', '--list')]
    if len(args) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        ok = check(args[0], args[1], show_graph='--graph' in argv, allowed_path=args[2] if len(args) == 3 else None,
                   list_faults='--list' in argv)
    except (OSError, ValueError) as error:
        print(f'check_layers: {error}', file=sys.stderr)
        return 2
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
