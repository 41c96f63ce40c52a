#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.
#
# Reads the identity and the settings of one network converter through the konfidor program.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r'''
---
module: konfidor_info
short_description: Read a network converter's identity and settings
version_added: 0.1.0
author: Konfidor developers (@konfidor)
description:
  - Runs C(konfidor --check --info --json) against one converter. The program logs
    in, takes the device's configuration and disconnects; it builds no sheet and
    changes nothing.
  - Returns the device's type, version, serial number and name, and every setting
    of its configuration, named as C(konfidor_config) and the change records name
    them (C(NODE.attribute), deeper ones C(A/B[2].attribute), an element whose name
    holds a dot always with its index, C(A.B[1].attribute)).
  - Runs on the controller; the converter is C(address), by default the host's
    C(ansible_host) (or its inventory name), on C(port), by default C(ansible_port).
  - With C(type) or C(serial) (by default the host's C(converter_serial)) a converter that
    reports another identity fails the task with code C(wrong-device), its settings unread.
  - The values of settings that hold secrets are masked as C((skryto)), by the
    program's rule of names, the controller's C(KONFIDOR_SECRETS), and the marks
    (C(XMLsecret)) of the sheets in C(sheets), which the program reads without building
    one.
options:
  sheets:
    description:
      - The directory the sheet files are looked for in, as C(konfidor_config) takes it;
        by default the program's own places. Only their secret marks are read.
      - A directory that does not exist fails the task with code C(command-refused).
    type: path
  history:
    description:
      - Where the program keeps the configuration the converter sent (a plaintext, private
        file in a folder per converter), a folder on the controller (relative to the current
        directory, the playbook's); by default, or with C(false) (or C(off)), nowhere, since a
        reading changes nothing.
    type: raw
extends_documentation_fragment:
  - konfidor.converters.connection
  - ansible.builtin.action_common_attributes
  - ansible.builtin.action_common_attributes.flow
  - ansible.builtin.action_common_attributes.actiongroups
attributes:
  action:
    support: full
  action_group:
    support: full
    membership:
      - konfidor.converters.konfidor
  async:
    support: none
  bypass_host_loop:
    support: none
  check_mode:
    support: full
    details: It never changes anything either way.
  diff_mode:
    support: none
  platform:
    platforms: posix
'''

EXAMPLES = r'''
- name: What runs where
  konfidor.converters.konfidor_info:
    address: "{{ converter_address }}"
    password: "{{ converter_password }}"
  register: converter

- name: Only the old firmware gets the new timeout
  konfidor.converters.konfidor_config:
    address: "{{ converter_address }}"
    password: "{{ converter_password }}"
    settings:
      COM1.timeout: "80"
  when: converter.device.version == "1.0"

- name: Wait until a converter that is starting answers
  konfidor.converters.konfidor_info:
    timeout: 2
  register: started
  until: started.code not in ['unreachable', 'timeout']
  retries: 10
'''

RETURN = r'''
device:
  description: The converter's address, port, type, version, serial number and name (null when unknown).
  type: dict
  returned: always
  sample: {"type": "DEMO-485", "version": "1.0", "serial": "D485-000731", "name": "Kotelna", "address": "10.0.0.5", "port": 9999}
settings:
  description: Every setting of the configuration, its name to its value; empty when none came.
  type: dict
  returned: always
  sample: {"NET.ip": "10.0.0.5", "COM1.baud": "19200"}
messages:
  description: The program's dialog texts, in order.
  type: list
  elements: str
  returned: always
code:
  description: Why the task failed, from the program's list of failure codes; null when it did not.
  type: str
  returned: always
  sample: timeout
message:
  description: The program's message for the failure, in Czech; null when it did not fail.
  type: str
  returned: always
'''

from ansible_collections.konfidor.converters.plugins.module_utils.konfidor import (
    KonfidorModule, connection_args, connection_argument_spec, failure_of, history_args, run_konfidor)


def main():
    argument_spec = connection_argument_spec()
    argument_spec.update(sheets=dict(type='path'), history=dict(type='raw'))
    module = KonfidorModule(argument_spec=argument_spec, supports_check_mode=True)
    sheets = ['--sheets', module.params['sheets']] if module.params['sheets'] else []
    try:
        # A reading changes nothing: by default it keeps nothing either.
        history = history_args(module.params['history'], True)
    except ValueError as error:
        module.fail_json(msg=str(error), code='invalid-arguments')
    rc, info, err = run_konfidor(
        module, ['--check', '--info', '--json'] + connection_args(module.params) + sheets + history)
    facts = dict(rc=rc)
    if info is not None:
        facts.update(device=info.get('device', {}), settings=info.get('settings', {}),
                     messages=info.get('messages', []), code=info.get('code'),
                     message=info.get('message'))
    if info is None or rc != 0:
        facts.update(failure_of(rc, info, err))
        module.fail_json(**facts)
    module.exit_json(changed=False, **facts)


if __name__ == '__main__':
    main()
