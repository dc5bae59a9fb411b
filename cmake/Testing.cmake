# Helpers shared by the test CMake files.
include(GoogleTest)

set(VORLA_TEST_SUPPORT_DIR ${CMAKE_SOURCE_DIR}/Engine/tests/support)

# A test run writes nothing into a user's home folder. Every test program runs with HOME set to
# a folder of the run's own, made empty before the run, and with settings, cache, data, state and
# runtime folders of its own below test-home/ (test_home.sh). After all other tests,
# HomeFolder.Unchanged checks that the run's home is still empty and names whatever appeared.
# The check never looks at the user's real home, so neither the clone's place nor what else runs
# on the machine can fail it.
set(VORLA_RUN_HOME ${CMAKE_BINARY_DIR}/run-home)
add_test(NAME HomeFolder.Before
         COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/home_check.sh prepare ${VORLA_RUN_HOME})
add_test(NAME HomeFolder.Unchanged
         COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/home_check.sh check ${VORLA_RUN_HOME})
set_tests_properties(HomeFolder.Before PROPERTIES FIXTURES_SETUP home_folder)
set_tests_properties(HomeFolder.Unchanged PROPERTIES FIXTURES_CLEANUP home_folder)
# The check itself fails on a program that writes into $HOME, and names what it wrote.
add_test(NAME HomeFolder.CheckNamesWhatAProgramWrote
         COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/home_check_test.sh ${CMAKE_BINARY_DIR}/home-check-test)

# Makes every run of the program, by CTest and by its test discovery, go through test_home.sh.
function(vorla_test_home target)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "sh;${CMAKE_SOURCE_DIR}/cmake/test_home.sh;${VORLA_RUN_HOME};${CMAKE_BINARY_DIR}/test-home/${target}")
endfunction()

# Registers every test of a GoogleTest program with CTest, listed when CTest
# runs (the program needs a display to run, not to list). The names are the
# test names alone: parameterised tests name their cases themselves. Each test
# has 300 s, or the TIMEOUT given: a guard against a hang, far above what the slowest test
# takes on a machine with every core busy, never a measure of speed.
function(vorla_discover_tests target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  vorla_test_home(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} FIXTURES_REQUIRED home_folder)
endfunction()
