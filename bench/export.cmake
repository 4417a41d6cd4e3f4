qb6_add_bench(bench_export SOURCES export.cpp
              LIBS qb6_export qb6_samplegen qb6_archive qb6_tables qb6_files)
