# Builds and registers the libFuzzer targets. They need clang with ASan and
# UBSan whatever compiler builds the rest, so each unit is compiled by its own
# custom command (in parallel, with clang's dependency file so that a header
# change rebuilds it) and the target is linked with the fuzzer's main. Each
# target runs as a CTest test for a bounded time over its own corpus
# directory, which is seeded from the given files and keeps what it learns;
# the fuzz tests run two at a time.
#
# zorna_fuzz_target(<name>
#   SOURCES <file>...          the fuzz entry and the units it needs
#   [LIBRARIES <target>...]    our static libraries whose every unit is compiled in,
#                              with the zorna_ libraries they link; the imported
#                              libraries they link (zlib, OpenAL...) are linked too
#   [LINK <flag>...]           extra linker arguments (system libraries)
#   [SEEDS <file>...]          files copied into the corpus before the first run
#   [DEPENDS <target>...]      targets that must be built first (what makes the seeds)
#   [UNCOVERED <file>...]      units compiled with the sanitizers and -O2 but without
#                              coverage: work an input drives but that is not what the
#                              target reads (a map's navigation grids), so the run's time
#                              goes to the reader while every access is still checked
#   [SECONDS <n>]              run time of the test (default 10)
#   [MAX_LEN <n>])             longest input tried (default 4096)
#
# Without clang the targets and their tests are left out, with a note.

find_program(ZORNA_CLANGXX clang++)
if(NOT ZORNA_CLANGXX)
  message(STATUS "clang++ not found: the fuzz targets and their tests are left out")
endif()

# Appends to `units` every source of the static library `lib` and of the
# zorna_ libraries it links, and to `linkitems` the other libraries it links.
function(zorna_fuzz_collect lib)
  get_property(seen GLOBAL PROPERTY zorna_fuzz_seen)
  if(lib IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY zorna_fuzz_seen ${lib})
  get_target_property(libdir ${lib} SOURCE_DIR)
  get_target_property(libsources ${lib} SOURCES)
  foreach(src IN LISTS libsources)
    if(src MATCHES "\\.(cpp|cc|c)$")
      get_filename_component(src ${src} ABSOLUTE BASE_DIR ${libdir})
      list(APPEND units ${src})
    endif()
  endforeach()
  get_target_property(deps ${lib} LINK_LIBRARIES)
  if(NOT deps)
    set(deps)
  endif()
  foreach(dep IN LISTS deps)
    # A package's imported targets are visible only in the directory that
    # found it: find it here too.
    if(NOT TARGET ${dep} AND dep MATCHES "^([A-Za-z0-9_]+)::")
      find_package(${CMAKE_MATCH_1} QUIET)
    endif()
    if(TARGET ${dep})
      get_target_property(deptype ${dep} TYPE)
      get_target_property(imported ${dep} IMPORTED)
      if(dep MATCHES "^zorna_" AND deptype STREQUAL "STATIC_LIBRARY")
        zorna_fuzz_collect(${dep})
      elseif(imported AND deptype MATCHES "^(UNKNOWN|SHARED|STATIC)_LIBRARY$")
        list(APPEND linkitems $<TARGET_LINKER_FILE:${dep}>)
      endif()
    elseif(dep MATCHES "::")
      message(STATUS "fuzz targets: ${dep} (linked by ${lib}) not found; give it with LINK")
    elseif(IS_ABSOLUTE "${dep}" OR dep MATCHES "^-")
      list(APPEND linkitems ${dep})
    elseif(NOT dep MATCHES "[$<>]")
      list(APPEND linkitems -l${dep})
    endif()
  endforeach()
  set(units ${units} PARENT_SCOPE)
  set(linkitems ${linkitems} PARENT_SCOPE)
endfunction()

function(zorna_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 fuzz "" "SECONDS;MAX_LEN" "SOURCES;LIBRARIES;LINK;SEEDS;DEPENDS;UNCOVERED")
  if(fuzz_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zorna_fuzz_target(${name}): unknown arguments ${fuzz_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT fuzz_SOURCES)
    message(FATAL_ERROR "zorna_fuzz_target(${name}): no SOURCES")
  endif()
  if(NOT ZORNA_CLANGXX)
    return()
  endif()
  if(NOT fuzz_SECONDS)
    set(fuzz_SECONDS 10)
  endif()
  if(NOT fuzz_MAX_LEN)
    set(fuzz_MAX_LEN 4096)
  endif()

  set(units)
  foreach(src IN LISTS fuzz_SOURCES)
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND units ${src})
  endforeach()
  set(linkitems)
  set_property(GLOBAL PROPERTY zorna_fuzz_seen "")
  foreach(lib IN LISTS fuzz_LIBRARIES)
    zorna_fuzz_collect(${lib})
  endforeach()
  list(REMOVE_DUPLICATES units)
  list(REMOVE_DUPLICATES linkitems)

  # Every unit carries the coverage instrumentation; only the link adds
  # libFuzzer's main.
  set(sanitize address,undefined)
  set(compileflags -std=c++17 -O1 -g -fsanitize=fuzzer-no-link,${sanitize}
    -fno-sanitize-recover=undefined -fno-exceptions -fno-rtti -Wall -Wextra -I${PROJECT_SOURCE_DIR})
  set(plainflags -std=c++17 -O2 -g -fsanitize=${sanitize}
    -fno-sanitize-recover=undefined -fno-exceptions -fno-rtti -Wall -Wextra -I${PROJECT_SOURCE_DIR})
  set(uncovered)
  foreach(src IN LISTS fuzz_UNCOVERED)
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND uncovered ${src})
  endforeach()
  set(objdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir)
  file(MAKE_DIRECTORY ${objdir})
  set(objects)
  foreach(src IN LISTS units)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    string(REGEX REPLACE "[/.]" "_" stem ${rel})
    set(obj ${objdir}/${stem}.o)
    set(flags ${compileflags})
    if(src IN_LIST uncovered)
      set(flags ${plainflags})
    endif()
    add_custom_command(OUTPUT ${obj}
      COMMAND ${ZORNA_CLANGXX} ${flags} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "Compiling ${rel} for ${name} with clang"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()

  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${exe}
    COMMAND ${ZORNA_CLANGXX} -fsanitize=fuzzer,${sanitize} -o ${exe} ${objects} ${linkitems} ${fuzz_LINK}
    DEPENDS ${objects}
    COMMENT "Linking the fuzz target ${name}"
    VERBATIM)

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  set(stamp ${corpus}/.seeded)
  set(seedcommands)
  if(fuzz_SEEDS)
    set(seedcommands COMMAND ${CMAKE_COMMAND} -E copy ${fuzz_SEEDS} ${corpus})
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus}
    ${seedcommands}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${fuzz_SEEDS}
    COMMENT "Seeding the corpus of ${name}"
    VERBATIM)

  add_custom_target(${name}_target ALL DEPENDS ${exe} ${stamp})
  if(fuzz_DEPENDS)
    add_dependencies(${name}_target ${fuzz_DEPENDS})
  endif()
  add_test(NAME ${name}
    COMMAND ${exe} -max_total_time=${fuzz_SECONDS} -max_len=${fuzz_MAX_LEN} -seed=1
      -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${corpus})
  math(EXPR timeout "${fuzz_SECONDS} + 120")
  # Two fuzzers at a time, in two lanes taken in turn: each keeps a core busy
  # for its whole run, and the timed tests beside them must not starve, while
  # one lane alone made the fuzz runs the longest chain of the suite.
  get_property(registered GLOBAL PROPERTY zorna_fuzz_registered)
  if(NOT registered)
    set(registered 0)
  endif()
  math(EXPR lane "${registered} % 2")
  math(EXPR registered "${registered} + 1")
  set_property(GLOBAL PROPERTY zorna_fuzz_registered ${registered})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS fuzz RESOURCE_LOCK zorna_fuzz_${lane})
endfunction()
