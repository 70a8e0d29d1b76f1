#!/usr/bin/env python3
"""scripts/check-includes on small source trees: one that keeps every rule, and one
with a planted include per rule, whose report must name each file, line and rule."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-includes")

# Every folder with a header, so that each include resolves to its layer.
BASE = {
    "platform/core/CString.h": "#pragma once\n",
    "platform/ui/Wnd.h": '#pragma once\n#include "CString.h"\n',
    "platform/ui/Wnd_p.h": '#pragma once\n#include "Wnd.h"\n#include <QWidget>\n',
    "platform/ui/Wnd.cpp": '#include "Wnd_p.h"\n#include <QWindow>\n',
    "geometry/CMesh.h": '#pragma once\n#include "CString.h"\n',
    "app/VelmoraApp.h": '#pragma once\n#include "CMesh.h"\n#include "Wnd.h"\n',
    "ui/dialogs/HeadShapeDlg.h": '#pragma once\n#include "VelmoraApp.h"\n',
    "viewport/SelWnd.h": '#pragma once\n#include "VelmoraApp.h"\n#include <GL/gl.h>\n',
    "tests/platform/WndTests.cpp": '#include "Wnd_p.h"\n#include "SelWnd.h"\n#include <QTest>\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class CheckIncludesTest(unittest.TestCase):
    def test_a_tree_that_keeps_the_rules_passes_silently(self):
        self.assertEqual(run(BASE), (0, []))

    def test_each_planted_violation_is_named_with_its_rule(self):
        planted = dict(BASE)
        planted["geometry/CMesh.cpp"] = ('#include "CMesh.h"\n#include "Wnd.h"\n'
                                         "#include <GL/gl.h>\n")
        planted["viewport/SelWnd.cpp"] = ('#include "SelWnd.h"\n#include "HeadShapeDlg.h"\n'
                                          '#include "Wnd_p.h"\n#include <QWidget>\n')
        planted["bench/Bench.cpp"] = '#include "Wnd_p.h"\n#include <QElapsedTimer>\n'
        status, lines = run(planted)
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            'bench/Bench.cpp:1: includes "Wnd_p.h" (from platform/ui): platform-private '
            "headers are included only from platform/ and tests/",
            'geometry/CMesh.cpp:2: includes "Wnd.h" (from platform/ui): geometry may include '
            "platform/core",
            "geometry/CMesh.cpp:3: includes <GL/gl.h> (from OpenGL): geometry does not include "
            "OpenGL",
            'viewport/SelWnd.cpp:2: includes "HeadShapeDlg.h" (from ui/dialogs): viewport may '
            "include geometry, app, platform/core, platform/ui",
            'viewport/SelWnd.cpp:3: includes "Wnd_p.h" (from platform/ui): platform-private '
            "headers are included only from platform/ and tests/",
            "viewport/SelWnd.cpp:4: includes <QWidget> (from Qt): Qt is included only under "
            "platform/ and in tests, benchmarks, fuzzers and tools that are Qt programs",
        ])


if __name__ == "__main__":
    unittest.main()
