# The layer order of the source folders, and the check that keeps to it.
#
# Each entry is one rank, lowest first; folders that share a rank are joined
# with "+" and may not include each other. A folder may include headers of its
# own folder and of folders of a lower rank only. "folder=library" names the
# library built from the folder; a folder without "=" builds executables only.
#
# Used two ways:
#   include(cmake/QmrLayers.cmake) then qmr_check_layers(): at configure time,
#     checks the includes and that each library links exactly the libraries of
#     the folders its sources include.
#   cmake -DQMR_SOURCE_DIR=<root> -P cmake/QmrLayers.cmake: checks the includes
#     of the tree as it is now and prints the graph (the CTest test "layers").
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(QMR_LAYERS
  platform=qmr_platform
  core=qmr_core+peripherals=qmr_peripherals
  settings=qmr_settings
  db=qmr_db
  lists=qmr_lists+check=qmr_check
  registration=qmr_registration
  fleet=qmr_fleet
  app=qmr_app
  console=qmr_console
  programs
)

# Fills <prefix>_FOLDERS with every folder in rank order, and for each folder F
# <prefix>_RANK_<F> and <prefix>_LIB_<F> (empty for executables).
function(_qmr_layer_table prefix)
  set(folders "")
  set(rank 0)
  foreach(entry ${QMR_LAYERS})
    string(REPLACE "+" ";" members "${entry}")
    foreach(member ${members})
      string(REPLACE "=" ";" parts "${member}")
      list(GET parts 0 folder)
      list(LENGTH parts n)
      set(lib "")
      if(n GREATER 1)
        list(GET parts 1 lib)
      endif()
      list(APPEND folders ${folder})
      set(${prefix}_RANK_${folder} ${rank} PARENT_SCOPE)
      set(${prefix}_LIB_${folder} "${lib}" PARENT_SCOPE)
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${prefix}_FOLDERS ${folders} PARENT_SCOPE)
endfunction()

# Reads every source of every folder. Sets <prefix>_USES_<F> (the other layer
# folders F includes) and <prefix>_ERRORS (one line per upward include).
function(_qmr_layer_scan root prefix)
  _qmr_layer_table(t)
  set(errors "")
  foreach(folder ${t_FOLDERS})
    set(uses "")
    file(GLOB sources RELATIVE ${root} ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
    list(SORT sources)
    foreach(source ${sources})
      file(STRINGS ${root}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z_]+)/([^\"]*)\".*$" "\\1;\\2" inc "${line}")
        list(GET inc 0 target)
        list(GET inc 1 header)
        if(target STREQUAL folder OR NOT DEFINED t_RANK_${target})
          continue()
        endif()
        list(APPEND uses ${target})
        if(NOT t_RANK_${target} LESS t_RANK_${folder})
          list(APPEND errors "${source} includes ${target}/${header}: ${target} is not below ${folder}")
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES uses)
    set(${prefix}_USES_${folder} ${uses} PARENT_SCOPE)
  endforeach()
  set(${prefix}_FOLDERS ${t_FOLDERS} PARENT_SCOPE)
  set(${prefix}_ERRORS ${errors} PARENT_SCOPE)
endfunction()

# The graph as text, one folder a line, highest first: "console -> app db ...",
# the folders it includes in rank order.
function(_qmr_layer_graph prefix out_var)
  _qmr_layer_table(t)
  set(text "")
  set(folders ${${prefix}_FOLDERS})
  list(REVERSE folders)
  foreach(folder ${folders})
    set(line "")
    foreach(other ${t_FOLDERS})
      if(other IN_LIST ${prefix}_USES_${folder})
        string(APPEND line " ${other}")
      endif()
    endforeach()
    string(APPEND text "  ${folder} ->${line}\n")
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(_qmr_layer_fail errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "Layering: a folder includes a header of a layer that is not below it:\n  ${text}\n"
                      "(the order is QMR_LAYERS in cmake/QmrLayers.cmake)")
endfunction()

function(qmr_check_layers)
  _qmr_layer_scan(${PROJECT_SOURCE_DIR} s)
  if(s_ERRORS)
    _qmr_layer_fail("${s_ERRORS}")
  endif()
  _qmr_layer_table(t)
  # Each library links the libraries of the folders its sources include, and
  # no other library of the project.
  set(layer_libs "")
  foreach(folder ${t_FOLDERS})
    if(t_LIB_${folder})
      list(APPEND layer_libs ${t_LIB_${folder}})
    endif()
  endforeach()
  set(problems "")
  foreach(folder ${t_FOLDERS})
    set(lib ${t_LIB_${folder}})
    if(NOT lib OR NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(links ${lib} LINK_LIBRARIES)
    if(NOT links)
      set(links "")
    endif()
    set(wanted "")
    foreach(used ${s_USES_${folder}})
      list(APPEND wanted ${t_LIB_${used}})
    endforeach()
    foreach(w ${wanted})
      if(NOT w IN_LIST links)
        list(APPEND problems "${lib} does not link ${w}, whose headers ${folder}/ includes")
      endif()
    endforeach()
    foreach(l ${links})
      if(l IN_LIST layer_libs AND NOT l IN_LIST wanted)
        list(APPEND problems "${lib} links ${l}, but ${folder}/ includes none of its headers")
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layering: links and includes differ:\n  ${text}")
  endif()
  _qmr_layer_graph(s graph)
  message(VERBOSE "Layers (folder -> the folders it includes):\n${graph}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT QMR_SOURCE_DIR)
    get_filename_component(QMR_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  endif()
  _qmr_layer_scan(${QMR_SOURCE_DIR} s)
  _qmr_layer_graph(s graph)
  message("Layers (folder -> the folders it includes):\n${graph}")
  if(s_ERRORS)
    _qmr_layer_fail("${s_ERRORS}")
  endif()
endif()
