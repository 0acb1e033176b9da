#!/usr/bin/env python3
"""Compiles program sources and headers on their own, syntax only, with the flags of a build.

check-compiles.py [--headers | --tests] BUILD_DIR [FILE...]

BUILD_DIR is a configured tree: its compile_commands.json gives each source its flags (a source
the build compiles in a unity batch, as it does the tests', takes the batch's), and a header takes
the flags of a source of its own folder (or the nearest folder above with one). A header is compiled as a file of one line
that includes it, so a header that leans on what its includer brought in fails here.

Without FILE arguments every program source and header is checked. With --headers the sources
are left to the build (which compiles each on its own), and so is a header whose own source
(Name.cpp beside Name.h) includes it first: that compile already proves it. With --tests the
files of the tests are checked instead, sources and headers alike (a header as --headers takes
it, with the flags of a source that includes it), each alone: a source that a unity batch would
compile after others could lean on what they brought in. A source the build compiled with
nothing before it (on its own, or first in its batch) and holds up to date is not compiled again:
that compile proves it. A file of the tests that no test program of this build compiles fails
the check, named: it would never be run; one that only a build configured otherwise compiles
(the fuzzing programs' own, listed by the configuration in CMakeFiles/zar-built-only-with.txt) is
named as left out. With FILE arguments only those files are checked: a source the build has not
seen yet (made since it was configured) takes the flags of a source of its folder, and a file of
the tests or the benchmarks is checked when the build compiles them. A named file that cannot be
checked (missing, not a source or header, outside the folders the build compiles) is refused with
the reason, and the check fails; so does a check that checked nothing.

A file that compiled is not compiled again while nothing it read (itself, each header it
included) has changed since, nor its flags: BUILD_DIR/check-compiles/stamps keeps what each read.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

# The program's own folders, which the test command builds file by file (the tests in unity
# batches).
PROGRAM_FOLDERS = ("platform", "document", "plot", "frame", "app", "resultviews", "spectrumviews",
                   "search", "databases", "interpretation", "tools")

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


# The file CMake writes for a unity batch: one include of each source, by its full path.
UNITY_BATCH = re.compile(r"^unity_\d+_(c|cxx)\.(c|cxx)$")


def batch_members(path, directory, arguments):
    """The sources of a unity batch, each with the batch's compile of it alone."""
    members = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = INCLUDE.match(line)
            if not match:
                continue
            source = os.path.realpath(os.path.join(directory, match.group(1)))
            own = [source if os.path.realpath(os.path.join(directory, a)) == path else a
                   for a in arguments]
            members.append((source, own))
    return members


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


# Folders whose files a build compiles only when it is configured with them.
OPTIONAL_FOLDERS = {"tests": "ZAR_BUILD_TESTS", "bench": "ZAR_BUILD_BENCH"}


def folder_flags(rel, flags_by_folder):
    """The folder whose flags a file of `rel` takes: its own or the nearest above with a built
    source, else (a folder of headers alone, such as a type library) a sibling folder of the same
    top folder; None when its top folder has no built source."""
    near = os.path.dirname(rel)
    while near not in flags_by_folder and near:
        near = os.path.dirname(near)
    if near in flags_by_folder:
        return near
    top_folder = rel.split(os.sep, 1)[0]
    return next((f for f in sorted(flags_by_folder) if f.split(os.sep, 1)[0] == top_folder), None)


def header_flags(root, rel, commands, flags_by_folder):
    """The directory and flags a header is checked with: those of its own source (the file of its
    name) where one is built, as its library compiles it; else its folder's. None when neither."""
    own = rel[:-2] + ".cpp"
    if own in commands:
        directory, flags = commands[own]
        source = os.path.realpath(os.path.join(root, own))
        return directory, [a for a in flags
                           if os.path.realpath(os.path.join(directory, a)) != source]
    near = folder_flags(rel, flags_by_folder)
    return None if near is None else flags_by_folder[near]


def header_unit(units, rel):
    """A file of one line that includes the header, made once (kept as long as it is the same)."""
    unit = os.path.join(units, rel.replace(os.sep, "__") + ".cpp")
    text = f'#include "{rel}"\n'
    if not os.path.exists(unit) or open(unit, encoding="utf-8").read() != text:
        with open(unit, "w", encoding="utf-8") as out:
            out.write(text)
    return unit


def stamp_of(units, rel):
    """Where the record of the last good check of a file lies."""
    return os.path.join(units, "stamps", rel.replace(os.sep, "__") + ".d")


def command_key(directory, arguments):
    return hashlib.sha1("\0".join([directory, *arguments]).encode()).hexdigest()


def unchanged_since_checked(stamp, key):
    """Whether the file's last good check had these flags and nothing it read changed since."""
    try:
        with open(stamp, encoding="utf-8") as f:
            lines = f.read().split("\n")
        made = os.path.getmtime(stamp)
    except OSError:
        return False
    if not lines or lines[0] != key:
        return False
    for dep in lines[1:]:
        if not dep:
            continue
        try:
            if os.path.getmtime(dep) >= made:
                return False
        except OSError:
            return False
    return True


def read_depfile(path, directory):
    """The files a compile read, from its make-style dependency file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\\\n", " ")
    text = text.split(": ", 1)[1] if ": " in text else ""
    return [os.path.realpath(os.path.join(directory, d.replace("\\ ", " ")))
            for d in re.findall(r"(?:\\ |[^\s])+", text)]


def named_jobs(names, root, build, units, commands, flags_by_folder):
    """The checks of the named files, and the refusals (file, reason) of those it cannot check."""
    jobs = []
    refused = []
    seen = set()
    for name in names:
        path = os.path.realpath(name)
        rel = os.path.relpath(path, root)
        top = rel.split(os.sep, 1)[0]
        if not os.path.isfile(path):
            refused.append((name, "no such file"))
            continue
        if rel.startswith("..") or path.startswith(build + os.sep):
            refused.append((name, "not a file of the repository"))
            continue
        if not rel.endswith((".cpp", ".h")):
            refused.append((name, "neither a source (.cpp) nor a header (.h)"))
            continue
        if os.sep not in rel:
            refused.append((name, "at the repository root, on no layer: no library builds it; "
                                  "put it in the folder it belongs to"))
            continue
        if top not in PROGRAM_FOLDERS and top not in OPTIONAL_FOLDERS:
            refused.append((name, f"in {top}/, a folder of no library of the program"))
            continue
        if rel in seen:
            continue
        seen.add(rel)
        if rel in commands:
            directory, flags = commands[rel]
            jobs.append((rel, directory, flags))
            continue
        if rel.endswith(".h") and rel[:-2] + ".cpp" in commands:
            directory, flags = header_flags(root, rel, commands, flags_by_folder)
            jobs.append((rel, directory, flags + [header_unit(units, rel)]))
            continue
        near = folder_flags(rel, flags_by_folder)
        if near is None:
            if top in OPTIONAL_FOLDERS:
                reason = (f"{build} does not build {top}/ (configured with "
                          f"-D{OPTIONAL_FOLDERS[top]}=OFF); name a build that does, such as "
                          "build-asan")
            else:
                reason = f"{build} builds no source of {top}/"
            refused.append((name, reason))
            continue
        directory, flags = flags_by_folder[near]
        if rel.endswith(".cpp"):
            # Made since the build was configured: the flags of its folder's sources.
            jobs.append((rel, directory, flags + [path]))
        else:
            jobs.append((rel, directory, flags + [header_unit(units, rel)]))
    return jobs, refused


def built_only_with(build):
    """The sources of the tests that only a build configured otherwise compiles: path -> option."""
    found = {}
    try:
        with open(os.path.join(build, "CMakeFiles", "zar-built-only-with.txt"),
                  encoding="utf-8") as f:
            for line in f:
                path, _, option = line.strip().rpartition(" ")
                if path:
                    found[path] = option
    except OSError:
        pass
    return found


def compiled_alone_by_build(compiled_alone):
    """The sources the build compiled with nothing before them, and holds up to date.

    A source built on its own, or the first of a unity batch, is compiled as the check would
    compile it: an object newer than everything it was made from proves it. A source ninja would
    build again (changed since) is checked as any other file.
    """
    by_directory = {}
    for output, (directory, rel) in compiled_alone.items():
        by_directory.setdefault(directory, {})[output] = rel
    compiled = set()
    for directory, alone in by_directory.items():
        result = subprocess.run(["ninja", "-C", directory, "-n", *sorted(alone)],
                                capture_output=True, text=True)
        if result.returncode != 0:
            continue
        stale = set()
        for line in result.stdout.splitlines():
            stale.update(word for word in line.split() if word in alone)
        compiled.update(rel for output, rel in alone.items() if output not in stale)
    return compiled


def main():
    args = sys.argv[1:]
    headers_only = bool(args) and args[0] == "--headers"
    tests_only = bool(args) and args[0] == "--tests"
    if headers_only or tests_only:
        args = args[1:]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = os.path.realpath(args[0])
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    names = args[1:]
    if (headers_only or tests_only) and names:
        print(f"{sys.argv[1]} checks the whole tree; name files without it", file=sys.stderr)
        return 2
    database = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(database):
        print(f"{build} is no configured build (it has no compile_commands.json)", file=sys.stderr)
        return 2
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)

    # Flags of each source, by its folder; each source's own compile, by path.
    flags_by_folder = {}
    commands = {}
    # What the build compiles with nothing before it, by its object: a source built on its own,
    # and the first source of a unity batch.
    compiled_alone = {}
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        compiles = [(path, arguments)]
        if path.startswith(build + os.sep) and UNITY_BATCH.match(os.path.basename(path)):
            compiles = batch_members(path, entry["directory"], arguments)
        if compiles and "-o" in arguments[:-1]:
            output = arguments[arguments.index("-o") + 1]
            compiled_alone[output] = (entry["directory"], os.path.relpath(compiles[0][0], root))
        for path, arguments in compiles:
            rel = os.path.relpath(path, root)
            if rel.startswith("..") or path.startswith(build + os.sep):
                continue
            top = rel.split(os.sep, 1)[0]
            if top not in PROGRAM_FOLDERS and top not in OPTIONAL_FOLDERS:
                continue
            flags = syntax_only(arguments)
            commands.setdefault(rel, (entry["directory"], flags))
            # The same flags without the source, for the headers of its folder.
            bare = [a for a in flags
                    if os.path.realpath(os.path.join(entry["directory"], a)) != path]
            flags_by_folder.setdefault(os.path.dirname(rel), (entry["directory"], bare))

    units = os.path.join(build, "check-compiles")
    os.makedirs(os.path.join(units, "stamps"), exist_ok=True)
    refused = []
    left_out = []
    compiled_by_build = set()
    if names:
        jobs, refused = named_jobs(names, root, build, units, commands, flags_by_folder)
    elif tests_only:
        if "tests" not in {rel.split(os.sep, 1)[0] for rel in commands}:
            print(f"{build} does not build the tests (configured with -DZAR_BUILD_TESTS=OFF); "
                  "name a build that does, such as build-asan", file=sys.stderr)
            return 2
        jobs = []
        # A header of the tests takes the flags of a source that includes it: what its program
        # defines for it (the plotting library's path) and links (its include folders).
        includers = {}
        for rel in sorted(commands):
            if rel.split(os.sep, 1)[0] != "tests" or not rel.endswith(".cpp"):
                continue
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                for line in f:
                    match = INCLUDE.match(line)
                    if match:
                        includers.setdefault(match.group(1), rel)
        compiled_by_build = compiled_alone_by_build(
            {output: place for output, place in compiled_alone.items()
             if place[1].split(os.sep, 1)[0] == "tests"})
        for folder, _dirs, files in os.walk(os.path.join(root, "tests")):
            for name in sorted(files):
                rel = os.path.relpath(os.path.join(folder, name), root)
                if name.endswith(".cpp"):
                    if rel in compiled_by_build:
                        continue
                    if rel in commands:
                        jobs.append((rel, *commands[rel]))
                    else:
                        left_out.append(rel)
                elif name.endswith(".h"):
                    own = rel[:-2] + ".cpp"
                    if own in commands and first_include(os.path.join(root, own)) == rel:
                        continue
                    if rel in includers:
                        directory, flags = commands[includers[rel]]
                        source = os.path.realpath(os.path.join(root, includers[rel]))
                        flags = [a for a in flags
                                 if os.path.realpath(os.path.join(directory, a)) != source]
                    else:
                        near = folder_flags(rel, flags_by_folder)
                        if near is None:
                            left_out.append(rel)
                            continue
                        directory, flags = flags_by_folder[near]
                    jobs.append((rel, directory, flags + [header_unit(units, rel)]))
    else:
        jobs = []
        sources = {rel for rel in commands if rel.split(os.sep, 1)[0] in PROGRAM_FOLDERS}
        if not headers_only:
            jobs = [(rel, *commands[rel]) for rel in sorted(sources)]
        for top in PROGRAM_FOLDERS:
            for folder, _dirs, files in os.walk(os.path.join(root, top)):
                for name in sorted(files):
                    if not name.endswith(".h"):
                        continue
                    rel = os.path.relpath(os.path.join(folder, name), root)
                    own = rel[:-2] + ".cpp"
                    if (headers_only and own in sources
                            and first_include(os.path.join(root, own)) == rel):
                        continue
                    found = header_flags(root, rel, commands, flags_by_folder)
                    if found is None:
                        print(f"{rel}: no source of its folder or above is built; cannot check it",
                              file=sys.stderr)
                        return 1
                    directory, flags = found
                    jobs.append((rel, directory, flags + [header_unit(units, rel)]))

    def compile_one(job):
        rel, directory, arguments = job
        stamp = stamp_of(units, rel)
        key = command_key(directory, arguments)
        if unchanged_since_checked(stamp, key):
            return rel, 0, "", False
        depfile = stamp + ".new"
        started = time.time()
        result = subprocess.run(arguments + ["-MD", "-MF", depfile], cwd=directory,
                                capture_output=True, text=True)
        if result.returncode == 0 and os.path.isfile(depfile):
            deps = read_depfile(depfile, directory)
            with open(stamp, "w", encoding="utf-8") as out:
                out.write("\n".join([key, *deps]) + "\n")
            # As old as the compile's start: a file changed while it ran is newer.
            os.utime(stamp, (started, started))
        else:
            try:
                os.remove(stamp)
            except OSError:
                pass
        try:
            os.remove(depfile)
        except OSError:
            pass
        return rel, result.returncode, result.stderr, True

    failed = []
    unchanged = 0
    workers = len(os.sched_getaffinity(0))
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for rel, code, errors, compiled in pool.map(compile_one, jobs):
            unchanged += 0 if compiled else 1
            if code != 0:
                failed.append(rel)
                sys.stderr.write(errors)
    status = 0
    if failed:
        print(f"{len(failed)} of {len(jobs)} files do not compile on their own "
              "(each file includes what it uses):", file=sys.stderr)
        for rel in sorted(failed):
            print(f"  {rel}", file=sys.stderr)
        status = 1
    elif jobs:
        print(("1 file compiles on its own" if len(jobs) == 1
               else f"{len(jobs)} files compile on their own") +
              (f" ({unchanged} unchanged since their last check)" if unchanged else ""))
    if compiled_by_build:
        print(f"{len(compiled_by_build)} sources of the tests were compiled on their own by the "
              "build itself")
    if refused:
        print(f"{len(refused)} named {'file' if len(refused) == 1 else 'files'} cannot be checked:",
              file=sys.stderr)
        for name, reason in refused:
            print(f"  {name}: {reason}", file=sys.stderr)
        status = 1
    if left_out:
        elsewhere = built_only_with(build)
        for rel in left_out:
            if rel in elsewhere:
                print(f"{rel} is compiled only with -D{elsewhere[rel]}=ON: left out of this build")
        unbuilt = [rel for rel in left_out if rel not in elsewhere]
        if unbuilt:
            print(("1 file of the tests is" if len(unbuilt) == 1
                   else f"{len(unbuilt)} files of the tests are") +
                  " built by no test program, and so never run (a source is built by the program "
                  "of its folder, and of the folders its SUBFOLDERS name):", file=sys.stderr)
            for rel in unbuilt:
                print(f"  {rel}", file=sys.stderr)
            status = 1
    if not jobs and not refused:
        print("no file was checked", file=sys.stderr)
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
