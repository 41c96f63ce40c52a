#!/usr/bin/env bash
# A campaign from scratch against simulated converters on loopback: DEMO-485 1.0 on
# 127.0.0.2 to 127.0.0.4 (each its own serial number), DEMO-485 1.1 on 127.0.0.5,
# DEMO-232 2.0 on 127.0.0.6, another service on 127.0.0.7, all on one port, and
# nothing on the other addresses of 127.0.0.0/26. The scan inventory must group
# exactly the converters, and keeps what it found in its cache. Then the converter
# at 127.0.0.4 is swapped for one with another serial number. The campaign
# (konfidor_info, konfidor_config with backup, the serial number the scan found
# expected by both) changes one setting on 127.0.0.2 and .3 and keeps one backup of
# each holding its configuration as it was; the swapped converter's reading fails with
# wrong-device and it is sent nothing; a second run changes nothing; one device is
# restored from its backup. The collection's documentation must read with ansible-doc.
#
#   bash contrib/ansible/tests/campaign.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
fail() { echo "campaign.sh: $*"; exit 1; }

sample=$root/examples/demo-485-device.xm
port=
device() { # ADDRESS TYPE VERSION SERIAL
    sed -e "s/type=\"[^\"]*\"/type=\"$2\"/" -e "s/version=\"[^\"]*\"/version=\"$3\"/" \
        -e "s/serial=\"[^\"]*\"/serial=\"$4\"/" "$sample" >"$work/device-$1.xm"
    start_simulator "$1" "$1" "${port:-0}" "$work/device-$1.xm"
    port=$simulator_port
}
device 127.0.0.2 DEMO-485 1.0 CAMPAIGN-2
device 127.0.0.3 DEMO-485 1.0 CAMPAIGN-3
device 127.0.0.4 DEMO-485 1.0 CAMPAIGN-4
device 127.0.0.5 DEMO-485 1.1 CAMPAIGN-5
device 127.0.0.6 DEMO-232 2.0 CAMPAIGN-6
python3 - "$port" <<'PYTHON' &
import socket, sys
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.7", int(sys.argv[1])))
server.listen(16)
while True:
    client, _ = server.accept()
    client.sendall(b"SSH-2.0-OpenSSH_9.2\r\n")
    client.close()
PYTHON
pids+=($!)
# The other service listens once a connection to it comes about.
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.7/$port") 2>/dev/null && break
    sleep 0.1
done

export KONFIDOR_PASSWORD=demo QT_QPA_PLATFORM=offscreen ANSIBLE_COLLECTIONS_PATH=$here \
    ANSIBLE_LOCALHOST_WARNING=false ANSIBLE_INVENTORY_ENABLED=konfidor.converters.scan
cat >"$work/converters.konfidor_scan.yml" <<YAML
plugin: konfidor.converters.scan
ranges: [127.0.0.0/26]
port: $port
timeout: 1
konfidor: $build_dir/bin/konfidor
cache: true
cache_plugin: ansible.builtin.jsonfile
cache_connection: $work/inventory-cache
YAML

# The scan on its own: exactly the converters, the other service named as none.
"$build_dir/bin/konfidor" --scan 127.0.0.0/26 --port "$port" --timeout 1 --json >"$work/scan.json"
python3 - "$work/scan.json" <<'PYTHON'
import json, sys
found = {r["address"]: r for r in map(json.loads, open(sys.argv[1]))}
converters = sorted(a for a, r in found.items() if r["found"])
if converters != ["127.0.0.%d" % i for i in range(2, 7)]:
    sys.exit("campaign.sh: the scan found %s" % converters)
if found.get("127.0.0.7", {}).get("found") is not False:
    sys.exit("campaign.sh: the other service was not listed as no converter: %s" % found.get("127.0.0.7"))
if found["127.0.0.6"]["type"] != "DEMO-232" or found["127.0.0.3"]["serial"] != "CAMPAIGN-3":
    sys.exit("campaign.sh: wrong identities: %s" % found)
PYTHON

(cd "$here" && ansible-inventory -i "$work/converters.konfidor_scan.yml" --list) >"$work/inventory.json"
python3 - "$work/inventory.json" <<'PYTHON'
import json, sys
inventory = json.load(open(sys.argv[1]))
def hosts(group):
    return sorted(inventory.get(group, {}).get("hosts", []))
expected = {"DEMO_485": ["127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"],
            "DEMO_485_1_0": ["127.0.0.2", "127.0.0.3", "127.0.0.4"],
            "DEMO_485_1_1": ["127.0.0.5"], "DEMO_232": ["127.0.0.6"], "DEMO_232_2_0": ["127.0.0.6"]}
wrong = {g: hosts(g) for g, h in expected.items() if hosts(g) != h}
variables = inventory["_meta"]["hostvars"].get("127.0.0.3", {})
# The converter's own words, marked unsafe, as ansible-inventory writes such values.
if wrong or variables.get("converter_serial") != {"__ansible_unsafe": "CAMPAIGN-3"} or "127.0.0.7" in inventory["_meta"]["hostvars"]:
    sys.exit("campaign.sh: inventory groups wrong: %s, variables %s" % (wrong, variables))
PYTHON

# Another converter now answers at 127.0.0.4; the cached inventory still says CAMPAIGN-4.
kill "$(cat "$work/pid-127.0.0.4")"
wait "$(cat "$work/pid-127.0.0.4")" 2>/dev/null || true
device 127.0.0.4 DEMO-485 1.0 CAMPAIGN-SWAPPED

play() {
    (cd "$here" && ANSIBLE_STDOUT_CALLBACK=json ansible-playbook -i "$work/converters.konfidor_scan.yml" \
        -f 8 examples/campaign.yml -e backup_dir="$work/backup" -e konfidor_program="$build_dir/bin/konfidor" \
        -e konfidor_sheets="$root/examples") >"$work/$1.json" || true
}
play first
python3 - "$work/first.json" <<'PYTHON'
import json, sys
tasks = json.load(open(sys.argv[1]))["plays"][0]["tasks"]
info, config = tasks[0]["hosts"], tasks[1]["hosts"]
# The swapped converter is not the one the scan found: its reading fails, and the
# campaign goes no further with it.
swapped = info.pop("127.0.0.4", {})
if not swapped.get("failed") or swapped.get("code") != "wrong-device" or swapped.get("settings") or "127.0.0.4" in config:
    sys.exit("campaign.sh: the swapped converter was not refused: %s" % swapped)
if sorted(info) != ["127.0.0.2", "127.0.0.3"] or any(h.get("failed") or h.get("changed") for h in info.values()):
    sys.exit("campaign.sh: konfidor_info: %s" % info)
if sorted(config) != ["127.0.0.2", "127.0.0.3"] or any(h.get("failed") or not h.get("changed") or h.get("result") != "applied" for h in config.values()):
    sys.exit("campaign.sh: konfidor_config: %s" % {n: (h.get("result"), h.get("msg")) for n, h in config.items()})
PYTHON
[ ! -e "$work/applied-127.0.0.4.xml" ] || fail "the swapped converter at 127.0.0.4 was sent the change"
for i in 2 3; do
    backup=$work/backup/127.0.0.$i-CAMPAIGN-$i.xm
    [ -f "$backup" ] || fail "no backup of 127.0.0.$i"
    [ "$(stat -c %a "$backup")" = 600 ] || fail "the backup of 127.0.0.$i is readable by others"
    grep -q 'serial="CAMPAIGN-'$i'"' "$backup" && grep -q 'timeout="50"' "$backup" ||
        fail "the backup of 127.0.0.$i is not its configuration from before"
    grep -q 'timeout="80"' "$work/applied-127.0.0.$i.xml" || fail "127.0.0.$i did not get the new timeout"
done
[ ! -e "$work/applied-127.0.0.5.xml" ] && [ ! -e "$work/applied-127.0.0.6.xml" ] ||
    fail "a converter outside the group was changed"
[ "$(ls "$work/backup" | wc -l)" = 2 ] || fail "backups: $(ls "$work/backup")"
rm -f "$work"/applied-*.xml

play second
python3 - "$work/second.json" <<'PYTHON'
import json, sys
tasks = json.load(open(sys.argv[1]))["plays"][0]["tasks"]
changed = [n for t in tasks for n, h in t["hosts"].items()
           if h.get("changed") or (h.get("failed") and h.get("code") != "wrong-device")]
if changed:
    sys.exit("campaign.sh: the second run changed or failed on %s" % changed)
PYTHON
[ -z "$(ls "$work"/applied-*.xml 2>/dev/null)" ] || fail "the second run sent an apply"

# One device back as it was, from its backup.
"$build_dir/bin/konfidor" --check --address 127.0.0.2 --port "$port" --sheets "$root/examples" \
    --restore "$work/backup/127.0.0.2-CAMPAIGN-2.xm" --answer no >"$work/restore.out" 2>&1 ||
    fail "the restore failed: $(tail -5 "$work/restore.out")"
grep -q 'timeout="50"' "$work/applied-127.0.0.2.xml" || fail "127.0.0.2 did not get its old timeout back"

for plugin in "module konfidor.converters.konfidor_config" "module konfidor.converters.konfidor_info" \
    "inventory konfidor.converters.scan"; do
    set -- $plugin
    (cd "$here" && ansible-doc -t "$1" "$2") >/dev/null 2>"$work/doc.err" || fail "ansible-doc $2: $(cat "$work/doc.err")"
done
echo "campaign.sh: scan found the 5 converters (not the other service), the inventory groups them by type and version, 2 changed with one backup each, the swapped one refused and sent nothing, the second run changed nothing, one restored from its backup, ansible-doc reads the collection"
