#!/usr/bin/env python3
"""Writes script.jsonl, the driver's reference script: every event, op and
line kind, the record commands on files, and bad lines of every sort, with
the machine walked through every level, gear and mechanism in between.

    tests/drive/make_script.py > tests/drive/script.jsonl

The replies to it, golden.jsonl, are the driver's protocol as it stands:

    (cd "$(mktemp -d)" && cp $SRC/tests/drive/files/* . &&
     rz47-drive < $SRC/tests/drive/script.jsonl) > tests/drive/golden.jsonl

The record commands name files relative to the working folder; files/ holds
the ones the script reads without writing them first.
"""
import json
import random
import sys

rng = random.Random(47)
LEVELS = ["livello1", "livello2", "livello3", "livello4"]
GEARS = ["rosso", "verde", "blu", "grigio"]
OPS = ["calc1Add", "calc1Mul", "calc1Sub", "calc1Div", "calc2Add", "calc2Mul", "calc2Sub", "calc2Div",
       "calc1AddSwap", "calc1MulSwap", "calc1SubSwap", "calc1DivSwap",
       "calc2AddSwap", "calc2MulSwap", "calc2SubSwap", "calc2DivSwap",
       "cascadeAdd", "cascadeMul", "cascadeAbsSub", "cascadeIntDiv"]
# Texts a box may hold: the machine's own, and ones a writer has to escape.
ODD_TEXTS = ["   Livello", "Ingranaggi", "Livello1", "livello1 ", "", "città", "menù \u00e8 \u20ac",
             "tab\there", "new\nline", "back\\slash", "quote\"d", "ctl\u0001\u001f\u007f", "\u00ff\u0100",
             "emoji \U0001F600", "\u2028sep", "b\bf\fr\r"]

out = []


def emit(obj):
    out.append(json.dumps(obj, ensure_ascii=False, separators=(",", ":")))


def raw(text):
    out.append(text)


def digits(n):
    return [rng.randrange(10) for _ in range(n)]


def draws(n):
    return [rng.choice([0, 0.5, round(rng.random(), rng.randrange(1, 6))]) for _ in range(n)]


def state(level, gear, mechanism, ready=True, count=None, table=None):
    table = table or [[rng.randrange(1, 10) for _ in range(4)] for _ in range(4)]
    s = {"paramTable": table, "row1": rng.randrange(1, 5), "col1": rng.randrange(1, 5),
         "row2": rng.randrange(1, 5), "col2": rng.randrange(1, 5), "mechanism": mechanism,
         "inputReady": ready, "level": level, "gear": gear, "slider": rng.randrange(51)}
    if count is not None:
        s["experimentCount"] = count
    emit({"state": s})


def experiments(n):
    for _ in range(n):
        if rng.random() < 0.5:
            emit({"event": "Slider1.Change", "value": rng.randrange(51)})
        emit({"event": "exp.Click", "timeSeconds": rng.randrange(60)})


# A first game, as a pupil plays it.
emit({"event": "exp.Click", "timeSeconds": 3})  # before the input is set: nothing
emit({"event": "startMachine", "timeDigits": digits(16), "draws": draws(16)})
for level in LEVELS:
    emit({"event": "Combo2.Click", "text": level})
    for gear in GEARS:
        emit({"event": "Combo1.Click", "text": gear, "timeDigits": digits(2), "draws": draws(2)})
        emit({"event": "Slider1.Change", "value": rng.randrange(51)})
        emit({"event": "Slider1.MouseMove"})
        emit({"event": "Slider1.Click"})
        experiments(3)
        emit({"event": "cmbm.Click", "timeDigit": rng.randrange(10)})
        experiments(2)

# Every level, gear and mechanism, at seconds that set the clock flags apart.
for level in LEVELS:
    for gear in GEARS:
        for mechanism in range(0, 11):
            state(level, gear, mechanism)
            for second in (0, 9, 30, 31, rng.randrange(60)):
                emit({"event": "Slider1.Change", "value": rng.choice([0, 1, 49, 50, rng.randrange(51)])})
                emit({"event": "exp.Click", "timeSeconds": second})

# Large parameters: products and sums past 16 bits, "impossibile".
for level in LEVELS:
    for mechanism in range(1, 10):
        state(level, rng.choice(GEARS), mechanism,
              table=[[rng.choice([1, 2, 700, 32767, 20000]) for _ in range(4)] for _ in range(4)])
        experiments(4)

# The count near its limit.
state("livello2", "verde", 4, count=32765)
experiments(4)

# Texts the boxes may hold, typed or picked.
for text in ODD_TEXTS:
    emit({"event": "Combo2.Change", "text": text})
    emit({"event": "Combo2.Click", "text": text})
    emit({"event": "Combo1.Change", "text": text})
    emit({"set": {"level": text, "gear": text, "slider": rng.randrange(51)}})
    emit({"event": "exp.Click", "timeSeconds": rng.randrange(60)})
    emit({"state": {"out1": text, "in1": text}})

# Operations one by one.
state("livello3", "blu", 5)
for op in OPS * 3:
    if rng.random() < 0.3:
        emit({"set": {"slider": rng.randrange(51)}})
        emit({"event": "Slider1.Click"})
    emit({"op": op})

# Record commands. files/ holds "bad.txt" (a line without a record before
# its one record), "accenti.txt" (a record in the code page with accented
# texts) and "crlf.txt".
state("livello1", "rosso", 3)
emit({"event": "salva", "file": "uno"})
emit({"event": "salva", "file": "uno.txt"})
emit({"event": "salva", "file": "DUE.TXT"})
emit({"event": "salva", "cancel": True})
emit({"event": "salva", "cancel": False, "file": "tre"})
emit({"event": "salva", "file": ""})
emit({"event": "salva", "file": "cartella-assente/quattro"})
emit({"event": "salva", "cancel": 1, "file": "x"})
emit({"event": "salva"})
emit({"event": "salva", "file": 7})
emit({"state": {"row1": 0}})
emit({"event": "salva", "file": "cinque"})  # no cell chosen yet
state("livello\"1", "rosso", 3)
emit({"event": "salva", "file": "sei"})  # a text the file cannot hold
state("livello4", "verde", 8)
experiments(2)
emit({"event": "apri", "file": "uno.txt"})
experiments(2)
emit({"event": "apri", "file": "DUE.TXT"})
emit({"event": "apri", "file": "assente.txt"})
emit({"event": "apri", "file": "bad.txt"})
emit({"event": "apri", "file": "accenti.txt"})
experiments(2)
emit({"event": "apri", "file": "uno.txt", "record": 2})  # "uno.txt" holds two records by now
emit({"event": "apri", "file": "uno.txt", "record": 1})
emit({"event": "apri", "file": "uno.txt", "record": 99})
emit({"event": "apri", "file": "uno.txt", "record": 0})
emit({"event": "apri", "file": "uno.txt", "record": "2"})
emit({"event": "apri", "file": "crlf.txt"})
emit({"event": "apri", "cancel": True})
emit({"event": "apri", "cancel": "yes"})
emit({"event": "apri"})
experiments(2)
# A pick leaves the loaded record's machine; "torna al record" brings it back.
emit({"event": "apri", "file": "uno.txt", "record": 2})
emit({"event": "Combo1.Click", "text": "grigio", "timeDigits": [3, 4], "draws": [0.25, 0.75]})
emit({"event": "torna al record"})
emit({"event": "exp.Click", "timeSeconds": 7})

# Bad lines, each followed by a good one.
BAD = [
    "", " ", "{", "{\"event\":", "[1,2]", "7", "\"exp.Click\"", "null", "{}", "{\"value\":3}",
    "{\"op\":\"calc1Add\",\"set\":{\"slider\":3}}", "{\"event\":\"exp.Click\",\"state\":{}}",
    "{\"event\":\"exp.DoubleClick\"}", "{\"event\":7}", "{\"event\":null}", "{\"event\":[\"exp.Click\"]}",
    "{\"event\":\"Combo2.Click\",\"text\":5}", "{\"event\":\"Combo2.Click\"}", "{\"event\":\"Combo1.Change\"}",
    "{\"event\":\"Combo1.Click\"}", "{\"event\":\"Combo1.Click\",\"text\":\"blu\"}",
    "{\"event\":\"Slider1.Change\",\"value\":51}", "{\"event\":\"Slider1.Change\",\"value\":-1}",
    "{\"event\":\"Slider1.Change\",\"value\":2.5}", "{\"event\":\"Slider1.Change\",\"value\":2.0}",
    "{\"event\":\"Slider1.Change\",\"value\":2e1}", "{\"event\":\"Slider1.Change\",\"value\":\"20\"}",
    "{\"event\":\"Slider1.Change\",\"value\":18446744073709551615}",
    "{\"event\":\"Slider1.Change\",\"value\":18446744073709551616}",
    "{\"event\":\"Slider1.Change\",\"value\":-9223372036854775808}",
    "{\"event\":\"Slider1.Change\",\"value\":-9223372036854775809}",
    "{\"event\":\"Slider1.Change\",\"value\":true}", "{\"event\":\"Slider1.Change\",\"value\":null}",
    "{\"event\":\"Slider1.Change\",\"value\":[3]}", "{\"event\":\"Slider1.Change\",\"value\":01}",
    "{\"event\":\"Slider1.Change\",\"value\":-0}", "{\"event\":\"Slider1.Change\",\"value\":+3}",
    "{\"event\":\"exp.Click\",\"timeSeconds\":60}", "{\"event\":\"exp.Click\",\"timeSeconds\":-1}",
    "{\"event\":\"exp.Click\"}", "{\"event\":\"exp.Click\",\"timeSeconds\":\"soon\"}",
    "{\"event\":\"exp.Click\",\"timeSeconds\":[1]}", "{\"event\":\"exp.Click\",\"timeSeconds\":1.5}",
    "{\"event\":\"cmbm.Click\",\"timeDigit\":10}", "{\"event\":\"cmbm.Click\"}",
    "{\"event\":\"cmbm.Click\",\"timeDigit\":[1]}",
    "{\"event\":\"Combo1.Click\",\"text\":\"blu\",\"timeDigits\":3}",
    "{\"event\":\"Combo1.Click\",\"text\":\"blu\",\"timeDigits\":[1]}",
    "{\"event\":\"Combo1.Click\",\"text\":\"blu\",\"timeDigits\":[1,10]}",
    "{\"event\":\"Combo1.Click\",\"text\":\"blu\",\"timeDigits\":[1,\"1\"]}",
    "{\"event\":\"startMachine\",\"timeDigits\":[1,2,3],\"draws\":[0.5]}",
    "{\"event\":\"startMachine\",\"timeDigits\":[1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6],\"draws\":[0.5]}",
    "{\"event\":\"Combo1.Click\",\"text\":\"blu\",\"timeDigits\":[1,1],\"draws\":[1.0,0]}",
    "{\"event\":\"Combo1.Click\",\"text\":\"blu\",\"timeDigits\":[1,1],\"draws\":[-0.1,0]}",
    "{\"event\":\"Combo1.Click\",\"text\":\"blu\",\"timeDigits\":[1,1],\"draws\":0.3}",
    "{\"event\":\"startMachine\",\"draws\":[\"x\"]}", "{\"event\":\"startMachine\",\"draws\":[[0.1]]}",
    "{\"event\":\"startMachine\",\"draws\":[1e400]}",
    "{\"op\":\"calc3Add\"}", "{\"op\":5}", "{\"op\":\"\"}",
    "{\"set\":{\"mechanism\":3}}", "{\"set\":{\"level\":1}}", "{\"set\":[1]}", "{\"set\":{\"slider\":99}}",
    "{\"set\":{\"gear\":\"blu\",\"slider\":\"x\"}}",
    "{\"state\":[1]}", "{\"state\":{\"tickCount\":3}}", "{\"state\":7}",
    "{\"state\":{\"paramTable\":[[1,2,3,4],[1,2,3,4],[1,2,3,4]]}}",
    "{\"state\":{\"paramTable\":[[1,2,3,4],[1,2,3,4],[1,2,3,4],[1,2,3]]}}",
    "{\"state\":{\"paramTable\":[[40000,2,3,4],[1,2,3,4],[1,2,3,4],[1,2,3,4]]}}",
    "{\"state\":{\"paramTable\":7}}", "{\"state\":{\"inputReady\":1}}",
    "{\"state\":{\"experimentCount\":-1}}", "{\"state\":{\"lastInput\":51}}", "{\"state\":{\"row1\":32768}}",
    "{\"state\":{\"row1\":-32769}}", "{\"state\":{\"out1\":5}}", "{\"state\":{\"slider\":-2}}",
    "{\"event\":\"Combo2.Click\",\"text\":\"\\ud800\"}", "{\"event\":\"Combo2.Click\",\"text\":\"a\tb\"}",
    "{\"event\":\"exp.Click\",\"timeSeconds\":3} x", "{\"event\":\"exp.Click\",\"timeSeconds\":3,}",
    "{\"event\":\"exp.Click\" \"timeSeconds\":3}", "{'event':'exp.Click'}",
]
GOOD_AFTER_BAD = [{"event": "exp.Click", "timeSeconds": 2}, {"event": "Slider1.Change", "value": 17}]
state("livello4", "rosso", 1)
for i, bad in enumerate(BAD):
    raw(bad)
    emit(GOOD_AFTER_BAD[i % 2])

# Lines the writer of a script may well produce: blanks, escapes, repeated
# keys, keys in another order, fields no event reads.
state("livello2", "grigio", 6)
ODD_GOOD = [
    "{ \"event\" : \"exp.Click\" , \"timeSeconds\" : 12 }", "\t{\"event\":\"exp.Click\",\"timeSeconds\":13}\t",
    "{\"timeSeconds\":14,\"event\":\"exp.Click\"}", "{\"event\":\"exp.Click\",\"timeSeconds\":15,\"timeSeconds\":16}",
    "{\"event\":\"exp.Click\",\"event\":\"Slider1.Click\",\"timeSeconds\":17}",
    "{\"event\":\"exp\\u002eClick\",\"timeSeconds\":18}", "{\"\\u0065vent\":\"exp.Click\",\"timeSeconds\":19}",
    "{\"event\":\"exp.Click\",\"timeSeconds\":20,\"note\":{\"a\":[1,2,{\"b\":null}]}}",
    "{\"event\":\"Slider1.Change\",\"value\":0e0}", "{\"event\":\"Slider1.Change\",\"value\":-0}",
    "{\"event\":\"Slider1.Change\",\"value\":50,\"value\":51}",
    "{\"event\":\"Combo2.Click\",\"text\":\"livello\\u0031\"}", "{\"event\":\"Combo2.Click\",\"text\":\"\\/\"}",
    "{\"event\":\"Combo1.Click\",\"text\":\"rosso\",\"timeDigits\":[ 4 , 5 ],\"draws\":[ 0.25 , 0 ]}",
    "{\"event\":\"Combo1.Click\",\"text\":\"rosso\",\"timeDigits\":[],\"draws\":[],\"timeDigits\":[1,1]}",
    "{\"event\":\"Combo1.Click\",\"text\":\"rosso\",\"timeDigits\":[1,1],\"draws\":[0.1,0.2,0.3,0.4]}",
    "{\"event\":\"startMachine\",\"timeDigits\":[1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6],"
    "\"draws\":[0.9999999999999999,1e-300,5e-1,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,0.123456789012345678,0,0,0]}",
    "{\"event\":\"Slider1.Click\"}\r", "{\"event\":\"exp.Click\",\"timeSeconds\":21}\r",
    "{\"op\":\"calc1Add\",\"op\":\"calc2Mul\"}", "{\"set\":{\"slider\":3,\"slider\":4}}",
    "{\"state\":{\"mechanism\":2,\"mechanism\":3,\"effects\":[1,2]}}",
]
for line in ODD_GOOD:
    raw(line)
    experiments(1)

# A long stretch of play at every level, as a class would run it.
for i in range(1200):
    r = rng.random()
    if r < 0.02:
        emit({"event": "Combo2.Click", "text": rng.choice(LEVELS)})
    elif r < 0.04:
        emit({"event": "Combo1.Click", "text": rng.choice(GEARS), "timeDigits": digits(2), "draws": draws(2)})
    elif r < 0.06:
        emit({"event": "cmbm.Click", "timeDigit": rng.randrange(10)})
    elif r < 0.5:
        emit({"event": "Slider1.Change", "value": rng.randrange(51)})
    else:
        emit({"event": "exp.Click", "timeSeconds": rng.randrange(60)})

sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
