#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kit frame figures as "name: value". $1: the build folder.
set -euo pipefail
build=$(cd "$1" && pwd)
"$build/bin/link_bench" --benchmark_format=csv 2>/dev/null | awk -F, '
  /^"BM_EncodeDriveFrame"/ { enc = $7 }
  /^"BM_Crc8Frame"/        { crc = $7 }
  END {
    printf "frames_encoded_checksummed_per_s: %.0f\n", enc
    printf "crc8_11_bytes_per_s: %.0f\n", crc
  }'
