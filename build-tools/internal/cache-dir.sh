#!/usr/bin/env bash
# Prints the folder where the build keeps, once per machine, what it fetches
# (pinned sources, toolchains and runtimes): LULLWATCH_CACHE_DIR, else
# /var/cache/lullwatch when it can be written, else ~/.cache/lullwatch.
set -euo pipefail
if [ -n "${LULLWATCH_CACHE_DIR:-}" ]; then
  echo "$LULLWATCH_CACHE_DIR"
elif mkdir -p /var/cache/lullwatch 2>/dev/null && [ -w /var/cache/lullwatch ]; then
  echo /var/cache/lullwatch
else
  echo "${XDG_CACHE_HOME:-$HOME/.cache}/lullwatch"
fi
