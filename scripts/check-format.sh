#!/usr/bin/env bash
# Fails when a C++ source of the repository differs from what .clang-format makes of it.
# Formats them all: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--fix" ]; then
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -n 50 clang-format -i
  exit 0
fi
if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -n 50 -P "$(nproc)" clang-format --dry-run --Werror; then
  echo "These sources differ from .clang-format; scripts/check-format.sh --fix formats them." >&2
  exit 1
fi
