# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import os
import stat
import time

import pytest

from ansible_collections.konfidor.converters.plugins.modules import konfidor_config


def params(**given):
    values = dict(address='127.0.0.1', port=9999, timeout=None, reconnect=True, sheets=None,
                  type=None, serial=None, settings={}, backup_options=None)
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
    # And what the program's report masks (a sheet's mark), once it ran.
    konfidor_config.hide_masked_values(Module, [
        {'setting': 'SNMP.rwname', 'before': '(skryto)', 'after': '(skryto)'},
        {'setting': 'INFO.name', 'before': 'Sklad', 'after': 'Kotelna'}])
    assert Module.no_log_values == {'c-1', 'c-2', 'c-3'}


def test_a_task_that_sent_the_settings_changed_the_converter():
    for result in ('applied', 'partially-applied', 'not-confirmed'):
        assert konfidor_config.task_changed(result, [{'setting': 'INFO.name'}])
    assert konfidor_config.task_changed('dry-run', [{'setting': 'INFO.name'}])
    for result in ('unchanged', 'failed', 'dry-run'):
        assert not konfidor_config.task_changed(result, [])


def test_backups_are_kept_once_and_only_when_written(tmp_path):
    options = dict(dir_path=str(tmp_path / 'backup'), filename=None)
    now = time.localtime()

    def written(data):
        """A backup as the program writes it where the plan says."""
        plan = konfidor_config.plan_backup(params(backup_options=options), now)
        with open(plan['path'], 'wb') as out:
            out.write(data)
        return konfidor_config.kept_backup(plan, now)

    folder = tmp_path / 'backup'
    plan = konfidor_config.plan_backup(params(backup_options=options), now)
    assert stat.S_IMODE(os.stat(str(folder)).st_mode) == 0o700
    # Nothing written (no configuration, another device): no backup to name.
    assert konfidor_config.kept_backup(plan, now) is None
    # Something planted that is no backup is passed over.
    os.symlink('/nonexistent', plan['shortname'] + '.2000-01-01@00:00:00.xm')
    first = written(b'<XML>a</XML>')
    assert first['backup_path'] == os.path.join(str(folder), first['filename'])
    assert first['filename'].startswith('konfidor_127.0.0.1_config.%s@%s' % (first['date'], first['time']))
    assert first['shortname'] == os.path.join(str(folder), 'konfidor_127.0.0.1_config')
    # The same again is not kept twice; another configuration within the second is kept beside.
    assert written(b'<XML>a</XML>') == first
    changed = written(b'<XML>b</XML>')
    assert changed['backup_path'] != first['backup_path']
    assert len([name for name in os.listdir(str(folder)) if not os.path.islink(str(folder / name))]) == 2
    with open(first['backup_path'], 'rb') as kept:
        assert kept.read() == b'<XML>a</XML>'
    with pytest.raises(ValueError):
        konfidor_config.plan_backup(params(backup_options=dict(dir_path=str(folder), filename='../x.xm')), now)
