#!/usr/bin/env bash
# The scan inventory: hosts named by serial number, Constructable's compose, groups
# and keyed groups, a converter that refused the password visible with its error,
# a cached scan that keeps a converter stopped since in the inventory (its task fails
# in the recap), and a scan that cannot run failing the inventory.
# shellcheck source=../setup_konfidor/simulators.sh
source ../setup_konfidor/simulators.sh
simulator first 127.0.0.41 SCAN-1
PORT=$(port_of first) simulator second 127.0.0.42 SCAN-2
PORT=$(port_of first) simulator locked 127.0.0.43 SCAN-3 --password something-else
export KONFIDOR_PASSWORD=demo ANSIBLE_INVENTORY_ENABLED=konfidor.converters.scan \
    ANSIBLE_INVENTORY_ANY_UNPARSED_IS_FAILED=true
cat >"$WORK/converters.konfidor_scan.yml" <<YAML
plugin: konfidor.converters.scan
ranges: [127.0.0.40-127.0.0.47]
port: $(port_of first)
timeout: 1
konfidor: $KONFIDOR
hostnames: [serial, address]
cache: true
cache_plugin: ansible.builtin.jsonfile
cache_connection: $WORK/cache
compose:
  ansible_python_interpreter: "'$PYTHON'"
  konfidor_program: "'$KONFIDOR'"
  site: converter_serial | lower
groups:
  second: converter_serial == 'SCAN-2'
keyed_groups:
  - key: converter_version
    prefix: firmware
YAML
ansible-inventory -i "$WORK/converters.konfidor_scan.yml" --list >"$WORK/inventory.json"
"$PYTHON" - "$WORK/inventory.json" <<'PYTHON'
import json, sys
inventory = json.load(open(sys.argv[1]))
hostvars = inventory["_meta"]["hostvars"]
def hosts(group):
    return sorted(inventory.get(group, {}).get("hosts", []))
wrong = []
if sorted(hostvars) != ["127.0.0.43", "SCAN-1", "SCAN-2"]:
    wrong.append("hosts %s" % sorted(hostvars))
if hosts("konfidor_failed") != ["127.0.0.43"] or "password" not in hostvars["127.0.0.43"].get("converter_error", ""):
    wrong.append("the wrong-password converter: %s in %s" % (hostvars.get("127.0.0.43"), hosts("konfidor_failed")))
if hosts("second") != ["SCAN-2"] or hosts("firmware_1_0") != ["SCAN-1", "SCAN-2"] or hosts("DEMO_485_1_0") != ["SCAN-1", "SCAN-2"]:
    wrong.append("groups %s" % {g: hosts(g) for g in ("second", "firmware_1_0", "DEMO_485_1_0")})
first = hostvars["SCAN-1"]
if (first.get("ansible_host"), first.get("site"), first.get("converter_serial")) != ("127.0.0.41", "scan-1", "SCAN-1"):
    wrong.append("variables of SCAN-1: %s" % first)
if wrong:
    sys.exit("inventory_scan: " + "; ".join(wrong))
PYTHON

# The cache keeps SCAN-2 after it stopped: its task fails in the recap.
stop_simulator second
ansible-playbook -i "$WORK/converters.konfidor_scan.yml" read.yml "$@" >"$WORK/read.out" || true
cat "$WORK/read.out"
grep -Eq '^SCAN-2 +: ok=0 +changed=0 +unreachable=0 +failed=1' "$WORK/read.out"
grep -Eq '^SCAN-1 +: ok=1 +changed=0 +unreachable=0 +failed=0' "$WORK/read.out"
grep -q '"code": "unreachable"' "$WORK/read.out"

# A scan that cannot run fails the inventory rather than leave it empty.
sed -e 's|^konfidor: .*|konfidor: /nonexistent/konfidor|' -e 's|^cache: true|cache: false|' \
    "$WORK/converters.konfidor_scan.yml" >"$WORK/broken.konfidor_scan.yml"
if ansible-inventory -i "$WORK/broken.konfidor_scan.yml" --list >"$WORK/broken.out" 2>&1; then
    cat "$WORK/broken.out"
    echo "inventory_scan: a scan that cannot run gave an inventory"
    exit 1
fi
grep -q "Completely failed to parse" "$WORK/broken.out"
