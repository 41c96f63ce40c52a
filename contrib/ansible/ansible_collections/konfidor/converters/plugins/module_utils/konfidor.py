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
import shutil
import tempfile

from ansible.module_utils.basic import env_fallback


def connection_argument_spec():
    """The options every module takes to reach a converter; the action plugin fills
    address, port and password from ansible_host, ansible_port and ansible_password."""
    return dict(
        address=dict(type='str', required=True),
        password=dict(type='str', no_log=True, fallback=(env_fallback, ['KONFIDOR_PASSWORD'])),
        port=dict(type='int', default=9999),
        timeout=dict(type='float'),
        konfidor=dict(type='path', default='konfidor'),
    )


def connection_args(params):
    """The program's options for the converter the task addresses."""
    args = ['--address', params['address'], '--port', str(params['port'])]
    if params['timeout'] is not None:
        args += ['--timeout', str(params['timeout'])]
    return args


def run_konfidor(module, args, files=None, secret_settings=None):
    """Runs the program with `args` after its path in a private folder, where `files`
    (name to text) are written first, readable by the owner only: what must not stand
    on a command line goes there. `secret_settings`: settings (NODE.attribute) its report
    masks beyond its own rule, added to the controller's KONFIDOR_SECRETS. Returns rc,
    the report (a dict; None when the program printed none) and stderr."""
    if module.params['password'] is None:
        module.fail_json(msg='no password: give password, ansible_password or KONFIDOR_PASSWORD')
    environment = {'QT_QPA_PLATFORM': 'offscreen', 'KONFIDOR_PASSWORD': module.params['password']}
    if secret_settings:
        environment['KONFIDOR_SECRETS'] = ' '.join(
            [os.environ.get('KONFIDOR_SECRETS', '')] + list(secret_settings)).strip()
    workdir = tempfile.mkdtemp(prefix='konfidor-')
    try:
        for name, text in (files or {}).items():
            handle = os.open(os.path.join(workdir, name), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
            with os.fdopen(handle, 'wb') as out:
                out.write(text.encode('utf-8'))
        rc, out, err = module.run_command(
            [module.params['konfidor']] + args, cwd=workdir, environ_update=environment)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    lines = out.strip().splitlines()
    try:
        report = json.loads(lines[-1])
    except (IndexError, ValueError):
        report = None
    return rc, report, err


def failure_of(rc, report, err):
    """The task's result keys for a run that failed: the program's code and message,
    and a msg that names both; code None when the program gave no report."""
    if report is None:
        return dict(code=None, message=None,
                    msg='konfidor gave no report (exit %d): %s' % (rc, err.strip()))
    code = report.get('code') or 'error'
    message = report.get('message') or ' '.join(report.get('messages', [])) or err.strip()
    return dict(code=code, message=message, msg='%s: %s' % (code, message))
