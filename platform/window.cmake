# Windows and controls from forms, on Qt over X11.
pkg_check_modules(EGGDRAW_XCB REQUIRED IMPORTED_TARGET xcb)
target_sources(eggdraw_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/qt/window_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/form_builder_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/form_window_qt.h
    ${CMAKE_CURRENT_LIST_DIR}/qt/form_window_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/transparent_label_qt.h
    ${CMAKE_CURRENT_LIST_DIR}/qt/transparent_label_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/edit_box_qt.h
    ${CMAKE_CURRENT_LIST_DIR}/qt/edit_box_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/event_loop_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/dialogs_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt/text_codec_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11/window_xcb.cpp)
target_link_libraries(eggdraw_platform PUBLIC PkgConfig::EGGDRAW_XCB)

# The sanitizer build checks for leaks when the program ends, which it does
# through _exit, past the sanitizer's own check at exit.
if(EGGDRAW_SANITIZE)
    target_compile_definitions(eggdraw_platform PRIVATE EGGDRAW_LEAK_CHECK_AT_EXIT)
endif()
