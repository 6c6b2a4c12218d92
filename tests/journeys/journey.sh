#!/bin/bash
# journey.sh TARVIK JOURNEY: runs one of the window's journeys end to end. The real program starts on a
# folder of fresh photos under Xvfb, a11y_drive.py works it through its accessibility tree as a user would,
# and the journey then checks the files on disk with exiftool and stat.
#
# A journey (JOURNEY.journey beside this script) is a bash file that defines
#   setup  - makes the files in $photos (make_jpeg helps) and may set ARGS (the program's arguments,
#            default: the folder);
#   steps  - prints the driver's steps;
#   check  - checks the files afterwards; `fail MESSAGE` ends the journey as failed.
# Each journey has a home, settings, Trash and undo journal of its own.
#
# Exits 77 (ctest's skip) with the reason when this machine cannot run a window under Xvfb.
set -euo pipefail
tarvik=$1
journey=$2
here=$(cd "$(dirname "$0")" && pwd)

skip() {
  echo "SKIP: $*"
  exit 77
}
for tool in Xvfb xdotool dbus-run-session dbus-send gnome-keyring-daemon exiftool cjpeg djpeg; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
[ -x "$tarvik" ] || { echo "FAIL: no program at $tarvik"; exit 1; }

root=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-journey.XXXXXX")
server=
trap '[ -n "$server" ] && kill "$server"; rm -rf "$root"' EXIT
export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data
export XDG_CACHE_HOME=$root/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
photos=$root/photos
mkdir -p "$photos"

fail() {
  echo "FAIL: $*"
  exit 1
}
# make_jpeg NAME [EXIFTOOL ARGUMENTS...]: a small real JPEG (noise, so each differs) in $photos.
make_jpeg() {
  local name=$1
  shift
  { printf 'P6\n48 32\n255\n'; head -c $((48 * 32 * 3)) /dev/urandom; } >"$root/source.ppm"
  cjpeg -quality 85 "$root/source.ppm" >"$photos/$name"
  if [ $# -gt 0 ]; then exiftool -q -overwrite_original "$@" "$photos/$name"; fi
}
# start_loopback: a place search and map tile server on this machine (loopback_server.py), which
# the program is pointed at; the paths it was asked for go to $root/requests.
start_loopback() {
  mkfifo "$root/port"
  /usr/bin/python3 "$here/loopback_server.py" "$root/requests" >"$root/port" &
  server=$!
  local port
  read -r -t 30 port <"$root/port" || fail "the loopback server did not start"
  export TARVIK_GEOCODER_URL="http://127.0.0.1:$port"
  export TARVIK_TILE_URL="http://127.0.0.1:$port/{z}/{x}/{y}.png"
}
# tag NAME TAG: the tag's value as exiftool reads it (-s3), empty when absent.
tag() { exiftool -s3 "-$2" "$photos/$1"; }
digest() { sha256sum <"$photos/$1" | cut -d' ' -f1; }
pixels() { djpeg "$photos/$1" | sha256sum | cut -d' ' -f1; } # the decoded picture's digest
mtime_ns() { stat -c %.9Y "$photos/$1"; }
expect_files() {
  local listed
  listed=$(cd "$photos" && ls -A | tr '\n' '|')
  [ "$listed" = "$1" ] || fail "the folder holds '$listed', expected '$1'"
}

ARGS=()
# shellcheck source=/dev/null
source "$here/$journey.journey"
setup
[ ${#ARGS[@]} -gt 0 ] || ARGS=("$photos")
steps >"$root/steps"

output=$("$here/a11y_session.sh" "$root/steps" "$tarvik" "${ARGS[@]}") && status=0 || status=$?
echo "$output"
[ "$status" -eq 0 ] && grep -qx OK <<<"$output" || fail "the journey's steps did not all pass"
check
echo "journey $journey: files checked"
