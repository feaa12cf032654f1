#!/usr/bin/env python3
"""Checks that the project's code includes and links only downward.

Every source folder stands on a floor: it may include the project's headers and link the project's
libraries of the folders its row below names, and its own. A folder's row covers its subfolders
unless they have a row of their own. Includes are read from the sources; links from the file that
CMake writes at configure time (tests/floors/CMakeLists.txt), one library per line:
    <target> TAB <folder of its CMakeLists> TAB <linked target>,<linked target>...

    check-floors.py <source root> <links file>     checks the tree, prints every breach
    check-floors.py --self-test                    shows that a planted breach is caught
"""

import os
import re
import sys
import tempfile

PLATFORM = "dsp/vector/platform"
PRIMITIVES = ["dsp/primitives/vector", "dsp/primitives/fft", "dsp/primitives/variants", "dsp/primitives/variants/vector"]
VECTOR = "dsp/vector"
CONTAINERS = "dsp/engine/containers"
DSP_BELOW_ENGINE = [PLATFORM, *PRIMITIVES, VECTOR, CONTAINERS]
DSP = [*DSP_BELOW_ENGINE, "dsp/engine", "dsp/keydetect"]
# JUCE, compiled once for the build (cmake/JuceLibrary.cmake): the user interface's floor, never
# the signal processing's.
JUCE = "juce"
# Plain C++ text checks without JUCE, below everything that reads bytes from outside.
TEXT = "framework/text"
FRAMEWORK = [TEXT, "framework/binding", "framework/layout", "framework/ui"]
SETTINGS = "plugin/settings"
PROCESSOR = "plugin/processor"
EDITOR = "plugin/editor"
PLUGIN = ["plugin", SETTINGS, PROCESSOR, EDITOR]

FLOORS = {
    PLATFORM: [],
    "dsp/primitives/vector": [PLATFORM],
    "dsp/primitives/fft": [PLATFORM, "dsp/primitives/vector"],
    "dsp/primitives/variants": [PLATFORM, "dsp/primitives/fft"],
    # The vector variants call the vector primitives' group division and float sum, and share the
    # build sets with the FFT variants.
    "dsp/primitives/variants/vector": [PLATFORM, "dsp/primitives/vector", "dsp/primitives/variants"],
    VECTOR: [PLATFORM, *PRIMITIVES],
    CONTAINERS: [PLATFORM, VECTOR],
    "dsp/engine": [PLATFORM, *PRIMITIVES, VECTOR, CONTAINERS],
    "dsp/keydetect": [PLATFORM, *PRIMITIVES, VECTOR, CONTAINERS],
    TEXT: [],
    "framework/binding": [JUCE],
    "framework/layout": [JUCE, "framework/binding"],
    "framework/ui": [JUCE, "framework/binding", "framework/layout"],
    # The settings file stands on JUCE and the text checks alone; the processor runs the engine and
    # the key detector and shares the settings; the editor shows the processor; the plug-in's shared
    # code (plugin/) ties the two together.
    SETTINGS: [JUCE, TEXT],
    PROCESSOR: [JUCE, *FRAMEWORK, *DSP, SETTINGS],
    EDITOR: [JUCE, *FRAMEWORK, *DSP, SETTINGS, PROCESSOR],
    "plugin": [JUCE, *FRAMEWORK, *DSP, SETTINGS, PROCESSOR, EDITOR],
    # The AAX binding is plain C++ without JUCE, its effect side on its foundation; only Melvora's own
    # wrapper stands on the plug-in.
    "hosts/aax": [],
    "hosts/aax/effect": ["hosts/aax"],
    "hosts/aax/melvora": [JUCE, *FRAMEWORK, *DSP, *PLUGIN, "hosts/aax", "hosts/aax/effect"],
    # The command-line tools share their host library and the example melody.
    "tools": [JUCE, *FRAMEWORK, *DSP, *PLUGIN, "tools"],
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def floor_of(folder):
    """The row that governs a folder (its longest prefix among the rows), or None."""
    best = None
    for row in FLOORS:
        if folder == row or folder.startswith(row + "/"):
            if best is None or len(row) > len(best):
                best = row
    return best


def may_use(user_folder, used_folder):
    user_row = floor_of(user_folder)
    if user_row is None:
        return True
    used_row = floor_of(used_folder) if used_folder != JUCE else JUCE
    if used_row is None or used_row == user_row:
        return True
    return used_row in FLOORS[user_row]


def include_breaches(root):
    breaches = []
    for top in sorted({row.split("/")[0] for row in FLOORS}):
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            user = os.path.relpath(folder, root)
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for included in INCLUDE.findall(source.read()):
                        if not os.path.exists(os.path.join(root, included)):
                            continue  # a header beside the source, or a generated one
                        if not may_use(user, os.path.dirname(included)):
                            breaches.append(f"{os.path.relpath(path, root)} includes {included}")
    return breaches


def link_breaches(links_path):
    folders = {}
    edges = []
    with open(links_path, encoding="utf-8") as links:
        for line in links:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 3:
                continue
            target, folder, linked = fields
            folders[target] = folder
            edges += [(target, used) for used in linked.split(",") if used]
    breaches = []
    for target, used in edges:
        if used not in folders:
            continue  # outside the project: system libraries, GoogleTest, JUCE's own modules
        if not may_use(folders[target], folders[used]):
            breaches.append(f"{target} ({folders[target]}) links {used} ({folders[used]})")
    return breaches


def check(root, links_path):
    breaches = include_breaches(root) + link_breaches(links_path)
    for breach in breaches:
        print(f"against the floors: {breach}")
    return not breaches


def self_test():
    """A small tree with upward includes and links: each must be reported, and nothing else."""
    with tempfile.TemporaryDirectory() as root:
        def write(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)

        write("dsp/vector/platform/Status.h", "#pragma once\n")
        write("dsp/vector/VectorTable.h", '#include "dsp/vector/platform/Status.h"\n')
        write("dsp/engine/containers/Vector.h", '#include "dsp/vector/VectorTable.h"\n')
        write("dsp/keydetect/Key.cpp", '#include "dsp/engine/containers/Vector.h"\n#include <vector>\n')
        write("dsp/primitives/vector/Kernels.cpp", '#include "dsp/vector/VectorTable.h"\n')
        write("plugin/editor/Editor.h", '#include "plugin/processor/Plugin.h"\n')
        write("plugin/processor/Plugin.h", "#pragma once\n")
        write("plugin/processor/Plugin.cpp", '#include "plugin/editor/Editor.h"\n')
        write("links.txt", "melvora_dsp_vector\tdsp/vector\tmelvora_dsp_platform\n"
                           "melvora_dsp_platform\tdsp/vector/platform\tmelvora_dsp_vector,pthread\n"
                           "melvora_juce\tjuce\t\n"
                           "melvora_framework_ui\tframework/ui\tmelvora_juce\n"
                           "melvora_plugin_processor\tplugin/processor\tmelvora_plugin_editor\n"
                           "melvora_plugin_editor\tplugin/editor\tmelvora_plugin_processor\n")
        includes = include_breaches(root)
        links = link_breaches(os.path.join(root, "links.txt"))
    expected_includes = ["dsp/primitives/vector/Kernels.cpp includes dsp/vector/VectorTable.h",
                         "plugin/processor/Plugin.cpp includes plugin/editor/Editor.h"]
    expected_links = ["melvora_dsp_platform (dsp/vector/platform) links melvora_dsp_vector (dsp/vector)",
                      "melvora_plugin_processor (plugin/processor) links melvora_plugin_editor (plugin/editor)"]
    if includes != expected_includes or links != expected_links:
        print(f"planted breaches not reported as expected: {includes} {links}")
        return False
    return True


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(argv) != 3:
        print(__doc__)
        return 2
    return 0 if check(argv[1], argv[2]) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
