qb6_add_fuzzer(fuzz_archive SOURCES archive.cpp scratch_input.cpp LIBS qb6_archive)
