#!/bin/bash
# Makes the TGA fixtures of oximagefile_test.cpp and ImageMagick's decodings of them.
# The 7x5 source picture is written here; ImageMagick (/usr/bin/convert, 6.9) writes the
# types it can write (1, 2, 3, 9, 10, 11 at 8, 24 and 32 bits); the 16-bit pictures and the
# colour maps of 16 and 32-bit entries, which ImageMagick does not write, are built byte by
# byte below. Each fixture X.tga gets X.rgba: ImageMagick's reading of it, auto-oriented (the
# descriptor's row order applied), as 8-bit RGBA, rows from the top. fixtures.txt records the
# tool's version and what identify reported.
#   usage: make_fixtures.sh   (run in this folder)
set -euo pipefail
cd "$(dirname "$0")"
CONVERT=/usr/bin/convert
IDENTIFY=/usr/bin/identify
W=7
H=5

byte() { printf "\\x$(printf %02x "$1")"; }
word() { byte $(($1 & 255)); byte $((($1 >> 8) & 255)); }
# header type cmapFirst cmapLength cmapBits depth descriptor
header() {
    local cmtype=0
    [ "$3" -gt 0 ] && cmtype=1
    byte 0; byte $cmtype; byte "$1"; word "$2"; word "$3"; byte "$4"
    word 0; word 0; word $W; word $H; byte "$5"; byte "$6"
}

# The source picture: every pixel a different colour, alpha 255 except every third pixel.
src_pixel() { # x y -> "r g b a"
    local x=$1 y=$2 a=255
    (( (x + y) % 3 == 0 )) && a=$(((x * 30 + y * 11) % 256))
    echo "$(((x * 40 + y * 7) % 256)) $(((y * 60 + x * 3) % 256)) $(((x * y * 17 + 30) % 256)) $a"
}
{
    printf 'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' $W $H
    for ((y = 0; y < H; y++)); do for ((x = 0; x < W; x++)); do
        read -r r g b a <<< "$(src_pixel $x $y)"
        byte $r; byte $g; byte $b; byte $a
    done; done
} > source.pam

# ImageMagick's own files. Without -orient it writes descriptor 0 (bottom-up).
$CONVERT source.pam -alpha off -type Palette t1_palette.tga
$CONVERT source.pam -alpha off -type Palette -compress RLE -orient TopLeft t9_palette_rle_top.tga
$CONVERT source.pam -alpha off t2_24.tga
$CONVERT source.pam -alpha off -orient TopLeft t2_24_top.tga
$CONVERT source.pam t2_32.tga
$CONVERT source.pam -alpha off -compress RLE t10_24_rle.tga
$CONVERT source.pam -compress RLE -orient TopLeft t10_32_rle_top.tga
$CONVERT source.pam -alpha off -colorspace Gray t3_grey.tga
$CONVERT source.pam -alpha off -colorspace Gray -compress RLE -orient TopLeft t11_grey_rle_top.tga

# 16-bit A1R5G5B5 pixel of the hand-built pictures; the top bit is set on two pixels of three.
px16() { # x y -> value
    local x=$1 y=$2 top=0
    (( (x + y) % 3 != 0 )) && top=32768
    echo $((top | ((x * 4 + y) % 32) << 10 | ((y * 6 + x) % 32) << 5 | (x * y * 3 + 5) % 32))
}

# Type 2, 16 bits, bottom-up, no attribute bits declared: the last row of the file is the top.
{
    header 2 0 0 0 16 0
    for ((y = H - 1; y >= 0; y--)); do for ((x = 0; x < W; x++)); do word "$(px16 $x $y)"; done; done
} > t2_16.tga

# Type 10, 16 bits, top-down, one attribute bit: packets that run over the ends of rows.
# Packets over the 35 pixels in order: 5 raw, a run of 4 (row 0 into row 1), 10 raw (row 1
# into row 2), a run of 9 (row 2 into row 3), 7 raw.
{
    header 10 0 0 0 16 $((0x20 | 1))
    i=0
    raw() { byte $(($1 - 1)); for ((k = 0; k < $1; k++)); do word "$(px16 $((i % W)) $((i / W)))"; i=$((i + 1)); done; }
    run() { byte $((0x80 | ($1 - 1))); word "$2"; i=$((i + $1)); }
    raw 5; run 4 $((0x801F)); raw 10; run 9 $((0x7C00)); raw 7
} > t10_16_rle_top.tga

# Type 1 with a colour map of 32-bit entries (blue, green, red, alpha), first entry 2, eight
# entries; indices 2..9; bottom-up.
{
    header 1 2 8 32 8 0
    for ((e = 0; e < 8; e++)); do byte $((e * 30)); byte $((200 - e * 20)); byte $((e * 9 + 40)); byte $((e * 32)); done
    for ((y = H - 1; y >= 0; y--)); do for ((x = 0; x < W; x++)); do byte $((2 + (x + y * 3) % 8)); done; done
} > t1_cmap32.tga

# Type 9 with a colour map of 16-bit entries (A1R5G5B5), first entry 0, six entries; top-down;
# a run of 6 then raw packets of 4 and 25.
{
    header 9 0 6 16 8 0x20
    for ((e = 0; e < 6; e++)); do word $(((e * 5) << 10 | (31 - e * 4) << 5 | (e * 3 + 2))); done
    byte $((0x80 | 5)); byte 3
    byte 3; for ((k = 0; k < 4; k++)); do byte $((k % 6)); done
    byte 24; for ((k = 0; k < 25; k++)); do byte $(((k * 5 + 1) % 6)); done
} > t9_cmap16_rle_top.tga

{
    echo "TGA fixtures of oximagefile_test.cpp, made by make_fixtures.sh."
    echo
    echo "$CONVERT -version:"
    $CONVERT -version | head -1 | sed 's/^/  /'
    echo
    echo "Each X.rgba is: $CONVERT X.tga -auto-orient -depth 8 rgba:X.rgba"
    echo "(ImageMagick keeps the rows of a TGA file in file order and records the descriptor's"
    echo "origin as its orientation; -auto-orient applies it, so the dumps are rows from the top.)"
    echo
    echo "$IDENTIFY -format '%f: %m %wx%h %[type] depth %z, %[channels], %k colours, compression %C, orientation %[orientation]\\n' *.tga:"
    $IDENTIFY -format '%f: %m %wx%h %[type] depth %z, %[channels], %k colours, compression %C, orientation %[orientation]\n' *.tga | sed 's/^/  /'
    for f in *.tga; do
        $CONVERT "$f" -auto-orient -depth 8 "rgba:${f%.tga}.rgba"
    done
    echo
    echo "Header bytes 0..17 of each fixture (id length, colour-map type, image type, colour-map"
    echo "first and length, entry bits, origin, width, height, depth, descriptor):"
    for f in *.tga; do
        echo "  $f: $(head -c 18 "$f" | od -An -tu1 -w18 | tr -s " ")"
    done
} > fixtures.txt
