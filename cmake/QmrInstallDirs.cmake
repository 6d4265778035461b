# Where the installed program looks for its files, fixed at configure time and
# compiled in: the program reads registration.conf from the configuration
# folder of this prefix and keeps its run-time folders under /var/lib/quorvex,
# never under the install prefix.
#
# The Debian package installs under the configured prefix, so that the paths
# compiled in are the paths the package holds; and a package never installs
# under /usr/local. A prefix nobody chose (CMake's default, /usr/local) is
# therefore corrected to /usr, the prefix of every Debian package; a prefix
# chosen under /usr/local still configures (cmake --install from source), but
# the package is refused for it.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "/usr" CACHE PATH "Install prefix" FORCE)
  message(STATUS "CMAKE_INSTALL_PREFIX not given: installing under /usr, as the Debian package does "
                 "(configuration in /etc/quorvex). Pass -DCMAKE_INSTALL_PREFIX=DIR for another prefix.")
endif()

include(GNUInstallDirs)

set(QMR_PACKAGE_ALLOWED ON)
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/local(/|$)")
  set(QMR_PACKAGE_ALLOWED OFF)
  message(WARNING "CMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX}: cmake --install works, but no Debian package "
                  "is built from this configuration (a package never installs under /usr/local). "
                  "Configure with -DCMAKE_INSTALL_PREFIX=/usr to build the package.")
endif()

# The configuration file the installed program reads.
set(QMR_CONFIG_FILE "${CMAKE_INSTALL_FULL_SYSCONFDIR}/quorvex/registration.conf")
# The program folder (AppFolder) of the installed program: its TEMP, SQL, LOGS,
# PDF, Upgrades, Session and Help folders and the SQL error logs. A writable
# state folder; registration.conf's state_folder may name another.
set(QMR_STATE_FOLDER "/var/lib/quorvex/registration")
# The directory standing for drive C (registration.conf's drive_c and the
# command line may name another).
set(QMR_DRIVE_C "/var/lib/quorvex/drive_c")
# The group that may read the configuration and the settings file.
set(QMR_GROUP "quorvex")
