# zar_add_subfolders(): adds every direct sub-folder that has a CMakeLists.txt, in name order.
function(zar_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zar_add_gtest(name SOURCES ... LIBS ... [SHARDS n]): one GoogleTest executable. CTest runs it as
# `n` processes (GoogleTest's shards, 1 unless given), each running its share of the tests one
# after another: a process for every test would start the program and make the fixtures that a
# suite shares again for each test, which costs more than the tests on a small machine. Every
# process runs offscreen with a private settings folder (set up by zar_test_main). One test:
# `bin/<name> --gtest_filter=Suite.Name`.
function(zar_add_gtest name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zar_test_main GTest::gtest GTest::gmock)
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(environment
      "QT_QPA_PLATFORM=offscreen"
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1")
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    if(ARG_SHARDS EQUAL 1)
      set(test_name ${name})
    else()
      math(EXPR number "${shard} + 1")
      set(test_name "${name}:${number}/${ARG_SHARDS}")
    endif()
    add_test(NAME ${test_name} COMMAND ${name})
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
      TIMEOUT 3600)
  endforeach()
endfunction()

# zar_add_folder_library(name [DEPS ...] [QT ...]): one library of every .cpp/.h in the current
# folder (so several people can add files without touching this file). A dependency that does
# not exist yet is skipped; an empty folder makes no library.
function(zar_add_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep} OR dep MATCHES "::")
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# zar_add_folder_gtest(name [SHARDS n] [LIBS ...]): one test executable of every *Test.cpp (and helper
# .cpp) in the current folder; libraries that do not exist yet are skipped.
function(zar_add_folder_gtest name)
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  set(libs)
  foreach(lib ${ARG_LIBS})
    if(TARGET ${lib} OR lib MATCHES "::")
      list(APPEND libs ${lib})
    endif()
  endforeach()
  zar_add_gtest(${name} SOURCES ${sources} LIBS ${libs} SHARDS ${ARG_SHARDS})
endfunction()
