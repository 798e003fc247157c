# kubrio_logic_target(<target> [NO_QT])
# Holds <target> to the logic layer: Qt Core (and Network, DBus, SerialPort...), never Qt Gui or
# Widgets. Each object it compiles is checked against the headers it really used, read from the
# compiler's own dependency file (cmake/check-layer-headers runs as the compiler launcher), so a
# widget header fails the build however the include is spelled and through however many headers.
# Its links are checked too: nothing it links may bring Qt Gui or Widgets.
# NO_QT refuses every Qt header (binforge links nothing of the application and no Qt).
function(kubrio_logic_target target)
  cmake_parse_arguments(L "NO_QT" "" "" ${ARGN})
  set(mode core)
  if(L_NO_QT)
    set(mode noqt)
  endif()
  set(launcher ${CMAKE_SOURCE_DIR}/cmake/check-layer-headers ${target} ${mode})
  get_target_property(inner ${target} CXX_COMPILER_LAUNCHER)
  if(inner)
    list(APPEND launcher ${inner})
  endif()
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
  # Links may still be added after this call: look at them once the whole tree is read.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
                                                  CALL _kubrio_check_logic_links [[${target}]])")
endfunction()

function(_kubrio_check_logic_links target)
  kubrio_gui_link_chain(${target} chain)
  if(chain)
    message(FATAL_ERROR "${target} is a logic target (no Qt Gui or Widgets) but links ${chain}")
  endif()
endfunction()

# kubrio_gui_link_chain(<target> <out>)
# Sets <out> to the chain of links ("a -> b -> Qt6::Widgets") through which <target> reaches
# Qt Gui or a Qt Widgets module, or to "" when it reaches none.
function(kubrio_gui_link_chain target out)
  set_property(GLOBAL PROPERTY _KUBRIO_LINKS_SEEN ${target})
  _kubrio_gui_link_chain(${target} chain)
  set(${out} "${chain}" PARENT_SCOPE)
endfunction()

function(_kubrio_gui_link_chain target out)
  set(${out} "" PARENT_SCOPE)
  if(target MATCHES "^Qt6?::(Gui|[A-Za-z]*Widgets)$")
    set(${out} ${target} PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET ${target})
    return()
  endif()
  set(links)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(some ${target} ${property})
    if(some)
      list(APPEND links ${some})
    endif()
  endforeach()
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    # Other generator expressions and the "::@(directory)" markers name no plain target.
    if(link MATCHES "^(\\$<|::@)")
      continue()
    endif()
    get_property(seen GLOBAL PROPERTY _KUBRIO_LINKS_SEEN)
    if(link IN_LIST seen)
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY _KUBRIO_LINKS_SEEN ${link})
    _kubrio_gui_link_chain(${link} chain)
    if(chain)
      set(${out} "${target} -> ${chain}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()
