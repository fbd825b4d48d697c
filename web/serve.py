#!/usr/bin/env python3
"""Serves a --dist folder of the browser build on 127.0.0.1 only, gzip-compressed where the browser
accepts it: a static host, no more."""
import argparse
import gzip
import http.server
import os
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
}


class Page(http.server.SimpleHTTPRequestHandler):
    compressed = {}  # path -> (mtime, gzip bytes)
    lock = threading.Lock()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)

    def do_GET(self):
        path = self.translate_path(self.path.split("?", 1)[0])
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        extension = os.path.splitext(path)[1]
        if not os.path.isfile(path) or extension not in TYPES:
            self.send_error(404, "not part of the game")
            return
        with open(path, "rb") as file:
            body = file.read()
        gzipped = "gzip" in self.headers.get("Accept-Encoding", "")
        if gzipped:
            mtime = os.path.getmtime(path)
            with Page.lock:
                cached = Page.compressed.get(path)
                if not cached or cached[0] != mtime:
                    cached = (mtime, gzip.compress(body, 9))
                    Page.compressed[path] = cached
            body = cached[1]
        self.send_response(200)
        self.send_header("Content-Type", TYPES[extension])
        self.send_header("Content-Length", str(len(body)))
        if gzipped:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, help="the folder with index.html")
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    parser.add_argument("--port-file", help="write the port there once listening")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit(f"serve: no index.html in {args.root}: run scripts/web first")
    os.chdir(args.root)
    # Loopback only: the page is for a browser on this machine.
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Page)
    server.verbose = args.verbose
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as file:
            file.write(str(port))
        os.replace(args.port_file + ".tmp", args.port_file)
    print(f"Cascade is served on http://127.0.0.1:{port}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
