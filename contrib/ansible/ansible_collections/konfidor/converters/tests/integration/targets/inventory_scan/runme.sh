#!/usr/bin/env bash
# The scan inventory: hosts named by serial number, Constructable's compose, groups
# and keyed groups, a converter that refused the password visible with its error,
# a converter whose name is a template and whose serial number is another's address
# (text to Ansible, a host of its own), a cached scan that keeps a converter stopped
# since in the inventory (its task fails in the recap), a cache kept per ranges and
# one that is damaged scanned anew, and a scan that cannot run failing the inventory.
# shellcheck source=../setup_konfidor/simulators.sh
source ../setup_konfidor/simulators.sh
simulator first 127.0.0.41 SCAN-1
PORT=$(port_of first) simulator second 127.0.0.42 SCAN-2
PORT=$(port_of first) simulator locked 127.0.0.43 SCAN-3 --password something-else
PORT=$(port_of first) DEVICE_NAME="{{ lookup('pipe', 'touch $WORK/PWNED') }}" \
    simulator hostile 127.0.0.44 127.0.0.41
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
  label: converter_name
groups:
  second: converter_serial == 'SCAN-2'
keyed_groups:
  - key: converter_version
    prefix: firmware
  - key: converter_name
    prefix: named
YAML
ansible-inventory -i "$WORK/converters.konfidor_scan.yml" --list >"$WORK/inventory.json"
"$PYTHON" - "$WORK/inventory.json" <<'PYTHON'
import json, sys
# What a converter reports stands marked unsafe, as ansible-inventory writes such values.
def plain(value):
    if isinstance(value, dict):
        return value["__ansible_unsafe"] if "__ansible_unsafe" in value else {k: plain(v) for k, v in value.items()}
    return value
inventory = json.load(open(sys.argv[1]))
hostvars = plain(inventory["_meta"]["hostvars"])
def hosts(group):
    return sorted(inventory.get(group, {}).get("hosts", []))
wrong = []
if not all(isinstance(inventory["_meta"]["hostvars"]["SCAN-1"]["converter_" + key], dict) for key in ("name", "serial", "type", "version")):
    wrong.append("the converter's own words are not marked unsafe")
if sorted(hostvars) != ["127.0.0.43", "127.0.0.44", "SCAN-1", "SCAN-2"]:
    wrong.append("hosts %s" % sorted(hostvars))
if hostvars.get("127.0.0.44", {}).get("ansible_host") != "127.0.0.44" or any("{" in group for group in inventory):
    wrong.append("the converter that names itself a template: %s, groups %s" % (hostvars.get("127.0.0.44"), sorted(inventory)))
if hosts("konfidor_failed") != ["127.0.0.43"] or "password" not in hostvars["127.0.0.43"].get("converter_error", ""):
    wrong.append("the wrong-password converter: %s in %s" % (hostvars.get("127.0.0.43"), hosts("konfidor_failed")))
if hosts("second") != ["SCAN-2"] or hosts("firmware_1_0") != ["127.0.0.44", "SCAN-1", "SCAN-2"] or hosts("DEMO_485_1_0") != ["127.0.0.44", "SCAN-1", "SCAN-2"]:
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
grep -Eq '^SCAN-2 +: ok=1 +changed=0 +unreachable=0 +failed=1' "$WORK/read.out"
grep -Eq '^SCAN-1 +: ok=2 +changed=0 +unreachable=0 +failed=0' "$WORK/read.out"
grep -Eq '^127.0.0.44 +: ok=2 +changed=0 +unreachable=0 +failed=0' "$WORK/read.out"
grep -q '"code": "unreachable"' "$WORK/read.out"
# What the device said was printed as it said it, never run.
grep -Fq "\"{{ lookup('pipe', 'touch $WORK/PWNED') }}" "$WORK/read.out"
[ ! -e "$WORK/PWNED" ] || { echo "inventory_scan: a converter's name ran a command"; exit 1; }

# The cache is kept per ranges: another range scans again; a cache that is damaged,
# or holds what no scan gives, is scanned anew rather than fail the inventory.
sed -i 's|^ranges: .*|ranges: [127.0.0.41]|' "$WORK/converters.konfidor_scan.yml"
for damage in '' 'not json' '"a string"' '[{"address": 1}]'; do
    [ -z "$damage" ] || for cached in "$WORK"/cache/*; do printf '%s' "$damage" >"$cached"; done
    ansible-inventory -i "$WORK/converters.konfidor_scan.yml" --list >"$WORK/narrow.json"
    "$PYTHON" -c 'import json, sys; hosts = sorted(json.load(open(sys.argv[1]))["_meta"]["hostvars"]); sys.exit(None if hosts == ["SCAN-1"] else "inventory_scan: cache (%s) gave %s" % (sys.argv[2], hosts))' \
        "$WORK/narrow.json" "$damage"
done

# A scan that cannot run fails the inventory rather than leave it empty.
sed -e 's|^konfidor: .*|konfidor: /nonexistent/konfidor|' -e 's|^cache: true|cache: false|' \
    "$WORK/converters.konfidor_scan.yml" >"$WORK/broken.konfidor_scan.yml"
if ansible-inventory -i "$WORK/broken.konfidor_scan.yml" --list >"$WORK/broken.out" 2>&1; then
    cat "$WORK/broken.out"
    echo "inventory_scan: a scan that cannot run gave an inventory"
    exit 1
fi
grep -q "Completely failed to parse" "$WORK/broken.out"
