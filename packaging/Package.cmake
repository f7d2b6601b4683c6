# The Debian package of an exam workstation: `cmake --build build --target package` (or `cpack` in the
# build folder) writes quarnel_<version>_amd64.deb. The client is made set-group-ID to the system group
# quarnel by postinst (dpkg-statoverride), which also makes the group and /etc/quarnel.
include(GNUInstallDirs)
set(pkg ${CMAKE_CURRENT_LIST_DIR})
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS quarnel-client quarnel-admin quarnel-proctor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${pkg}/quarnel-client.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkg}/quarnel-client.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The exam workstation's desktop session: openbox locked down, then the client; a display manager offers it.
install(FILES ${pkg}/session/quarnel-session.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/xsessions)
install(FILES ${pkg}/session/openbox-rc.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/quarnel/session)
install(PROGRAMS ${pkg}/session/quarnel-session DESTINATION ${CMAKE_INSTALL_DATADIR}/quarnel/session)
install(FILES ${pkg}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quarnel)
install(FILES ${pkg}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quarnel)

# Debian wants the manual pages and the changelog compressed, without a time stamp.
set(pkg_gz)
foreach(f quarnel-client.1 quarnel-admin.1 quarnel-proctor.1 changelog)
  add_custom_command(OUTPUT ${pkg_out}/${f}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}
    COMMAND gzip -9 -n -c ${pkg}/${f} > ${pkg_out}/${f}.gz
    DEPENDS ${pkg}/${f} VERBATIM)
  list(APPEND pkg_gz ${pkg_out}/${f}.gz)
endforeach()
add_custom_target(quarnel_package_files ALL DEPENDS ${pkg_gz})
install(FILES ${pkg_out}/quarnel-client.1.gz ${pkg_out}/quarnel-admin.1.gz ${pkg_out}/quarnel-proctor.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pkg_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quarnel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarnel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paperless computer-skills exam: workstation client and tools")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The candidate's exam client (objective questions, typing test, operation\n\
tasks graded in the office), the administrator's tool and the proctor's\n\
window over the exam room. The client runs set-group-ID to the system group\n\
quarnel, which alone reads the settings.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quarnel developers <quarnel@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quarnel.example.org/")
# The libraries come from dpkg-shlibdeps; what the programs start or load by name is listed here: the
# office with its windows and its Chinese user interface, the fonts of the papers, Qt's platform plugins,
# the exam session's window manager and file manager (and the opener of another desktop's).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "adduser, libreoffice-writer, libreoffice-calc, libreoffice-impress, libreoffice-core, fonts-noto-cjk, qt6-qpa-plugins, xdg-utils, libreoffice-l10n-zh-cn, openbox, pcmanfm, x11-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${pkg}/postinst ${pkg}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
