"""What the X tests share: failures, logging, running X tools, waiting, openbox, an X
server of a test's own.

The test scripts beside this file import it (a script's own folder is on Python's path).
"""

import os
import select
import subprocess
import tempfile
import time


class Failure(Exception):
    pass


def log(text):
    print(text, flush=True)


def run(*cmd, check=True):
    """A command's standard output; a non-zero exit is a Failure unless check is off."""
    result = subprocess.run([str(c) for c in cmd], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(str(c) for c in cmd)} failed ({result.returncode}): "
                      f"{result.stderr.strip()}")
    return result.stdout


def output(*cmd):
    """A command's standard output, whatever its exit status."""
    return run(*cmd, check=False)


def wait_for(what, condition, timeout=30.0, interval=0.2):
    """Polls condition until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def xdo(*args):
    run("xdotool", *args)


def start_openbox():
    """openbox on this display, once it manages the screen."""
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for("openbox", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                 output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), timeout=60)
    except Failure:
        stop(wm)
        raise
    return wm


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class XServer:
    """An Xvfb of the caller's own, on a display it takes itself.

    The server is given no display number: with -displayfd it binds the first free one
    and writes it to a pipe once it accepts clients, so two servers started at the same
    moment never share a display (a chooser that checks for a free number and then starts
    the server can lose that race to another). -noreset keeps the server from resetting
    when its last client leaves, which would refuse a client connecting at that moment.
    Its output goes to a log of its own, which log_text() gives for a failure's report.
    """

    def __init__(self, screen="1024x768x24", args=(), xvfb="Xvfb", timeout=30.0):
        fd, self.log_path = tempfile.mkstemp(prefix="velmora-xvfb-", suffix=".log")
        os.close(fd)
        read_end, write_end = os.pipe()
        with open(self.log_path, "w") as log_file:
            self.process = subprocess.Popen(
                [xvfb, "-displayfd", str(write_end), "-screen", "0", screen,
                 "-nolisten", "tcp", "-noreset", *args],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log_file,
                stderr=subprocess.STDOUT)
        os.close(write_end)
        try:
            self.display = ":" + self._read_number(read_end, timeout)
        except Failure:
            self.stop()
            raise
        finally:
            os.close(read_end)

    def _read_number(self, fd, timeout):
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise Failure(f"Xvfb gave no display number within {timeout:.0f} s; its log:\n"
                              + self.log_text())
            chunk = os.read(fd, 64)
            if not chunk:
                self.process.wait()
                raise Failure(f"Xvfb ended with status {self.process.returncode} before it "
                              "took a display; its log:\n" + self.log_text())
            text += chunk
        return text.decode().strip()

    def log_text(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError as error:
            return f"(the server's log {self.log_path} cannot be read: {error})"

    def stop(self):
        if self.process.poll() is None:
            stop(self.process)
        try:
            os.unlink(self.log_path)
        except OSError:
            pass


def print_server_log():
    """Prints the log of the X server this test runs on, when the one who started the
    server named it in VELMORA_XSERVER_LOG (scripts/test and own_display.py do)."""
    path = os.environ.get("VELMORA_XSERVER_LOG")
    if not path:
        return
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError as error:
        log(f"(the X server's log {path} cannot be read: {error})")
        return
    log(f"-- the X server's log ({os.environ.get('DISPLAY', '?')}, {path}):")
    log(text.rstrip() or "(empty)")
    log("-- end of the X server's log")
