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
        or null fails the task with the setting named. A value from a variable has
        the type Ansible gives it, so C("{{ baud }}") with C(baud=9600) is the number
        9600; write C("{{ baud | string }}") instead.
      - A value with a line end, a tab or another control character, or with a space
        at its beginning or end, fails the task with the setting named, since the
        device would not keep it as sent.
      - The settings reach the program in a file of the task's private folder, never
        on its command line.
      - The values of settings that hold secrets never stand in the task's output,
        that is of an attribute with C(community), C(psk), C(password), C(key) or C(secret) as
        a word of its name (C(snmpCommunity), C(WPA2PSK), C(adminPassword)), or one
        named in the controller's C(KONFIDOR_SECRETS) variable.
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
      - The program writes it, of the configuration the converter sent first (and
        only of the converter C(type) and C(serial) expect), before it sends
        anything. A backup that cannot be written fails the task with code
        C(file-not-written), and nothing is sent.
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

import errno
import glob
import os
import re
import stat
import time

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.six import string_types
from ansible_collections.konfidor.converters.plugins.module_utils.konfidor import (
    connection_args, connection_argument_spec, failure_of, run_konfidor)

# Results after which the device holds what was asked (or would, in check mode).
SUCCEEDED = ('unchanged', 'applied', 'dry-run')
# Results of a run that sent the settings: the device may hold them, confirmed or not.
SENT = ('applied', 'partially-applied', 'not-confirmed')
# Attributes whose values are secrets of the device: the values given to them never
# stand in the task's output. The program masks them in its report by the same rule:
# a word of the attribute's name is one of these, or one the operator adds in
# KONFIDOR_SECRETS (a word, or a whole NODE.attribute).
SECRET_ATTRIBUTES = ('community', 'psk', 'password', 'key', 'secret')
# Words of a name: split at anything that is no letter or digit, between a small and
# a capital letter, and between letters and digits ("WPA2PSK" is WPA, 2, PSK).
WORD_BOUNDARY = re.compile(r'(?<=[a-z])(?=[A-Z])|(?<=[A-Za-z])(?=[0-9])|(?<=[0-9])(?=[A-Za-z])')


def is_secret(setting):
    """Whether the setting holds a secret of the device."""
    extra = re.split(r'[\s,]+', os.environ.get('KONFIDOR_SECRETS', '').strip())
    extra = set(name.lower() for name in extra if name)
    if setting.lower() in extra:
        return True
    attribute = setting.rpartition('.')[2]
    words = set(word.lower()
                for word in re.split(r'[^A-Za-z0-9]+', WORD_BOUNDARY.sub(' ', attribute)) if word)
    return bool(words & (set(SECRET_ATTRIBUTES) | extra))


# How a default backup name ends: DATE@TIME.xm.
STAMP = '%Y-%m-%d@%H:%M:%S'
# The settings reach the program in a file of its private folder, never on its command
# line, where every user of the controller could read them.
SETTINGS_FILE = 'settings.txt'
# Line ends, tabs and the other control characters: an attribute of the configuration
# does not bring them back as they were sent.
CONTROL = re.compile(u'[\x00-\x1f\x7f]')


def untyped_setting(settings):
    """Why a setting cannot be sent as written; None when every one can."""
    for name, value in settings.items():
        if (not isinstance(name, string_types) or '=' in name or name != name.strip()
                or name.startswith('#') or CONTROL.search(name)):
            return 'settings: %r is no setting name (NODE.attribute, without "=")' % (name,)
        if isinstance(value, string_types):
            if CONTROL.search(value):
                return ('settings: %s holds a line end, a tab or another control character, '
                        'which the device would not keep as sent' % name)
            if value != value.strip():
                return 'settings: %s begins or ends with a space, which would be dropped' % name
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


def settings_text(settings):
    return ''.join('%s=%s\n' % (name, value) for name, value in settings.items())


def command(params, check_mode, backup=None):
    args = ['--check', '--json'] + connection_args(params) + [
        '--answer', 'yes' if params['reconnect'] else 'no']
    if params['sheets']:
        args += ['--sheets', params['sheets']]
    if params['type'] is not None:
        args += ['--expect-type', params['type']]
    if params['serial'] is not None:
        args += ['--expect-serial', params['serial']]
    if params['settings']:
        args += ['--settings', SETTINGS_FILE]
    if check_mode:
        args.append('--diff')
    if backup:
        args += ['--backup', backup]
    return args


def same_content(path, data_path):
    try:
        with open(path, 'rb') as one, open(data_path, 'rb') as other:
            return one.read() == other.read()
    except (IOError, OSError):
        return False


def is_regular_file(path):
    try:
        return stat.S_ISREG(os.lstat(path).st_mode)
    except OSError:
        return False


def plan_backup(params, now):
    """Where this task's backup goes, decided before the program runs, which writes it
    there before it sends anything: dict(folder, path, shortname); shortname None for a
    name the task gives. Raises ValueError for a name that is no file name, OSError for
    a folder that cannot be made."""
    options = params['backup_options'] or {}
    folder = os.path.abspath(options.get('dir_path') or os.path.join(os.getcwd(), 'backup'))
    name = options.get('filename')
    if name is not None and (not name or '/' in name or name in ('.', '..')):
        raise ValueError('backup_options.filename %r is no file name: give the folder as '
                         'backup_options.dir_path' % name)
    try:
        os.makedirs(folder, mode=0o700)
    except OSError as error:
        if error.errno != errno.EEXIST or not os.path.isdir(folder):
            raise
    if name:
        return dict(folder=folder, path=os.path.join(folder, name), shortname=None)
    shortname = os.path.join(folder, 'konfidor_%s_config' % params['address'])
    # Two backups within one second keep both.
    path = '%s.%s.xm' % (shortname, time.strftime(STAMP, now))
    for number in range(2, 1000):
        if not os.path.lexists(path):
            break
        path = '%s.%s.%d.xm' % (shortname, time.strftime(STAMP, now), number)
    return dict(folder=folder, path=path, shortname=shortname)


def kept_backup(plan, now):
    """The returns of the backup the program wrote; None when it wrote none (no
    configuration came, or another device's). A backup the same as the newest earlier
    one of the same name is not kept twice: that one is returned."""
    path, shortname = plan['path'], plan['shortname']
    if not is_regular_file(path):
        return None
    if shortname is None:
        return dict(backup_path=path, date=time.strftime('%Y-%m-%d', now),
                    time=time.strftime('%H:%M:%S', now))
    earlier = [other for other in glob.glob(glob.escape(shortname) + '.*.xm')
               if other != path and is_regular_file(other)]
    if earlier:
        newest = max(earlier, key=lambda other: os.lstat(other).st_mtime)
        if same_content(newest, path):
            try:
                os.unlink(path)
                path = newest
            except OSError:
                pass
    stamp = path[len(shortname) + 1:].split('.')[0]
    return dict(backup_path=path, date=stamp.partition('@')[0], time=stamp.partition('@')[2],
                filename=os.path.basename(path), shortname=shortname)


def task_changed(result, changes):
    """Whether the task changed the converter: the settings went out (the device may
    hold them, whether it confirmed or not), or in check mode would."""
    return result in SENT or (result == 'dry-run' and bool(changes))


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
        if is_secret(setting) and value:
            module.no_log_values.add(value)
    refusal = untyped_setting(params['settings'])
    if refusal:
        module.fail_json(msg=refusal, code='setting-refused', message=refusal)
    # A backup is kept only of a run for real. The program writes it, of the expected
    # device's configuration as it first came, before it sends anything; a backup it
    # cannot write fails the run with nothing sent.
    now = time.localtime()
    plan = None
    if params['backup'] and not module.check_mode:
        try:
            plan = plan_backup(params, now)
        except (ValueError, OSError) as error:
            message = 'backup: %s' % error
            module.fail_json(msg='file-not-written: %s' % message, code='file-not-written',
                             message=message, changed=False)
    files = {SETTINGS_FILE: settings_text(params['settings'])} if params['settings'] else None
    rc, report, err = run_konfidor(
        module, command(params, module.check_mode, plan and plan['path']), files=files)
    backup = (kept_backup(plan, now) if plan else None) or {}
    if report is None:
        module.fail_json(rc=rc, **dict(failure_of(rc, report, err), **backup))

    changes = report.get('changes', [])
    result = report.get('result', 'failed')
    facts = dict(result=result, changes=changes, device=report.get('device', {}),
                 messages=report.get('messages', []), code=report.get('code'),
                 message=report.get('message'), rc=rc)
    facts.update(backup)
    changed = task_changed(result, changes)
    diff = dict(before=text_of(changes, 'before'), after=text_of(changes, 'after'))
    if rc != 0 or result not in SUCCEEDED:
        facts.update(failure_of(rc, report, err))
        module.fail_json(changed=changed, diff=diff, **facts)
    module.exit_json(changed=changed, diff=diff, **facts)


if __name__ == '__main__':
    main()
