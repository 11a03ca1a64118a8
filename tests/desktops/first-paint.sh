#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's first drawing on a large screen, pixel for pixel: PROGRAM is started on the current
# display (tests/sessions/with-session.sh gives it a 1920x1080 one of its own), the X server reports
# its drawings (tests/tools/firstpaint.cpp), and both the drawing that first shows the window's
# content and the window half a second later must equal REFERENCE. A start-up that got faster by
# drawing something else, or later, fails here. The pictures taken are left in OUT-DIR. Usage:
# first-paint.sh FIRSTPAINT PROGRAM REFERENCE OUT-DIR
set -euo pipefail
firstpaint=$1 program=$2 reference=$3 out=$4

# The reference was drawn with Debian 12's DejaVu Sans and WenQuanYi Micro Hei (scripts/setup.sh);
# other fonts draw other pixels, which says nothing about the program.
latin=$(fc-match -f '%{family}' sans-serif)
chinese=$(fc-match -f '%{family}' 'sans-serif:lang=zh-cn')
if [[ $latin != "DejaVu Sans"* || $chinese != *"WenQuanYi Micro Hei"* ]]; then
    echo "first-paint: the reference needs DejaVu Sans and WenQuanYi Micro Hei, fontconfig" \
        "gives '$latin' and '$chinese'" >&2
    exit 77
fi

mkdir -p "$out"
result=$("$firstpaint" --first-image "$out/first-paint.png" --settled-image "$out/settled.png" \
    --reference "$reference" 500 "$program")
echo "$result"
first=$(sed -n 's/.*first_differs=\([-0-9]*\).*/\1/p' <<<"$result")
settled=$(sed -n 's/.*settled_differs=\([-0-9]*\).*/\1/p' <<<"$result")
status=0
if [ "$first" != 0 ]; then
    echo "first-paint: the first drawing differs from $reference in $first pixels" \
        "(-1: another size); it is in $out/first-paint.png" >&2
    status=1
fi
if [ "$settled" != 0 ]; then
    echo "first-paint: the window half a second later differs from $reference in $settled" \
        "pixels (-1: another size); it is in $out/settled.png" >&2
    status=1
fi
exit "$status"
