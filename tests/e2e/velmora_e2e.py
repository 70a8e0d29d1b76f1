#!/usr/bin/env python3
"""End-to-end test: the real velmora program, driven with X input events.

Starts velmora on the X display this test runs on (scripts/test runs the suite on an
Xvfb of its own), with a profile of its own that names the sample head, and works it as a user
would with xdotool: the lit head on its grey background, Disp to the wireframe and back,
a Ctrl-drag that turns the head and Center that brings it back, the arrow keys that turn
it once a click gave the view the focus (its frame shown) and Home, a blend shape added with
New... and its slider dragged, a target of other faces asked about and declined, a head
with vertex lines deleted read with its problems in the status bar, a cluster made, chosen and filled by a Shift sweep, its faces in its colour on the head, the
clusters written with File, Export Clusters..., the About box opened and closed with
Escape, and File, Exit by the keyboard; then a second run reads the clusters back with
File, Import Clusters... .

What the screen shows is read back with ImageMagick's import and judged by pixels.
Widgets are found through the program's widget map (VELMORA_WIDGET_MAP) and the status
bar's texts through its status log (VELMORA_STATUS_LOG); both hooks are described in
platform/ui/TestHooks.h. Screenshots are saved in the output folder.

Exit status: 0 passed, 1 failed, 77 skipped (no X display).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from xsession import Failure, log, print_server_log, run, wait_for, xdo

GREY = (77, 77, 77)  # the head view's clear colour, 0.3


# ---------------------------------------------------------------- the screen


class Image:
    """A screenshot of the root window, RGB."""

    def __init__(self, data):
        # A binary PPM: "P6", width, height, maximum, each after white space; then pixels.
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise Failure("import did not give an 8-bit PPM")
        self.ppm = data
        self.width = int(fields[1])
        self.height = int(fields[2])
        self.pixels = data[pos + 1:]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def region(self, rect, step=1):
        x, y, w, h = rect
        for yy in range(y, y + h, step):
            for xx in range(x, x + w, step):
                yield self.at(xx, yy)

    def save(self, path):
        subprocess.run(["convert", "ppm:-", path], input=self.ppm, check=True)


def grab():
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                          check=True).stdout
    return Image(data)


def is_skin(p):
    r, g, b = p
    return r > 110 and r > g + 15 and g > b and r - b > 40


def is_white(p):
    return min(p) > 200 and max(p) - min(p) < 30


def is_cluster_tint(p):
    # A new cluster's light yellow over the skin: green nearly as strong as red, where the
    # skin's green is under three quarters of its red, whatever the light.
    r, g, b = p
    return r > 80 and g > 0.81 * r and b < 0.6 * g


def is_grey(p, tolerance=4):
    return all(abs(c - g) <= tolerance for c, g in zip(p, GREY))


def fraction(image, rect, test, step=3):
    pixels = list(image.region(rect, step))
    return sum(1 for p in pixels if test(p)) / max(1, len(pixels))


def difference(a, b, rect, step=2, tolerance=12):
    pixels_a = list(a.region(rect, step))
    pixels_b = list(b.region(rect, step))
    differing = sum(1 for p, q in zip(pixels_a, pixels_b)
                    if max(abs(x - y) for x, y in zip(p, q)) > tolerance)
    return differing / max(1, len(pixels_a))


def inset(rect, margin):
    x, y, w, h = rect
    return (x + margin, y + margin, w - 2 * margin, h - 2 * margin)


# ---------------------------------------------------------------- the program's hooks


class WidgetMap:
    """The blocks the program appends for each top-level window it shows."""

    def __init__(self, path):
        self.path = path

    def windows(self):
        blocks = {}
        if not os.path.exists(self.path):
            return blocks
        current = None
        with open(self.path, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("window "):
                    _, wid, *title = line.split(" ")
                    current = {"wid": int(wid, 16), "title": " ".join(title), "controls": {}}
                elif line == "end" and current is not None:
                    blocks[current["title"]] = current  # the latest block wins
                    current = None
                elif current is not None and line:
                    cid, x, y, w, h, visible = (int(v) for v in line.split())
                    current["controls"][cid] = (x, y, w, h, visible)
        return blocks

    def window(self, title_pattern):
        for title, block in self.windows().items():
            if re.search(title_pattern, title) and window_exists(block["wid"]):
                return block
        return None


def window_exists(wid):
    return subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True).returncode == 0


def window_origin(wid):
    info = run("xwininfo", "-id", str(wid))
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    return x, y


class Window:
    """A top-level window of the program and its controls, in screen pixels."""

    def __init__(self, block):
        self.wid = block["wid"]
        self.title = block["title"]
        self.origin = window_origin(self.wid)
        self.controls = block["controls"]

    def rect(self, cid):
        if cid not in self.controls:
            raise Failure(f"window '{self.title}' has no control {cid}")
        x, y, w, h, _ = self.controls[cid]
        return (self.origin[0] + x, self.origin[1] + y, w, h)

    def centre(self, cid):
        x, y, w, h = self.rect(cid)
        return (x + w // 2, y + h // 2)


def top_level_count():
    return sum(1 for line in run("xwininfo", "-root", "-children").splitlines()
               if re.match(r"\s+0x[0-9a-f]+ ", line))


def status_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f]


# ---------------------------------------------------------------- input


def move(x, y):
    xdo("mousemove", "--sync", x, y)


def click(point, button=1):
    move(*point)
    xdo("click", button)


def drag(start, end, steps=20, modifier=None, button=1):
    move(*start)
    if modifier:
        xdo("keydown", modifier)
    xdo("mousedown", button)
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        xdo("mousemove", x, y)
        time.sleep(0.01)
    xdo("mouseup", button)
    if modifier:
        xdo("keyup", modifier)


def focus(wid):
    xdo("windowfocus", "--sync", wid)


# ---------------------------------------------------------------- the test


class EndToEnd:
    def __init__(self, args):
        self.exe = os.path.abspath(args.exe)
        self.assets = os.path.abspath(args.assets)
        self.out = os.path.abspath(args.out)
        self.shots = os.path.join(self.out, "screenshots")
        self.work = tempfile.mkdtemp(prefix="velmora-e2e-")
        self.map = WidgetMap(os.path.join(self.work, "widgets.txt"))
        self.status_log = os.path.join(self.work, "status.txt")
        self.process = None
        self.count = 0

    def shot(self, name, image=None):
        image = image or grab()
        self.count += 1
        path = os.path.join(self.shots, f"{self.count:02d}-{name}.png")
        image.save(path)
        log(f"  screenshot {path}")
        return image

    def start(self, again=False):
        profile = os.path.join(self.work, "profile")
        if not again:
            shutil.rmtree(self.shots, ignore_errors=True)
            os.makedirs(self.shots)
            os.makedirs(profile)
            with open(os.path.join(profile, "velmora.ini"), "w", encoding="utf-8") as f:
                f.write("[System]\nFaceShapeName=%s\n" % os.path.join(self.assets, "head.obj"))
        if os.path.exists(self.map.path):
            os.remove(self.map.path)
        env = dict(os.environ)
        env.update({
            "VELMORA_PROFILE_DIR": profile,
            "VELMORA_WIDGET_MAP": self.map.path,
            "VELMORA_STATUS_LOG": self.status_log,
            "QT_QPA_PLATFORM": "xcb",
            "LIBGL_ALWAYS_SOFTWARE": "1",
        })
        self.program_log = open(os.path.join(self.out, "velmora.log"), "a" if again else "w",
                                encoding="utf-8")
        self.process = subprocess.Popen([self.exe], env=env, stdout=self.program_log,
                                        stderr=subprocess.STDOUT, cwd=self.work)
        block = wait_for("the main window", lambda: self.alive() and
                         self.map.window(r" - Velmora$"), timeout=90)
        self.main = Window(block)
        log(f"main window '{self.main.title}' at {self.main.origin}")
        self.head = self.main.rect(157)
        # Clear of the overlay box at the top left and of the controls at the right.
        self.view = (self.head[0] + 20, self.head[1] + 40, self.head[2] - 60, self.head[3] - 60)

    def alive(self):
        if self.process.poll() is not None:
            raise Failure(f"velmora ended early with status {self.process.returncode}")
        return True

    def refresh_main(self):
        self.main = Window(self.map.window(r" - Velmora$"))

    def lit_head(self):
        image = grab()
        return image if fraction(image, self.view, is_skin) > 0.05 else None

    def test_lit_head(self):
        log("the head is drawn lit on the grey background")
        image = wait_for("the lit head", self.lit_head, timeout=90)
        corner = (self.head[0] + self.head[2] - 80, self.head[1] + self.head[3] - 40, 40, 20)
        if fraction(image, corner, is_grey, step=1) < 0.95:
            raise Failure(f"background is not 0.3 grey: {image.at(corner[0], corner[1])}")
        skin = fraction(image, self.view, is_skin)
        log(f"  skin {skin:.1%} of the view")
        self.shot("lit-head", image)
        self.reference = image

    def test_disp(self):
        log("Disp turns the head into a white wireframe, and back")
        click(self.main.centre(1003))
        image = wait_for("the wireframe", lambda: (lambda i: i if fraction(
            i, self.view, is_skin) < 0.001 and fraction(i, self.view, is_white) > 0.02 else None)(
            grab()))
        log(f"  white {fraction(image, self.view, is_white):.1%} of the view")
        self.shot("wireframe", image)
        click(self.main.centre(1003))
        image = wait_for("the lit head again", self.lit_head)
        if difference(image, self.reference, self.view) > 0.005:
            raise Failure("the second Disp did not return to the first picture")
        self.shot("lit-again", image)

    def test_turn_and_center(self):
        log("a Ctrl-drag turns the head; Center brings it back")
        x, y, w, h = self.head
        start = (x + w // 2, y + h // 2)
        drag(start, (start[0] + 120, start[1] + 40), modifier="ctrl")
        image = wait_for("a turned head", lambda: (lambda i: i if difference(
            i, self.reference, self.view) > 0.03 else None)(grab()))
        log(f"  {difference(image, self.reference, self.view):.1%} of the view changed")
        self.shot("turned", image)
        click(self.main.centre(1004))
        image = wait_for("the centred head", lambda: (lambda i: i if difference(
            i, self.reference, self.view) < 0.005 else None)(grab()))
        self.shot("centred", image)

    def test_keys(self):
        log("a click gives the head view the focus; the arrows turn the head, Home centres it")
        x, y, w, h = self.head
        click((x + w // 2, y + h // 2))
        for _ in range(6):
            xdo("key", "Right")
        image = wait_for("a head turned by the keys", lambda: (lambda i: i if difference(
            i, self.reference, self.view) > 0.03 else None)(grab()))
        log(f"  {difference(image, self.reference, self.view):.1%} of the view changed")
        frame = (x, y + h // 2, 1, 40)  # the frame's outer line, black
        if fraction(image, frame, lambda p: max(p) < 40, step=1) < 0.9:
            raise Failure(f"no focus frame at the view's left edge: {image.at(x, y + h // 2)}")
        self.shot("turned-by-keys", image)
        xdo("key", "Home")
        image = wait_for("the head centred by Home", lambda: (lambda i: i if difference(
            i, self.reference, self.view) < 0.005 else None)(grab()))
        self.shot("centred-by-home", image)

    def test_blend_shape(self):
        log("New... beside Blend shapes adds a shape; its slider changes the picture")
        before = grab()
        listbox = self.main.rect(1016)
        click(self.main.centre(1011))
        dialog = Window(wait_for("the Head shape dialog",
                                 lambda: self.alive() and self.map.window(r"^Head shape selection$")))
        focus(dialog.wid)
        click(dialog.centre(1010))
        xdo("type", "--delay", 10, "Jaw open")
        click(dialog.centre(1000))
        xdo("type", "--delay", 5, os.path.join(self.assets, "jaw_open.obj"))
        log("  the Picture frame shows the file once it is read")
        bx, by, bw, bh = dialog.rect(1001)  # Browse...: 45 x 14 units at 175, 65; the frame
        frame = (bx, round(by - 50 * bh / 14), round(47 * bw / 45), round(43 * bh / 14))
        wait_for("the picture", lambda: fraction(grab(), frame, is_skin, step=1) > 0.1,
                 timeout=20)
        self.shot("head-shape-dialog")
        click(dialog.centre(1))
        wait_for("the dialog to close", lambda: not window_exists(dialog.wid))
        image = wait_for("the new entry", lambda: (lambda i: i if difference(
            i, before, listbox, step=1, tolerance=40) > 0.002 else None)(grab()))
        self.shot("blend-shape-listed", image)

        reference = wait_for("the head", self.lit_head)
        sx, sy, sw, sh = self.main.rect(1017)
        drag((sx + 5, sy + sh // 2), (sx + sw - 3, sy + sh // 2), steps=30)
        image = wait_for("the deformed head", lambda: (lambda i: i if difference(
            i, reference, self.view) > 0.002 else None)(grab()), timeout=60)
        log(f"  {difference(image, reference, self.view):.2%} of the view changed")
        if fraction(image, self.view, is_skin) < 0.05:
            raise Failure("the deformed head is not drawn lit")
        self.shot("jaw-open", image)

    def test_topology_check(self):
        log("a target whose faces are not the head's is asked about, and No adds nothing;")
        log("a head with vertex lines deleted is read with its problems in the status bar")
        with open(os.path.join(self.assets, "smile.obj"), encoding="utf-8") as f:
            lines = f.read().split("\n")
        faces = [i for i, line in enumerate(lines) if line.startswith("f ")]
        corners = lines[faces[99]].split()[1:]
        lines[faces[99]] = " ".join(["f"] + corners[1:] + corners[:1])
        changed = os.path.join(self.work, "changed.obj")
        with open(changed, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        listbox = self.main.rect(1016)
        before = grab()
        click(self.main.centre(1011))
        dialog = Window(wait_for("the Head shape dialog",
                                 lambda: self.alive() and self.map.window(r"^Head shape selection$")))
        focus(dialog.wid)
        click(dialog.centre(1010))
        xdo("type", "--delay", 10, "Wrong")
        click(dialog.centre(1000))
        xdo("type", "--delay", 5, changed)
        click(dialog.centre(1))

        def box():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velmora$"],
                                   capture_output=True, text=True).stdout.split()
            return found[0] if found else None

        wid = wait_for("the topology box", lambda: self.alive() and box())
        time.sleep(0.5)
        self.shot("topology-box")
        focus(int(wid))
        xdo("key", "Return")  # No is the default button
        wait_for("the box to close", lambda: not window_exists(int(wid)))
        time.sleep(0.5)
        if difference(grab(), before, listbox, step=1, tolerance=40) > 0.002:
            raise Failure("No added an entry to the blend-shape list")

        with open(os.path.join(self.assets, "head.obj"), encoding="utf-8") as f:
            lines = f.read().split("\n")
        first = [i for i, line in enumerate(lines) if line.startswith("v ")][1000]
        del lines[first:first + 100]
        holed = os.path.join(self.work, "head-100.obj")
        with open(holed, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        for path, wanted in ((holed, '"head-100.obj": '), (os.path.join(self.assets, "head.obj"),
                                                         "Ready")):
            lines_before = len(status_lines(self.status_log))
            click(self.main.centre(1002))
            dialog = Window(wait_for("the Head shape dialog", lambda: self.alive() and
                                     self.map.window(r"^Head shape selection$")))
            focus(dialog.wid)
            click(dialog.centre(1000))
            xdo("type", "--delay", 5, path)
            click(dialog.centre(1))
            said = wait_for(f"the status bar to begin with {wanted}", lambda: next(
                (line for line in status_lines(self.status_log)[lines_before:]
                 if line.startswith(wanted)), None), timeout=30)
            log(f"  status bar: {said}")
            if path == holed:
                if " problems while reading; the first, on line " not in said:
                    raise Failure(f"the status bar does not count the problems: {said}")
                self.shot("head-with-problems")
        wait_for("the head", self.lit_head)

    def test_cluster(self):
        log("New... beside Clusters, a click on the item and a Shift sweep grow the cluster")
        listview = self.main.rect(1008)
        before = grab()
        click(self.main.centre(1009))
        wait_for("the new item", lambda: (lambda i: i if difference(
            i, before, listview, step=1, tolerance=40) > 0.002 else None)(grab()))
        click((listview[0] + 10, listview[1] + 10))
        time.sleep(0.3)
        status = self.main.rect(59393)
        before = grab()
        lines_before = len(status_lines(self.status_log))
        x, y, w, h = self.head
        xdo("keydown", "shift")
        for i in range(60):
            xdo("mousemove", x + w // 2 - 90 + 3 * i, y + h // 2 - 20 + i)
            time.sleep(0.01)
        xdo("keyup", "shift")

        def grown():
            counts = []
            for line in status_lines(self.status_log)[lines_before:]:
                m = re.fullmatch(r"Cluster <New>: (\d+) faces?", line)
                if m:
                    counts.append(int(m.group(1)))
            return counts if counts and max(counts) >= 5 else None

        counts = wait_for("the status bar to count the cluster's faces", grown)
        if counts != sorted(counts) or counts[0] != 1:
            raise Failure(f"the face counts do not grow one by one from 1: {counts}")
        log(f"  status bar: Cluster <New>: {counts[-1]} faces")
        self.cluster_faces = counts[-1]
        image = grab()
        if difference(image, before, status, step=1, tolerance=40) < 0.002:
            raise Failure("the status bar's pixels did not change")
        self.shot("cluster-picked", image)
        self.readme_image = image
        self.sweep = (x + w // 2 - 110, y + h // 2 - 40, 220, 100)

    def test_cluster_colors(self):
        log("the swept faces show the cluster's colour on the head")
        before = fraction(self.reference, self.sweep, is_cluster_tint, step=1)
        image = wait_for("the cluster's colour along the sweep", lambda: (lambda i: i if fraction(
            i, self.sweep, is_cluster_tint, step=1) > 0.01 else None)(grab()))
        after = fraction(image, self.sweep, is_cluster_tint, step=1)
        if before > 0.001:
            raise Failure(f"the head showed the colour before the sweep: {before:.2%}")
        log(f"  the cluster's colour on {after:.1%} of the swept area (before: {before:.2%})")

    def file_command(self, key, title, path):
        """File, then the item of mnemonic key; the path typed into its file dialog."""
        focus(self.main.wid)
        windows_before = top_level_count()
        xdo("key", "alt+f")
        wait_for("the File menu", lambda: self.alive() and top_level_count() > windows_before)
        xdo("key", key)

        def dialog():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                   capture_output=True, text=True).stdout.split()
            return found[0] if found else None

        wid = wait_for(f"the {title} dialog", lambda: self.alive() and dialog())
        time.sleep(0.5)
        self.shot(title.lower().replace(" ", "-"))
        # The file name field has the focus.
        xdo("type", "--delay", 5, path)
        xdo("key", "Return")
        wait_for(f"the {title} dialog to close", lambda: not window_exists(int(wid)))

    def test_export_clusters(self):
        log("File, Export Clusters... writes the cluster to the file typed")
        self.clusters_file = os.path.join(self.work, "clusters.json")
        lines_before = len(status_lines(self.status_log))
        # Typed without its extension: the dialog adds .json.
        self.file_command("e", "Export Clusters", self.clusters_file[:-len(".json")])
        wait_for("the cluster file", lambda: os.path.exists(self.clusters_file))
        with open(self.clusters_file, encoding="utf-8") as f:
            written = json.load(f)
        clusters = written["clusters"]
        if written["format"] != "velmora-clusters" or len(clusters) != 1:
            raise Failure(f"the file does not hold one cluster: {written}")
        if clusters[0]["name"] != "<New>" or len(clusters[0]["faces"]) != self.cluster_faces:
            raise Failure(f"the file's cluster is not the one swept: {clusters[0]['name']}, "
                          f"{len(clusters[0]['faces'])} faces, not {self.cluster_faces}")
        wait_for("the status bar to say so", lambda: f"Exported 1 cluster to {self.clusters_file}"
                 in status_lines(self.status_log)[lines_before:], timeout=5)
        log(f"  {self.clusters_file}: 1 cluster, {self.cluster_faces} faces")

    def test_import_clusters(self):
        log("a second run: File, Import Clusters... reads the cluster back")
        with open(self.clusters_file, "rb") as f:
            exported = f.read()
        self.start(again=True)
        wait_for("the lit head", self.lit_head, timeout=90)
        listview = self.main.rect(1008)
        before = grab()
        lines_before = len(status_lines(self.status_log))
        self.file_command("i", "Import Clusters", self.clusters_file)
        wanted = (f"Imported 1 cluster ({self.cluster_faces} "
                  f"{'face' if self.cluster_faces == 1 else 'faces'}) from {self.clusters_file}")
        wait_for("the status bar to count the import", lambda: wanted in
                 status_lines(self.status_log)[lines_before:], timeout=10)
        image = wait_for("the imported item", lambda: (lambda i: i if difference(
            i, before, listview, step=1, tolerance=40) > 0.002 else None)(grab()))
        self.shot("clusters-imported", image)
        with open(self.clusters_file, "rb") as f:
            if f.read() != exported:
                raise Failure("importing changed the file")
        log(f"  status bar: {wanted}")

    def test_blend_shape_set(self):
        log("Blend Shapes, Add Blend Shapes... adds a set in the natural order of its names and")
        log("says in one summary what it refused; the Blend Shape Weights window moves a slot")
        log("past the form's three sliders")
        folder = os.path.join(self.work, "set")
        os.makedirs(folder)
        # s10 lands in slot 3, the one the window drives below: a second jaw open, whose move
        # is large enough to see however little of the head the window leaves uncovered.
        for name, source in (("s10", "jaw_open"), ("s2", "brow_raise"), ("s1", "smile")):
            shutil.copy(os.path.join(self.assets, source + ".obj"),
                        os.path.join(folder, name + ".obj"))
        with open(os.path.join(folder, "noise.obj"), "wb") as f:
            f.write(bytes((i * 2654435761 >> 13) & 0xFF for i in range(3000)))
        listbox = self.main.rect(1016)
        before = grab()
        focus(self.main.wid)
        windows_before = top_level_count()
        xdo("key", "alt+s")
        wait_for("the Blend Shapes menu", lambda: self.alive() and top_level_count() > windows_before)
        xdo("key", "a")

        def named(title):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                   capture_output=True, text=True).stdout.split()
            return found[0] if found else None

        wid = wait_for("the file dialog", lambda: self.alive() and named("Add Blend Shapes"))
        time.sleep(0.5)
        xdo("type", "--delay", 5, folder + "/")
        xdo("key", "Return")
        # The dialog empties its name field once it has gone into the folder, which takes
        # longer on a busy machine: names typed before that are lost, so they are typed
        # again (over whatever the field holds) until the dialog closes. Whole paths, so
        # that they name the same files whether or not the dialog is in the folder yet.
        names = ("s10.obj", "s2.obj", "noise.obj", "s1.obj")
        for attempt in range(6):
            time.sleep(0.5 + attempt)
            if not window_exists(int(wid)):
                break
            focus(int(wid))
            xdo("key", "ctrl+a")
            xdo("type", "--delay", 5, " ".join(f'"{os.path.join(folder, n)}"' for n in names))
            xdo("key", "Return")
            try:
                wait_for("the file dialog to close", lambda: not window_exists(int(wid)),
                         timeout=5 + 5 * attempt)
                break
            except Failure:
                if attempt == 5 or not self.alive():
                    raise
                log(f"  the file dialog is still open; the names are typed again")

        def summary():
            block = self.map.window(r"^Add Blend Shapes$")
            return block if block and 1100 not in block["controls"] else None

        box = wait_for("the summary", lambda: self.alive() and summary(), timeout=60)
        time.sleep(0.3)
        self.shot("blend-shape-set-summary")
        focus(box["wid"])
        xdo("key", "Return")
        wait_for("the summary to close", lambda: not window_exists(box["wid"]))
        wait_for("the three new entries", lambda: difference(
            grab(), before, listbox, step=1, tolerance=40) > 0.002)

        focus(self.main.wid)
        windows_before = top_level_count()
        xdo("key", "alt+s")
        wait_for("the Blend Shapes menu", lambda: self.alive() and top_level_count() > windows_before)
        xdo("key", "w")
        weights = Window(wait_for("the Blend Shape Weights window",
                                  lambda: self.alive() and self.map.window(r"^Blend Shape Weights$")))
        time.sleep(0.5)
        self.shot("blend-shape-weights")
        # Rows in slot order: Jaw open (0), then s1, s2, s10 (1 to 3); the controls of the
        # last row, slot 3, are the ones the map keeps under the rows' shared ids.
        reference = wait_for("the head", self.lit_head)
        # Only the part of the head view that the window leaves uncovered (on a small screen
        # it stands over the view's right side), so that its own slider is not taken for the
        # head's change.
        vx, vy, vw, vh = self.view
        uncovered = (vx, vy, max(0, min(vw, weights.origin[0] - 10 - vx)), vh)
        if uncovered[2] < vw // 3:
            raise Failure(f"the weights window covers most of the head view: {weights.origin}")
        sx, sy, sw, sh = weights.rect(1122)
        drag((sx + 5, sy + sh // 2), (sx + sw - 3, sy + sh // 2), steps=30)
        image = wait_for("the head moved by slot 3", lambda: (lambda i: i if difference(
            i, reference, uncovered) > 0.002 else None)(grab()), timeout=60)
        log(f"  {difference(image, reference, uncovered):.2%} of the uncovered view changed")
        self.shot("blend-shape-slot-3", image)
        focus(weights.wid)
        xdo("key", "Escape")
        wait_for("the window to hide", lambda: not subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Blend Shape Weights$"],
            capture_output=True, text=True).stdout.split())

    def test_about(self):
        log("the About box shows its text and closes with Escape")
        click(self.main.centre(57664))
        about = Window(wait_for("the About box",
                                lambda: self.alive() and self.map.window(r"^About Velmora$")))
        for cid in (1, 1005, 1006, 1007, 1008):
            if cid not in about.controls or not about.controls[cid][4]:
                raise Failure(f"the About box does not show control {cid}")
        image = grab()
        info = run("xwininfo", "-id", str(about.wid))
        w = int(re.search(r"Width:\s+(\d+)", info).group(1))
        h = int(re.search(r"Height:\s+(\d+)", info).group(1))
        text = (about.origin[0] + w // 6, about.origin[1], w // 2, h // 4)
        dark = fraction(image, text, lambda p: max(p) < 90, step=1)
        if dark < 0.01:
            raise Failure("the About box shows no text")
        self.shot("about", image)
        focus(about.wid)
        xdo("key", "Escape")
        wait_for("the About box to close", lambda: not window_exists(about.wid))

    def test_exit(self):
        log("File, Exit by the keyboard ends the program with status 0")
        focus(self.main.wid)
        windows_before = top_level_count()
        xdo("key", "alt+f")
        # The File menu is a top-level window of its own, made when it first opens.
        wait_for("the File menu", lambda: self.alive() and top_level_count() > windows_before)
        self.shot("file-menu")
        log("  the prompt of the File menu's Open... item reaches the status log")
        lines_before = len(status_lines(self.status_log))
        # Two steps down pass Open... whether or not the first item was highlighted.
        for _ in range(2):
            xdo("key", "Down")
            time.sleep(0.5)
        wait_for("the prompt of Open... in the status log", lambda: "Open an existing document"
                 in status_lines(self.status_log)[lines_before:], timeout=5)
        self.shot("file-open-prompt")
        xdo("key", "x")
        status = wait_for("velmora to end", lambda: self.process.poll() is not None and
                          (self.process.returncode,), timeout=60)[0]
        if status != 0:
            raise Failure(f"velmora ended with status {status}")

    def save_readme_image(self, path):
        x, y = self.main.origin
        info = run("xwininfo", "-id", str(self.main.wid))
        w = int(re.search(r"Width:\s+(\d+)", info).group(1))
        h = int(re.search(r"Height:\s+(\d+)", info).group(1))
        subprocess.run(["convert", "ppm:-", "-crop", f"{w}x{h}+{x}+{y}", "+repage", path], input=self.readme_image.ppm, check=True)
        log(f"  main window picture {path}")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if getattr(self, "program_log", None):
            self.program_log.close()
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="the velmora executable")
    parser.add_argument("--assets", required=True, help="the folder of the sample head")
    parser.add_argument("--out", required=True, help="where screenshots and logs go")
    parser.add_argument("--readme-image", help="also save the main window's picture here")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        log("SKIPPED: no X display (run it on an X server, as scripts/test does)")
        return 77
    missing = [tool for tool, package in (("xdotool", "xdotool"), ("import", "imagemagick"),
                                          ("convert", "imagemagick"), ("xwininfo", "x11-utils"))
               if not shutil.which(tool)]
    if missing:
        log("FAILED: missing " + ", ".join(missing) +
            " (Debian packages xdotool, imagemagick, x11-utils)")
        return 1

    test = EndToEnd(args)
    try:
        test.start()
        test.test_lit_head()
        test.test_disp()
        test.test_turn_and_center()
        test.test_keys()
        test.test_blend_shape()
        test.test_topology_check()
        test.test_cluster()
        test.test_cluster_colors()
        if args.readme_image:
            test.save_readme_image(args.readme_image)
        test.test_export_clusters()
        test.test_blend_shape_set()
        test.test_about()
        test.test_exit()
        test.test_import_clusters()
        test.test_exit()
    except (Failure, OSError, subprocess.CalledProcessError) as failure:
        log(f"FAILED: {failure}")
        print_server_log()
        try:
            test.shot("failure")
        except Exception:  # the screen may be gone with the program
            pass
        return 1
    finally:
        test.stop()
    log("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
