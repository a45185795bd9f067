# Tests that load the built AAX module into the test host.
add_executable(zel_aax_module_tests ModuleDescriptionTest.cpp)
target_link_libraries(zel_aax_module_tests PRIVATE zel_aaxhost GTest::gtest_main)
target_compile_definitions(zel_aax_module_tests PRIVATE
    ZEL_AAX_MODULE="$<TARGET_FILE:TarvexaZel_AAX>"
    $<$<BOOL:${ZEL_HAS_PLUGIN_PROCESSOR}>:ZEL_HAS_PLUGIN_PROCESSOR=1>)
add_dependencies(zel_aax_module_tests TarvexaZel_AAX)
gtest_discover_tests(zel_aax_module_tests DISCOVERY_TIMEOUT 60)
