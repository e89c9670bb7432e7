# The Windows-only parts of the build, included by the top-level file on
# WIN32: system libraries of the platform layer, the program resources of
# the real executable, and the test runner that checks the layer on Windows
# (or under Wine).
enable_language(RC)

target_compile_definitions(dravna-system PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
target_compile_definitions(dravna-native PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
target_link_libraries(dravna-system PUBLIC shell32 ole32)

# The icon is assembled from the same pictures the Linux desktop entry uses.
set(DRAVNA_ICON_SIZES 16 32 48 64 128 256)
set(DRAVNA_ICON_PNGS)
foreach(size ${DRAVNA_ICON_SIZES})
  list(APPEND DRAVNA_ICON_PNGS ${CMAKE_CURRENT_SOURCE_DIR}/platform/linux/resources/app.dravna.client-${size}.png)
endforeach()
find_program(DRAVNA_CONVERT NAMES magick convert REQUIRED)
set(DRAVNA_ICON ${CMAKE_CURRENT_BINARY_DIR}/resources/dravna.ico)
add_custom_command(OUTPUT ${DRAVNA_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/resources
  COMMAND ${DRAVNA_CONVERT} ${DRAVNA_ICON_PNGS} -define png:format=png32 ${DRAVNA_ICON}
  DEPENDS ${DRAVNA_ICON_PNGS}
  COMMENT "Assembling dravna.ico")

set(DRAVNA_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/resources/dravna.rc)
set_source_files_properties(${DRAVNA_RESOURCES} PROPERTIES
  INCLUDE_DIRECTORIES "${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/resources;${CMAKE_CURRENT_BINARY_DIR}/resources"
  OBJECT_DEPENDS "${DRAVNA_ICON};${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/resources/dravna.manifest")

# The window: a frameless Win32 window with WebView2, declared by us
# (shells/webview2/webview2.h), around the shared page pieces.
set(DRAVNA_SHELL_FILES)
include(cmake/page.cmake)
dravna_layer(dravna-webview2 SOURCES shells/webview2/*.cpp LINK dravna-page dravna-system dwmapi shlwapi uuid)
target_compile_definitions(dravna-webview2 PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)

add_executable(dravna app/main.cpp ${DRAVNA_RESOURCES})
target_link_libraries(dravna PRIVATE dravna-webview2 dravna-system)
set_target_properties(dravna PROPERTIES WIN32_EXECUTABLE ON)

add_subdirectory(tests/windows)
add_subdirectory(tests/windows/window)
