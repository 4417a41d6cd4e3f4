qb6_add_fuzzer(fuzz_metafile SOURCES metafile.cpp LIBS qb6_metafile)
