# The native Win32 backend of the window's control layer.
target_sources(quorvel_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/create_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bar_chart.cpp)

# The manifest that selects Common Controls 6. A resource inside a static
# library never reaches the DLL (nothing refers to it), so its object goes to
# every library or program that links quorvel_core (not into a layer's archive,
# where it would be a copy nothing uses).
add_library(quorvel_window_manifest OBJECT ${CMAKE_CURRENT_LIST_DIR}/controls.rc)
target_include_directories(quorvel_window_manifest PRIVATE ${CMAKE_CURRENT_LIST_DIR})
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/controls.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/controls.manifest)
target_sources(quorvel_core INTERFACE $<TARGET_OBJECTS:quorvel_window_manifest>)
