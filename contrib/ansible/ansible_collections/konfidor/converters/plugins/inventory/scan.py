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
  - What a converter reports of itself (its type, version, serial number, name and
    the scan's error) is text to Ansible, never a template, in the host variables
    and in groups made of them.
  - Each host gets C(ansible_host) and C(ansible_port) (the converter's address and
    port, which the collection's modules take as their defaults), C(converter_address),
    C(converter_port), C(converter_type), C(converter_version), C(converter_serial),
    C(converter_name), and C(ansible_connection) C(local), since the collection's
    modules run on the controller.
  - With C(cache) the scan's results are kept, and a converter that is down at run
    time stays in the inventory, so that its tasks fail in the recap rather than the
    converter vanish from it. The cache is kept per inventory file and per C(ranges),
    C(port), C(timeout), C(konfidor) and whether a password was given; a cache that is
    damaged or holds something else scans again.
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
      - A device's name or serial number names a host only when it is one word of
        letters, digits, C(.), C(-) and C(_) (at most 63), is not C(all), C(ungrouped)
        or C(localhost), and is no converter's address; two converters never share a
        host.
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

import hashlib
import json
import os
import re
import subprocess

from ansible.errors import AnsibleError, AnsibleParserError
from ansible.inventory.group import to_safe_group_name
from ansible.plugins.inventory import BaseInventoryPlugin, Cacheable, Constructable
from ansible.utils.unsafe_proxy import wrap_var

# What a host's variables are called, after the scan's keys.
IDENTITY = ('type', 'version', 'serial', 'name')
# A device's name or serial number names a host only when it is a plain word of
# letters, digits, dots, dashes and underscores: Ansible reads host names in patterns
# (commas, colons, brackets, !, &, *) and templates them ({{ }}), and a device says
# what it likes.
PLAIN_HOST_NAME = re.compile(r'[^\W_][\w.-]{0,62}\Z', re.UNICODE)
# Names Ansible gives a meaning of its own.
RESERVED_NAMES = ('all', 'ungrouped', 'localhost')


def group_name(*parts):
    return re.sub(r'[^A-Za-z0-9_]', '_', '_'.join(parts))


def is_scan_result(found):
    """Whether a (cached) entry has the shape the scan gives."""
    return (isinstance(found, dict) and isinstance(found.get('address'), str)
            and isinstance(found.get('port'), int)
            and all(found.get(key) is None or isinstance(found.get(key), str)
                    for key in IDENTITY + ('error',)))


class InventoryModule(BaseInventoryPlugin, Constructable, Cacheable):

    NAME = 'konfidor.converters.scan'
    # Groups that keyed_groups makes of a converter's values are words, whatever the
    # device sent and whatever ansible.cfg says about invalid group names.
    _sanitize_group_name = staticmethod(
        lambda name: to_safe_group_name(name, force=True, silent=True))

    def verify_file(self, path):
        return super(InventoryModule, self).verify_file(path) and path.endswith(
            ('konfidor_scan.yml', 'konfidor_scan.yaml'))

    def get_cache_key(self, path):
        """One cache entry per inventory file and what its scan was asked: another
        range, port or password scans again."""
        asked = json.dumps([self.get_option(name) for name in ('ranges', 'port', 'timeout', 'konfidor')]
                           + [bool(self.get_option('password'))])
        return '%s_%s' % (super(InventoryModule, self).get_cache_key(path),
                          hashlib.sha1(asked.encode('utf-8')).hexdigest()[:10])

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

    def host_name(self, found, taken, addresses):
        """The first of the chosen names that is a plain word, no other converter's
        address and not taken; else the converter's own address, which nobody can take."""
        for choice in self.get_option('hostnames'):
            if choice == 'address':
                return found['address']
            name = found.get(choice)
            if (name and PLAIN_HOST_NAME.match(name) and name.lower() not in RESERVED_NAMES
                    and name not in addresses and name not in taken):
                return name
        return found['address']

    def add_converter(self, found, taken, addresses):
        host = self.host_name(found, taken, addresses)
        taken.add(host)
        self.inventory.add_host(host)
        variables = dict(
            # The modules run on the controller and talk to the converter themselves.
            ansible_connection='local',
            ansible_host=found['address'], ansible_port=found['port'],
            converter_address=found['address'], converter_port=found['port'])
        # What the device said is text, never a template: a converter named
        # "{{ lookup('pipe', ...) }}" must not run anything on the controller.
        for key in IDENTITY:
            if found.get(key):
                variables['converter_' + key] = wrap_var(found[key])
        if found.get('error'):
            variables['converter_error'] = wrap_var(found['error'])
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

    def cached_results(self, cache_key):
        """What the cache holds for this inventory; None when it holds nothing usable
        (a corrupt or foreign cache scans again)."""
        try:
            results = self._cache[cache_key]
        except (KeyError, AnsibleError):
            return None
        if isinstance(results, list) and all(is_scan_result(found) for found in results):
            return results
        return None

    def parse(self, inventory, loader, path, cache=True):
        super(InventoryModule, self).parse(inventory, loader, path, cache)
        self._read_config_data(path)
        cache_key = self.get_cache_key(path)
        # Ansible's convention: read the cache when both the user and the caller allow
        # it, and scan again (and keep the result) when either does not.
        use_cache = self.get_option('cache') and cache
        update_cache = self.get_option('cache') and not cache
        results = self.cached_results(cache_key) if use_cache else None
        if use_cache and results is None:
            update_cache = True
        if results is None:
            results = [found for scan_range in self.get_option('ranges')
                       for found in self.scan(scan_range) if found.get('found')]
        if update_cache:
            self._cache[cache_key] = results
        # Ranges that overlap find a converter twice: it is one host.
        converters = {}
        for found in results:
            converters.setdefault((found['address'], found['port']), found)
        addresses = set(found['address'] for found in converters.values())
        taken = set()
        for found in converters.values():
            self.add_converter(found, taken, addresses)
