# Helpers shared by the test CMake files.
include(GoogleTest)

set(VORLA_TEST_SUPPORT_DIR ${CMAKE_SOURCE_DIR}/Engine/tests/support)

# A test run must leave the home folder as it was: every test program runs with home,
# settings, cache and runtime folders of its own below the build folder (test_home.sh), and
# two tests around all the others note the real home folder before and compare it after.
add_test(NAME HomeFolder.Before
         COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/home_check.sh snapshot ${CMAKE_BINARY_DIR}/home-before.txt)
add_test(NAME HomeFolder.Unchanged
         COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/home_check.sh compare ${CMAKE_BINARY_DIR}/home-before.txt)
set_tests_properties(HomeFolder.Before PROPERTIES FIXTURES_SETUP home_folder)
set_tests_properties(HomeFolder.Unchanged PROPERTIES FIXTURES_CLEANUP home_folder)

# Makes every run of the program, by CTest and by its test discovery, go through test_home.sh.
function(vorla_test_home target)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "sh;${CMAKE_SOURCE_DIR}/cmake/test_home.sh;${CMAKE_BINARY_DIR}/test-home/${target}")
endfunction()

# Registers every test of a GoogleTest program with CTest, listed when CTest
# runs (the program needs a display to run, not to list). The names are the
# test names alone: parameterised tests name their cases themselves. Each test
# has 120 s, or the TIMEOUT given.
function(vorla_discover_tests target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  vorla_test_home(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} FIXTURES_REQUIRED home_folder)
endfunction()
