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

# The layer of a source folder (relative to the repository root), as scripts/check-layers.sh
# reads it: an include or a link goes only to the same layer or a lower one.
#   0 platform   1 document, plot   2 the subsystems' engines and the tools   3 document/hub
#   4 frame   5 the subsystems' windows (<subsystem>/views)   6 app
# Tests and benchmarks stand above everything (-1: not checked); a folder on no layer is -2.
function(zar_layer_of folder out)
  set(layer -2)
  if(folder MATCHES "^(tests|bench)(/|$)")
    set(layer -1)
  elseif(folder MATCHES "^app(/|$)")
    set(layer 6)
  elseif(folder MATCHES "^(search|databases|spectrumviews|interpretation|resultviews)/views(/|$)")
    set(layer 5)
  elseif(folder MATCHES "^frame(/|$)")
    set(layer 4)
  elseif(folder MATCHES "^document/hub(/|$)")
    set(layer 3)
  elseif(folder MATCHES "^(search|databases|spectrumviews|interpretation|resultviews|tools)(/|$)")
    set(layer 2)
  elseif(folder MATCHES "^(document|plot)(/|$)")
    set(layer 1)
  elseif(folder MATCHES "^platform(/|$)")
    set(layer 0)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# The layer of what a folder's targets test or build on: a test folder tests/<folder> stands on
# the layer of <folder> (the shared test main on the platform's); the folders of the program stand
# on their own; other test folders (the whole program, the run command, fuzzing) on none (-1).
function(zar_tested_layer_of folder out)
  if(folder MATCHES "^tests/support(/|$)")
    set(layer 0)
  elseif(folder MATCHES "^tests/(.*)$")
    zar_layer_of("${CMAKE_MATCH_1}" layer)
  elseif(folder MATCHES "^(tests|bench)(/|$)")
    set(layer -1)
  else()
    zar_layer_of("${folder}" layer)
  endif()
  if(layer LESS 0)
    set(layer -1)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# Once the whole tree is configured (folders join in a fixed order, so a target named early may be
# made later), every library and program of the tree is checked, whoever made it: a link name
# that is no target (nor one of the system's own libraries) stops the configuration, as do a
# cycle of libraries, a test's link beyond what its folder builds on, a target in a folder on no
# layer, and a source that includes a header of a library its target does not link (directly or
# through its links). These read the links as written. What each target really links is read
# where the generator has written it: the first step of every build (zar_link_check, before
# anything is compiled) reads the link and archive lines of build.ninja, and fails on a link up
# the layers, or on one that the written links do not reach, however it was written
# (cmake/check-links.py). The configuration cannot do it itself: the generator writes those lines
# only after the configuration has ended, and nothing of the project runs after that.
set(ZAR_SYSTEM_LIBRARIES dl pthread m rt)
if(NOT CMAKE_GENERATOR STREQUAL "Ninja")
  message(FATAL_ERROR "The build is configured with -G Ninja: its link check reads the link lines of build.ninja (cmake/check-links.py); ${CMAKE_GENERATOR} writes none")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZAR_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
# The libraries every test may link beside those of its folder, to write its fixtures: the demo
# data set's generator and the writers of the search engine's files.
set(ZAR_TEST_FIXTURE_LIBRARIES zar_demo zar_toolcommon)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zar_check_deps)

# Splits text at each `separator` (one character) that stands outside every generator
# expression: `a,$<IF:c,x,y>,b` at "," gives a, $<IF:c,x,y> and b.
function(zar_split_top_level text separator out)
  set(parts)
  set(part "")
  set(depth 0)
  string(LENGTH "${text}" length)
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${text}" ${i} 1 c)
    math(EXPR next "${i} + 1")
    if(c STREQUAL "$" AND next LESS length)
      string(SUBSTRING "${text}" ${next} 1 after)
      if(after STREQUAL "<")
        math(EXPR depth "${depth} + 1")
        string(APPEND part "$<")
        math(EXPR i "${i} + 2")
        continue()
      endif()
    endif()
    if(c STREQUAL ">" AND depth GREATER 0)
      math(EXPR depth "${depth} - 1")
    elseif(c STREQUAL "${separator}" AND depth EQUAL 0)
      list(APPEND parts "${part}")
      set(part "")
      set(i ${next})
      continue()
    endif()
    string(APPEND part "${c}")
    set(i ${next})
  endwhile()
  list(APPEND parts "${part}")
  set(${out} "${parts}" PARENT_SCOPE)
endfunction()

# The link names one item names, its generator expressions opened: `$<LINK_ONLY:a>`,
# `$<$<CONFIG:Debug>:a>`, `$<BUILD_INTERFACE:a>` and `$<IF:c,a,b>` name a (and b), so that a
# misspelt or upward name inside a condition is caught as one outside it. Every expression of a
# target (`$<TARGET_NAME_IF_EXISTS:a>`, `$<TARGET_FILE:a>`, `$<TARGET_LINKER_FILE:a>`,
# `$<TARGET_OBJECTS:a>`, `$<TARGET_PROPERTY:a,P>` ...) names its target a: it links a's file or
# takes what a holds as surely as the name does, and a misspelt a would link nothing unsaid.
# An expression that yields no link name (a path, a condition) names none; one this does not read
# is kept whole, and so refused as no target. The list separator inside an expression is
# written `|`.
function(zar_genex_link_names item out)
  set(names)
  if(NOT item MATCHES "\\$<")
    set(names "${item}")
  elseif(item MATCHES "^\\$<LINK_ONLY:([^$<>|]*)>$")
    # A static library's private link, the most common by far: read at once.
    set(names "${CMAKE_MATCH_1}")
  elseif(NOT item MATCHES "^\\$<(.*)>$")
    set(names "${item}")
  else()
    set(inner "${CMAKE_MATCH_1}")
    zar_split_top_level("${inner}" ":" pieces)
    list(LENGTH pieces count)
    list(GET pieces 0 head)
    string(LENGTH "${head}" after)
    math(EXPR after "${after} + 1")
    string(SUBSTRING "${inner}" ${after} -1 rest)
    set(values)
    if(count LESS 2)
      # $<CONFIG> and the like: a value, not a link name.
    elseif(head MATCHES "^\\$<" OR head MATCHES "^[01]$"
           OR head MATCHES "^(LINK_ONLY|BUILD_INTERFACE|BUILD_LOCAL_INTERFACE|COMPILE_ONLY|TARGET_NAME|DEVICE_LINK|HOST_LINK)$")
      set(values "${rest}")
    elseif(head MATCHES "^(LINK_LIBRARY|LINK_GROUP|IF)$")
      # The feature, or the condition, first; then the names.
      zar_split_top_level("${rest}" "," values)
      list(POP_FRONT values)
    elseif(head MATCHES "^TARGET_(EXISTS|POLICY)$")
      # A condition: 0 or 1.
    elseif(head MATCHES "^TARGET_[A-Z_]+$")
      # The target first, then (for a property) what is taken of it; a property alone is one of
      # the target that links, which names no other.
      zar_split_top_level("${rest}" "," arguments)
      list(LENGTH arguments given)
      if(NOT (head STREQUAL "TARGET_PROPERTY" AND given LESS 2))
        list(GET arguments 0 values)
      endif()
    elseif(head MATCHES "^(INSTALL_INTERFACE|CONFIG|BOOL|AND|OR|NOT|STREQUAL|EQUAL|IN_LIST|PLATFORM_ID|COMPILE_LANGUAGE|LINK_LANGUAGE|CXX_COMPILER_ID|C_COMPILER_ID)$")
      # Names as installed, a path or a condition: no link name of this tree.
    else()
      set(names "${item}")
    endif()
    foreach(value ${values})
      zar_split_top_level("${value}" "|" inside)
      foreach(one ${inside})
        if(NOT one STREQUAL "")
          zar_genex_link_names("${one}" more)
          list(APPEND names ${more})
        endif()
      endforeach()
    endforeach()
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# What a target links, as written: LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES, with the names
# inside generator expressions taken out (the link-only wrapper of a static library's private
# links, conditions on the configuration). ZAR_WRITTEN_<target>_<name> (as a C identifier) keeps
# the item that named each, for the messages.
function(zar_link_items target out)
  set(result)
  get_target_property(type ${target} TYPE)
  set(props INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND props LINK_LIBRARIES)
  endif()
  foreach(prop ${props})
    get_target_property(libs ${target} ${prop})
    if(NOT libs)
      continue()
    endif()
    # A `;` inside an expression splits it into several list items: they are joined again.
    set(pending "")
    foreach(lib ${libs})
      if(pending STREQUAL "")
        set(pending "${lib}")
      else()
        string(APPEND pending "|${lib}")
      endif()
      string(REGEX MATCHALL "\\$<" opened "${pending}")
      string(REGEX MATCHALL ">" closed "${pending}")
      list(LENGTH opened opened)
      list(LENGTH closed closed)
      if(opened GREATER closed)
        continue()
      endif()
      zar_genex_link_names("${pending}" names)
      list(APPEND result ${names})
      foreach(name ${names})
        string(MAKE_C_IDENTIFIER "ZAR_WRITTEN_${target}_${name}" key)
        string(REPLACE "|" ";" written "${pending}")
        set(${key} "${written}" PARENT_SCOPE)
      endforeach()
      set(pending "")
    endforeach()
    if(NOT pending STREQUAL "")
      list(APPEND result "${pending}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The target of the tree that a link name stands for: the name itself, or the target an alias
# (`zar::frame`) stands for; empty for a name outside the tree (an imported library) or none.
function(zar_tree_target name out)
  set(result "")
  if(TARGET ${name})
    get_target_property(aliased ${name} ALIASED_TARGET)
    if(aliased)
      set(name ${aliased})
    endif()
    get_target_property(imported ${name} IMPORTED)
    if(NOT imported)
      set(result ${name})
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Whether a link name of a target made in folder `dir` names a target there: one seen from the
# whole tree (the tree's own, an alias, a library found at the top), or an imported library found
# in that folder or one above it, which is seen only there.
function(zar_names_target name dir out)
  set(found FALSE)
  if(TARGET ${name})
    set(found TRUE)
  endif()
  while(NOT found AND dir)
    get_property(imported DIRECTORY ${dir} PROPERTY IMPORTED_TARGETS)
    if(name IN_LIST imported)
      set(found TRUE)
    endif()
    get_property(dir DIRECTORY ${dir} PROPERTY PARENT_DIRECTORY)
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# How a link to `dep` was written, when not by its own name: " as X".
function(zar_link_written target dep out)
  set(text "")
  string(MAKE_C_IDENTIFIER "ZAR_WRITTEN_${target}_${dep}" key)
  if(DEFINED ${key} AND NOT "${${key}}" STREQUAL "${dep}")
    set(text " as ${${key}}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The project's libraries a target links (directly) as written, as target names, aliases resolved.
function(zar_linked_targets target out)
  zar_link_items(${target} items)
  set(result)
  foreach(lib ${items})
    zar_tree_target("${lib}" dep)
    if(dep)
      list(APPEND result ${dep})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The folder a target is made in, from the repository root.
function(zar_folder_of target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# The targets (of those given after `out`) made in a folder that matches `pattern`.
function(zar_made_in pattern out)
  set(made)
  foreach(target ${ARGN})
    zar_folder_of(${target} folder)
    if(folder MATCHES "${pattern}")
      list(APPEND made ${target})
    endif()
  endforeach()
  set(${out} ${made} PARENT_SCOPE)
endfunction()

# Every library and program of the tree, whoever made it.
function(zar_all_targets out)
  set(targets)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(made DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND targets ${made})
    list(APPEND dirs ${subs})
  endwhile()
  set(linkable)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "LIBRARY|EXECUTABLE" AND NOT target MATCHES "_autogen")
      list(APPEND linkable ${target})
    endif()
  endforeach()
  set(${out} ${linkable} PARENT_SCOPE)
endfunction()

# The project's files a target compiles or lists, as paths from the repository root.
function(zar_own_sources target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(result)
  if(sources)
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} "${path}")
      if(NOT rel MATCHES "^\\.\\./" AND EXISTS "${path}")
        list(APPEND result "${rel}")
      endif()
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(zar_check_deps)
  set(errors)
  # A source or header at the repository root stands on no layer, and so would all that include
  # it: it is refused before it can be built or included.
  file(GLOB root_sources RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/*.cpp
       ${PROJECT_SOURCE_DIR}/*.cc ${PROJECT_SOURCE_DIR}/*.c ${PROJECT_SOURCE_DIR}/*.h
       ${PROJECT_SOURCE_DIR}/*.hpp ${PROJECT_SOURCE_DIR}/*.inc)
  foreach(source ${root_sources})
    list(APPEND errors "${source} stands at the repository root, on no layer: put it in the folder it belongs to")
  endforeach()
  zar_all_targets(targets)
  # Link names that are no target, and targets on no layer.
  foreach(target ${targets})
    zar_link_items(${target} items)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(item ${items})
      if(item MATCHES "^-" OR IS_ABSOLUTE "${item}" OR item IN_LIST ZAR_SYSTEM_LIBRARIES)
        continue()
      endif()
      zar_names_target("${item}" "${dir}" known)
      if(known)
        continue()
      endif()
      zar_link_written(${target} ${item} written)
      list(APPEND errors "${target} links ${item}${written}, which is no target")
    endforeach()
    zar_folder_of(${target} folder)
    zar_layer_of("${folder}" layer)
    if(layer EQUAL -2)
      list(APPEND errors "${target} is made in ${folder}/, a folder on no layer (cmake/ZarHelpers.cmake, scripts/check-layers.sh)")
    endif()
  endforeach()
  # Cycles: a depth-first walk from every target, with the path kept.
  foreach(target ${targets})
    zar_linked_targets(${target} deps)
    set(ZAR_DEPS_OF_${target} ${deps})
  endforeach()
  set(done)
  foreach(start ${targets})
    if(start IN_LIST done)
      continue()
    endif()
    set(path)
    set(cycle)
    # Iterative walk: an entry "+t" enters t, "-t" leaves it.
    set(work "+${start}")
    while(work AND NOT cycle)
      list(POP_BACK work item)
      string(SUBSTRING "${item}" 0 1 op)
      string(SUBSTRING "${item}" 1 -1 t)
      if(op STREQUAL "-")
        list(POP_BACK path)
        list(APPEND done ${t})
        continue()
      endif()
      if(t IN_LIST path)
        set(cycle ${path} ${t})
        break()
      endif()
      if(t IN_LIST done)
        continue()
      endif()
      list(APPEND path ${t})
      list(APPEND work "-${t}")
      foreach(dep ${ZAR_DEPS_OF_${t}})
        list(APPEND work "+${dep}")
      endforeach()
    endwhile()
    if(cycle)
      list(FIND cycle ${t} first)
      list(SUBLIST cycle ${first} -1 loop)
      string(REPLACE ";" " -> " text "${loop}")
      list(APPEND errors "a cycle of libraries: ${text}")
      break()
    endif()
  endforeach()
  if(NOT errors)
    zar_check_test_links("${targets}" errors)
  endif()
  if(NOT errors)
    zar_check_includes("${targets}" errors)
  endif()
  if(errors)
    string(REPLACE ";" "\n  " text "${errors}")
    message(FATAL_ERROR "The libraries break the layers:\n  ${text}")
  endif()
  zar_add_link_check("${targets}")
  get_property(elsewhere GLOBAL PROPERTY ZAR_BUILT_ONLY_WITH)
  string(JOIN "\n" elsewhere ${elsewhere})
  file(WRITE ${CMAKE_BINARY_DIR}/CMakeFiles/zar-built-only-with.txt "${elsewhere}\n")
endfunction()

# zar_built_only_with(OPTION files...): sources of the tests that only a build configured with
# -DOPTION=ON compiles (the fuzzing programs' own main): scripts/check-compiles.py names them as
# left out of this build, where a test source that no test program builds fails the test command.
# Kept in the build's CMakeFiles/zar-built-only-with.txt, a line "path OPTION" each.
function(zar_built_only_with option)
  foreach(file ${ARGN})
    get_filename_component(path ${file} ABSOLUTE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
    set_property(GLOBAL APPEND PROPERTY ZAR_BUILT_ONLY_WITH "${rel} ${option}")
  endforeach()
endfunction()

# The first step of every build: the link check of cmake/check-links.py, on the lines the generator
# writes for this configuration. Each target of the tree gets a line of the layers file it reads:
# its name, type, folder, layer (that of what it tests, for a test folder's), whether it drives the
# whole main window, and the targets its written links reach. Every target that compiles waits for
# the check, and so does its code generator (moc); the check runs again after each configuration.
function(zar_add_link_check targets)
  set(lines)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    zar_folder_of(${target} folder)
    zar_tested_layer_of("${folder}" layer)
    get_target_property(drives ${target} ZAR_DRIVES_MAIN_WINDOW)
    if(drives)
      set(drives 1)
    else()
      set(drives 0)
    endif()
    zar_link_closure(reach ${ZAR_DEPS_OF_${target}})
    string(JOIN " " reach ${reach})
    list(APPEND lines "${target}\t${type}\t${folder}\t${layer}\t${drives}\t${reach}")
  endforeach()
  string(JOIN "\n" text ${lines})
  set(layers ${CMAKE_BINARY_DIR}/CMakeFiles/zar-layers.tsv)
  set(checked ${CMAKE_BINARY_DIR}/CMakeFiles/zar-links-checked)
  file(WRITE ${layers} "${text}\n")
  add_custom_command(OUTPUT ${checked}
    COMMAND ${Python3_EXECUTABLE} ${ZAR_CMAKE_DIR}/check-links.py ${CMAKE_BINARY_DIR} ${layers}
    COMMAND ${CMAKE_COMMAND} -E touch ${checked}
    DEPENDS ${layers} ${ZAR_CMAKE_DIR}/check-links.py
    COMMENT "Checking what each target links against the layers"
    VERBATIM)
  add_custom_target(zar_link_check DEPENDS ${checked})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${target} zar_link_check)
      set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS zar_link_check)
    endif()
  endforeach()
endfunction()

# The folder of the program that a test folder's targets test: tests/<folder>, or the nearest
# folder above it that the program has (tests/search/fakes tests search/); empty for the test
# folders of no folder of the program (the shared helpers, the whole program, the run command,
# fuzzing).
function(zar_tested_folder_of folder out)
  set(tested "")
  if(folder MATCHES "^tests/(.+)$")
    set(tested ${CMAKE_MATCH_1})
    while(tested AND NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${tested})
      get_filename_component(tested "${tested}" DIRECTORY)
    endwhile()
    if(tested)
      zar_layer_of("${tested}" layer)
      if(layer LESS 0)
        set(tested "")
      endif()
    endif()
  endif()
  set(${out} "${tested}" PARENT_SCOPE)
endfunction()

# Every target the given ones link, directly or through their links, the given ones included.
function(zar_link_closure out)
  set(reach)
  set(work ${ARGN})
  while(work)
    list(POP_FRONT work t)
    if(NOT t IN_LIST reach)
      list(APPEND reach ${t})
      list(APPEND work ${ZAR_DEPS_OF_${t}})
    endif()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# A test folder's targets link what its folder's libraries build on, and nothing above or
# beside it: the libraries made in the folder tested (and in its sub-folders that have no test
# folder of their own), every library those link, and the test helpers (tests/support, and the
# support libraries of other test folders) that need no more than that. A test that needs more
# stands with the folder it drives: the whole main window's in tests/program. A program whose
# tests still drive the whole main window says so (ZAR_DRIVES_MAIN_WINDOW) and may link the
# program's own libraries (app/) too; one that still needs another library names it
# (ZAR_TEST_ALSO_LINKS). Nothing else beyond its folder is linked.
function(zar_check_test_links targets errors_var)
  set(errors ${${errors_var}})
  set(libraries)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "LIBRARY$" AND NOT type STREQUAL "MODULE_LIBRARY")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  zar_made_in("^app(/|$)" app_libraries ${libraries})
  zar_link_closure(app_reach ${app_libraries})
  # What every test may link: what the shared test main and helpers link, and the demo data
  # set's generator, which writes the tests' larger fixtures.
  zar_made_in("^tests/support(/|$)" shared ${targets})
  zar_link_closure(shared ${shared})
  zar_link_closure(fixtures ${ZAR_TEST_FIXTURE_LIBRARIES})
  list(APPEND shared ${ZAR_TEST_FIXTURE_LIBRARIES})
  foreach(target ${targets})
    zar_folder_of(${target} folder)
    zar_tested_folder_of("${folder}" tested)
    if(NOT tested)
      continue()
    endif()
    # The libraries of the folder tested.
    set(own)
    foreach(lib ${libraries})
      zar_folder_of(${lib} libfolder)
      if(NOT (libfolder STREQUAL tested OR libfolder MATCHES "^${tested}/"))
        continue()
      endif()
      set(mine TRUE)
      set(above "${libfolder}")
      while(NOT above STREQUAL tested)
        if(EXISTS ${PROJECT_SOURCE_DIR}/tests/${above}/CMakeLists.txt)
          set(mine FALSE)
        endif()
        get_filename_component(above "${above}" DIRECTORY)
      endwhile()
      if(mine)
        list(APPEND own ${lib})
      endif()
    endforeach()
    zar_link_closure(reach ${own})
    get_target_property(drives ${target} ZAR_DRIVES_MAIN_WINDOW)
    set(allowed ${reach} ${shared})
    set(helpers_may ${reach} ${shared} ${fixtures})
    if(drives)
      list(APPEND allowed ${app_libraries})
      list(APPEND helpers_may ${app_reach})
    endif()
    # Links beyond the folder that a program names one by one until its tests that need them
    # stand with the folder they drive.
    get_target_property(also ${target} ZAR_TEST_ALSO_LINKS)
    if(also)
      list(APPEND allowed ${also})
      zar_link_closure(also_reach ${also})
      list(APPEND helpers_may ${also_reach})
    endif()
    foreach(dep ${ZAR_DEPS_OF_${target}})
      if(dep IN_LIST allowed)
        continue()
      endif()
      zar_folder_of(${dep} depfolder)
      if(depfolder MATCHES "^tests/support(/|$)")
        continue()
      endif()
      if(depfolder MATCHES "^tests/")
        # A helper of another test folder: what it builds on must be within reach too.
        zar_link_closure(needs ${dep})
        set(beyond)
        foreach(n ${needs})
          zar_folder_of(${n} nfolder)
          if(NOT nfolder MATCHES "^tests/" AND NOT n IN_LIST helpers_may)
            list(APPEND beyond ${n})
          endif()
        endforeach()
        if(beyond)
          string(REPLACE ";" ", " beyond "${beyond}")
          list(APPEND errors "${target} (${folder}) links ${dep}, which needs ${beyond}: beyond what ${tested}/ builds on")
        endif()
        continue()
      endif()
      list(APPEND errors "${target} (${folder}) links ${dep} (${depfolder}): beyond what ${tested}/ builds on")
    endforeach()
  endforeach()
  set(${errors_var} ${errors} PARENT_SCOPE)
endfunction()

# Every project header a program or test target's sources include must belong to the target
# itself or to a library it links, directly or through its links: an include of a library that is
# not linked would build only because every library exports the repository root.
function(zar_check_includes targets errors_var)
  set(errors ${${errors_var}})
  foreach(target ${targets})
    zar_own_sources(${target} sources)
    set(ZAR_SOURCES_OF_${target} ${sources})
    foreach(source ${sources})
      list(APPEND ZAR_OWNERS_OF_${source} ${target})
    endforeach()
  endforeach()
  # A header of the program that no target lists could be included from anywhere unseen (the
  # tests' own headers only when the tests are built).
  set(tops platform document plot frame app resultviews spectrumviews search databases
           interpretation tools)
  if(ZAR_BUILD_TESTS)
    list(APPEND tops tests)
  endif()
  foreach(top ${tops})
    file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${top}/*.h)
    foreach(header ${headers})
      if(NOT DEFINED ZAR_OWNERS_OF_${header})
        list(APPEND errors "${header} belongs to no library (list it in its folder's CMakeLists.txt)")
      endif()
    endforeach()
  endforeach()
  foreach(target ${targets})
    # A test program links the helpers of other test folders that it uses (their support
    # libraries); the benchmarks compile them into themselves.
    zar_folder_of(${target} folder)
    if(folder MATCHES "^bench(/|$)")
      continue()
    endif()
    # What the target reaches: itself and every library below it.
    zar_link_closure(reach ${target})
    foreach(source ${ZAR_SOURCES_OF_${target}})
      file(STRINGS "${PROJECT_SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(line ${lines})
        if(NOT line MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
          continue()
        endif()
        set(header ${CMAKE_MATCH_1})
        if(NOT DEFINED ZAR_OWNERS_OF_${header})
          continue()
        endif()
        set(linked FALSE)
        foreach(owner ${ZAR_OWNERS_OF_${header}})
          if(owner IN_LIST reach)
            set(linked TRUE)
            break()
          endif()
        endforeach()
        if(NOT linked)
          string(REPLACE ";" " or " owners "${ZAR_OWNERS_OF_${header}}")
          list(APPEND errors "${source} (${target}) includes ${header} of ${owners}, which ${target} does not link")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${errors_var} ${errors} PARENT_SCOPE)
endfunction()

# The sanitizers' options of every test run. intercept_tls_get_addr=0: the runtime of this
# compiler (GCC 12) takes a thread's dynamic TLS block that happens to start at a certain offset
# in its page for the header of a glibc older than 2.25 and reads the two words before it as the
# block's bounds; the leak check at the program's exit then reads outside any mapping and dies
# now and then ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error") after
# every test has passed. Not intercepting only leaves those blocks unscanned as roots: a leak is
# still found, at worst memory reachable only from them would be reported too.
set(ZAR_SANITIZER_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0"
    "UBSAN_OPTIONS=print_stacktrace=1")

# The time limit of every test, in seconds: CTest's TIMEOUT of each test, and the limit each test
# program holds itself to (ZAR_TEST_TIME_LIMIT: shortly before it, the program prints the test that
# runs and every thread's stack, and fails; tests/support/TestWatchdog.h). scripts/test.sh gives
# CTest this limit for anything else. A program that needs more says so with TIME_LIMIT, and
# DEVELOPERS.md says which and why.
set(ZAR_TEST_TIME_LIMIT 600 CACHE STRING "The time limit of every test process, in seconds")
if(NOT ZAR_TEST_TIME_LIMIT MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "ZAR_TEST_TIME_LIMIT is ${ZAR_TEST_TIME_LIMIT}: a whole number of seconds above 0 is needed")
endif()

# zar_add_gtest(name SOURCES ... LIBS ... [SHARDS n] [TIME_LIMIT s]): one GoogleTest executable.
# CTest runs it as `n` processes (GoogleTest's shards, 1 unless given), each running its share of
# the tests one after another: a process for every test would start the program and make the
# fixtures that a suite shares again for each test, which costs more than the tests on a small
# machine. Every process runs offscreen with a private settings folder (set up by zar_test_main)
# and is held to ZAR_TEST_TIME_LIMIT seconds (TIME_LIMIT for one that needs more). One test:
# `bin/<name> --gtest_filter=Suite.Name`.
function(zar_add_gtest name)
  cmake_parse_arguments(ARG "" "SHARDS;TIME_LIMIT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zar_test_main GTest::gtest GTest::gmock)
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_TIME_LIMIT)
    set(ARG_TIME_LIMIT ${ZAR_TEST_TIME_LIMIT})
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen" "ZAR_TEST_TIME_LIMIT=${ARG_TIME_LIMIT}"
                  ${ZAR_SANITIZER_TEST_ENVIRONMENT})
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
      TIMEOUT ${ARG_TIME_LIMIT})
  endforeach()
endfunction()

# zar_add_folder_library(name [DEPS ...]): one library of every .cpp/.h in the current folder (so
# several people can add files without touching this file); an empty folder makes no library.
# Every DEPS name must be a target somewhere in the tree (checked at the end of configuration).
function(zar_add_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# zar_add_test_support(name SOURCES ... [LIBS ...]): test helpers that several test programs use,
# compiled once into a library that they link: a static library when there is a .cpp among them,
# else a library of headers only.
function(zar_add_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  set(kind INTERFACE)
  set(scope INTERFACE)
  if(compiled)
    set(kind STATIC)
    set(scope PUBLIC)
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} ${scope} ${ARG_LIBS} zar_test_main GTest::gtest)
endfunction()

# zar_add_folder_gtest(name [SHARDS n] [TIME_LIMIT s] [LIBS ...] [SUBFOLDERS ...] [SUPPORT files...
# [SUPPORT_LIBS ...]]): one test executable of every *Test.cpp (and helper .cpp) in the current
# folder and the SUBFOLDERS named. The SUPPORT files, helpers that other folders' tests use too,
# become the library <name>_support (linking SUPPORT_LIBS), which the program links as the others
# do.
function(zar_add_folder_gtest name)
  cmake_parse_arguments(ARG "" "SHARDS;TIME_LIMIT" "LIBS;SUBFOLDERS;SUPPORT;SUPPORT_LIBS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub ${ARG_SUBFOLDERS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  set(libs ${ARG_LIBS})
  if(ARG_SUPPORT)
    set(support)
    foreach(file ${ARG_SUPPORT})
      get_filename_component(path ${file} ABSOLUTE)
      list(REMOVE_ITEM sources ${path})
      list(APPEND support ${path})
    endforeach()
    zar_add_test_support(${name}_support SOURCES ${support} LIBS ${ARG_SUPPORT_LIBS})
    list(APPEND libs ${name}_support)
  endif()
  if(NOT sources)
    return()
  endif()
  zar_add_gtest(${name} SOURCES ${sources} LIBS ${libs} SHARDS ${ARG_SHARDS}
                TIME_LIMIT ${ARG_TIME_LIMIT})
endfunction()
