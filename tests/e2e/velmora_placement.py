#!/usr/bin/env python3
"""Where the main window opens: the real velmora program on an X display of its own.

Runs on an X server of its own (CTest starts it so, through own_display.py), twice on the same screen: once with no window
manager, once with openbox managing the windows. In both, the whole main window, its
frame included, lies inside the screen; under openbox its title bar is on the screen
(the program gives no position, so the window manager places the frame), and a second
velmora does not open exactly on top of the first.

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

from xsession import Failure, log, output, run, start_openbox, stop, wait_for


def screen_size():
    m = re.search(r"dimensions:\s+(\d+)x(\d+)", output("xdpyinfo"))
    return int(m.group(1)), int(m.group(2))


def main_windows():
    ids = output("xdotool", "search", "--onlyvisible", "--name", r"^Untitled - Velmora$").split()
    return sorted(int(i) for i in ids)


def frame_of(wid):
    """The window's frame on the screen: left, top, width, height."""
    info = output("xwininfo", "-id", str(wid))
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    w = int(re.search(r"Width:\s+(\d+)", info).group(1))
    h = int(re.search(r"Height:\s+(\d+)", info).group(1))
    m = re.search(r"=\s*(\d+), (\d+), (\d+), (\d+)", output("xprop", "-id", str(wid),
                                                           "_NET_FRAME_EXTENTS"))
    left, right, top, bottom = (int(v) for v in m.groups()) if m else (0, 0, 0, 0)
    return x - left, y - top, w + left + right, h + top + bottom, top


def settled_frame(wid):
    """The window's frame once it stops moving (or after ten seconds)."""
    last = None
    for _ in range(50):
        time.sleep(0.2)
        frame = frame_of(wid)
        if frame == last:
            break
        last = frame
    return frame


class Session:
    def __init__(self, exe, assets, work, scale=None):
        self.exe = exe
        self.work = work
        profile = os.path.join(work, "profile")
        os.makedirs(profile, exist_ok=True)
        with open(os.path.join(profile, "velmora.ini"), "w", encoding="utf-8") as f:
            f.write("[System]\nFaceShapeName=%s\n" % os.path.join(assets, "head.obj"))
        self.env = dict(os.environ, VELMORA_PROFILE_DIR=profile, QT_QPA_PLATFORM="xcb",
                        LIBGL_ALWAYS_SOFTWARE="1")
        if scale:
            self.env["QT_SCALE_FACTOR"] = "%g" % scale
        self.processes = []

    def start(self):
        before = set(main_windows())
        log_file = open(os.path.join(self.work, f"velmora{len(self.processes)}.log"), "w")
        self.processes.append(subprocess.Popen([self.exe], env=self.env, stdout=log_file,
                                               stderr=subprocess.STDOUT, cwd=self.work))
        new = wait_for("a new main window", lambda: sorted(set(main_windows()) - before),
                       timeout=60)
        # Placed, mapped and decorated.
        return settled_frame(new[0])

    def stop(self):
        for p in self.processes:
            p.terminate()
        for p in self.processes:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        self.processes = []


def visible_windows(name):
    return sorted(int(i) for i in output("xdotool", "search", "--onlyvisible", "--name",
                                         name).split())


def file_dialog_frame(main_window):
    """Opens File, Import Clusters... by the keyboard and gives its dialog's frame."""
    run("xdotool", "windowactivate", "--sync", str(main_window))
    run("xdotool", "key", "--window", str(main_window), "alt+f")
    time.sleep(0.5)
    run("xdotool", "key", "i")
    dialog = wait_for("the Import Clusters dialog",
                      lambda: visible_windows(r"^Import Clusters$"), timeout=30)[0]
    frame = settled_frame(dialog)
    run("xdotool", "key", "Escape")
    return frame


def check_inside(name, frame, screen):
    x, y, w, h, _ = frame
    log(f"{name}: frame at ({x}, {y}), {w} x {h} on a {screen[0]} x {screen[1]} screen")
    if x < 0 or y < 0 or x + w > screen[0] or y + h > screen[1]:
        raise Failure(f"{name}: the frame ({x}, {y}, {w} x {h}) is not inside the screen")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--assets", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        log("no X display: skipped")
        return 77
    if not shutil.which("openbox"):
        log("no openbox: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="velmora-placement-")
    screen = screen_size()
    try:
        session = Session(args.exe, args.assets, work)
        try:
            check_inside("no window manager", session.start(), screen)
        finally:
            session.stop()

        wm = start_openbox()
        try:
            first = session.start()
            check_inside("under openbox", first, screen)
            if first[4] <= 0:
                raise Failure("under openbox the main window has no title bar")
            second = session.start()
            check_inside("a second one under openbox", second, screen)
            if second[:2] == first[:2]:
                raise Failure(f"the second main window opened on top of the first, at "
                              f"({first[0]}, {first[1]})")
        finally:
            session.stop()

        scale = min(screen[0] / 512, screen[1] / 384)
        scaled = Session(args.exe, args.assets, work, scale)
        try:
            scaled.start()
            main_window = main_windows()[0]
            check_inside(f"a file dialog at scale {scale:g}", file_dialog_frame(main_window),
                         screen)
        finally:
            scaled.stop()
            stop(wm)
        log("passed")
        return 0
    except Failure as failure:
        log(f"FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
