#!/usr/bin/env bash
# Builds the Debian package and shows that it installs and runs on a clean
# Debian 12:
#   bash scripts/deb_check.sh [BUILD_DIR]      (default: build; run as root)
# With debootstrap, a minimal Debian 12 root is made (once; kept as
# BUILD_DIR/deb-check/bookworm.tar), unpacked afresh, the package installed
# into it by apt together with its dependencies, and the programs run there.
# Without debootstrap the package is only unpacked (dpkg -x) and its programs
# run with this machine's libraries. The runs: --version of all three, a
# headless velarun of the demo project that saves a screenshot, and the
# player on the offscreen platform for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
work=$build/deb-check

# The Debian 12 mirror this machine's apt is set up with: the URI of the first
# source whose suites include bookworm, from the deb822 files
# (sources.list.d/*.sources) or the one-line lists (sources.list, *.list).
apt_mirror() {
  local files=(/etc/apt/sources.list.d/*.sources) lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  {
    awk 'function stanza() {
           if (types ~ /[[:space:]]deb([[:space:]]|$)/ && suites ~ /[[:space:]]bookworm([[:space:]]|$)/ && uri != "") print uri
           types = suites = uri = ""
         }
         FNR == 1 || /^[[:space:]]*$/ { stanza() }
         /^Types:/ { types = $0 " " }
         /^Suites:/ { suites = $0 " " }
         /^URIs:/ { uri = $2 }
         END { stanza() }' "${files[@]}" 2>/dev/null
    sed -E -n 's/\[[^]]*\]//; s/^deb[[:space:]]+([^[:space:]]+)[[:space:]]+bookworm([[:space:]].*)?$/\1/p' "${lists[@]}" 2>/dev/null
  } | head -n 1
}

cmake --build "$build" -j2 >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/velaplay_*.deb | head -1)
echo "package: $deb"
dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/^ */  depends: /'

rm -rf "$work/root"
mkdir -p "$work/root"
if command -v debootstrap >/dev/null && [ "$(id -u)" -eq 0 ]; then
  if [ ! -f "$work/bookworm.tar" ]; then
    mirror=$(apt_mirror)
    [ -n "$mirror" ] || { echo "FAIL: no Debian 12 (bookworm) source in this machine's apt sources"; exit 1; }
    echo "making a minimal Debian 12 root (once) from $mirror"
    debootstrap --variant=minbase bookworm "$work/fresh" "$mirror" >"$work/debootstrap.log"
    tar -C "$work/fresh" -cf "$work/bookworm.tar" .
    rm -rf "$work/fresh"
  fi
  tar -C "$work/root" -xf "$work/bookworm.tar"
  cp "$deb" "$work/root/tmp/velaplay.deb"
  cp /etc/resolv.conf "$work/root/etc/resolv.conf"
  in_root() { chroot "$work/root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
  in_root apt-get update -qq
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/velaplay.deb \
    >"$work/apt.log"
  echo "installed into a fresh Debian 12 root with apt"
  bin=/usr/bin
  run=in_root
  tmp=/tmp
  host_tmp=$work/root/tmp
else
  dpkg-deb -x "$deb" "$work/root"
  echo "no debootstrap (or not root): unpacked with dpkg -x, run with this machine's libraries"
  bin=$work/root/usr/bin
  run=""
  tmp=$work/root/tmp
  host_tmp=$tmp
  mkdir -p "$tmp"
fi

for program in velaplay velapack velarun; do
  $run env QT_QPA_PLATFORM=offscreen "$bin/$program" --version
done
cp "$build/demo/demo.dat" "$host_tmp/demo.dat"
printf 'wait 3000\nlayer\nshot %s/start.png\n' "$tmp" | $run "$bin/velarun" "$tmp/demo.dat" --clock "2026-01-05 08:00:00"
file "$host_tmp/start.png" | grep -q 'PNG image data' || { echo "FAIL: velarun saved no screenshot"; exit 1; }
status=0
$run env QT_QPA_PLATFORM=offscreen timeout 5 "$bin/velaplay" >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || { echo "FAIL: the player ended with status $status before 5 s"; exit 1; }
echo "the package installs and runs: velarun took a screenshot, the player ran for 5 s"
