"""The run's certificates, made with the openssl tool: a certification
authority of its own, the server certificate it signs (for the domain, its
subdomains, localhost and 127.0.0.1), and an unrelated self-signed
certificate for checks that must fail."""

import os
import subprocess

TIMEOUT_S = 60


def _openssl(*args):
    done = subprocess.run(["openssl", *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=TIMEOUT_S, check=False)
    if done.returncode != 0:
        raise RuntimeError("openssl failed: " + done.stdout.decode(errors="replace"))


def _self_signed(key, certificate, name):
    _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-subj", "/CN=" + name,
             "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
             "-keyout", key, "-out", certificate)


def make(folder, domain, paths):
    """Makes whatever of the run's certificates is missing; a run folder that
    is used again keeps the authority the messenger may already trust."""
    if all(os.path.exists(paths[name]) for name in ("ca", "certificate", "key", "other_ca")):
        return
    ca_key = os.path.join(folder, "ca.key")
    _self_signed(ca_key, paths["ca"], "Tarnovelix local authority " + domain)
    _self_signed(os.path.join(folder, "other.key"), paths["other_ca"], "unrelated")
    request = os.path.join(folder, "server.csr")
    _openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + domain,
             "-keyout", paths["key"], "-out", request)
    extensions = os.path.join(folder, "server.ext")
    with open(extensions, "w", encoding="utf-8") as out:
        out.write("subjectAltName=DNS:%s,DNS:*.%s,DNS:localhost,IP:127.0.0.1\n" % (domain, domain))
        out.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    _openssl("x509", "-req", "-in", request, "-CA", paths["ca"], "-CAkey", ca_key, "-CAcreateserial",
             "-days", "30", "-extfile", extensions, "-out", paths["certificate"])
    for leftover in (request, extensions):
        os.remove(leftover)
