#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Export and import of a 1,000-event lab file as "name: value". $1: the build folder.
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$build"
"$build/bin/labs_transfer_bench" 2>/dev/null
