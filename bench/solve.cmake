# solve_bench: Solve's elimination kernel against the plain algorithm, the
# division bound and LAPACK's dgesv, plus the file reading and writing rates.
# OpenBLAS and LAPACKE are peers for comparison only; solve_core never links them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SOLVE_BENCH_LAPACK REQUIRED IMPORTED_TARGET openblas lapacke)
add_executable(solve_bench ${CMAKE_CURRENT_LIST_DIR}/solve_bench.cpp)
target_link_libraries(solve_bench PRIVATE solve_core benchmark::benchmark
                      PkgConfig::SOLVE_BENCH_LAPACK Threads::Threads)
