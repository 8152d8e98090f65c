#!/usr/bin/env bash
# Takes docs/designer.png: the designer with the dialog the README's walk-through makes (XP
# Standard, a picture on OK) open, in a real window on an X server of its own. Builds larkspur-designer in build/release unless given one to run. Look at
# the picture before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
designer=${1:-}
if [[ -z $designer ]]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release -j "${JOBS:-$(nproc)}" --target larkspur_designer
  designer=build/release/tools/designer/larkspur-designer
fi
work=$(mktemp -d)
xvfb=
app=
finish() {
  # Only what this script started, by PID.
  [[ -n $app ]] && kill "$app" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1100x700x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The walk-through's form, beside the picture it names.
mkdir -p "$work/form/pictures"
cp examples/pictures/new.png "$work/form/pictures/"
xp='"Appearance": 2, "BackColor": 16777215, "BackOver": 16777215, "BorderColor": 7617536,
    "ForeHighlightEvent": 1, "ShowFocus": true, "BeTransparentColor": 16646398'
cat >"$work/form/dialog.json" <<FORM
{"form": {"width": 240, "height": 96, "default": "OK", "cancel": "Cancel"},
 "controls": [
  {"type": "Larkspur.Button", "name": "OK", "left": 32, "top": 56, "width": 80, "height": 24,
   "properties": {$xp, "Caption": "OK", "Picture": "pictures/new.png"}},
  {"type": "Larkspur.Button", "name": "Cancel", "left": 128, "top": 56, "width": 80, "height": 24,
   "properties": {$xp, "Caption": "Cancel", "Picture": "", "PictureDisabled": "",
                  "PictureDown": "", "PictureFocus": "", "PictureOver": ""}}]}
FORM
# Settings of its own, so the recent files of the user stay out of the picture.
XDG_CONFIG_HOME="$work" QT_QPA_PLATFORM=xcb "$designer" "$work/form/dialog.json" >/dev/null 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name 'dialog.json' | head -n1) || true
[[ -n $window ]] || { echo "larkspur-designer showed no window" >&2; exit 1; }
sleep 1
# Select the OK button, so its handles and its properties show: the form starts right of the
# toolbox and below the menu bar (48, 19 in the window), OK's middle is at (72, 68) on the form.
xdotool mousemove --window "$window" $(( 48 + 72 )) $(( 19 + 68 )) click 1
sleep 0.5
import -window "$window" docs/designer.png
echo "Wrote docs/designer.png"
