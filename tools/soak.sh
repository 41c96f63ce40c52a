#!/usr/bin/env bash
# The soak runs.
#
# The cycle soak: one program, offscreen, against the in-process device simulator,
# through connect, build, change, "Set", confirmation, new login and disconnect as
# fast as the protocol allows, every tenth cycle against a misbehaving device.
# Prints cycles, resident memory, open descriptors, widgets and the logs' own text
# after the first cycle, after 50 and at the end.
#
#   bash tools/soak.sh MINUTES
#
# The flood soak: the check mode connected for MINUTES (default 10) to a simulator
# that sends status lines without end once its configuration is sent (FAULT
# flood-after-configuration), or instead of answering "Set" (flood-in-apply), 2 000
# lines a write. Prints the resident memory every 30 s and the peak at the end; the
# ceiling is in docs/performance.md.
#
#   bash tools/soak.sh flood [MINUTES] [FAULT]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/bootstrap.sh" >/dev/null
build_dir=${KONFIDOR_BUILD_DIR:-$root/build}

if [ "${1:-}" != flood ]; then
    minutes=${1:?usage: tools/soak.sh MINUTES | tools/soak.sh flood [MINUTES] [FAULT]}
    QT_QPA_PLATFORM=offscreen "$build_dir/bin/konfidor-soak" --minutes "$minutes" \
        --sheets "$root/examples" 2> >(grep -v -e '^QStandardPaths' -e 'does not support raise' >&2)
    exit 0
fi

minutes=${2:-10}
fault=${3:-flood-after-configuration}
work=$(mktemp -d "${TMPDIR:-/tmp}/konfidor-flood.XXXXXX")
device=""
program=""
cleanup() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    [ -z "$device" ] || kill "$device" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
read -r port device < <("$root/tools/devsim/start-device.sh" "$build_dir" \
    --config "$root/examples/demo-485-device.xm" --password demo --fault "$fault" --flood-write 2000)
# "Set" goes out only with a change to send.
set_args=()
[ "$fault" = flood-in-apply ] && set_args=(--set 'COM1.timeout=60')
(cd "$work" && QT_QPA_PLATFORM=offscreen exec "$build_dir/bin/konfidor" --check --json \
    --address 127.0.0.1 --port "$port" --password demo --sheets "$root/examples" \
    "${set_args[@]}" --stay $((minutes * 60)) >/dev/null 2>&1) &
program=$!
peak=0
start=$(date +%s)
next=30
while kill -0 "$program" 2>/dev/null; do
    kb=$(awk '/VmHWM/ { print $2 }' "/proc/$program/status" 2>/dev/null || true)
    ((${kb:-0} > peak)) && peak=$kb
    elapsed=$(($(date +%s) - start))
    if ((elapsed >= next)); then
        echo "flood soak: ${elapsed}s, peak so far $((peak / 1024)) MB"
        next=$((next + 30))
    fi
    sleep 1
done
echo "flood soak: ${fault}, ${minutes} min, peak resident memory $((peak / 1024)) MB"
