qb6_add_fuzzer(fuzz_open_export SOURCES open_export.cpp member_mutator.cpp scratch_input.cpp
               LIBS qb6_export qb6_report PkgConfig::LIBZIP)
