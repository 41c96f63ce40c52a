#!/usr/bin/env bash
# The collection's own tests, all offline:
#   - ansible-test sanity: every test that runs without a download (24 of 32 with
#     ansible-core 2.14);
#   - in place of the eight that would download their tools into a virtual
#     environment: validate-modules, runtime-metadata and yamllint run ansible-test's
#     own scripts with Debian's Python, voluptuous and yamllint; pep8 runs Debian's
#     pycodestyle with ansible-test's settings; ansible-doc reads every plugin
#     (pylint, import and changelog stay out: they need their pinned tools);
#   - ansible-test units (Debian's pytest);
#   - ansible-test integration --local: the targets start simulated converters on
#     loopback addresses (127.0.0.21 to .47) and run the modules and the inventory
#     against them;
#   - ansible-lint on the collection and its example playbooks, offline.
#
#   bash contrib/ansible/tests/collection.sh
#
# Builds the program into build/ first when needed. Installs the Debian packages
# it needs when they are missing (as root), and skips with a message when it cannot.
set -euo pipefail
mapfile -t extra_packages < <(grep -v '^#' "$(dirname "${BASH_SOURCE[0]}")/debian-packages")
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
collection=$here/ansible_collections/konfidor/converters
sanity=/usr/lib/python3/dist-packages/ansible_test/_util/controller/sanity
# Debian's Python, which has the packages above (another python3 may come first on PATH).
python=/usr/bin/python3
export ANSIBLE_COLLECTIONS_PATH=$here
cd "$collection"
step() { echo "collection.sh: $*"; }

downloading=(ansible-doc changelog import pep8 pylint runtime-metadata validate-modules yamllint)
step "ansible-test sanity, all but ${downloading[*]}"
skips=()
for test in "${downloading[@]}"; do skips+=(--skip-test "$test"); done
ansible-test sanity --local --python 3.11 "${skips[@]}"

# Problems of the offline stand-ins that the ignore file lists are no failures, as
# ansible-test would have it.
ignored() { # TEST: filters "PATH CODE ..." lines
    "$python" -c '
import sys
test = sys.argv[1]
ignores = set()
for line in open("tests/sanity/ignore-2.14.txt"):
    entry = line.split("#")[0].split()
    if len(entry) == 2 and entry[1].startswith(test + ":"):
        ignores.add((entry[0], entry[1].split(":", 1)[1]))
problems = [line for line in sys.stdin if tuple(line.split()[:2]) not in ignores]
sys.stdout.writelines(problems)
sys.exit(1 if problems else 0)' "$1"
}

step "validate-modules (Debian's voluptuous)"
{
    for type in modules inventory; do
        kind=()
        [ "$type" = modules ] || kind=(--plugin-type "$type")
        # Status 3: problems found, which the filter below judges.
        "$python" "$sanity/validate-modules/validate.py" --format json --arg-spec \
            --collection ansible_collections/konfidor/converters \
            --collection-version "$(sed -n 's/^version: //p' galaxy.yml)" \
            "${kind[@]}" plugins/"$type"/*.py || [ $? = 3 ]
    done
} | "$python" -c '
import json, sys
decoder, text, at = json.JSONDecoder(), sys.stdin.read(), 0
while text[at:].strip():
    report, end = decoder.raw_decode(text, at + len(text[at:]) - len(text[at:].lstrip()))
    at = end
    for path, found in report.items():
        for error in found["errors"]:
            print(path, error["code"], error["msg"])' | ignored validate-modules

step "runtime-metadata"
"$python" "$sanity/code-smell/runtime-metadata.py" meta/runtime.yml

step "yamllint (Debian's yamllint)"
mapfile -t yaml < <(git ls-files -co --exclude-standard '*.yml' '*.yaml' 'plugins/*.py' | grep -v '^tests/output/')
"$python" "$sanity/yamllint/yamllinter.py" "${yaml[@]}" | "$python" -c '
import json, sys
for m in json.load(sys.stdin)["messages"]:
    print(m["path"], m["code"], "%s:%s %s" % (m["line"], m["column"], m["message"]))' | ignored yamllint

step "pep8 (Debian's pycodestyle)"
mapfile -t python_files < <(git ls-files -co --exclude-standard '*.py' | grep -v '^tests/output/')
"$python" -m pycodestyle --max-line-length 160 \
    --ignore "$(paste -sd, "$sanity/pep8/current-ignore.txt")" "${python_files[@]}"

step "ansible-doc"
for plugin in module:konfidor.converters.konfidor_config module:konfidor.converters.konfidor_info \
    inventory:konfidor.converters.scan; do
    ansible-doc -t "${plugin%%:*}" "${plugin#*:}" >/dev/null
done

step "ansible-test units"
ansible-test units --local --python 3.11

step "ansible-test integration"
ansible-test integration --local --python 3.11

step "ansible-lint"
# --offline: no collection is installed and no version checked over the network.
(cd "$here" && ansible-lint --offline -q ansible_collections/konfidor/converters examples)

echo "collection.sh: sanity (offline), validate-modules, runtime-metadata, yamllint, pep8, ansible-doc, units, integration and ansible-lint pass"
