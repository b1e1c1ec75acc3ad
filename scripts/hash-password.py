#!/usr/bin/env python3
"""Print the USERS.PAROLE value for a password.

Format: pbkdf2-sha256$<iterations>$<base64 salt>$<base64 hash>, with
hash = PBKDF2-HMAC-SHA256(password as UTF-8, salt, iterations, 32 bytes),
a fresh 16-byte random salt, standard base64 with padding.

The password is read from the terminal (not echoed) or, when stdin is not a
terminal, from the first line of stdin, so it never shows up in the process
list or the shell history:

    scripts/hash-password.py
    printf '%s\n' "$PASSWORD" | scripts/hash-password.py
"""

import argparse
import base64
import getpass
import hashlib
import os
import sys

DEFAULT_ITERATIONS = 600000
# The client refuses stored counts above this (a login must not hang).
MAX_ITERATIONS = 10000000


def make_hash(password: str, iterations: int = DEFAULT_ITERATIONS, salt: bytes | None = None) -> str:
    if salt is None:
        salt = os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, iterations, 32)
    return "pbkdf2-sha256${}${}${}".format(
        iterations,
        base64.b64encode(salt).decode("ascii"),
        base64.b64encode(digest).decode("ascii"),
    )


def main() -> int:
    parser = argparse.ArgumentParser(description="Print a salted PBKDF2 hash for USERS.PAROLE.")
    parser.add_argument("--iterations", type=int, default=DEFAULT_ITERATIONS,
                        help="PBKDF2 iterations (default %(default)s)")
    args = parser.parse_args()
    if not 1 <= args.iterations <= MAX_ITERATIONS:
        parser.error("--iterations must be between 1 and {}".format(MAX_ITERATIONS))

    if sys.stdin.isatty():
        password = getpass.getpass("Password: ")
    else:
        password = sys.stdin.readline().rstrip("\r\n")
    print(make_hash(password, args.iterations))
    return 0


if __name__ == "__main__":
    sys.exit(main())
