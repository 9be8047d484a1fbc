# kez-listbench: timings of the photo list's own work on a list of a million entries against one
# of a hundred, with the peak memory of loading it (see photolistbench.cpp).
qt_add_executable(kez-listbench photolistbench.cpp memory.cpp memory.h)
target_link_libraries(kez-listbench PRIVATE kezcore)
