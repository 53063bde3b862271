#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Installing needs root (or sudo); nothing is installed when all are present.
# Further packages can be named as arguments (scripts/fuzz.sh adds clang).
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libbenchmark-dev
  libpng-dev libpixman-1-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core liblitehtml-dev libgumbo-dev
  llvm
  libxcb1-dev libxcb-shm0-dev libxcb-keysyms1-dev libxcb-xtest0-dev libxcb-xfixes0-dev libxcb-damage0-dev
  xvfb matchbox-window-manager x11-apps xdotool xzoom
  python3 chromium python3-pil
  libwayland-dev wayland-protocols libxkbcommon-dev librust-wayland-protocols-dev libdbus-1-dev
  sway swaybg grim xdg-desktop-portal xdg-desktop-portal-wlr dbus pipewire
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 xvfb python3-xlib
  "$@"
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
elif command -v sudo >/dev/null; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
