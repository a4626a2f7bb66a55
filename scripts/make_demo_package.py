#!/usr/bin/env python3
"""Makes the demo package, and the host's previous add-on database, for the demo and the end-to-end tests.

  make_demo_package.py --jettool JETTOOL package OUTDIR [--damaged-entry] [--no-database] [--cover-size WxH]
      OUTDIR/packages.zip: install.jpg, finish.jpg, models.zip and db_materials.zip, ready for pack.sh.
      models.zip is laid out as shipped packages are: one package folder (PACKAGE) holding dodatki.mdb, the
      model files and a folder of textures, the folder's text and picture at the top, "\\" as the separator
      and the UTF-8 flag on every entry.
      --damaged-entry   one model file after dodatki.mdb has damaged compressed data
      --no-database     the package's dodatki.mdb is a text file, not a database
      --cover-size WxH  the size of the two covers (default 1040x585, the window's own size)

  make_demo_package.py --jettool JETTOOL previous FILE [--duplicate-id] [--extra-rows N]
      The database a host holds from an earlier install of the package.
      --duplicate-id    its Dodatki has no primary key and one ID twice, so merging it must fail
      --extra-rows N    N more Dodatki rows, IDs 1000 on, "Model N" (IDs the package does not name: kept)

The rows, and what the merge makes of them:

  Dodatki      package:  101 (new text for 101), 102, 103 "DELETE", 104
               previous: 101, 103, 105
               merged:   101 from the package, 105, 102, 104   (103 deleted)
  info_producent package: "Stolarnia Demo" (new address); previous: "Stolarnia Demo", "Tartak Północ"
               merged:   "Stolarnia Demo" from the package, "Tartak Północ"
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import zipfile

PACKAGE = "DemoMeble"
UTF8_FLAG = 0x800
COVER_SIZE = "1040x585"  # the window's client size: the buttons keep their places
INSTALL_COLOR = "#1F4E79"
FINISH_COLOR = "#2E7D32"

PRODUCENT_COLUMNS = [
    ("Producent", 50), ("Nazwa", 50), ("Ulica", 50), ("Miasto", 50), ("kod", 10), ("Tel", 50), ("Fax", 50),
    ("e_mail", 50), ("osoba", 50),
]
DODATKI_TEXT_COLUMNS = [
    ("Producent", 30), ("Grupa", 30), ("Typ", 30), ("Nazwa", 100), ("JPG", 30), ("Kod_Producenta", 30),
    None,  # Dodatek_wst, Yes/No
    ("Kod_Wstawiania", 3), ("Kolor", 30), ("DWG", 30), ("Wysokosc", 10), ("Opis_Produktu", 255),
    ("Kod_Dodatku1", 30), ("Kod_Dodatku2", 30), ("Kod_Dodatku3", 30), ("Kod_Dodatku4", 30),
    ("Opis_Koloru", 255), ("cena", 50), ("vat", 50), ("marza", 50), ("upust", 50), ("kolorystyka", 50),
    ("wymiar X", 50), ("wymiar Y", 50), ("wymiar Z", 50), ("typ_standardowy", 250),
]

# Models of the package: code, name, group.
MODELS = [
    ("A101", "Szafka dębowa wisząca 60", "Szafki"),
    ("A102", "Szafka dębowa stojąca 80", "Szafki"),
    ("A104", "Blat kuchenny orzech 120", "Blaty"),
]


def schema(primary_key):
    dodatki = [{"name": "ID", "type": "long"}]
    for col in DODATKI_TEXT_COLUMNS:
        if col is None:
            dodatki.append({"name": "Dodatek_wst", "type": "boolean"})
        else:
            dodatki.append({"name": col[0], "type": "text", "size": col[1]})
    table = {"name": "Dodatki", "columns": dodatki}
    if primary_key:
        table["primaryKey"] = {"name": "Primary", "column": "ID"}
    producent = {"name": "info_producent",
                 "columns": [{"name": n, "type": "text", "size": s} for n, s in PRODUCENT_COLUMNS]}
    return {"tables": [producent, table]}


def dodatek(id_, nazwa, code, grupa="Szafki", opis=""):
    return {"ID": id_, "Producent": "Stolarnia Demo", "Grupa": grupa, "Typ": "Meble", "Nazwa": nazwa,
            "JPG": code + ".jpg", "Kod_Producenta": code, "Dodatek_wst": False, "DWG": code + ".mdl",
            "Opis_Produktu": opis, "cena": "1000", "vat": "23", "wymiar X": "600", "wymiar Y": "320",
            "wymiar Z": "720"}


def package_rows():
    producers = [{"Producent": "Stolarnia Demo", "Nazwa": "Stolarnia Demo sp. z o.o.", "Ulica": "ul. Leśna 7",
                  "Miasto": "Żywiec", "kod": "34-300", "e_mail": "biuro@stolarnia.invalid"}]
    dodatki = [
        dodatek(101, MODELS[0][1], MODELS[0][0], opis="Nowy opis: fronty olejowane"),
        dodatek(102, MODELS[1][1], MODELS[1][0]),
        {"ID": 103, "Nazwa": "DELETE"},
        dodatek(104, MODELS[2][1], MODELS[2][0], grupa="Blaty"),
    ]
    return producers, dodatki


def previous_rows(duplicate_id, extra_rows=0):
    producers = [
        {"Producent": "Stolarnia Demo", "Nazwa": "Stolarnia Demo s.c.", "Ulica": "ul. Stara 1", "Miasto": "Bielsko"},
        {"Producent": "Tartak Północ", "Nazwa": "Tartak Północ", "Miasto": "Gdańsk"},
    ]
    dodatki = [
        dodatek(101, "Szafka dębowa wisząca 60 (stara)", "A101", opis="Stary opis"),
        dodatek(103, "Szafka wycofana", "A103"),
        dodatek(105, "Półka ścienna sosna", "A105", grupa="Półki"),
    ]
    if duplicate_id:
        dodatki.append(dodatek(105, "Półka ścienna sosna (kopia)", "A105", grupa="Półki"))
    for i in range(1000, 1000 + extra_rows):
        dodatki.append(dodatek(i, "Model %d" % i, "M%d" % i, grupa="Inne"))
    return producers, dodatki


def make_database(jettool, path, primary_key, producers, dodatki):
    with tempfile.TemporaryDirectory() as tmp:
        def write(name, value):
            p = os.path.join(tmp, name)
            with open(p, "w", encoding="utf-8") as f:
                json.dump(value, f, ensure_ascii=False)
            return p
        if os.path.exists(path):
            os.remove(path)
        subprocess.run([jettool, "create", path, write("schema.json", schema(primary_key))], check=True)
        for table, rows in (("info_producent", producers), ("Dodatki", dodatki)):
            subprocess.run([jettool, "load", path, table, write(table + ".json", rows)], check=True,
                           stdout=subprocess.DEVNULL)


# Named by file, so that convert needs no font configuration of its own (scripts/setup.sh installs DejaVu).
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def image(path, size, color, text=None, pointsize=44):
    cmd = ["convert", "-size", size, "xc:" + color]
    if text:
        cmd += ["-font", FONT, "-fill", "white", "-gravity", "center", "-pointsize", str(pointsize),
                "-annotate", "+0+0", text]
    cmd += ["-quality", "90", path]
    subprocess.run(cmd, check=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Utf8ZipInfo(zipfile.ZipInfo):
    """An entry whose name is stored in UTF-8 with the flag set, ASCII names too (zipfile sets it only for
    names that need it)."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("utf-8"), self.flag_bits | UTF8_FLAG


def write_zip(path, entries):
    """Entries as (name, bytes); every name carries the UTF-8 flag, as the shipped archives do."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = Utf8ZipInfo(name, date_time=(2024, 5, 6, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)


def damage_entry(path, name):
    """Flips bytes in the compressed data of entry `name`, leaving the archive's records intact."""
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
    data = bytearray(read(path))
    start = info.header_offset + 30 + len(info.filename.encode("utf-8")) + len(info.extra)
    for i in range(start, start + min(8, info.compress_size)):
        data[i] ^= 0x5A
    with open(path, "wb") as f:
        f.write(data)


def make_package(args):
    out = os.path.abspath(args.outdir)
    parts = os.path.join(out, "parts")
    os.makedirs(parts, exist_ok=True)

    image(os.path.join(parts, "install.jpg"), args.cover_size, INSTALL_COLOR,
          "Pakiet demonstracyjny\nStolarnia Demo")
    image(os.path.join(parts, "finish.jpg"), args.cover_size, FINISH_COLOR, "Instalacja zakończona")

    db = os.path.join(parts, "dodatki.mdb")
    if args.no_database:
        with open(db, "w", encoding="utf-8") as f:
            f.write("To nie jest baza danych.\r\n")
    else:
        make_database(args.jettool, db, True, *package_rows())

    pkg = PACKAGE + "\\"
    models = [(pkg + "dodatki.mdb", read(db))]
    for code, name, _ in MODELS:
        thumb = os.path.join(parts, code + ".jpg")
        image(thumb, "96x96", "#8D6E63", code, 20)
        models.append((pkg + code + ".jpg", read(thumb)))
        models.append((pkg + code + ".mdl", ("model %s: %s\r\n" % (code, name)).encode("utf-8") * 40))
        models.append((pkg + code + ".mtl", ("materiał %s: dąb\r\n" % code).encode("utf-8")))
    models.append((pkg + "opis pakietu.txt", "Stolarnia Demo, pakiet demonstracyjny\r\n".encode("utf-8")))
    for texture, color in (("dąb.jpg", "#A1887F"), ("orzech.jpg", "#5D4037")):
        path = os.path.join(parts, "texture.jpg")
        image(path, "128x128", color)
        models.append((pkg + "tekstury\\" + texture, read(path)))
    models.append((PACKAGE + ".txt", (PACKAGE + "\r\n").encode("utf-8")))
    models.append((PACKAGE + ".jpg", read(os.path.join(parts, "install.jpg"))))
    models_zip = os.path.join(parts, "models.zip")
    write_zip(models_zip, models)
    if args.damaged_entry:
        damage_entry(models_zip, pkg + MODELS[1][0] + ".mdl")

    materials = []
    for name, color in (("Drewno\\dąb jasny.jpg", "#D7CCC8"), ("Drewno\\orzech.jpg", "#6D4C41"),
                        ("Kamień\\granit.jpg", "#616161")):
        path = os.path.join(parts, "material.jpg")
        image(path, "128x128", color)
        materials.append((name, read(path)))
    materials_zip = os.path.join(parts, "db_materials.zip")
    write_zip(materials_zip, materials)

    write_zip(os.path.join(out, "packages.zip"),
              [(n, read(os.path.join(parts, n))) for n in ("install.jpg", "finish.jpg", "models.zip",
                                                           "db_materials.zip")])


def make_previous(args):
    make_database(args.jettool, os.path.abspath(args.file), not args.duplicate_id,
                  *previous_rows(args.duplicate_id, args.extra_rows))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--jettool", required=True, help="the jettool program of the build")
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("package")
    p.add_argument("outdir")
    p.add_argument("--damaged-entry", action="store_true")
    p.add_argument("--no-database", action="store_true")
    p.add_argument("--cover-size", default=COVER_SIZE)
    p.set_defaults(run=make_package)
    q = sub.add_parser("previous")
    q.add_argument("file")
    q.add_argument("--duplicate-id", action="store_true")
    q.add_argument("--extra-rows", type=int, default=0)
    q.set_defaults(run=make_previous)
    args = parser.parse_args()
    try:
        args.run(args)
    except (subprocess.CalledProcessError, OSError) as e:
        print("make_demo_package: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
