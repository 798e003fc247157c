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
  get_target_property(links ${target} LINK_LIBRARIES)
  # A logic target sees only QtCore's own folder, but <QtWidgets/...> still resolves through
  # Qt's top include folder: refuse it here.
  set(logic TRUE)
  if(links MATCHES "Qt6::(Widgets|Gui)")
    set(logic FALSE)
  endif()
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    if(logic)
      file(STRINGS ${path} widgetIncludes REGEX "^[ \t]*#[ \t]*include[ \t]*<Qt(Widgets|Gui)/")
      if(widgetIncludes)
        message(FATAL_ERROR "${path}: ${target} links Qt Core only: ${widgetIncludes}")
      endif()
    endif()
    if(source MATCHES "\\.h$")
      cmake_path(GET path FILENAME name)
      file(CREATE_LINK ${path} ${folder}/${name} SYMBOLIC)
    endif()
  endforeach()
endfunction()
