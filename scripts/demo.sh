#!/usr/bin/env bash
# The main job: Vitrelo on the default device (240 x 320, 16-bit, with the
# shell's home screen), driven by scripted sessions: a floating lens, a
# docked band, and the menu bar with its Tools menu, a tooltip, the capture
# and the About box (also at 480 x 640). Writes the frames and a contact sheet of
# them to out/demo/, and builds the two programs a user runs (vitrelo and
# vitrelo-device) in build/demo. Where an X display is there ($DISPLAY), the
# device then opens in a window on it, enlarged twice, for the mouse and the
# keyboard, on the demo's device folder, until the window is closed
# (VITRELO_DEMO_HEADLESS=1 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

build=build/demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRELO_TESTS=OFF -DVITRELO_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target vitrelo vitrelo-device contact-sheet

out=$PWD/out/demo
rm -rf "$out"
mkdir -p "$out"
device=$out/device
export VITRELO_DEVICE=$device

# First run: the default options (a floating 120 x 160 lens, zoom 2, outlined).
(cd "$out" && "$OLDPWD/$build/tools/vitrelo-device/vitrelo-device" --script "$OLDPWD/docs/demo/floating.script" --log "$out/floating.log")

# Second run: the options as the Options sheet would store them for a band
# docked top or bottom, zoom 3.
cat >"$device/system.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to \\Machine

[SOFTWARE\\Tamsford\\Vitrelo] 0
"Horizontal"=dword:00000078
"Vertical"=dword:00000050
"Weight"=dword:00000003
"Border"=dword:00000001
"TapNHold"=dword:00000000
"Docking"=dword:00000000
"Button"=dword:00000000
REG
(cd "$out" && "$OLDPWD/$build/tools/vitrelo-device/vitrelo-device" --script "$OLDPWD/docs/demo/docked.script" --log "$out/docked.log")

# Third run: the menu bar, its Tools menu, a tooltip, the capture and the
# About box, all reached by tapping; then the menu bar at 480 x 640.
(cd "$out" && "$OLDPWD/$build/tools/vitrelo-device/vitrelo-device" --script "$OLDPWD/docs/demo/menu-bar.script" --log "$out/menu-bar.log")
mkdir -p "$out/480x640"
(cd "$out/480x640" && "$OLDPWD/$build/tools/vitrelo-device/vitrelo-device" --size 480x640 --device "$out/device-480x640" \
  --script "$OLDPWD/docs/demo/menu-bar-large.script" --log "$out/menu-bar-large.log")

"$build/tools/contact-sheet/contact-sheet" --columns 5 "$out/contact-sheet.png" "$out"/[0-9]*.png
echo "demo: $(ls "$out"/[0-9]*.png | wc -l) frames in $out, all of them side by side in $out/contact-sheet.png"
echo "demo: the menu bar at 480 x 640 in $out/480x640/"
for run in floating docked menu-bar menu-bar-large; do
  echo "demo: device log of the $run run ($out/$run.log):"
  sed 's/^/  /' "$out/$run.log"
done
echo "demo: the programs, built in $build:"
echo "  $build/tools/vitrelo/vitrelo                 the program; on a Wayland or X desktop (\$WAYLAND_DISPLAY, \$DISPLAY) it magnifies it"
echo "  $build/tools/vitrelo-device/vitrelo-device   the device: a script (--script), or a window (--display); --help"

if [ -n "${DISPLAY:-}" ] && [ -z "${VITRELO_DEMO_HEADLESS:-}" ]; then
  echo "demo: the device in a window on $DISPLAY: the left button is the stylus; close the window to switch it off"
  echo "demo: its device folder is the demo's own, $device (the next demo run deletes it)"
  "$build/tools/vitrelo-device/vitrelo-device" --display --scale 2 --log "$out/display.log"
fi
