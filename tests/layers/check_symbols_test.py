#!/usr/bin/env python3
"""The link-level check's own test: the small fixture tree (symbols_fixture/)
is compiled with the C++ compiler ($CXX, else c++) into object files laid out
as the build lays them out; the check passes it, and fails each kind of call
against the map added to a copy of it, naming the object file, the symbol and
the two folders."""
import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_symbols  # noqa: E402

FIXTURE = os.path.join(HERE, 'symbols_fixture')
CXX = os.environ.get('CXX') or 'c++'
NM = os.environ.get('NM') or 'nm'


class CheckSymbolsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='check_symbols_')
        self.root = os.path.join(self.dir, 'src')
        self.objects = os.path.join(self.dir, 'obj')
        shutil.copytree(os.path.join(FIXTURE, 'src'), self.root)
        self.map = os.path.join(FIXTURE, 'layers.txt')
        for directory, _, files in os.walk(self.root):
            for name in files:
                self.compile(os.path.relpath(os.path.join(directory, name), self.root))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def compile(self, rel):
        # The build's layout: <object dir>/src/<Folder>/<File>.cpp.o
        out = os.path.join(self.objects, 'src', rel + '.o')
        os.makedirs(os.path.dirname(out), exist_ok=True)
        subprocess.run([CXX, '-std=c++17', '-c', os.path.join(self.root, rel), '-o', out], check=True)
        return out

    def add(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return self.compile(rel)

    def object_list(self):
        paths = []
        for directory, _, files in os.walk(self.objects):
            paths.extend(os.path.join(directory, name) for name in files)
        listed = os.path.join(self.dir, 'objects.txt')
        with open(listed, 'w', encoding='utf-8') as f:
            f.write(''.join(p + '\n' for p in sorted(paths)))
        return listed

    def run_check(self, allowed=None, list_faults=False, objects=None):
        out = io.StringIO()
        ok = check_symbols.check(objects or self.object_list(), self.root, self.map, out=out,
                                 allowed_path=allowed, list_faults=list_faults, nm=NM)
        return ok, out.getvalue()

    def write_allowed(self, text):
        path = os.path.join(self.dir, 'allowed.txt')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return path

    def test_clean_tree_passes_from_a_list_or_a_directory(self):
        ok, out = self.run_check()
        self.assertTrue(ok, out)
        self.assertEqual(out, '')
        # An object file left over from a source that moved away is no part of
        # the tree: a directory search skips it.
        self.add('Base/Base_Old.cpp', 'int App_Run(int);\nint Base_Old() { return App_Run(2); }\n')
        os.remove(os.path.join(self.root, 'Base', 'Base_Old.cpp'))
        ok, out = self.run_check(objects=self.objects)
        self.assertTrue(ok, out)

    def test_each_call_against_the_map_fails_naming_object_symbol_and_folders(self):
        # (what is wrong, [(file, text)], fragments the report must hold)
        cases = [
            ('a function of a higher layer called from the bottom',
             [('Base/Base_Up.cpp', 'int App_Run(int);\nint Base_Up() { return App_Run(1); }\n')],
             ['Base/Base_Up.cpp.o: uses App_Run(int), defined in App/ (top), which lies above Base/ (core)']),
            ('a variable of a higher layer read from the middle',
             [('Lang/Lang_Frame.cpp', 'extern int g_AppFrame;\nint Lang_Frame() { return g_AppFrame; }\n')],
             ['Lang/Lang_Frame.cpp.o: uses g_AppFrame, defined in App/ (top), which lies above Lang/ (middle)']),
            ('a loop between two folders of one layer',
             [('Lang/Lang_Back.cpp', 'extern int g_MediaImages;\nint Lang_Back() { return g_MediaImages; }\n')],
             ['Lang/Lang_Back.cpp.o: uses g_MediaImages, defined in Media/, in a loop between the folders Lang, Media',
              'Media/Media_Image.cpp.o: uses Lang_Size(char const*), defined in Lang/, in a loop']),
            ('an object file of a folder the map does not place',
             [('Extra/Extra.cpp', 'int Base_Length(const char*);\nint Extra() { return Base_Length("e"); }\n')],
             ['Extra/Extra.cpp: its folder Extra/ is in no layer']),
            ('a call into a folder the map does not place',
             [('Extra/Extra.cpp', 'int Extra_Value() { return 3; }\n'),
              ('App/App_Extra.cpp', 'int Extra_Value();\nint App_Extra() { return Extra_Value(); }\n')],
             ['App/App_Extra.cpp.o: uses Extra_Value(), defined in Extra/, which is in no layer']),
        ]
        for what, files, expected in cases:
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                for rel, text in files:
                    self.add(rel, text)
                ok, out = self.run_check()
                self.assertFalse(ok, what)
                for fragment in expected:
                    self.assertIn(fragment, out, what)

    def test_a_call_up_takes_the_loop_it_closes_with_it(self):
        # Media -> Lang -> Base is downward; Base -> Media closes a loop, but
        # only the call up is at fault, not the calls down it runs through.
        self.add('Base/Base_Up.cpp', 'int Media_ImageSize(const char*);\nint Base_Up() { return Media_ImageSize("u"); }\n')
        ok, out = self.run_check()
        self.assertFalse(ok)
        self.assertEqual(out.splitlines(), [
            'Base/Base_Up.cpp.o: uses Media_ImageSize(char const*), defined in Media/ (middle), which lies above '
            'Base/ (core)',
            f'1 symbol use(s) against the map of layers ({self.map})'])

    def test_allowed_list_tolerates_exactly_the_listed_calls(self):
        self.add('Base/Base_Up.cpp', 'int App_Run(int);\nint Base_Up() { return App_Run(1); }\n')
        self.add('Lang/Lang_Back.cpp', 'extern int g_MediaImages;\nint Lang_Back() { return g_MediaImages; }\n')
        ok, out = self.run_check(list_faults=True)
        self.assertFalse(ok)
        listed = [line for line in out.splitlines() if '.o: ' not in line and 'symbol use(s)' not in line]
        self.assertEqual(listed, ['Base/Base_Up.cpp App_Run(int)', 'Lang/Lang_Back.cpp g_MediaImages',
                                  'Media/Media_Image.cpp Lang_Size(char const*)'])
        ok, out = self.run_check(self.write_allowed('# still to mend\n' + '\n'.join(listed) + '\n'))
        self.assertTrue(ok, out)
        self.assertEqual(out, '')

        # One entry fewer: that call alone is reported.
        ok, out = self.run_check(self.write_allowed('\n'.join(listed[1:]) + '\n'))
        self.assertFalse(ok)
        self.assertEqual(len(out.splitlines()), 2, out)
        self.assertTrue(out.startswith('Base/Base_Up.cpp.o: uses App_Run(int)'), out)

        # A call that is mended, or never was at fault, fails until its entry
        # goes: the list only shrinks.
        os.remove(os.path.join(self.objects, 'src', 'Base', 'Base_Up.cpp.o'))
        os.remove(os.path.join(self.root, 'Base', 'Base_Up.cpp'))
        for entry in ('Base/Base_Up.cpp App_Run(int)', 'App/App_Main.cpp Base_Length(char const*)'):
            with self.subTest(entry):
                stale = self.write_allowed('\n'.join(listed[1:] + [entry]) + '\n')
                ok, out = self.run_check(stale)
                self.assertFalse(ok)
                self.assertIn(f'allowed.txt:3: {entry} is listed but no longer at fault: take it off the list', out)

    def test_bad_input_is_refused(self):
        for text in ('Base_Text.cpp App_Run(int)\n', 'Base/Base_Text.cpp\n',
                     'A/B.cpp f()\nA/B.cpp f()\n'):
            with self.subTest(text):
                with self.assertRaises(ValueError):
                    self.run_check(self.write_allowed(text))
        missing = os.path.join(self.dir, 'missing.txt')
        with open(missing, 'w', encoding='utf-8') as f:
            f.write(os.path.join(self.objects, 'src', 'Base', 'Gone.cpp.o') + '\n')
        for argv in ([missing, self.root, self.map],
                     [self.object_list(), self.root, self.map, self.write_allowed('nonsense\n')],
                     [self.object_list(), self.root]):
            with self.subTest(argv), contextlib.redirect_stderr(io.StringIO()) as err:
                self.assertEqual(check_symbols.main(['check_symbols.py', '--nm', NM] + argv), 2)
                self.assertTrue(err.getvalue())

    def test_graph_counts_the_symbols_of_each_folder_edge(self):
        out = io.StringIO()
        self.assertTrue(check_symbols.check(self.object_list(), self.root, self.map, show_graph=True, out=out,
                                            nm=NM))
        text = out.getvalue()
        for line in ('edge App -> Base: 1', 'edge App -> Media: 1', 'edge Lang -> Base: 1', 'edge Media -> Lang: 1',
                     '0 folders in 0 loop(s)'):
            self.assertIn(line, text)


if __name__ == '__main__':
    unittest.main()
