# The three library files that "Register OPEN SSL Library" writes out. They are
# embedded as raw resources under the names the registration asks for:
# ":/libraries/LibEAY32" holds LibEAY32.DLL, ":/libraries/sslEAY32" holds
# sslEAY32.DLL and ":/libraries/zlib1" holds zlib1.DLL.
set(QMR_LIBRARY_FILES LibEAY32.DLL sslEAY32.DLL zlib1.DLL)

# qmr_embed_library_files(<target> <dir>): embeds the three files of <dir> in
# <target>; a directory that lacks one of them stops the configure step.
function(qmr_embed_library_files target dir)
  set(files "")
  set(missing "")
  foreach(f IN LISTS QMR_LIBRARY_FILES)
    if(EXISTS "${dir}/${f}")
      get_filename_component(name "${f}" NAME_WE)
      set_source_files_properties("${dir}/${f}" PROPERTIES QT_RESOURCE_ALIAS "${name}")
      list(APPEND files "${dir}/${f}")
    else()
      list(APPEND missing "${f}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "QMR_LIBRARY_RESOURCES_DIR=${dir} lacks ${missing} "
                        "(it needs LibEAY32.DLL, sslEAY32.DLL and zlib1.DLL, named exactly so)")
  endif()
  qt_add_resources(${target} "qmr_libraries" PREFIX "/libraries" FILES ${files})
endfunction()
