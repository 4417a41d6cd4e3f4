qb6_add_bench(bench_tagform SOURCES tagform.cpp LIBS qb6_document)
