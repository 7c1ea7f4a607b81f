#!/usr/bin/env python3
"""Counts a tester's answers of the first-look kit against its key.

    tools/firstlook/score.py KIT-FOLDER [ANSWERS-FOLDER]

KIT-FOLDER is one round of the kit (tools/firstlook/make-kit.sh); the answers are read from
ANSWERS-FOLDER (default KIT-FOLDER/answers): for a level N, answers/level-N.txt holds what was
found at the first look, one thing a line as "name, x, y", and answers/level-N-later.txt what was
found by looking closer, as "name, x, y, look" (look 2, 3, ...). Lines starting with # and blank
lines are skipped. An answer counts when its name is a listed name (letter case, spaces and
punctuation aside) and its point lies on what is seen of that item, or within a few pixels of it.

Prints a line per level and the totals by day and by night, and writes them to score.txt in the
answers folder.
"""

import json
import os
import re
import sys

# How far from what is seen of an item a point may lie and still be on it: a tester points at a
# still picture, and a click in the game has a few pixels of slack too.
SLACK = 8


def plain(name):
    return re.sub(r"[^a-z0-9]", "", name.lower())


def read_answers(path, with_look):
    answers = []
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = [field.strip() for field in line.split(",")]
            try:
                name = fields[0]
                x, y = float(fields[1]), float(fields[2])
                look = int(fields[3]) if with_look and len(fields) > 3 else (2 if with_look else 1)
            except (IndexError, ValueError):
                print(f"{path}:{number}: not 'name, x, y{', look' if with_look else ''}': {line}",
                      file=sys.stderr)
                continue
            answers.append((name, x, y, look))
    return answers


def near_seen(item, x, y):
    left, top, right, bottom = item["box"]
    if item["pixels"] <= 0:
        return False
    if x < left - SLACK or x > right + SLACK or y < top - SLACK or y > bottom + SLACK:
        return False
    rows = item["rows"]
    for row in range(max(0, int(y) - SLACK - top), min(len(rows), int(y) + SLACK - top + 1)):
        for col in range(max(0, int(x) - SLACK - left), min(len(rows[row]), int(x) + SLACK - left + 1)):
            if rows[row][col] == "1" and (left + col - x) ** 2 + (top + row - y) ** 2 <= SLACK * SLACK:
                return True
    return False


def score_level(key, first, later):
    items = key["items"]
    by_name = {plain(item["name"]): item for item in items}
    found_at = {}  # item name -> the look it was found at
    wrong = []
    for name, x, y, look in (first or []) + (later or []):
        item = by_name.get(plain(name))
        if item is None:
            wrong.append(f"{name} (not listed)")
            continue
        if near_seen(item, x, y):
            found_at[item["name"]] = min(look, found_at.get(item["name"], look))
        else:
            on = [other["name"] for other in items if near_seen(other, x, y)]
            wrong.append(f"{name} at {x:g},{y:g}" + (f" (on the {on[0]})" if on else ""))
    return found_at, wrong


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    kit = sys.argv[1]
    answers = sys.argv[2] if len(sys.argv) > 2 else os.path.join(kit, "answers")
    keys = sorted(name for name in os.listdir(os.path.join(kit, "key")) if name.endswith(".json"))
    lines = [f"{'level':6} {'place':10} {'form':5} {'listed':>6} {'first look':>10} {'by look 3':>9} "
             f"{'later':>5} {'never':>5}  wrong or unknown answers"]
    totals = {}
    for name in keys:
        with open(os.path.join(kit, "key", name), encoding="utf-8") as file:
            key = json.load(file)
        level = key["level"]
        first = read_answers(os.path.join(answers, f"level-{level}.txt"), False)
        later = read_answers(os.path.join(answers, f"level-{level}-later.txt"), True)
        if first is None:
            lines.append(f"{level:6} {key['place']:10} {key['form']:5} {len(key['items']):6}  (no answers)")
            continue
        found_at, wrong = score_level(key, first, later)
        listed = len(key["items"])
        at_first = sum(1 for look in found_at.values() if look == 1)
        by_three = sum(1 for look in found_at.values() if look <= 3)
        never = listed - len(found_at)
        form = totals.setdefault(key["form"], [0, 0, 0, 0, 0])
        for i, value in enumerate([1, listed, at_first, by_three, never]):
            form[i] += value
        lines.append(f"{level:6} {key['place']:10} {key['form']:5} {listed:6} {at_first:10} {by_three:9} "
                     f"{len(found_at) - at_first:5} {never:5}  {'; '.join(wrong)}")
    for form, (levels, listed, at_first, by_three, never) in sorted(totals.items()):
        lines.append(f"{form}: {levels} levels, {at_first} of {listed} listed items found at the first look "
                     f"({100.0 * at_first / listed:.0f} %), {by_three} by the third look, {never} never found")
    report = "\n".join(lines) + "\n"
    sys.stdout.write(report)
    if os.path.isdir(answers):
        with open(os.path.join(answers, "score.txt"), "w", encoding="utf-8") as out:
            out.write(report)
    return 0


if __name__ == "__main__":
    sys.exit(main())
