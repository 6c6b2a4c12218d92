#!/usr/bin/env bash
# The command line's speed goals, timed against the tools people would use instead:
#   list on 10,000 entries        vs  find -maxdepth 1 -printf    goal <= 2.5x
#   info --json on 300 photos     vs  exiftool -fast2 (date, GPS) goal <= 0.2x
#   date on 300 photos            vs  exiftool -AllDates=         goal <= 0.67x
# Each figure is the best of RUNS runs (default 5), wall-clock milliseconds.
#
# Usage: bench/cli_bench.sh   (after `scripts/build tarvik-cli cli_photos_bench`)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVIK_BUILD_DIR:-$root/build}
cli=$build/tarvik-cli
photos=$build/bench/cli_photos_bench
runs=${RUNS:-5}
for tool in "$cli" "$photos"; do
  [ -x "$tool" ] || { echo "missing $tool: build tarvik-cli and cli_photos_bench" >&2; exit 2; }
done
command -v exiftool >/dev/null || { echo "exiftool is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Default settings: no user preferences take part.
export XDG_CONFIG_HOME=$work/config

now() { date +%s%N; }

# best PREPARE COMMAND...: runs PREPARE (untimed) then COMMAND, RUNS times; prints
# the fastest run in milliseconds.
best() {
  local prepare=$1; shift
  local fastest=
  for _ in $(seq "$runs"); do
    eval "$prepare"
    local start end
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    local ms=$(( (end - start) / 1000000 ))
    if [ -z "$fastest" ] || [ "$ms" -lt "$fastest" ]; then fastest=$ms; fi
  done
  echo "$fastest"
}

report() { # NAME OURS THEIRS GOAL
  awk -v n="$1" -v a="$2" -v b="$3" -v g="$4" 'BEGIN {
    r = (b > 0) ? a / b : 0
    printf "%-22s tarvik-cli %6d ms   reference %6d ms   ratio %5.2f   goal <= %s   %s\n",
           n, a, b, r, g, (r <= g) ? "met" : "missed" }'
}

# --- list ----------------------------------------------------------------------
mkdir -p "$work/many"
( cd "$work/many" && for i in $(seq -w 1 10000); do : > "file_$i.txt"; done )
list_ours=$(best : "$cli" list "$work/many")
list_find=$(best : find "$work/many" -maxdepth 1 -printf '%f\t%s\t%TY-%Tm-%Td %TT\n')
report "list 10000 entries" "$list_ours" "$list_find" 2.5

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
report "info --json 300 photos" "$info_ours" "$info_exif" 0.2

date_ours=$(best "$fresh" bash -c '"$0" date 2019-07-04 "$1"/photos/*.jpg' "$cli" "$work")
date_exif=$(best "$fresh" bash -c \
  'exiftool -q -overwrite_original -AllDates="2019:07:04 14:00:00" "$0"/photos/*.jpg' "$work")
report "date 300 photos" "$date_ours" "$date_exif" 0.67
