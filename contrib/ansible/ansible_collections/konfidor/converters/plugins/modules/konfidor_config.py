#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.
#
# Sets device settings of one network converter through the konfidor program.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r'''
---
module: konfidor_config
short_description: Set device settings of a network converter
version_added: 0.1.0
author: Konfidor developers (@konfidor)
description:
  - Runs C(konfidor --check --json) against one converter. The program logs in,
    builds the device's sheet, gives each setting its value through the sheet
    (the widget that binds it, so that the sheet's own rules run) and runs
    "Set" only when a setting differs from the device's configuration.
  - Runs on the controller; the converter is C(address), by default the host's
    C(ansible_host) (or its inventory name), on C(port), by default C(ansible_port).
  - In check mode the program is run with C(--diff) and sends nothing.
  - With C(type) or C(serial) the program compares the identity the converter
    reports with them as its configuration arrives, before anything can be sent;
    another converter is sent nothing and the task fails with code C(wrong-device).
options:
  settings:
    description:
      - The settings to give values, C(NODE.attribute) to value, as the sheet's
        bindings name them (for example C(NET.ip), C(COM1.baud)).
      - Every value must be text, as the device receives it. Quote values in YAML
        (C("9600"), C("yes"), C("050")); a value YAML read as a Boolean, a number
        or null fails the task with the setting named.
      - The values of the attributes C(community), C(psk), C(password), C(key) and
        C(secret) never stand in the task's output.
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
        --restore) sends back.
      - Kept only when the task runs for real (not in check mode) and the converter
        sent its configuration, and only when it differs from the newest backup of
        the same name; the returns then name that backup.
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
  diff_mode:
    support: full
  platform:
    platforms: posix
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

- name: Only the converter the inventory expects, given up after 5 seconds of silence
  konfidor.converters.konfidor_config:
    serial: "{{ converter_serial }}"
    timeout: 5
    settings:
      INFO.location: "Rozvodna {{ inventory_hostname }}"
      COM1.baud: "9600"
  register: configured
  failed_when: configured is failed and configured.code != 'unreachable'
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
  sample: [{"setting": "COM1.baud", "before": "19200", "after": "9600"}]
device:
  description: The converter's address, port, type, version, serial number and name (null when unknown).
  type: dict
  returned: always
  sample: {"address": "10.0.0.5", "port": 9999, "type": "DEMO-485", "version": "1.0",
           "serial": "D485-000731", "name": "Kotelna"}
messages:
  description: The program's dialog texts, in order.
  type: list
  elements: str
  returned: always
code:
  description: Why the task failed, from the program's list of failure codes; null when it did not.
  type: str
  returned: always
  sample: wrong-password
message:
  description: The program's message for the failure, in Czech; null when it did not fail.
  type: str
  returned: always
  sample: Chybné heslo!
backup_path:
  description: The full path to the backup file.
  type: str
  returned: when backup is true and a backup was kept
  sample: /playbooks/backup/konfidor_10.0.0.5_config.2026-12-13@10:02:41.xm
date:
  description: The date of the backup, from its file name (the task's, with C(filename) given).
  type: str
  returned: when backup is true and a backup was kept
  sample: "2026-12-13"
time:
  description: The time of the backup, from its file name (the task's, with C(filename) given).
  type: str
  returned: when backup is true and a backup was kept
  sample: "10:02:41"
filename:
  description: The name of the backup file.
  type: str
  returned: when backup is true, a backup was kept and filename is not given in backup_options
  sample: konfidor_10.0.0.5_config.2026-12-13@10:02:41.xm
shortname:
  description: The full path to the backup file without its time stamp.
  type: str
  returned: when backup is true, a backup was kept and filename is not given in backup_options
  sample: /playbooks/backup/konfidor_10.0.0.5_config
'''

import glob
import os
import shutil
import tempfile
import time

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.six import string_types
from ansible_collections.konfidor.converters.plugins.module_utils.konfidor import (
    connection_args, connection_argument_spec, failure_of, run_konfidor)

# Results after which the device holds what was asked (or would, in check mode).
SUCCEEDED = ('unchanged', 'applied', 'dry-run')
# Attributes whose values are secrets of the device: the values given to them never
# stand in the task's output (the program masks them in its report by the same names).
SECRET_ATTRIBUTES = ('community', 'psk', 'password', 'key', 'secret')
# How a default backup name ends: DATE@TIME.xm.
STAMP = '%Y-%m-%d@%H:%M:%S'


def untyped_setting(settings):
    """Why a settings value is not the text the operator wrote; None when all are text."""
    for name, value in settings.items():
        if isinstance(value, string_types):
            continue
        if isinstance(value, bool):
            what = 'the Boolean %s: YAML reads unquoted yes, no, true, false, on and off as Booleans' % (
                'true' if value else 'false')
        elif isinstance(value, (int, float)):
            what = 'the number %r: YAML reads unquoted numbers as numbers (050 as the octal 40)' % value
        elif value is None:
            what = 'null: YAML reads an empty value or ~ as null'
        else:
            what = 'a %s, not a value' % type(value).__name__
        return ('settings: %s is %s. Quote the value as the device should receive it, '
                'for example %s: "..."' % (name, what, name))
    return None


def command(params, check_mode, history=None):
    args = ['--check', '--json'] + connection_args(params) + [
        '--answer', 'yes' if params['reconnect'] else 'no']
    if params['sheets']:
        args += ['--sheets', params['sheets']]
    if params['type'] is not None:
        args += ['--expect-type', params['type']]
    if params['serial'] is not None:
        args += ['--expect-serial', params['serial']]
    for setting, value in params['settings'].items():
        args += ['--set', '%s=%s' % (setting, value)]
    if check_mode:
        args.append('--diff')
    if history:
        args += ['--history', history]
    return args


def same_content(path, data):
    try:
        with open(path, 'rb') as existing:
            return existing.read() == data
    except (IOError, OSError):
        return False


def write_private(folder, name, data):
    """Writes the file whole and private (mkstemp makes a new file, 0600, never one a
    link at a fixed name points to): a configuration can hold secrets."""
    handle, partial = tempfile.mkstemp(prefix='.' + name + '.', dir=folder)
    try:
        with os.fdopen(handle, 'wb') as out:
            out.write(data)
            out.flush()
            os.fsync(out.fileno())
        os.replace(partial, os.path.join(folder, name))
    except BaseException:
        os.unlink(partial)
        raise


def first_received(history):
    """The configuration the device sent first, as the program's history keeps it;
    None when it sent none."""
    received = sorted(glob.glob(os.path.join(history, '*', '*-received.xm')))
    if not received:
        return None
    with open(received[0], 'rb') as source:
        return source.read()


def keep_backup(params, data):
    """Keeps `data` as the backup, unless the newest backup of the same name holds the
    same; returns the backup's returns."""
    options = params['backup_options'] or {}
    folder = options.get('dir_path') or os.path.join(os.getcwd(), 'backup')
    os.makedirs(folder, mode=0o700, exist_ok=True)
    now = time.localtime()
    if options.get('filename'):
        name = options['filename']
        if not same_content(os.path.join(folder, name), data):
            write_private(folder, name, data)
        return dict(backup_path=os.path.join(folder, name), date=time.strftime('%Y-%m-%d', now),
                    time=time.strftime('%H:%M:%S', now))
    shortname = os.path.join(folder, 'konfidor_%s_config' % params['address'])
    earlier = glob.glob(glob.escape(shortname) + '.*.xm')
    newest = max(earlier, key=os.path.getmtime) if earlier else None
    if newest and same_content(newest, data):
        path = newest
    else:
        # Two backups within one second keep both.
        path = '%s.%s.xm' % (shortname, time.strftime(STAMP, now))
        for number in range(2, 1000):
            if not os.path.lexists(path):
                break
            path = '%s.%s.%d.xm' % (shortname, time.strftime(STAMP, now), number)
        write_private(folder, os.path.basename(path), data)
    stamp = path[len(shortname) + 1:].split('.')[0]
    return dict(backup_path=path, date=stamp.partition('@')[0], time=stamp.partition('@')[2],
                filename=os.path.basename(path), shortname=shortname)


def text_of(changes, side):
    return ''.join('%s=%s\n' % (c['setting'], '' if c[side] is None else c[side])
                   for c in changes)


def main():
    argument_spec = connection_argument_spec()
    argument_spec.update(
        settings=dict(type='dict', default={}),
        sheets=dict(type='path'),
        type=dict(type='str'),
        serial=dict(type='str'),
        reconnect=dict(type='bool', default=True),
        backup=dict(type='bool', default=False),
        backup_options=dict(type='dict', options=dict(
            dir_path=dict(type='path'), filename=dict(type='str'))),
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    params = module.params
    for setting, value in params['settings'].items():
        if setting.rpartition('.')[2].lower() in SECRET_ATTRIBUTES and value:
            module.no_log_values.add(value)
    refusal = untyped_setting(params['settings'])
    if refusal:
        module.fail_json(msg=refusal, code='setting-refused', message=refusal)
    # A backup is kept only of a run for real: the program's history of the task then
    # stays in the task's folder, from where the configuration it received first is kept.
    backup = params['backup'] and not module.check_mode
    history = os.path.join('.', 'history') if backup else None
    rc, report, err, received = run_konfidor(
        module, command(params, module.check_mode, history),
        keep=(lambda folder: first_received(os.path.join(folder, 'history')))
        if history else None)
    if report is None:
        module.fail_json(rc=rc, **failure_of(rc, report, err))

    changes = report.get('changes', [])
    result = report.get('result', 'failed')
    facts = dict(result=result, changes=changes, device=report.get('device', {}),
                 messages=report.get('messages', []), code=report.get('code'),
                 message=report.get('message'), rc=rc)
    # Another device than the task's is no backup of the task's.
    if received and facts['code'] != 'wrong-device':
        facts.update(keep_backup(params, received))
    # A device that took part of the settings has changed all the same.
    changed = bool(changes) and result in ('applied', 'dry-run', 'partially-applied')
    diff = dict(before=text_of(changes, 'before'), after=text_of(changes, 'after'))
    if rc != 0 or result not in SUCCEEDED:
        facts.update(failure_of(rc, report, err))
        module.fail_json(changed=changed, diff=diff, **facts)
    module.exit_json(changed=changed, diff=diff, **facts)


if __name__ == '__main__':
    main()
