# qb6-unpack: the viewer's archive half of opening a report file as a process of its own, so the
# benchmark compares whole processes with Info-ZIP's unzip.
add_executable(qb6-unpack archive_unpack_main.cpp)
target_link_libraries(qb6-unpack PRIVATE qb6_archive)
qb6_target_options(qb6-unpack)

qb6_add_bench(bench_archive SOURCES archive.cpp LIBS qb6_files)
target_compile_definitions(bench_archive PRIVATE QB6_UNPACK_TOOL="$<TARGET_FILE:qb6-unpack>")
add_dependencies(bench_archive qb6-unpack)
