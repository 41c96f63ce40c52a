# An Ansible inventory of the converters a scan finds on configured address ranges.

from __future__ import annotations

DOCUMENTATION = r'''
---
name: scan
short_description: Converters found by scanning address ranges
description:
  - Runs C(konfidor --scan RANGE --json) on each configured range and makes a host
    of every converter that answers with its password prompt.
  - With a password (the C(password) option, or C(KONFIDOR_PASSWORD) in the
    environment) the scan logs in and reads each converter's type, version and
    serial number, and the inventory groups them by type (C(DEMO_485)) and by
    type and version (C(DEMO_485_1_0)); it changes nothing on any device.
  - The password reaches the program through its environment, never on its
    command line.
  - Names are not resolved, ranges are IPv4 addresses only.
  - Each host gets C(converter_address), C(converter_port), C(converter_type),
    C(converter_version), C(converter_serial), and C(ansible_connection) C(local),
    since the collection's modules run on the controller.
options:
  plugin:
    description: The name of this plugin; the inventory file must name it.
    required: true
    choices: ['konfidor.converters.scan']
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
'''

import json
import os
import re
import subprocess

from ansible.errors import AnsibleParserError
from ansible.plugins.inventory import BaseInventoryPlugin


def group_name(*parts):
    return re.sub(r'[^A-Za-z0-9_]', '_', '_'.join(parts))


class InventoryModule(BaseInventoryPlugin):
    NAME = 'konfidor.converters.scan'

    def verify_file(self, path):
        return super().verify_file(path) and path.endswith(('konfidor_scan.yml', 'konfidor_scan.yaml'))

    def scan(self, scan_range):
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
            raise AnsibleParserError('konfidor --scan %s failed: %s' % (scan_range, done.stderr.strip()))
        return [json.loads(line) for line in done.stdout.splitlines() if line.strip()]

    def parse(self, inventory, loader, path, cache=True):
        super().parse(inventory, loader, path, cache)
        self._read_config_data(path)
        for scan_range in self.get_option('ranges'):
            for found in self.scan(scan_range):
                if not found.get('found'):
                    continue
                host = found['address']
                self.inventory.add_host(host)
                # The modules run on the controller and talk to the converter themselves.
                self.inventory.set_variable(host, 'ansible_connection', 'local')
                self.inventory.set_variable(host, 'converter_address', host)
                self.inventory.set_variable(host, 'converter_port', found['port'])
                for key in ('type', 'version', 'serial'):
                    if found.get(key):
                        self.inventory.set_variable(host, 'converter_' + key, found[key])
                if found.get('type'):
                    by_type = self.inventory.add_group(group_name(found['type']))
                    self.inventory.add_child(by_type, host)
                    if found.get('version'):
                        by_version = self.inventory.add_group(
                            group_name(found['type'], found['version']))
                        self.inventory.add_child(by_version, host)
