#!/usr/bin/env bash
# link-check-test.sh SOURCE_TREE CMAKE NINJA CXX: a throwaway project with the tree's CMake
# helpers (cmake/ZarHelpers.cmake) and three folders on three layers: platform/ (zar_core,
# zar_fileio), frame/ (zar_frame) and tools/ (dbtally). dbtally links the frame library, a higher
# layer, in each way the build can be told to; each configures, and each fails the build's first
# step, naming dbtally and zar_frame, before anything is compiled. A link to a lower library that
# no written link reaches fails the same way; the plain links pass.
set -euo pipefail
tree="$1" cmake="$2" ninja="$3" cxx="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
project="$work/project" build="$work/build"
mkdir -p "$project/platform/core" "$project/platform/fileio" "$project/frame" "$project/tools"
cat >"$project/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(LinkCheck CXX)
include($tree/cmake/ZarHelpers.cmake)
add_subdirectory(platform/core)
add_subdirectory(platform/fileio)
add_subdirectory(frame)
add_subdirectory(tools)
END
library() {  # library FOLDER NAME [DEPS...]
  local folder="$1" name="$2" base
  shift 2
  base="$(basename "$folder")"
  echo "int ${name}_answer();" >"$project/$folder/${base^}.h"
  printf '#include "%s/%s.h"\nint %s_answer() { return 1; }\n' "$folder" "${base^}" "$name" \
    >"$project/$folder/${base^}.cpp"
  echo "zar_add_folder_library($name${*:+ DEPS $*})" >"$project/$folder/CMakeLists.txt"
}
library platform/core zar_core
library platform/fileio zar_fileio zar_core
library frame zar_frame zar_core
echo 'int main() { return 0; }' >"$project/tools/main.cpp"

failures=0
# try NAME EXPECTED(pass|fail) CMAKE-LINES: dbtally with the given lines, configured and built.
try() {
  local name="$1" expected="$2" lines="$3" log="$work/$1.log"
  printf 'add_executable(dbtally main.cpp)\ntarget_link_libraries(dbtally PRIVATE zar_core)\n%s\n' \
    "$lines" >"$project/tools/CMakeLists.txt"
  if ! "$cmake" -S "$project" -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" \
       -DCMAKE_CXX_COMPILER="$cxx" >"$log" 2>&1; then
    echo "FAILED: $name: the configuration stopped, where the build's first step should"
    cat "$log"
    failures=$((failures + 1))
    return
  fi
  if [ "$expected" = pass ]; then
    if ! "$ninja" -C "$build" zar_link_check >>"$log" 2>&1; then
      echo "FAILED: $name: the link check refused a plain link"
      cat "$log"
      failures=$((failures + 1))
    fi
    return
  fi
  if "$ninja" -C "$build" >>"$log" 2>&1; then
    echo "FAILED: $name: the build passed"
    cat "$log"
    failures=$((failures + 1))
    return
  fi
  local said
  said="$(grep -E "^  dbtally \(tools/\) links $expected " "$log" || true)"
  if [ -z "$said" ]; then
    echo "FAILED: $name: the build failed without naming dbtally and $expected"
    cat "$log"
    failures=$((failures + 1))
  elif find "$build" -name '*.o' | grep -q .; then
    echo "FAILED: $name: something was compiled before the check stopped the build"
    failures=$((failures + 1))
  else
    echo "ok: $name:$said"
  fi
}

try "a written link to a lower library" pass ""
try "a written link to the frame" zar_frame \
  "target_link_libraries(dbtally PRIVATE zar_frame)"
try "the frame's objects among dbtally's sources" zar_frame \
  'target_sources(dbtally PRIVATE $<TARGET_OBJECTS:zar_frame>)'
try "the frame's archive in the link options" zar_frame \
  'target_link_options(dbtally PRIVATE $<TARGET_FILE:zar_frame>)'
try "the frame's archive handed to the linker with -Wl," zar_frame \
  'target_link_options(dbtally PRIVATE "-Wl,$<TARGET_FILE:zar_frame>")'
try "a direct link of an interface library" zar_frame \
  'add_library(frame_direct INTERFACE)
set_property(TARGET frame_direct PROPERTY INTERFACE_LINK_LIBRARIES_DIRECT zar_frame)
target_link_libraries(dbtally PRIVATE frame_direct)'
try "an imported target of the frame's archive" zar_frame \
  'add_library(frame_archive STATIC IMPORTED)
set_target_properties(frame_archive PROPERTIES IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/frame/libzar_frame.a)
target_link_libraries(dbtally PRIVATE frame_archive)'
try "the frame's archive by its absolute path" zar_frame \
  'target_link_libraries(dbtally PRIVATE ${CMAKE_BINARY_DIR}/frame/libzar_frame.a)'
try "the frame's archive by -l and -L" zar_frame \
  'target_link_options(dbtally PRIVATE -L${CMAKE_BINARY_DIR}/frame -lzar_frame)'
try "a lower library that no written link reaches" zar_fileio \
  'target_link_options(dbtally PRIVATE $<TARGET_FILE:zar_fileio>)'
if [ "$failures" -ne 0 ]; then
  echo "$failures of the link check's cases failed"
  exit 1
fi
