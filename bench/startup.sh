#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up as a user sees it, read off a private Xvfb server on two cores (bench/startup_bench.cpp):
# kubrio against a Qt window showing one line of text, an empty one, and two serial terminals
# makers use, cutecom and gtkterm (scripts/setup installs them). $1: the build folder. kubrio is
# pointed at 127.0.0.1 on a network that is not the kit's, so it sends nothing.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
data=$(mktemp -d)
figures=$(mktemp)
trap 'rm -rf "$data" "$figures"' EXIT
programs=(
  "kubrio=$build/bin/kubrio --data-dir $data --kit 127.0.0.1:1025 --bind-port 0 --ssid Bancada"
  "text_window=$build/bin/empty_window --text --stay"
  "empty_window=$build/bin/empty_window --stay"
)
for peer in cutecom gtkterm; do
  if command -v "$peer" >/dev/null; then
    programs+=("$peer=$peer")
  else
    echo "ui_start_ratio_to_$peer: -1"  # not installed: counted as missed
  fi
done
# The first two cores only, the bench, the X server and the programs alike; a session bus of its
# own, as every desktop has (without one Qt and GTK start dbus-launch at every start).
# Only the bench's own output is the figures: the bus's services print too.
STARTUP_BENCH_HOMES="$here/homes" FIGURES="$figures" taskset -c 0,1 dbus-run-session -- \
  sh -c 'xvfb-run -a -s "-screen 0 1280x1024x24" "$@" >"$FIGURES"' startup \
  "$build/bin/startup_bench" 9 "${programs[@]}" >/dev/null 2>&1
cat "$figures"
