#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those
# that are missing. Quiet when nothing is missing. Run as root (or with sudo).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  ninja-build ccache
  qtbase5-dev
  libgtest-dev libgmock-dev libbenchmark-dev liblz4-dev libpixman-1-dev
  clang libclang-rt-14-dev
  xfonts-terminus pcf2bdf
  xvfb xauth xdotool
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  qtmultimedia5-dev libqt5multimedia5-plugins
  sox vorbis-tools pulseaudio pulseaudio-utils
  qt6-base-dev qt6-multimedia-dev
  man-db file libxml2-utils desktop-file-utils debootstrap
  python3
  chromium
  help2man shared-mime-info libglib2.0-bin
)

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
