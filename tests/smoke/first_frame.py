#!/usr/bin/env python3
"""The game's first frames on a real X server with a window manager: the first
frame that reaches the screen already shows the displays out1, out2 and in1
as they stay once the window has settled, with no black or empty display
in between.

    first_frame.py PROGRAM [ROUNDS]

A first run, told where the displays lie (RZ47_BENCH), takes their settled
pixels. Each later run reads the rectangle around them from the X server in
a tight loop from exec on; the first reading that differs from the screen
before the start is the window's first frame, and every display in it must
match its settled pixels.
"""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

SCREEN = (1280, 1024)
DISPLAYS = ("out1", "out2", "in1")

if not os.environ.get("RZ47_FIRST_FRAME_INNER"):
    for tool in ("xvfb-run", "openbox"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed: run scripts/deps --tests")
    env = dict(os.environ, RZ47_FIRST_FRAME_INNER="1")
    sys.exit(subprocess.call(["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN[0]}x{SCREEN[1]}x24",
                              sys.executable, __file__] + sys.argv[1:], env=env))

PROGRAM = sys.argv[1]
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 3

X = ctypes.CDLL("libX11.so.6")
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XGetImage.restype = ctypes.c_void_p
X.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
X.XDestroyImage.argtypes = [ctypes.c_void_p]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


DPY = X.XOpenDisplay(None)
if not DPY:
    sys.exit("cannot open the display")
ROOT = X.XDefaultRootWindow(DPY)


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


class Picture:
    """A rectangle of the screen as the X server holds it now, 4 bytes a pixel."""

    def __init__(self, box):
        self.box = box
        x, y, w, h = box
        image = X.XGetImage(DPY, ROOT, x, y, w, h, 0xFFFFFFFF, 2)
        if not image:
            fail("the X server gave no picture of the screen")
        info = ctypes.cast(image, ctypes.POINTER(XImage)).contents
        self.stride = info.bytes_per_line
        self.data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
        X.XDestroyImage(image)

    def part(self, rect):
        """The rows of `rect`, a rectangle of the screen inside this one."""
        x, y, w, h = rect
        left, top = x - self.box[0], y - self.box[1]
        return b"".join(self.data[(top + r) * self.stride + 4 * left:(top + r) * self.stride + 4 * (left + w)]
                        for r in range(h))


def describe(pixels):
    """What a display shows, in words: its share of black, its colours."""
    colours = {}
    for i in range(0, len(pixels), 4):
        key = pixels[i:i + 3]
        colours[key] = colours.get(key, 0) + 1
    total = max(1, len(pixels) // 4)
    black = colours.get(b"\0\0\0", 0) * 100 // total
    common = sorted(colours.items(), key=lambda kv: -kv[1])[:3]
    return f"{black}% black, {len(colours)} colours, mostly " + ", ".join(
        f"#{c[2]:02x}{c[1]:02x}{c[0]:02x} ({n * 100 // total}%)" for c, n in common)


openbox = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1)
env = dict(os.environ, RZ47_BENCH="1", PULSE_SERVER="unix:/nonexistent/rz47-no-sound")


def start():
    return subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def stop(game):
    game.send_signal(signal.SIGTERM)
    try:
        game.wait(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()


try:
    # Where the displays lie once the window has settled, and what they show.
    game = start()
    places = {}

    def read():
        for line in game.stderr:
            m = re.match(r"at (\S+) (-?\d+) (-?\d+) (\d+) (\d+)", line)
            if m:
                places[m.group(1)] = tuple(int(v) for v in m.groups()[1:])

    threading.Thread(target=read, daemon=True).start()
    limit = time.monotonic() + 20
    while not all(name in places for name in DISPLAYS) and time.monotonic() < limit:
        time.sleep(0.1)
    if not all(name in places for name in DISPLAYS):
        fail(f"the game told no place of {DISPLAYS}: {sorted(places)}")
    time.sleep(2)
    if game.poll() is not None:
        fail("the game ended by itself")
    rects = {name: places[name] for name in DISPLAYS}
    left = min(r[0] for r in rects.values())
    top = min(r[1] for r in rects.values())
    right = max(r[0] + r[2] for r in rects.values())
    bottom = max(r[1] + r[3] for r in rects.values())
    box = (left, top, right - left, bottom - top)
    settled_picture = Picture(box)
    settled = {name: settled_picture.part(rect) for name, rect in rects.items()}
    stop(game)
    time.sleep(1)

    for round_ in range(1, ROUNDS + 1):
        before = Picture(box).data
        game = start()
        first = None
        limit = time.monotonic() + 20
        while time.monotonic() < limit:
            now = Picture(box)
            if now.data != before:
                first = now
                break
        if first is None:
            stop(game)
            fail(f"round {round_}: the window never showed")
        wrong = [f"{name}: {describe(first.part(rect))}, settled {describe(settled[name])}"
                 for name, rect in rects.items() if first.part(rect) != settled[name]]
        time.sleep(1)
        stop(game)
        if wrong:
            fail(f"round {round_}: the first frame does not show the displays as they settle: " + "; ".join(wrong))
        print(f"ok: round {round_}, the first frame shows {', '.join(DISPLAYS)} as they settle", flush=True)
        time.sleep(1)
finally:
    openbox.terminate()
    openbox.wait()
