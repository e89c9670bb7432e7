# The desktop program: the GTK 3 / WebKitGTK 4.1 window around App, with the
# built page compiled in. Included by the top-level CMakeLists.

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(GIO_UNIX REQUIRED IMPORTED_TARGET gio-unix-2.0)

set(DRAVNA_SHELL_FILES platform/linux/resources/app.dravna.client-128.png)
include(cmake/page.cmake)

dravna_layer(dravna-gtk SOURCES shells/gtk/*.cpp LINK dravna-page PkgConfig::GTK3 PkgConfig::WEBKIT PkgConfig::GIO_UNIX)

add_executable(dravna app/main.cpp)
target_link_libraries(dravna PRIVATE dravna-gtk dravna-system)

# The minimal WebKitGTK window that bench/startup compares the program with.
add_executable(bench-startup-floor bench/startup/floor.cpp)
target_link_libraries(bench-startup-floor PRIVATE PkgConfig::GTK3 PkgConfig::WEBKIT)

# The shell's test runner: the bridge protocol in-process (registered with
# the other suites in tests/CMakeLists.txt).
find_package(GTest REQUIRED)
file(GLOB DRAVNA_SHELL_TESTS CONFIGURE_DEPENDS tests/shell/*.cpp)
add_executable(test-shell ${DRAVNA_SHELL_TESTS})
set_target_properties(test-shell PROPERTIES UNITY_BUILD ON)
target_link_libraries(test-shell PRIVATE dravna-gtk dravna-test-support GTest::gtest_main)

# The folder, open and save pickers really shown under Xvfb (tests/shell/dialogs).
add_executable(test-dialogs tests/shell/dialogs/file_dialog_test.cpp)
target_link_libraries(test-dialogs PRIVATE dravna-gtk dravna-test-support GTest::gtest_main)
