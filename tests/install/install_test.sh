#!/usr/bin/env bash
# Installs the build into a prefix of its own and uses the installed copy
# as a user would: vitrelo from PATH, vitrelo-device on a short script in a
# folder away from the sources and the build.
# Usage: install_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work/run"
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for file in bin/vitrelo bin/vitrelo-device share/doc/vitrelo/Vitrelo.htm share/doc/vitrelo/README.md; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; cat "$work/install.log"; exit 1; }
done
for program in vitrelo vitrelo-device; do
  [ -x "$prefix/bin/$program" ] || { echo "not executable: bin/$program"; exit 1; }
done

export PATH=$prefix/bin:$PATH
unset DISPLAY WAYLAND_DISPLAY
cd "$work/run"
version=$(vitrelo --version)
[[ $version == vitrelo\ * ]] || { echo "vitrelo --version printed: $version"; exit 1; }

printf 'launch\ndown 100 150\nshot lens.png\nup\nshot after.png\n' >session.script
VITRELO_DEVICE=$work/run/device vitrelo-device --script session.script --log device.log
for file in lens.png after.png device/Windows/Vitrelo.htm; do
  [ -s "$file" ] || { echo "the installed vitrelo-device left no $file"; cat device.log; exit 1; }
done
grep -q "start \\\\Program Files\\\\Vitrelo\\\\Vitrelo.exe" device.log || { echo "no program start in the log:"; cat device.log; exit 1; }
cmp -s lens.png after.png && { echo "the lens shot equals the shot after the lift"; exit 1; }

# The installed program from PATH, where no display is: the headless device,
# which has no input of its own, says so.
if VITRELO_DEVICE=$work/run/device vitrelo 2>errors.txt; then
  echo "vitrelo without a display ended with 0"; exit 1
fi
grep -q "vitrelo-device" errors.txt || { echo "vitrelo without a display said:"; cat errors.txt; exit 1; }
# The Wayland backend is a module the program loads when asked for it: the
# installed program loads the installed copy, not the build tree's.
module=$(find "$prefix" -name vitrelo-wayland.so)
[ -n "$module" ] || { echo "not installed: the Wayland module vitrelo-wayland.so"; cat "$work/install.log"; exit 1; }
if LD_DEBUG=files WAYLAND_DISPLAY=vitrelo-install-test-none vitrelo --backend wayland 2>loading.txt; then
  echo "vitrelo on a Wayland display that is not there ended with 0"; exit 1
fi
grep -q "file=$module " loading.txt || { echo "the installed vitrelo did not load $module:"; grep -E "vitrelo-wayland|device:" loading.txt; exit 1; }
grep -q "cannot reach the Wayland compositor" loading.txt || { echo "the installed vitrelo on Wayland said:"; grep -v "^ *[0-9]*:" loading.txt; exit 1; }
echo "installed into $prefix and ran from PATH"
