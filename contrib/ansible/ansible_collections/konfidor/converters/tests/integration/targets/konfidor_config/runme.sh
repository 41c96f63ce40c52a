#!/usr/bin/env bash
# konfidor_config against simulated converters: the identity compared before anything
# is sent, YAML's types refused, values sent as written, backups only of runs for real
# that send something, never twice the same and never over another, the history where
# asked, a code for every failure, the connection variables as the options' defaults.
# shellcheck source=../setup_konfidor/simulators.sh
source ../setup_konfidor/simulators.sh
simulator right 127.0.0.21 FLEET-1
simulator other 127.0.0.22 FLEET-2
# A sheet folder without the converter's sheet, and a file where a history would go.
mkdir "$WORK/no-sheets"
: >"$WORK/history-blocked"
cat >"$WORK/inventory.yml" <<YAML
converters:
  vars:
$(common_vars | sed 's/^/    /')
    ansible_password: demo
    converter_serial: FLEET-1
  hosts:
    right:
      ansible_host: 127.0.0.21
      ansible_port: $(port_of right)
    other:
      ansible_host: 127.0.0.22
      ansible_port: $(port_of other)
YAML
ansible-playbook -i "$WORK/inventory.yml" config.yml "$@"
