#!/usr/bin/env bash
# The batch mode's figures (docs/fleet.md): DEVICES simulated converters on loopback
# addresses 127.0.1.1 and up (one konfidor-devsim process for all of them), every one
# given a new INFO.location with the new login and its read-back, first by
#   konfidor --check --targets FILE --parallel PARALLEL
# (with PARALLEL workers that each run converter after converter) and then (when
# ansible-playbook is installed and PEER is not "none") by the
# collection's konfidor_config at 4 forks, the same change with another value.
# Prints each one's wall time and the processor seconds of its whole process tree per
# converter, and their ratio (goal: the batch <= 0.1 of the module).
#
#   bash bench/batch.sh [DEVICES] [PARALLEL] [PEER]     (default 30, 8, ansible)
set -euo pipefail
devices=${1:-30}
parallel=${2:-8}
peer=${3:-ansible}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KONFIDOR_BUILD_DIR:-$root/build}
[ "$devices" -ge 1 ] && [ "$devices" -le 60000 ] || { echo "batch.sh: 1 to 60000 devices"; exit 2; }
[ -x "$build_dir/bin/konfidor" ] && [ -x "$build_dir/bin/konfidor-devsim" ] ||
    KONFIDOR_BUILD_DIR=$build_dir KONFIDOR_BUILD_TARGETS="konfidor konfidor-devsim" \
        "$root/tools/bootstrap.sh" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/konfidor-batch.XXXXXX")
simulator=
cleanup() {
    [ -z "$simulator" ] || kill "$simulator" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime KONFIDOR_PASSWORD=demo QT_QPA_PLATFORM=offscreen

"$build_dir/bin/konfidor-devsim" --listen 127.0.1.1 --port 0 --count "$devices" \
    --reset-delay 200 >"$work/devsim.out" 2>&1 &
simulator=$!
for _ in $(seq 600); do
    [ "$(grep -c listening "$work/devsim.out" || true)" -ge "$devices" ] && break
    kill -0 "$simulator" || { cat "$work/devsim.out"; exit 1; }
    sleep 0.1
done
sed -n 's/.*listening on \(.*\)$/\1/p' "$work/devsim.out" >"$work/targets.txt"
[ "$(wc -l <"$work/targets.txt")" -eq "$devices" ] || { echo "batch.sh: the simulators did not start"; exit 1; }

# seconds, processor seconds of a command and every process it waited for, and the
# largest resident size of one of them (MiB)
measure() {
    /usr/bin/time -o "$work/time" -f "%e %U %S %M" "$@" >"$work/run.out" 2>"$work/run.err" || true
    awk '{ printf "%.1f %.2f %.0f\n", $1, $2 + $3, $4 / 1024 }' "$work/time"
}

read -r batch_wall batch_cpu batch_mib < <(measure "$build_dir/bin/konfidor" --check --targets "$work/targets.txt" \
    --json --parallel "$parallel" --sheets "$root/examples" --history off --answer yes \
    --set "INFO.location=Batch")
applied=$(grep -c '"result":"applied"' "$work/run.out" || true)
echo "batch.sh: $devices converters, --parallel $parallel: $batch_wall s, $batch_cpu processor s," \
    "$(awk -v c="$batch_cpu" -v d="$devices" 'BEGIN { printf "%.3f", c / d }') per converter;" \
    "$applied applied; largest process $batch_mib MiB"
[ "$applied" -eq "$devices" ] || { tail -3 "$work/run.out"; exit 1; }

command -v ansible-playbook >/dev/null && [ "$peer" != none ] || exit 0
{
    echo "converters:"
    echo "  hosts:"
    i=0
    while IFS=: read -r address port; do
        i=$((i + 1))
        echo "    c$i: {ansible_host: $address, ansible_port: $port, ansible_connection: local," \
            "ansible_python_interpreter: /usr/bin/python3}"
    done <"$work/targets.txt"
} >"$work/inventory.yml"
cat >"$work/playbook.yml" <<YAML
- hosts: converters
  gather_facts: false
  tasks:
    - konfidor.converters.konfidor_config:
        settings: {INFO.location: "Ansible"}
        sheets: $root/examples
        konfidor: $build_dir/bin/konfidor
        history: false
YAML
read -r peer_wall peer_cpu peer_mib < <(cd "$root/contrib/ansible" &&
    ANSIBLE_COLLECTIONS_PATH=$root/contrib/ansible ANSIBLE_LOCALHOST_WARNING=false \
        measure ansible-playbook -i "$work/inventory.yml" -f 4 "$work/playbook.yml")
changed=$(sed -n 's/.*changed=\([0-9]*\).*/\1/p' "$work/run.out" | awk '{ s += $1 } END { print s + 0 }')
echo "batch.sh: konfidor_config, 4 forks: $peer_wall s, $peer_cpu processor s," \
    "$(awk -v c="$peer_cpu" -v d="$devices" 'BEGIN { printf "%.3f", c / d }') per converter;" \
    "$changed changed; largest process $peer_mib MiB"
echo "batch.sh: processor time per converter, batch to module: $(awk -v a="$batch_cpu" -v b="$peer_cpu" \
    'BEGIN { r = a / b; printf "%.3f goal <= 0.1 %s", r, (r <= 0.1 ? "PASS" : "MISS") }')"
