# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.
#
# An Ansible inventory of the converters a scan finds on configured address ranges.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r'''
---
name: scan
short_description: Converters found by scanning address ranges
version_added: 0.1.0
author: Konfidor developers (@konfidor)
description:
  - Runs C(konfidor --scan RANGE --json) on each configured range and makes a host
    of every converter that answers with its password prompt.
  - With a password (the C(password) option, or C(KONFIDOR_PASSWORD) in the
    environment) the scan logs in and reads each converter's type, version, serial
    number and name, and the inventory groups them by type (C(DEMO_485)) and by
    type and version (C(DEMO_485_1_0)); it changes nothing on any device.
  - A converter whose scan ended with an error (a wrong password, no answer to the
    login, no configuration) is a host all the same, in the group C(failed_group),
    with the error in C(converter_error).
  - The password reaches the program through its environment, never on its
    command line.
  - Names are not resolved, ranges are IPv4 addresses only.
  - Each host gets C(ansible_host) and C(ansible_port) (the converter's address and
    port, which the collection's modules take as their defaults), C(converter_address),
    C(converter_port), C(converter_type), C(converter_version), C(converter_serial),
    C(converter_name), and C(ansible_connection) C(local), since the collection's
    modules run on the controller.
  - With C(cache) the scan's results are kept, and a converter that is down at run
    time stays in the inventory, so that its tasks fail in the recap rather than the
    converter vanish from it.
requirements:
  - the C(konfidor) program (with Qt 6) on the controller
notes:
  - Ansible takes a failure of an inventory plugin for a warning and goes on with an
    empty inventory, unless C(any_unparsed_is_failed) is set in the C([inventory])
    section of C(ansible.cfg) (or C(ANSIBLE_INVENTORY_ANY_UNPARSED_IS_FAILED=true)).
    Set it, so that a scan that cannot run fails the command.
extends_documentation_fragment:
  - ansible.builtin.constructed
  - ansible.builtin.inventory_cache
options:
  plugin:
    description: The name of this plugin; the inventory file must name it.
    required: true
    choices: ['konfidor.converters.scan']
    type: str
  ranges:
    description: What to scan, each as C(konfidor --scan) takes it (CIDR, a span, a list).
    type: list
    elements: str
    required: true
  port:
    description: The converters' configuration port.
    type: int
    default: 9999
  timeout:
    description: Seconds each address has to connect and to answer.
    type: float
    default: 2
  password:
    description: The converters' password; without it the scan only finds them.
    type: str
    env:
      - name: KONFIDOR_PASSWORD
  hostnames:
    description:
      - What names the hosts, in order of preference; the first a converter has, and
        that no other converter of the inventory took, names it. The address is
        unique and always the last resort.
      - C(name) and C(serial) need the password.
    type: list
    elements: str
    choices: ['address', 'name', 'serial']
    default: ['address']
  failed_group:
    description: The group of the converters whose scan ended with an error.
    type: str
    default: konfidor_failed
  konfidor:
    description: The program to run.
    type: path
    default: konfidor
'''

EXAMPLES = r'''
# converters.konfidor_scan.yml
plugin: konfidor.converters.scan
ranges:
  - 10.20.0.0/24
  - 10.20.1.10-10.20.1.60
hostnames: [name, address]
cache: true
cache_plugin: ansible.builtin.jsonfile
cache_connection: ~/.cache/konfidor-inventory
cache_timeout: 86400
keyed_groups:
  - key: converter_version
    prefix: firmware
compose:
  site: converter_name.split(' ')[0]
'''

import json
import os
import re
import subprocess

from ansible.errors import AnsibleParserError
from ansible.plugins.inventory import BaseInventoryPlugin, Cacheable, Constructable

# What a host's variables are called, after the scan's keys.
IDENTITY = ('type', 'version', 'serial', 'name')


def group_name(*parts):
    return re.sub(r'[^A-Za-z0-9_]', '_', '_'.join(parts))


class InventoryModule(BaseInventoryPlugin, Constructable, Cacheable):
    NAME = 'konfidor.converters.scan'

    def verify_file(self, path):
        return super(InventoryModule, self).verify_file(path) and path.endswith(
            ('konfidor_scan.yml', 'konfidor_scan.yaml'))

    def scan(self, scan_range):
        """The scan's results for one range, one dict per address that answered."""
        args = [self.get_option('konfidor'), '--scan', scan_range, '--json',
                '--port', str(self.get_option('port')),
                '--timeout', str(self.get_option('timeout'))]
        environment = dict(os.environ, QT_QPA_PLATFORM='offscreen')
        environment.pop('KONFIDOR_PASSWORD', None)
        if self.get_option('password'):
            environment['KONFIDOR_PASSWORD'] = self.get_option('password')
        try:
            done = subprocess.run(args, env=environment, capture_output=True, text=True,
                                  check=False)
        except OSError as error:
            raise AnsibleParserError('cannot run konfidor: %s' % error)
        if done.returncode != 0:
            raise AnsibleParserError('konfidor --scan %s failed (exit %d): %s' % (
                scan_range, done.returncode, done.stderr.strip()))
        try:
            return [json.loads(line) for line in done.stdout.splitlines() if line.strip()]
        except ValueError as error:
            raise AnsibleParserError('konfidor --scan %s: no report: %s' % (scan_range, error))

    def host_name(self, found, taken):
        for choice in self.get_option('hostnames'):
            name = found['address'] if choice == 'address' else found.get(choice)
            if name and taken.get(name, found['address']) == found['address']:
                return name
        return found['address']

    def add_converter(self, found, taken):
        host = self.host_name(found, taken)
        taken[host] = found['address']
        self.inventory.add_host(host)
        variables = dict(
            # The modules run on the controller and talk to the converter themselves.
            ansible_connection='local',
            ansible_host=found['address'], ansible_port=found['port'],
            converter_address=found['address'], converter_port=found['port'])
        for key in IDENTITY:
            if found.get(key):
                variables['converter_' + key] = found[key]
        if found.get('error'):
            variables['converter_error'] = found['error']
            self.inventory.add_child(self.inventory.add_group(self.get_option('failed_group')), host)
        for name, value in variables.items():
            self.inventory.set_variable(host, name, value)
        if found.get('type'):
            self.inventory.add_child(self.inventory.add_group(group_name(found['type'])), host)
            if found.get('version'):
                self.inventory.add_child(
                    self.inventory.add_group(group_name(found['type'], found['version'])), host)
        strict = self.get_option('strict')
        self._set_composite_vars(self.get_option('compose'), variables, host, strict=strict)
        self._add_host_to_composed_groups(self.get_option('groups'), variables, host, strict=strict)
        self._add_host_to_keyed_groups(self.get_option('keyed_groups'), variables, host,
                                       strict=strict)

    def parse(self, inventory, loader, path, cache=True):
        super(InventoryModule, self).parse(inventory, loader, path, cache)
        self._read_config_data(path)
        cache_key = self.get_cache_key(path)
        # Ansible's convention: read the cache when both the user and the caller allow
        # it, and scan again (and keep the result) when either does not.
        use_cache = self.get_option('cache') and cache
        update_cache = self.get_option('cache') and not cache
        results = None
        if use_cache:
            try:
                results = self._cache[cache_key]
            except KeyError:
                update_cache = True
        if results is None:
            results = [found for scan_range in self.get_option('ranges')
                       for found in self.scan(scan_range) if found.get('found')]
        if update_cache:
            self._cache[cache_key] = results
        taken = {}
        for found in results:
            self.add_converter(found, taken)
