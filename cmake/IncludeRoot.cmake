# SPDX-License-Identifier: GPL-3.0-or-later
# kubrio_include_root(<target>)
# Gives <target> an include root of its own that holds only the target's headers, under its
# folder's name: "link/Frame.h" compiles in a target that links kubrio_link and nowhere else.
# The root is a folder of symbolic links in the build tree, made afresh at each configure from the
# headers among the target's sources once its folder's CMakeLists has been read.
function(kubrio_include_root target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_filename_component(sub ${dir} NAME)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL _kubrio_link_headers [[${target}]] [[${dir}]] [[${root}/${sub}]])")
endfunction()

function(_kubrio_link_headers target dir folder)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    if(source MATCHES "\\.h$")
      cmake_path(GET path FILENAME name)
      file(CREATE_LINK ${path} ${folder}/${name} SYMBOLIC)
    endif()
  endforeach()
endfunction()
