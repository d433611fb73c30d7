# Runs a benchmark program that holds a refused step, a failing step and a step that runs, and holds
# the rule that the program then ends with exit status 1 and names each benchmark that failed, and
# none that ran.
# Run as: cmake -DPROGRAM=<benchmark program> -P OrvikCheckBenchFailures.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "The run ended with status ${status}, not 1:\n${out}\n${err}")
endif()
foreach(failed "BM_CheckRefusedStep: the step was refused" "BM_CheckFailingStep: the step: it failed")
  string(FIND "${err}" "  ${failed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The run does not name \"${failed}\" among its failures:\n${err}")
  endif()
endforeach()
string(FIND "${err}" "BM_CheckStepThatRuns" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "A benchmark that ran is named among the failures:\n${err}")
endif()
