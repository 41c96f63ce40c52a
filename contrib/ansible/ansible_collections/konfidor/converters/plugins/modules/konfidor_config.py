#!/usr/bin/python
# Sets device settings of one network converter through the konfidor program.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r'''
---
module: konfidor_config
short_description: Set device settings of a network converter
description:
  - Runs C(konfidor --check --json) against one converter. The program logs in,
    builds the device's sheet, gives each setting its value through the sheet
    (the widget that binds it, so that the sheet's own rules run) and runs
    "Set" only when a setting differs from the device's configuration.
  - Runs on the controller; point the task at the converter with C(address).
  - In check mode the program is run with C(--diff) and sends nothing.
  - The password reaches the program through its environment
    (C(KONFIDOR_PASSWORD)), never on its command line, where every local user
    could read it. Each task runs the program in a private temporary folder of
    its own, so that parallel tasks never share the files it writes.
  - A task whose report names another device than the one it addressed fails,
    that is another type than C(type), or another serial number than C(serial),
    when those are given.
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
  settings:
    description:
      - The settings to give values, C(NODE.attribute) to value, as the sheet's
        bindings name them (for example C(NET.ip), C(COM1.baud)).
    type: dict
    default: {}
  sheets:
    description: The directory the sheet files are looked for in; by default the program's own places.
    type: path
  type:
    description: The device type the converter must report (C(DEVICE type)); any when not given.
    type: str
  serial:
    description: The serial number the converter must report (C(DEVICE serial)); any when not given.
    type: str
  reconnect:
    description: Log in again after the device took the settings and reset, as the operator's "Ano" does.
    type: bool
    default: true
  backup:
    description:
      - Keep the converter's configuration as it was before this task on the
        controller, as a device configuration file that C(konfidor --check
        --restore) sends back. Its path is returned as C(backup_path).
      - The program then keeps its history of the task in the task's private folder
        instead of the controller user's history.
    type: bool
    default: false
  backup_options:
    description: Where the backup goes.
    type: dict
    suboptions:
      dir_path:
        description: The folder; by default C(backup) in the current directory (the playbook's).
        type: path
      filename:
        description: The file name; by default C(konfidor_ADDRESS_config.DATE@TIME.xm).
        type: str
  konfidor:
    description: The program to run.
    type: path
    default: konfidor
'''

EXAMPLES = r'''
- name: Site settings, the configuration from before kept on the controller
  konfidor.converters.konfidor_config:
    address: "{{ converter_address }}"
    password: "{{ converter_password }}"
    settings:
      COM1.timeout: "80"
    backup: true
    backup_options:
      dir_path: backups/{{ inventory_hostname }}

- name: Site settings
  konfidor.converters.konfidor_config:
    address: "{{ converter_address }}"
    password: "{{ converter_password }}"
    settings:
      INFO.location: "Rozvodna {{ inventory_hostname }}"
      COM1.baud: "9600"
'''

RETURN = r'''
result:
  description: How it ended, as the program's report says.
  type: str
  returned: always
  sample: applied
changes:
  description: The settings that differed, with their values before and after.
  type: list
  elements: dict
  returned: always
device:
  description: The converter's type, version, serial and address.
  type: dict
  returned: always
messages:
  description: The program's dialog texts, in order.
  type: list
  elements: str
  returned: always
backup_path:
  description: The backup file of the configuration from before the task.
  type: str
  returned: when backup is true
  sample: backup/konfidor_10.0.0.5_config.2026-12-13@10:02:41.xm
'''

import glob
import os
import shutil
import tempfile
import time

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.konfidor.converters.plugins.module_utils.konfidor import run_konfidor

# Results after which the device holds what was asked (or would, in check mode).
SUCCEEDED = ('unchanged', 'applied', 'dry-run')


def command(params, check_mode, history=None):
    args = ['--check', '--json',
            '--address', params['address'], '--port', str(params['port']),
            '--answer', 'yes' if params['reconnect'] else 'no']
    if params['sheets']:
        args += ['--sheets', params['sheets']]
    for setting, value in params['settings'].items():
        args += ['--set', '%s=%s' % (setting, value)]
    if check_mode:
        args.append('--diff')
    if history:
        args += ['--history', history]
    return args


def wrong_device(params, device):
    """Why the reported device is not the one the task addressed; None when it is."""
    for key in ('type', 'serial'):
        if params[key] is not None and device.get(key) != params[key]:
            return 'the converter at %s reports %s %r, the task expects %r' % (
                params['address'], key, device.get(key), params[key])
    return None


def keep_backup(params, history):
    """Copies the configuration the device sent first into the backup; returns its path."""
    received = sorted(glob.glob(os.path.join(history, '*', '*-received.xm')))
    if not received:
        return None
    options = params['backup_options'] or {}
    folder = options.get('dir_path') or os.path.join(os.getcwd(), 'backup')
    name = options.get('filename') or 'konfidor_%s_config.%s.xm' % (
        params['address'], time.strftime('%Y-%m-%d@%H:%M:%S'))
    os.makedirs(folder, mode=0o700, exist_ok=True)
    path = os.path.join(folder, name)
    # A configuration can hold secrets: the backup is the owner's alone (mkstemp makes
    # a new file, 0600, never one a link at a fixed name points to), written whole.
    handle, partial = tempfile.mkstemp(prefix='.' + name + '.', dir=folder)
    try:
        with os.fdopen(handle, 'wb') as out:
            with open(received[0], 'rb') as source:
                shutil.copyfileobj(source, out)
            out.flush()
            os.fsync(out.fileno())
        os.replace(partial, path)
    except BaseException:
        os.unlink(partial)
        raise
    return path


def text_of(changes, side):
    return ''.join('%s=%s\n' % (c['setting'], '' if c[side] is None else c[side])
                   for c in changes)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            address=dict(type='str', required=True),
            password=dict(type='str', required=True, no_log=True),
            port=dict(type='int', default=9999),
            settings=dict(type='dict', default={}),
            sheets=dict(type='path'),
            type=dict(type='str'),
            serial=dict(type='str'),
            reconnect=dict(type='bool', default=True),
            backup=dict(type='bool', default=False),
            backup_options=dict(type='dict', options=dict(
                dir_path=dict(type='path'), filename=dict(type='str'))),
            konfidor=dict(type='path', default='konfidor'),
        ),
        supports_check_mode=True,
    )
    # With a backup the program's history of the task stays in the task's folder, from
    # where the configuration it received first is kept.
    history = os.path.join('.', 'history') if module.params['backup'] else None
    rc, report, err, backup_path = run_konfidor(
        module, command(module.params, module.check_mode, history),
        keep=(lambda folder: keep_backup(module.params, os.path.join(folder, 'history')))
        if history else None)
    if report is None:
        module.fail_json(msg='konfidor gave no report (exit %d): %s' % (rc, err.strip()), rc=rc)

    changes = report.get('changes', [])
    result = report.get('result', 'failed')
    facts = dict(result=result, changes=changes, device=report.get('device', {}),
                 messages=report.get('messages', []), rc=rc)
    if module.params['backup']:
        if not backup_path:
            module.fail_json(msg='no backup: the converter sent no configuration', **facts)
        facts['backup_path'] = backup_path
    # A device that took part of the settings has changed all the same.
    changed = bool(changes) and result in ('applied', 'dry-run', 'partially-applied')
    diff = dict(before=text_of(changes, 'before'), after=text_of(changes, 'after'))
    mismatch = wrong_device(module.params, facts['device'])
    if mismatch:
        module.fail_json(msg='wrong device: %s' % mismatch, changed=changed, diff=diff, **facts)
    if rc != 0 or result not in SUCCEEDED:
        why = ' '.join(facts['messages']) or err.strip() or 'konfidor ended with status %d' % rc
        module.fail_json(msg='%s: %s' % (result, why), changed=changed, diff=diff, **facts)
    module.exit_json(changed=changed, diff=diff, **facts)


if __name__ == '__main__':
    main()
