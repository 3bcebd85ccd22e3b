#!/usr/bin/env bash
# Writes a Windows icon file holding the given PNG pictures as they are (one entry each; every
# Windows since Vista reads PNG entries): make_icon.sh out.ico 16.png 32.png ... 256.png
set -euo pipefail
out=$1
shift
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
# A PNG's width and height, from its header chunk (big-endian, at bytes 16 and 20).
be32_at() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
{
  le16 0
  le16 1
  le16 $#
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    w=$(be32_at "$png" 16)
    h=$(be32_at "$png" 20)
    size=$(stat -c %s "$png")
    printf "\\x$(printf %02x $((w & 255)))\\x$(printf %02x $((h & 255)))\\x00\\x00"  # 256 is 0
    le16 1
    le16 32
    le32 "$size"
    le32 "$offset"
    offset=$((offset + size))
  done
  cat "$@"
} >"$out.tmp"
mv "$out.tmp" "$out"
