# What a player's installation holds: the program and, on Linux, its desktop
# entry and icons. scripts/package stages it with `cmake --install --strip`
# and wraps it into the .deb or the Windows zip; test programs, benchmarks
# and the demo world have no install rule, so they never reach a package.

install(TARGETS dravna RUNTIME DESTINATION bin)

if(NOT WIN32)
  set(DRAVNA_LINUX_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/../platform/linux/resources)
  install(FILES ${DRAVNA_LINUX_RESOURCES}/app.dravna.client.desktop DESTINATION share/applications)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${DRAVNA_LINUX_RESOURCES}/app.dravna.client-${size}.png
      DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME app.dravna.client.png)
  endforeach()
  install(FILES ${DRAVNA_LINUX_RESOURCES}/app.dravna.client.svg DESTINATION share/icons/hicolor/scalable/apps)
endif()

# The .deb installed, started and purged again (tests/package); it changes
# the machine's packages, so it runs alone and is skipped without root.
if(NOT WIN32 AND TARGET dravna-demo)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME package-deb
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/package/deb_test.py
            ${PROJECT_BINARY_DIR} $<TARGET_FILE:dravna-demo> ${PROJECT_SOURCE_DIR}/tests/artifacts)
  set_tests_properties(package-deb PROPERTIES LABELS package TIMEOUT 900 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
endif()
