#!/usr/bin/env python3
"""Compiles program sources and headers on their own, syntax only, with the flags of a build.

check-compiles.py [--headers] BUILD_DIR [FILE...]

BUILD_DIR is a configured tree that builds file by file (not in unity batches): its
compile_commands.json gives each source its flags, and a header takes the flags of a source of
its own folder (or the nearest folder above with one). A header is compiled as a file of one line
that includes it, so a header that leans on what its includer brought in fails here.

Without FILE arguments every program source and header is checked. With --headers the sources
are left to the build (which compiles each on its own), and so is a header whose own source
(Name.cpp beside Name.h) includes it first: that compile already proves it. With FILE arguments
only those files are checked.
"""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

# The program's own folders; tests and benchmarks are built file by file by the test command.
PROGRAM_FOLDERS = ("platform", "document", "plot", "frame", "app", "resultviews", "spectrumviews",
                   "search", "databases", "interpretation", "tools")

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def syntax_only(arguments):
    """The compile command with its output and optimisation dropped and -fsyntax-only added."""
    kept = []
    skip = False
    for arg in arguments:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD") or arg.startswith("-O") or arg.startswith("-g"):
            continue
        kept.append(arg)
    return kept + ["-fsyntax-only"]


def first_include(path):
    """The first file a source includes, as written; None for none."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = INCLUDE.match(line)
            if match:
                return match.group(1)
    return None


def main():
    args = sys.argv[1:]
    headers_only = bool(args) and args[0] == "--headers"
    if headers_only:
        args = args[1:]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = os.path.realpath(args[0])
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    wanted = {os.path.realpath(f) for f in args[1:]}
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)

    # Flags of each program source, by its folder; the sources, by path.
    flags_by_folder = {}
    sources = set()
    jobs = []
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        rel = os.path.relpath(path, root)
        if rel.startswith("..") or path.startswith(build + os.sep):
            continue
        if rel.split(os.sep, 1)[0] not in PROGRAM_FOLDERS:
            continue
        if "unity_" in os.path.basename(path):
            print(f"{build} builds in unity batches; configure it file by file", file=sys.stderr)
            return 2
        sources.add(rel)
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        flags = syntax_only(arguments)
        # The same flags without the source, for the headers of its folder.
        bare = [a for a in flags
                if os.path.realpath(os.path.join(entry["directory"], a)) != path]
        flags_by_folder.setdefault(os.path.dirname(rel), (entry["directory"], bare))
        if (wanted and path in wanted) or (not wanted and not headers_only):
            jobs.append((rel, entry["directory"], flags))

    units = os.path.join(build, "check-compiles")
    os.makedirs(units, exist_ok=True)
    for top in PROGRAM_FOLDERS:
        for folder, _dirs, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(".h"):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                if wanted and path not in wanted:
                    continue
                own = rel[:-2] + ".cpp"
                if (not wanted and headers_only and own in sources
                        and first_include(os.path.join(root, own)) == rel):
                    continue
                near = os.path.dirname(rel)
                while near not in flags_by_folder and near:
                    near = os.path.dirname(near)
                if near not in flags_by_folder:
                    # A folder of headers alone (a type library): the flags of a sibling folder.
                    top_folder = rel.split(os.sep, 1)[0]
                    near = next((f for f in sorted(flags_by_folder)
                                 if f.split(os.sep, 1)[0] == top_folder), None)
                if near is None:
                    print(f"{rel}: no source of its folder or above is built; cannot check it",
                          file=sys.stderr)
                    return 1
                directory, flags = flags_by_folder[near]
                unit = os.path.join(units, rel.replace(os.sep, "__") + ".cpp")
                text = f'#include "{rel}"\n'
                if not os.path.exists(unit) or open(unit, encoding="utf-8").read() != text:
                    with open(unit, "w", encoding="utf-8") as out:
                        out.write(text)
                jobs.append((rel, directory, flags + [unit]))

    def compile_one(job):
        rel, directory, arguments = job
        result = subprocess.run(arguments, cwd=directory, capture_output=True, text=True)
        return rel, result.returncode, result.stderr

    failed = []
    workers = len(os.sched_getaffinity(0))
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for rel, code, errors in pool.map(compile_one, jobs):
            if code != 0:
                failed.append(rel)
                sys.stderr.write(errors)
    if failed:
        print(f"{len(failed)} of {len(jobs)} files do not compile on their own "
              "(each file includes what it uses):", file=sys.stderr)
        for rel in sorted(failed):
            print(f"  {rel}", file=sys.stderr)
        return 1
    print(f"{len(jobs)} files compile on their own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
