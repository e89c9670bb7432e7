# What a player's installation holds: the program and, on Linux, its desktop
# entry and icons. scripts/package stages it with `cmake --install --strip`
# and wraps it into the .deb or the Windows zip; test programs, benchmarks
# and the demo world have no install rule, so they never reach a package
# (tests/package checks the .deb, registered in tests/CMakeLists.txt).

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
