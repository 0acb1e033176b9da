#!/usr/bin/env bash
# Reads every #include of the program's sources and fails on one that goes against the layers (an
# include goes only to the same layer or a lower one), or that does not name its file from the
# repository root. An include in angle brackets that begins with one of the repository's own
# folders is read the same way as a quoted one:
#   0 platform/   1 document/, plot/   2 the subsystems' engines (search/, databases/,
#   spectrumviews/, interpretation/, resultviews/ at their roots) and tools/   3 document/hub/
#   4 frame/   5 the subsystems' windows (<subsystem>/views/)   6 app/
# Tests and benchmarks may include anything of the program; the program includes nothing of
# theirs. A source in a folder that stands on no layer is refused until the folder is placed
# here and in cmake/ZarHelpers.cmake; a source at the repository root stands on none, and so does
# an include of one. The same order is kept by what each target links, read by the first step of
# every build from the link lines the generator wrote (cmake/check-links.py).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sources.sh

list="$(mktemp)"
trap 'rm -f "$list"' EXIT
zar_sources '*.cpp' '*.h' >"$list"
awk '
function layer(path) {
    if (path ~ /^(tests|bench)\//) return 7
    if (path ~ /^app\//) return 6
    if (path ~ /^(search|databases|spectrumviews|interpretation|resultviews)\/views\//) return 5
    if (path ~ /^frame\//) return 4
    if (path ~ /^document\/hub\//) return 3
    if (path ~ /^(search|databases|spectrumviews|interpretation|resultviews|tools)\//) return 2
    if (path ~ /^(document|plot)\//) return 1
    if (path ~ /^platform\//) return 0
    return -1
}
BEGIN { names[0] = "platform"; names[1] = "document and plot"; names[2] = "engines";
        names[3] = "the document hub"; names[4] = "frame"; names[5] = "views"; names[6] = "app";
        names[7] = "tests and benchmarks" }
NR == FNR {
    known[$0] = 1
    top = $0
    if (sub(/\/.*$/, "", top)) folders[top] = 1
    next
}
FNR == 1 {
    file = FILENAME
    mine = layer(file)
    if (mine < 0 && file !~ /\//) {
        printf "%s: a source at the repository root stands on no layer; put it in the folder it belongs to\n", file
        bad = 1
    } else if (mine < 0) {
        top = file
        sub(/\/.*$/, "", top)
        printf "%s: the folder %s/ stands on no layer; place it in scripts/check-layers.sh and cmake/ZarHelpers.cmake\n", file, top
        bad = 1
    }
}
/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
    line = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
    quoted = substr(line, 1, 1) == "\""
    sub(/^[<"]/, "", line)
    sub(/[>"].*$/, "", line)
    target = line
    top = target
    # An include in angle brackets of a file of the repository: under one of its folders, or
    # at its root (which is on every include path too).
    ours = (sub(/\/.*$/, "", top) && (top in folders)) || (target in known)
    if (!quoted && !ours) next
    if (!(target in known)) {
        printf "%s:%d: \"%s\" does not name a file from the repository root\n", file, FNR, target
        bad = 1
        next
    }
    theirs = layer(target)
    if (theirs < 0) {
        printf "%s:%d: includes %s, which stands on no layer\n", file, FNR, target
        bad = 1
    } else if (mine >= 0 && mine < 7 && theirs > mine) {
        printf "%s:%d: includes %s: %s may not include %s\n", file, FNR, target, names[mine], names[theirs]
        bad = 1
    }
}
END { exit bad }
' "$list" $(grep -v -E '^(tests|bench)/' "$list")
