qb6_add_fuzzer(fuzz_tables SOURCES tables.cpp LIBS qb6_tables)
