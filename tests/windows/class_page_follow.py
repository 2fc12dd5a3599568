#!/usr/bin/env python3
"""Follows the class page's WebSocket as a browser would, from outside the program, with nothing
but Python's standard library: the upgrade with a fresh key (the server's accept value checked),
then the server's frames. Prints the first message (the snapshot) and the first update after it
that carries the live readings, each as one line of JSON:
  snapshot {...}
  update {...}
Exits 1 when the upgrade is refused or wrong, or no such update comes within SECONDS.

  class_page_follow.py ADDRESS SECONDS      (ADDRESS: http://HOST:PORT/CODE/, as the program shows it)
"""
import base64
import hashlib
import json
import os
import socket
import struct
import sys
import time
import urllib.parse

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def fail(why):
    print("FAIL: " + why, flush=True)
    sys.exit(1)


class Connection:
    def __init__(self, address, deadline):
        url = urllib.parse.urlsplit(address)
        self.deadline = deadline
        try:
            self.sock = socket.create_connection((url.hostname, url.port or 80), timeout=10)
        except OSError as error:
            fail("cannot connect to %s: %s" % (url.netloc, error))
        key = base64.b64encode(os.urandom(16))
        self.sock.sendall(b"GET " + url.path.encode() + b"live HTTP/1.1\r\n"
                          b"Host: " + url.netloc.encode() + b"\r\n"
                          b"Origin: http://" + url.netloc.encode() + b"\r\n"
                          b"Upgrade: websocket\r\nConnection: Upgrade\r\n"
                          b"Sec-WebSocket-Key: " + key + b"\r\n"
                          b"Sec-WebSocket-Version: 13\r\n\r\n")
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self._receive()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        if not lines[0].startswith("HTTP/1.1 101"):
            fail("the upgrade was answered: " + lines[0])
        headers = {k.strip().lower(): v.strip() for k, v in
                   (line.split(":", 1) for line in lines[1:] if ":" in line)}
        accept = base64.b64encode(hashlib.sha1(key + GUID).digest()).decode()
        if headers.get("sec-websocket-accept") != accept:
            fail("wrong Sec-WebSocket-Accept: %r" % headers.get("sec-websocket-accept"))

    def _receive(self):
        if time.monotonic() > self.deadline:
            fail("nothing more from the server in time")
        self.sock.settimeout(max(0.1, self.deadline - time.monotonic()))
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            fail("nothing more from the server in time")
        if not data:
            fail("the server closed the connection")
        self.buffer += data

    def _take(self, n):
        while len(self.buffer) < n:
            self._receive()
        taken, self.buffer = self.buffer[:n], self.buffer[n:]
        return taken

    def _send(self, opcode, payload):
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(bytes([0x80 | opcode, 0x80 | len(payload)]) + mask + masked)

    def message(self):
        """The next text message; pings are answered on the way."""
        while True:
            first, second = self._take(2)
            if second & 0x80:
                fail("the server masked a frame")
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._take(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._take(8))[0]
            payload = self._take(length)
            opcode = first & 0x0F
            if not first & 0x80:
                fail("the server fragmented a message")
            if opcode == 0x1:
                return payload.decode("utf-8")
            if opcode == 0x9:
                self._send(0xA, payload)
            elif opcode == 0x8:
                fail("the server closed the WebSocket")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    address, seconds = sys.argv[1], float(sys.argv[2])
    connection = Connection(address, time.monotonic() + seconds)
    snapshot = json.loads(connection.message())
    print("snapshot " + json.dumps(snapshot, ensure_ascii=False, sort_keys=True), flush=True)
    while True:
        update = json.loads(connection.message())
        if "live" in update:
            print("update " + json.dumps(update, ensure_ascii=False, sort_keys=True), flush=True)
            return


if __name__ == "__main__":
    main()
