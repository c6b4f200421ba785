#!/usr/bin/env python3
"""Checks the calls between the folders of src/ against the map of layers, as
the linker sees them.

Usage: check_symbols.py [--graph] [--list] [--nm NM] OBJECTS SOURCE_ROOT MAP_FILE [ALLOWED_FILE]

The include check (check_layers.py) reads #include lines; it cannot see a
function that a lower folder's header declares, a higher folder defines and
the lower folder calls. This check reads the object files instead. OBJECTS is
a file that lists them, one a line (the build writes the core library's list),
or a directory searched for *.o files. Each object file belongs to the folder
under SOURCE_ROOT of the source file it was compiled from (found from the end
of its path: ".../src/Graphics/Graphics_3D.cpp.o" is Graphics/Graphics_3D.cpp);
an object file whose source is no longer under SOURCE_ROOT is skipped (a
left-over of a moved file).

Every symbol that an object file defines (functions and variables, not the
weak copies of inline functions and templates that many objects carry) is
mapped to its folder. Every symbol that an object file of folder F uses and an
object file of another folder G defines makes an edge F -> G. The check fails,
naming the object file, the symbol (demangled) and the two folders, on
  - an edge to a folder of a higher layer (a call up),
  - an edge that is part of a loop between folders (looked for among the
    edges that do not go up, since an edge up is at fault already and takes
    the loops it closes with it),
  - an object file of a folder the map does not place, and an edge to one.
The allowed file, when given, lists edges that still break the map and are
tolerated until they are mended, one a line: "Folder/File.cpp symbol", the
symbol demangled as reported (text after "#" is a comment). A listed edge is
not reported; an entry that is no longer at fault fails the check, so the list
can only shrink.
With --graph it also prints the folder graph: each edge with its count of
symbols. With --list it prints every edge at fault in the allowed file's form.
Exit status: 0 when clean, 1 on a violation, 2 on bad usage, a bad map or list,
or an object file that cannot be read.
"""
import collections
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import print_graph, read_map, strongly_connected  # noqa: E402

# Symbol kinds (nm) of a definition that only one object file may hold: code,
# data, read-only data, zero-filled data (and their small-data forms), common.
# Weak definitions (W, V) and unique globals (u) are copies that every object
# using an inline function or a template keeps; they say nothing of who owns it.
DEFINED = set('TDBRGSC')


def read_allowed(path):
    """Returns {(source file, symbol): line of the allowed file}."""
    allowed = {}
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            rel, _, symbol = line.partition(' ')
            symbol = symbol.strip()
            if '/' not in rel or not symbol:
                raise ValueError(f'{path}:{number}: expected "Folder/File.cpp symbol"')
            key = (rel, symbol)
            if key in allowed:
                raise ValueError(f'{path}:{number}: {rel} {symbol} is listed twice')
            allowed[key] = number
    return allowed


def object_files(objects):
    if os.path.isdir(objects):
        found = []
        for directory, subdirs, files in os.walk(objects):
            subdirs.sort()
            found.extend(os.path.join(directory, name) for name in sorted(files) if name.endswith('.o'))
        return found
    with open(objects, encoding='utf-8') as f:
        listed = [line.strip() for line in f if line.strip()]
    for path in listed:
        if not os.path.isfile(path):
            raise OSError(f'{path}: no such object file (is the library built?)')
    return listed


def source_of(root, path):
    """The source file under root (relative to it) an object file was built
    from, or None."""
    stem = path[:-2] if path.endswith('.o') else path
    parts = os.path.normpath(os.path.abspath(stem)).split(os.sep)
    # The longest tail that names a file of the tree: with the object
    # directory mirroring src/, that is the source's own path.
    for start in range(1, len(parts) - 1):
        rel = os.path.join(*parts[start:])
        if os.path.isfile(os.path.join(root, rel)):
            return rel
    return None


def read_symbols(nm, paths):
    """Returns {path: (defined set, undefined set)} of mangled names."""
    table = {path: (set(), set()) for path in paths}
    batch = 200
    for at in range(0, len(paths), batch):
        chunk = paths[at:at + batch]
        # -A names the file on every line; -P is the portable form:
        # "file: name type [value size]".
        run = subprocess.run([nm, '-A', '-P', *chunk], capture_output=True, text=True)
        if run.returncode != 0:
            raise OSError(f'{nm} failed: {run.stderr.strip()}')
        for line in run.stdout.splitlines():
            path, sep, rest = line.rpartition(': ')
            if not sep or path not in table:
                continue
            fields = rest.split()
            if len(fields) < 2:
                continue
            name, kind = fields[0], fields[1]
            if kind == 'U':
                table[path][1].add(name)
            elif kind in DEFINED:
                table[path][0].add(name)
    return table


def demangle(names):
    names = sorted(names)
    if not names:
        return {}
    try:
        run = subprocess.run(['c++filt'], input='\n'.join(names) + '\n', capture_output=True, text=True)
        out = run.stdout.splitlines()
    except OSError:
        out = []
    if len(out) != len(names):
        out = names
    return dict(zip(names, out))


def check(objects, root, map_path, show_graph=False, out=sys.stdout, allowed_path=None, list_faults=False,
          nm='nm'):
    layers, layer_of = read_map(map_path)
    allowed = read_allowed(allowed_path) if allowed_path else {}
    problems = []

    sources = {}
    for path in object_files(objects):
        rel = source_of(root, path)
        if rel is None:
            continue
        if os.sep not in rel:
            problems.append(f'{rel}: lies in no folder of the map (outside every folder)')
            continue
        sources[path] = rel
    symbols = read_symbols(nm, sorted(sources))

    owner = {}  # mangled name -> source file that defines it
    for path in sorted(sources):
        for name in symbols[path][0]:
            owner.setdefault(name, sources[path])

    edges = []  # (source file, mangled name, from folder, to folder)
    folders = set()
    unplaced = set()
    for path in sorted(sources):
        rel = sources[path]
        folder = rel.split(os.sep)[0]
        folders.add(folder)
        if folder not in layer_of and folder not in unplaced:
            unplaced.add(folder)
            problems.append(f'{rel}: its folder {folder}/ is in no layer of {map_path}')
        for name in sorted(symbols[path][1]):
            defined_in = owner.get(name)
            if defined_in is None:
                continue
            to = defined_in.split(os.sep)[0]
            if to != folder:
                edges.append((rel, name, folder, to))

    def goes_up(folder, to):
        return folder in layer_of and to in layer_of and layer_of[to] > layer_of[folder]

    # Loops are looked for among the edges that do not go up: an edge up is a
    # fault of its own, and every loop it closes goes with it.
    graph = collections.defaultdict(set)
    counts = collections.Counter()
    for rel, name, folder, to in edges:
        counts[(folder, to)] += 1
        if not goes_up(folder, to):
            graph[folder].add(to)
    loop_of = {}
    for component in strongly_connected(folders | set(graph), graph):
        if len(component) > 1:
            for member in component:
                loop_of[member] = component

    at_fault = []  # (source file, mangled name, why)
    for rel, name, folder, to in edges:
        if folder not in layer_of:
            continue
        if to not in layer_of:
            why = f'defined in {to}/, which is in no layer of the map'
        elif goes_up(folder, to):
            why = (f'defined in {to}/ ({layers[layer_of[to]][0]}), which lies above '
                   f'{folder}/ ({layers[layer_of[folder]][0]})')
        elif folder in loop_of and to in loop_of[folder]:
            why = f'defined in {to}/, in a loop between the folders {", ".join(loop_of[folder])}'
        else:
            continue
        at_fault.append((rel, name, why))

    readable = demangle({name for _, name, _ in at_fault})
    faults = set()
    for rel, name, why in at_fault:
        key = (rel.replace(os.sep, '/'), readable[name])
        faults.add(key)
        if key not in allowed:
            problems.append(f'{rel}.o: uses {readable[name]}, {why}')

    if show_graph:
        print_graph(folders, counts, loop_of, 'symbols', out)
    if list_faults:
        for rel, symbol in sorted(faults):
            print(f'{rel} {symbol}', file=out)
    for (rel, symbol), at in sorted(allowed.items(), key=lambda item: item[1]):
        if (rel, symbol) not in faults:
            problems.append(f'{allowed_path}:{at}: {rel} {symbol} is listed but no longer at fault: '
                            f'take it off the list')
    for problem in problems:
        print(problem, file=out)
    if problems:
        print(f'{len(problems)} symbol use(s) against the map of layers ({map_path})', file=out)
    return not problems


def main(argv):
    args = argv[1:]
    nm = 'nm'
    if '--nm' in args:
        at = args.index('--nm')
        if at + 1 >= len(args):
            print(__doc__, file=sys.stderr)
            return 2
        nm = args[at + 1]
        del args[at:at + 2]
    flags = {a for a in args if a in ('--graph', '--list')}
    args = [a for a in args if a not in flags]
    if len(args) not in (3, 4) or any(a.startswith('--') for a in args):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        ok = check(args[0], args[1], args[2], show_graph='--graph' in flags,
                   allowed_path=args[3] if len(args) == 4 else None, list_faults='--list' in flags, nm=nm)
    except (OSError, ValueError) as error:
        print(f'check_symbols: {error}', file=sys.stderr)
        return 2
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
