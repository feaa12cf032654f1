#!/usr/bin/env python3
"""Compiles the project's own sources once more as the Release build does (-O3), warnings as errors,
and stops there: nothing is linked, and JUCE's sources (Debian's modules, the patched copy, the
generated binary data) are not compiled. The optimiser's analyses find warnings that the sanitized
build at -Og never sees (-Wmaybe-uninitialized, -Wrestrict through inlined library code).

Usage: scripts/check-release-warnings.py <build folder> <jobs>
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

source = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
build = os.path.realpath(sys.argv[1])
jobs = int(sys.argv[2])


def inside(path, folder):
    return os.path.commonpath([path, folder]) == folder


subprocess.run(["cmake", "-G", "Ninja", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                "-DMELVORA_WERROR=ON", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"], check=True, stdout=subprocess.DEVNULL)

# The tree's own files and the batches CMake makes of them; everything else under the build folder
# and outside the tree is JUCE's. The signal-processing libraries (dsp/) are left out: they keep their
# own -O3 in every optimised build, so the sanitized build already compiles them so, warnings as
# errors (a third of this check's time).
objects = {}
with open(os.path.join(build, "compile_commands.json")) as f:
    for entry in json.load(f):
        file = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if inside(file, source) and (not inside(file, build) or os.path.basename(os.path.dirname(file)) == "Unity"):
            arguments = shlex.split(entry["command"])
            output = arguments[arguments.index("-o") + 1]
            if not output.startswith("dsp/"):
                objects[output] = entry
if not objects:
    sys.exit("check-release-warnings: no sources found")

# Ninja compiles an object as soon as the headers it reads are generated, without building the
# libraries its target links; but a target made to depend on a program (a test that runs a tool)
# compiles only once the program is linked. Those objects are compiled here directly, after Ninja has
# made every generated header.
def target_of(output):
    return re.search(r"CMakeFiles/([^/]+)\.dir/", output).group(1)


def waits_for_a_link(target):
    inputs = subprocess.run(["ninja", "-C", build, "-t", "inputs", f"cmake_object_order_depends_target_{target}"],
                            check=True, capture_output=True, text=True).stdout.split()
    return any(i.endswith(".a") for i in inputs)


gated = {t for t in {target_of(o) for o in objects} if waits_for_a_link(t)}
by_ninja = [o for o in objects if target_of(o) not in gated]
direct = [objects[o] for o in objects if target_of(o) in gated]

subprocess.run(["ninja", "-C", build, "-j", str(jobs)] + by_ninja, check=True)


def compile_directly(entry):
    return subprocess.run(shlex.split(entry["command"]), cwd=entry["directory"], capture_output=True, text=True)


with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    failed = [r for r in pool.map(compile_directly, direct) if r.returncode != 0]
for result in failed:
    sys.stderr.write(result.stdout + result.stderr)
sys.exit(1 if failed else 0)
