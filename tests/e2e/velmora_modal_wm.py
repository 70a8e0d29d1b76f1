#!/usr/bin/env python3
"""A modal dialog under a window manager cannot be minimised away: the real velmora
program under openbox, on an X display of its own.

Openbox gives every dialog an iconify button and iconifies a dialog together with its
owner. The test asks the window manager to iconify the About box (what the button asks:
xdotool windowminimize, a WM_CHANGE_STATE message to the root), then the main window
while the About box runs, and then the Open file dialog; each time both windows must be
viewable again, and the dialog must still work (Escape closes it).

Exit status: 0 passed, 1 failed, 77 skipped (no X display or no openbox).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time


class Failure(Exception):
    pass


def log(text):
    print(text, flush=True)


def output(*cmd):
    return subprocess.run(cmd, capture_output=True, text=True).stdout


def wait_for(what, condition, timeout=30.0):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.2)


def windows(title):
    return [int(i) for i in output("xdotool", "search", "--name", title).split()]


def viewable(wid):
    return "IsViewable" in output("xwininfo", "-id", str(wid))


def xdo(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        log("no X display: skipped")
        return 77
    if not shutil.which("openbox"):
        log("no openbox: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="velmora-modal-")
    profile = os.path.join(work, "profile")
    os.makedirs(profile)
    env = dict(os.environ, VELMORA_PROFILE_DIR=profile, QT_QPA_PLATFORM="xcb",
               LIBGL_ALWAYS_SOFTWARE="1")
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program = None
    try:
        wait_for("openbox", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                 output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
        program = subprocess.Popen([os.path.abspath(args.exe)], env=env, cwd=work,
                                   stdout=open(os.path.join(work, "velmora.log"), "w"),
                                   stderr=subprocess.STDOUT)
        main_window = wait_for("the main window", lambda: [
            w for w in windows(r"^Untitled - Velmora$") if viewable(w)])[0]
        time.sleep(1.0)

        def open_dialog(keys, title):
            xdo("windowactivate", "--sync", main_window)
            for key in keys:
                xdo("key", key)
                time.sleep(0.5)
            return wait_for(f"the window {title}", lambda: [
                w for w in windows(title) if viewable(w)])[0]

        about = (["alt+h", "Return"], r"^About Velmora$")
        cases = [("the About box", about, False), ("the main window", about, True),
                 ("the Open file dialog", (["ctrl+o"], r"^Open$"), False)]
        for target, (keys, title), owner in cases:
            dialog = open_dialog(keys, title)
            time.sleep(0.5)
            log(f"iconify {target} while {title} runs")
            xdo("windowminimize", main_window if owner else dialog)
            time.sleep(1.0)
            wait_for("both windows to be viewable again",
                     lambda: viewable(dialog) and viewable(main_window), timeout=5)
            if program.poll() is not None:
                raise Failure(f"velmora ended with status {program.returncode}")
            xdo("windowactivate", "--sync", dialog)
            xdo("key", "Escape")
            wait_for(f"Escape to close {title}", lambda: not [
                w for w in windows(title) if viewable(w)], timeout=5)
            if not viewable(main_window):
                raise Failure(f"the main window is not viewable after {title} closed")
        log("passed")
        return 0
    except (Failure, subprocess.CalledProcessError) as failure:
        subprocess.run(["import", "-window", "root", os.path.join(
            os.environ.get("VELMORA_SHOT_DIR", tempfile.gettempdir()), "velmora-modal-failure.png")])
        log(f"FAILED: {failure}")
        return 1
    finally:
        if program:
            program.terminate()
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
        wm.terminate()
        wm.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
