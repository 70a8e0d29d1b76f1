#!/usr/bin/env python3
"""scripts/check-includes on small source trees: one that keeps every rule, one with a
planted include per rule, whose report must name each file, line and rule, and ones whose
CMake links or ARCHITECTURE.md's layout table disagree with the rules."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-includes")

# Every folder with a header, so that each include resolves to its layer.
BASE = {
    "platform/core/String.h": "#pragma once\n",
    "platform/ui/Wnd.h": '#pragma once\n#include "String.h"\n',
    "platform/ui/Wnd_p.h": '#pragma once\n#include "Wnd.h"\n#include <QWidget>\n',
    "platform/ui/Wnd.cpp": '#include "Wnd_p.h"\n#include <QWindow>\n',
    "geometry/CMesh.h": '#pragma once\n#include "String.h"\n',
    "app/VelmoraApp.h": '#pragma once\n#include "CMesh.h"\n#include "Wnd.h"\n',
    "dialogs/HeadShapeDlg.h": '#pragma once\n#include "VelmoraApp.h"\n',
    "viewport/SelWnd.h": '#pragma once\n#include "VelmoraApp.h"\n#include <GL/gl.h>\n',
    "tests/platform/WndTests.cpp": '#include "Wnd_p.h"\n#include "SelWnd.h"\n#include <QTest>\n',
    "platform/core/CMakeLists.txt": "velmora_library(velmora_core PRIVATE_DEPS Qt6::Core)\n",
    "platform/ui/CMakeLists.txt": "velmora_library(velmora_platform_ui\n  DEPS velmora_core OpenGL::GL)\n",
    "geometry/CMakeLists.txt": "velmora_library(velmora_geometry DEPS velmora_core)\n",
    "app/CMakeLists.txt": "velmora_library(velmora_app DEPS velmora_platform_ui velmora_geometry)\n",
    "viewport/CMakeLists.txt": "# the head view\n"
                               "velmora_library(velmora_viewport DEPS velmora_app velmora_geometry)\n",
    "dialogs/CMakeLists.txt": "velmora_library(velmora_dialogs DEPS velmora_viewport\n"
                              "  PRIVATE_DEPS Threads::Threads)\n",
    "tests/CMakeLists.txt": "add_executable(wnd_tests platform/WndTests.cpp)\n"
                            "target_link_libraries(wnd_tests PRIVATE velmora_dialogs GTest::gtest)\n",
}

# The layout table as ARCHITECTURE.md gives it, one row per folder of the rules.
LAYOUT_ROWS = [
    ("`platform/core/`", "the C++ library; Qt Core privately"),
    ("`platform/ui/`", "`platform/core`; Qt privately"),
    ("`resources/`", "`platform`"),
    ("`geometry/`", "`platform/core` only"),
    ("`app/`", "`geometry`, `platform`, `resources`"),
    ("`viewport/`", "`geometry`, `app`, `platform`"),
    ("`dialogs/`", "`geometry`, `app`, `viewport`, `platform`, `resources`"),
    ("`animation/`", "`geometry`, `app`, `platform`, `resources`, `dialogs`"),
    ("`ui/`", "all of the above: `platform`, `resources`, `geometry`, `app`, `viewport`, "
              "`dialogs`, `animation`"),
    ("`program/`", "`platform`, `resources`, `geometry`, `app`, `viewport`, `dialogs`, "
                   "`animation`, `ui`"),
    ("`tools/inspect/`", "`geometry`, `platform/core`"),
    ("`tools/headgen/`", "nothing but the C++ library"),
    ("`assets/`", ""),
    ("`tests/`, `bench/`, `fuzz/`", "anything, Qt included"),
]


def document(rows):
    table = "".join(f"| {folder} | things | {cell} |\n" for folder, cell in rows)
    return ("# Architecture\n\n## Layout\n\n| folder | holds | may include |\n|---|---|---|\n"
            + table + "\n## Testing\n\n| folder | holds | may include |\n|---|---|---|\n"
            "| `geometry/` | a table of another section | `ui` |\n")


BASE["ARCHITECTURE.md"] = document(LAYOUT_ROWS)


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
            'viewport/SelWnd.cpp:2: includes "HeadShapeDlg.h" (from dialogs): viewport may '
            "include geometry, app, platform/core, platform/ui",
            'viewport/SelWnd.cpp:3: includes "Wnd_p.h" (from platform/ui): platform-private '
            "headers are included only from platform/ and tests/",
            "viewport/SelWnd.cpp:4: includes <QWidget> (from Qt): Qt is included only under "
            "platform/ and in tests, benchmarks and fuzzers",
        ])

    def test_links_outside_the_rules_and_missing_links_are_named(self):
        planted = dict(BASE)
        planted["geometry/CMakeLists.txt"] = ("velmora_library(velmora_geometry DEPS velmora_core\n"
                                              "  PRIVATE_DEPS velmora_platform_ui)\n")
        planted["viewport/CMakeLists.txt"] = ("velmora_library(velmora_viewport DEPS velmora_geometry\n"
                                              "  velmora_platform_ui)\n")
        planted["widgets/CMakeLists.txt"] = "velmora_library(velmora_widgets DEPS velmora_core)\n"
        planted["dialogs/CMakeLists.txt"] = "# velmora_library(velmora_dialogs)\n"
        status, lines = run(planted)
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            "geometry/CMakeLists.txt: velmora_geometry links velmora_platform_ui (from "
            "platform/ui): geometry may include platform/core",
            "widgets/CMakeLists.txt: velmora_widgets is in widgets, which has no row in the "
            "layer table",
            "viewport/CMakeLists.txt: viewport may include app, but velmora_viewport does not "
            "link it",
            "dialogs: no CMake target builds this folder",
        ])

    def test_a_layout_table_that_differs_is_named_row_by_row(self):
        rows = [r for r in LAYOUT_ROWS if r[0] != "`tools/headgen/`"]
        rows = [(f, "`geometry`, `app`, `platform`, `resources`" if f == "`dialogs/`" else c)
                for f, c in rows]
        rows.append(("`widgets/`", "`platform`"))
        rows = [(f, "`geometry`" if f.startswith("`tests/`") else c) for f, c in rows]
        planted = dict(BASE)
        planted["ARCHITECTURE.md"] = document(rows)
        status, lines = run(planted)
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            "ARCHITECTURE.md: dialogs/ may include geometry, app, viewport, resources, "
            "platform/core, platform/ui, not geometry, app, platform/core, platform/ui, resources",
            "ARCHITECTURE.md: the layout table has no row for tools/headgen/",
            "ARCHITECTURE.md: tests/ may include anything, not geometry",
            "ARCHITECTURE.md: bench/ may include anything, not geometry",
            "ARCHITECTURE.md: fuzz/ may include anything, not geometry",
            "ARCHITECTURE.md: widgets/ is not a folder of the layer table, but its row says "
            "what it may include",
        ])
        del planted["ARCHITECTURE.md"]
        self.assertEqual(run(planted), (1, ['ARCHITECTURE.md: no "## Layout" table of the folders']))


if __name__ == "__main__":
    unittest.main()
