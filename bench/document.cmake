qb6_add_bench(bench_rtf SOURCES rtf.cpp LIBS qb6_document)
