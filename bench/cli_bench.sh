#!/usr/bin/env bash
# Every speed goal of the command line and the window, each timed against the tool
# people would use instead, in one run:
#   list of 10,000 entries (start-up included)  vs find -maxdepth 1 -printf   <= 1.5x
#   the window's listing of 10,000 entries       vs find (listing_bench)       <= 2.0x,
#                                                   no UI stall over 50 ms
#   info --json, 300 photos                      vs exiftool -fast2           <= 0.1x
#   date, 300 photos                             vs exiftool -AllDates=        <= 0.5x
#   place, 300 photos                            vs exiftool -GPS*=            <= 0.5x
#   --help start-up                              absolute                      <= 20 ms
#   thumbnails (thumbnail_bench)                 absolute rates, see its output
# Each figure is the best of RUNS runs (default 5): wall-clock milliseconds and the
# processor time (user + system) of the same run, which a busy machine disturbs less.
# The machine's load is printed at the start and the end.
#
# Usage: bench/cli_bench.sh   (after `scripts/build tarvik-cli cli_photos_bench
#        listing_bench thumbnail_bench`; THUMBNAILS=0 leaves the thumbnails out,
#        ONLY=list runs the start-up and the two listings alone)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVIK_BUILD_DIR:-$root/build}
cli=$build/tarvik-cli
photos=$build/bench/cli_photos_bench
runs=${RUNS:-5}
for tool in "$cli" "$photos" "$build/bench/listing_bench"; do
  [ -x "$tool" ] || { echo "missing $tool: build it first" >&2; exit 2; }
done
command -v exiftool >/dev/null || { echo "exiftool is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Default settings and an undo journal of its own: nothing of the user's takes part.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"

# best PREPARE COMMAND...: runs PREPARE (untimed) then COMMAND, RUNS times; prints
# the fastest run's wall-clock and processor milliseconds.
best() {
  local prepare=$1; shift
  local wall= cpu=
  for _ in $(seq "$runs"); do
    eval "$prepare"
    /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1 || true
    read -r e u s < "$work/time"
    local w c
    w=$(awk -v e="$e" 'BEGIN { printf "%d", e * 1000 }')
    c=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%d", (u + s) * 1000 }')
    if [ -z "$wall" ] || [ "$w" -lt "$wall" ]; then wall=$w; fi
    if [ -z "$cpu" ] || [ "$c" -lt "$cpu" ]; then cpu=$c; fi
  done
  echo "$wall $cpu"
}

report() { # NAME "OURS_WALL OURS_CPU" "THEIRS_WALL THEIRS_CPU" GOAL
  read -r aw ac <<< "$2"
  read -r bw bc <<< "$3"
  awk -v n="$1" -v aw="$aw" -v ac="$ac" -v bw="$bw" -v bc="$bc" -v g="$4" 'BEGIN {
    r = (bw > 0) ? aw / bw : 0; rc = (bc > 0) ? ac / bc : 0
    printf "%-24s ours %6d ms (cpu %5d)  tool %6d ms (cpu %5d)  ratio %5.2f (cpu %5.2f)  goal <= %s: %s\n",
           n, aw, ac, bw, bc, r, rc, g, (r <= g) ? "met" : "missed" }'
}

# --- start-up ------------------------------------------------------------------
read -r help_wall help_cpu <<< "$(RUNS=$((runs * 4)) best : "$cli" --help)"
awk -v w="$help_wall" -v c="$help_cpu" 'BEGIN {
  printf "%-24s ours %6d ms (cpu %5d)  goal <= 20 ms: %s\n", "--help start-up", w, c,
         (w <= 20) ? "met" : "missed" }'

# --- list ----------------------------------------------------------------------
mkdir -p "$work/many"
( cd "$work/many" && for i in $(seq -w 1 10000); do : > "file_$i.txt"; done )
list_ours=$(best : "$cli" list "$work/many")
list_find=$(best : find "$work/many" -maxdepth 1 -printf '%s %T@ %C@ %f\n')
report "list 10000 entries" "$list_ours" "$list_find" 1.5

echo "-- the window's listing (listing_bench, FileService on a worker, 1 ms ticks):"
"$build/bench/listing_bench" 10000 "$runs" "$work/many" | sed 's/^/   /'
if [ "${ONLY:-}" = list ]; then
  echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

# --- 300 photos ----------------------------------------------------------------
"$photos" "$work/master" 300
exiftool -q -overwrite_original -DateTimeOriginal="2021:08:15 09:30:05" \
  -GPSLatitude=48.8584 -GPSLatitudeRef=N -GPSLongitude=2.2945 -GPSLongitudeRef=E \
  -GPSAltitude=35 -Make=Bench -Model=Camera "$work/master"
echo "photo size: $(du -k "$work/master/IMG_0001.jpg" | cut -f1) KB"

fresh='rm -rf "$work/photos"; cp -a "$work/master" "$work/photos"'
eval "$fresh"
info_ours=$(best : "$cli" info --json "$work"/photos/*.jpg)
info_exif=$(best : exiftool -q -fast2 -j -DateTimeOriginal -GPSLatitude -GPSLongitude \
  -GPSAltitude "$work"/photos/*.jpg)
report "info --json 300 photos" "$info_ours" "$info_exif" 0.1

date_ours=$(best "$fresh" bash -c '"$0" date 2019-07-04 "$1"/photos/*.jpg' "$cli" "$work")
date_exif=$(best "$fresh" bash -c \
  'exiftool -q -overwrite_original -AllDates="2019:07:04 14:00:00" "$0"/photos/*.jpg' "$work")
report "date 300 photos" "$date_ours" "$date_exif" 0.5

place_ours=$(best "$fresh" bash -c '"$0" place "40.6892, -74.0445" "$1"/photos/*.jpg' \
  "$cli" "$work")
place_exif=$(best "$fresh" bash -c \
  'exiftool -q -overwrite_original -P -GPSLatitude=40.6892 -GPSLatitudeRef=N \
     -GPSLongitude=74.0445 -GPSLongitudeRef=W "$0"/photos/*.jpg' "$work")
report "place 300 photos" "$place_ours" "$place_exif" 0.5

# --- thumbnails ----------------------------------------------------------------
if [ "${THUMBNAILS:-1}" != 0 ] && [ -x "$build/bench/thumbnail_bench" ]; then
  echo "-- thumbnails (thumbnail_bench 100):"
  "$build/bench/thumbnail_bench" 100 | sed 's/^/   /'
fi
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
