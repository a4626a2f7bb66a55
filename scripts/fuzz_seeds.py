#!/usr/bin/env python3
"""Writes a small seed corpus for one fuzzer: fuzz_seeds.py NAME FOLDER. Unknown names get no seeds."""
import io
import os
import sys
import zipfile


def zip_bytes(entries, comment=b"", force_zip64=False, compression=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", compression) as z:
        z.comment = comment
        for name, data in entries:
            info = zipfile.ZipInfo(name)
            info.compress_type = compression
            with z.open(info, "w", force_zip64=force_zip64) as f:
                f.write(data)
    return buf.getvalue()


def zip_reader_seeds():
    text = b"".join(b"line %d\n" % i for i in range(300))
    pkg = [("pkg\\dodatki.mdb", text), ("pkg\\tex\\a.jpg", bytes(range(256)) * 4), ("pkg.txt", b"pkg\r\n")]
    return {
        "package": zip_bytes(pkg) + b"\xef\xbb\xbf",
        "stored": zip_bytes(pkg, compression=zipfile.ZIP_STORED),
        "comment": zip_bytes([("a/b.txt", b"bravo")], comment=b"a comment"),
        "polish": zip_bytes([("\u0141\u00f3\u017cko \u0105\u0107\u0119.txt", b"utf-8 name"), ("dir/", b"")]),
        "zip64": zip_bytes([("big.bin", text)], force_zip64=True),
        "empty": zip_bytes([]),
    }


SEEDS = {"zip_reader_fuzz": zip_reader_seeds}


def main():
    name, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for seed_name, data in SEEDS.get(name, dict)().items():
        with open(os.path.join(folder, seed_name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
