# Toolkit-free media tests; they also run in the sanitizer build.
find_package(ZLIB REQUIRED)
add_library(eggdraw_media_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/media_fixtures.cpp)
target_link_libraries(eggdraw_media_fixtures PUBLIC eggdraw_platform_core)

add_executable(test_media_core ${CMAKE_CURRENT_LIST_DIR}/test_media_core.cpp)
target_link_libraries(test_media_core PRIVATE eggdraw_media_fixtures ZLIB::ZLIB GTest::gtest_main)
gtest_discover_tests(test_media_core NO_PRETTY_VALUES PROPERTIES LABELS core)

# The checks every form passes before start-up builds a window from it.
add_executable(test_form_checks ${CMAKE_CURRENT_LIST_DIR}/test_form_checks.cpp)
target_link_libraries(test_form_checks PRIVATE eggdraw_platform_core GTest::gtest_main)
gtest_discover_tests(test_form_checks NO_PRETTY_VALUES PROPERTIES LABELS core)
