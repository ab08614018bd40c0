# Test programs list their cases when CTest runs rather than at build time
# (in the cross build that needs Wine), with time for a cold Wine to start on
# a small machine. The 64-bit test build's cases are named x64/..., as the
# Windows test build's CTest runs them beside its own of the same names.
function(cardwell_discover_tests target)
    set(prefix)
    if(CARDWELL_BUILD STREQUAL "windows64")
        set(prefix TEST_PREFIX x64/)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${prefix} ${ARGN})
endfunction()
