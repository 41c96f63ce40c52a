#!/usr/bin/env bash
# konfidor_info: a converter's identity and settings, and for each way a reading
# fails its own code with the program's message.
# shellcheck source=../setup_konfidor/simulators.sh
source ../setup_konfidor/simulators.sh
simulator answering 127.0.0.31 INFO-1
simulator silent 127.0.0.32 INFO-2 --fault no-prompt
# The sample sheet with the location marked secret.
mkdir "$WORK/marked"
sed 's|XMLpath="Text:INFO.location"|& XMLsecret="True"|' "$SHEETS/demo-485.xml" >"$WORK/marked/demo-485.xml"
cat >"$WORK/inventory.yml" <<YAML
converters:
  vars:
$(common_vars | sed 's/^/    /')
    ansible_password: demo
  hosts:
    answering:
      ansible_host: 127.0.0.31
      ansible_port: $(port_of answering)
    wrong-serial:
      # The inventory knows another converter at this address.
      ansible_host: 127.0.0.31
      ansible_port: $(port_of answering)
      converter_serial: INFO-9
    wrong-password:
      ansible_host: 127.0.0.31
      ansible_port: $(port_of answering)
      ansible_password: not-the-password
    refusing:
      # Nothing listens on this address.
      ansible_host: 127.0.0.33
      ansible_port: $(port_of answering)
    silent:
      ansible_host: 127.0.0.32
      ansible_port: $(port_of silent)
YAML
ansible-playbook -i "$WORK/inventory.yml" info.yml "$@"
