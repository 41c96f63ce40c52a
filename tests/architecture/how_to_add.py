#!/usr/bin/env python3
"""Holds the guide's "How to add …" counts true.

    how_to_add.py SOURCE_ROOT [--compile BUILD_DIR]

Copies the tree (git ls-files) to a scratch folder and, one at a time, makes the least
each road of docs/architecture.md's "How to add …" asks: a headless command-line mode,
a widget class sheets can name, a script command said to the program and one said to a
window. It counts the product files each touched (tests/ and docs/ come on top, as the
guide says) and fails when a count exceeds the number the guide gives, read from the
guide itself, and fails too when an addition breaks the layers (include_layers.py). With --compile it also compiles every touched source file with the
flags BUILD_DIR's compile_commands.json gives its neighbour (syntax only), so that an
addition that would not build fails too.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

import include_layers

GUIDE = 'docs/architecture.md'
NUMBERS = {'one': 1, 'two': 2, 'three': 3, 'four': 4, 'five': 5, 'six': 6, 'seven': 7,
           'eight': 8, 'nine': 9, 'ten': 10}


def create(path, text):
    return ('create', path, text)


def before(path, anchor, text):
    """Inserts text before the first line that matches the anchor (a regex)."""
    return ('before', path, anchor, text)


def after(path, anchor, text):
    return ('after', path, anchor, text)


def append(path, text):
    return ('append', path, text)


# Each road: the guide's paragraph (its bold heading), which of its "N files" counts
# the road is (0: the first), and the least that road takes.
ROADS = {
    'a headless command-line mode': ('A command-line mode', 0, [
        create('app/SketchMode.h', '#pragma once\n\n#include "app/run/StartOptions.h"\n\n'
               'namespace SketchMode {\n\nconstexpr int Usage = 3;\n\n'
               'int run(const StartOptions& options);\n\n} // namespace SketchMode\n'),
        create('app/SketchMode.cpp', '#include "app/SketchMode.h"\n\nnamespace SketchMode {\n\n'
               'int run(const StartOptions&) {\n    return 0;\n}\n\n} // namespace SketchMode\n'),
        before('app/run/StartOptions.h', r'^\s*Help,\s*$', '        Sketch,\n'),
        after('app/CommandLine.cpp', r'^#include "app/ScanMode.h"', '#include "app/SketchMode.h"\n'),
        before('app/CommandLine.cpp', r'^\s*\{"scan", ', '    {"sketch", nullptr, "Sketch.", '
               'bitOf(Mode::Sketch), Selects{Mode::Sketch, SketchMode::Usage}},\n'),
        after('app/main.cpp', r'^#include "app/ScanMode.h"', '#include "app/SketchMode.h"\n'),
        before('app/main.cpp', r'^\s*case Mode::Scan:', '    case Mode::Sketch:\n'
               '        return {Application::Core, SketchMode::run};\n'),
        after('app/CMakeLists.txt', r'^\s*ScanMode\.cpp ScanMode\.h', '    SketchMode.cpp SketchMode.h\n'),
    ]),
    'a widget class sheets can name': ('A widget class sheets can name', 0, [
        create('platform/widgets/Sketch.h', '#pragma once\n\n#include "platform/widgets/Control.h"\n\n'
               'class TSketch : public TGraphicControl {\n    Q_OBJECT\npublic:\n'
               '    Q_INVOKABLE explicit TSketch(TComponent* owner = nullptr);\n};\n'),
        create('platform/widgets/Sketch.cpp', '#include "platform/widgets/Sketch.h"\n\n'
               '#include <QWidget>\n\n'
               'TSketch::TSketch(TComponent* owner) : TGraphicControl(owner, new QWidget) {}\n'),
        after('platform/widgets/CMakeLists.txt', r'^\s*Bevel\.h Bevel\.cpp', '    Sketch.h Sketch.cpp\n'),
        after('sheets/SheetClasses.cpp', r'^#include "platform/widgets/Bevel.h"',
              '#include "platform/widgets/Sketch.h"\n'),
        before('sheets/SheetClasses.cpp', r'&TBevel::staticMetaObject', '                     '
               '&TSketch::staticMetaObject,\n'),
    ]),
    'a script command said to the program': ('A script command', 0, [
        before('script/ScriptCommands.cpp', r'^\s*else if \(word == "Disconnect"\)',
               '    else if (word == "Sketch")\n        host.Sketch();\n'),
        before('script/ScriptHost.h', r'^\s*virtual void Disconnect\(\) = 0;', '    virtual void Sketch() = 0;\n'),
        after('script/QuietScriptHost.h', r'^\s*void Disconnect\(\) override \{\}', '    void Sketch() override {}\n'),
        after('app/session/DeviceSession.h', r'^\s*void Disconnect\(\) override;', '    void Sketch() override;\n'),
        append('app/session/DeviceSession.cpp', '\nvoid DeviceSession::Sketch() {}\n'),
    ]),
    'a script command said to a window': ('A script command', 1, [
        before('script/ScriptCommands.cpp', r'^\s*\} else if \(word == "Destroy"\) \{',
               '    } else if (word == "Sketch") {\n        objects.sketchWindow(window);\n'),
        before('script/ScriptObjects.h', r'^\s*virtual void hideWindow\(QObject\* window\) = 0;',
               '    virtual void sketchWindow(QObject* window) = 0;\n'),
        after('sheets/ComponentObjects.h', r'^\s*void hideWindow\(QObject\* window\) override;',
              '    void sketchWindow(QObject* window) override;\n'),
        append('sheets/ComponentObjects.cpp', '\nvoid ComponentObjects::sketchWindow(QObject*) {}\n'),
        after('script/QuietScriptHost.h', r'^\s*void hideWindow\(QObject\*\) override \{\}',
              '    void sketchWindow(QObject*) override {}\n'),
    ]),
}


def guide_counts(root):
    """{heading: [N, ...]}: the "N files" of each "How to add …" paragraph, in order."""
    with open(os.path.join(root, GUIDE), encoding='utf-8') as text:
        guide = text.read()
    section = guide.split('## How to add', 1)[1].split('\n## ', 1)[0]
    counts = {}
    for paragraph in re.split(r'\n\s*\n', section):
        heading = re.match(r'\*\*(.+?)\*\*', paragraph.strip())
        if heading:
            counts[heading.group(1)] = [NUMBERS[w.lower()] for w in
                                        re.findall(r'\b(\w+)\s+files\b', paragraph)
                                        if w.lower() in NUMBERS]
    return counts


def apply(tree, step):
    kind, path = step[0], os.path.join(tree, step[1])
    if kind == 'create':
        if os.path.exists(path):
            raise ValueError(f'{step[1]} exists already')
        with open(path, 'w', encoding='utf-8') as out:
            out.write(step[2])
        return
    with open(path, encoding='utf-8') as text:
        lines = text.read().splitlines(keepends=True)
    if kind == 'append':
        lines.append(step[2])
    else:
        anchor = re.compile(step[2])
        at = next((i for i, line in enumerate(lines) if anchor.search(line)), None)
        if at is None:
            raise ValueError(f'{step[1]} has no line like {step[2]!r}: the road changed; '
                             'mend this sketch and the guide together')
        lines.insert(at + (kind == 'after'), step[3])
    with open(path, 'w', encoding='utf-8') as out:
        out.write(''.join(lines))


def product_files(tree):
    found = {}
    for folder, dirs, names in os.walk(tree):
        dirs[:] = [d for d in dirs if d != '.git']
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), tree).replace(os.sep, '/')
            if not path.startswith(('tests/', 'docs/')):
                with open(os.path.join(folder, name), 'rb') as data:
                    found[path] = data.read()
    return found


def tracked_files(root):
    """The tree's files as git knows them; outside a checkout, every file but the build
    folders'."""
    try:
        listed = subprocess.run(['git', 'ls-files', '-z'], cwd=root, capture_output=True, check=True)
        return listed.stdout.decode('utf-8').split('\0')
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if d != '.git' and
                       not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt'))]
            found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
        return found


def compile_touched(tree, root, build, touched):
    """Syntax-checks each touched source file with the flags of the same file (or of one
    beside it) in the build's compile_commands.json."""
    with open(os.path.join(build, 'compile_commands.json'), encoding='utf-8') as text:
        commands = {os.path.relpath(c['file'], root).replace(os.sep, '/'): c
                    for c in json.load(text) if os.path.abspath(c['file']).startswith(root + os.sep)}
    failures = []
    for path in sorted(p for p in touched if p.endswith('.cpp')):
        model = commands.get(path) or next(
            (c for f, c in sorted(commands.items()) if os.path.dirname(f) == os.path.dirname(path)),
            None)
        if model is None:
            failures.append(f'{path}: no file beside it in compile_commands.json')
            continue
        words = shlex.split(model['command']) if 'command' in model else list(model['arguments'])
        source = os.path.abspath(model['file'])
        out = []
        skip = False
        for word in words:
            if skip:
                skip = False
                continue
            if word == '-o':
                skip = True
                continue
            if word in ('-c', source) or word.startswith(('-MD', '-MT', '-MF')):
                continue
            out.append('-I' + tree if word == '-I' + root else word)
        out += ['-fsyntax-only', os.path.join(tree, path)]
        run = subprocess.run(out, cwd=model['directory'], capture_output=True, text=True)
        if run.returncode:
            failures.append(f'{path} does not compile:\n{run.stderr[-2000:]}')
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('root')
    parser.add_argument('--compile', metavar='BUILD_DIR')
    include_layers.add_qt_headers_option(parser)
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    qt = include_layers.qt_modules(args.qt_headers)
    if qt is None:
        return 2
    counts = guide_counts(root)
    listed = tracked_files(root)
    faults = []
    with tempfile.TemporaryDirectory(prefix='how-to-add-') as scratch:
        pristine = os.path.join(scratch, 'pristine')
        for path in filter(None, listed):
            if os.path.isfile(os.path.join(root, path)):
                os.makedirs(os.path.dirname(os.path.join(pristine, path)), exist_ok=True)
                shutil.copy2(os.path.join(root, path), os.path.join(pristine, path))
        before_files = product_files(pristine)
        for road, (heading, which, steps) in ROADS.items():
            said = counts.get(heading, [])
            if len(said) <= which:
                faults.append(f'{GUIDE}: "How to add …" says no number of files for {road} '
                              f'(the paragraph **{heading}**)')
                continue
            tree = os.path.join(scratch, re.sub(r'\W+', '-', road))
            shutil.copytree(pristine, tree)
            try:
                for step in steps:
                    apply(tree, step)
            except ValueError as refusal:
                faults.append(f'{road}: {refusal}')
                continue
            after_files = product_files(tree)
            touched = sorted(p for p in set(before_files) | set(after_files)
                             if before_files.get(p) != after_files.get(p))
            print(f'{road}: {len(touched)} files (the guide says {said[which]}): {", ".join(touched)}')
            if len(touched) > said[which]:
                faults.append(f'{road} touched {len(touched)} files, the guide says {said[which]}')
            faults += [f'{road} breaks the layers: {f}' for f in include_layers.check(tree, qt)]
            if args.compile:
                faults += compile_touched(tree, root, os.path.abspath(args.compile), touched)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
