#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kit simulator figures as "name: value". $1: the build folder. Sends to 127.0.0.1 only.
set -euo pipefail
build=$(cd "$1" && pwd)
"$build/bin/kitsim_model_bench" --benchmark_format=csv 2>/dev/null | awk -F, '
  /^"BM_KitModelApply"/          { apply = $7 }
  /^"BM_KitModelDecodeAndApply"/ { both = $7 }
  END {
    printf "kitsim_model_frames_applied_per_s: %.0f\n", apply
    printf "kitsim_model_frames_decoded_applied_per_s: %.0f\n", both
  }'
QT_QPA_PLATFORM=offscreen "$build/bin/kitsim_window_bench" 2>/dev/null
