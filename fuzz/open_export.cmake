qb6_add_fuzzer(fuzz_open_export
               SOURCES open_export.cpp member_mutator.cpp scratch_input.cpp
                       ${PROJECT_SOURCE_DIR}/tests/archive/zip_builder.cpp
               LIBS qb6_export qb6_report qb6_archive ZLIB::ZLIB)
# The mutator packs members again with the tests' ZIP writer.
target_include_directories(fuzz_open_export PRIVATE ${PROJECT_SOURCE_DIR}/tests/archive)
