#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the demo data.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
. "$here/scripts/run-options.sh"
bash "$here/scripts/build.sh" "$here/build-release" "${zar_run_options[@]}"
exec bash "$here/scripts/start.sh" "$here/build-release"
