# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import json

from ansible_collections.konfidor.converters.plugins.modules import konfidor_batch


def test_the_targets_file_names_each_converter_and_its_own_settings_file():
    targets = [dict(address='10.0.0.1', port=None, serial='S-1', type=None, settings=None),
               dict(address='10.0.0.2', port=10001, serial=None, type='DEMO-485',
                    settings={'INFO.location': 'Kotelna'})]
    files, refusal = konfidor_batch.batch_files(
        dict(targets=targets, port=9999, settings={'COM1.baud': '9600'}))
    assert refusal is None
    lines = [json.loads(line) for line in files['targets.jsonl'].splitlines()]
    assert lines == [{'address': '10.0.0.1', 'port': 9999, 'serial': 'S-1'},
                     {'address': '10.0.0.2', 'port': 10001, 'type': 'DEMO-485', 'settings': 'settings-1.txt'}]
    assert files['settings-1.txt'] == 'INFO.location=Kotelna\n'
    assert files['settings.txt'] == 'COM1.baud=9600\n'
    # A value YAML typed is refused with the converter named, before anything runs.
    targets[1]['settings'] = {'INFO.contact': True}
    files, refusal = konfidor_batch.batch_files(dict(targets=targets, port=9999, settings={}))
    assert files is None and refusal.startswith('10.0.0.2: settings: INFO.contact is the Boolean true')
