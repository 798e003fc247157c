#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Data store figures as "name: value". $1: the build folder.
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$build"
"$build/bin/store_bench" --benchmark_format=csv 2>/dev/null | awk -F, '
  /^"BM_LabStoreEventsOfFile/    { typed = $3 }
  /^"BM_LabStoreDeleteFirstAndRestore/ { undo = $3 }
  /^"BM_LabStoreUpdateEvent/     { update = $3 }
  /^"BM_StoreCreateInit/         { init = $3 }
  END {
    printf "labstore_read_1000_events_us: %.1f\n", typed
    printf "labstore_delete_and_restore_first_of_1000_ms: %.2f\n", undo
    printf "labstore_update_event_ms: %.3f\n", update
    printf "store_create_init_existing_us: %.1f\n", init
  }'
