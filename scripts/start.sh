#!/usr/bin/env bash
# Starts the program of a build folder on the demo data: start.sh BUILD_DIR [program arguments].
# scripts/run.sh ends with it; the test command starts its own build the same way.
set -euo pipefail
build="$1"
shift
program="$build/bin/ZarvikBrowser"
# The demo data set lives in the program's data folder, where File > Open starts; the settings
# point the results, database and sequence folders at it, so that File > Open TurboSORVEX
# Results starts in its results.
demo="${XDG_DATA_HOME:-$HOME/.local/share}/Korvath/Veltrix/demo"
"$build/bin/zar-make-demo" --set-folders "$demo"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "There is no display to show the program's window on." >&2
  echo "Run it from a desktop session, or under a virtual display:" >&2
  echo "  xvfb-run -a -s '-screen 0 1600x1000x24' bash scripts/run.sh" >&2
  exit 1
fi
echo "Open $demo/demo.mzML with File > Open, then its results with File > Open TurboSORVEX Results."
exec "$program" "$@"
