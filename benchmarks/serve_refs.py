"""Serves a folder on a free loopback port and prints the port.

serve_refs.py FOLDER close|keep-alive

close answers as `python3 -m http.server` does (HTTP/1.0, one request per
connection); keep-alive answers in HTTP/1.1 and keeps the connection, with
TCP_NODELAY so that small answers are not held back by Nagle's algorithm
against the client's delayed acknowledgement (about 40 ms each).
"""
import functools
import http.server
import socket
import sys


class KeepAliveHandler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        super().setup()
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def log_message(self, *args):
        pass


class CloseHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    folder, mode = sys.argv[1], sys.argv[2]
    handler = KeepAliveHandler if mode == "keep-alive" else CloseHandler
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(handler, directory=folder))
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
