#!/usr/bin/env python3
"""Loopback HTTP and HTTPS echo server for the HTTP client's tests.

Makes a certificate authority for this run with the openssl tool, signs a
certificate for localhost and 127.0.0.1 and one for another name, and serves
on 127.0.0.1: plain http, https, https with the other name's certificate, and
https that speaks only TLS 1.0. Every request is answered with a JSON echo of
its method, path, raw query, headers and body. Prints one line
"READY <json>" with the ports and the authority's path, and stops when its
standard input closes or after a time limit.
"""
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import warnings

# TLS 1.0 is deprecated, which is why one port speaks it: to be refused.
warnings.simplefilter("ignore", DeprecationWarning)

LIFETIME_SECONDS = 600


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True, timeout=60)


def make_certificates(folder):
    ca_key, ca_crt = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.crt")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_crt,
            "-days", "2", "-subj", "/CN=Tarnovelix test authority",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    made = {}
    for name, san in (("local", "DNS:localhost,IP:127.0.0.1"), ("other", "DNS:other.invalid")):
        key, csr, crt = (os.path.join(folder, name + ext) for ext in (".key", ".csr", ".crt"))
        ext = os.path.join(folder, name + ".ext")
        with open(ext, "w") as f:
            f.write("subjectAltName=%s\nextendedKeyUsage=serverAuth\n" % san)
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
                "-subj", "/CN=" + san.split(",")[0].split(":")[1])
        openssl("x509", "-req", "-in", csr, "-CA", ca_crt, "-CAkey", ca_key, "-CAcreateserial",
                "-out", crt, "-days", "2", "-extfile", ext)
        made[name] = (crt, key)
    return ca_crt, made


class Echo(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path, _, query = self.path.partition("?")
        reply = json.dumps({
            "method": self.command,
            "path": path,
            "query": query,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
        }).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    do_GET = answer
    do_POST = answer

    def log_message(self, *args):
        pass


def serve(context):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Echo)
    server.daemon_threads = True
    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def tls_context(crt, key, tls10_only=False):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    if tls10_only:
        context.set_ciphers("ALL:@SECLEVEL=0")
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1
    context.load_cert_chain(crt, key)
    return context


def main():
    folder = sys.argv[1]
    ca, certs = make_certificates(folder)
    ports = {
        "http": serve(None),
        "https": serve(tls_context(*certs["local"])),
        "other": serve(tls_context(*certs["other"])),
        "tls10": serve(tls_context(*certs["local"], tls10_only=True)),
    }
    print("READY " + json.dumps({"ca": ca, "ports": ports}), flush=True)
    timer = threading.Timer(LIFETIME_SECONDS, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
