#!/usr/bin/env python3
"""Checks a data folder of the game after it was killed: nothing lost, nothing damaged.

Usage: check_data_folder.py DATA ASSETS WON_LINES PLAYED_FILE [SERVED_CONFIG]
                            [--run RUN_OUT PLAYED_BEFORE EXPECTED]
       check_data_folder.py --played DATA

WON_LINES holds the autoplay lines of every level a run reported won; PLAYED_FILE the highest
"LevelsPlayed" seen so far, rewritten when it rises. The store is read without writing to it
(read-only, its log left for the game to recover), so the next start finds it as the kill left it.

With --run, the last run is checked on its own: RUN_OUT holds its autoplay lines, PLAYED_BEFORE
the "LevelsPlayed" its start found, and EXPECTED the lines `cascade-levels order` printed for a
copy of the store that start found. Every level it reported won is counted ("LevelsPlayed" rose
by the won lines, or by one more when the kill came after a step was stored but before its line
was written), and the levels it started (DATA/cascade.log) are the ones an uninterrupted run
from the copy serves, in the same order. --played prints the "LevelsPlayed" a start would find.
"""
import json
import os
import sqlite3
import sys

RANDOM_STATE_KEYS = ["ShuffleState", "MutatorState", "SpecialShuffleState", "SpecialMutatorState",
                     "SpecialLevelsCountGenerator", "MazeSeed"]


def fail(message):
    print("check: " + message, file=sys.stderr)
    sys.exit(1)


def is_int32(value):
    return isinstance(value, int) and not isinstance(value, bool) and -2**31 <= value < 2**31


def random_state(text, key):
    try:
        state = json.loads(text)
    except ValueError as e:
        fail('"%s" does not parse: %s: %r' % (key, e, text[:200]))
    if not isinstance(state, dict) or sorted(state) != ["s0", "s1", "s2", "s3"] or \
            not all(is_int32(v) for v in state.values()):
        fail('"%s" is not a random state: %r' % (key, text[:200]))
    return state


def read_store(data):
    store_path = os.path.join(data, "store.sqlite")
    if any(name.startswith("store.sqlite.corrupt-") for name in os.listdir(data)):
        fail("the store was set aside as damaged")
    if any(name.startswith("store.sqlite-wal.corrupt-") for name in os.listdir(data)):
        fail("the store's log was found damaged (some of its writes were dropped)")
    values = {}
    if os.path.exists(store_path):
        db = sqlite3.connect("file:%s?mode=ro" % store_path, uri=True)
        try:
            check = db.execute("PRAGMA quick_check").fetchone()[0]
            if check != "ok":
                fail("the store is damaged: " + check)
            for key, kind, value in db.execute("SELECT key, kind, value FROM kv"):
                values[key] = (kind, value)
        except sqlite3.DatabaseError as e:
            fail("the store does not read: %s" % e)
        finally:
            db.close()
    return values


def levels_played(values):
    kind, value = values.get("LevelsPlayed", (1, 1))  # the provider's default on a fresh store
    if kind != 1 or not is_int32(value):
        fail('"LevelsPlayed" is not an integer: %r' % (value,))
    return value


def check_run(data, values, run_out, played_before, expected_file):
    won = []
    with open(run_out, encoding="utf-8") as f:
        for line in f:
            if '"won":true' in line:
                won.append(json.loads(line)["level"])
    played = levels_played(values)
    if not played_before + len(won) <= played <= played_before + len(won) + 1:
        fail('"LevelsPlayed" went from %d to %d in a run that reported %d levels won: %s' %
             (played_before, played, len(won), "a won level was not counted" if played < played_before + len(won)
              else "levels were counted that were not won"))
    with open(expected_file, encoding="utf-8") as f:
        expected = [json.loads(line)["name"] for line in f if line.strip()]
    started = []
    log = os.path.join(data, "cascade.log")
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as f:
            started = [line.split("Started level ", 1)[1].strip() for line in f if "Started level " in line]
    if won != started[:len(won)]:
        fail("the run reported %r won but started %r" % (won, started))
    n = min(len(started), len(expected))
    if started[:n] != expected[:n]:
        fail("the run started %r where an uninterrupted run from a copy of its store serves %r" %
             (started[:n], expected[:n]))


def main():
    if sys.argv[1:2] == ["--played"]:
        print(levels_played(read_store(sys.argv[2])))
        return
    run = None
    args = sys.argv[1:]
    if "--run" in args:
        at = args.index("--run")
        run = (args[at + 1], int(args[at + 2]), args[at + 3])
        args = args[:at] + args[at + 4:]
    data, assets, won_file, played_file = args[0:4]
    served = args[4] if len(args) > 4 else None
    store_path = os.path.join(data, "store.sqlite")
    if any(name.startswith("store.sqlite.corrupt-") for name in os.listdir(data)):
        fail("the store was set aside as damaged")
    values = read_store(data)

    def integer(key, default):
        kind, value = values.get(key, (1, default))
        if kind != 1 or not is_int32(value):
            fail('"%s" is not an integer: %r' % (key, value))
        return value

    def text(key):
        kind, value = values.get(key, (3, None))
        if value is not None and kind != 3:
            fail('"%s" is not a text: %r' % (key, value))
        return value

    # A text the game could not read is kept aside under "<key>.unreadable": a kill never makes one.
    aside = sorted(key for key in values if ".unreadable" in key)
    if aside:
        fail("stored values were set aside as unreadable: %r" % aside)

    # Levels reported won are still completed.
    hashes = {}
    levels_dir = os.path.join(assets, "levels")
    for name in os.listdir(levels_dir):
        if name.endswith(".json"):
            with open(os.path.join(levels_dir, name), encoding="utf-8") as f:
                hashes[name[:-5]] = json.load(f)["hashCode"]
    completed_text = text("CompletedLevels") or ""
    completed = set()
    if completed_text:
        try:
            record = json.loads(completed_text)
            completed = set(record["list"])
        except (ValueError, KeyError, TypeError) as e:
            fail('"CompletedLevels" does not parse: %s: %r' % (e, completed_text[:200]))
    won = set()
    with open(won_file, encoding="utf-8") as f:
        for line in f:
            try:
                won.add(json.loads(line)["level"])
            except ValueError:
                fail("an autoplay line is not whole JSON: %r" % line[:200])
    for name in sorted(won):
        if name not in hashes:
            fail("autoplay reported a level that is not in the assets: " + name)
        if hashes[name] not in completed:
            fail('%s was reported won, but its hash code %d is not in "CompletedLevels"' % (name, hashes[name]))

    # The last run: its wins counted, and the levels it served those a run without the kill serves.
    if run:
        check_run(data, values, *run)

    # The counter never goes down.
    with open(played_file, encoding="utf-8") as f:
        highest = int(f.read().strip() or 0)
    played = integer("LevelsPlayed", 1)
    if played < highest:
        fail('"LevelsPlayed" went down from %d to %d' % (highest, played))
    with open(played_file, "w", encoding="utf-8") as f:
        f.write(str(max(played, highest)))

    # The states the game reads at its next start parse.
    for key in RANDOM_STATE_KEYS:
        value = text(key)
        if value is not None:
            random_state(value, key)
    bar = text("ProgressBar_State")
    if bar is not None:
        try:
            state = json.loads(bar)
        except ValueError as e:
            fail('"ProgressBar_State" does not parse: %s: %r' % (e, bar[:200]))
        if list(state) != ["GeneratorState", "CurrentPosition"]:
            fail('"ProgressBar_State" has the wrong members: %r' % bar[:200])
        random_state(json.dumps(state["GeneratorState"]), "ProgressBar_State/GeneratorState")
        position = state["CurrentPosition"]
        if list(position) != ["x", "y"] or not all(is_int32(v) for v in position.values()) or \
                position["y"] not in (0, 1, 2):
            fail('"ProgressBar_State" has a bad position: %r' % bar[:200])

    # Analytics: whole lines of JSON only.
    for analytics in [os.path.join(data, name) for name in ("analytics.jsonl.1", "analytics.jsonl")]:
        if not os.path.exists(analytics):
            continue
        with open(analytics, "rb") as f:
            content = f.read()
        if content and not content.endswith(b"\n"):
            fail("the analytics file ends in the middle of a line: %r" % content[-120:])
        for number, line in enumerate(content.split(b"\n")[:-1], 1):
            try:
                json.loads(line.decode("utf-8"))
            except ValueError as e:
                fail("analytics line %d is not whole JSON (%s): %r" % (number, e, line[:200]))

    # The cached remote configuration is whole: the served text, or absent.
    cache = os.path.join(data, "remote-config.json")
    if served and os.path.exists(cache):
        with open(cache, "rb") as f, open(served, "rb") as g:
            if f.read() != g.read():
                fail("the cached remote configuration is not the served text")
    leftovers = [n for n in os.listdir(data) if ".tmp-" in n]
    if len(leftovers) > 1:
        fail("temporary files pile up: %r" % leftovers)


if __name__ == "__main__":
    main()
