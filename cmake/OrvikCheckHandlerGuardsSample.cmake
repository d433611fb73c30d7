# Runs the handler_guards check over a sample and holds that it names exactly the sample's lines
# marked "// named", each once.
# Run as: cmake -DSAMPLE_DIR=<repo>/tests/support/handler-guards -P OrvikCheckHandlerGuardsSample.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SAMPLE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/OrvikCheckHandlerGuards.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a sample with unguarded handlers:\n${output}")
endif()

file(GLOB_RECURSE files RELATIVE ${SAMPLE_DIR} ${SAMPLE_DIR}/*.cpp ${SAMPLE_DIR}/*.h)
list(SORT files)
set(expected)
foreach(name IN LISTS files)
  file(STRINGS ${SAMPLE_DIR}/${name} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "// named")
      list(APPEND expected "${name}:${number}")
    endif()
  endforeach()
endforeach()

string(REGEX MATCHALL "[^ \n]+\\.(cpp|h):[0-9]+:" named "${output}")
list(TRANSFORM named REPLACE ":$" "")
list(SORT named COMPARE NATURAL)
list(SORT expected COMPARE NATURAL)
if(NOT named STREQUAL expected)
  list(JOIN expected ", " expectedText)
  list(JOIN named ", " namedText)
  message(FATAL_ERROR "The check named\n  ${namedText}\nbut the sample marks\n  ${expectedText}\n${output}")
endif()
list(LENGTH named count)
message(STATUS "The check names the ${count} unguarded handlers of the sample")
