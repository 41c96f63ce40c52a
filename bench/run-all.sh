#!/usr/bin/env bash
# Prints every performance figure of Konfidor in one run, each on its own line:
#
#   NAME value (peer value) ratio goal PASS|MISS
#
# The peers run in the same run on the same machine, so the ratios hold where the
# absolute times drift. Builds the benchmarks (installing the peers' Debian packages
# when missing); the GUI figures run the real program under Xvfb against the
# project's device simulator on loopback, driven with xdotool.
#
#   bash bench/run-all.sh            all figures (about eight minutes)
#   IDLE_SECONDS=10 bash bench/run-all.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KONFIDOR_BUILD_DIR:-$root/build}
idle_seconds=${IDLE_SECONDS:-30}

peers=(qt6-tools-dev qt6-declarative-dev xvfb xauth xdotool time strace linux-perf)
missing=()
for p in "${peers[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
"$root/tools/bootstrap.sh" >/dev/null
# Configuring again finds peers installed since the build directory was made.
cmake "$build_dir" >/dev/null
cmake --build "$build_dir" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/konfidor-bench.XXXXXX")
simulators=()
cleanup() {
    for pid in "${simulators[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# report NAME VALUE PEER RATIO GOAL: GOAL is "<= N", "< N" or ">= N" on the ratio.
report() {
    local verdict
    verdict=$(awk -v r="$4" -v op="${5%% *}" -v g="${5#* }" 'BEGIN {
        ok = (op == "<=") ? r <= g : (op == "<") ? r < g : r >= g
        print (ok ? "PASS" : "MISS") }')
    printf '%s %s (%s) %s goal %s %s\n' "$1" "$2" "$3" "$4" "$5" "$verdict"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

# The least CPU time (ms) of one Google Benchmark entry over all its repetitions in
# the CSV runs. The machines share their cores with others: a round that someone
# else's work slowed down says nothing about the code, so the fastest counts.
bench_ms() {
    local name=$1
    shift
    awk -F, -v name="\"$name\"" '$1 == name {
        ms = $4 * ($5 == "us" ? 0.001 : $5 == "ns" ? 0.000001 : 1)
        if (best == "" || ms < best) best = ms }
        END { print best }' "$@"
}

export QT_QPA_PLATFORM=offscreen
# Three processes, each running the entries interleaved in random order, many short
# rounds each: slow phases of the machine then hit both sides alike.
for b in sheet xml script editor; do
    for run in 1 2 3; do
        "$build_dir/bench/konfidor_bench_$b" --benchmark_format=csv --benchmark_min_time=0.1 \
            --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
            2>/dev/null >"$work/$b.$run.csv"
    done
done
ours=$(bench_ms SheetBuilder "$work"/sheet.*.csv)
peer=$(bench_ms UiLoader "$work"/sheet.*.csv)
report sheet_build_500_widgets "${ours}ms" "QUiLoader ${peer}ms" "$(ratio "$ours" "$peer")" "<= 1.0"
# The author's preview: a rebuild (the last build torn down, the text linted and
# built anew) against the builder's own figure, and what 200 rebuilds keep.
sheet_ms=$ours
rebuild_ms=$("$build_dir/bench/konfidor_bench_preview" rebuild 2>/dev/null | awk '{ print $1 }')
report preview_rebuild_500_widgets "${rebuild_ms}ms" "build ${sheet_ms}ms" \
    "$(ratio "$rebuild_ms" "$sheet_ms")" "<= 2.0"
read -r first_kb last_kb < <("$build_dir/bench/konfidor_bench_preview" memory \
    "$root/examples/demo-485.xml" "$root/examples/demo-485-device.xm" 200 2>/dev/null)
report preview_memory_200_rebuilds "+$((last_kb - first_kb))kB" "first build ${first_kb}kB" \
    "$((last_kb - first_kb))" "<= 5120"
ours=$(bench_ms TXMLDocumentLoad "$work"/xml.*.csv)
peer=$(bench_ms QDomDocumentSetContent "$work"/xml.*.csv)
report load_1mb_configuration "${ours}ms" "QDomDocument ${peer}ms" "$(ratio "$ours" "$peer")" "<= 0.5"
peer=$(bench_ms QXmlStreamReaderScan "$work"/xml.*.csv)
report load_1mb_vs_stream_scan "${ours}ms" "QXmlStreamReader ${peer}ms" "$(ratio "$ours" "$peer")" "<= 1.3"
ours=$(bench_ms konfidor/assignment "$work"/script.*.csv)
peer=$(bench_ms qjs/assignment "$work"/script.*.csv)
report script_statement "${ours}ms" "QJSEngine ${peer}ms" "$(ratio "$ours" "$peer")" "<= 0.02"
# The settings editor with 2 000 settings: the window opened (rows taken from the
# configuration, painted) against a QStandardItemModel in a QTreeView with the same
# rows, and 14 searches typed and cleared a letter at a time, each painted, against a
# QSortFilterProxyModel over that model; then both as the operator waits for them.
ours=$(bench_ms SettingsEditorOpen/200 "$work"/editor.*.csv)
peer=$(bench_ms StandardTreeOpen "$work"/editor.*.csv)
report editor_open_2000_settings "${ours}ms" "QStandardItemModel ${peer}ms" "$(ratio "$ours" "$peer")" "<= 2.0"
report editor_open_2000_settings_absolute "${ours}ms" "-" "$ours" "< 1000"
ours=$(bench_ms SettingsEditorFilter "$work"/editor.*.csv)
peer=$(bench_ms StandardTreeFilter "$work"/editor.*.csv)
report editor_search_2000_settings "${ours}ms/14" "QSortFilterProxyModel ${peer}ms/14" "$(ratio "$ours" "$peer")" "<= 1.2"
keystroke=$(awk -v t="$ours" 'BEGIN { printf "%.1f", t / 14 }')
report editor_search_keystroke_absolute "${keystroke}ms" "-" "$keystroke" "< 100"
# 50 000 settings cost each no more than twice what each of 2 000 costs.
many=$(bench_ms SettingsEditorOpen/5000 "$work"/editor.*.csv)
per=$(awk -v m="$many" -v o="$ours" 'BEGIN { printf "%.3f", (m / 50000) / (o / 2000) }')
report editor_open_50000_per_setting "${many}ms" "2000:${ours}ms" "$per" "<= 2.0"
ours=$(bench_ms DeepConfigurationRefused "$work"/xml.*.csv)
report deep_10000_configuration_refused "${ours}ms" "-" "$ours" "< 100"

# --info on flat configurations of 2 000 and 50 000 settings (elements of 10), each
# less the run on the sample configuration (start-up, the application object): the
# cost of a setting must not grow with their number. The fastest of three runs counts.
flat() {
    {
        printf '<?xml version="1.0" encoding="windows-1250"?>\r\n<XML>\r\n'
        printf '<DEVICE type="BENCH" version="9.9" serial="B-1"/>\r\n'
        awk -v n="$1" 'BEGIN { for (e = 0; e < n; e++) { printf "<R%d", e
            for (a = 0; a < 10; a++) printf " a%d=\"h%d\"", a, e * 100 + a
            printf "/>\r\n" } }'
        printf '</XML>\r\n'
    } >"$2"
}
info_seconds() {
    local best="" seconds
    for _ in 1 2 3; do
        (cd "$work" && command time -f %e -o "$work/info.time" "$build_dir/bin/konfidor" --check \
            --info --offline "$1" >/dev/null 2>&1 || true)
        seconds=$(tail -1 "$work/info.time")
        best=$(awk -v a="$seconds" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done
    echo "$best"
}
flat 200 "$work/flat2k.xm"
flat 5000 "$work/flat50k.xm"
t0=$(info_seconds "$root/examples/demo-485-device.xm")
t1=$(info_seconds "$work/flat2k.xm")
t2=$(info_seconds "$work/flat50k.xm")
per=$(awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { d = b - a; if (d < 0.001) d = 0.001
    printf "%.3f", ((c - a) / 50000) / (d / 2000) }')
report info_50000_per_setting "${t2}s" "2000:${t1}s,sample:${t0}s" "$per" "<= 2.0"

# A sheet whose caption doubles itself 32 times in a call tree: the build ends at the
# text limit, in the check mode within a second and far below the memory it would take.
grow="$work/grow"
mkdir -p "$grow"
cat >"$grow/grow.xml" <<'SHEET'
<?xml version="1.0"?>
<DEMO type="DEMO-485" version="1.0">
<Form Name="fGrow"><Label Name="l1" Caption="ab"/></Form>
<SCRIPT>function g0() { l1.Caption:=l1.Caption+l1.Caption; }
function g1() { g0(); g0(); } function g2() { g1(); g1(); }
function g3() { g2(); g2(); } function g4() { g3(); g3(); } g4(); g4();</SCRIPT>
</DEMO>
SHEET
(cd "$work" && command time -f "%e %M" -o "$work/grow.time" "$build_dir/bin/konfidor" --check \
    --sheets "$grow" --offline "$root/examples/demo-485-device.xm" >/dev/null 2>&1 || true)
read -r grow_s grow_kb < <(tail -1 "$work/grow.time")
report doubling_sheet_check_seconds "${grow_s}s" "-" "$grow_s" "< 1"
report doubling_sheet_check_memory "$((grow_kb / 1024))MB" "-" "$((grow_kb / 1024))" "<= 200"
# The preview: one build and one rebuild, the whole process.
command time -f "%e %M" -o "$work/grow.time" "$build_dir/bench/konfidor_bench_preview" memory \
    "$grow/grow.xml" "$root/examples/demo-485-device.xm" 1 >/dev/null 2>&1 || true
read -r grow_s grow_kb < <(tail -1 "$work/grow.time")
report doubling_sheet_preview_seconds "${grow_s}s" "-" "$grow_s" "< 2"
report doubling_sheet_preview_memory "$((grow_kb / 1024))MB" "-" "$((grow_kb / 1024))" "<= 200"

# start_device [konfidor-devsim options...]: sets $port.
start_device() {
    local pid
    read -r port pid < <("$root/tools/devsim/start-device.sh" "$build_dir" \
        --config "$root/examples/demo-485-device.xm" --password demo "$@")
    simulators+=("$pid")
}

# A scan of a /26 with a converter on 39 of its addresses and nothing on the others,
# each address given 2 s: no more than twice the time-out and a second.
start_device --listen 127.0.0.2
scan_port=$port
for i in $(seq 3 40); do start_device --listen "127.0.0.$i" --port "$scan_port"; done
scan_start=$(date +%s.%N)
scan_found=$("$build_dir/bin/konfidor" --scan 127.0.0.0/26 --port "$scan_port" --timeout 2 --json \
    2>/dev/null | grep -c '"found":true' || true)
scan_end=$(date +%s.%N)
scan_seconds=$(awk -v s="$scan_start" -v e="$scan_end" 'BEGIN { printf "%.2f", e - s }')
report scan_26_addresses "${scan_seconds}s,${scan_found}/39found" "2x2s+1s" \
    "$(ratio "$scan_seconds" 5)" "<= 1.0"

# The check mode against a device that floods the link: seconds for N lines, the
# least of three runs, so that one slow moment of the shared machine does not decide.
flood_check_seconds() {
    local best="" seconds
    for _ in 1 2 3; do
        start_device --flood "$1"
        (cd "$work" && command time -f %e -o "$work/flood.time" "$build_dir/bin/konfidor" --check \
            --address 127.0.0.1 --port "$port" --password demo >/dev/null 2>&1)
        kill "${simulators[-1]}" 2>/dev/null || true
        seconds=$(tail -1 "$work/flood.time")
        best=$(awk -v a="$seconds" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done
    echo "$best"
}
# Whole runs, start-up included: the growth is measured well above its cost.
t1=$(flood_check_seconds 200000)
t2=$(flood_check_seconds 400000)
report flood_check_growth "400k:${t2}s" "200k:${t1}s" "$(ratio "$t2" "$t1")" "<= 2.2"
rate=$(awk -v t="$t2" 'BEGIN { printf "%d", 400000 / t }')
report flood_check_lines_per_second "$rate" "-" "$rate" ">= 200000"

# Devices that flood for 60 s, 2 000 status lines a write: once their configuration is
# sent, and instead of answering "Set" (the apply wait, 10 s, and the 50 s after it).
# The peak resident memory of the check mode, beside its peak when connected to the
# sample device for as long without a flood.
flood_seconds=${FLOOD_SECONDS:-60}
check_peak_kb() { # SIMULATOR-OPTIONS... -- KONFIDOR-OPTIONS...
    local device=()
    while [ "$1" != -- ]; do device+=("$1"); shift; done
    shift
    start_device "${device[@]}"
    (cd "$work" && command time -f %M -o "$work/peak.kb" "$build_dir/bin/konfidor" --check \
        --address 127.0.0.1 --port "$port" --password demo "$@" >/dev/null 2>&1 || true)
    kill "${simulators[-1]}" 2>/dev/null || true
    tail -1 "$work/peak.kb"
}
idle_kb=$(check_peak_kb -- --stay "$flood_seconds")
idle_mb=$((idle_kb / 1024))
kb=$(check_peak_kb --fault flood-after-configuration --flood-write 2000 -- --stay "$flood_seconds")
report flood_check_${flood_seconds}s_after_configuration "$((kb / 1024))MB" "idle ${idle_mb}MB" \
    "$((kb / 1024))" "<= 200"
kb=$(check_peak_kb --fault flood-in-apply --flood-write 2000 -- --set COM1.timeout=60 \
    --stay $((flood_seconds - 10)))
report flood_check_${flood_seconds}s_in_apply "$((kb / 1024))MB" "idle ${idle_mb}MB" \
    "$((kb / 1024))" "<= 200"

# A 6.4 MB configuration of 160 k elements, loaded offline: peak resident memory.
big="$work/big.xm"
{
    printf '<?xml version="1.0" encoding="windows-1250"?>\r\n<XML>\r\n'
    printf '<DEVICE type="DEMO-485" version="1.0" serial="D485-000731"/>\r\n'
    awk 'BEGIN { for (i = 0; i < 159999; i++)
        printf "<R%d a=\"%08d\" b=\"h%06d\" c=\"0\"/>\r\n", i % 100, i, i }'
    printf '</XML>\r\n'
} >"$big"
mb=$(awk -v s="$(stat -c %s "$big")" 'BEGIN { printf "%.1f", s / 1e6 }')
(cd "$work" && command time -f %M -o "$work/mem.kb" "$build_dir/bin/konfidor" --check \
    --offline "$big" >/dev/null 2>&1 || true)
# time(1) puts a line about a failing exit status in front of the figure.
kb=$(tail -1 "$work/mem.kb")
report memory_check_${mb}mb "$((kb / 1024))MB" "-" "$((kb / 1024))" "<= 150"

# The GUI figures: the real program and its windows on a real X server.
gui="$work/gui.sh"
cat >"$gui" <<'GUI'
#!/usr/bin/env bash
# Runs inside xvfb-run: GUI_MODE connect | idle | idlebox | idlewait | flood | memory |
# floodmemory (the diagnostics window on its communication page, the sheet shown for
# SECONDS_FLOOD; prints the peak resident memory in kB)
set -euo pipefail
cd "$WORK"
program=("$BUILD/bin/konfidor" --address 127.0.0.1 --port "$PORT" --password demo "$@")
# The flood: every wait of the message loop for input, in the program's own threads.
[ "$GUI_MODE" = flood ] && program=(strace -f -qq --seccomp-bpf -e trace=poll,ppoll -ttt -T
    -o "$WORK/poll.trace" "${program[@]}")
"${program[@]}" >/dev/null 2>&1 &
pid=$!
# The CPU time the scheduler gave the program's threads over SECONDS_IDLE, in percent
# of one core. The tick counts in /proc charge a whole tick to whoever runs when it
# strikes: on these machines they showed 4 to 28 ticks where the program ran 3.3
# ticks' worth.
cpu_percent() {
    perf stat -x, -e task-clock -p "$pid" -o "$WORK/task-clock" -- sleep "$SECONDS_IDLE" \
        >/dev/null 2>&1
    awk -F, -v s="$SECONDS_IDLE" '$3 == "task-clock" { printf "%.2f", $1 / 10 / s }' \
        "$WORK/task-clock"
}
main=$(xdotool search --sync --onlyvisible --name '^Konfidor$' | head -1)
if [ "$GUI_MODE" = floodmemory ]; then
    # --debug shows the diagnostics window; its third page is the communication log.
    debug=$(xdotool search --sync --onlyvisible --name '^Debug$' | head -1)
    xdotool windowactivate --sync "$debug" 2>/dev/null || true
    xdotool key ctrl+Tab ctrl+Tab
fi
xdotool windowactivate --sync "$main" 2>/dev/null || true
start=$(date +%s%N)
pressed=$(date +%s.%N)
# Offline the sheet comes by itself; otherwise "Připojit" is the default button.
[ "$GUI_MODE" = memory ] || xdotool key Return
# A device that never says a word: the wait dialog stays, counting the seconds.
if [ "$GUI_MODE" = idlewait ]; then
    sleep 1
    cpu_percent
    kill "$pid" 2>/dev/null || true
    exit 0
fi
# xdotool's own --sync looks only twice a second.
until xdotool search --onlyvisible --name 'DEMO-485' >/dev/null 2>&1; do sleep 0.01; done
shown=$(date +%s%N)
case "$GUI_MODE" in
connect) echo $(((shown - start) / 1000000)) ;;
flood)
    # The sheet may show before the last lines in front of its configuration are
    # handled. Once they are, the main thread only waits. Prints the milliseconds
    # from the press to the end of its last busy stretch of 2 ms or more, and the
    # longest stretch: the longest the windows could not answer.
    sleep 3
    main_thread=$(pgrep -P "$pid")
    killed=$(date +%s.%N)
    kill "$main_thread"
    wait "$pid" 2>/dev/null || true
    awk -v pressed="$pressed" -v killed="$killed" -v main="$main_thread" 'BEGIN { last = pressed }
        $1 == main && $2 < killed {
            t = $2; d = $NF; gsub(/[<>]/, "", d)
            if (ended != "" && ended > pressed) {
                busy = t - ended
                if (busy >= 0.002) last = t
                if (busy > longest) longest = busy
            }
            ended = t + d
        }
        END { printf "%d %d\n", (last - pressed) * 1000, longest * 1000 }' "$WORK/poll.trace"
    exit 0 ;;
memory) sleep 1; awk '/VmHWM/ { print $2 }' "/proc/$pid/status" ;;
floodmemory) sleep "$SECONDS_FLOOD"; awk '/VmHWM/ { print $2 }' "/proc/$pid/status" ;;
idle | idlebox)
    sleep 1
    # The operator's focus in the address field; idlebox: the question after "Uložit".
    xdotool mousemove 540 325 click 1
    sleep 1
    [ "$GUI_MODE" = idlebox ] && { xdotool key Return; sleep 2; }
    cpu_percent ;;
esac
kill "$pid" 2>/dev/null || true
GUI
chmod +x "$gui"
run_gui() {
    local mode=$1
    shift
    WORK="$work" BUILD="$build_dir" PORT="$port" GUI_MODE="$mode" SECONDS_IDLE="$idle_seconds" \
        SECONDS_FLOOD="$flood_seconds" \
        QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$gui" "$@"
}

start_device --reset-delay 600000
idle=$(run_gui idle)
report idle_cpu_modal_sheet "${idle}%" "-" "$idle" "< 0.5"
start_device --reset-delay 600000
idle=$(run_gui idlebox)
report idle_cpu_message_box "${idle}%" "-" "$idle" "< 0.5"
# Up to the first keep-alive (10 s), which tells the operator of the silence.
start_device --silent-after 0
idle=$(idle_seconds=7 run_gui idlewait)
report idle_cpu_wait_dialog "${idle}%" "-" "$idle" "< 0.5"

times=()
for _ in 1 2 3 4 5; do
    start_device
    times+=("$(run_gui connect)")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
report connect_to_sheet_median "${median}ms" "-" "$median" "<= 100"

start_device --flood 200000
read -r g1 stall1 < <(run_gui flood)
start_device --flood 400000
read -r g2 stall2 < <(run_gui flood)
report flood_gui_growth "400k:${g2}ms" "200k:${g1}ms" "$(ratio "$g2" "$g1")" "<= 2.2"
rate=$(awk -v t="$g2" 'BEGIN { printf "%d", 400000000 / t }')
report flood_gui_lines_per_second "$rate" "-" "$rate" ">= 200000"
stall=$((stall1 > stall2 ? stall1 : stall2))
report flood_gui_longest_stall "${stall}ms" "-" "$stall" "<= 100"

start_device
kb=$(run_gui memory --offline "$big")
report memory_gui_${mb}mb "$((kb / 1024))MB" "-" "$((kb / 1024))" "<= 150"

# The windowed program with the diagnostics window on its communication page: idle
# with the sample sheet, then a device that floods once its configuration is sent.
start_device
kb=$(run_gui floodmemory --debug)
idle_mb=$((kb / 1024))
start_device --fault flood-after-configuration --flood-write 2000
kb=$(run_gui floodmemory --debug)
report flood_gui_${flood_seconds}s_after_configuration "$((kb / 1024))MB" "idle ${idle_mb}MB" \
    "$((kb / 1024))" "<= 200"
