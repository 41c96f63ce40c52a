#!/usr/bin/env bash
# Runs a program of the Windows build under Wine (the tests' emulator):
#   tools/windows/wine-run.sh PROGRAM.exe ARGUMENTS...
set -euo pipefail
konfidor_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$konfidor_root/tools/windows/wine-env.sh"
exec wine "$@"
