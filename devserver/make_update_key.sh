#!/bin/sh
# make_update_key.sh <private key> <public key>: the organisation server's
# update-signing key pair, RSA-1024 as the package format fixes it. The
# private key is readable by its owner only; the public key is in the
# PKCS#1 form the messenger reads.
set -eu
umask 077
openssl genrsa -out "$1.new" 1024 2>/dev/null
mv "$1.new" "$1"
umask 022
openssl rsa -in "$1" -RSAPublicKey_out -out "$2" 2>/dev/null
