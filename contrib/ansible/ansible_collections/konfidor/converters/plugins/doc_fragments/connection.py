# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.
#
# What every module of the collection takes to reach a converter.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type


class ModuleDocFragment(object):

    DOCUMENTATION = r'''
requirements:
  - the C(konfidor) program (with Qt 6) on the controller
options:
  address:
    description:
      - The converter's address (an IPv4 address or a host name).
      - By default the host's C(ansible_host), or its inventory name, which the module's
        action plugin gives it; without either the task fails with code C(invalid-arguments).
    type: str
  password:
    description:
      - The converter's password.
      - By default the host's C(ansible_password), or the environment variable
        C(KONFIDOR_PASSWORD) of the controller.
    type: str
  port:
    description: The converter's configuration port; by default the host's C(ansible_port).
    type: int
    default: 9999
  timeout:
    description:
      - Seconds the converter has to accept the connection, and then to send its
        configuration (0.1 to 600).
      - By default the program's own waits (30 seconds to connect; a converter that
        stays silent for 10 seconds is given up).
    type: float
  type:
    description: The device type the converter must report (C(DEVICE type)); any when not given.
    type: str
  serial:
    description:
      - The serial number the converter must report (C(DEVICE serial)).
      - By default the host's C(converter_serial) (which the scan inventory sets); any when
        neither is given.
      - Another converter is sent nothing and the task fails with code C(wrong-device).
    type: str
  konfidor:
    description: The program to run.
    type: path
    default: konfidor
notes:
  - The module runs on the controller; give the converters C(ansible_connection=local).
  - The password reaches the program through its environment (C(KONFIDOR_PASSWORD)),
    never on its command line, where every local user could read it. The program runs
    in a private temporary folder of its own, so that parallel tasks never share the
    files it writes.
  - Every failed task returns a C(code) and a C(message), for C(failed_when) and C(until)
    - the program's, one of C(wrong-password), C(unreachable), C(timeout),
    C(connection-lost), C(protocol-error), C(wrong-device), C(device-busy), C(no-sheet),
    C(setting-refused), C(not-confirmed), C(partially-applied), C(not-applied),
    C(file-unusable), C(file-not-written) and
    C(error); or, for what fails before the program reports, C(invalid-arguments) (the
    task's options), C(program-unusable) (the program cannot be started),
    C(command-refused) (the program refused its command line) and C(no-report) (it ended
    without a report).
'''
