# Run after a test executable is built (cmake -P): lists its GoogleTest cases and writes CTEST_FILE
# with one CTest entry per test suite, which runs the suite's cases in one process.
# Inputs: TEST_EXECUTABLE, TEST_NAME (the executable's target name), CTEST_FILE, TEST_LAUNCHER (a
# program that runs each suite's command, or empty) and SERIAL_SUITES (a regular expression: the suites
# it matches run with nothing else beside them, or empty).
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 60)
if(NOT listing_result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${listing_result}):\n${listing}${listing_errors}")
endif()

# Suites start a line ("Suite." or "Instance/Suite.  # TypeParam = ..."); their cases follow, indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(launcher "")
if(NOT TEST_LAUNCHER STREQUAL "")
  set(launcher "[==[${TEST_LAUNCHER}]==] ")
endif()
set(script "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${TEST_NAME}:${suite}]==] ${launcher}[==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    if(NOT SERIAL_SUITES STREQUAL "" AND suite MATCHES "${SERIAL_SUITES}")
      string(APPEND script "set_tests_properties([==[${TEST_NAME}:${suite}]==] PROPERTIES RUN_SERIAL TRUE)\n")
    endif()
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suites")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
