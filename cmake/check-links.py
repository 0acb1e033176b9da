#!/usr/bin/env python3
"""Checks what every target of the tree really links against the layers.

check-links.py BUILD_DIR LAYERS_FILE

Reads the link and archive lines that the generator wrote for every target (BUILD_DIR/build.ninja
and what it includes) and maps each file they name to the target that makes it: a library's
archive or shared object, by path or by -l name, in the link line, the link flags or -Wl, lists;
the objects of another target among a target's own; and, for a static library (whose archive
line names none of its links), the libraries the build makes it after, which are its links. So
every way of writing a link is read the same way: a name, $<TARGET_FILE:...>, $<TARGET_OBJECTS:...>,
a path, an imported target of the tree's own file, INTERFACE_LINK_LIBRARIES_DIRECT.

LAYERS_FILE, written by cmake/ZarHelpers.cmake at configuration, gives each target of the tree a
line of tab-separated fields: name, type, folder, layer (-1: not checked), whether it drives the
whole main window (and so may link app/), and the targets its written links reach.

A target fails when it links a target of a higher layer, or one that its written links
(target_link_libraries) do not reach, on which the configuration's own checks (cycles, the tests'
links, includes) would not see it. A link that a target has only through another library it
links is that library's to answer for, and is named there. The check fails naming each target,
what it links, and where its line names it.
"""

import os
import re
import shlex
import sys

LINK_RULE = re.compile(r"^[A-Za-z0-9]+_(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)"
                       r"_LINKER__")
OBJECT_OF = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")
# The variables of a link statement that reach the linker (or the archiver).
LINE_VARIABLES = {
    "LINK_LIBRARIES": "its link line",
    "LINK_FLAGS": "its link flags",
    "LINK_PATH": "its link path",
    "FLAGS": "the compile flags of its link",
    "LANGUAGE_COMPILE_FLAGS": "the compile flags of its link",
}


def unescape(text):
    """A ninja value with its escapes ($$, $ , $:) read."""
    return re.sub(r"\$([$ :])", r"\1", text)


def split_paths(text):
    """The paths of a build line's part, split at unescaped spaces."""
    parts = re.split(r"(?<!\$) +", text.strip())
    return [unescape(p) for p in parts if p]


def logical_lines(path):
    """The lines of a ninja file with its `$` line continuations joined."""
    with open(path, encoding="utf-8", errors="replace") as f:
        pending = ""
        for raw in f:
            line = raw.rstrip("\n")
            # A line ends in a continuation when it ends in an odd run of `$`.
            run = len(line) - len(line.rstrip("$"))
            if run % 2 == 1:
                pending += line[:-1]
                continue
            if pending:
                line = pending + line.lstrip(" ")
                pending = ""
            yield line
        if pending:
            yield pending


def build_statements(build, name="build.ninja"):
    """Every build statement of the build's ninja files: (outputs, rule, explicit inputs,
    implicit inputs, order-only inputs, variables)."""
    statement = None
    for line in logical_lines(os.path.join(build, name)):
        if statement is not None and line.startswith("  "):
            key, _, value = line.strip().partition(" = ")
            statement[5][key] = unescape(value)
            continue
        if statement is not None:
            yield statement
            statement = None
        if line.startswith(("include ", "subninja ")):
            yield from build_statements(build, unescape(line.split(" ", 1)[1].strip()))
        elif line.startswith("build "):
            # build OUTPUTS [| IMPLICIT OUTPUTS]: RULE INPUTS [| IMPLICIT] [|| ORDER-ONLY]
            head, rest = re.split(r"(?<!\$):", line[len("build "):], maxsplit=1)
            outputs = split_paths(head.split(" | ")[0])
            rest = rest.strip()
            rule, _, inputs = rest.partition(" ")
            inputs, _, order_only = (" " + inputs + " ").partition(" || ")
            explicit, _, implicit = inputs.partition(" | ")
            statement = (outputs, rule, split_paths(explicit), split_paths(implicit),
                         split_paths(order_only), {})
    if statement is not None:
        yield statement


def read_layers(path):
    """The tree's targets as configured: name -> (type, folder, layer, drives, written reach)."""
    targets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 6:
                continue
            name, kind, folder, layer, drives, written = fields[:6]
            targets[name] = (kind, folder, int(layer), drives == "1", set(written.split()))
    return targets


class Build:
    """What the build.ninja of a build makes, by target."""

    def __init__(self, build, targets):
        self.build = build
        self.targets = targets
        self.links = {}  # target -> (kind, statement)
        self.artifacts = {}  # real path -> target
        phonies = []
        statements = []
        for statement in build_statements(build):
            outputs, rule, explicit = statement[:3]
            match = LINK_RULE.match(rule)
            if match:
                statements.append((match.group(1), statement))
            elif rule == "phony" and len(outputs) == 1 and len(explicit) == 1:
                phonies.append((outputs[0], explicit[0]))
        made_by = {}
        for kind, statement in statements:
            made_by[statement[0][0]] = (kind, statement)
        # Each target has a phony statement of its own name for its file.
        for name, made in phonies:
            if name in targets and made in made_by:
                self.links[name] = made_by[made]
                if made_by[made][0] != "MODULE_LIBRARY":
                    self.artifacts[self.real(made)] = name
        self.by_file_name = {}
        for path, name in self.artifacts.items():
            self.by_file_name.setdefault(os.path.basename(path), name)

    def real(self, path):
        return os.path.realpath(os.path.join(self.build, path))

    def target_of_path(self, path):
        """The target whose file or object a path is, or None."""
        name = self.artifacts.get(self.real(path))
        if name:
            return name, f"{name}'s file {path}"
        match = OBJECT_OF.search(path.replace(os.sep, "/"))
        if match and match.group(1) in self.targets and path.endswith((".o", ".obj")):
            return match.group(1), f"the objects of {match.group(1)} ({path})"
        return None

    def targets_of_token(self, token):
        """The targets a token of a link line names: a path, a -l name, or a -Wl, list of them."""
        pieces = [token]
        if token.startswith(("-Wl,", "-Xlinker,")):
            pieces = token.split(",")[1:]
        found = []
        for piece in pieces:
            if piece.startswith("-l:"):
                name = self.by_file_name.get(piece[3:])
            elif piece.startswith("-l"):
                name = (self.by_file_name.get(f"lib{piece[2:]}.a")
                        or self.by_file_name.get(f"lib{piece[2:]}.so"))
            else:
                # A path, or an option that ends in one (--whole-archive=..., --just-symbols=...).
                path = piece.split("=", 1)[1] if piece.startswith("-") and "=" in piece else piece
                if path.startswith("-") or not path:
                    continue
                hit = self.target_of_path(path)
                if hit:
                    found.append((hit[0], token))
                continue
            if name:
                found.append((name, token))
        return found

    def linked(self, target):
        """What the target links, each with where its line names it: target -> reason."""
        kind, statement = self.links[target]
        outputs, _rule, explicit, _implicit, order_only, variables = statement
        reached = {}
        for path in explicit:
            hit = self.target_of_path(path)
            if hit and hit[0] != target:
                reached.setdefault(hit[0], f"{hit[1]} among its inputs")
        for variable, where in LINE_VARIABLES.items():
            try:
                tokens = shlex.split(variables.get(variable, ""))
            except ValueError:
                tokens = variables.get(variable, "").split()
            for token in tokens:
                for name, written in self.targets_of_token(token):
                    if name != target:
                        reached.setdefault(name, f"{written} in {where}")
        if kind == "STATIC_LIBRARY":
            # An archive's line names none of its links: they are the libraries it is made after.
            for path in order_only:
                name = self.artifacts.get(self.real(path))
                if name and name != target:
                    reached.setdefault(name, f"its link interface (it is built after {path})")
        return reached


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build, layers_file = (os.path.realpath(a) for a in sys.argv[1:])
    if not os.path.isfile(os.path.join(build, "build.ninja")):
        print(f"{build} has no build.ninja: the link check reads the lines the Ninja generator "
              "writes", file=sys.stderr)
        return 2
    targets = read_layers(layers_file)
    made = Build(build, targets)
    reach = {name: made.linked(name) for name in made.links}
    errors = []
    for target in sorted(reach):
        _kind, folder, layer, drives, written = targets[target]
        for dep, where in sorted(reach[target].items()):
            # A link through another library the target links is that library's.
            if any(dep in reach.get(other, {}) for other in reach[target] if other != dep):
                continue
            _dep_kind, dep_folder, dep_layer, _d, _w = targets[dep]
            if (layer >= 0 and dep_layer > layer
                    and not (drives and re.match(r"^(tests/)?app(/|$)", dep_folder))):
                errors.append(f"{target} ({folder}/) links {dep} ({dep_folder}/), a higher layer: "
                              f"by {where}")
            elif dep not in written:
                errors.append(f"{target} ({folder}/) links {dep} ({dep_folder}/) by {where}, "
                              "which none of its target_link_libraries reaches: link it by name, "
                              "so that the configuration sees it")
    if errors:
        print("The build's links break the layers (read from what the build links by "
              "cmake/check-links.py):\n  " + "\n  ".join(errors), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
