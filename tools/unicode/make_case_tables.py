#!/usr/bin/env python3
"""Makes the engine's two letter case tables (UTF8StringCaseTables.inc) from the Unicode
character database of the system's unicode-data package.

The tables hold the full case mappings of the letters (general categories Lu, Ll, Lt) as
Unicode 5.0 had them: a mapping is kept only when its source and every target code point were
assigned in 5.0 (DerivedAge.txt), and the unconditional mappings of SpecialCasing.txt take the
place of the simple ones. Later releases' new letters and mappings stay out, so the output is
the same whichever database release is installed.

Usage: make_case_tables.py [UCD folder] [output file]
"""
import os
import sys

MAX_AGE = (5, 0)
LETTERS = {"Lu", "Ll", "Lt"}


def parse_range(text):
    if ".." in text:
        a, b = text.split("..")
        return int(a, 16), int(b, 16)
    v = int(text, 16)
    return v, v


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def assigned_by_5_0(ucd):
    ranges = []
    for fields in read_lines(os.path.join(ucd, "DerivedAge.txt")):
        major, minor = (int(x) for x in fields[1].split("."))
        if (major, minor) <= MAX_AGE:
            ranges.append(parse_range(fields[0]))
    assigned = set()
    for a, b in ranges:
        assigned.update(range(a, b + 1))
    return assigned


def main():
    ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.normpath(os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine", "app", "UTF8StringCaseTables.inc"))
    assigned = assigned_by_5_0(ucd)

    lower, upper = {}, {}
    for fields in read_lines(os.path.join(ucd, "UnicodeData.txt")):
        cp = int(fields[0], 16)
        if fields[2] not in LETTERS or cp not in assigned:
            continue
        if fields[12]:
            upper[cp] = [int(fields[12], 16)]
        if fields[13]:
            lower[cp] = [int(fields[13], 16)]

    for fields in read_lines(os.path.join(ucd, "SpecialCasing.txt")):
        if len(fields) > 4 and fields[4]:
            continue  # conditional (language or context): not used
        cp = int(fields[0], 16)
        if cp not in assigned:
            continue
        for table, column in ((lower, 1), (upper, 3)):
            targets = [int(x, 16) for x in fields[column].split()]
            if targets == [cp]:
                table.pop(cp, None)
            else:
                table[cp] = targets

    def rows(table):
        result = []
        for cp in sorted(table):
            targets = table[cp]
            if cp not in assigned or not all(t in assigned for t in targets):
                continue
            if targets == [cp]:
                continue
            assert len(targets) <= 4
            result.append([cp] + targets + [0] * (4 - len(targets)))
        return result

    lower_rows, upper_rows = rows(lower), rows(upper)

    def emit(f, name, table):
        f.write("static const uint32_t %s[%d][5] = {\n" % (name, len(table)))
        for row in table:
            f.write("    {%s},\n" % ", ".join("0x%04X" % v for v in row))
        f.write("};\n")

    with open(out, "w", encoding="utf-8") as f:
        f.write("// Made by tools/unicode/make_case_tables.py from the Unicode character database; do not edit.\n")
        f.write("// Rows: source code point, then up to four target code points (unused ones 0).\n")
        f.write("// Lower-case rows: %d. Upper-case rows: %d, %d of them multiple.\n\n" % (
            len(lower_rows), len(upper_rows), sum(1 for r in upper_rows if r[2])))
        emit(f, "kLowerCaseTable", lower_rows)
        f.write("\n")
        emit(f, "kUpperCaseTable", upper_rows)
    print("lower %d, upper %d (%d multiple) -> %s" % (
        len(lower_rows), len(upper_rows), sum(1 for r in upper_rows if r[2]), out))


if __name__ == "__main__":
    main()
