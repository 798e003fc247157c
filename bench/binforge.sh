#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# binforge on a 4 MiB text segment with 1 MiB of data and 1 MiB of rodata: wall time as a ratio to
# cat writing the same bytes into one file (goal: at most 1.5), its peak memory, and the in-memory
# assembly rate. Usage: bench/binforge.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: bench/binforge.sh BUILD_DIR}")
exe=$build/bin/binforge
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
head -c 4194304 /dev/urandom > text.bin
head -c 1048576 /dev/urandom > data.bin
head -c 1048576 /dev/urandom > rodata.bin
forge="'$exe' text.bin 40100000 data.bin 3ffe8000 rodata.bin 3ffe8000 > /dev/null"
join="cat text.bin data.bin rodata.bin > joined.bin"

if command -v hyperfine > /dev/null; then
  hyperfine --warmup 5 --min-runs 60 --style none --export-json times.json "$forge" "$join" \
    > /dev/null 2> hyperfine.log || { cat hyperfine.log >&2; exit 1; }
  ratio=$(/usr/bin/python3 -c 'import json,sys; r=json.load(open("times.json"))["results"]
print("%.2f" % (r[0]["median"] / r[1]["median"]))')
else
  # No hyperfine: median of repeated runs, in nanoseconds.
  median() {
    for _ in $(seq 41); do
      start=$(date +%s%N)
      bash -c "$1"
      echo $(($(date +%s%N) - start))
    done | sort -n | sed -n 21p
  }
  ratio=$(awk -v a="$(median "$forge")" -v b="$(median "$join")" 'BEGIN { printf "%.2f", a / b }')
fi
echo "binforge_vs_cat_ratio: $ratio"

/usr/bin/time -f %M -o rss.txt "$exe" text.bin 40100000 data.bin 3ffe8000 rodata.bin 3ffe8000 \
  > /dev/null
echo "binforge_peak_rss_kib: $(cat rss.txt)"

if [ -x "$build/bin/bench_binforge" ]; then
  "$build/bin/bench_binforge" --benchmark_format=json > assemble.json
  /usr/bin/python3 -c 'import json; b=json.load(open("assemble.json"))["benchmarks"][0]
print("binforge_assemble_mib_per_s: %.0f" % (b["bytes_per_second"] / 2**20))'
fi
