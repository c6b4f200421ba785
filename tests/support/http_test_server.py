#!/usr/bin/env python3
# A small HTTP server for the tests of the HTTP client and the HTTP built-ins.  It binds a free port on
# 127.0.0.1, prints the port on its first line and serves until it is killed.
#   GET  /hello          "hello world"
#   GET  /missing        404 "nope"
#   GET  /empty          200 with an empty body
#   GET  /zero           "ab", a zero byte, "cd"
#   GET  /big?n=N        N bytes of 'x'
#   GET  /silent         never answers
#   GET  /echo, POST /echo   "<method>:<body length>:<first 16 bytes of the body>"
#   POST /inspect        "expect=<the Expect header, or none> length=<body length> crc=<CRC-32 of the body, hex>"
#   GET  /log            the paths served so far, one per line
#   GET  /red.png        a PNG image of 6 x 2 opaque red pixels
#   GET  /files/NAME     the file NAME of the folder given on the command line
import http.server
import os
import struct
import sys
import time
import zlib

served = []
folder = sys.argv[1] if len(sys.argv) > 1 else None


def red_png(width, height):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    rows = b"".join(b"\0" + b"\xff\0\0\xff" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body):
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path != "/log":
            served.append("GET " + path)
        if path == "/hello":
            self.reply(200, b"hello world")
        elif path == "/missing":
            self.reply(404, b"nope")
        elif path == "/empty":
            self.reply(200, b"")
        elif path == "/zero":
            self.reply(200, b"ab\0cd")
        elif path.startswith("/big?n="):
            self.reply(200, b"x" * int(path[7:]))
        elif path == "/silent":
            time.sleep(30)
        elif path == "/echo":
            self.reply(200, b"GET:0:")
        elif path == "/log":
            self.reply(200, "\n".join(served).encode())
        elif path == "/red.png":
            self.reply(200, red_png(6, 2))
        elif path.startswith("/files/") and folder and "/" not in path[7:] and path[7:] not in ("", ".", ".."):
            try:
                with open(os.path.join(folder, path[7:]), "rb") as f:
                    self.reply(200, f.read())
            except OSError:
                self.reply(404, b"")
        else:
            self.reply(404, b"")

    def do_POST(self):
        served.append("POST " + self.path)
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path == "/inspect":
            expect = self.headers.get("Expect") or "none"
            self.reply(200, b"expect=%s length=%d crc=%08x" % (expect.encode(), len(body), zlib.crc32(body)))
        else:
            self.reply(200, b"POST:%d:" % len(body) + body[:16])


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
