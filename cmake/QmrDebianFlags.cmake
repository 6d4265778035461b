# -DQMR_DEBIAN_BUILDFLAGS=ON compiles and links with the flags Debian packages
# are built with, as dpkg-buildflags gives them: _FORTIFY_SOURCE, the stack
# protector, format-security, RELRO and immediate binding (-z now), PIE.
# scripts/package turns it on; DEB_BUILD_MAINT_OPTIONS, when set, is honoured,
# otherwise every hardening feature is asked for.
option(QMR_DEBIAN_BUILDFLAGS "Compile and link with dpkg-buildflags (hardening, as Debian packages)" OFF)
if(QMR_DEBIAN_BUILDFLAGS)
  find_program(QMR_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(_qmr_maint "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  else()
    set(_qmr_maint "hardening=+all")
  endif()
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${_qmr_maint}" ${QMR_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE _qmr_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  # CMake has no place for preprocessor flags of their own: they go with the compiler's.
  string(APPEND CMAKE_C_FLAGS " ${_qmr_CPPFLAGS} ${_qmr_CFLAGS}")
  string(APPEND CMAKE_CXX_FLAGS " ${_qmr_CPPFLAGS} ${_qmr_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${_qmr_LDFLAGS}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${_qmr_LDFLAGS}")
  message(STATUS "dpkg-buildflags (${_qmr_maint}): ${_qmr_CPPFLAGS} ${_qmr_CXXFLAGS} | ${_qmr_LDFLAGS}")
endif()
