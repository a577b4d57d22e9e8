#!/usr/bin/env python3
"""Loopback stand-in of the application server's department list.

Serves GET /app/getdepartments on 127.0.0.1 over https, once with a
certificate for 127.0.0.1 and once with another name's certificate, both
signed by a certificate authority made for this run (the HTTP client tests'
maker). The answer is the current content of the file "answer" in the
folder, so the test sets it before each request. Prints "READY <json>" with
the ports and the authority's path, and stops when its standard input
closes or after a time limit.
"""
import http.server
import json
import os
import ssl
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "net"))
from http_echo_server import make_certificates  # noqa: E402

LIFETIME_SECONDS = 600


def handler(folder):
    class Departments(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            if self.path.split("?")[0] != "/app/getdepartments":
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            with open(os.path.join(folder, "answer"), "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    return Departments


def serve(folder, crt, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(crt, key)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler(folder))
    server.daemon_threads = True
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    folder = sys.argv[1]
    ca, certs = make_certificates(folder)
    open(os.path.join(folder, "answer"), "wb").close()
    ports = {"https": serve(folder, *certs["local"]), "other": serve(folder, *certs["other"])}
    print("READY " + json.dumps({"ca": ca, "ports": ports}), flush=True)
    timer = threading.Timer(LIFETIME_SECONDS, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
