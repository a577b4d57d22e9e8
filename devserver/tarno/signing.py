"""What the organisation program signs for the object stores and what the
stores check: upload tokens and file ids, signed with the run's store
secret, so that a store tells ours from made-up ones and a token of one run
is worthless in the next."""

import base64
import binascii
import hashlib
import hmac
import json


def _secret(settings):
    return bytes.fromhex(settings["store_secret"])


def sign(settings, text):
    return hmac.new(_secret(settings), text.encode("utf-8"), hashlib.sha256).hexdigest()[:32]


def new_fid(settings, body):
    return body + sign(settings, "fid|" + body)[:8]


def verify_fid(settings, fid):
    return len(fid) > 8 and hmac.compare_digest(fid[-8:], sign(settings, "fid|" + fid[:-8])[:8])


def new_token(settings, claims):
    body = base64.urlsafe_b64encode(json.dumps(claims, sort_keys=True).encode("utf-8")).decode("ascii")
    return body + "." + sign(settings, body)


def token_claims(settings, token):
    """The claims of a token of this run; None for any other text."""
    body, _, signature = token.rpartition(".")
    if not body or not hmac.compare_digest(signature.encode("utf-8"), sign(settings, body).encode("ascii")):
        return None
    try:
        claims = json.loads(base64.urlsafe_b64decode(body.encode("ascii")))
    except (ValueError, binascii.Error):
        return None
    return claims if isinstance(claims, dict) else None
