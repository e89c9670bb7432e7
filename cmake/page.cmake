# What both window shells carry: the built page and the shell's own files
# compiled into the program, with the bridge and page serving that they
# share (page/). Included by the Linux and Windows window builds;
# DRAVNA_SHELL_FILES names the shell's extra files, relative to the source
# folder (that path is also the name the shell looks them up by).

set(DRAVNA_EMBED_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed.cmake)
set(DRAVNA_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The window's background is the page's: --bg-rgb of the base style sheet,
# read here into page/window_background.h (and the placeholder page), so the
# shells paint the page's colour before it loads. Changing the sheet
# configures again.
set(DRAVNA_PAGE_STYLE ${CMAKE_CURRENT_SOURCE_DIR}/frontend/src/styles/base.css)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DRAVNA_PAGE_STYLE})
file(READ ${DRAVNA_PAGE_STYLE} page_style)
if(NOT page_style MATCHES "--bg-rgb: *([0-9]+), *([0-9]+), *([0-9]+);")
  message(FATAL_ERROR "${DRAVNA_PAGE_STYLE} sets no --bg-rgb: R, G, B; (the window's background)")
endif()
set(DRAVNA_BACKGROUND_RED ${CMAKE_MATCH_1})
set(DRAVNA_BACKGROUND_GREEN ${CMAKE_MATCH_2})
set(DRAVNA_BACKGROUND_BLUE ${CMAKE_MATCH_3})
foreach(channel RED GREEN BLUE)
  if(DRAVNA_BACKGROUND_${channel} GREATER 255)
    message(FATAL_ERROR "${DRAVNA_PAGE_STYLE}: --bg-rgb has a channel above 255")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/window_background.h.in
  ${DRAVNA_GENERATED}/page/window_background.h @ONLY)

# The page: frontend/dist as the page build left it, or a placeholder so the
# program still builds and starts before the page exists.
set(DRAVNA_PAGE_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/frontend/dist)
file(GLOB_RECURSE DRAVNA_PAGE_FILES CONFIGURE_DEPENDS ${DRAVNA_PAGE_ROOT}/*)
if(NOT EXISTS ${DRAVNA_PAGE_ROOT}/index.html)
  set(DRAVNA_PAGE_ROOT ${CMAKE_CURRENT_BINARY_DIR}/placeholder-page)
  file(WRITE ${DRAVNA_PAGE_ROOT}/index.html
    "<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\"><title>Дравна</title></head>"
    "<body style=\"background:rgb(${DRAVNA_BACKGROUND_RED},${DRAVNA_BACKGROUND_GREEN},${DRAVNA_BACKGROUND_BLUE});color:#f4f4f4;font:16px sans-serif;padding:60px\">"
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

# The shell's own files, paths relative to the source folder.
set(DRAVNA_SHELL_FILES page/window_drag.js ${DRAVNA_SHELL_FILES})
list(TRANSFORM DRAVNA_SHELL_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE DRAVNA_SHELL_PATHS)
list(JOIN DRAVNA_SHELL_FILES "|" DRAVNA_SHELL_LIST)
add_custom_command(
  OUTPUT ${DRAVNA_GENERATED}/shell_files.cpp
  COMMAND ${CMAKE_COMMAND} -DOUT=${DRAVNA_GENERATED}/shell_files.cpp -DFUNCTION=shellFiles
          -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DFILES=${DRAVNA_SHELL_LIST} -P ${DRAVNA_EMBED_SCRIPT}
  DEPENDS ${DRAVNA_SHELL_PATHS} ${DRAVNA_EMBED_SCRIPT}
  COMMENT "Embedding the window script"
  VERBATIM)

dravna_layer(dravna-page SOURCES page/*.cpp LINK dravna-application)
target_sources(dravna-page PRIVATE ${DRAVNA_GENERATED}/page_files.cpp ${DRAVNA_GENERATED}/shell_files.cpp)
# Each generated file names its arrays alike; they compile on their own.
set_source_files_properties(${DRAVNA_GENERATED}/page_files.cpp ${DRAVNA_GENERATED}/shell_files.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
