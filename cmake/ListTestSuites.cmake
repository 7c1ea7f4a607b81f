# Run after a test program is built: lists its tests and writes one CTest test per suite.
execute_process(
  COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
set(runnable FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    if(suite AND runnable)
      list(APPEND suites "${suite}")
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(runnable FALSE)
    if(suite MATCHES "(^|/)DISABLED_")
      set(suite "")
    endif()
  elseif(line MATCHES "^  ([^ #]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
    set(runnable TRUE)
  endif()
endforeach()
if(suite AND runnable)
  list(APPEND suites "${suite}")
endif()

set(content "")
foreach(suite IN LISTS suites)
  string(APPEND content
    "add_test([==[${suite}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " ENVIRONMENT VQ2_NONINTERACTIVE=1 LABELS ${TEST_TARGET} SKIP_RETURN_CODE 77")
  if(OWN_DISPLAY AND suite MATCHES "${OWN_DISPLAY}")
    # A whole-game run of its own: it may take longer than the run's default.
    string(APPEND content " TIMEOUT 2400")
  elseif(RESOURCE_LOCK)
    string(APPEND content " RESOURCE_LOCK ${RESOURCE_LOCK}")
  endif()
  if(COST)
    string(APPEND content " COST ${COST}")
  endif()
  string(APPEND content ")\n")
endforeach()
file(WRITE "${OUTPUT_FILE}" "${content}")
