#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The firmware console under a serial flood, as "name: value". $1: the build folder.
set -euo pipefail
build=$(cd "$1" && pwd)
QT_QPA_PLATFORM=offscreen "$build/bin/firmware_flood_bench" 2>/dev/null
