#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.
#
# Gives settings to a list of network converters in one task, through the konfidor
# program's batch mode.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r'''
---
module: konfidor_batch
short_description: Give settings to many network converters in one task
version_added: 1.0.0
author: Konfidor developers (@konfidor)
description:
  - Runs C(konfidor --check --targets) once on the controller for every converter of
    C(targets), C(parallel) at a time. Each converter gets every check of a
    C(konfidor_config) task (its identity before anything is sent, the lock against other
    runs on it, the settings read back after the new login), for a fraction of the
    processor time of one task a converter.
  - Fits a site's converters handed over as one list (C(run_once) on the controller);
    C(konfidor_config) fits a play that does more with each converter, or Ansible's diff
    mode per host.
  - The task fails when any converter failed; C(converters) tells how each one ended.
options:
  targets:
    description: The converters.
    type: list
    elements: dict
    required: true
    suboptions:
      address:
        description: The converter's address (an IPv4 address or a host name).
        type: str
        required: true
      port:
        description: Its configuration port; by default C(port).
        type: int
      serial:
        description: The serial number it must report; another converter is sent nothing (C(wrong-device)).
        type: str
      type:
        description: The device type it must report; by default C(type).
        type: str
      settings:
        description: Its own settings, C(NODE.attribute) to value, which win over C(settings).
        type: dict
  settings:
    description:
      - C(NODE.attribute) to value, for every converter. Every value must be text, as the
        device receives it (quote C("9600"), C("yes")).
      - The values stand in no output of the task (C(no_log)); the program's reports show
        the changes of settings that hold secrets as C((skryto)).
    type: dict
    default: {}
  password:
    description: The converters' password; by default the environment variable C(KONFIDOR_PASSWORD) of the controller.
    type: str
  port:
    description: The configuration port of a converter that names none.
    type: int
    default: 9999
  timeout:
    description: Seconds each converter has to accept the connection, and then to send its configuration.
    type: float
  type:
    description: The device type every converter must report; any when not given.
    type: str
  sheets:
    description: The directory the sheet files are looked for in; by default the program's own places.
    type: path
  require_sheet:
    description: Fail a converter no sheet matches rather than give its settings unchecked.
    type: bool
    default: false
  history:
    description: Where the program keeps the configurations received and sent, as C(konfidor_config) takes it.
    type: raw
  reconnect:
    description: Log in again after the reset, and read the settings back.
    type: bool
    default: true
  parallel:
    description: How many converters at a time (1 to 64).
    type: int
    default: 8
  konfidor:
    description: The program to run.
    type: path
    default: konfidor
extends_documentation_fragment:
  - ansible.builtin.action_common_attributes
attributes:
  check_mode:
    support: full
    details: The program reports what it would change (C(dry-run)) and sends nothing.
  diff_mode:
    support: none
  platform:
    platforms: posix
notes:
  - The password reaches the program through its environment, the settings through private
    files of a private temporary folder; neither stands on a command line.
'''

EXAMPLES = r'''
- name: The site's converters, in one task
  konfidor.converters.konfidor_batch:
    targets:
      - {address: 10.20.0.11, serial: D485-000731}
      - {address: 10.20.0.12, settings: {INFO.location: "Kotelna"}}
    settings:
      COM1.baud: "9600"
  delegate_to: localhost
  run_once: true
  register: site
'''

RETURN = r'''
converters:
  description: Each converter's report as the program gives it (C(result), C(changes), C(device), C(code), C(message), ...), with C(target).
  type: list
  elements: dict
  returned: when the program ran
summary:
  description: How many converters ended how (C(results), C(codes), C(failed), C(not-run), C(targets)).
  type: dict
  returned: when the program ran
code:
  description: Why the task failed; the first failed converter's code, or the collection's own.
  type: str
  returned: on failure
'''

import json
import traceback

from ansible.module_utils.basic import env_fallback
from ansible_collections.konfidor.converters.plugins.module_utils.konfidor import (
    KonfidorModule, USAGE_STATUS, history_args, run_program, settings_text, untyped_setting)

TARGETS_FILE = 'targets.jsonl'
SETTINGS_FILE = 'settings.txt'
# A converter's results after which its settings went out.
SENT = ('applied', 'partially-applied', 'not-confirmed', 'not-applied')


def batch_files(params):
    """The files of the run: the targets (a JSON object a line) and every settings file,
    name to text; or a refusal."""
    files = {}
    lines = []
    for index, target in enumerate(params['targets']):
        line = dict(address=target['address'], port=target['port'] or params['port'])
        for key in ('serial', 'type'):
            if target[key]:
                line[key] = target[key]
        if target['settings']:
            refusal = untyped_setting(target['settings'])
            if refusal:
                return None, '%s: %s' % (target['address'], refusal)
            name = 'settings-%d.txt' % index
            files[name] = settings_text(target['settings'])
            line['settings'] = name
        lines.append(json.dumps(line, sort_keys=True))
    files[TARGETS_FILE] = ''.join(line + '\n' for line in lines)
    if params['settings']:
        refusal = untyped_setting(params['settings'])
        if refusal:
            return None, refusal
        files[SETTINGS_FILE] = settings_text(params['settings'])
    return files, None


def command(params, check_mode):
    args = ['--check', '--targets', TARGETS_FILE, '--json', '--parallel', str(params['parallel']),
            '--port', str(params['port']), '--answer', 'yes' if params['reconnect'] else 'no']
    args += history_args(params['history'], False)
    if params['sheets']:
        args += ['--sheets', params['sheets']]
    if params['timeout'] is not None:
        args += ['--timeout', str(params['timeout'])]
    if params['type']:
        args += ['--expect-type', params['type']]
    if params['require_sheet']:
        args.append('--require-sheet')
    if params['settings']:
        args += ['--settings', SETTINGS_FILE]
    if check_mode:
        args.append('--diff')
    return args


def outcome(out):
    """The converters' reports and the summary the program printed."""
    converters, summary = [], None
    for line in out.splitlines():
        try:
            report = json.loads(line)
        except ValueError:
            continue
        if isinstance(report, dict) and 'summary' in report:
            summary = report['summary']
        elif isinstance(report, dict):
            converters.append(report)
    return converters, summary


def main():
    target = dict(address=dict(type='str', required=True), port=dict(type='int'),
                  serial=dict(type='str'), type=dict(type='str'),
                  settings=dict(type='dict', no_log=True))
    module = KonfidorModule(argument_spec=dict(
        targets=dict(type='list', elements='dict', required=True, options=target),
        settings=dict(type='dict', default={}, no_log=True),
        password=dict(type='str', no_log=True, fallback=(env_fallback, ['KONFIDOR_PASSWORD'])),
        port=dict(type='int', default=9999),
        timeout=dict(type='float'),
        type=dict(type='str'),
        sheets=dict(type='path'),
        require_sheet=dict(type='bool', default=False),
        history=dict(type='raw'),
        reconnect=dict(type='bool', default=True),
        parallel=dict(type='int', default=8),
        konfidor=dict(type='path', default='konfidor'),
    ), supports_check_mode=True)
    try:
        run(module)
    except Exception as error:  # a failure nobody foresaw still names its code
        module.fail_json(msg='error: %s' % error, code='error', exception=traceback.format_exc())


def run(module):
    try:
        history_args(module.params['history'], False)
        files, refusal = batch_files(module.params)
    except ValueError as error:
        module.fail_json(msg=str(error), code='invalid-arguments')
    if refusal:
        module.fail_json(msg=refusal, code='setting-refused', message=refusal)
    rc, out, err = run_program(module, command(module.params, module.check_mode), files=files)
    converters, summary = outcome(out)
    if summary is None:
        said = err.strip()
        code = 'command-refused' if rc == USAGE_STATUS and said else 'no-report'
        message = said or 'konfidor gave no report (exit %d)' % rc
        module.fail_json(msg='%s: %s' % (code, message), code=code, message=message, rc=rc)
    changed = any(report.get('result') in SENT or (report.get('result') == 'dry-run' and report.get('changes'))
                  for report in converters)
    facts = dict(converters=converters, summary=summary, rc=rc, changed=changed)
    failed = [report for report in converters if report.get('exit')]
    if rc != 0 or failed:
        first = failed[0] if failed else {}
        code = first.get('code') or 'error'
        message = '%d of %d converters failed; the first, %s: %s' % (
            summary.get('failed', len(failed)), summary.get('targets', len(converters)),
            (first.get('device') or {}).get('address'), first.get('message'))
        module.fail_json(msg='%s: %s' % (code, message), code=code, message=message, **facts)
    module.exit_json(**facts)


if __name__ == '__main__':
    main()
