#!/usr/bin/env python3
"""Reads a CSV file as an Italian spreadsheet would get it: UTF-8 with a
byte-order mark, ';' between fields. Checks the header's columns, that every
row has as many fields, and that the given column holds numbers written the
Italian way (digits, a decimal comma).

usage: check_csv.py FILE "col1;col2;..." [NUMERIC_COLUMN ...]
"""
import csv
import re
import sys

path, header = sys.argv[1], sys.argv[2].split(";")
numeric = sys.argv[3:]
with open(path, "rb") as f:
    raw = f.read()
if not raw.startswith(b"\xef\xbb\xbf"):
    sys.exit(f"{path}: no UTF-8 byte-order mark")
if b"\r\n" not in raw:
    sys.exit(f"{path}: lines do not end in CR LF")
with open(path, encoding="utf-8-sig", newline="") as f:
    rows = list(csv.reader(f, delimiter=";"))
if rows[0] != header:
    sys.exit(f"{path}: header {rows[0]} is not {header}")
for n, row in enumerate(rows[1:], 2):
    if len(row) != len(header):
        sys.exit(f"{path}: line {n} has {len(row)} fields, not {len(header)}: {row}")
    for column in numeric:
        value = row[header.index(column)]
        if value and not re.fullmatch(r"-?\d+(,\d+)?", value):
            sys.exit(f"{path}: line {n}, column {column}: {value!r} is no number as the machine writes it")
print(f"{path}: {len(rows) - 1} rows of {len(header)} columns")
