qb6_add_fuzzer(fuzz_tagform SOURCES tagform.cpp LIBS qb6_document)
