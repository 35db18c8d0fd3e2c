# The program on a Wayland desktop (a headless weston, with and without XWayland).
if(NOT TARGET eggdraw_platform)
    return()
endif()
add_desktop_test(wayland_session ${CMAKE_CURRENT_LIST_DIR}/test_wayland_session.py TIMEOUT 120)
