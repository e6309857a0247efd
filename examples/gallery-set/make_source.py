#!/usr/bin/env python3
"""Writes the example installation source into source/ beside this script.

The output is the same bytes on every run (fixed zip times and attributes,
entries in a fixed order, no time stamps in the XML), so the committed files
can be checked against a fresh run:

    python3 examples/gallery-set/make_source.py && git status examples/

An optional argument names another folder to write into (the tests compare
such a fresh copy with the committed one).
"""

import binascii
import os
import shutil
import struct
import sys
import zipfile
import zlib
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "source")

# The set's GUIDs, shared with config/configuration.xml.
GALLERY_GUID = "7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13"
MAPS_GUID = "4b8e2d70-93c1-4f5a-a6d2-0e7c3f19b845"
SHAPES_GUID = "c2a91f36-5e04-4d7b-b8f3-61d0a4e7c259"

BASE_ID = "http://orvan.example/galleries/mosaiq-example"
LOM_NS = "http://ltsc.ieee.org/xsd/LOM"
GALLERY_NS = "http://orvan.example/2006-01/gallery"
IMSCP_NS = "http://www.imsglobal.org/xsd/imscp_v1p1"
ADLCP_NS = "http://www.adlnet.org/xsd/adlcp_v1p3"
SCRIVLET_NS = "http://orvan.example/2006-01/scrivlet"
FILE_SOURCE = "ORVAN Scrivlet Linux Version 1.0.92.0"
BOM = "\ufeff"  # what the gallery writes for an empty text

ZIP_TIME = (2026, 1, 1, 0, 0, 0)
PACK_NAME = "mosaiq-example-de.zip"

# Collections: (category GUID, archive name in the source, manifest id, version,
# titles, organization, folders). A folder is (id, en, de, items, subfolders);
# an item is (id, href, en title, de title, en keywords, de keywords, kind).
MAPS = {
    "guid": MAPS_GUID,
    "file": "maps.gallery",
    "id": BASE_ID + "/maps",
    "version": "1",
    "titles": {"en": "Maps", "de": "Karten"},
    "organization": (BASE_ID + "/maps/organization", "Example maps"),
    "folders": [
        (BASE_ID + "/maps/folder", "Maps", "Karten", [
            (BASE_ID + "/maps/compass-rose", "example-maps/compass-rose.galleryitem",
             "Compass rose", "Windrose", ["compass", "north"], ["Kompass", "Norden"], "drawing"),
            (BASE_ID + "/maps/grid", "example-maps/grid.galleryitem",
             "Map grid", "Kartengitter", ["grid"], ["Gitter"], "picture"),
            (BASE_ID + "/maps/scale-bar", "example-maps/scale-bar.galleryitem",
             "Scale bar", "Maßstabsleiste", ["scale", "distance"], ["Maßstab", "Entfernung"], "drawing"),
        ], []),
    ],
}

SHAPES = {
    "guid": SHAPES_GUID,
    "file": "shapes.gallery",
    "id": BASE_ID + "/shapes",
    "version": "1",
    "titles": {"en": "Shapes", "de": "Formen"},
    "organization": (BASE_ID + "/shapes/organization", "Example shapes"),
    "folders": [
        (BASE_ID + "/shapes/folder", "Shapes", "Formen", [
            (BASE_ID + "/shapes/circle", "example-shapes/circle.galleryitem",
             "Circle", "Kreis", ["round"], ["rund"], "drawing"),
        ], [
            (BASE_ID + "/shapes/polygons", "Polygons", "Vielecke", [
                (BASE_ID + "/shapes/triangle", "example-shapes/triangle.galleryitem",
                 "Triangle", "Dreieck", ["corner"], ["Ecke"], "drawing"),
                (BASE_ID + "/shapes/star", "example-shapes/star.galleryitem",
                 "Star", "Stern", ["point"], ["Zacke"], "picture"),
            ], []),
        ]),
    ],
}

COLLECTIONS = [MAPS, SHAPES]

FORMATS = {
    "drawing": "application/x-orvanco-galleryitem;x-original-type=image/xml+svg",
    "picture": "application/x-orvanco-galleryitem;x-original-type=image/png",
}

COLOURS = {
    "compass-rose": (200, 40, 40), "grid": (40, 120, 200), "scale-bar": (30, 30, 30),
    "circle": (230, 160, 20), "triangle": (40, 160, 60), "star": (140, 60, 180),
}

SHAPES_SVG = {
    "compass-rose": '<polygon points="50,0 60,40 100,50 60,60 50,100 40,60 0,50 40,40" fill="#c82828"/>',
    "grid": '<path d="M0 25H100M0 50H100M0 75H100M25 0V100M50 0V100M75 0V100" stroke="#2878c8"/>',
    "scale-bar": '<rect x="0" y="40" width="50" height="20" fill="#1e1e1e"/>'
                 '<rect x="50" y="40" width="50" height="20" fill="none" stroke="#1e1e1e"/>',
    "circle": '<circle cx="50" cy="50" r="45" fill="#e6a014"/>',
    "triangle": '<polygon points="50,5 95,95 5,95" fill="#28a03c"/>',
    "star": '<polygon points="50,0 61,35 98,35 68,57 79,91 50,70 21,91 32,57 2,35 39,35" fill="#8c3cb4"/>',
}


def short_name(item_id):
    return item_id.rsplit("/", 1)[1]


def png(width, height, rgb):
    """A plain RGB picture of one colour with a darker frame."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", binascii.crc32(body) & 0xFFFFFFFF)
    dark = bytes(c // 2 for c in rgb)
    rows = b""
    for y in range(height):
        row = b"\0"
        for x in range(width):
            edge = x in (0, width - 1) or y in (0, height - 1)
            row += dark if edge else bytes(rgb)
        rows += row
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


class Xml:
    """Indented XML text, elements and attributes in the order written."""

    def __init__(self):
        self.lines = ['<?xml version="1.0" encoding="UTF-8"?>']
        self.depth = 0

    def open(self, name, **attributes):
        self.lines.append("  " * self.depth + "<" + name + self._attributes(attributes) + ">")
        self.depth += 1

    def close(self, name):
        self.depth -= 1
        self.lines.append("  " * self.depth + "</" + name + ">")

    def text(self, name, value, **attributes):
        self.lines.append("  " * self.depth + "<" + name + self._attributes(attributes) + ">"
                          + escape(value) + "</" + name + ">")

    def empty(self, name, **attributes):
        self.lines.append("  " * self.depth + "<" + name + self._attributes(attributes) + "/>")

    @staticmethod
    def _attributes(attributes):
        # Names with a prefix are given with "__" for ":".
        return "".join(" " + k.replace("__", ":") + "=" + quoteattr(v) for k, v in attributes.items())

    def bytes(self):
        return ("\n".join(self.lines) + "\n").encode("utf-8")


def lom_string(xml, language, value):
    xml.text("lom:string", value if value else BOM, language=language)


def write_lom(xml, identifier, titles, keywords, version, item_format=None, standalone=False):
    """The LOM block as the gallery's metadata writer lays it out."""
    if standalone:
        xml.open("lom:lom", xmlns__lom=LOM_NS, xmlns__orvangallery=GALLERY_NS)
    else:
        xml.open("lom:lom")
    xml.open("lom:general")
    xml.open("lom:identifier")
    xml.text("lom:category", "URI")
    xml.text("lom:entry", identifier)
    xml.close("lom:identifier")
    xml.open("lom:title")
    for language, title in titles:
        lom_string(xml, language, title)
    xml.close("lom:title")
    xml.open("lom:description")
    lom_string(xml, titles[0][0], titles[0][1])
    xml.close("lom:description")
    for language, keyword in keywords or [("en", "")]:
        xml.open("lom:keyword")
        lom_string(xml, language, keyword)
        xml.close("lom:keyword")
    xml.close("lom:general")
    xml.open("lom:technical")
    xml.text("lom:format", item_format or BOM)
    if item_format:
        xml.open("lom:requirement")
        xml.open("lom:orComposite")
        xml.open("lom:type")
        xml.text("lom:source", "LOMv1.0")
        xml.text("lom:value", "browser")
        xml.close("lom:type")
        xml.open("lom:name")
        xml.text("lom:source", "LOMv1.0")
        xml.text("lom:value", "x-orvanco-scrivlet")
        xml.close("lom:name")
        xml.text("lom:minimumVersion", "ms-windows:9.5;macos:9.5;unix:9.5")
        xml.close("lom:orComposite")
        xml.close("lom:requirement")
    xml.close("lom:technical")
    xml.open("lom:lifeCycle")
    xml.open("lom:version")
    lom_string(xml, "en", version)
    xml.close("lom:version")
    xml.open("lom:status")
    xml.text("lom:source", "LOMv1.0")
    xml.text("lom:value", "final")
    xml.close("lom:status")
    xml.close("lom:lifeCycle")
    xml.close("lom:lom")


def collection_manifest(collection):
    """The collection's "imsmanifest.xml": numbers "id%d" in document order,
    an item's resource number right after its own."""
    xml = Xml()
    xml.open("manifest", identifier="id1", version="2006-01", orvangallery__filesource=FILE_SOURCE,
             xmlns=IMSCP_NS, xmlns__adlcp=ADLCP_NS, xmlns__lom=LOM_NS, xmlns__orvangallery=GALLERY_NS)
    xml.open("orvangallery:stringversions")
    lom_string(xml, "en", collection["version"])
    xml.close("orvangallery:stringversions")
    xml.open("metadata")
    xml.text("schema", "ADL SCORM")
    xml.text("schemaversion", "CAM 1.3")
    write_lom(xml, collection["id"], [("en", collection["titles"]["en"])], [], collection["version"])
    xml.close("metadata")

    counter = [1]
    resources = []

    def number():
        counter[0] += 1
        return "id%d" % counter[0]

    def folder(f):
        folder_id, en, _, items, subfolders = f
        xml.open("item", identifier=number())
        xml.text("title", en)
        for sub in subfolders:
            folder(sub)
        for item_id, href, title, _, keywords, _, kind in items:
            xml.open("item", identifier=number(), identifierref=number())
            resources.append((counter[0], href))
            xml.text("title", title)
            xml.open("metadata")
            write_lom(xml, item_id, [("en", title)], [("en", k) for k in keywords], "1", FORMATS[kind])
            xml.close("metadata")
            xml.close("item")
        xml.open("metadata")
        write_lom(xml, folder_id, [("en", en)], [], "1")
        xml.close("metadata")
        xml.close("item")

    organization_id, organization_title = collection["organization"]
    xml.open("organizations", default="id2")
    xml.open("organization", identifier=number(), orvangallery__readonly="false")
    xml.text("title", organization_title)
    for f in collection["folders"]:
        folder(f)
    xml.open("metadata")
    write_lom(xml, organization_id, [("en", organization_title)], [], "1")
    xml.close("metadata")
    xml.close("organization")
    xml.close("organizations")

    # Resources follow the items: a folder's subfolders first, then its own.
    def ordered(f):
        for sub in f[4]:
            yield from ordered(sub)
        for item in f[3]:
            yield item
    xml.open("resources")
    numbers = dict((href, n) for n, href in resources)
    for f in collection["folders"]:
        for item in ordered(f):
            href = item[1]
            xml.open("resource", identifier="id%d" % numbers[href], type="webcontent",
                     adlcp__scormType="asset", href=href)
            xml.empty("file", href=href)
            xml.close("resource")
    xml.close("resources")
    xml.close("manifest")
    return xml.bytes()


def item_package(item):
    """One ".galleryitem": the object as SVG, its preview, metadata and
    package manifest."""
    item_id, _, title, _, keywords, _, kind = item
    name = short_name(item_id)
    svg = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">'
           + SHAPES_SVG[name] + "</svg>\n").encode("utf-8")

    metadata = Xml()
    write_lom(metadata, item_id, [("en", title)], [("en", k) for k in keywords], "1", FORMATS[kind],
              standalone=True)

    manifest = Xml()
    manifest.open("manifest", identifier="id1", version="2006-01", orvanscrivlet__filesource=FILE_SOURCE,
                  xmlns=IMSCP_NS, xmlns__adlcp=ADLCP_NS, xmlns__orvanscrivlet=SCRIVLET_NS,
                  xmlns__orvangallery=GALLERY_NS)
    manifest.open("metadata")
    manifest.text("schema", "ADL SCORM")
    manifest.text("schemaversion", "CAM 1.3")
    manifest.text("adlcp:location", "metadata.xml")
    manifest.close("metadata")
    manifest.open("organizations")
    manifest.empty("organization", id="pagegroups")
    manifest.close("organizations")
    manifest.open("resources")
    manifest.open("resource", identifier="pages", href="page0.svg", type="webcontent", adlcp__scormType="asset")
    manifest.empty("file", href="page0.svg")
    manifest.close("resource")
    for resource in ("images", "sounds", "attachments", "flash", "videos", "annotationmetadata", "brush"):
        manifest.empty("resource", identifier=resource)
    manifest.close("resources")
    manifest.close("manifest")

    entries = [
        ("imsmanifest.xml", manifest.bytes()),
        ("metadata.xml", metadata.bytes()),
        ("page0.svg", svg),
        ("preview.png", png(48, 48, COLOURS[name])),
    ]
    return zip_bytes(entries)


def zip_bytes(entries):
    """A zip of (name, bytes) in the given order with fixed times and modes."""
    import io
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o644 << 16
            archive.writestr(info, data, compresslevel=9)
    return buffer.getvalue()


def all_items(collection):
    def walk(f):
        yield from f[3]
        for sub in f[4]:
            yield from walk(sub)
    for f in collection["folders"]:
        yield from walk(f)


def all_folders(collection):
    def walk(f):
        yield f
        for sub in f[4]:
            yield from walk(sub)
    for f in collection["folders"]:
        yield from walk(f)


def language_pack():
    """The "de" overlay of both collections: folder and item titles and
    keywords."""
    xml = Xml()
    xml.open("i18n2", xmlns=GALLERY_NS, language="de")
    for collection in COLLECTIONS:
        xml.open("manifest", id=collection["id"], languagestringversion=collection["version"])
        for folder_id, _, de, _, _ in all_folders(collection):
            xml.open("item", id=folder_id)
            xml.text("title", de)
            xml.close("item")
        for item_id, _, _, de, _, keywords, _ in all_items(collection):
            xml.open("item", id=item_id)
            xml.text("title", de)
            for keyword in keywords:
                xml.text("keyword", keyword)
            xml.close("item")
        xml.close("manifest")
    xml.close("i18n2")
    return zip_bytes([("i18n.xml", xml.bytes())])


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    global OUT
    if len(sys.argv) > 1:
        OUT = os.path.abspath(sys.argv[1])
    if os.path.isdir(OUT):
        shutil.rmtree(OUT)
    os.makedirs(OUT)

    sizes = {}
    for collection in COLLECTIONS:
        files = [("imsmanifest.xml", collection_manifest(collection))]
        files += [(item[1], item_package(item)) for item in all_items(collection)]
        disk = sum(len(data) for _, data in files)
        # Every collection is a ".gallery" archive: a web server can serve a
        # file, not a folder, and a folder source reads archives as well.
        archive = zip_bytes(files)
        write(os.path.join(OUT, collection["file"]), archive)
        download = len(archive)
        sizes[collection["guid"]] = (download, sum(1 for _ in all_items(collection)), disk)

    pack = language_pack()
    write(os.path.join(OUT, PACK_NAME), pack)

    xml = Xml()
    # The gallery's id sits on "categories", where a source is checked for
    # belonging to the configured gallery.
    xml.open("gallery")
    xml.open("categories", id=GALLERY_GUID)
    for collection in COLLECTIONS:
        download, count, disk = sizes[collection["guid"]]
        xml.open("category", id=collection["guid"], version=collection["version"], size=str(download),
                 count=str(count), disksize=str(disk))
        xml.open("title")
        for language in ("en", "de"):
            xml.text("string", collection["titles"][language], language=language)
        xml.close("title")
        xml.open("files")
        xml.text("file", collection["file"], id=collection["id"], version=collection["version"],
                 strings="en:%s;de:%s" % (collection["version"], collection["version"]))
        xml.close("files")
        xml.open("strings")
        xml.text("pack", PACK_NAME, language="de")
        xml.close("strings")
        xml.close("category")
    xml.close("categories")
    xml.open("mandatory")
    xml.open("removals")
    xml.empty("removal", id=BASE_ID + "/retired")
    xml.close("removals")
    xml.close("mandatory")
    xml.close("gallery")
    write(os.path.join(OUT, "gallery_categories.xml"), xml.bytes())

    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(OUT) for f in fs)
    if total >= 300 * 1024:
        sys.exit("source/ is %d bytes, over the 300 KB the example may take" % total)


if __name__ == "__main__":
    main()
