#!/usr/bin/env python3
"""Hostile files through the real program: as a blend shape, a cluster file and the head.

Every file of the reader's case table (written by velmora-hostile-files), a FIFO, a
directory, a file without read permission and 5 MB of random bytes are given to one
running velmora, as a user gives them, with xdotool: each as the target of New... beside
Blend shapes and as the file of File, Import Clusters... while the sample head is
loaded, then each as the head with Face shape (the Head button), followed by a Shift
sweep over whatever is drawn. The program must answer each within a few seconds (a
FIFO must not stop it), refuse what fails with a message (a message box, or for Face
shape the status bar), keep what it had (the blend shapes, the clusters and the head
come out of File, Export Mixed Head... and Export Clusters... the same before and after
the refusals), report nothing to the sanitizers, and exit with status 0.

A second run has 1 GB of address space more than the first needed at most (the
sanitizer's shadow included) and is given a file of 200 million "v" lines, 400 MB that
need 4.8 GB once read: as the blend shape, the cluster file and the head, each refused
with a message box, and nothing changed.

Run as root, the program runs as user nobody, so that the file without read permission
is one it cannot read; the X server must then let other users in (this test's CTest
command starts its own with -ac). Sanitizer reports of the program go where
ASAN_OPTIONS' log_path says, as for any program a test starts.

Exit status: 0 passed, 1 failed, 77 skipped (no X display).
"""

import argparse
import os
import random
import resource
import re
import shutil
import subprocess
import sys
import tempfile
import time

from xsession import Failure, log, run, wait_for, xdo
from velmora_e2e import WidgetMap, Window, click, status_lines

STEP = 15.0  # seconds any one answer of the program may take, sanitizers included
NOBODY = 65534
SANITIZER_REPORT = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                              r"detected memory leaks")


def wait(what, condition, timeout=STEP):
    return wait_for(what, condition, timeout=timeout, interval=0.02)


def shown(wid):
    """Whether the window is on screen: a closed dialog may keep its X window, unmapped."""
    result = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True)
    return result.returncode == 0 and "IsViewable" in result.stdout


def first_difference(a, b):
    """Where two exports part: the first line that differs, for a failure's message."""
    for i, (x, y) in enumerate(zip(a.splitlines(), b.splitlines())):
        if x != y:
            return f"line {i + 1}: {x[:120]!r} became {y[:120]!r}"
    return f"{len(a.splitlines())} lines became {len(b.splitlines())}"


def same_state(before, after, what):
    for name, x, y in (("mixed head", before[0], after[0]), ("clusters", before[1], after[1])):
        if x != y:
            raise Failure(f"{what} changed the {name}: {first_difference(x, y)}")


def try_focus(wid):
    return subprocess.run(["xdotool", "windowfocus", "--sync", str(wid)], capture_output=True,
                          timeout=STEP).returncode == 0


def focus(wid):
    """Gives the window the focus once it can take it: a window the widget map names may
    not be mapped yet, and on a busy machine that takes a moment."""
    for _ in range(100):
        if try_focus(wid):
            return
        time.sleep(0.05)
    raise Failure(f"window {wid} never took the focus")


def window_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line.rstrip("\n") for line in f if line.startswith("window ")]


class Hostile:
    def __init__(self, args):
        self.exe = os.path.abspath(args.exe)
        self.assets = os.path.abspath(args.assets)
        self.tool = os.path.abspath(args.files_tool)
        self.out = os.path.abspath(args.out)
        self.work = tempfile.mkdtemp(prefix="velmora-hostile-")
        os.chmod(self.work, 0o755)
        self.map = WidgetMap(os.path.join(self.work, "widgets.txt"))
        self.status_log = os.path.join(self.work, "status.txt")
        self.process = None
        self.as_nobody = os.geteuid() == 0
        self.asan_folder = None
        self.program_logs = []

    # ------------------------------------------------------------ the files

    def make_files(self):
        folder = os.path.join(self.work, "files")
        os.makedirs(folder)
        listing = run(self.tool, folder)
        files = []
        for line in listing.splitlines():
            name, what = line.split("\t", 1)
            files.append((os.path.join(folder, name), what))
        fifo = os.path.join(folder, "fifo.obj")
        os.mkfifo(fifo, 0o666)
        files.append((fifo, "a FIFO nobody writes to"))
        directory = os.path.join(folder, "folder.obj")
        os.mkdir(directory)
        files.append((directory, "a directory"))
        secret = os.path.join(folder, "secret.obj")
        with open(secret, "w") as f:
            f.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
        os.chmod(secret, 0)
        files.append((secret, "a file without read permission"))
        noise = os.path.join(folder, "random.obj")
        with open(noise, "wb") as f:
            f.write(random.Random(14).randbytes(5 << 20))
        files.append((noise, "5 MB of random bytes"))
        for path, _ in files:
            if path not in (secret, fifo):
                os.chmod(path, 0o755 if os.path.isdir(path) else 0o644)
        return files

    # ------------------------------------------------------------ the program

    def start(self, extra_env=None, memory_limit=None):
        profile = os.path.join(self.work, "profile")
        os.makedirs(profile, exist_ok=True)
        with open(os.path.join(profile, "velmora.ini"), "w", encoding="utf-8") as f:
            f.write("[System]\nFaceShapeName=%s\n" % os.path.join(self.assets, "head.obj"))
        env = dict(os.environ)
        env.update({
            "VELMORA_PROFILE_DIR": profile,
            "VELMORA_WIDGET_MAP": self.map.path,
            "VELMORA_STATUS_LOG": self.status_log,
            "QT_QPA_PLATFORM": "xcb",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "HOME": self.work,
            "XDG_RUNTIME_DIR": os.path.join(self.work, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
        })
        env.update(extra_env or {})
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        preexec = None
        if self.as_nobody:
            # The reports of a program that is not root go to a folder it may write; they
            # are copied to where the caller looks for them when the program has ended.
            options = env.get("ASAN_OPTIONS", "")
            match = re.search(r"(?:^|:)log_path=([^:]*)", options)
            self.asan_folder = os.path.join(self.work, "sanitizer")
            os.makedirs(self.asan_folder, exist_ok=True)
            if match:
                self.asan_target = match.group(1)
                env["ASAN_OPTIONS"] = options.replace(
                    "log_path=" + self.asan_target, "log_path=" + self.asan_folder + "/asan")
            for name in ("UBSAN_OPTIONS",):
                value = env.get(name, "")
                env[name] = re.sub(r"log_path=[^:]*", "log_path=" + self.asan_folder + "/ubsan",
                                   value)
            for root, dirs, names in os.walk(self.work):
                for entry in dirs + names:
                    path = os.path.join(root, entry)
                    if entry != "secret.obj":
                        os.lchown(path, NOBODY, NOBODY)
            os.chown(self.work, NOBODY, NOBODY)

            def preexec():
                if memory_limit:
                    resource.setrlimit(resource.RLIMIT_AS, (memory_limit, memory_limit))
                os.setgroups([])
                os.setgid(NOBODY)
                os.setuid(NOBODY)
        if memory_limit and not self.as_nobody:
            def preexec():
                resource.setrlimit(resource.RLIMIT_AS, (memory_limit, memory_limit))
        self.program_log_path = os.path.join(
            self.out, f"velmora-hostile{'-' + str(len(self.program_logs)) if self.program_logs else ''}.log")
        self.program_logs.append(self.program_log_path)
        self.program_log = open(self.program_log_path, "w", encoding="utf-8")
        self.process = subprocess.Popen([self.exe], env=env, stdout=self.program_log,
                                        stderr=subprocess.STDOUT, cwd=self.work,
                                        preexec_fn=preexec)
        wait("the main window", lambda: self.alive() and self.map.window(r" - Velmora$"),
             timeout=90)
        self.main = self.settled_main_window()
        self.head = self.main.rect(157)
        log(f"main window at {self.main.origin}{' (as nobody)' if self.as_nobody else ''}")

    def settled_main_window(self):
        """The main window once its place and its controls' have stayed the same for a
        moment: on a busy machine the frame is still being placed when it is first shown."""
        def settled():
            self.alive()
            before = Window(self.map.window(r" - Velmora$"))
            time.sleep(0.3)
            after = Window(self.map.window(r" - Velmora$"))
            same = (before.wid, before.origin, before.controls) == \
                (after.wid, after.origin, after.controls)
            return after if same else None
        return wait("the main window to settle", settled)

    def alive(self):
        if self.process.poll() is not None:
            raise Failure(f"velmora ended with status {self.process.returncode}")
        return True

    # ------------------------------------------------------------ what the user does

    def new_window(self, since, pattern):
        """The first window shown after line since of the widget map whose title matches."""
        for line in window_lines(self.map.path)[since:]:
            _, wid, *title = line.split(" ")
            if re.search(pattern, " ".join(title)) and shown(int(wid, 16)):
                return int(wid, 16)
        return None

    def take_window(self, since, pattern, what, timeout=STEP):
        """The window shown after line since whose title matches, once it has the focus
        (the newest such window: one may be shown and replaced before it settles)."""
        def found():
            self.alive()
            for line in reversed(window_lines(self.map.path)[since:]):
                _, wid, *title = line.split(" ")
                if re.search(pattern, " ".join(title)) and try_focus(int(wid, 16)):
                    return int(wid, 16)
            return None
        return wait(what, found, timeout)

    def answer_box(self, since, what):
        """Waits for the message box that a refusal shows and closes it with Return."""
        wid = self.take_window(since, r"^Velmora$", f"a message for {what}")
        xdo("key", "Return")
        wait("the message box to close", lambda: not shown(wid))

    def head_shape_dialog(self, button, path, name=None):
        """The Head shape dialog of button (the Head button or New... beside Blend shapes),
        with path typed as the file name; OK."""
        since = len(window_lines(self.map.path))
        # On a busy machine a click can be lost; one more is ignored while the dialog is up.
        for attempt in range(3):
            if attempt > 0:
                # The click may have missed a frame that moved since it was first seen.
                self.main = self.settled_main_window()
            click(self.main.centre(button))
            try:
                wid = self.take_window(since, r"^Head shape selection$", "the Head shape dialog",
                                       timeout=STEP if attempt == 2 else 5)
                break
            except Failure:
                if attempt == 2:
                    raise
        dialog = Window(self.map.window(r"^Head shape selection$"))
        if name:
            click(dialog.centre(1010))
            xdo("type", "--delay", 0, name)
        click(dialog.centre(1000))
        xdo("type", "--delay", 0, path)
        click(dialog.centre(1))
        wait("the Head shape dialog to close", lambda: self.alive() and not shown(wid))
        return since

    def file_command(self, key, title, path):
        """File, the item of mnemonic key, path typed into its file dialog and Return.
        A folder is opened by the dialog instead of taken: then Escape closes it."""
        since = len(window_lines(self.map.path))
        wid = None
        # On a busy machine the menu may not be open yet when the mnemonic is typed.
        for attempt in range(3):
            focus(self.main.wid)
            xdo("key", "alt+f")
            time.sleep(0.15 + 0.3 * attempt)
            xdo("key", key)
            try:
                wid = self.take_window(since, f"^{title}$", f"the {title} dialog",
                                       timeout=STEP / 3)
                break
            except Failure:
                if attempt == 2:
                    raise
                xdo("key", "Escape")
        if os.path.isdir(path):
            focus(wid)
            xdo("type", "--delay", 0, path)
            time.sleep(0.3)
            xdo("key", "Return")
            time.sleep(0.3)
            for _ in range(3):
                if not shown(wid):
                    break
                focus(wid)
                xdo("key", "Escape")
                time.sleep(0.2)
        else:
            # The name field's completer may take a Return typed while it pops up: the
            # name is typed again until the dialog takes it.
            for attempt in range(4):
                focus(wid)
                xdo("key", "ctrl+a")
                xdo("type", "--delay", 0, path)
                time.sleep(0.25 + 0.25 * attempt)
                xdo("key", "Return")
                deadline = time.monotonic() + 1.0 + attempt
                while shown(wid) and time.monotonic() < deadline:
                    time.sleep(0.02)
                if not shown(wid):
                    break
        return since, not os.path.isdir(path)

    def sweep(self, steps=12):
        x, y, w, h = self.head
        xdo("keydown", "shift")
        for i in range(steps):
            xdo("mousemove", x + w // 2 - 60 + 10 * i, y + h // 2 - 30 + 5 * i)
        xdo("keyup", "shift")

    def export_state(self, name):
        """The head, the blend shapes and the clusters as the program writes them."""
        mix = os.path.join(self.work, name + ".obj")
        clusters = os.path.join(self.work, name + ".json")
        self.file_command("m", "Export Mixed Head", mix)
        self.file_command("e", "Export Clusters", clusters)
        wait("the exports", lambda: os.path.exists(mix) and os.path.exists(clusters),
                 timeout=STEP)
        with open(mix, "rb") as f:
            head = f.read()
        with open(clusters, "rb") as f:
            return head, f.read()

    def last_status(self, since):
        lines = status_lines(self.status_log)[since:]
        return lines[-1] if lines else None

    # ------------------------------------------------------------ the test

    def prepare(self, tag="before"):
        log("the sample head, a blend shape at half weight and a swept cluster")
        self.head_shape_dialog(1011, os.path.join(self.assets, "jaw_open.obj"), name="Jaw open")
        sx, sy, sw, sh = self.main.rect(1017)
        click((sx + sw // 2, sy + sh // 2))  # a page step: the weight is no longer 0
        click(self.main.centre(1009))
        listview = self.main.rect(1008)
        time.sleep(0.3)
        click((listview[0] + 10, listview[1] + 10))
        time.sleep(0.3)
        self.sweep(30)
        self.before = self.export_state(tag)
        if b"blend shape \"Jaw open\"" not in self.before[0] or b"\"faces\"" not in self.before[1]:
            raise Failure("the exports before the hostile files lack the blend shape or the "
                          "cluster")

    def refusals(self, files):
        for path, what in files:
            log(f"  {os.path.basename(path)}: {what}")
            # A blend shape needs the head's vertices: each file is refused with a message.
            since = self.head_shape_dialog(1011, path, name="hostile")
            self.answer_box(since, f"New blend shape with {what}")
            # Import Clusters: no cluster file; a folder only opens in the dialog.
            since, taken = self.file_command("i", "Import Clusters", path)
            if taken:
                self.answer_box(since, f"Import Clusters with {what}")
        same_state(self.before, self.export_state("after-refusals"), "refusing the files")

    def heads(self, files):
        for path, what in files:
            lines_before = len(status_lines(self.status_log))
            since = self.head_shape_dialog(1002, path)
            text = wait(f"the status bar's answer to Face shape with {what}",
                            lambda: self.alive() and self.last_status(lines_before),
                            timeout=STEP)
            if self.new_window(since, r"^Velmora$"):
                raise Failure(f"Face shape with {what} showed a message box")
            unreadable = what in ("a FIFO nobody writes to", "a directory",
                                  "a file without read permission")
            if unreadable and not text.startswith("No head: " + path):
                raise Failure(f"Face shape with {what}: the status bar says '{text}'")
            log(f"  {os.path.basename(path)}: {text[:100]}")
            self.sweep()
        log("the sample head again: the blend shape and the cluster are still there")
        self.head_shape_dialog(1002, os.path.join(self.assets, "head.obj"))
        head, clusters = self.export_state("after-heads")
        if head != self.before[0]:
            raise Failure("the mixed head of the sample head differs from the first export")
        if clusters.count(b"\"name\"") != self.before[1].count(b"\"name\""):
            raise Failure("the number of clusters changed")

    def exit(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            self.peak = int(re.search(r"VmPeak:\s+(\d+) kB", f.read()).group(1)) * 1024
        focus(self.main.wid)
        xdo("key", "alt+f")
        time.sleep(0.3)
        xdo("key", "x")
        status = wait("velmora to end", lambda: self.process.poll() is not None and
                          (self.process.returncode,), timeout=60)[0]
        if status != 0:
            raise Failure(f"velmora ended with status {status}")

    def big_file(self):
        """A file of 200 million vertices (4.8 GB once read) for a program that may have
        about 1 GB more than it has at the start: each use is refused with a message, and
        the head, the blend shapes and the clusters stay."""
        path = os.path.join(self.work, "files", "big.obj")
        with open(path, "wb") as f:
            line = b"v\n" * (1 << 20)
            for _ in range(200 * 1000 * 1000 // (1 << 20)):
                f.write(line)
        os.chmod(path, 0o644)
        if self.as_nobody:
            os.chown(path, NOBODY, NOBODY)
        env = {}
        if "ASAN_OPTIONS" in os.environ:
            # Under AddressSanitizer an allocation that fails must return null, as malloc
            # does, instead of ending the program.
            env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":allocator_may_return_null=1"
        # The address space the first run needed at most (the sanitizer's shadow counted
        # in), and 1 GB more: room for the program, not for 4.8 GB.
        limit = self.peak + (1 << 30)
        log(f"  address space limited to {limit >> 20} MB")
        self.start(env, memory_limit=limit)
        self.prepare("big-before")
        before = self.before
        since = self.head_shape_dialog(1011, path, name="big")
        self.answer_box(since, "New blend shape with the big file")
        since, _ = self.file_command("i", "Import Clusters", path)
        self.answer_box(since, "Import Clusters with the big file")
        since = self.head_shape_dialog(1002, path)
        self.answer_box(since, "Face shape with the big file")
        same_state(before, self.export_state("big-after"), "the big file")
        self.sweep()
        os.unlink(path)

    def check_sanitizers(self):
        reports = []
        if self.asan_folder:
            for name in sorted(os.listdir(self.asan_folder)):
                path = os.path.join(self.asan_folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    reports.append(f.read())
                if getattr(self, "asan_target", None):
                    shutil.copy(path, self.asan_target + "." + name)
        self.program_log.close()
        for log_path in self.program_logs:
            with open(log_path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if SANITIZER_REPORT.search(text):
                reports.append(text)
        if reports:
            raise Failure("sanitizer reports:\n" + "\n".join(reports))

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if getattr(self, "program_log", None) and not self.program_log.closed:
            self.program_log.close()
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="the velmora executable")
    parser.add_argument("--assets", required=True, help="the folder of the sample head")
    parser.add_argument("--files-tool", required=True, help="velmora-hostile-files")
    parser.add_argument("--out", required=True, help="where the program's output goes")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        log("SKIPPED: no X display (CTest runs it on an X server of its own)")
        return 77
    missing = [tool for tool in ("xdotool", "xwininfo") if not shutil.which(tool)]
    if missing:
        log("FAILED: missing " + ", ".join(missing) + " (Debian packages xdotool, x11-utils)")
        return 1

    test = Hostile(args)
    started = time.monotonic()
    try:
        files = test.make_files()
        test.start()
        test.prepare()
        log(f"{len(files)} files as blend shapes and cluster files")
        test.refusals(files)
        log(f"{len(files)} files as the head")
        test.heads(files)
        test.exit()
        log("a file too big for the memory there is")
        test.big_file()
        test.exit()
        test.check_sanitizers()
    except (Failure, OSError, subprocess.CalledProcessError) as failure:
        log(f"FAILED: {failure}")
        try:
            subprocess.run(["import", "-window", "root",
                            os.path.join(test.out, "velmora-hostile-failure.png")], timeout=30)
        except Exception:
            pass
        return 1
    finally:
        test.stop()
    log(f"PASSED in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
