#!/usr/bin/env bash
# Runs a program of the Windows build under Wine (the tests' emulator):
#   tools/windows/wine-run.sh PROGRAM.exe ARGUMENTS...
set -euo pipefail
konfidor_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$konfidor_root/tools/windows/wine-env.sh"
# The tests measure text in the fonts the Linux suite measures it in (Liberation Sans
# for MS Sans Serif, DejaVu Sans for the offscreen platform's system font): the
# metrics of Wine's stand-ins for Windows' fonts differ from the originals.
export QT_QPA_FONTDIR=${QT_QPA_FONTDIR:-$KONFIDOR_TEST_FONTDIR}
exec wine "$@"
