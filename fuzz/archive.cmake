qb6_add_fuzzer(fuzz_archive SOURCES archive.cpp LIBS qb6_archive)
