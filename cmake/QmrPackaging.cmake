# Installation and the Debian package: the program, its Linux defaults file
# under /etc (a conffile, so an upgrade keeps the administrator's changes), the
# desktop entry, icons, AppStream metainfo, the manual page, the copyright and
# changelog. Nothing else of the build (sandbox, demo helper, tests) is
# installed. The installed program writes only outside the install prefix
# (cmake/QmrInstallDirs.cmake); the package's maintainer scripts create its
# group and its folders under /var/lib.

# Installing (and so cpack) takes the program as built instead of building every
# target first: the tests and the sandbox are not part of the package, and
# scripts/package builds exactly what is installed.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(QMR_APP_ID "com.quorvex.registration")
# The version as the program prints it (7.04.12): the package, the metainfo and
# the manual page all show the same text.
math(EXPR _qmr_minor2 "${PROJECT_VERSION_MINOR}")
if(_qmr_minor2 LESS 10)
  set(_qmr_minor2 "0${_qmr_minor2}")
endif()
set(QMR_DISPLAY_VERSION "${PROJECT_VERSION_MAJOR}.${_qmr_minor2}.${PROJECT_VERSION_PATCH}")
# Honours SOURCE_DATE_EPOCH, so a packager's rebuild gives the same files.
string(TIMESTAMP QMR_RELEASE_DATE "%Y-%m-%d" UTC)

set(_qmr_pkg_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(packaging/${QMR_APP_ID}.metainfo.xml.in ${_qmr_pkg_dir}/${QMR_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/quorvex-registration.8.in ${_qmr_pkg_dir}/quorvex-registration.8 @ONLY)
# Debian installs manual pages compressed, without a time stamp in the gzip header.
add_custom_command(OUTPUT ${_qmr_pkg_dir}/quorvex-registration.8.gz
  COMMAND gzip -9nc ${_qmr_pkg_dir}/quorvex-registration.8 > ${_qmr_pkg_dir}/quorvex-registration.8.gz
  DEPENDS ${_qmr_pkg_dir}/quorvex-registration.8 VERBATIM)
add_custom_target(qmr_manpage ALL DEPENDS ${_qmr_pkg_dir}/quorvex-registration.8.gz)

# The changelog's date in the form Debian changelogs use; SOURCE_DATE_EPOCH
# keeps it reproducible.
string(TIMESTAMP QMR_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP QMR_COPYRIGHT_YEAR "%Y" UTC)
set(QMR_COPYRIGHT_LIBRARIES "")
if(QMR_LIBRARY_RESOURCES_DIR)
  file(READ packaging/debian/copyright-libraries.in QMR_COPYRIGHT_LIBRARIES)
endif()
set(_qmr_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quorvex-registration)
configure_file(packaging/debian/copyright.in ${_qmr_pkg_dir}/copyright @ONLY)
configure_file(packaging/debian/changelog.in ${_qmr_pkg_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${_qmr_pkg_dir}/changelog.gz
  COMMAND gzip -9nc ${_qmr_pkg_dir}/changelog > ${_qmr_pkg_dir}/changelog.gz
  DEPENDS ${_qmr_pkg_dir}/changelog VERBATIM)
add_custom_target(qmr_changelog ALL DEPENDS ${_qmr_pkg_dir}/changelog.gz)

install(TARGETS quorvex-registration RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The package's postinst makes it readable by root and the group only, through
# dpkg-statoverride, which dpkg then applies whenever it unpacks the file: it
# holds the SQL password an administrator sets. Until the first configuration
# it holds only the default the package itself shows to everyone.
get_filename_component(_qmr_config_dir ${QMR_CONFIG_FILE} DIRECTORY)
install(FILES app/registration.conf DESTINATION ${_qmr_config_dir})
install(FILES ${_qmr_pkg_dir}/copyright ${_qmr_pkg_dir}/changelog.gz DESTINATION ${_qmr_doc_dir})
install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME quorvex-registration)
install(FILES packaging/${QMR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_qmr_pkg_dir}/${QMR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/icons/quorvex-registration.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256)
  install(FILES packaging/icons/quorvex-registration-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorvex-registration.png)
endforeach()
install(FILES ${_qmr_pkg_dir}/quorvex-registration.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
# The monitoring check's service and timer. Shipped disabled: the package
# neither enables nor starts them (systemctl enable --now
# quorvex-registration-metrics.timer does).
configure_file(packaging/systemd/quorvex-registration-metrics.service.in
  ${_qmr_pkg_dir}/quorvex-registration-metrics.service @ONLY)
install(FILES ${_qmr_pkg_dir}/quorvex-registration-metrics.service
  packaging/systemd/quorvex-registration-metrics.timer
  DESTINATION lib/systemd/system)
# The Ansible role that registers and verifies a fleet of tills, for the
# controller (not used on the till itself).
install(DIRECTORY packaging/ansible/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvex-registration/ansible)

# ---- Debian package (cpack -G DEB) ----
foreach(script postinst postrm)
  configure_file(packaging/debian/${script} ${_qmr_pkg_dir}/debian/${script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
file(WRITE ${_qmr_pkg_dir}/debian/conffiles "${QMR_CONFIG_FILE}\n")
# A package never installs under /usr/local (cmake/QmrInstallDirs.cmake):
# cpack refuses such a configuration instead of building a package whose
# program reads a configuration Debian would not let it have.
if(NOT QMR_PACKAGE_ALLOWED)
  file(WRITE ${_qmr_pkg_dir}/CPackProjectConfig.cmake
"if(CPACK_GENERATOR STREQUAL \"DEB\")
  message(FATAL_ERROR \"No Debian package from CMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX}: \"
    \"a package never installs under /usr/local. Configure with -DCMAKE_INSTALL_PREFIX=/usr.\")
endif()
")
  set(CPACK_PROJECT_CONFIG_FILE ${_qmr_pkg_dir}/CPackProjectConfig.cmake)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvex-registration)
set(CPACK_PACKAGE_VERSION ${QMR_DISPLAY_VERSION})
set(CPACK_PACKAGE_VENDOR QUORVEX)
set(CPACK_PACKAGE_CONTACT "QUORVEX support <support@quorvex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "QUORVEX workstation registration console")
set(CPACK_PACKAGE_DESCRIPTION
    "Records how a till or back-office PC reaches the QUORVEX SQL Server
databases and which peripherals are attached, in the settings file the
suite's other programs read. quorvex-registration --check tries the stored
connections without a window, --apply registers the workstation unattended,
and a systemd timer (disabled by default) writes the check's figures for
node_exporter.")
# The package installs under the prefix the program was built for.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, but needed at run time: the driver manager's tools and the
# FreeTDS ODBC driver the defaults file names.
# adduser: the postinst creates the system group.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, tdsodbc, unixodbc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${_qmr_pkg_dir}/debian/postinst ${_qmr_pkg_dir}/debian/postrm ${_qmr_pkg_dir}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The package test builds the .deb, installs it into a scratch root, validates
# the desktop entry and metainfo, runs lintian where it is installed, and
# purges it again: about 10 s of cpack and dpkg (and lintian's own time) on a
# built tree, kept out of the everyday suite and registered only on request.
option(QMR_PACKAGE_TEST "Register the Debian package test (label: package)" OFF)
if(QMR_PACKAGE_TEST AND BUILD_TESTING)
  add_test(NAME package_deb
    COMMAND ${PROJECT_SOURCE_DIR}/packaging/test-package ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 600)
endif()
