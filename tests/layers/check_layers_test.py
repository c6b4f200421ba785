#!/usr/bin/env python3
"""The include check's own test: it passes the clean fixture tree (fixture/)
and fails each kind of violation, added to a copy of that tree, naming the
file and the line of every include at fault."""
import io
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_layers  # noqa: E402

FIXTURE = os.path.join(HERE, 'fixture')


def run_check(root, map_path, allowed=None, list_faults=False):
    out = io.StringIO()
    ok = check_layers.check(root, map_path, out=out, allowed_path=allowed, list_faults=list_faults)
    return ok, out.getvalue()


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='check_layers_')
        self.root = os.path.join(self.dir, 'src')
        shutil.copytree(os.path.join(FIXTURE, 'src'), self.root)
        self.map = os.path.join(FIXTURE, 'layers.txt')

    def tearDown(self):
        shutil.rmtree(self.dir)

    def append(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'a', encoding='utf-8') as f:
            f.write(text)
        with open(path, encoding='utf-8') as f:
            return sum(1 for _ in f)  # the line just written is the last one

    def test_clean_tree_passes(self):
        ok, out = run_check(self.root, self.map)
        self.assertTrue(ok, out)
        self.assertEqual(out, '')

    def test_each_violation_fails_naming_file_and_line(self):
        # (what is wrong, [(file, text appended)], the file:line fragments and
        # words the report must name)
        cases = [
            ('an include up from the bottom layer',
             [('Base/Base_Text.cpp', '#include "App/App_Main.h"\n')],
             ['Base/Base_Text.cpp:{0}', 'App/', 'lies above']),
            ('an include up from a platform subfolder',
             [('Base/Linux/Base_FileM.cpp', '#include "Media/Media_Image.h"\n')],
             ['Base/Linux/Base_FileM.cpp:{0}', 'Media/']),
            ('an include up from the middle layer, indented and spaced',
             [('Media/Media_Image.cpp', '  #  include "App/App_Main.h"\n')],
             ['Media/Media_Image.cpp:{0}', 'lies above']),
            ('a loop between two folders of one layer',
             [('Lang/Lang_Value.h', '#include "Media/Media_Image.h"\n')],
             ['Lang/Lang_Value.h:{0}', 'Media/Media_Image.h:3', 'loop', 'Lang, Media']),
            ('a file in a folder the map does not place',
             [('Extra/Extra.cpp', '#include "Base/Base_Text.h"\n')],
             ['Extra/Extra.cpp', 'in no layer']),
            ('an include of a folder the map does not place',
             [('Extra/Extra.h', '#pragma once\n'),
              ('App/App_Main.cpp', '#include "Extra/Extra.h"\n')],
             ['App/App_Main.cpp:{0}', 'Extra/', 'in no layer']),
        ]
        for what, edits, expected in cases:
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                line = None
                for rel, text in edits:
                    line = self.append(rel, text)
                ok, out = run_check(self.root, self.map)
                self.assertFalse(ok, what)
                for fragment in expected:
                    self.assertIn(fragment.format(line), out, what)

    def test_includes_of_system_headers_and_commented_includes_are_ignored(self):
        self.append('Base/Base_Text.cpp', '#include <vector>\n// #include "App/App_Main.h"\n'
                    '#include "NotAFolder.h"\n')
        ok, out = run_check(self.root, self.map)
        self.assertTrue(ok, out)

    def test_bad_map_is_refused(self):
        bad = os.path.join(self.dir, 'bad.txt')
        with open(bad, 'w', encoding='utf-8') as f:
            f.write('core: Base\ntop: Base App\n')
        with self.assertRaises(ValueError):
            run_check(self.root, bad)
        self.assertEqual(check_layers.main(['check_layers.py', self.root, bad]), 2)

    def write_allowed(self, text):
        path = os.path.join(self.dir, 'allowed.txt')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return path

    def test_allowed_list_tolerates_exactly_the_listed_includes(self):
        up = self.append('Base/Base_Text.cpp', '#include "App/App_Main.h"\n')
        loop = self.append('Lang/Lang_Value.h', '#include "Media/Media_Image.h"\n')
        # --list prints every include at fault in the list's own form: the
        # upward one, and every include of the loops it and the other close.
        ok, out = run_check(self.root, self.map, list_faults=True)
        self.assertFalse(ok)
        listed = [line for line in out.splitlines() if ' ' in line and ':' in line.split(' ')[0]
                  and not line.split(' ')[0].endswith(':')]
        for entry in (f'Base/Base_Text.cpp:{up} App/App_Main.h', f'Lang/Lang_Value.h:{loop} Media/Media_Image.h',
                      'Media/Media_Image.h:3 Lang/Lang_Value.h', 'App/App_Main.cpp:3 Base/Base_Text.h'):
            self.assertIn(entry, listed)
        everything = self.write_allowed('# still to mend\n' + '\n'.join(listed) + '\n')
        ok, out = run_check(self.root, self.map, everything)
        self.assertTrue(ok, out)
        self.assertEqual(out, '')

        # One entry fewer: that include alone is reported.
        rest = [line for line in listed if 'App/App_Main.h' not in line]
        partial = self.write_allowed('\n'.join(rest) + '\n')
        ok, out = run_check(self.root, self.map, partial)
        self.assertFalse(ok)
        self.assertEqual(out.splitlines()[0].split(': includes')[0], f'Base/Base_Text.cpp:{up}')
        self.assertEqual(len(out.splitlines()), 2, out)  # that line and the count

        # An include that moved to another line, or is no longer at fault,
        # fails until its entry is mended or taken off: the list only shrinks.
        cases = [
            ('moved', f'Base/Base_Text.cpp:{up + 1} App/App_Main.h', [f'Base/Base_Text.cpp:{up}: includes',
                                                                    'no longer at fault']),
            ('mended', 'Base/Base_Text.cpp:1 Base/Base_Text.h', [f'allowed.txt:{len(rest) + 1}: Base/Base_Text.cpp:1',
                                                                'take it off the list']),
        ]
        for what, entry, expected in cases:
            with self.subTest(what):
                stale = self.write_allowed('\n'.join(rest + [entry]) + '\n')
                ok, out = run_check(self.root, self.map, stale)
                self.assertFalse(ok, what)
                for fragment in expected:
                    self.assertIn(fragment, out, what)

    def test_bad_allowed_list_is_refused(self):
        for text in ('Base/Base_Text.cpp App/App_Main.h\n', 'Base/Base_Text.cpp:x App/App_Main.h\n',
                     'Base/Base_Text.cpp:3\n', 'A/B.cpp:3 C/D.h\nA/B.cpp:3 C/D.h\n'):
            with self.subTest(text):
                with self.assertRaises(ValueError):
                    run_check(self.root, self.map, self.write_allowed(text))
        self.assertEqual(check_layers.main(['check_layers.py', self.root, self.map,
                                            self.write_allowed('nonsense\n')]), 2)

    def test_graph_lists_each_folder_edge_with_its_count(self):
        out = io.StringIO()
        self.assertTrue(check_layers.check(self.root, self.map, show_graph=True, out=out))
        text = out.getvalue()
        self.assertIn('edge App -> Base: 1', text)
        self.assertIn('edge Media -> Lang: 1', text)
        self.assertIn('0 folders in 0 loop(s)', text)


if __name__ == '__main__':
    unittest.main()
