#!/usr/bin/env bash
# A fleet of eight simulated converters on 127.0.0.2 to 127.0.0.9, each with its own
# serial number, configured by the example playbook with 8 forks: the first run
# changes and confirms all eight, and each device receives its own configuration
# (its serial, its site name); the second changes nothing and sends no apply, a
# check-mode run with other values reports them and sends nothing. Prints the wall
# time per device of each run.
#
#   bash contrib/ansible/tests/fleet.sh [DEVICES]     (default 8, at most 250)
#
# Builds the program into build/ first when needed (KONFIDOR_BUILD_DIR to change
# it). Installs ansible-core from Debian when it is missing, and skips with a
# message when it cannot.
set -euo pipefail
devices=${1:-8}
[ "$devices" -ge 1 ] && [ "$devices" -le 250 ] || { echo "fleet.sh: 1 to 250 devices"; exit 2; }
forks=${FLEET_FORKS:-8}
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

inventory=$work/inventory.yml
{
    echo "converters:"
    echo "  vars:"
    echo "    ansible_connection: local"
    echo "    ansible_python_interpreter: /usr/bin/python3"
    echo "    converter_password: demo"
    echo "    com1_baud: \"9600\""
    echo "    konfidor_program: $build_dir/bin/konfidor"
    echo "  hosts:"
} >"$inventory"
sample=$root/examples/demo-485-device.xm
serial_of() { printf 'D485-FLEET-%03d' "$1"; }
for i in $(seq 2 $((devices + 1))); do
    address=127.0.0.$i
    # Devices that differ where it matters: a run that talked to the wrong one shows.
    sed "s/serial=\"[^\"]*\"/serial=\"$(serial_of "$i")\"/" "$sample" >"$work/device-$i.xm"
    start_simulator "$i" "$address" 0 "$work/device-$i.xm"
    printf '    converter-%s:\n      converter_address: %s\n      converter_port: %s\n      converter_serial: %s\n' \
        "$i" "$address" "$simulator_port" "$(serial_of "$i")" >>"$inventory"
done

# Runs the example playbook; its JSON report goes to $work/NAME.json.
play() {
    local name=$1 report=$work/$1.json
    shift
    local start end
    start=$(date +%s.%N)
    (cd "$here" && ANSIBLE_STDOUT_CALLBACK=json ANSIBLE_COLLECTIONS_PATH="$here" \
        ANSIBLE_LOCALHOST_WARNING=false ansible-playbook -i "$inventory" -f "$forks" \
        examples/playbook.yml "$@") >"$report" || true
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" -v n="$devices" -v f="$forks" -v what="$name" \
        'BEGIN { printf "fleet.sh: %s: %.2f s for %d devices, %.3f s per device (%d forks)\n", what, e - s, n, (e - s) / n, f }'
}

# Every host's task result has this result and this changed flag, and nothing failed.
expect() {
    python3 - "$1" "$2" "$3" "$devices" <<'PYTHON'
import json, sys
report, result, changed, devices = sys.argv[1], sys.argv[2], sys.argv[3] == "changed", int(sys.argv[4])
with open(report) as f:
    play = json.load(f)
hosts = play["plays"][0]["tasks"][0]["hosts"]
wrong = {name: (h.get("result"), h.get("changed"), h.get("msg"))
         for name, h in hosts.items()
         if h.get("result") != result or bool(h.get("changed")) != changed or h.get("failed")}
if len(hosts) != devices or wrong:
    sys.exit("fleet.sh: %s: expected %s/%s on %d hosts, got %d hosts, wrong: %s"
             % (report, result, sys.argv[3], devices, len(hosts), wrong))
PYTHON
}

applies() { ls "$work"/applied-*.xml 2>/dev/null | wc -l; }

play first
expect "$work/first.json" applied changed
[ "$(applies)" = "$devices" ] || { echo "fleet.sh: $(applies) of $devices devices received an apply"; exit 1; }
for i in $(seq 2 $((devices + 1))); do
    grep -q "serial=\"$(serial_of "$i")\"" "$work/applied-$i.xml" &&
        grep -q "location=\"Rozvodna converter-$i\"" "$work/applied-$i.xml" ||
        { echo "fleet.sh: device $i received another device's configuration"; exit 1; }
done
rm -f "$work"/applied-*.xml

play second
expect "$work/second.json" unchanged unchanged
[ "$(applies)" = 0 ] || { echo "fleet.sh: the second run sent $(applies) applies"; exit 1; }

play check-mode --check --diff -e com1_baud=38400
expect "$work/check-mode.json" dry-run changed
[ "$(applies)" = 0 ] || { echo "fleet.sh: the check-mode run sent $(applies) applies"; exit 1; }

# A host whose converter reports another serial number than the inventory's fails,
# for real as in check mode, and is sent nothing.
for mode in --check --diff; do
    play wrong-device "$mode" --limit converter-2 -e converter_serial=D485-ELSEWHERE -e com1_baud=1200
    python3 - "$work/wrong-device.json" <<'PYTHON'
import json, sys
hosts = json.load(open(sys.argv[1]))["plays"][0]["tasks"][0]["hosts"]
host = hosts.get("converter-2", {})
if not host.get("failed") or host.get("code") != "wrong-device" or host.get("changed"):
    sys.exit("fleet.sh: a converter with another serial number was not refused: %s" % host)
PYTHON
    [ "$(applies)" = 0 ] || { echo "fleet.sh: the wrong device was sent an apply ($mode)"; exit 1; }
done

# The password reaches the program in its environment, never on its command line,
# and the program runs in a private folder of its own: a wrapper notes what it was
# given, then runs the program.
wrapper=$work/konfidor-wrapper
cat >"$wrapper" <<WRAPPER
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$work/wrapper-args"
printf '%s\n' "\${KONFIDOR_PASSWORD:-}" >"$work/wrapper-password"
pwd >"$work/wrapper-folder"
exec "$build_dir/bin/konfidor" "\$@"
WRAPPER
chmod +x "$wrapper"
play wrapped --check --limit converter-2 -e konfidor_program="$wrapper"
grep -qx demo "$work/wrapper-password" || { echo "fleet.sh: the password did not come in the environment"; exit 1; }
if grep -qx demo "$work/wrapper-args"; then echo "fleet.sh: the password stood on the command line"; exit 1; fi
if grep -q Rozvodna "$work/wrapper-args"; then echo "fleet.sh: the settings stood on the command line"; exit 1; fi
folder=$(cat "$work/wrapper-folder")
case "$folder" in "$here" | "$here"/*) echo "fleet.sh: the program ran in the playbook's folder ($folder)"; exit 1 ;; esac
[ ! -e "$folder" ] || { echo "fleet.sh: the task's private folder $folder was left behind"; exit 1; }

echo "fleet.sh: $devices converters configured, each its own, idempotent, check mode sends nothing, a wrong device refused and sent nothing, neither the password nor the settings on a command line"
