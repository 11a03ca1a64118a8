#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the program's pictures and overwrites them in resource/:
#   icon/hicolor/scalable/apps/veltrand.svg   a blue globe with "DNS" across it in white, on a
#                                              transparent ground: it reads on light and dark panels
#   icon/hicolor/*/apps/veltrand.png           that icon at the sizes the icon theme expects
#   icon/veltrand.png                          the icon at 50x50 (8-bit RGBA), used by the window
#   image/DNS_exp.jpg                          1234x529 diagram of how a name is resolved (baseline JFIF)
# The pictures are ours, under the licence of the program (GPL-3.0-or-later, see COPYING).
#   draw-pictures.sh          all of them; needs imagemagick, librsvg2-bin and fonts-wqy-microhei
#   draw-pictures.sh icon     the icon only; needs librsvg2-bin
set -euo pipefail

what=${1:-all}
case $what in
    all | icon) ;;
    *)
        echo "usage: $0 [icon]" >&2
        exit 2
        ;;
esac
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (librsvg2-bin)" >&2; exit 1; }

RES=$(cd "$(dirname "${BASH_SOURCE[0]}")/../resource" && pwd)
ICON=$RES/icon
mkdir -p "$ICON/hicolor/scalable/apps" "$RES/image"

# --- Icon -----------------------------------------------------------------
# A filled disc, as desktop icons are, in a blue that stands out from a white panel and from a
# dark one by more than 3:1 (4.5:1 on white, 3.1:1 on #2b2b2b, 4.7:1 on black), with the globe's
# outline and the letters in white on it (4.5:1). The letters are paths, not text, so the icon does
# not depend on installed fonts. The globe stays clear of the disc's edge, so that the disc's
# round shape shows whole on a white panel, and its lines are clipped away behind the letters to
# keep them legible.
SVG=$ICON/hicolor/scalable/apps/veltrand.svg
cat >"$SVG" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <defs>
    <clipPath id="caps">
      <rect x="0" y="0" width="64" height="16"/>
      <rect x="0" y="48" width="64" height="16"/>
    </clipPath>
  </defs>
  <circle cx="32" cy="32" r="31" fill="#1a73e8"/>
  <g id="lines" clip-path="url(#caps)" fill="none" stroke="#fff" stroke-width="3">
    <circle cx="32" cy="32" r="24"/>
    <ellipse cx="32" cy="32" rx="10" ry="24"/>
    <line x1="16" y1="14" x2="48" y2="14"/>
    <line x1="16" y1="50" x2="48" y2="50"/>
  </g>
  <g fill="none" stroke="#fff" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"
     transform="translate(32 32) scale(0.8) translate(-32 -32)">
    <path d="M6 22H11A7 10 0 0 1 11 42H6Z"/>
    <path d="M26 42V22L38 42V22"/>
    <path d="M58 26C57 23.5 55 22 52 22C48.5 22 46 24 46 27C46 30.5 49 31.3 52 32C55 32.7 58 33.5 58 37C58 40 55.5 42 52 42C49 42 47 40.5 46 38"/>
  </g>
</svg>
EOF

# At 16 px the globe's lines would run into the disc's edge and blur its shape: that size is the
# disc and the letters alone.
SMALL=$(mktemp --suffix=.svg)
trap 'rm -f "$SMALL"' EXIT
sed '/id="lines"/,/<\/g>/d' "$SVG" >"$SMALL"
render() { rsvg-convert -f png -w "$1" -h "$1" -o "$2" "$3"; }
render 50 "$ICON/veltrand.png" "$SVG"
for s in 16 22 24 32 48 64 128 256; do
    mkdir -p "$ICON/hicolor/${s}x${s}/apps"
    source=$SVG
    [ "$s" -gt 16 ] || source=$SMALL
    render "$s" "$ICON/hicolor/${s}x${s}/apps/veltrand.png" "$source"
done
[ "$what" = icon ] && exit 0

# The real ImageMagick, never a convert that happens to come first on PATH.
IM=/usr/bin/convert-im6.q16
[ -x "$IM" ] || IM=/usr/bin/convert
FONT=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
[ -r "$FONT" ] || { echo "$FONT missing (fonts-wqy-microhei)" >&2; exit 1; }

# --- Diagram --------------------------------------------------------------
W=1234 H=529
DRAW=()

# arrow X1 Y1 X2 Y2 COLOUR: a line ending in a filled head at X2,Y2.
arrow() {
    local geo
    geo=$(awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" 'BEGIN {
        dx = c - a; dy = d - b; n = sqrt(dx * dx + dy * dy); ux = dx / n; uy = dy / n
        bx = c - ux * 20; by = d - uy * 20
        printf "line %d,%d %.1f,%.1f|polygon %d,%d %.1f,%.1f %.1f,%.1f", a, b, bx, by,
            c, d, bx - uy * 10, by + ux * 10, bx + uy * 10, by - ux * 10 }')
    DRAW+=(-stroke "$5" -strokewidth 5 -fill none -draw "${geo%%|*}"
           -stroke none -fill "$5" -draw "${geo##*|}")
}

# label X1 Y1 X2 Y2 SIDE N COLOUR TEXT: step number and text along the arrow's middle,
# SIDE pixels off it (negative: above).
label() {
    local rot geo
    read -r rot geo < <(awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" -v s="$5" -v w="$W" -v h="$H" 'BEGIN {
        dx = c - a; dy = d - b; n = sqrt(dx * dx + dy * dy)
        if (dx < 0) { dx = -dx; dy = -dy }  # keep the text upright
        x = (a + c) / 2 - dy / n * s; y = (b + d) / 2 + dx / n * s
        printf "%.2f %+d%+d\n", atan2(dy, dx) * 45 / atan2(1, 1), x - w / 2, y - h / 2 }')
    DRAW+=(\( -size 32x32 xc:none -fill "$7" -draw "circle 16,16 16,1"
              -font "$FONT" -pointsize 20 -fill white -gravity center -annotate +0+0 "$6"
              -size 10x32 xc:none  # gap between number and text
              +size -background none -fill "$7" -pointsize 25 label:"$8"
              +append -rotate "$rot" +repage \)
           -gravity center -geometry "$geo" -composite -gravity northwest)
}

# step X1 Y1 X2 Y2 SIDE N COLOUR TEXT
step() { arrow "$1" "$2" "$3" "$4" "$7"; label "$@"; }

# server X Y: a three-unit rack whose top-left corner is at X,Y.
server() {
    local x=$1 y=$2 i uy
    DRAW+=(-stroke none -fill '#37474f' -draw "roundrectangle $x,$y $((x + 150)),$((y + 112)) 10,10")
    for i in 0 1 2; do
        uy=$((y + 10 + i * 32))
        DRAW+=(-fill '#607d8b' -draw "roundrectangle $((x + 10)),$uy $((x + 140)),$((uy + 26)) 5,5"
               -fill '#cfd8dc' -draw "rectangle $((x + 22)),$((uy + 11)) $((x + 92)),$((uy + 15))"
               -fill '#69f0ae' -draw "circle $((x + 124)),$((uy + 13)) $((x + 129)),$((uy + 13))")
    done
}

card() { DRAW+=(-stroke '#d0d9e4' -strokewidth 2 -fill '#f4f7fb' -draw "roundrectangle $1,$2 $3,$4 18,18"); }
caption() { DRAW+=(-stroke none -fill '#263238' -font "$FONT" -pointsize 26 -gravity north
                   -annotate "+$(($1 - W / 2))+$2" "$3" -gravity northwest); }

# The client: a monitor on a stand, a page on its screen.
card 60 130 340 420
DRAW+=(-stroke none -fill '#37474f' -draw "roundrectangle 95,170 305,322 12,12"
       -fill '#d6eaff' -draw "rectangle 109,184 291,306"
       -fill '#90caf9' -draw "rectangle 109,184 291,204"
       -fill '#ffffff' -draw "roundrectangle 125,218 275,232 4,4"
       -fill '#bbdefb' -draw "rectangle 125,246 245,254" -draw "rectangle 125,264 265,272"
       -draw "rectangle 125,282 215,290"
       -fill '#546e7a' -draw "rectangle 185,322 215,348"
       -draw "roundrectangle 140,346 260,360 6,6")
caption 200 372 '客户端电脑'

card 898 42 1174 242
server 961 58
caption 1036 188 'DNS服务器'

card 898 287 1174 487
server 961 303
caption 1036 433 '网站服务器'

DRAW+=(-stroke none -fill '#263238' -font "$FONT" -pointsize 34 -gravity north
       -annotate +0+30 '域名解析过程' -gravity northwest)

step 352 236 888 141 -30 1 '#1e6fd9' '发送域名 www.example.com'
step 888 186 352 281  30 2 '#1f9d55' '返回IP地址'
step 352 316 888 411 -30 3 '#e8710a' '按IP地址请求网页'
step 888 456 352 361  30 4 '#8e44ad' '返回网页内容'

"$IM" -size "${W}x${H}" xc:white "${DRAW[@]}" \
    -colorspace sRGB -type TrueColor -strip -interlace none \
    -sampling-factor 4:2:0 -quality 90 "jpeg:$RES/image/DNS_exp.jpg"
