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
import shutil
import subprocess
import sys
import tempfile
import time

from xsession import Failure, log, output, start_openbox, stop, wait_for, xdo


def windows(title):
    return [int(i) for i in output("xdotool", "search", "--name", title).split()]


def viewable(wid):
    return "IsViewable" in output("xwininfo", "-id", str(wid))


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
    wm = start_openbox()
    program = None
    try:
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
    except Failure as failure:
        subprocess.run(["import", "-window", "root", os.path.join(
            os.environ.get("VELMORA_SHOT_DIR", tempfile.gettempdir()), "velmora-modal-failure.png")])
        log(f"FAILED: {failure}")
        return 1
    finally:
        if program:
            stop(program)
        stop(wm)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
