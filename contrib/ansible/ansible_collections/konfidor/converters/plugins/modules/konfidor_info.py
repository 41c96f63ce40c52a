#!/usr/bin/python
# Reads the identity and the settings of one network converter through the konfidor program.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r'''
---
module: konfidor_info
short_description: Read a network converter's identity and settings
description:
  - Runs C(konfidor --check --info --json) against one converter. The program logs
    in, takes the device's configuration and disconnects; it builds no sheet and
    changes nothing.
  - Returns the device's type, version, serial number and name, and every setting
    of its configuration, named as C(konfidor_config) and the change records name
    them (C(NODE.attribute), deeper ones C(A/B[2].attribute)).
  - Runs on the controller; point the task at the converter with C(address).
  - The password reaches the program through its environment, never on its
    command line. The program runs in a private temporary folder of its own.
options:
  address:
    description: The converter's address.
    type: str
    required: true
  password:
    description: The converter's password.
    type: str
    required: true
  port:
    description: The converter's configuration port.
    type: int
    default: 9999
  konfidor:
    description: The program to run.
    type: path
    default: konfidor
notes:
  - Supports check mode; it never changes anything either way.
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
'''

RETURN = r'''
device:
  description: The converter's type, version, serial number and name, and its address and port.
  type: dict
  returned: success
  sample: {"type": "DEMO-485", "version": "1.0", "serial": "D485-000731", "name": "Kotelna", "address": "10.0.0.5", "port": 9999}
settings:
  description: Every setting of the configuration, its name to its value.
  type: dict
  returned: success
  sample: {"NET.ip": "10.0.0.5", "COM1.baud": "19200"}
'''

import os

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.konfidor.converters.plugins.module_utils.konfidor import run_konfidor


def main():
    module = AnsibleModule(
        argument_spec=dict(
            address=dict(type='str', required=True),
            password=dict(type='str', required=True, no_log=True),
            port=dict(type='int', default=9999),
            konfidor=dict(type='path', default='konfidor'),
        ),
        supports_check_mode=True,
    )
    params = module.params
    # The history of a reading stays in the task's folder: it changed nothing.
    rc, info, err, _ = run_konfidor(
        module, ['--check', '--info', '--json', '--address', params['address'],
                 '--port', str(params['port']), '--history', os.path.join('.', 'history')])
    if info is None:
        module.fail_json(msg='konfidor gave no facts (exit %d): %s' % (rc, err.strip()), rc=rc)
    if rc != 0:
        module.fail_json(msg='konfidor ended with status %d: %s' % (rc, err.strip()), rc=rc)
    module.exit_json(changed=False, device=info['device'], settings=info['settings'])


if __name__ == '__main__':
    main()
