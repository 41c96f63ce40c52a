# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.
#
# How the collection's modules run the konfidor program: on the controller, in a
# private temporary folder of its own, the password in its environment (never on its
# command line), and its report the last line of its standard output.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import json
import os
import re
import shutil
import stat
import tempfile

from ansible.module_utils.basic import AnsibleModule, env_fallback
from ansible.module_utils.six import string_types

# Why a task failed: the program's own codes (its report's "code"), and those of what
# fails before the program can report. docs/fleet.md lists both tables, and the
# collection's unit tests hold these to them.
PROGRAM_CODES = (
    'wrong-password', 'unreachable', 'timeout', 'connection-lost', 'protocol-error',
    'wrong-device', 'device-busy', 'no-sheet', 'setting-refused', 'not-confirmed',
    'partially-applied', 'not-applied', 'file-unusable', 'file-not-written', 'error')
COLLECTION_CODES = (
    # The task's options: Ansible's own checks of them, no address, no password.
    'invalid-arguments',
    # The program cannot be started: missing, not executable.
    'program-unusable',
    # The program refused its command line (status 3, no report); its words are the message.
    'command-refused',
    # The program ended without a report otherwise (it crashed, or was killed).
    'no-report',
)
CODES = PROGRAM_CODES + COLLECTION_CODES
# The program's status for a command line it cannot use.
USAGE_STATUS = 3
# Line ends, tabs and the other control characters: an attribute of the configuration
# does not bring them back as they were sent.
CONTROL = re.compile(u'[\x00-\x1f\x7f]')


class KonfidorModule(AnsibleModule):
    """A module whose every failure carries a code (CODES) and a message: one that the
    module does not name is Ansible's own check of the task's options while they are
    read, and otherwise an error nobody foresaw."""

    def __init__(self, *args, **kwargs):
        self._options_read = False
        super(KonfidorModule, self).__init__(*args, **kwargs)
        self._options_read = True

    def fail_json(self, msg, **kwargs):
        if not kwargs.get('code'):
            kwargs['code'] = 'error' if self._options_read else 'invalid-arguments'
        if not kwargs.get('message'):
            kwargs['message'] = msg
        super(KonfidorModule, self).fail_json(msg=msg, **kwargs)


def connection_argument_spec():
    """The options every module takes to reach a converter and to know it; the action
    plugin fills address, port, password and serial from ansible_host (or the inventory
    name), ansible_port, ansible_password and converter_serial."""
    return dict(
        address=dict(type='str'),
        password=dict(type='str', no_log=True, fallback=(env_fallback, ['KONFIDOR_PASSWORD'])),
        port=dict(type='int', default=9999),
        timeout=dict(type='float'),
        type=dict(type='str'),
        serial=dict(type='str'),
        konfidor=dict(type='path', default='konfidor'),
    )


def connection_args(params):
    """The program's options for the converter the task addresses, and the identity it
    must report before anything can be sent to it."""
    args = ['--address', params['address'], '--port', str(params['port'])]
    if params['timeout'] is not None:
        args += ['--timeout', str(params['timeout'])]
    if params['type'] is not None:
        args += ['--expect-type', params['type']]
    if params['serial'] is not None:
        args += ['--expect-serial', params['serial']]
    return args


def history_args(value, off_by_default):
    """--history for the module's `history`: a folder (relative to the playbook's), off
    (false or "off"), or None for the module's default: the program's own place
    (~/.local/share/konfidor/history), or off."""
    if value is None:
        value = False if off_by_default else True
    if value is False or (isinstance(value, string_types) and value == 'off'):
        return ['--history', 'off']
    if value is True:
        return []
    if not isinstance(value, string_types) or not value:
        raise ValueError('history: %r is neither a folder nor off' % (value,))
    return ['--history', os.path.abspath(os.path.expanduser(value))]


# The options naming a place the program writes, and whether it is a folder there. The
# program refuses its command line for what stands in the way (a folder or a link at a
# file's name, a file at a folder's), which would fail the task as command-refused; the
# task's promise for such a place is file-not-written, and so it is checked here first.
WRITTEN_PLACES = {'--history': True, '--backup': False}


def place_refusal(path, folder):
    """Why the program would refuse `path` as the file (or the folder) it writes there,
    by its own rule: None when it can serve, or when nothing is there yet."""
    try:
        mode = os.lstat(path).st_mode
    except OSError:
        return None
    if folder:
        # A link to a folder is followed, as the program follows it.
        return None if os.path.isdir(path) else '%s is no folder' % path
    if stat.S_ISLNK(mode):
        return '%s is a symbolic link' % path
    return None if stat.S_ISREG(mode) else '%s is not a regular file' % path


def refuse_unwritable_places(module, args):
    """Fails the task with file-not-written, nothing run, when a place `args` name for the
    program to write cannot take what it writes."""
    for option, value in zip(args, args[1:]):
        if option not in WRITTEN_PLACES or (option == '--history' and value == 'off'):
            continue
        reason = place_refusal(value, WRITTEN_PLACES[option])
        if reason:
            message = '%s: %s' % (option.lstrip('-'), reason)
            module.fail_json(msg='file-not-written: %s' % message, code='file-not-written',
                             message=message, changed=False)


def run_konfidor(module, args, files=None, secret_settings=None):
    """Runs the program with `args` after its path in a private folder, where `files`
    (name to text) are written first, readable by the owner only: what must not stand
    on a command line goes there. `secret_settings`: settings (NODE.attribute) its report
    masks beyond its own rule, added to the controller's KONFIDOR_SECRETS. Returns rc,
    the report (a dict; None when the program printed none) and stderr."""
    if not module.params['address']:
        module.fail_json(msg='no address: give address, ansible_host or an inventory name',
                         code='invalid-arguments')
    rc, out, err = run_program(module, args, files, secret_settings)
    lines = out.strip().splitlines()
    try:
        report = json.loads(lines[-1])
    except (IndexError, ValueError):
        report = None
    if not isinstance(report, dict):
        report = None
    return rc, report, err


def run_program(module, args, files=None, secret_settings=None):
    """Runs the program as run_konfidor does, for a task of its own; returns rc, its
    standard output and its standard error."""
    if module.params['password'] is None:
        module.fail_json(msg='no password: give password, ansible_password or KONFIDOR_PASSWORD',
                         code='invalid-arguments')
    refuse_unwritable_places(module, args)
    environment = {'QT_QPA_PLATFORM': 'offscreen', 'KONFIDOR_PASSWORD': module.params['password']}
    if secret_settings:
        environment['KONFIDOR_SECRETS'] = ' '.join(
            [os.environ.get('KONFIDOR_SECRETS', '')] + list(secret_settings)).strip()
    program = module.params['konfidor']
    workdir = tempfile.mkdtemp(prefix='konfidor-')
    try:
        for name, text in (files or {}).items():
            handle = os.open(os.path.join(workdir, name), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
            with os.fdopen(handle, 'wb') as out:
                out.write(text.encode('utf-8'))
        try:
            rc, out, err = module.run_command(
                [program] + args, cwd=workdir, environ_update=environment, handle_exceptions=False)
        except (OSError, IOError) as error:
            message = 'konfidor: %s cannot be run: %s' % (program, error)
            module.fail_json(msg='program-unusable: %s' % message, code='program-unusable',
                             message=message)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    return rc, out, err


def failure_of(rc, report, err):
    """The task's result keys for a run that failed: a code (CODES) and the message,
    and a msg that names both."""
    if report is None:
        said = err.strip()
        if rc == USAGE_STATUS and said:
            code, message = 'command-refused', said
        else:
            code = 'no-report'
            message = 'konfidor gave no report (exit %d)%s' % (rc, ': ' + said if said else '')
    else:
        code = report.get('code') or 'error'
        message = report.get('message') or ' '.join(report.get('messages', [])) or err.strip()
    return dict(code=code, message=message, msg='%s: %s' % (code, message))


def untyped_setting(settings):
    """Why a setting cannot be sent as written; None when every one can."""
    for name, value in settings.items():
        if (not isinstance(name, string_types) or not name or '=' in name or name != name.strip()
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
