# One keystroke of the typing test, in the plan and in the real window (offscreen).
add_executable(bench_typing ${CMAKE_CURRENT_LIST_DIR}/bench_typing.cpp)
target_link_libraries(bench_typing PRIVATE quarnel_options quarnel_gui_workspaces quarnel_gui_toolkit quarnel_test_support
  Qt6::Test benchmark::benchmark)
