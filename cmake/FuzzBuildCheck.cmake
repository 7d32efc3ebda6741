# The fuzz preset's harnesses still build: configures the preset (clang, libFuzzer, AddressSanitizer)
# in a build folder of its own and builds the harness targets and what they link, nothing else. A
# compile check, not a fuzzing run. The folder is kept, so a later run only rebuilds what changed.
#
#   cmake -DSOURCE_DIR=<source> -DBINARY_DIR=<folder> [-DJOBS=2] -P FuzzBuildCheck.cmake
#
# Without clang or its libFuzzer runtime the check says "fuzz build check skipped" (the test marks
# itself skipped on that line), except where LORIMANE_REQUIRE_FUZZ_BUILD is set in the environment
# (CI sets it), where a missing tool is a failure.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT BINARY_DIR)
  message(FATAL_ERROR "FuzzBuildCheck: SOURCE_DIR and BINARY_DIR are required")
endif()
if(NOT JOBS)
  set(JOBS 2)
endif()

function(missing_tool what)
  if(DEFINED ENV{LORIMANE_REQUIRE_FUZZ_BUILD} AND NOT "$ENV{LORIMANE_REQUIRE_FUZZ_BUILD}" STREQUAL "")
    message(FATAL_ERROR "fuzz build check: ${what}")
  endif()
  message(STATUS "fuzz build check skipped: ${what}")
endfunction()

find_program(CLANGXX clang++)
if(NOT CLANGXX)
  missing_tool("clang++ is not installed (package clang)")
  return()
endif()
# The libFuzzer runtime comes in a package of its own (libclang-rt-dev), not with clang itself.
execute_process(COMMAND ${CLANGXX} -print-file-name=libclang_rt.fuzzer-x86_64.a
                OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${runtime}" OR NOT EXISTS "${runtime}")
  missing_tool("clang's libFuzzer runtime is not installed (package libclang-rt-dev)")
  return()
endif()

# The preset exactly as a developer configures it, only in this folder.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} --preset fuzz -B ${BINARY_DIR}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz build check: the fuzz preset does not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target fuzz-all --parallel ${JOBS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz build check: the fuzz harnesses do not build with clang")
endif()
message(STATUS "fuzz build check: every harness builds with clang")
