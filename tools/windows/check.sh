#!/usr/bin/env bash
# The Windows check, one command: builds Qt for Windows (once, cached outside
# the tree), Konfidor for Windows and its installer, then runs the Windows test
# suite, the headless demo against the Linux build and the installer under Wine.
# Run it before resolving an issue that touches platform code; once Qt is cached
# it takes minutes.
#
#   bash tools/windows/check.sh [ctest options...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
installer=$("$root/tools/windows/installer.sh" | tail -n1)
exec "$root/tools/windows/test.sh" --installer "$installer" "$@"
