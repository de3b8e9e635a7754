#!/usr/bin/env python3
"""SIGKILL at random moments while rz47-drive runs experiments: the notebook
kept with --quaderno must hold every experiment whose reply came back, at
most one more (the one under way), and always read as a whole notebook.

usage: kill_notebook.py RZ47_DRIVE [EXPERIMENTS] [SEED]
"""
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

drive = sys.argv[1]
total = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 47)

START = [
    {"event": "startMachine", "timeDigits": [3] * 16, "draws": [0.5] * 16},
    {"event": "Combo2.Click", "text": "livello2"},
    {"event": "Combo1.Click", "text": "verde", "timeDigits": [4, 4], "draws": [0.3, 0.6]},
    {"event": "Slider1.Click"},
    {"event": "modello", "uscita1": "x - 3", "uscita2": "x + 4"},
]


def experiment_lines(i):
    return [{"event": "Slider1.Change", "value": i % 51}, {"event": "exp.Click", "timeSeconds": i % 60}]


def kept_rows(path):
    with open(path, encoding="utf-8") as f:
        notebook = json.load(f)  # a damaged file fails the test here
    assert notebook["formato"] == "rz47-quaderno" and notebook["versione"] == 1
    return [row for section in notebook["sezioni"] for row in section["esperimenti"]]


def main():
    folder = tempfile.mkdtemp(prefix="rz47-kill-")
    path = os.path.join(folder, "quaderno.json")
    acknowledged = 0  # experiments whose reply was read
    kills = 0
    fresh = True
    while acknowledged < total:
        proc = subprocess.Popen([drive, "--quaderno", path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                bufsize=0)
        lines = START if fresh else [{"event": "Slider1.Click"}]
        fresh = False
        for line in lines:
            proc.stdin.write((json.dumps(line) + "\n").encode())
            reply = json.loads(proc.stdout.readline())
            assert "error" not in reply, reply
        # Runs on for a random number of experiments, then is killed, now and
        # then with a line still being answered.
        run = rng.randint(1, 60)
        for n in range(run):
            if acknowledged >= total:
                break
            slider, press = experiment_lines(acknowledged)
            proc.stdin.write((json.dumps(slider) + "\n" + json.dumps(press) + "\n").encode())
            if n == run - 1 and rng.random() < 0.5:
                time.sleep(rng.random() * 0.003)
                break  # killed while the experiment is under way
            proc.stdout.readline()
            reply = json.loads(proc.stdout.readline())
            assert reply.get("experimentCount", 0) > 0, reply
            acknowledged += 1
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        kills += 1
        rows = kept_rows(path)
        if not acknowledged <= len(rows) <= acknowledged + 1:
            print(f"after kill {kills}: {acknowledged} experiments acknowledged, {len(rows)} kept", file=sys.stderr)
            return 1
        # An experiment under way that reached the disk is the pupil's too.
        acknowledged = len(rows)
        # The lock the killed driver held stays as a file, and holds nothing:
        # the next driver keeps quaderno.json again.
        leftovers = [name for name in os.listdir(folder) if name not in ("quaderno.json", "quaderno.lock")]
        if any(not name.startswith("quaderno.json.") for name in leftovers):
            print("unexpected files:", leftovers, file=sys.stderr)
            return 1
    rows = kept_rows(path)
    inputs = [row["ingresso"] for row in rows]
    if inputs != [i % 51 for i in range(len(rows))]:
        print("the kept experiments are not the ones run, in order", file=sys.stderr)
        return 1
    print(f"{len(rows)} experiments, {kills} kills, 0 damaged notebook files")
    return 0


sys.exit(main())
