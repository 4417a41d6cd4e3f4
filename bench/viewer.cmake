# The viewer: from choosing the sample class to its first page painted, and from "nächstes
# Zeugnis" to the next page painted, against opening the same file without the window.
if(QB6_WITH_QT)
  qb6_add_bench(bench_viewer SOURCES viewer.cpp LIBS qb6_app)
endif()
