#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real kubrio's start-up and UI stalls as "name: value", under a private Xvfb server.
# $1: the build folder. kubrio is pointed at 127.0.0.1 only.
set -euo pipefail
build=$(cd "$1" && pwd)
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/ui_bench" 2>/dev/null
