# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import os
import re
import stat
import time

import pytest

from ansible_collections.konfidor.converters.plugins.module_utils import konfidor
from ansible_collections.konfidor.converters.plugins.modules import konfidor_config


def params(**given):
    values = dict(address='127.0.0.1', port=9999, timeout=None, reconnect=True, sheets=None,
                  type=None, serial=None, settings={}, backup_options=None, history=None,
                  require_sheet=False)
    values.update(given)
    return values


def test_values_yaml_typed_are_refused_and_text_passes_as_written():
    for value, word in ((True, 'Boolean true'), (40, 'number 40'), (None, 'null'), (1.5, 'number 1.5'),
                        ('a\nb', 'line end'), (' x', 'space')):
        refusal = konfidor_config.untyped_setting({'NET.ip': '10.0.0.1', 'COM1.timeout': value})
        assert 'COM1.timeout' in refusal and word in refusal, refusal
    # A name with "=" would give another setting the rest as its value.
    assert 'INFO.contact=x' in konfidor_config.untyped_setting({'INFO.contact=x': 'y'})
    assert konfidor_config.untyped_setting({'INFO.contact': 'yes', 'COM1.timeout': '050'}) is None
    settings = {'COM1.timeout': '050', 'SNMP.community': 'Comm-Secret-77'}
    args = konfidor_config.command(params(settings=settings, serial='SC-1'), False)
    # The values go in a file of the private folder, never on the command line.
    assert args[args.index('--settings') + 1] == konfidor_config.SETTINGS_FILE
    assert not any('Comm-Secret-77' in arg or '050' in arg for arg in args)
    assert konfidor_config.settings_text(settings) == 'COM1.timeout=050\nSNMP.community=Comm-Secret-77\n'
    assert args[args.index('--expect-serial') + 1] == 'SC-1'
    assert '--diff' not in args and '--diff' in konfidor_config.command(params(), True)
    assert konfidor_config.untyped_setting({'': 'x'})
    # The history: the program's place, none, or a folder as an absolute path.
    assert '--history' not in args
    for off in (False, 'off'):
        assert konfidor.history_args(off, False) == ['--history', 'off']
    assert konfidor.history_args(None, True) == ['--history', 'off']
    assert konfidor.history_args('hist', False) == ['--history', os.path.abspath('hist')]
    with pytest.raises(ValueError):
        konfidor.history_args(['a'], False)


def documented_codes():
    """The failure codes of docs/fleet.md: the program's table and the collection's."""
    source_root = os.path.dirname(os.path.dirname(os.path.dirname(secret_names_table())))
    with open(os.path.join(source_root, 'docs', 'fleet.md')) as guide:
        text = guide.read()
    codes = []
    for table in ('failure-codes', 'collection-codes'):
        block = text.split('<!-- %s begin -->' % table)[1].split('<!-- %s end -->' % table)[0]
        codes += re.findall(r'^\| `([a-z-]+)` \|', block, re.M)
    return codes


def test_every_failure_has_a_documented_code():
    assert list(konfidor.CODES) == documented_codes()
    # What fails before the program reports has a code of its own.
    assert konfidor.failure_of(3, None, 'konfidor: --sheets: /x is no folder\n')['code'] == 'command-refused'
    crashed = konfidor.failure_of(-11, None, '')
    assert crashed['code'] == 'no-report' and crashed['msg'].startswith('no-report: ')
    assert konfidor.failure_of(2, {'messages': ['Chyba']}, '')['code'] == 'error'


def test_a_place_the_program_would_refuse_fails_as_not_written(tmp_path):
    class Failed(Exception):
        pass

    class Module(object):
        def fail_json(self, **result):
            raise Failed(result)

    (tmp_path / 'file').write_bytes(b'')
    (tmp_path / 'folder').mkdir()
    (tmp_path / 'link').symlink_to(tmp_path / 'file')
    os.mkfifo(str(tmp_path / 'fifo'))
    usable = {True: ('folder', 'missing'), False: ('file', 'missing')}
    for option, folder in konfidor.WRITTEN_PLACES.items():
        for name in ('file', 'folder', 'link', 'fifo', 'missing'):
            args = ['--check', option, str(tmp_path / name), '--json']
            if name in usable[folder]:
                konfidor.refuse_unwritable_places(Module(), args)
                continue
            with pytest.raises(Failed) as failed:
                konfidor.refuse_unwritable_places(Module(), args)
            result = failed.value.args[0]
            assert (result['code'], result['changed']) == ('file-not-written', False), (option, name)
            assert result['message'].startswith('%s: %s' % (option[2:], tmp_path / name))
    konfidor.refuse_unwritable_places(Module(), ['--history', 'off'])


def secret_names_table():
    """tests/data/secret-names.txt of the program's sources, which hold this collection."""
    folder = os.path.dirname(os.path.abspath(__file__))
    while os.path.dirname(folder) != folder:
        table = os.path.join(folder, 'tests', 'data', 'secret-names.txt')
        if os.path.isfile(table):
            return table
        folder = os.path.dirname(folder)
    raise AssertionError('tests/data/secret-names.txt not found above %s' % __file__)


def test_settings_hold_secrets_by_the_programs_rule():
    operator_names, checked = '', 0
    with open(secret_names_table()) as table:
        for line in table:
            kind, _, rest = line.strip().partition(' ')
            if not kind or kind.startswith('#'):
                continue
            if kind == 'operator':
                operator_names += ' ' + rest
                continue
            assert kind in ('secret', 'plain'), line
            assert konfidor_config.is_secret(rest, operator_names) == (kind == 'secret'), line
            checked += 1
    assert checked > 50


def test_values_the_module_never_shows():
    class Module(object):
        no_log_values = set()
        params = dict(settings={'SNMP.rwcommunity': 'c-1', 'SNMP.rwname': 'c-2', 'INFO.name': 'Kotelna',
                                'INFO.contact': 'c-3', 'ADMIN.pin': True},
                      secret_settings=['INFO.contact'])

    # By the rule of names and the task's own list, before the program runs.
    konfidor_config.hide_secret_values(Module)
    assert Module.no_log_values == {'c-1', 'c-3'}
    # And what the program's report masks (a sheet's mark), once it ran: in a change, or
    # in the message that refused the setting.
    konfidor_config.hide_masked_values(Module, {'changes': [
        {'setting': 'SNMP.rwname', 'before': '(skryto)', 'after': '(skryto)'},
        {'setting': 'INFO.name', 'before': 'Sklad', 'after': 'Kotelna'}]})
    assert Module.no_log_values == {'c-1', 'c-2', 'c-3'}
    Module.params['settings']['SNMP.rwname'] = 'c-4'
    konfidor_config.hide_masked_values(Module, {'changes': [], 'message': (
        u'Nastavení SNMP.rwname: prvek eName nepřijal hodnotu "(skryto)". Nic nebylo odesláno.')})
    assert 'c-4' in Module.no_log_values and 'Kotelna' not in Module.no_log_values


def test_a_task_that_sent_the_settings_changed_the_converter():
    for result in ('applied', 'partially-applied', 'not-confirmed', 'not-applied'):
        assert konfidor_config.task_changed(result, [{'setting': 'INFO.name'}])
    assert konfidor_config.task_changed('dry-run', [{'setting': 'INFO.name'}])
    for result in ('unchanged', 'failed', 'dry-run'):
        assert not konfidor_config.task_changed(result, [])


def test_backups_are_one_file_per_converter_and_moment(tmp_path):
    folder = tmp_path / 'backup'
    options = dict(dir_path=str(folder), filename=None, when='change', force=False)
    now = time.localtime()
    sent = dict(result='applied', device=dict(serial='D485-1'))

    def kept(data, report=sent, **given):
        """A backup as the program writes it where the plan says (None: it wrote none)."""
        task = params(backup_options=options, **given)
        plan = konfidor_config.plan_backup(task)
        if data is not None:
            with open(plan['path'], 'wb') as out:
                out.write(data)
        return konfidor_config.kept_backup(plan, task, report, now)

    # A task that read nothing names no backup, whatever other tasks keep there.
    first = kept(b'<XML>a</XML>')
    assert kept(None, dict(code='unreachable', device=dict(serial=None))) is None
    assert stat.S_IMODE(os.stat(str(folder)).st_mode) == 0o700
    assert first['filename'] == 'konfidor_127.0.0.1_9999_D485-1_config.%s@%s.xm' % (first['date'], first['time'])
    assert first['backup_path'] == str(folder / first['filename'])
    # The same again is not kept twice; converters sharing an address on other ports, or
    # another configuration in the same second, each keep their own.
    assert kept(b'<XML>a</XML>') == first
    other_port = kept(b'<XML>a</XML>', port=10001)
    changed = kept(b'<XML>b</XML>')
    assert len(set([first['backup_path'], other_port['backup_path'], changed['backup_path']])) == 3
    assert changed['backup_path'].endswith('.2.xm')
    with open(first['backup_path'], 'rb') as backup:
        assert backup.read() == b'<XML>a</XML>'
    assert sorted(os.listdir(str(folder))) == sorted(
        os.path.basename(b['backup_path']) for b in (first, other_port, changed))
    # A name the task gives is returned only for a run that got as far as its backup.
    options.update(filename='fixed.xm')
    (folder / 'fixed.xm').write_bytes(b'<XML>earlier</XML>')
    assert kept(None, dict(code='wrong-device', device=dict(serial='X'))) is None
    assert kept(None)['backup_path'] == str(folder / 'fixed.xm')
    # Forced, it takes the name over the earlier file once the program wrote it.
    options.update(force=True)
    assert kept(b'<XML>c</XML>')['backup_path'] == str(folder / 'fixed.xm')
    assert (folder / 'fixed.xm').read_bytes() == b'<XML>c</XML>'
    with pytest.raises(ValueError):
        konfidor_config.plan_backup(params(backup_options=dict(dir_path=str(folder), filename='../x.xm')))
