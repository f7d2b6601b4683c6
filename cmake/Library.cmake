# Every library of the tree is declared one way: a static library of the .cpp files of its own folder and
# of the subfolders that FOLDERS names (a new file joins by being there), with src/ as its include root.
#   quarnel_library(NAME [FOLDERS dir...] [EXCLUDE file...] [PUBLIC target...] [PRIVATE target...]
#                   [INCLUDES dir...])
function(quarnel_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;PUBLIC;PRIVATE;INCLUDES" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder ${ARG_FOLDERS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC quarnel_options ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()
