#!/usr/bin/env bash
# Tests the Windows build under Wine (tools/windows/build.sh builds it first):
#   1. the whole test suite, built for Windows, on the offscreen platform;
#   2. the headless demo: konfidor.exe against konfidor-devsim.exe gives the same
#      records as the Linux build for the same runs (Czech letters in the
#      password, in --run and in --set values; a keep-alive run; an apply that
#      changes the simulator's configuration);
#   3. with an installer given (--installer FILE): a silent per-user install, the
#      installed program, a silent uninstall that leaves nothing but the user's data.
# The closing note counts passed and skipped tests, with each skip's reason.
#
#   tools/windows/test.sh [--installer FILE] [ctest options...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=${KONFIDOR_WINDOWS_BUILD_DIR:-$root/build-windows}
linux_build_dir=${KONFIDOR_BUILD_DIR:-$root/build}
installer=
if [ "${1:-}" = --installer ]; then
    installer=$2
    shift 2
fi

"$root/tools/windows/build.sh" >&2
"$root/tools/bootstrap.sh" >&2 # the Linux build the records are compared with
konfidor_root=$root
. "$root/tools/windows/wine-env.sh"
# One Wine server for the whole run, with the prefix's own processes (services.exe
# and the like) started here, apart from CTest: started by the first test program
# they would hold its output pipe open and CTest would wait for them. The server
# stays ("-p": the wrapper's own -p0 comes first, so the flag takes no separate
# number) until the run ends.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1

failures=0
note=()

# 1. The suite.
suite_log=$build_dir/windows-tests.log
junit=$build_dir/windows-tests.xml
echo "windows: the test suite under Wine" >&2
if ! ctest --test-dir "$build_dir" --output-on-failure --output-junit "$junit" \
        -j "$(nproc)" "$@" >"$suite_log" 2>&1; then
    failures=$((failures + 1))
fi
tail -n 30 "$suite_log" | sed -n '/tests passed\|tests failed/,$p' >&2
note+=("$(python3 "$root/tools/windows/suite-summary.py" "$junit")")

# 2. The headless demo, Linux against Windows.
records=$build_dir/demo-records
rm -rf "$records"
mkdir -p "$records"
work=$(mktemp -d "${TMPDIR:-/tmp}/konfidor-windows-demo.XXXXXX")
trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true' EXIT

# Starts a simulator (Linux or Windows build) and prints "PORT PID".
start_simulator() {
    local system=$1 log=$work/devsim-$1-$RANDOM.log
    shift
    : >"$log" # there before the simulator, which may start after the first look
    if [ "$system" = linux ]; then
        "$linux_build_dir/bin/konfidor-devsim" --port 0 "$@" >"$log" 2>&1 &
    else
        wine "$build_dir/bin/konfidor-devsim.exe" --port 0 "$@" >"$log" 2>&1 &
    fi
    local pid=$! port=
    for _ in $(seq 300); do
        port=$(sed -n 's/^konfidor-devsim: listening on .*:\([0-9]*\)\r*$/\1/p' "$log")
        if [ -n "$port" ]; then
            echo "$port $pid"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$log" >&2
    return 1
}

# run_demo NAME "SIMULATOR OPTIONS" CLIENT OPTIONS...: the same run on both systems,
# each against its own simulator, then their records compared.
demo_runs=0
demo_same=0
run_demo() {
    local name=$1 simulator_options=$2
    shift 2
    local system
    for system in linux windows; do
        local applied=$work/$name-$system-applied.xml
        # shellcheck disable=SC2086
        read -r port pid < <(start_simulator "$system" $simulator_options --apply-file "$applied")
        mkdir -p "$work/$name-$system"
        local program=("$linux_build_dir/bin/konfidor")
        [ "$system" = windows ] && program=(wine "$build_dir/bin/konfidor.exe")
        local status=0
        (cd "$work/$name-$system" &&
            timeout 120 "${program[@]}" --check --address 127.0.0.1 --port "$port" "$@" \
                >"$records/$name-$system.txt" 2>"$records/$name-$system.err") || status=$?
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        echo "$status" >"$records/$name-$system.status"
        [ -f "$applied" ] && cp "$applied" "$records/$name-$system-applied.xml"
    done
    demo_runs=$((demo_runs + 1))
    if python3 "$root/tools/windows/same-records.py" "$records/$name-linux.txt" "$records/$name-windows.txt" &&
        cmp -s "$records/$name-linux.status" "$records/$name-windows.status"; then
        demo_same=$((demo_same + 1))
        echo "windows: demo run '$name': the same records, status $(cat "$records/$name-linux.status")" >&2
    else
        failures=$((failures + 1))
        echo "windows: demo run '$name' differs (status linux $(cat "$records/$name-linux.status"), windows $(cat "$records/$name-windows.status")); see $records" >&2
    fi
}

echo "windows: the headless demo, Linux and Windows builds" >&2
run_demo demo "--password demo --config $root/examples/demo-485-device.xm" \
    --password demo --run "eName.Text:=Demo;" --run "Set;" --answer yes
run_demo czech "--password Žluťák --config $root/examples/demo-485-device.xm" \
    --password "Žluťák" --run "eName.Text:=Šňůra;" --set "INFO.location=Třetí patro" \
    --set "INFO.contact=Žluť" --run "Set;" --answer yes
run_demo keep-alive "--password demo --config $root/examples/demo-485-device.xm" \
    --password demo --stay 25
# The apply reached the Windows simulator with every Czech letter.
applied=$records/czech-windows-applied.xml
if [ -f "$applied" ] && iconv -f WINDOWS-1250 -t UTF-8 "$applied" | grep -q 'name="Šňůra"' &&
    iconv -f WINDOWS-1250 -t UTF-8 "$applied" | grep -q 'contact="Žluť"'; then
    echo "windows: the Windows simulator's configuration holds the applied Czech values" >&2
else
    failures=$((failures + 1))
    echo "windows: the apply did not change the Windows simulator's configuration as asked" >&2
fi
note+=("demo: $demo_same of $demo_runs runs give the Linux build's records")

# 3. The installer.
if [ -n "$installer" ]; then
    if "$root/tools/windows/test-installer.sh" "$installer"; then
        note+=("installer: installs silently per user, the installed program runs, refuses while it runs and a folder of the user's own, the uninstaller leaves only the user's data")
    else
        failures=$((failures + 1))
        note+=("installer: FAILED (see above)")
    fi
fi

echo
printf 'windows: %s\n' "${note[@]}"
exit $((failures > 0))
