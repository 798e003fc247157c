#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lab screen figures as "name: value". $1: the build folder.
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$build"
QT_QPA_PLATFORM=offscreen "$build/bin/labs_bench" 2>/dev/null
