#!/usr/bin/env python3
"""Fails on an #include that points up or sideways between the program's layers.

The layers, lowest first, and what each may include besides itself. docs/architecture.md
explains them; this table is where they are enforced. A module is a folder of the
product (its files, not its subfolders, unless a subfolder is a module of its own).

    include_layers.py SOURCE_ROOT
"""
import os
import re
import sys

CORE = ('platform', 'platform/xml', 'platform/files')
PLATFORM = CORE + ('platform/components', 'platform/widgets', 'platform/dialogs')
LOG = ('diagnostics/log',)
# The conversation with a converter and every text on its wire: QtCore alone, below
# everything that speaks to a device or writes a configuration as a device's.
PROTOCOL = ('link/protocol',)
# Below the program's own run: the subsystems it puts together.
SUBSYSTEMS = PLATFORM + LOG + PROTOCOL + ('script', 'link', 'sheets', 'diagnostics')

ALLOWED = {
    # The core needs QtCore alone: values, code page, errors, XML, files.
    'platform': CORE,
    'platform/xml': CORE,
    'platform/files': CORE,
    'platform/components': CORE,
    'platform/dialogs': CORE,
    'platform/widgets': CORE + ('platform/components',),
    'diagnostics/log': CORE,
    'link/protocol': (),
    # The script engine reaches widgets only through ScriptObjects.
    'script': CORE,
    'link': CORE + LOG + PROTOCOL,
    'sheets': PLATFORM + LOG + PROTOCOL + ('script',),
    # The diagnostics window shows what it is given; it knows no sheet.
    'diagnostics': PLATFORM + LOG,
    # Inside app/: what a run is asked to do and what it reports, then the remembered
    # devices and the support file, then the session, then the preview and the settings
    # editor, then the modes, windows and main() at the top.
    'app/run': SUBSYSTEMS,
    'app/recent': PLATFORM,
    'app/support': SUBSYSTEMS + ('app/run',),
    'app/session': SUBSYSTEMS + ('app/run', 'app/recent', 'app/support'),
    'app/preview': SUBSYSTEMS + ('app/run', 'app/support', 'app/session'),
    'app/editor': SUBSYSTEMS + ('app/run', 'app/session'),
    'app': SUBSYSTEMS + ('app/run', 'app/recent', 'app/support', 'app/session', 'app/preview',
                         'app/editor'),
}

# Known edges the layers do not allow yet, each with why it is still there. An entry
# that no longer matches an include fails the check too, so the list only shrinks.
KNOWN = {
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def module_of(path):
    folder = os.path.dirname(path)
    while folder and folder not in ALLOWED:
        folder = os.path.dirname(folder)
    return folder or None


def main(root):
    faults = []
    seen_known = set()
    for top in ('platform', 'diagnostics', 'script', 'link', 'sheets', 'app'):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                source = module_of(path)
                with open(os.path.join(root, path), encoding='utf-8') as text:
                    included = INCLUDE.findall(text.read())
                for header in included:
                    target = module_of(header)
                    if target is None or target == source or target in ALLOWED[source]:
                        continue
                    if (path, header) in KNOWN:
                        seen_known.add((path, header))
                        continue
                    faults.append(f'{path}: includes {header} ({source} may not use {target})')
    for edge in sorted(set(KNOWN) - seen_known):
        faults.append(f'{edge[0]} no longer includes {edge[1]}: remove it from KNOWN')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
