# The engine's benchmark: optimized solver against the reference, and the
# display files at a million cells.
add_executable(engine_bench ${CMAKE_CURRENT_SOURCE_DIR}/engine_bench.cpp)
target_link_libraries(engine_bench PRIVATE velna_engine benchmark::benchmark)
