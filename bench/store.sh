#!/usr/bin/env bash
# Data store figures as "name: value". $1: the build folder.
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$build"
"$build/bin/store_bench" --benchmark_format=csv 2>/dev/null | awk -F, '
  /^"BM_StoreWalkEvents/         { walk = $3 }
  /^"BM_LabStoreEventsOfFile/    { typed = $3 }
  /^"BM_LabStoreDeleteFirstAndRestore/ { undo = $3 }
  /^"BM_StoreRenumberTxn/        { txn = $3 }
  /^"BM_StoreRenumberAutocommit/ { auto = $3 }
  /^"BM_StoreCreateInit/         { init = $3 }
  END {
    printf "store_walk_1000_events_us: %.1f\n", walk
    printf "labstore_read_1000_events_us: %.1f\n", typed
    printf "labstore_delete_and_restore_first_of_1000_ms: %.2f\n", undo
    printf "store_renumber_1000_txn_ms: %.2f\n", txn
    printf "store_renumber_1000_autocommit_ms: %.1f\n", auto
    printf "store_renumber_txn_speedup: %.1f\n", auto / txn
    printf "store_create_init_existing_us: %.1f\n", init
  }'
