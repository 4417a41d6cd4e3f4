qb6_add_fuzzer(fuzz_check SOURCES check.cpp LIBS qb6_check qb6_document)
