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
      - By default the host's C(ansible_host), or its inventory name.
    type: str
    required: true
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
  - A failed task returns the program's C(code), one of C(wrong-password),
    C(unreachable), C(timeout), C(connection-lost), C(wrong-device), C(no-sheet),
    C(setting-refused), C(not-confirmed), C(partially-applied), C(file-unusable),
    C(file-not-written) and C(error), and its C(message), for C(failed_when) and C(until).
'''
