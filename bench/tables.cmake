qb6_add_bench(bench_tables SOURCES tables.cpp
              LIBS qb6_tables qb6_tablewriter ZLIB::ZLIB PkgConfig::NETTLE)
