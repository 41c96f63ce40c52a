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
      - The values of settings that hold secrets never stand in the task's output nor in
        the module's log, by the program's own rule of names (letter case ignored, a name
        that contains C(community), C(password), C(passwd), C(passphrase), C(secret) or
        C(heslo), or has C(psk), C(pwd) or C(key) as a word or at the end of its letters,
        such as C(rwcommunity), C(WPAPSK), C(apikey)), the names in the controller's
        C(KONFIDOR_SECRETS) variable, and those in C(secret_settings).
      - A setting that the sheet alone marks secret (C(XMLsecret)) is masked in the
        program's report, but the module sees only names; list it in C(secret_settings)
        to keep its value out of the task's invocation and the module's log. One that the
        run changed is hidden anyway, once the report shows it masked.
    type: dict
    default: {}
  secret_settings:
    description:
      - Settings (C(NODE.attribute)) whose values are secrets beyond the name rule, such
        as those the device's sheet marks C(XMLsecret). Their values given in C(settings)
        never stand in the task's output or the module's log, and the program masks them
        in its report as well.
    type: list
    elements: str
    default: []
  sheets:
    description:
      - The directory the sheet files are looked for in; by default the program's own places.
      - A directory that does not exist fails the task with code C(command-refused) before
        anything connects, rather than leave the values unchecked by any sheet.
      - The task returns the sheet used as C(sheet), or null when none matched.
    type: path
  require_sheet:
    description:
      - Fail a converter that no sheet matches with code C(no-sheet), and send it nothing.
      - Without it, the settings of a converter no sheet matches (new firmware before its
        sheet) go straight into its configuration, unchecked by any sheet's rules.
    type: bool
    default: false
  history:
    description:
      - Where the program keeps every configuration the converter sent and every one it was
        sent (plaintext, private files, one folder per converter), a folder on the controller
        (relative to the current directory, the playbook's), or C(false) (or C(off)) to keep none.
      - By default the program's own place, C(~/.local/share/konfidor/history) of the user
        that runs Ansible (C($XDG_DATA_HOME/konfidor/history)).
      - The configuration the converter sent is kept there before anything is sent; a history
        that cannot be written fails the task with code C(file-not-written) and nothing sent.
    type: raw
  reconnect:
    description: Log in again after the device took the settings and reset, as the operator's "Ano" does.
    type: bool
    default: true
  backup:
    description:
      - Keep the converter's configuration as it was before this task on the
        controller, as a device configuration file that C(konfidor --check
        --restore) sends back.
      - Kept only when the task runs for real (not in check mode) and is about to send
        something (C(backup_options.when)), and with a default name only when it differs
        from the newest backup of the same converter; the returns then name that backup.
      - The program writes it, of the configuration the converter sent first (and
        only of the converter C(type) and C(serial) expect), before it sends
        anything. A backup that cannot be written fails the task with code
        C(file-not-written), and nothing is sent.
      - A backup file is created, never overwritten. A file of the name that
        C(backup_options.filename) gives which holds another configuration (a later state of the
        converter) fails the task with code C(file-not-written) and nothing sent, unless
        C(backup_options.force).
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
        description:
          - The file name; by default C(konfidor_ADDRESS_PORT_SERIAL_config.DATE@TIME.xm),
            the serial number the converter reported, one file per converter and moment
            (C(.2.xm) and on for a second one within the same second).
        type: str
      when:
        description:
          - C(change) keeps a backup only when the task sends something; C(always) keeps one
            of every converter that sent its configuration, also when nothing changes.
        type: str
        choices: [change, always]
        default: change
      force:
        description:
          - Let the backup replace a file of the name C(filename) gives that holds another
            configuration. The file is replaced once the converter has answered.
        type: bool
        default: false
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
  sample: /playbooks/backup/konfidor_10.0.0.5_9999_D485-000731_config.2026-12-13@10:02:41.xm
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
  sample: konfidor_10.0.0.5_9999_D485-000731_config.2026-12-13@10:02:41.xm
shortname:
  description: The full path to the backup file without its time stamp.
  type: str
  returned: when backup is true, a backup was kept and filename is not given in backup_options
  sample: /playbooks/backup/konfidor_10.0.0.5_9999_D485-000731_config
sheet:
  description: The sheet the program built for the converter (its file, and the type and version it matched); null when none matched.
  type: dict
  returned: always
  sample: {"file": "/usr/share/konfidor/sheets/demo-485.xml", "type": "DEMO-485", "version": "1.0"}
'''

import binascii
import errno
import glob
import os
import re
import stat
import time
import traceback

from ansible.module_utils.six import string_types
from ansible_collections.konfidor.converters.plugins.module_utils.konfidor import (
    KonfidorModule, connection_args, connection_argument_spec, failure_of, history_args, run_konfidor,
    settings_text, untyped_setting)

# Results after which the device holds what was asked (or would, in check mode).
SUCCEEDED = ('unchanged', 'applied', 'dry-run')
# Results of a run that sent the settings: the device may hold them, confirmed or not.
SENT = ('applied', 'partially-applied', 'not-confirmed', 'not-applied')
# Which settings hold secrets of the device: the values given to them never stand in
# the task's output. The program masks its report by the same rule, and both are held
# to the table tests/data/secret-names.txt of the program's sources. A name holds a
# secret when, letter case ignored, it contains one of CONTAINED; or a word of it is
# one of AT_EITHER_END or AT_END; or a run of its letters written together starts or
# ends with one of AT_EITHER_END, or ends with one of AT_END and is none of NO_KEYS.
# KONFIDOR_SECRETS adds words (that count as a word or a run of letters, or the whole
# name) and whole settings (NODE.attribute).
CONTAINED = ('community', 'password', 'passwort', 'passwd', 'passphrase', 'secret', 'heslo')
AT_EITHER_END = ('psk', 'pwd')
AT_END = ('key',)
NO_KEYS = ('monkey', 'donkey', 'hockey', 'jockey', 'turkey', 'whiskey', 'hotkey')
# A longer name is not read to its end, and counts as secret.
MAX_NAME = 256


def words_of(name):
    """The words of a name, in lower case: split at anything that is no letter or
    digit, between a small and a capital letter, between letters and digits, and before
    the last capital of a run of capitals that a small letter follows ("SNMPCommunity"
    is SNMP, Community)."""
    words, word = [], ''
    for i, c in enumerate(name):
        if not c.isalnum():
            if word:
                words.append(word.lower())
            word = ''
            continue
        if word:
            before = name[i - 1]
            capitals_end = (before.isupper() and c.isupper() and i + 1 < len(name)
                            and name[i + 1].islower())
            if (before.isdigit() != c.isdigit() or (before.islower() and c.isupper())
                    or capitals_end):
                words.append(word.lower())
                word = ''
        word += c
    if word:
        words.append(word.lower())
    return words


def setting_parts(setting):
    """The element and the attribute of a setting's name: the attribute follows the
    first "." after the last "/" and the last "]"; the element is the last step of the
    path without "[n]"."""
    dot = setting.find('.', max(setting.rfind('/'), setting.rfind(']')) + 1)
    if dot < 0:
        return '', setting
    return setting[:dot].split('/')[-1].split('[')[0], setting[dot + 1:]


def runs_of(lower_name):
    """The runs of letters of a name: split at anything that is no letter."""
    runs, run = [], ''
    for c in lower_name:
        if c.isalpha():
            run += c
        elif run:
            runs.append(run)
            run = ''
    return runs + [run] if run else runs


def secret_run(run):
    return (any(run.startswith(part) or run.endswith(part) for part in AT_EITHER_END)
            or any(run.endswith(part) and run not in NO_KEYS for part in AT_END))


def is_secret(setting, operator_names=None):
    """Whether the setting holds a secret of the device. `operator_names`: as
    KONFIDOR_SECRETS gives them, by default the controller's."""
    if operator_names is None:
        operator_names = os.environ.get('KONFIDOR_SECRETS', '')
    words, settings = set(), set()
    for name in re.split(r'[,;\s]+', operator_names.strip()):
        if not name:
            continue
        element, attribute = setting_parts(name)
        if not element:
            words.add(name.lower())
        elif attribute:
            settings.add((element.lower(), attribute.lower()))
    element, attribute = setting_parts(setting)
    if (element.lower(), attribute.lower()) in settings:
        return True
    lower = attribute.lower()
    if len(attribute) > MAX_NAME or any(part in lower for part in CONTAINED) or lower in words:
        return True
    return (any(word in AT_EITHER_END + AT_END or word in words for word in words_of(attribute))
            or any(secret_run(run) or run in words for run in runs_of(lower)))


# How a default backup name ends: DATE@TIME.xm.
STAMP = '%Y-%m-%d@%H:%M:%S'
# The settings reach the program in a file of its private folder, never on its command
# line, where every user of the controller could read them.
SETTINGS_FILE = 'settings.txt'
# Anything but letters, digits, ".", "-" and "_" in a converter's own words that name a
# file: no serial number reaches outside the backup folder.
NOT_IN_NAME = re.compile(r'[^A-Za-z0-9._-]')


def backup_when(params):
    return (params.get('backup_options') or {}).get('when') or 'change'


def command(params, check_mode, backup=None):
    args = ['--check', '--json'] + connection_args(params) + [
        '--answer', 'yes' if params['reconnect'] else 'no'] + history_args(params.get('history'), False)
    if params['sheets']:
        args += ['--sheets', params['sheets']]
    if params.get('require_sheet'):
        args.append('--require-sheet')
    if params['settings']:
        args += ['--settings', SETTINGS_FILE]
    if check_mode:
        args.append('--diff')
    if backup:
        args += ['--backup', backup, '--backup-when', backup_when(params)]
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


def plan_backup(params):
    """Where this task's backup goes, decided before the program runs, which writes it
    there before it sends anything: dict(path, the file the program creates; fixed, the
    name the task gives (None: a default name); replace, whether the backup then takes
    that name over another file). Raises ValueError for a name that is no file name,
    OSError for a folder that cannot be made."""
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
    fixed = os.path.join(folder, name) if name else None
    if fixed and not options.get('force'):
        # The program creates it, or finds this very configuration there; another one
        # there fails the task before anything is sent.
        return dict(folder=folder, path=fixed, fixed=fixed, replace=False)
    # A name of this task's alone, which the program creates: a default name needs the
    # serial number the converter reports, and a forced one replaces the file only once
    # the converter has answered.
    pending = os.path.join(folder, '.konfidor-%s.pending' % binascii.hexlify(os.urandom(8)).decode())
    return dict(folder=folder, path=pending, fixed=fixed, replace=bool(fixed))


def backup_taken(report, when):
    """Whether the program got as far as the backup in its place: it writes it before
    the first document goes out, with `always` as soon as the expected converter's
    configuration came."""
    if not report:
        return False
    if when == 'always':
        return bool((report.get('device') or {}).get('type')) and report.get('code') not in (
            'wrong-device', 'file-not-written', 'protocol-error')
    return report.get('result') in SENT


def claim(pending, base):
    """Gives the backup at `pending` a name of its own: BASE.xm, or BASE.2.xm and on when
    another task took that in the same second. A file once there is never replaced."""
    for number in range(1, 1000):
        target = base + ('.xm' if number == 1 else '.%d.xm' % number)
        try:
            os.link(pending, target)
        except OSError as error:
            if error.errno == errno.EEXIST:
                continue
            raise
        os.unlink(pending)
        return target
    raise OSError(errno.EEXIST, 'every name is taken', base)


def kept_backup(plan, params, report, now):
    """The returns of the backup this task kept; None when it kept none (nothing was
    sent, no configuration came, or another converter's). A backup the same as the
    newest earlier one of the same converter is not kept twice: that one is returned.
    Raises OSError when the backup written cannot take its name (it stays at plan's path)."""
    path, fixed = plan['path'], plan['fixed']
    stamp = time.strftime(STAMP, now)
    moment = dict(date=stamp.partition('@')[0], time=stamp.partition('@')[2])
    if fixed and not plan['replace']:
        if not (backup_taken(report, backup_when(params)) and is_regular_file(fixed)):
            return None
        return dict(backup_path=fixed, **moment)
    if not is_regular_file(path):
        return None
    if plan['replace']:
        os.rename(path, fixed)
        return dict(backup_path=fixed, **moment)
    serial = (report or {}).get('device', {}).get('serial') or ''
    shortname = os.path.join(plan['folder'], 'konfidor_%s_%s_%s_config' % (
        NOT_IN_NAME.sub('_', params['address']), params['port'], NOT_IN_NAME.sub('_', serial) or '_'))
    earlier = [other for other in glob.glob(glob.escape(shortname) + '.*.xm') if is_regular_file(other)]
    if earlier:
        newest = max(earlier, key=lambda other: os.lstat(other).st_mtime)
        if same_content(newest, path):
            os.unlink(path)
            kept = newest[len(shortname) + 1:].split('.')[0]
            return dict(backup_path=newest, date=kept.partition('@')[0], time=kept.partition('@')[2],
                        filename=os.path.basename(newest), shortname=shortname)
    path = claim(path, '%s.%s' % (shortname, stamp))
    return dict(backup_path=path, filename=os.path.basename(path), shortname=shortname, **moment)


def task_changed(result, changes):
    """Whether the task changed the converter: the settings went out (the device may
    hold them, whether it confirmed or not), or in check mode would."""
    return result in SENT or (result == 'dry-run' and bool(changes))


def text_of(changes, side):
    return ''.join('%s=%s\n' % (c['setting'], '' if c[side] is None else c[side])
                   for c in changes)


# What the program's report shows in place of a secret value.
MASK = '(skryto)'


def hide_secret_values(module):
    """Adds the values of the settings that hold secrets to what the module never
    shows."""
    params = module.params
    operator_names = ' '.join([os.environ.get('KONFIDOR_SECRETS', '')] + params['secret_settings'])
    for setting, value in params['settings'].items():
        if (isinstance(setting, string_types) and isinstance(value, string_types) and value
                and is_secret(setting, operator_names)):
            module.no_log_values.add(value)


def hide_masked_values(module, report):
    """Adds the values given to settings that the program's report masks (a sheet marks
    them secret) to what the module never shows: in a change, or in a message about the
    setting ("Nastavení NODE.attribute: ... (skryto) ...")."""
    masked = set(change.get('setting') for change in report.get('changes', [])
                 if MASK in (change.get('before'), change.get('after')))
    for text in [report.get('message') or ''] + list(report.get('messages', [])):
        if MASK in text and text.startswith(u'Nastavení ') and ':' in text:
            masked.add(text[len(u'Nastavení '):text.index(':')])
    for setting in masked:
        value = module.params['settings'].get(setting)
        if isinstance(value, string_types) and value:
            module.no_log_values.add(value)


class ConfigModule(KonfidorModule):
    """Logs how it was invoked (in the controller's journal or syslog) as it ends, once
    the program's report has told which values the device's sheets mark secret; the
    values secret by their names are hidden from the start."""

    def _log_invocation(self):
        hide_secret_values(self)
        self._invocation_to_log = True

    def _log_invocation_now(self):
        if getattr(self, '_invocation_to_log', False):
            self._invocation_to_log = False
            super(ConfigModule, self)._log_invocation()

    def exit_json(self, **kwargs):
        self._log_invocation_now()
        super(ConfigModule, self).exit_json(**kwargs)

    def fail_json(self, msg, **kwargs):
        self._log_invocation_now()
        super(ConfigModule, self).fail_json(msg, **kwargs)


def configure(module):
    params = module.params
    # Again for a task with no_log, which logs no invocation.
    hide_secret_values(module)
    refusal = untyped_setting(params['settings'])
    if refusal:
        module.fail_json(msg=refusal, code='setting-refused', message=refusal)
    try:
        history_args(params['history'], False)
    except ValueError as error:
        module.fail_json(msg=str(error), code='invalid-arguments')
    # A backup is kept only of a run for real. The program writes it, of the expected
    # device's configuration as it first came, before it sends anything; a backup it
    # cannot write fails the run with nothing sent.
    now = time.localtime()
    plan = None
    if params['backup'] and not module.check_mode:
        try:
            plan = plan_backup(params)
        except (ValueError, OSError) as error:
            message = 'backup: %s' % error
            module.fail_json(msg='file-not-written: %s' % message, code='file-not-written',
                             message=message, changed=False)
    files = {SETTINGS_FILE: settings_text(params['settings'])} if params['settings'] else None
    rc, report, err = run_konfidor(
        module, command(params, module.check_mode, plan and plan['path']), files=files,
        secret_settings=params['secret_settings'])
    backup = {}
    if plan:
        try:
            backup = kept_backup(plan, params, report, now) or {}
        except OSError as error:
            # The backup is whole; only its name is not the one planned.
            module.warn('backup: kept as %s, it could not take its name: %s' % (plan['path'], error))
            backup = dict(backup_path=plan['path'])
    if report is None:
        module.fail_json(rc=rc, **dict(failure_of(rc, report, err), **backup))

    changes = report.get('changes', [])
    hide_masked_values(module, report)
    result = report.get('result', 'failed')
    facts = dict(result=result, changes=changes, device=report.get('device', {}),
                 sheet=report.get('sheet'), messages=report.get('messages', []),
                 code=report.get('code'), message=report.get('message'), rc=rc)
    facts.update(backup)
    changed = task_changed(result, changes)
    diff = dict(before=text_of(changes, 'before'), after=text_of(changes, 'after'))
    if rc != 0 or result not in SUCCEEDED:
        facts.update(failure_of(rc, report, err))
        module.fail_json(changed=changed, diff=diff, **facts)
    module.exit_json(changed=changed, diff=diff, **facts)


def main():
    argument_spec = connection_argument_spec()
    argument_spec.update(
        settings=dict(type='dict', default={}),
        # Names of settings, not their values.
        secret_settings=dict(type='list', elements='str', default=[], no_log=False),
        sheets=dict(type='path'),
        require_sheet=dict(type='bool', default=False),
        history=dict(type='raw'),
        reconnect=dict(type='bool', default=True),
        backup=dict(type='bool', default=False),
        backup_options=dict(type='dict', options=dict(
            dir_path=dict(type='path'), filename=dict(type='str'),
            when=dict(type='str', choices=['change', 'always'], default='change'),
            force=dict(type='bool', default=False))),
    )
    module = ConfigModule(argument_spec=argument_spec, supports_check_mode=True)
    try:
        configure(module)
    except Exception as error:  # a failure nobody foresaw still names its code
        module.fail_json(msg='error: %s' % error, code='error', exception=traceback.format_exc())


if __name__ == '__main__':
    main()
