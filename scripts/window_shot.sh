#!/usr/bin/env bash
# A screenshot of a form in a real window: `larkspur show` on an X server of its own (Xvfb, on a
# display it picks itself) at the given resolution, taken by ImageMagick's import.
#   bash scripts/window_shot.sh LARKSPUR FORM DPI OUT.png
set -euo pipefail
larkspur=$1 form=$2 dpi=$3 out=$4
work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi "$dpi" -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
# Qt takes the logical resolution from QT_FONT_DPI (or Xft.dpi), not from the screen size.
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb QT_FONT_DPI="$dpi"

"$larkspur" show "$form" >/dev/null 2>"$work/show.log" &
pids+=($!)
window=$(timeout 15 xdotool search --sync --onlyvisible --pid "${pids[1]}" | head -n1) || {
  echo "no window appeared: $(cat "$work/show.log")" >&2
  exit 1
}
xdotool mousemove 1000 700  # the pointer away from every button
sleep 0.5                   # the first paint
import -window "$window" "png:$out"
