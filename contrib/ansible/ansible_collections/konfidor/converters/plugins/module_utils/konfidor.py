# How the collection's modules run the konfidor program: on the controller, in a
# private temporary folder of its own, the password in its environment (never on its
# command line), and its report the last line of its standard output.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import json
import shutil
import tempfile


def run_konfidor(module, args, keep=None):
    """Runs the program with `args` after its path in a private folder. `keep(folder)`,
    when given, takes what it needs from the folder before it goes. Returns rc, the
    report (a dict; None when the program printed none), stderr and what keep returned."""
    workdir = tempfile.mkdtemp(prefix='konfidor-')
    try:
        rc, out, err = module.run_command(
            [module.params['konfidor']] + args, cwd=workdir,
            environ_update={'QT_QPA_PLATFORM': 'offscreen',
                            'KONFIDOR_PASSWORD': module.params['password']})
        kept = keep(workdir) if keep else None
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    lines = out.strip().splitlines()
    try:
        report = json.loads(lines[-1])
    except (IndexError, ValueError):
        report = None
    return rc, report, err, kept
