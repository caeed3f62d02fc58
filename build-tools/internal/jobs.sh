#!/usr/bin/env bash
# Prints how many jobs to run at once: compilers and links of a build, test
# programs under CTest, and the x86 guest's virtual CPUs (which run the
# guest's share of those tests). LULLWATCH_JOBS, a whole number from 1, else
# the CPUs this process may use (nproc).
set -euo pipefail
jobs=${LULLWATCH_JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "LULLWATCH_JOBS must be a whole number from 1, not '$jobs'" >&2
  exit 1
fi
echo "$jobs"
