"""The run's certificates, made with the openssl tool: a certification
authority of its own, the server certificate it signs (for the domain, its
subdomains, localhost and 127.0.0.1), a certificate it signs for another
host, and an unrelated self-signed certificate for checks that must fail.
Each is made again at a start that finds it missing or running out."""

import os
import subprocess

TIMEOUT_S = 60
# As long as a developer's machine keeps a run folder; renewed at a start
# that finds less than a week left all the same.
AUTHORITY_DAYS = 3650
CERTIFICATE_DAYS = 825
RENEW_WITHIN_S = 7 * 24 * 3600


def _openssl(*args):
    done = subprocess.run(["openssl", *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=TIMEOUT_S, check=False)
    if done.returncode != 0:
        raise RuntimeError("openssl failed: " + done.stdout.decode(errors="replace"))


def _self_signed(key, certificate, name):
    _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", str(AUTHORITY_DAYS), "-subj", "/CN=" + name,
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
             "-days", str(CERTIFICATE_DAYS), "-extfile", extensions, "-out", certificate)
    for leftover in (request, extensions):
        os.remove(leftover)


def _lasts(certificate):
    """Whether the certificate is there and still valid a week from now."""
    if not os.path.exists(certificate):
        return False
    done = subprocess.run(["openssl", "x509", "-checkend", str(RENEW_WITHIN_S), "-noout", "-in", certificate],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT_S, check=False)
    return done.returncode == 0


def make(folder, domain, paths, tell):
    """Makes whatever of the run's certificates is missing or runs out
    within a week; a run folder that is used again keeps the authority the
    messenger may already trust as long as it lasts. tell(text) says what
    was renewed."""
    ca_key = os.path.join(folder, "ca.key")
    authority = _lasts(paths["ca"]) and os.path.exists(ca_key)
    if not authority:
        if os.path.exists(paths["ca"]):
            tell("the certificate authority %s runs out within a week: a new one is made, and clients that "
                 "trusted the old one must trust the new one" % paths["ca"])
        _self_signed(ca_key, paths["ca"], "Tarnovelix local authority " + domain)
    if not _lasts(paths["other_ca"]):
        _self_signed(os.path.join(folder, "other.key"), paths["other_ca"], "unrelated")
    if not authority or not _lasts(paths["certificate"]):
        if authority:
            tell("the server certificate %s runs out within a week: it is renewed" % paths["certificate"])
        _signed(folder, paths, ca_key, paths["key"], paths["certificate"], domain,
                "DNS:%s,DNS:*.%s,DNS:localhost,IP:127.0.0.1" % (domain, domain))
    if not authority or not _lasts(paths["elsewhere_certificate"]):
        _elsewhere(folder, paths, ca_key)


def _elsewhere(folder, paths, ca_key):
    # Signed by the run's authority but for a host the messenger never asks
    # for: only the name check can refuse it.
    _signed(folder, paths, ca_key, paths["elsewhere_key"], paths["elsewhere_certificate"], "elsewhere.invalid",
            "DNS:elsewhere.invalid")
