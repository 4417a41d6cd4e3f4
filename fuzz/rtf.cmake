qb6_add_fuzzer(fuzz_rtf SOURCES rtf.cpp LIBS qb6_document)
