#!/usr/bin/env bash
# Reads every quoted #include of the program's sources and fails on one that goes against the
# layers (an include goes only to the same layer or a lower one), or that does not name its file
# from the repository root:
#   0 platform/   1 document/, plot/   2 the subsystems' engines (search/, databases/,
#   spectrumviews/, interpretation/, resultviews/ at their roots) and tools/   3 document/hub/
#   4 frame/   5 the subsystems' windows (<subsystem>/views/)   6 app/
# Tests and benchmarks may include anything. The same order is kept by the libraries' links
# (cmake/ZarHelpers.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' >"${TMPDIR:-/tmp}/zar-sources.$$"
trap 'rm -f "${TMPDIR:-/tmp}/zar-sources.$$"' EXIT
awk '
function layer(path) {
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
        names[3] = "the document hub"; names[4] = "frame"; names[5] = "views"; names[6] = "app" }
NR == FNR { known[$0] = 1; next }
FNR == 1 { file = FILENAME; mine = layer(file) }
/^[ \t]*#[ \t]*include[ \t]*"/ {
    line = $0
    sub(/^[^"]*"/, "", line)
    sub(/".*$/, "", line)
    target = line
    if (!(target in known)) {
        printf "%s:%d: \"%s\" does not name a file from the repository root\n", file, FNR, target
        bad = 1
        next
    }
    theirs = layer(target)
    if (mine >= 0 && theirs > mine) {
        printf "%s:%d: includes %s: %s may not include %s\n", file, FNR, target, names[mine], names[theirs]
        bad = 1
    }
}
END { exit bad }
' "${TMPDIR:-/tmp}/zar-sources.$$" $(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' ':!tests/' ':!bench/')
