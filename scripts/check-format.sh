#!/usr/bin/env bash
# Fails when a C++ source of the repository (new files not yet added to git too) differs from what
# .clang-format makes of it. Formats them all: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sources.sh
if [ "${1:-}" = "--fix" ]; then
  zar_sources '*.cpp' '*.h' | tr '\n' '\0' | xargs -0 -r -n 50 clang-format -i
  exit 0
fi
if ! zar_sources '*.cpp' '*.h' | tr '\n' '\0' | xargs -0 -r -n 50 -P "$(nproc)" clang-format --dry-run --Werror; then
  echo "These sources differ from .clang-format; scripts/check-format.sh --fix formats them." >&2
  exit 1
fi
