"""What the X tests share: failures, logging, running X tools, waiting, openbox.

The test scripts beside this file import it (a script's own folder is on Python's path).
"""

import subprocess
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
