"""The run's certificates, made with the openssl tool: a certification
authority of its own, the server certificate it signs (for the domain, its
subdomains, localhost and 127.0.0.1), a certificate it signs for another
host, and an unrelated self-signed certificate for checks that must fail."""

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


def _signed(folder, paths, ca_key, key, certificate, name, alt_names):
    request = os.path.join(folder, name + ".csr")
    _openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name,
             "-keyout", key, "-out", request)
    extensions = os.path.join(folder, name + ".ext")
    with open(extensions, "w", encoding="utf-8") as out:
        out.write("subjectAltName=%s\n" % alt_names)
        out.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    _openssl("x509", "-req", "-in", request, "-CA", paths["ca"], "-CAkey", ca_key, "-CAcreateserial",
             "-days", "30", "-extfile", extensions, "-out", certificate)
    for leftover in (request, extensions):
        os.remove(leftover)


def make(folder, domain, paths):
    """Makes whatever of the run's certificates is missing; a run folder that
    is used again keeps the authority the messenger may already trust."""
    ca_key = os.path.join(folder, "ca.key")
    if all(os.path.exists(paths[name]) for name in ("ca", "certificate", "key", "other_ca")):
        if not os.path.exists(paths["elsewhere_certificate"]) and os.path.exists(ca_key):
            _elsewhere(folder, paths, ca_key)
        return
    _self_signed(ca_key, paths["ca"], "Tarnovelix local authority " + domain)
    _self_signed(os.path.join(folder, "other.key"), paths["other_ca"], "unrelated")
    _signed(folder, paths, ca_key, paths["key"], paths["certificate"], domain,
            "DNS:%s,DNS:*.%s,DNS:localhost,IP:127.0.0.1" % (domain, domain))
    _elsewhere(folder, paths, ca_key)


def _elsewhere(folder, paths, ca_key):
    # Signed by the run's authority but for a host the messenger never asks
    # for: only the name check can refuse it.
    _signed(folder, paths, ca_key, paths["elsewhere_key"], paths["elsewhere_certificate"], "elsewhere.invalid",
            "DNS:elsewhere.invalid")
