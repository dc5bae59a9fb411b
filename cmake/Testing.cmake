# Helpers shared by the test CMake files.
include(GoogleTest)

set(VORLA_TEST_SUPPORT_DIR ${CMAKE_SOURCE_DIR}/Engine/tests/support)

# Registers every test of a GoogleTest program with CTest, listed when CTest
# runs (the program needs a display to run, not to list).
function(vorla_discover_tests target)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()
