include(GoogleTest)

# Registers a GoogleTest runner with CTest. Natively every test is an entry
# of its own; under Wine each process start costs about three seconds, so
# there a runner is one entry that runs all its tests (the Windows stage took
# 12 minutes test by test and 2 minutes runner by runner).
function(dravna_gtest_runner target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "LABELS")
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 900 LABELS "${arg_LABELS}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS "${arg_LABELS}")
  endif()
endfunction()
