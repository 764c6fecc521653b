# window_bench: one Ok of the workbench window at the largest size, offscreen.
add_executable(window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
target_link_libraries(window_bench PRIVATE velna_window benchmark::benchmark)
