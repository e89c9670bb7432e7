# The desktop program: the GTK 3 / WebKitGTK 4.1 window around App, with the
# built page compiled in. Included by the top-level CMakeLists.

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(GIO_UNIX REQUIRED IMPORTED_TARGET gio-unix-2.0)

set(DRAVNA_EMBED_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed.cmake)
set(DRAVNA_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The page: frontend/dist as the page build left it, or a placeholder so the
# program still builds and starts before the page exists.
set(DRAVNA_PAGE_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/frontend/dist)
file(GLOB_RECURSE DRAVNA_PAGE_FILES CONFIGURE_DEPENDS ${DRAVNA_PAGE_ROOT}/*)
if(NOT EXISTS ${DRAVNA_PAGE_ROOT}/index.html)
  set(DRAVNA_PAGE_ROOT ${CMAKE_CURRENT_BINARY_DIR}/placeholder-page)
  file(WRITE ${DRAVNA_PAGE_ROOT}/index.html
    "<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\"><title>Дравна</title></head>"
    "<body style=\"background:#141415;color:#f4f4f4;font:16px sans-serif;padding:60px\">"
    "Страница не собрана: выполните npm run build в frontend/.</body></html>\n")
  set(DRAVNA_PAGE_FILES ${DRAVNA_PAGE_ROOT}/index.html)
endif()
add_custom_command(
  OUTPUT ${DRAVNA_GENERATED}/page_files.cpp
  COMMAND ${CMAKE_COMMAND} -DOUT=${DRAVNA_GENERATED}/page_files.cpp -DFUNCTION=pageFiles
          -DROOT=${DRAVNA_PAGE_ROOT} -P ${DRAVNA_EMBED_SCRIPT}
  DEPENDS ${DRAVNA_PAGE_FILES} ${DRAVNA_EMBED_SCRIPT}
  COMMENT "Embedding the page from ${DRAVNA_PAGE_ROOT}"
  VERBATIM)

# The shell's own files, paths relative to platform/linux.
set(DRAVNA_SHELL_FILES window/window_drag.js resources/app.dravna.client-128.png)
list(TRANSFORM DRAVNA_SHELL_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/platform/linux/ OUTPUT_VARIABLE DRAVNA_SHELL_PATHS)
list(JOIN DRAVNA_SHELL_FILES "|" DRAVNA_SHELL_LIST)
add_custom_command(
  OUTPUT ${DRAVNA_GENERATED}/shell_files.cpp
  COMMAND ${CMAKE_COMMAND} -DOUT=${DRAVNA_GENERATED}/shell_files.cpp -DFUNCTION=shellFiles
          -DROOT=${CMAKE_CURRENT_SOURCE_DIR}/platform/linux -DFILES=${DRAVNA_SHELL_LIST} -P ${DRAVNA_EMBED_SCRIPT}
  DEPENDS ${DRAVNA_SHELL_PATHS} ${DRAVNA_EMBED_SCRIPT}
  COMMENT "Embedding the window script and icon"
  VERBATIM)

file(GLOB DRAVNA_WINDOW_SOURCES CONFIGURE_DEPENDS platform/linux/window/*.cpp)
add_library(dravna-window STATIC ${DRAVNA_WINDOW_SOURCES}
  ${DRAVNA_GENERATED}/page_files.cpp ${DRAVNA_GENERATED}/shell_files.cpp)
target_link_libraries(dravna-window PUBLIC dravna-system PkgConfig::GTK3 PkgConfig::WEBKIT PkgConfig::GIO_UNIX)

add_executable(dravna core/main.cpp)
target_link_libraries(dravna PRIVATE dravna-window)

# The minimal WebKitGTK window that bench/startup compares the program with.
add_executable(bench-startup-floor bench/startup/floor.cpp)
target_link_libraries(bench-startup-floor PRIVATE PkgConfig::GTK3 PkgConfig::WEBKIT)

# Tests of the shell: the bridge protocol in-process, the real program under Xvfb.
enable_testing()
find_package(GTest REQUIRED)
pkg_check_modules(SHELL_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
include(GoogleTest)
file(GLOB DRAVNA_SHELL_TESTS CONFIGURE_DEPENDS tests/shell/*.cpp)
add_executable(test-shell ${DRAVNA_SHELL_TESTS} tests/support/test_support.cpp)
target_include_directories(test-shell PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(test-shell PRIVATE dravna-window GTest::gtest_main GTest::gmock PkgConfig::SHELL_TEST_HTTPLIB)
target_compile_definitions(test-shell PRIVATE
  DRAVNA_CALL="$<TARGET_FILE:dravna-call>"
  DRAVNA_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures")
gtest_discover_tests(test-shell DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME shell-smoke
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/smoke.py $<TARGET_FILE:dravna>
            ${CMAKE_CURRENT_SOURCE_DIR}/tests/artifacts)
  set_tests_properties(shell-smoke PROPERTIES TIMEOUT 300)
endif()
