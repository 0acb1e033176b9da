# Sourced by the checks: zar_sources PATTERN... prints the repository's files whose names match a
# pattern (shell globs such as '*.cpp'), one a line, relative to the top of the repository. In a
# git checkout that is every file git tracks or would track (new files too); in a tree without
# .git (an unpacked copy) every file but those of build trees (folders with a CMakeCache.txt)
# and of hidden folders.
zar_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- "$@"
    return
  fi
  local names=() p
  for p in "$@"; do
    ((${#names[@]})) && names+=(-o)
    names+=(-name "$p")
  done
  local top
  for top in *; do
    [ -d "$top" ] && [ ! -e "$top/CMakeCache.txt" ] || continue
    find "$top" -type d \( -name '.*' -o -exec test -e '{}/CMakeCache.txt' \; \) -prune \
      -o -type f \( "${names[@]}" \) -print
  done
  for p in "$@"; do
    for top in $p; do [ -f "$top" ] && echo "$top"; done
  done
  return 0
}
