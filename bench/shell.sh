#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Main screen figures as "name: value". $1: the build folder. Sends to 127.0.0.1 only.
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$build"
QT_QPA_PLATFORM=offscreen "$build/bin/shell_bench" 2>/dev/null
