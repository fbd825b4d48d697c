"""A small DevTools-protocol client for headless Chromium, with only the standard library: the
browser's start, a WebSocket to it, commands and events of one page, and a PNG reader for the
screenshots it takes."""
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import time
import urllib.parse
import zlib


class BrowserError(RuntimeError):
    pass


def find_chromium():
    """The browser named by CASCADE_CHROMIUM, else the first chromium on PATH."""
    named = os.environ.get("CASCADE_CHROMIUM")
    if named:
        if not (os.path.isfile(named) and os.access(named, os.X_OK)):
            raise BrowserError(f"CASCADE_CHROMIUM={named} is not a program")
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise BrowserError("no chromium on PATH (scripts/setup --web installs Debian's), or set CASCADE_CHROMIUM")


class WebSocket:
    """A client WebSocket for the browser's loopback endpoint: text frames, masked as clients must."""

    def __init__(self, url, timeout=30):
        parts = urllib.parse.urlparse(url)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (
            f"GET {parts.path} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\n"
            "Upgrade: websocket\r\nConnection: Upgrade\r\n"
            f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
        )
        self.sock.sendall(request.encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise BrowserError("the browser closed the DevTools connection during the handshake")
            self.buffer += chunk
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise BrowserError("the browser refused the DevTools connection: " + head.decode(errors="replace"))

    def send(self, text):
        payload = text.encode()
        header = bytearray([0x81])
        n = len(payload)
        if n < 126:
            header.append(0x80 | n)
        elif n < 65536:
            header.append(0x80 | 126)
            header += struct.pack(">H", n)
        else:
            header.append(0x80 | 127)
            header += struct.pack(">Q", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(bytes(header) + mask + masked)

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(max(65536, n - len(self.buffer)))
            if not chunk:
                raise BrowserError("the browser closed the DevTools connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def receive(self):
        """The next whole text message (fragments joined); None once closed."""
        message = b""
        while True:
            first, second = self._read(2)
            opcode, n = first & 0x0F, second & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            if second & 0x80:
                mask = self._read(4)
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(self._read(n)))
            else:
                payload = self._read(n)
            if opcode == 0x8:
                return None
            if opcode == 0x9:  # ping
                continue
            message += payload
            if first & 0x80:
                return message.decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class Browser:
    """Headless Chromium on a fresh profile, driven over its DevTools pipe on loopback."""

    def __init__(self, width=390, height=844, scale=2.0, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="cascade-chromium-")
        flags = [
            find_chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            # Containers often give /dev/shm only 64 MB, which a renderer can run out of.
            "--disable-dev-shm-usage",
            f"--user-data-dir={self.profile}", "--remote-debugging-address=127.0.0.1",
            "--remote-debugging-port=0", f"--window-size={width},{height}", *extra_flags,
        ]
        # Chromium refuses to start as root with its sandbox; users are not root, so only then.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(flags + ["about:blank"], stdout=self.log, stderr=self.log,
                                        stdin=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise BrowserError("chromium did not start; its log: " + self.log_text()[-2000:])
            time.sleep(0.05)
        time.sleep(0.05)
        with open(port_file) as file:
            port, path = file.read().split()[:2]
        self.ws = WebSocket(f"ws://127.0.0.1:{port}{path}")
        self.next_id = 0
        self.events = []
        self.target, self.session = self.open_tab()
        self.width, self.height, self.scale = width, height, scale

    def open_tab(self):
        """A new tab on about:blank in the same profile, attached: its target and session."""
        target = self.command("Target.createTarget", url="about:blank")["targetId"]
        return target, self.command("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]

    def log_text(self):
        try:
            with open(os.path.join(self.profile, "chromium.log"), "rb") as file:
                return file.read().decode(errors="replace")
        except OSError:
            return ""

    def command(self, method, session=None, timeout=60, **params):
        self.next_id += 1
        ident = self.next_id
        message = {"id": ident, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        deadline = time.monotonic() + timeout
        while True:
            self.ws.sock.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                text = self.ws.receive()
            except socket.timeout:
                raise BrowserError(f"{method}: no answer in {timeout} s")
            if text is None:
                raise BrowserError(f"{method}: the browser closed the connection")
            reply = json.loads(text)
            if reply.get("id") == ident:
                if "error" in reply:
                    raise BrowserError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def page(self, method, **params):
        return self.command(method, session=self.session, **params)

    def pump(self, seconds):
        """Collects events for up to `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            self.ws.sock.settimeout(left)
            try:
                text = self.ws.receive()
            except socket.timeout:
                return
            if text is None:
                raise BrowserError("the browser closed the connection")
            reply = json.loads(text)
            if "method" in reply:
                self.events.append(reply)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def screenshot(self):
        data = self.page("Page.captureScreenshot", format="png")["data"]
        return Png(base64.b64decode(data))

    def touch(self, kind, points):
        self.page("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1} for x, y in points])

    def swipe(self, start, end, steps=8, seconds=0.15):
        """A finger drawn from `start` to `end` in CSS pixels."""
        self.touch("touchStart", [start])
        for i in range(1, steps + 1):
            t = i / steps
            self.pump(seconds / steps)
            self.touch("touchMove", [(start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t)])
        self.touch("touchEnd", [])

    def close(self):
        if getattr(self, "ws", None):
            self.ws.close()
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Png:
    """The pixels of an 8-bit RGB or RGBA PNG, as Chromium writes its screenshots."""

    def __init__(self, data):
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError("not a PNG")
        self.data = data
        pos, chunks = 8, b""
        while pos < len(data):
            n, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + n]
            if kind == b"IHDR":
                self.width, self.height, depth, color = struct.unpack(">IIBB", body[:10])
                if depth != 8 or color not in (2, 6):
                    raise ValueError(f"PNG of depth {depth} and colour type {color} is not read here")
                self.channels = 3 if color == 2 else 4
            elif kind == b"IDAT":
                chunks += body
            pos += 12 + n
        raw = zlib.decompress(chunks)
        stride = self.width * self.channels
        rows, previous = [], bytearray(stride)
        c = self.channels
        for y in range(self.height):
            start = y * (stride + 1)
            kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
            for x in range(stride):
                a = line[x - c] if x >= c else 0
                b = previous[x]
                cc = previous[x - c] if x >= c else 0
                if kind == 1:
                    line[x] = (line[x] + a) & 0xFF
                elif kind == 2:
                    line[x] = (line[x] + b) & 0xFF
                elif kind == 3:
                    line[x] = (line[x] + ((a + b) >> 1)) & 0xFF
                elif kind == 4:
                    p = a + b - cc
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - cc)
                    line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else cc)) & 0xFF
            rows.append(bytes(line))
            previous = line
        self.rows = rows

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[x * self.channels:x * self.channels + 3])

    def region(self, left, top, right, bottom, step=4):
        return [self.pixel(x, y) for y in range(top, bottom, step) for x in range(left, right, step)]

    def save(self, path):
        with open(path, "wb") as file:
            file.write(self.data)
