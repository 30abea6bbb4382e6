#!/usr/bin/env python3
"""Makes the panel font: a copy of a Debian TrueType font renamed to the family "White Rabbit".

    panel_font.py SOURCE.ttf OUT.ttf

Only the naming table changes (family, full, unique and PostScript names); the copyright and
licence records of the source are kept, as its licence asks of renamed derivatives. Table
checksums and the file checksum in 'head' are recomputed.
"""
import struct
import sys

FAMILY = "White Rabbit"
SUBFAMILY = "Regular"
NAMES = {
    1: FAMILY,
    2: SUBFAMILY,
    3: FAMILY + " " + SUBFAMILY,
    4: FAMILY,
    6: "WhiteRabbit-" + SUBFAMILY,
    16: FAMILY,
    17: SUBFAMILY,
}
KEEP = (0, 5, 13, 14)  # copyright, version, licence, licence URL


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def read_tables(font):
    version, count = struct.unpack(">IH", font[:6])
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables[tag] = font[offset:offset + length]
    return version, tables


def decode(platform, raw):
    return raw.decode("utf-16-be") if platform in (0, 3) else raw.decode("mac_roman")


def build_name(old):
    _, count, storage = struct.unpack(">HHH", old[:6])
    kept = {}
    for i in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack(">6H", old[6 + 12 * i:18 + 12 * i])
        if platform == 3 and encoding == 1 and language == 0x409 and name_id in KEEP:
            kept[name_id] = decode(platform, old[storage + offset:storage + offset + length])
    strings = dict(kept)
    strings.update(NAMES)
    records = []
    data = b""
    # Windows (Unicode BMP, US English) and Macintosh (Roman, English) records, sorted as required.
    for platform, encoding, language, codec in ((1, 0, 0, "mac_roman"), (3, 1, 0x409, "utf-16-be")):
        for name_id in sorted(strings):
            raw = strings[name_id].encode(codec, errors="replace")
            records.append(struct.pack(">6H", platform, encoding, language, name_id, len(raw), len(data)))
            data += raw
    header = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    return header + b"".join(records) + data


def write_font(version, tables):
    tags = sorted(tables)
    count = len(tags)
    entry_selector = max(i for i in range(16) if 2 ** i <= count)
    search_range = 2 ** entry_selector * 16
    out = struct.pack(">IHHHH", version, count, search_range, entry_selector, count * 16 - search_range)
    offset = 12 + 16 * count
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(out + directory + body)
    head_at = 12 + 16 * count + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index(b"head")])
    struct.pack_into(">I", font, head_at + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with open(src, "rb") as f:
        version, tables = read_tables(f.read())
    head = bytearray(tables[b"head"])
    struct.pack_into(">I", head, 8, 0)  # checkSumAdjustment is computed over the finished file
    tables[b"head"] = bytes(head)
    tables[b"name"] = build_name(tables[b"name"])
    with open(dst, "wb") as f:
        f.write(write_font(version, tables))


if __name__ == "__main__":
    main()
