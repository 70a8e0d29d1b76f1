#!/usr/bin/env python3
"""The X servers the tests and benchmarks start: each takes a free display itself and
does not reset, and a failure prints the server's log.

- Every place that starts an X server (scripts/, the end-to-end tests, the benchmarks'
  CMake files) starts Xvfb with -displayfd and -noreset, and none uses xvfb-run, whose
  -a checks for a free display number and then starts the server on it: another server
  started between the two takes the number, and the test is left without a display.
- Eight servers started at the same moment get eight displays, each answering.
- A server keeps what a client left on it after its last client has gone (a root window
  property): it did not reset, so a client that connects at that moment is not refused.
- own_display.py prints the server's log when the command fails, and not otherwise;
  scripts/lib.sh's velmora_with_xvfb does the same.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import threading

from xsession import Failure, XServer, log


# A command line that runs xvfb-run (an option follows it), outside a comment.
XVFB_RUN = re.compile(r"(^|[;&|(`]|\s)xvfb-run\s+-|\$\{VELMORA_XVFB_RUN\}")
# A shell command that starts Xvfb, and a Python argument list that begins with it.
SHELL_START = re.compile(r"^\s*(exec\s+|\(\s*)?Xvfb\s+[-:$\"]")
PYTHON_START = re.compile(r"\[\s*(xvfb|\"Xvfb\"|'Xvfb')\s*,")


def sources(root):
    """The files that can start an X server: the scripts, and the tests' and the
    benchmarks' scripts and CMake files."""
    for place in ("scripts", "tests", "bench"):
        for folder, _, names in os.walk(os.path.join(root, place)):
            for name in names:
                path = os.path.join(folder, name)
                if (place == "scripts" or name.endswith((".py", ".sh", ".cmake")) or
                        name == "CMakeLists.txt") and \
                        os.path.abspath(path) != os.path.abspath(__file__):
                    yield path


def check_sources(root):
    problems = []
    starts = {}
    for path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            code = line.split("#", 1)[0]
            where = f"{os.path.relpath(path, root)}:{number}: {line.strip()}"
            if XVFB_RUN.search(code):
                problems.append(f"{where}: xvfb-run")
            python = path.endswith(".py")
            if (PYTHON_START if python else SHELL_START).search(code):
                # The command may go on over the next lines.
                statement = " ".join(lines[number - 1:number + 3])
                starts[os.path.relpath(path, root)] = starts.get(os.path.relpath(path, root), 0) + 1
                for option in ("-displayfd", "-noreset"):
                    if option not in statement:
                        problems.append(f"{where}: no {option}")
    for needed in ("scripts/lib.sh", "tests/e2e/xsession.py"):
        if needed not in starts:
            problems.append(f"{needed}: starts no X server (the one place that should)")
    return problems


def check_concurrent_servers(count=8):
    servers = [None] * count
    errors = []

    def start(i):
        try:
            servers[i] = XServer("320x240x24")
        except Exception as error:  # reported below
            errors.append(str(error))

    threads = [threading.Thread(target=start, args=(i,)) for i in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    try:
        if errors:
            raise Failure("a server did not start: " + "; ".join(errors))
        displays = [s.display for s in servers]
        if len(set(displays)) != count:
            raise Failure(f"{count} servers started at once share displays: {displays}")
        for s in servers:
            answer = subprocess.run(["xdpyinfo", "-display", s.display], capture_output=True,
                                    text=True)
            if answer.returncode != 0 or "320x240" not in answer.stdout:
                raise Failure(f"the server on {s.display} does not answer as its own: "
                              f"{answer.stderr.strip()}; its log:\n{s.log_text()}")
        log(f"{count} servers started at once: displays {' '.join(displays)}")
    finally:
        for s in servers:
            if s:
                s.stop()


def check_no_reset():
    server = XServer("320x240x24")
    try:
        env = dict(os.environ, DISPLAY=server.display)
        subprocess.run(["xprop", "-root", "-f", "VELMORA_MARK", "8s", "-set", "VELMORA_MARK",
                        "kept"], env=env, check=True, capture_output=True)
        # That client has gone: the server had no client left.
        for _ in range(20):
            subprocess.run(["xdpyinfo"], env=env, check=True, capture_output=True)
        mark = subprocess.run(["xprop", "-root", "VELMORA_MARK"], env=env, capture_output=True,
                              text=True)
        if '"kept"' not in mark.stdout:
            raise Failure("the server reset when its last client left (the root window's "
                          f"property is gone: {mark.stdout.strip()}); its log:\n"
                          + server.log_text())
        log(f"the server on {server.display} keeps its state when its last client leaves")
    finally:
        server.stop()


def check_log_on_failure(root, here):
    wrapper = [sys.executable, os.path.join(here, "own_display.py"), "--screen", "320x240x24",
               "--"]
    failed = subprocess.run(wrapper + ["sh", "-c", "xdpyinfo >/dev/null && exit 3"],
                            capture_output=True, text=True)
    if failed.returncode != 3 or "the log of its X server" not in failed.stdout:
        raise Failure(f"own_display.py, a command that failed: status {failed.returncode}, "
                      f"output {failed.stdout!r}")
    passed = subprocess.run(wrapper + ["true"], capture_output=True, text=True)
    if passed.returncode != 0 or "log" in passed.stdout:
        raise Failure(f"own_display.py, a command that passed: status {passed.returncode}, "
                      f"output {passed.stdout!r}")
    lib = os.path.join(root, "scripts", "lib.sh")
    script = (f'source "{lib}"; velmora_with_xvfb 320x240x24 sh -c "xdpyinfo >/dev/null; '
              'exit 4"; echo "status $?"')
    shell = subprocess.run(["bash", "-c", script], capture_output=True, text=True)
    if "status 4" not in shell.stdout or "the log of the X server" not in shell.stdout:
        raise Failure(f"velmora_with_xvfb, a command that failed: {shell.stdout!r} "
                      f"{shell.stderr!r}")
    log("a failing command gets its server's log printed, a passing one does not")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the source tree")
    args = parser.parse_args()
    if not shutil.which("Xvfb"):
        log("SKIPPED: no Xvfb")
        return 77
    here = os.path.dirname(os.path.abspath(__file__))
    try:
        problems = check_sources(args.root)
        if problems:
            raise Failure("X servers started without a display of their own:\n  " +
                          "\n  ".join(problems))
        log("every X server started takes a free display itself and does not reset")
        check_concurrent_servers()
        check_no_reset()
        check_log_on_failure(args.root, here)
    except (Failure, OSError, subprocess.CalledProcessError) as failure:
        log(f"FAILED: {failure}")
        return 1
    log("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
