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


def jet_reader_seeds():
    # Small Access-made databases from the shared fixtures beside the checkout; none when they are absent.
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "fixtures", "jet4")
    names = ["adox_jet4.mdb", "V2003_no-password.mdb", "overflowTestV2000.mdb", "test2V2000.mdb"]
    seeds = {}
    for name in names:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                seeds[name] = f.read()
    return seeds


SEEDS = {"zip_reader_fuzz": zip_reader_seeds, "jet_reader_fuzz": jet_reader_seeds}


def main():
    name, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for seed_name, data in SEEDS.get(name, dict)().items():
        with open(os.path.join(folder, seed_name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
