#!/usr/bin/env python3
"""The game's --dist folder in headless Chromium: served on loopback, opened as a phone opens it,
played by touch, checked by the pixels of its screenshots; then offline, reloaded from the service
worker's cache and won there with the progress kept; the manifest checked installable; and a second
build's worker seen taking over with the progress intact."""
import argparse
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cdp  # noqa: E402
import dist  # noqa: E402

PAGE_FILES = ("index.html", "index.js", "index.wasm", "index.data")
SIZE_LIMIT = 5 * 1024 * 1024
WIDTH, HEIGHT = 390, 844  # a phone's CSS pixels, portrait


class Failure(Exception):
    pass


class Run:
    def __init__(self):
        self.passed, self.failed = 0, 0

    def check(self, name, condition, detail=""):
        if condition:
            self.passed += 1
            print(f"ok: {name}")
        else:
            self.failed += 1
            print(f"FAIL: {name}" + (f" ({detail})" if detail else ""))
        return condition


def console_lines(browser, since=0, session=None):
    """The console lines of the test's tab (or of `session`) after event `since`."""
    session = session or browser.session
    lines = []
    for event in browser.events[since:]:
        if event.get("sessionId", session) != session:
            continue
        if event["method"] == "Runtime.consoleAPICalled":
            lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in event["params"]["args"]))
        elif event["method"] == "Runtime.exceptionThrown":
            details = event["params"]["exceptionDetails"]
            lines.append("uncaught: " + details.get("exception", {}).get("description", details.get("text", "")))
    return lines


def wait_for_line(browser, pattern, since, seconds, session=None):
    """The first match of `pattern` in the page's console after event `since`, waiting up to `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        for line in console_lines(browser, since, session):
            # "cascade: ..." is the game refusing to start, as on the command line.
            if line.startswith(("uncaught: ", "cascade: ")) or "Aborted(" in line:
                raise Failure("the page failed: " + line)
            match = re.search(pattern, line)
            if match:
                return match
        if time.monotonic() > deadline:
            tail = "\n  ".join(console_lines(browser, 0, session)[-15:])
            raise Failure(f"no console line matching {pattern!r} within {seconds} s; the last lines:\n  {tail}")
        browser.pump(0.1)


def is_background(pixel):
    r, g, b = pixel
    return b > r + 10 and max(pixel) < 110  # the dark blue behind the board


def is_block(pixel):
    # The blocks' bright pastel faces; the floor, the platform and the background are dull.
    return max(pixel) > 150 and max(pixel) - min(pixel) > 60


def board_signature(shot):
    """Which cells of a coarse grid over the middle of the screen show block colour."""
    cells = []
    left, right, top, bottom = int(shot.width * 0.05), int(shot.width * 0.95), int(shot.height * 0.2), int(shot.height * 0.8)
    columns, rows = 12, 16
    for row in range(rows):
        for column in range(columns):
            x0 = left + (right - left) * column // columns
            y0 = top + (bottom - top) * row // rows
            x1 = left + (right - left) * (column + 1) // columns
            y1 = top + (bottom - top) * (row + 1) // rows
            pixels = shot.region(x0, y0, x1, y1, step=3)
            cells.append(sum(map(is_block, pixels)) * 4 > len(pixels))
    return cells


def settled(browser, seconds=15):
    """A screenshot once the board has stopped moving: two in a row alike, half a second apart."""
    browser.pump(0.5)
    shot = browser.screenshot()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        browser.pump(0.5)
        again = browser.screenshot()
        if board_signature(again) == board_signature(shot):
            return again
        shot = again
    return shot


def check_game_frame(run, shot, name):
    # Below the board, clear of the interface at the top: only the background.
    low = shot.region(0, int(shot.height * 0.86), shot.width, shot.height, step=6)
    run.check(f"{name}: the bottom of the screen is the dark blue background",
              sum(map(is_background, low)) > 0.9 * len(low), f"{sum(map(is_background, low))} of {len(low)}")
    blocks = sum(board_signature(shot))
    run.check(f"{name}: numbered blocks are drawn on the board", blocks >= 2, f"{blocks} grid cells of block colour")
    middle = shot.region(0, int(shot.height * 0.2), shot.width, int(shot.height * 0.8), step=5)
    run.check(f"{name}: the board is more than a flat fill", len(set(middle)) > 50, f"{len(set(middle))} colours")


def served_sizes(base):
    sizes = {}
    for name in PAGE_FILES:
        request = urllib.request.Request(base + name, headers={"Accept-Encoding": "gzip"})
        with urllib.request.urlopen(request, timeout=30) as answer:
            body = answer.read()
            sizes[name] = (len(body), len(gzip.decompress(body)) if answer.headers.get("Content-Encoding") == "gzip" else len(body))
    return sizes


class Server:
    """web/serve.py on loopback, serving one folder; started again on the same port for the same
    origin (the same service worker registration and IndexedDB)."""

    def __init__(self, work):
        self.work, self.process, self.port = work, None, 0

    def start(self, root):
        port_file = os.path.join(self.work, "port")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "serve.py"), "--root", root, "--port", str(self.port),
             "--port-file", port_file], stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not os.path.exists(port_file):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise Failure("the page's server did not start")
            time.sleep(0.05)
        self.port = int(open(port_file).read().strip())
        return f"http://127.0.0.1:{self.port}/"

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait()
            self.process = None


def set_offline(browser, offline):
    browser.page("Network.emulateNetworkConditions", offline=offline, latency=0, downloadThroughput=-1,
                 uploadThroughput=-1)


def cached_files(browser):
    """{cache name: sorted paths} of the page's caches."""
    return dict(browser.evaluate(
        "caches.keys().then(names => Promise.all(names.map(name => caches.open(name)"
        ".then(cache => cache.keys()).then(requests => [name, requests.map(r => new URL(r.url).pathname).sort()]))))"))


def wait_until(browser, expression, seconds, what):
    deadline = time.monotonic() + seconds
    while True:
        value = browser.evaluate(expression)
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what} within {seconds} s")
        browser.pump(0.2)


def wait_saved(run, browser):
    deadline = time.monotonic() + 10
    while browser.evaluate("Module.cascadeSaving()") and time.monotonic() < deadline:
        browser.pump(0.1)
    run.check("the progress is written to the browser's storage", not browser.evaluate("Module.cascadeSaving()"))


def start_timing(browser):
    return browser.evaluate(
        "({load: performance.getEntriesByType('navigation')[0].loadEventEnd,"
        " firstFrame: Module.cascadeFirstFrame || 0})")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, help="the --dist folder to serve")
    parser.add_argument("--page", required=True, help="the built page (build-web/web), for a second build")
    parser.add_argument("--screenshot", help="also write the game's screen after the offline reload here")
    parser.add_argument("--figures", help="append the size and start figures to this file")
    args = parser.parse_args()

    run = Run()
    work = tempfile.mkdtemp(prefix="cascade-web-test-")
    server = Server(work)
    browser = None
    try:
        base = server.start(args.root)
        sizes = served_sizes(base)
        total = sum(sent for sent, _ in sizes.values())
        run.check("the first download is at most 5 MiB compressed", total <= SIZE_LIMIT,
                  f"{total / 1048576:.2f} MiB")
        dist_bytes = sum(os.path.getsize(os.path.join(args.root, n)) for n in os.listdir(args.root))
        print(f"figure: the --dist folder holds {len(os.listdir(args.root))} files, {dist_bytes / 1048576:.2f} MiB")

        browser = cdp.Browser(WIDTH, HEIGHT)
        for domain in ("Runtime.enable", "Page.enable", "Log.enable", "Performance.enable", "Network.enable"):
            browser.page(domain)
        browser.page("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1, mobile=True)
        browser.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        # Counts the page's requests for persistent storage (the browser's answer depends on how
        # much the site is used, which a fresh profile cannot show).
        browser.page("Page.addScriptToEvaluateOnNewDocument", source=(
            "if (navigator.storage && navigator.storage.persist) {"
            " const persist = navigator.storage.persist.bind(navigator.storage); window.cascadePersistAsked = 0;"
            " navigator.storage.persist = () => { window.cascadePersistAsked++; return persist(); }; }"))

        # Advertisements would cover the board at random; the rest is the game as a player gets it.
        # A link cannot move the saved progress elsewhere: the reloads below find it all the same.
        url = base + "?ads=never&data-dir=/elsewhere"
        mark = len(browser.events)
        browser.page("Page.navigate", url=url)
        first = wait_for_line(browser, r"Started level (\S+)", mark, 90).group(1)
        run.check("the game starts its first level", bool(first), first)
        run.check("the address may not set a data folder",
                  any('may not set "data-dir"' in line for line in console_lines(browser, mark)))
        timing = start_timing(browser)
        run.check("the loading screen's first frame is drawn", timing["firstFrame"] > 0)
        # A figure, not a check: a busy machine may take longer (docs/performance.md).
        print(f"figure: first visit: first frame {timing['firstFrame']:.0f} ms after the page's start "
              f"(goal: within 1 s), page loaded at {timing['load']:.0f} ms")
        before = settled(browser)  # the board's entrance
        check_game_frame(run, before, "first level")

        # The first tutorial is won by a swipe right and then one up, across the middle of the screen.
        mark = len(browser.events)
        cx, cy = WIDTH / 2, HEIGHT / 2
        audio = "(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none'"
        silent = browser.evaluate(audio)
        browser.swipe((cx - 110, cy), (cx + 110, cy))
        moved = settled(browser)  # resuming the sound takes a moment too
        heard = browser.evaluate(audio)
        # The game lets the context sleep after a second of silence; a sleep means it ran.
        slept = browser.evaluate("Module.cascadeAudioSleeps || 0")
        run.check("sound is running after the first touch", heard == "running" or slept > 0,
                  f"before the touch: {silent}, after: {heard}, put to sleep in silence {slept} times")
        run.check("a swipe by touch moves the blocks", board_signature(moved) != board_signature(before))
        browser.swipe((cx, cy + 110), (cx, cy - 110))
        second = wait_for_line(browser, r"Started level (\S+)", mark, 30).group(1)
        run.check("winning the level starts the next one", second != first, f"{first} then {second}")
        wait_saved(run, browser)

        # The installable, offline app: the worker has cached every file of the build, the
        # storage is persistent, and Chromium finds nothing against installing it.
        wait_until(browser, "navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
                   30, "no service worker controls the page")
        expected = sorted(["/"] + ["/" + n for n in os.listdir(args.root) if n != "sw.js"])
        caches = cached_files(browser)
        first_cache = next(iter(caches), "")
        run.check("the first visit caches every file of the build, in one cache of this version",
                  len(caches) == 1 and caches[first_cache] == expected and first_cache.startswith("cascade-"),
                  f"{caches} against {expected}")
        asked = browser.evaluate("[window.cascadePersistAsked, typeof Module.cascadeStoragePersisted]")
        run.check("the page asks for persistent storage and hears the answer", asked == [1, "boolean"], str(asked))
        errors = browser.page("Page.getInstallabilityErrors").get("installabilityErrors")
        run.check("Chromium finds the app installable", errors == [], str(errors))
        answer = browser.page("Page.getAppManifest")
        parsed = json.loads(answer.get("data") or "{}")
        run.check("the manifest parses without errors", answer.get("errors") == [], str(answer.get("errors")))
        run.check("the manifest's version is the cache's",
                  bool(parsed.get("version")) and first_cache.startswith(f"cascade-{parsed.get('version')}-"),
                  f"{parsed.get('version')} and {first_cache}")

        # Offline, the server gone too: the reload comes from the worker's cache and goes on at
        # the level reached.
        set_offline(browser, True)
        server.stop()
        mark = len(browser.events)
        browser.page("Page.reload")
        again = wait_for_line(browser, r"Started level (\S+)", mark, 90).group(1)
        run.check("offline, a reload goes on at the level it had reached", again == second,
                  f"reached {second}, started {again}")
        offline = start_timing(browser)
        print(f"figure: offline reload: first frame {offline['firstFrame']:.0f} ms after the page's start, "
              f"page loaded at {offline['load']:.0f} ms")
        after = settled(browser)
        check_game_frame(run, after, "after the offline reload")

        # The second tutorial is won offline; the level after it has no hand moving on it.
        mark = len(browser.events)
        browser.swipe((cx - 110, cy), (cx + 110, cy))
        settled(browser)
        browser.swipe((cx, cy + 110), (cx, cy - 110))
        third = wait_for_line(browser, r"Started level (\S+)", mark, 30).group(1)
        run.check("offline, winning the second tutorial starts the first ordinary level", third != again,
                  f"{again} then {third}")
        wait_saved(run, browser)
        mark = len(browser.events)
        browser.page("Page.reload")
        kept = wait_for_line(browser, r"Started level (\S+)", mark, 90).group(1)
        run.check("offline, the level won offline is kept across a reload", kept == third,
                  f"reached {third}, started {kept}")
        settled(browser)

        # A level waiting for the player draws nothing; a touch wakes it at once.
        frames = lambda: browser.evaluate("Module.cascadeFrames || 0")
        def busy():
            metrics = {m["name"]: m["value"] for m in browser.page("Performance.getMetrics")["metrics"]}
            return metrics.get("TaskDuration", 0.0), metrics.get("ScriptDuration", 0.0)
        idle_from = frames()
        task_from, script_from = busy()
        browser.pump(2.0)
        idle = frames() - idle_from
        task, script = busy()
        rest_busy = (task - task_from) * 500
        print(f"figure: {idle} frames ran in 2 s of a level at rest; the page's main thread was busy "
              f"{rest_busy:.1f} ms a second, {(script - script_from) * 500:.1f} ms of it script")
        # The canvas keeps its last frame on screen while nothing is drawn.
        check_game_frame(run, browser.screenshot(), "at rest")
        run.check("the page rests while the level waits for a swipe", idle <= 12,
                  f"{idle} frames ran in 2 s")
        run.check("at rest the page sleeps: its main thread is busy at most 1 ms a second", rest_busy <= 1.0,
                  f"{rest_busy:.2f} ms a second")
        browser.swipe((cx - 110, cy), (cx + 110, cy))
        browser.pump(0.5)
        woke = frames() - idle_from - idle
        run.check("a swipe wakes the resting page", woke >= 3, f"{woke} frames ran in the swipe's half second")
        if args.screenshot:
            after.save(args.screenshot)

        # A second build on the same address: its worker installs beside the first, takes over,
        # deletes the old cache, and the game goes on at the level reached.
        second_dist = os.path.join(work, "second")
        second_cache = dist.write(args.page, second_dist, note="a second build")
        server.start(second_dist)
        set_offline(browser, False)
        wait_saved(run, browser)
        mark = len(browser.events)
        browser.page("Page.reload")
        wait_for_line(browser, r"Started level (\S+)", mark, 90)
        wait_until(browser, f"caches.keys().then(names => names.length === 1 && names[0] === {json.dumps(second_cache)})",
                   30, f"the second build's worker did not replace the cache by {second_cache}")
        run.check("the second build's worker replaces the first build's cache", True)
        mark = len(browser.events)
        browser.page("Page.reload")
        newest = wait_for_line(browser, r"Started level (\S+)", mark, 90).group(1)
        run.check("under the second build the game goes on at the level reached", newest == third,
                  f"reached {third}, started {newest}")
        served = browser.evaluate("fetch('index.html').then(r => r.text())")
        run.check("the page is the second build's", "a second build" in served)

        # A second tab would write its own memory's progress over this one's: it waits, says so,
        # and once this tab is closed goes on from the level this one reached.
        reached = [m.group(1) for m in map(lambda l: re.search(r"Started level (\S+)", l), console_lines(browser))
                   if m][-1]
        deadline = time.monotonic() + 10
        while browser.evaluate("Module.cascadeSaving()") and time.monotonic() < deadline:
            browser.pump(0.1)
        first_tab = browser.target
        _, second_tab = browser.open_tab()
        browser.command("Runtime.enable", session=second_tab)
        mark = len(browser.events)
        browser.command("Page.navigate", session=second_tab, url=url)
        wait_for_line(browser, r"open in another tab", mark, 90, second_tab)
        browser.pump(3.0)
        early = [line for line in console_lines(browser, mark, second_tab) if "Started level" in line]
        run.check("a second tab does not play while the first is open", not early, "; ".join(early))
        status = browser.command("Runtime.evaluate", session=second_tab, returnByValue=True,
                                 expression="document.getElementById('status').textContent")["result"].get("value")
        run.check("the second tab says on screen that the game is open elsewhere", "another tab" in (status or ""),
                  repr(status))
        mark = len(browser.events)
        browser.command("Target.closeTarget", targetId=first_tab)
        browser.session = second_tab
        resumed = wait_for_line(browser, r"Started level (\S+)", mark, 90).group(1)
        run.check("once the first tab is closed the second goes on where it stopped", resumed == reached,
                  f"reached {reached}, started {resumed}")

        if args.figures:
            with open(args.figures, "a") as file:
                for name, (sent, raw) in sizes.items():
                    file.write(f"{name} {sent} {raw}\n")
                file.write(f"total {total}\ndist_bytes {dist_bytes}\nload_ms {timing['load']:.0f}\n"
                           f"first_frame_ms {timing['firstFrame']:.0f}\n"
                           f"offline_load_ms {offline['load']:.0f}\noffline_first_frame_ms {offline['firstFrame']:.0f}\n")
                file.write(f"rest_busy_ms_per_s {rest_busy:.2f}\n")
    except (Failure, cdp.BrowserError, dist.DistError) as error:
        run.check("the browser run", False, str(error))
    finally:
        if browser:
            browser.close()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{run.passed} passed, {run.failed} failed")
    return 1 if run.failed else 0


if __name__ == "__main__":
    sys.exit(main())
