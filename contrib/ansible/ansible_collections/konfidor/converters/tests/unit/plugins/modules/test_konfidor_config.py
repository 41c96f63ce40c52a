# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import os
import stat

from ansible_collections.konfidor.converters.plugins.modules import konfidor_config


def params(**given):
    values = dict(address='127.0.0.1', port=9999, timeout=None, reconnect=True, sheets=None,
                  type=None, serial=None, settings={}, backup_options=None)
    values.update(given)
    return values


def test_values_yaml_typed_are_refused_and_text_passes_as_written():
    for value, word in ((True, 'Boolean true'), (40, 'number 40'), (None, 'null'), (1.5, 'number 1.5')):
        refusal = konfidor_config.untyped_setting({'NET.ip': '10.0.0.1', 'COM1.timeout': value})
        assert 'COM1.timeout' in refusal and word in refusal, refusal
    assert konfidor_config.untyped_setting({'INFO.contact': 'yes', 'COM1.timeout': '050'}) is None
    args = konfidor_config.command(params(settings={'COM1.timeout': '050'}, serial='SC-1'), False)
    assert args[args.index('--set') + 1] == 'COM1.timeout=050'
    assert args[args.index('--expect-serial') + 1] == 'SC-1'
    assert '--diff' not in args and '--diff' in konfidor_config.command(params(), True)


def test_backups_are_private_and_never_twice_the_same(tmp_path):
    options = dict(dir_path=str(tmp_path), filename=None)
    first = konfidor_config.keep_backup(params(backup_options=options), b'<XML>a</XML>')
    again = konfidor_config.keep_backup(params(backup_options=options), b'<XML>a</XML>')
    assert again == first
    assert stat.S_IMODE(os.stat(first['backup_path']).st_mode) == 0o600
    assert first['backup_path'] == os.path.join(str(tmp_path), first['filename'])
    assert first['filename'].startswith('konfidor_127.0.0.1_config.%s@%s' % (first['date'], first['time']))
    assert first['shortname'] == os.path.join(str(tmp_path), 'konfidor_127.0.0.1_config')
    # Another configuration within the same second is kept beside the first.
    changed = konfidor_config.keep_backup(params(backup_options=options), b'<XML>b</XML>')
    assert changed['backup_path'] != first['backup_path']
    assert sorted(os.listdir(str(tmp_path))) == sorted([first['filename'], changed['filename']])
    with open(first['backup_path'], 'rb') as kept:
        assert kept.read() == b'<XML>a</XML>'
