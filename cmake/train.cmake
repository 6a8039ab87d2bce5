# Runs the instrumented program's bench to record the profile the Release
# program is optimised with; the bench's own output is of no interest here.
execute_process(COMMAND ${PROGRAM} bench RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the instrumented bench failed: ${status}")
endif()
file(TOUCH ${STAMP})
