#!/usr/bin/env python3
"""Fails on a use that points up or sideways between the program's layers.

    include_layers.py SOURCE_ROOT [--qt-headers DIR] [--self-test]

The layers are the CMake targets: LAYERS below, lowest first, says which targets form
each layer, which Qt modules it may use and which layers it builds on; docs/architecture.md
shows the same table to people and this check holds the two equal. Inside a layer with
PARTS, the folders are layered as well. The check reads

- every #include and __has_include of every C++ file in the tree, in any form (quoted,
  angle brackets, relative, split by comments or line continuations), and finds the file
  it names as the compiler would: beside the includer (quoted), then in the include
  folders the CMake files name;
- every CMake file the build reads: which target owns which file, and each target's
  link line;
- Qt's own headers (QtWidgets/QWidget, <QApplication>, <qwidget.h>), matched to their
  module through Qt's header folders;
- the names of the program's own windows, which only the layer that makes a window and
  those above it may say.

--self-test plants an upward use of every kind in a scratch copy and fails unless each
one is caught.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field


@dataclass(frozen=True)
class Layer:
    name: str
    qt: tuple                   # the Qt modules its files may include and its targets link
    uses: tuple = ()            # the layers it builds on (their own uses come with them)
    targets: tuple = ()         # the CMake targets that form it...
    folder: str = ''            # ...or every target a CMake file under this folder defines
    parts: dict = field(default_factory=dict)  # folder: the parts and layers it may use


CORE_QT = ('Core',)
WIDGETS_QT = ('Core', 'Gui', 'Widgets')
ANY_QT = ('*',)

SUBSYSTEMS = ('konfidor_platform', 'konfidor_log', 'konfidor_script', 'konfidor_link',
              'konfidor_sheets', 'konfidor_diagnostics')

# Lowest first. docs/architecture.md ("The libraries") shows this table; keep both equal.
LAYERS = (
    # Values, code page, errors, XML, files, the console: QtCore alone.
    Layer('konfidor_core', CORE_QT, targets=('konfidor_core',)),
    # The device's protocol without a socket.
    Layer('konfidor_device_protocol', CORE_QT, targets=('konfidor_device_protocol',)),
    Layer('konfidor_log', CORE_QT, ('konfidor_core',), targets=('konfidor_log',)),
    # The script engine reaches the program only through ScriptHost, the widgets only
    # through ScriptObjects.
    Layer('konfidor_script', CORE_QT, ('konfidor_core',), targets=('konfidor_script',)),
    Layer('konfidor_link', ('Core', 'Network'), ('konfidor_core', 'konfidor_device_protocol'),
          targets=('konfidor_link',)),
    # The component model, the widget classes sheets name, the operator dialogs.
    Layer('konfidor_platform', WIDGETS_QT, ('konfidor_core',), targets=('konfidor_platform',),
          parts={
              'platform': (),
              'platform/components': (),
              'platform/dialogs': (),
              'platform/widgets': ('platform/components',),
          }),
    Layer('konfidor_sheets', WIDGETS_QT,
          ('konfidor_platform', 'konfidor_log', 'konfidor_script', 'konfidor_device_protocol'),
          targets=('konfidor_sheets',)),
    # The diagnostics window shows what it is given; it knows no sheet.
    Layer('konfidor_diagnostics', WIDGETS_QT, ('konfidor_platform', 'konfidor_log'),
          targets=('konfidor_diagnostics',)),
    # Inside app/: what a run is asked to do and what it reports, then the remembered
    # devices and the support file, then the session, then the preview and the settings
    # editor, then the modes, windows and main() at the top.
    Layer('konfidor_app', ('Core', 'Gui', 'Widgets', 'Network'), targets=('konfidor_app',),
          parts={
              'app/run': SUBSYSTEMS,
              'app/recent': ('konfidor_platform',),
              'app/support': SUBSYSTEMS + ('app/run',),
              'app/session': SUBSYSTEMS + ('app/run', 'app/recent', 'app/support'),
              'app/preview': SUBSYSTEMS + ('app/run', 'app/support', 'app/session'),
              'app/editor': SUBSYSTEMS + ('app/run', 'app/session'),
              'app': SUBSYSTEMS + ('app/run', 'app/recent', 'app/support', 'app/session',
                                   'app/preview', 'app/editor'),
          }),
    Layer('konfidor', ('Core', 'Gui', 'Widgets'), ('konfidor_app',),
          targets=('konfidor', 'konfidor-console')),
    # The simulated device knows nothing of the client but the core's values and errors.
    Layer('konfidor_devsim', ('Core', 'Network'), ('konfidor_core',),
          targets=('konfidor_devsim', 'konfidor-devsim')),
    Layer('konfidor-soak', ('Core', 'Gui', 'Widgets', 'Network'), ('konfidor_app', 'konfidor_devsim'),
          targets=('konfidor-soak',)),
    Layer('konfidor-icon', ('Core', 'Gui', 'Widgets'), ('konfidor_app',), targets=('konfidor-icon',)),
    Layer('tests', ANY_QT, ('konfidor', 'konfidor-soak', 'konfidor-icon'), folder='tests'),
    Layer('bench', ANY_QT, ('tests',), folder='bench'),
)

# The program's own windows, by the layer that makes each: only that layer and those
# that build on it may name one. Sheet windows are TForms and belong to no layer here.
WINDOW_NAMES = {
    'MainWindow': 'konfidor_app',
    'WaitDialog': 'konfidor_app',
    'TfMain': 'konfidor_app',
    'TfWaitDialog': 'konfidor_app',
    'TfDebug': 'konfidor_diagnostics',
}

# Known uses the layers do not allow yet, each with why it is still there: (file, what
# it uses). An entry that no longer matches fails the check too, so the list only shrinks.
KNOWN = {
    # The link's events still name the main window: the steps and their order are the
    # connection's written behaviour (docs/architecture.md, "Known kinks").
    ('link/LinkHost.h', 'MainWindowBack'): 'the link tells when the main window comes back',
    ('link/DeviceLink.cpp', 'MainWindowBack'): 'the link tells when the main window comes back',
}

# Targets that carry build settings (warnings) and no code of their own: in no layer.
BUILD_SETTINGS = ('konfidor_warnings',)

CPP_SUFFIXES = ('.h', '.hh', '.hpp', '.hxx', '.cpp', '.cc', '.cxx', '.c', '.inc', '.ipp', '.tpp')
GENERATED_DIR = '<generated>'


# ---- the C++ side ---------------------------------------------------------------------

LEXEMES = re.compile(r"""
      //[^\n]*                                     # a line comment
    | /\*.*?(?:\*/|\Z)                             # a block comment
    | (?<![A-Za-z0-9_])(?:u8|u|U|L)?R"([^(\s]*)\(.*?\)\1"   # a raw string
    | "(?:\\.|[^"\\\n])*"                           # a string
    | (?<![A-Za-z0-9_])'(?:\\.|[^'\\\n])*'           # a character (not a digit separator)
""", re.S | re.X)


def code_without_comments(text, keep_strings=True):
    """The text with comments (and, unless kept, string and character literals) blanked
    out and line continuations joined, so that what is left is what the preprocessor
    reads."""
    def blank(match):
        lexeme = match.group(0)
        if lexeme.startswith(('//', '/*')):
            return ' ' + '\n' * lexeme.count('\n')
        return lexeme if keep_strings else '""' + '\n' * lexeme.count('\n')
    return LEXEMES.sub(blank, text.replace('\\\r\n', '').replace('\\\n', ''))


DIRECTIVE = re.compile(r'^[ \t]*#[ \t]*(include_next|include|import)\b[ \t]*(.*)$', re.M)
HAS_INCLUDE = re.compile(r'__has_include(?:_next)?\s*\(\s*(<[^>\n]*>|"[^"\n]*")')
NAMED = re.compile(r'^(<[^>\n]*>|"[^"\n]*")')


def includes_of(text):
    """(form, name) of every file the text includes or asks about; form is '"' or '<',
    or '?' for an include the preprocessor computes from a macro."""
    code = code_without_comments(text)
    found = []
    for match in DIRECTIVE.finditer(code):
        named = NAMED.match(match.group(2))
        if named:
            found.append((named.group(1)[0], named.group(1)[1:-1].strip()))
        else:
            found.append(('?', match.group(2).strip()))
    for match in HAS_INCLUDE.finditer(code):
        found.append((match.group(1)[0], match.group(1)[1:-1].strip()))
    return found


def identifiers_of(text):
    return set(re.findall(r'[A-Za-z_]\w*', code_without_comments(text, keep_strings=False)))


READ = {}   # text: (includes, identifiers); the self-test reads the same files many times


def read_source(text):
    if text not in READ:
        READ[text] = (includes_of(text), identifiers_of(text))
    return READ[text]


# ---- the CMake side -------------------------------------------------------------------

@dataclass
class Target:
    name: str
    folder: str                 # of the CMake file that defines it, relative to the root
    library: bool
    sources: list = field(default_factory=list)
    links: list = field(default_factory=list)
    forced: list = field(default_factory=list)  # headers CMake puts in front of every file


def cmake_commands(text):
    """(command, arguments) of every command in a CMake file, in order."""
    text = re.sub(r'#\[(=*)\[.*?\]\1\]', ' ', text, flags=re.S)
    text = re.sub(r'#[^\n]*', ' ', text)
    for match in re.finditer(r'([A-Za-z_]\w*)\s*\(', text):
        depth, j = 1, match.end()
        while j < len(text) and depth:
            depth += {'(': 1, ')': -1}.get(text[j], 0)
            j += 1
        yield match.group(1).lower(), re.findall(r'"[^"]*"|[^\s()]+', text[match.end():j - 1])


class Build:
    """What the CMake files say: the targets, their files and their link lines."""

    def __init__(self, root):
        self.root = root
        self.targets = {}
        self.include_dirs = {''}
        self.helpers = set()        # functions that take a name, SOURCES and LIBS
        self.folder_links = []      # (folder, links) of link_libraries: every target below
        self.folder_forced = []     # (folder, header) of add_compile_options(-include ...)
        self.read(os.path.join(root, 'CMakeLists.txt'), '')
        for target in self.targets.values():
            for folder, links in self.folder_links:
                if (target.folder + '/').startswith(folder + '/') or not folder:
                    target.links += links
            for folder, header in self.folder_forced:
                if (target.folder + '/').startswith(folder + '/') or not folder:
                    target.forced.append(header)

    def path(self, word, folder):
        word = word.strip('"').replace('${KONFIDOR_SOURCE_ROOT}', self.root)
        word = word.replace('${CMAKE_CURRENT_SOURCE_DIR}', os.path.join(self.root, folder))
        if '${CMAKE_CURRENT_BINARY_DIR}' in word or '${CMAKE_BINARY_DIR}' in word:
            return GENERATED_DIR
        full = os.path.normpath(os.path.join(self.root, folder, word))
        return os.path.relpath(full, self.root).replace(os.sep, '/')

    def read(self, cmake_file, folder):
        with open(cmake_file, encoding='utf-8') as text:
            commands = list(cmake_commands(text.read()))
        in_function = None
        for command, args in commands:
            if command == 'function':
                in_function = args[0] if args else ''
                continue
            if command == 'endfunction':
                in_function = None
                continue
            if in_function is not None:
                if command == 'cmake_parse_arguments' and any('SOURCES' in a and 'LIBS' in a
                                                              for a in args):
                    self.helpers.add(in_function)
                continue
            self.obey(command, args, folder)

    def obey(self, command, args, folder):
        if not args:
            return
        if command == 'add_subdirectory':
            sub = self.path(args[0], folder)
            if not sub.startswith('..') and os.path.isfile(os.path.join(self.root, sub, 'CMakeLists.txt')):
                self.read(os.path.join(self.root, sub, 'CMakeLists.txt'), sub)
        elif command == 'include':
            included = self.path(args[0], folder)
            if os.path.isfile(os.path.join(self.root, included)):
                self.read(os.path.join(self.root, included), folder)
        elif command in ('add_library', 'add_executable', 'qt_add_library', 'qt_add_executable',
                         'qt6_add_library', 'qt6_add_executable'):
            if 'ALIAS' in args or 'IMPORTED' in args:
                return
            words = [a for a in args[1:] if a not in ('STATIC', 'SHARED', 'OBJECT', 'MODULE',
                                                      'INTERFACE', 'EXCLUDE_FROM_ALL', 'WIN32')]
            target = Target(args[0], folder, command.endswith('add_library'))
            self.targets[args[0]] = target
            self.add_sources(target, words, folder)
        elif command == 'target_sources' and args[0] in self.targets:
            self.add_sources(self.targets[args[0]], args[1:], folder)
        elif command == 'target_link_libraries' and args[0] in self.targets:
            self.targets[args[0]].links += args[1:]
        elif command == 'link_libraries':
            self.folder_links.append((folder, args))
        elif command in ('set_property', 'set_target_properties'):
            # LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES set by hand link as well.
            named = [a for a in args if a in self.targets]
            at = next((i for i, a in enumerate(args) if a.endswith('LINK_LIBRARIES')), None)
            if at is not None:
                for name in named:
                    self.targets[name].links += args[at + 1:]
        elif command == 'target_precompile_headers' and args[0] in self.targets:
            self.targets[args[0]].forced += self.forced_headers(args[1:], folder)
        elif command == 'target_compile_options' and args[0] in self.targets:
            self.targets[args[0]].forced += self.forced_headers(self.include_options(args[1:]), folder)
        elif command == 'add_compile_options':
            self.folder_forced += [(folder, h) for h in
                                   self.forced_headers(self.include_options(args), folder)]
        elif command in ('target_include_directories', 'include_directories'):
            for word in args[1:] if command.startswith('target') else args:
                if word not in ('PUBLIC', 'PRIVATE', 'INTERFACE', 'SYSTEM', 'BEFORE', 'AFTER'):
                    path = self.path(word, folder)
                    if path != GENERATED_DIR and not path.startswith('..'):
                        self.include_dirs.add('' if path == '.' else path)
        elif command in self.helpers:
            sources, links, key = [], [], None
            for word in args[1:]:
                if word in ('SOURCES', 'LIBS'):
                    key = word
                elif key == 'SOURCES':
                    sources.append(word)
                elif key == 'LIBS':
                    links.append(word)
            target = Target(args[0], folder, False, links=links)
            self.targets[args[0]] = target
            self.add_sources(target, sources, folder)

    @staticmethod
    def include_options(words):
        """What -include puts in front of every file, as the compile options say it."""
        return ([w for i, w in enumerate(words) if i and words[i - 1] == '-include'] +
                [w[len('-include'):] for w in words if w.startswith('-include') and w != '-include'])

    def forced_headers(self, words, folder):
        """(form, name) of each header a target's files all include, like an #include."""
        forced = []
        for word in (w.strip('"') for w in words):
            if word.startswith('<') and word.endswith('>'):
                forced.append(('<', word[1:-1]))
            elif word not in ('PUBLIC', 'PRIVATE', 'INTERFACE', 'REUSE_FROM'):
                forced.append(('"', os.path.join(self.root, self.path(word, folder))))
        return forced

    def add_sources(self, target, words, folder):
        for word in words:
            if word in ('PUBLIC', 'PRIVATE', 'INTERFACE') or word.startswith('$<'):
                continue
            path = self.path(word, folder)
            if path != GENERATED_DIR:
                target.sources.append(path)


# ---- Qt's modules ---------------------------------------------------------------------

def find_qt_headers():
    for query in (['qmake6', '-query', 'QT_INSTALL_HEADERS'], ['qtpaths6', '--query', 'QT_INSTALL_HEADERS']):
        try:
            found = subprocess.run(query, capture_output=True, text=True, check=False).stdout.strip()
        except OSError:
            continue
        if found and os.path.isdir(os.path.join(found, 'QtCore')):
            return found
    return None


def add_qt_headers_option(parser):
    parser.add_argument('--qt-headers', help="Qt's include folder (the one that holds QtCore/)")


def qt_modules(named):
    """Qt's modules from the folder named, else from the one qmake6 knows; None (told)
    when neither holds QtCore/."""
    headers = named or find_qt_headers()
    if not headers or not os.path.isdir(os.path.join(headers, 'QtCore')):
        print("Qt's headers not found: name the folder that holds QtCore/ with --qt-headers")
        return None
    return QtModules(headers)


class QtModules:
    """Which Qt module a header belongs to, from Qt's own header folders."""

    def __init__(self, headers_dir):
        self.modules = set()
        self.by_header = {}
        for module in sorted(os.listdir(headers_dir)):
            folder = os.path.join(headers_dir, module)
            if not (module.startswith('Qt') and os.path.isdir(folder)):
                continue
            self.modules.add(module)
            for name in os.listdir(folder):
                if os.path.isfile(os.path.join(folder, name)):
                    self.by_header.setdefault(name, module)

    def module_of(self, name):
        first = name.split('/')[0]
        if first in self.modules:
            return first[2:]
        return self.by_header[name][2:] if name in self.by_header else None


# ---- the check ------------------------------------------------------------------------

class Layering:
    def __init__(self, build):
        self.layers = {layer.name: layer for layer in LAYERS}
        self.layer_of_target = {t.name: self.layer_for(t) for t in build.targets.values()} if build else {}
        self.below = {name: self.closure(name, self.uses) for name in self.layers}
        self.parts_below = {}
        self.part_may_use = {}
        for layer in LAYERS:
            for part in layer.parts:
                self.parts_below[part] = self.closure(
                    part, lambda p, layer=layer: [u for u in layer.parts[p] if u in layer.parts])
                named = set(layer.uses)
                for p in {part} | self.parts_below[part]:
                    named |= {u for u in layer.parts[p] if u in self.layers}
                self.part_may_use[part] = named.union(*(self.below[u] for u in named))

    def uses(self, name):
        """The layers a layer builds on: its own, and those its parts name."""
        layer = self.layers[name]
        named = set(layer.uses)
        for entry in layer.parts.values():
            named |= {u for u in entry if u in self.layers}
        return sorted(named)

    def layer_for(self, target):
        for layer in LAYERS:
            if target.name in layer.targets:
                return layer.name
        for layer in LAYERS:
            if layer.folder and (target.folder + '/').startswith(layer.folder + '/'):
                return layer.name
        return None

    @staticmethod
    def closure(start, uses):
        seen, todo = set(), list(uses(start))
        while todo:
            item = todo.pop()
            if item not in seen:
                seen.add(item)
                todo += list(uses(item))
        return seen

    def part_of(self, layer, path):
        parts = self.layers[layer].parts
        folder = os.path.dirname(path)
        while folder and folder not in parts:
            folder = os.path.dirname(folder)
        return folder if folder in parts else None

    def may_use(self, source, target):
        """Whether a file at (layer, part) may use one at (layer, part)."""
        (layer, part), (used_layer, used_part) = source, target
        if layer == used_layer:
            return part is None or part == used_part or used_part in self.parts_below[part]
        if part is None:
            return used_layer in self.below[layer]
        return used_layer in self.part_may_use[part]


def tree_files(root):
    """Every file of the tree but build folders; a folder that is a symbolic link is
    listed as one file, since the walk does not enter it."""
    files = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d != '.git' and
                         not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt')))
        for name in sorted(names) + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            files.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/'))
    return files


def check(root, qt):
    faults = []
    build = Build(root)
    layering = Layering(build)
    files = tree_files(root)
    present = set(files)

    owner = {}      # file: target
    for target in build.targets.values():
        for source in target.sources:
            owner.setdefault(source, target.name)
    for name, target in build.targets.items():
        if layering.layer_of_target[name] is None and name not in BUILD_SETTINGS:
            faults.append(f'CMake target {name} ({target.folder}/CMakeLists.txt) is in no layer '
                          'of tests/architecture/include_layers.py')

    def target_of(path):
        """The target that lists the file, or the source file beside it of the same name."""
        stem = os.path.splitext(path)[0]
        return owner.get(path) or next((owner[stem + s] for s in CPP_SUFFIXES if stem + s in owner),
                                       None)

    def layer_of_file(path):
        """(layer, part) of a file: its target's, else that of the folder's other files
        when they agree."""
        target = target_of(path)
        if target is not None:
            layer = layering.layer_of_target[target]
        else:
            if path.startswith('tests/'):
                return ('tests', None)
            folder = os.path.dirname(path)
            layers = {layering.layer_of_target[t] for f, t in owner.items()
                      if os.path.dirname(f) == folder}
            if len(layers) != 1:
                return None
            layer = layers.pop()
        if layer is None:
            return None
        return (layer, layering.part_of(layer, path) if layering.layers[layer].parts else None)

    def resolve(form, name, includer):
        candidates = [os.path.dirname(includer)] if form == '"' else []
        candidates += sorted(build.include_dirs)
        for folder in candidates:
            if os.path.isabs(name):
                path = os.path.relpath(os.path.normpath(name), root)
            else:
                path = os.path.normpath(os.path.join(folder, name))
            path = path.replace(os.sep, '/')
            if path in present:
                return path
        return None

    def linked(target):
        return Layering.closure(target, lambda t: build.targets[t].links if t in build.targets else ())

    seen_known = set()

    def fault(path, what, text):
        if (path, what) in KNOWN:
            seen_known.add((path, what))
        else:
            faults.append(f'{path}: {text}')

    # The link lines: only layers below, only the Qt modules of the layer.
    for name, target in sorted(build.targets.items()):
        layer = layering.layer_of_target[name]
        if layer is None or layer == 'tests':
            continue
        allowed_qt = layering.layers[layer].qt
        # A generator expression ($<$<BOOL:...>:Qt6::Widgets>) links what it names too.
        for link in (word for entry in target.links
                     for word in re.findall(r'\bQt6?::\w+|[\w.+-]+(?![\w:])', entry)):
            module = re.fullmatch(r'Qt6?::(\w+)', link)
            if module:
                if '*' not in allowed_qt and module.group(1) not in allowed_qt:
                    faults.append(f'{target.folder}/CMakeLists.txt: {name} links {link} '
                                  f'({layer} may use Qt {", ".join(allowed_qt)} alone)')
            elif link in layering.layer_of_target and link not in BUILD_SETTINGS:
                used = layering.layer_of_target[link]
                if used != layer and used not in layering.below[layer]:
                    faults.append(f'{target.folder}/CMakeLists.txt: {name} links {link} '
                                  f'({layer} may not use {used})')

    for path in files:
        if os.path.isdir(os.path.join(root, path)):
            faults.append(f'{path}: a symbolic link to a folder; the layers are read from files themselves')
            continue
        if not path.endswith(CPP_SUFFIXES):
            continue
        if os.path.islink(os.path.join(root, path)):
            faults.append(f'{path}: a symbolic link; the layers are read from files themselves')
            continue
        place = layer_of_file(path)
        if place is None:
            faults.append(f'{path}: in no layer (no CMake target holds it or the files beside it)')
            continue
        if place[0] == 'tests':
            continue
        layer, part = place
        if layering.layers[layer].parts and part is None:
            faults.append(f'{path}: in no part of {layer}')
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as handle:
            text = handle.read()
        allowed_qt = layering.layers[layer].qt
        target = target_of(path)
        forced = build.targets[target].forced if target else []
        included, names = read_source(text)
        for form, name in included + forced:
            if form == '?':
                faults.append(f'{path}: includes "{name}", a name a macro makes: say the file')
                continue
            header = resolve(form, name, path)
            if header is None:
                module = qt.module_of(name)
                if module and '*' not in allowed_qt and module not in allowed_qt:
                    fault(path, name, f'includes {name} (Qt{module}; {layer} may use Qt '
                                      f'{", ".join(allowed_qt)} alone)')
                continue
            used = layer_of_file(header)
            if used is None:
                fault(path, header, f'includes {header}, which is in no layer')
                continue
            if not layering.may_use(place, used):
                shown = used[1] or used[0]
                fault(path, header, f'includes {header} ({part or layer} may not use {shown})')
                continue
            # What a file uses, its target links: a header found only through the
            # include folders of a library it does not link builds by accident.
            source_target, used_target = target_of(path), target_of(header)
            if (source_target and used_target and used_target != source_target
                    and build.targets[used_target].library
                    and used_target not in linked(source_target)):
                fault(path, header, f'includes {header} of {used_target}, which {source_target} '
                                    'does not link')
        for window, maker in WINDOW_NAMES.items():
            if maker == layer or maker in layering.below[layer]:
                continue
            for name in sorted(n for n in names if window in n):
                fault(path, name, f'names the window {name} ({layer} may not know '
                                  f'{maker}\'s windows)')

    for edge in sorted(set(KNOWN) - seen_known):
        faults.append(f'{edge[0]} no longer uses {edge[1]}: remove it from KNOWN')
    faults += doc_table_faults(root)
    return faults


# ---- the guide ------------------------------------------------------------------------

GUIDE = 'docs/architecture.md'


def doc_table(root):
    """{layer: (Qt modules, uses)} from the table of layers in the guide."""
    with open(os.path.join(root, GUIDE), encoding='utf-8') as text:
        lines = text.read().splitlines()
    table, inside = {}, False
    for line in lines:
        if line.startswith('| layer | Qt | builds on'):
            inside = True
            continue
        if inside:
            if not line.startswith('|'):
                break
            cells = [c.strip() for c in line.strip('|').split('|')]
            if set(cells[0]) <= set('-: '):
                continue
            layer = re.match(r'`([^`]+)`', cells[0])
            qt = tuple(sorted(cells[1].replace('any', '*').replace(',', ' ').split()))
            table[layer.group(1) if layer else cells[0]] = (
                qt, tuple(sorted(re.findall(r'`([^`]+)`', cells[2]))))
    return table


def doc_table_faults(root):
    documented = doc_table(root)
    layering = Layering(None)
    wanted = {layer.name: (tuple(sorted(layer.qt)), tuple(layering.uses(layer.name))) for layer in LAYERS}
    if not documented:
        return [f'{GUIDE}: the table of layers ("| layer | Qt | builds on |") is missing']
    faults = []
    for name in sorted(set(wanted) | set(documented)):
        if documented.get(name) != wanted.get(name):
            faults.append(f'{GUIDE}: the table of layers says {name}: {documented.get(name)}, '
                          f'include_layers.py says {wanted.get(name)}')
    return faults


# ---- the self-test --------------------------------------------------------------------

# Each plant: (file, text appended, what the fault must say), or ([(file, text), ...],
# what the fault must say) for a plant in several files. Every one must fail.
PLANTS = (
    ('link/DeviceLink.cpp', '#include "app/TfMain.h"\n', 'link/DeviceLink.cpp: includes app/TfMain.h'),
    ('link/DeviceLink.cpp', '#include <app/TfMain.h>\n', 'includes app/TfMain.h'),
    ('link/DeviceLink.cpp', '#include "../app/TfMain.h"\n', 'includes app/TfMain.h'),
    ('link/DeviceLink.cpp', '  #  include<sheets/LoadSheet.h>\n', 'includes sheets/LoadSheet.h'),
    ('link/DeviceLink.cpp', '#/* a comment */include "app/TfMain.h"\n', 'includes app/TfMain.h'),
    ('link/DeviceLink.cpp', '#include \\\n    "app/TfMain.h"\n', 'includes app/TfMain.h'),
    ('link/DeviceLink.cpp', '#if __has_include(<app/TfMain.h>)\n#endif\n', 'includes app/TfMain.h'),
    ('link/DeviceLink.cpp', '#include_next <app/TfMain.h>\n', 'includes app/TfMain.h'),
    ('link/DeviceLink.cpp', '#define UP "app/TfMain.h"\n#include UP\n', 'a name a macro makes'),
    ('app/session/DeviceSession.cpp', '#include "TfMain.h"\n#include "../TfMain.h"\n',
     'includes app/TfMain.h (app/session may not use app)'),
    ('link/DeviceLink.cpp', '#include "tools/devsim/DeviceWire.h"\n', 'includes tools/devsim/DeviceWire.h'),
    ('link/DeviceLink.cpp', '#include "tests/support/CoreTestMain.cpp"\n', 'includes tests/support'),
    ('link/DeviceLink.cpp', '#include "bench/BenchSheet.h"\n', 'includes bench/BenchSheet.h'),
    ('link/protocol/DeviceProtocol.cpp', '#include "link/DeviceLink.h"\n', 'konfidor_device_protocol may not use konfidor_link'),
    ('tools/devsim/DeviceWire.cpp', '#include "link/protocol/DeviceProtocol.h"\n', 'includes link/protocol/DeviceProtocol.h'),
    ('platform/Variant.cpp', '#include <QApplication>\n', 'includes QApplication (QtWidgets'),
    ('script/TScript.cpp', '#include <QtWidgets/QWidget>\n', 'includes QtWidgets/QWidget'),
    ('diagnostics/log/DiagnosticLog.cpp', '#include <qwidget.h>\n', 'includes qwidget.h'),
    ('link/ClientSocket.cpp', '#include <QtGui>\n', 'includes QtGui'),
    ('script/TScript.cpp', 'void ShowMainWindowNow();\n', 'names the window ShowMainWindowNow'),
    ('sheets/LoadSheet.cpp', 'class TfWaitDialog;\n', 'names the window TfWaitDialog'),
    ('platform/CMakeLists.txt', 'target_link_libraries(konfidor_core PRIVATE Qt6::Widgets)\n',
     'konfidor_core links Qt6::Widgets'),
    ('diagnostics/log/CMakeLists.txt',
     'target_link_libraries(konfidor_log PUBLIC $<$<BOOL:ON>:Qt::Gui>)\n', 'konfidor_log links Qt::Gui'),
    ('script/CMakeLists.txt', 'target_link_libraries(konfidor_script PRIVATE konfidor_link)\n',
     'konfidor_script links konfidor_link'),
    ('tools/devsim/CMakeLists.txt', 'target_link_libraries(konfidor_devsim PRIVATE konfidor_link)\n',
     'konfidor_devsim links konfidor_link'),
    ('link/CMakeLists.txt', 'add_library(konfidor_sidestep STATIC Sidestep.cpp)\n',
     'konfidor_sidestep (link/CMakeLists.txt) is in no layer'),
    ('newfolder/Upward.cpp', '#include "app/TfMain.h"\n', 'newfolder/Upward.cpp: in no layer'),
    ('link/DeviceLink.cpp', '#include "{root}/app/TfMain.h"\n', 'includes app/TfMain.h'),
    ([('link/CMakeLists.txt', 'target_include_directories(konfidor_link PRIVATE ${KONFIDOR_SOURCE_ROOT}/app)\n'),
      ('link/DeviceLink.cpp', '#include "TfMain.h"\n')], 'includes app/TfMain.h'),
    ('link/CMakeLists.txt', 'target_precompile_headers(konfidor_link PRIVATE ../app/TfMain.h)\n',
     'link/DeviceLink.cpp: includes app/TfMain.h'),
    ('link/CMakeLists.txt', 'target_precompile_headers(konfidor_link PRIVATE "<QtWidgets/QWidget>")\n',
     'includes QtWidgets/QWidget'),
    ('link/CMakeLists.txt', 'target_compile_options(konfidor_link PRIVATE -include ${KONFIDOR_SOURCE_ROOT}/app/TfMain.h)\n',
     'includes app/TfMain.h'),
    ('script/CMakeLists.txt', 'link_libraries(Qt6::Widgets)\n', 'konfidor_script links Qt6::Widgets'),
    ('diagnostics/log/CMakeLists.txt',
     'set_property(TARGET konfidor_log APPEND PROPERTY INTERFACE_LINK_LIBRARIES konfidor_platform)\n',
     'konfidor_log links konfidor_platform'),
    ('script/CMakeLists.txt', 'add_compile_options(-include ${KONFIDOR_SOURCE_ROOT}/sheets/LoadSheet.h)\n',
     'script/TScript.cpp: includes sheets/LoadSheet.h'),
    ('link/CMakeLists.txt', 'qt_add_library(konfidor_aside STATIC DeviceLink.cpp)\n',
     'konfidor_aside (link/CMakeLists.txt) is in no layer'),
    ('link/Upward.h', ('symlink', '../app/TfMain.h'), 'link/Upward.h: a symbolic link'),
    ([('link/up', ('symlink', '../app')), ('link/DeviceLink.cpp', '#include "link/up/TfMain.h"\n')],
     'link/up: a symbolic link to a folder'),
    ('docs/architecture.md', '', 'the table of layers'),
)


def self_test(root, qt):
    failures = []
    with tempfile.TemporaryDirectory(prefix='layers-') as scratch:
        copy = os.path.join(scratch, 'tree')
        shutil.copytree(root, copy, symlinks=True, ignore=lambda folder, names: [
            n for n in names if n == '.git' or os.path.exists(os.path.join(folder, n, 'CMakeCache.txt'))])
        clean = check(copy, qt)
        if clean:
            failures.append('the tree itself fails:\n  ' + '\n  '.join(clean))
        for plant in PLANTS:
            edits, expected = ([plant[:2]], plant[2]) if len(plant) == 3 else plant
            kept = {}
            for path, planted in edits:
                full = os.path.join(copy, path)
                kept[full] = open(full, encoding='utf-8').read() if os.path.exists(full) else None
                os.makedirs(os.path.dirname(full), exist_ok=True)
                if isinstance(planted, tuple):
                    os.symlink(planted[1], full)
                    continue
                with open(full, 'w', encoding='utf-8') as text:
                    # The guide's plant drops the table of layers.
                    text.write(kept[full].replace('| layer | Qt | builds on', '| layers | Qt | on')
                               if path == GUIDE else (kept[full] or '') + planted.replace('{root}', copy))
            found = check(copy, qt)
            if not any(expected in f for f in found):
                failures.append(f'not caught: {edits} (wanted "{expected}", got {found[:5]})')
            for full, before in kept.items():
                os.remove(full)
                if before is not None:
                    with open(full, 'w', encoding='utf-8') as text:
                        text.write(before)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('root')
    add_qt_headers_option(parser)
    parser.add_argument('--self-test', action='store_true')
    args = parser.parse_args()
    qt = qt_modules(args.qt_headers)
    if qt is None:
        return 2
    root = os.path.abspath(args.root)
    if args.self_test:
        return self_test(root, qt)
    faults = check(root, qt)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
