#!/usr/bin/env bash
# EXIF benchmarks against exiftool on a generated corpus (300 photos of 12 MP
# by default): warm reads of date and GPS, atomic date writes, and peak memory
# while rewriting one 48 MB JPEG.
# Usage: bench/exif_bench.sh [COUNT]   (build first: scripts/build exif_io_bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVIK_BUILD_DIR:-$root/build}
bench="$build/bench/exif_io_bench"
count=${1:-300}
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-exif-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", n / s }'; }
seconds() { local start=$1; awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'; }
max_rss() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }

"$bench" corpus "$work/corpus" "$count"
cat "$work/corpus"/*.jpg > /dev/null

echo "== reads (warm, best of 5)"
"$bench" read "$work/corpus"
"$bench" read-now "$work/corpus"
exiftool -fast2 -DateTimeOriginal '-GPS*' -j "$work/corpus" > /dev/null
best=
for round in 1 2 3 4 5; do
  start=$(date +%s.%N)
  exiftool -fast2 -DateTimeOriginal '-GPS*' -j "$work/corpus" > /dev/null 2>&1
  took=$(seconds "$start")
  best=$(awk -v a="${best:-$took}" -v b="$took" 'BEGIN { print (b < a ? b : a) }')
done
echo "exiftool read: $count files, best of 5: $best s = $(rate "$count" "$best") files/s"

echo "== date writes (temporary file and rename, both)"
cp -r "$work/corpus" "$work/ours"
cp -r "$work/corpus" "$work/theirs"
"$bench" write "$work/ours"
start=$(date +%s.%N)
exiftool -q -overwrite_original '-AllDates=2019:07:04 14:00:00' "$work/theirs"
took=$(seconds "$start")
echo "exiftool write: $count files in $took s = $(rate "$count" "$took") files/s"
rm -rf "$work/ours" "$work/theirs"

echo "== peak memory, 48 MB JPEG"
"$bench" big "$work/big.jpg" 48
/usr/bin/time -v "$bench" baseline "$work/big.jpg" 2> "$work/base.txt"
/usr/bin/time -v "$bench" write-one "$work/big.jpg" 2> "$work/write.txt"
base=$(max_rss "$work/base.txt")
peak=$(max_rss "$work/write.txt")
echo "baseline $base KB, write $peak KB, above base $((peak - base)) KB"
