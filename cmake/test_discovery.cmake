# Test programs list their cases when CTest runs rather than at build time
# (in the cross build that needs Wine), with time for a cold Wine to start on
# a small machine.
function(cardwell_discover_tests target)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${ARGN})
endfunction()
