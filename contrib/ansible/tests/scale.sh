#!/usr/bin/env bash
# The figures of docs/fleet.md: a campaign (scan inventory, konfidor_info, then
# konfidor_config with a backup) against DEVICES simulated converters on loopback
# addresses (127.0.1.1 and up, each its own serial number, all on one port), with
# FORKS forks. Prints the time of the scan, of the first run (every device changed)
# and of the second (nothing to change), the processor time they took, and the peak
# memory of the whole process tree (ansible-playbook, its forks, the modules and the
# programs they run).
#
#   bash contrib/ansible/tests/scale.sh [DEVICES] [FORKS]     (default 12 and 8)
#
# A measurement, not a test: it checks only that every device took the change.
set -euo pipefail
devices=${1:-12}
forks=${2:-8}
[ "$devices" -ge 1 ] && [ "$devices" -le 1000 ] || { echo "scale.sh: 1 to 1000 devices"; exit 2; }
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

address_of() { echo "127.0.$((1 + ($1 - 1) / 250)).$((1 + ($1 - 1) % 250))"; }
sample=$root/examples/demo-485-device.xm
port=
for i in $(seq "$devices"); do
    address=$(address_of "$i")
    sed "s/serial=\"[^\"]*\"/serial=\"SCALE-$i\"/" "$sample" >"$work/device-$i.xm"
    start_simulator "$i" "$address" "${port:-0}" "$work/device-$i.xm"
    port=$simulator_port
done
cat >"$work/converters.konfidor_scan.yml" <<YAML
plugin: konfidor.converters.scan
ranges: [$(address_of 1)-$(address_of "$devices")]
port: $port
timeout: 2
konfidor: $build_dir/bin/konfidor
compose:
  ansible_python_interpreter: "'/usr/bin/python3'"
YAML
export KONFIDOR_PASSWORD=demo QT_QPA_PLATFORM=offscreen ANSIBLE_COLLECTIONS_PATH=$here \
    ANSIBLE_INVENTORY_ENABLED=konfidor.converters.scan ANSIBLE_LOCALHOST_WARNING=false

# Runs a command in a session of its own and samples the memory of every process in
# it; prints the seconds it took, the processor seconds of all its processes (which
# other work on the machine does not change) and the peak memory in MiB.
measure() {
    local peak=0 now
    setsid /usr/bin/time -o "$work/time" -f "%e %U %S" "$@" >"$work/run.out" 2>&1 &
    local leader=$!
    while kill -0 "$leader" 2>/dev/null; do
        now=$(ps -s "$leader" -o rss= 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
        [ "$now" -le "$peak" ] || peak=$now
        sleep 0.2
    done
    wait "$leader" || true
    awk -v p="$peak" '{ printf "%.1f s, %.1f processor s, peak %.0f MiB", $1, $2 + $3, p / 1024 }' "$work/time"
}

playbook=(ansible-playbook -i "$work/converters.konfidor_scan.yml" -f "$forks" examples/campaign.yml
          -e backup_dir="$work/backup" -e konfidor_program="$build_dir/bin/konfidor"
          -e konfidor_sheets="$root/examples")
cd "$here"
echo "scale.sh: $devices devices, $forks forks"
echo "scale.sh: scan inventory: $(measure ansible-inventory -i "$work/converters.konfidor_scan.yml" --list)"
echo "scale.sh: first run: $(measure "${playbook[@]}")"
changed=$(ls "$work"/applied-*.xml 2>/dev/null | wc -l)
[ "$changed" = "$devices" ] || { tail -30 "$work/run.out"; echo "scale.sh: $changed of $devices devices changed"; exit 1; }
echo "scale.sh: second run: $(measure "${playbook[@]}")"
