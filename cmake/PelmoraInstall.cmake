# Install rules and the Debian package: the program, the component library, the tools, the
# desktop entry, the icons and the table of everyday uses.
include(GNUInstallDirs)

set(PELMORA_COMPONENT_DIR "${CMAKE_INSTALL_LIBDIR}/pelmora")

foreach(tool IN ITEMS pelmora pelmora-regsvr pelmora-ports quorvel-decode meter-sim)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET quorvel)
  # A component is loaded by its registered path, never linked: it lives in a folder of its own.
  install(TARGETS quorvel LIBRARY DESTINATION ${PELMORA_COMPONENT_DIR} NAMELINK_SKIP)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.pelmora.Pelmora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/org.pelmora.Pelmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/org.pelmora.Pelmora-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME org.pelmora.Pelmora.png)
# The table of everyday uses of the big view, which the program copies for the teacher to edit.
install(FILES ${PELMORA_EVERYDAY_USES} DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmora)
# The guides with the pictures they show.
file(GLOB pelmora_guide_pictures ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.ja.md ${PROJECT_SOURCE_DIR}/docs/guide.en.md
        ${pelmora_guide_pictures}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelmora)

set(CPACK_PACKAGE_NAME "pelmora")
set(CPACK_PACKAGE_VENDOR "Pelmora Teaching Materials Project")
set(CPACK_PACKAGE_CONTACT "Pelmora Teaching Materials Project <pelmora@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Classroom power measurement with two multimeters")
set(CPACK_PACKAGE_DESCRIPTION
    "Pelmora reads two digital multimeters on two serial ports, shows voltage, current and power, totals the energy and records timed measurements with four live graphs and a CSV file. Quorvel, its decoder component, is included.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Japanese texts need a CJK font, a window needs a platform plugin, and the library of runs Qt
# SQL's SQLite plugin (loaded at run time, so the shared-library dependencies do not name it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pelmora.invalid/")
include(CPack)
