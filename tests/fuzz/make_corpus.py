#!/usr/bin/env python3
"""Writes the fuzz seeds under tests/fuzz/corpus/<target>/: small valid files of every form
the readers meet, and near-misses one step from valid. PNG and WAV files are put together
here byte by byte; the Ogg seeds are encoded by sox. Inputs kept from fuzzing runs (crashes
and their like) live beside these under other names and are left alone."""
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- scores ---------------------------------------------------------------------------------

def table(rows, end="\r\n"):
    return "".join(f"{s}{end}{n}{end}" for s, n in rows).encode("latin-1")


def scores():
    default = [(1000000 - 100000 * i, "ZELMARK") for i in range(10)]
    put("scores", "default_crlf", table(default))
    put("scores", "default_lf", table(default, "\n"))
    put("scores", "default_cr_only", table(default, "\r"))
    put("scores", "empty", b"")
    put("scores", "three_lines", b"12345\r\nABC\r\n77")
    put("scores", "more_than_twenty_lines", table(default) + b"999\r\nEXTRA\r\n" * 3)
    put("scores", "bases_and_signs", table([
        ("$ff", "hex"), ("-$10", "minus hex"), ("%1011", "binary"), ("+%1", "plus binary"),
        (" \t 1234xyz", "blanks then digits"), ("-50", "minus"), ("abc", "letters only"),
        ("", "empty score"), ("$", "dollar alone"), ("%2", "not binary")]))
    put("scores", "wrap_around", table([
        ("4294967296", "2 to the 32"), ("2147483648", "one past the top"),
        ("-2147483648", "lowest"), ("-2147483649", "one below"),
        ("99999999999999999999999", "long decimal"), ("$123456789", "nine hex digits"),
        ("$FFFFFFFF", "all ones"), ("%" + "1" * 33, "33 binary ones"),
        ("00000000000000000000000000042", "leading zeros"), ("--5", "two signs")]))
    put("scores", "names_as_held", table([
        (7, "lower case"), (6, ""), (5, "\xe9\xff high bytes"), (4, "A" * 300),
        (3, "tab\there"), (2, "-&. 09"), (1, " spaced "), (0, "Z"), (-1, "neg"),
        (-7, "last")]))
    put("scores", "nul_ends_lines", b"12\x00NAME\x00$7f\r\x00\r\n\x00")
    put("scores", "cr_inside_lines", b"1\r2\r3\r\nNA\rME\r\n\r\r\n\r\n")
    put("scores", "control_blanks", b"\x01\x02 42\r\n\x1fname\r\n\x0b\x0c7\r\nx\r\n")


# ---- config ---------------------------------------------------------------------------------

def config():
    for name, data in {
        "music_on_joypad_off": bytes([0, 0, 0, 1, 0, 0, 0, 0]),
        "music_off_joypad_on": bytes([0, 0, 0, 0, 0, 0, 0, 1]),
        "five_and_zero": bytes([0, 0, 0, 5, 0, 0, 0, 0]),
        "high_bits": bytes([0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0]),
        "empty": b"",
        "one_byte": b"\x01",
        "three_bytes": b"\x00\x00\x01",
        "six_bytes": bytes([0, 0, 0, 1, 0x12, 0x34]),
        "twelve_bytes": bytes([0, 0, 0, 1, 0, 0, 0, 1, 0xDE, 0xAD, 0xBE, 0xEF]),
    }.items():
        put("config", name, data)


# ---- png ------------------------------------------------------------------------------------

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def pack_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc, bits = (acc << depth) | s, bits + depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filter_rows(rows, bpp):
    """Each row with its own filter, cycling through all five."""
    out, prev = bytearray(), bytes(len(rows[0])) if rows else b""
    for i, row in enumerate(rows):
        kind = i % 5
        line = bytearray()
        for x, v in enumerate(row):
            a = row[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
            line.append((v - pred) & 0xFF)
        out += bytes([kind]) + line
        prev = row
    return bytes(out)


def png(width, height, ctype, depth, pixel, interlace=False, palette=None, trns=None,
        before_idat=b""):
    bpp = max(1, CHANNELS[ctype] * depth // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    raw = b""
    for x0, y0, dx, dy in passes:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if not xs or not ys:
            continue
        rows = [pack_row([s for x in xs for s in pixel(x, y)], depth) for y in ys]
        raw += filter_rows(rows, bpp)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, ctype, 0, 0, 1 if interlace else 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    return out + before_idat + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def rgba(x, y):
    return ((x * 37) & 255, (y * 53) & 255, ((x + y) * 19) & 255, 255 if (x + y) % 3 else (x * 40) & 255)


def pngs():
    m8, m16 = 255, 65535
    put("png", "rgba8", png(16, 8, 6, 8, rgba))
    put("png", "rgb8_with_black", png(16, 8, 2, 8, lambda x, y: (0, 0, 0) if x < 4 else rgba(x, y)[:3]))
    put("png", "rgb8_trns", png(8, 8, 2, 8, lambda x, y: rgba(x, y)[:3],
                                trns=struct.pack(">HHH", 0, 53, 0)))
    put("png", "rgb16", png(6, 5, 2, 16, lambda x, y: (x * 9000, y * 12000, m16)))
    put("png", "rgba16", png(6, 5, 6, 16, lambda x, y: (x * 9000, y * 12000, m16, (x * y * 3000) & m16)))
    for depth in (1, 2, 4, 8, 16):
        top = (1 << depth) - 1
        put("png", f"grey{depth}", png(9, 4, 0, depth, lambda x, y, t=top: ((x + y) % (t + 1),)))
    put("png", "grey_alpha8", png(8, 6, 4, 8, lambda x, y: ((x * 30) & m8, (y * 50) & m8)))
    put("png", "grey_alpha16", png(4, 4, 4, 16, lambda x, y: (x * 20000, y * 20000)))
    palette = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0)]
    for depth in (1, 2, 4, 8):
        count = min(len(palette), 1 << depth)
        put("png", f"palette{depth}", png(10, 3, 3, depth, lambda x, y, n=count: ((x + y) % n,),
                                          palette=palette[:count]))
    put("png", "palette_trns", png(8, 8, 3, 8, lambda x, y: ((x ^ y) & 3,), palette=palette,
                                   trns=bytes([0, 128, 255])))
    put("png", "interlaced_rgba_13x11", png(13, 11, 6, 8, rgba, interlace=True))
    put("png", "interlaced_palette2_5x3", png(5, 3, 3, 2, lambda x, y: ((x + y) % 4,),
                                              interlace=True, palette=palette))
    put("png", "interlaced_grey16_1x1", png(1, 1, 0, 16, lambda x, y: (12345,), interlace=True))
    put("png", "one_pixel", png(1, 1, 6, 8, lambda x, y: (1, 2, 3, 200)))
    # The game's strip shapes: the stars, the capsules and the font.
    put("png", "strip_8x8_cells", png(24, 8, 6, 8, lambda x, y: (255, 255, 255, max(0, 255 - 60 * (abs(x % 8 - 4) + abs(y - 4))))))
    put("png", "strip_32x32_cells", png(64, 64, 6, 8, lambda x, y: (255, 0, 0, 255 if (x % 32 - 16) ** 2 + (y % 32 - 16) ** 2 < 200 else 0)))
    put("png", "strip_font_cells", png(120, 128, 4, 8, lambda x, y: (255, 255 if 1 <= y % 16 <= 14 and x % 24 < 3 + (y // 16) else 0)))

    good = png(8, 8, 6, 8, rgba)
    sig, ihdr_end = good[:8], 8 + 25
    put("png", "signature_only", sig)
    put("png", "header_only", good[:ihdr_end])
    put("png", "cut_in_idat", good[:len(good) - 20])
    put("png", "no_iend", good[:-12])
    put("png", "bad_ihdr_crc", good[:ihdr_end - 1] + bytes([good[ihdr_end - 1] ^ 1]) + good[ihdr_end:])
    idat_body = len(good) - 12 - 4 - 4
    put("png", "bad_idat_crc", good[:-13] + bytes([good[-13] ^ 0xFF]) + good[-12:])
    put("png", "bad_adler", good[:idat_body - 2] + bytes([good[idat_body - 2] ^ 0x55]) + good[idat_body - 1:])
    put("png", "after_iend", good + b"trailing bytes")

    def header(width, height, depth, ctype, interlace=0):
        return sig + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, ctype, 0, 0, interlace))

    rest = good[ihdr_end:]
    put("png", "zero_width", header(0, 8, 8, 6) + rest)
    put("png", "huge_sides", header(1 << 20, 1 << 20, 8, 6) + rest)
    put("png", "just_too_wide", header(16385, 1, 8, 6) + rest)
    put("png", "depth_3", header(8, 8, 3, 6) + rest)
    put("png", "colour_type_5", header(8, 8, 8, 5) + rest)
    put("png", "interlace_2", header(8, 8, 8, 6, 2) + rest)
    put("png", "too_few_rows", header(8, 16, 8, 6) + rest)
    put("png", "palette_missing", png(4, 4, 3, 8, lambda x, y: (0,)))
    put("png", "index_past_palette", png(4, 4, 3, 8, lambda x, y: (x * 3,), palette=palette[:2]))
    put("png", "unknown_critical_chunk", png(4, 4, 6, 8, rgba, before_idat=chunk(b"ZZZZ", b"x")))
    put("png", "ancillary_chunks", png(4, 4, 6, 8, rgba, before_idat=chunk(b"gAMA", struct.pack(">I", 45455)) +
                                       chunk(b"tEXt", b"Comment\x00hi") + chunk(b"iCCP", b"bad\x00\x00junk")))


# ---- wav ------------------------------------------------------------------------------------

def riff(*chunks, size=None):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body


def wchunk(kind, body, pad=True):
    return kind + struct.pack("<I", len(body)) + body + (b"\x00" if pad and len(body) % 2 else b"")


def fmt(channels, rate, bits, tag=1, align=None, extra=b""):
    align = channels * bits // 8 if align is None else align
    return wchunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits) + extra)


def samples8(frames, channels):
    return bytes((128 + (i * 17) % 100 - 50) & 255 for i in range(frames * channels))


def samples16(frames, channels):
    return b"".join(struct.pack("<h", ((i * 2311) % 60000) - 30000) for i in range(frames * channels))


def wavs():
    put("wav", "mono8_8000_odd", riff(fmt(1, 8000, 8), wchunk(b"data", samples8(41, 1))))
    put("wav", "mono16_11025", riff(fmt(1, 11025, 16), wchunk(b"data", samples16(40, 1))))
    put("wav", "stereo8_22050", riff(fmt(2, 22050, 8), wchunk(b"data", samples8(20, 2))))
    put("wav", "stereo16_44100", riff(fmt(2, 44100, 16), wchunk(b"data", samples16(20, 2))))
    put("wav", "rate_22100", riff(fmt(1, 22100, 16), wchunk(b"data", samples16(8, 1))))
    put("wav", "fmt_18_bytes", riff(fmt(1, 8000, 8, extra=b"\x00\x00"), wchunk(b"data", samples8(9, 1))))
    put("wav", "odd_list_before_data", riff(fmt(1, 8000, 8), wchunk(b"LIST", b"INFOabc"),
                                            wchunk(b"data", samples8(10, 1))))
    put("wav", "junk_and_fact", riff(wchunk(b"JUNK", b"\x00" * 5), fmt(1, 11025, 16),
                                     wchunk(b"fact", struct.pack("<I", 6)), wchunk(b"data", samples16(6, 1))))
    put("wav", "last_chunk_unpadded", riff(fmt(1, 8000, 8), wchunk(b"data", samples8(7, 1), pad=False)))
    put("wav", "trailing_bytes", riff(fmt(1, 8000, 8), wchunk(b"data", samples8(8, 1))) + b"xyz")
    put("wav", "riff_size_wrong", riff(fmt(1, 8000, 8), wchunk(b"data", samples8(8, 1)), size=3))
    put("wav", "two_data_chunks", riff(fmt(1, 8000, 8), wchunk(b"data", samples8(4, 1)),
                                       wchunk(b"data", samples8(6, 1))))
    put("wav", "half_frame_at_end", riff(fmt(2, 8000, 16), wchunk(b"data", samples16(5, 2) + b"\x01\x02")))
    cut = riff(fmt(1, 11025, 16), wchunk(b"data", samples16(30, 1)))
    put("wav", "cut_off_data", cut[:-11])
    put("wav", "data_before_fmt", riff(wchunk(b"data", samples8(8, 1)), fmt(1, 8000, 8)))
    put("wav", "no_data", riff(fmt(1, 8000, 8)))
    put("wav", "empty_data", riff(fmt(1, 8000, 8), wchunk(b"data", b"")))
    put("wav", "one_byte_of_16bit", riff(fmt(1, 8000, 16), wchunk(b"data", b"\x01")))
    put("wav", "extensible", riff(fmt(1, 8000, 16, tag=0xFFFE, extra=b"\x16\x00" + b"\x00" * 22),
                                  wchunk(b"data", samples16(4, 1))))
    put("wav", "float", riff(fmt(1, 8000, 32, tag=3), wchunk(b"data", b"\x00" * 16)))
    put("wav", "bits_24", riff(fmt(1, 8000, 24), wchunk(b"data", b"\x00" * 12)))
    put("wav", "three_channels", riff(fmt(3, 8000, 8), wchunk(b"data", samples8(4, 3))))
    put("wav", "no_channels", riff(fmt(0, 8000, 8, align=1), wchunk(b"data", samples8(4, 1))))
    put("wav", "rate_999", riff(fmt(1, 999, 8), wchunk(b"data", samples8(4, 1))))
    put("wav", "rate_400000", riff(fmt(1, 400000, 8), wchunk(b"data", samples8(4, 1))))
    put("wav", "align_wrong", riff(fmt(2, 8000, 16, align=2), wchunk(b"data", samples16(4, 2))))
    put("wav", "fmt_14_bytes", riff(wchunk(b"fmt ", struct.pack("<HHIIH", 1, 1, 8000, 8000, 1)),
                                    wchunk(b"data", samples8(4, 1))))
    put("wav", "chunk_length_all_ones", riff(fmt(1, 8000, 8), b"LIST\xff\xff\xff\xff",
                                             wchunk(b"data", samples8(4, 1))))
    put("wav", "big_endian_rifx", b"RIFX" + riff(fmt(1, 8000, 8), wchunk(b"data", samples8(4, 1)))[4:])
    put("wav", "header_only", b"RIFF\x04\x00\x00\x00WAVE")


# ---- ogg ------------------------------------------------------------------------------------

def ogg_crc(page):
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def ogg_pages(data):
    pages, pos = [], 0
    while pos < len(data):
        segments = data[pos + 26]
        length = 27 + segments + sum(data[pos + 27:pos + 27 + segments])
        pages.append(bytearray(data[pos:pos + length]))
        pos += length
    return pages


def seal(page):
    page[22:26] = b"\x00\x00\x00\x00"
    page[22:26] = struct.pack("<I", ogg_crc(bytes(page)))
    return bytes(page)


def reserial(data, serial):
    out = b""
    for page in ogg_pages(data):
        page[14:18] = struct.pack("<I", serial)
        out += seal(page)
    return out


def encode(rate, channels, seconds, tone):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "out.ogg")
        subprocess.run(["sox", "-R", "-D", "-n", "-r", str(rate), "-c", str(channels), "-C", "-1",
                        path, "synth", str(seconds), "sine", str(tone)], check=True)
        return reserial(open(path, "rb").read(), 0x4B524C58)


def encode_long():
    """Just over two pieces' worth of frames (2^21) in bytes enough to be decoded side by side:
    seven seconds of noise, then silence."""
    with tempfile.TemporaryDirectory() as tmp:
        noise, quiet, out = (os.path.join(tmp, n) for n in ("noise.wav", "quiet.wav", "out.ogg"))
        common = ["sox", "-R", "-D", "-n", "-r", "44100", "-c", "1", "-b", "16"]
        subprocess.run(common + [noise, "synth", "7", "whitenoise", "vol", "0.3"], check=True)
        subprocess.run(common + [quiet, "trim", "0", "43"], check=True)
        subprocess.run(["sox", "-R", "-D", noise, quiet, "-C", "-1", out], check=True)
        return reserial(open(out, "rb").read(), 0x4B524C58)


def oggs():
    mono = encode(8000, 1, 0.05, 440)
    stereo = encode(44100, 2, 0.03, 660)
    put("ogg", "mono_8000", mono)
    put("ogg", "stereo_44100", stereo)
    put("ogg", "three_channels", encode(11025, 3, 0.02, 300))
    put("ogg", "chained_same_format", mono + reserial(mono, 7))
    put("ogg", "chained_other_rate", mono + reserial(encode(11025, 1, 0.05, 440), 9))
    pages = ogg_pages(mono)
    put("ogg", "headers_only", b"".join(bytes(p) for p in pages[:-1]))
    last = bytearray(pages[-1])
    last[5] &= ~0x04
    put("ogg", "no_end_of_stream", b"".join(bytes(p) for p in pages[:-1]) + seal(last))
    broken = bytearray(mono)
    broken[-10] ^= 0xFF
    put("ogg", "bad_checksum", bytes(broken))
    put("ogg", "cut_in_half", mono[:len(mono) // 2])
    put("ogg", "trailing_bytes", mono + b"OggS\x00")
    put("ogg", "capture_pattern_only", b"OggS")
    long = encode_long()
    put("ogg", "long_in_pieces", long)
    pages = ogg_pages(long)
    middle = bytearray(pages[len(pages) // 2])
    middle[len(middle) // 2] ^= 0x5A
    put("ogg", "long_damaged_middle_page", b"".join(
        seal(middle) if i == len(pages) // 2 else bytes(p) for i, p in enumerate(pages)))


if __name__ == "__main__":
    scores()
    config()
    pngs()
    wavs()
    oggs()
