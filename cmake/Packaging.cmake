# What a release holds, and the archives CPack makes of it (scripts/package
# puts them in dist/):
#   Windows: a zip with Harbex.exe, Pellory.dll and Tamsel.dll side by side,
#            a sample scenario and a README for Windows users;
#   Linux:   a tarball and a .deb of the same tree: lib/harbex/ holds the
#            binaries (Harbex loads Pellory, which loads Tamsel, from its own
#            folder), bin/harbex is the command that starts it, and
#            share/doc/harbex/ the README and the sample scenario. The .deb
#            installs it under /usr.
set(packaging ${CMAKE_CURRENT_LIST_DIR}/packaging)
set(sample_scenario ${PROJECT_SOURCE_DIR}/pellory/sample_scenario.json)

if(WIN32)
  install(TARGETS Harbex Pellory Tamsel RUNTIME DESTINATION . LIBRARY DESTINATION .)
  install(FILES ${sample_scenario} DESTINATION .)
  install(FILES ${packaging}/README-windows.txt DESTINATION . RENAME README.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME harbex-${PROJECT_VERSION}-windows-x64)
else()
  install(TARGETS Harbex Pellory Tamsel RUNTIME DESTINATION lib/harbex LIBRARY DESTINATION lib/harbex)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/lib/start-harbex DESTINATION lib/harbex)
  install(PROGRAMS ${packaging}/harbex DESTINATION bin)
  install(FILES ${sample_scenario} DESTINATION share/doc/harbex)
  install(FILES ${packaging}/README-linux.txt DESTINATION share/doc/harbex RENAME README)
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGE_FILE_NAME harbex-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_PACKAGE_NAME harbex)
set(CPACK_PACKAGE_VENDOR "Harbex and Tamsel developers")
set(CPACK_PACKAGE_CONTACT "Harbex and Tamsel developers <harbex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Harbex and Tamsel, with a local web-socket service and a simulated host to run them")
set(CPACK_STRIP_FILES ON)

# The .deb: the Debian file name, the libraries the binaries link (JsonCpp,
# the C++ runtime) found by dpkg-shlibdeps, and what bin/harbex runs with
# (bash, and coreutils' env --default-signal).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bash, coreutils (>= 8.31)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Harbex, the launcher, starts Pellory, a local web-socket service with a\nsimulated video-surveillance host inside, which loads the Tamsel module.\nRun harbex and open the console it names in a browser.")

include(CPack)
