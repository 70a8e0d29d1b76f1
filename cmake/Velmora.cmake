# velmora_library(NAME DEPS ... [PRIVATE_DEPS ...] [EXCLUDE file ...])
# One static library per folder; its sources are the folder's own files.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(_x ${ARG_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  add_library(${name} STATIC ${_src})
  target_compile_options(${name} PRIVATE ${VELMORA_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# velmora_test(NAME LABEL core|gui|render|e2e SOURCES ... LIBS ... [TIMEOUT s] [GUI]
#              [ASAN_OPTIONS options])
# A GoogleTest executable whose cases CTest discovers when the tests run.
# GUI tests get a main() that creates the QApplication.
function(velmora_test name)
  cmake_parse_arguments(ARG "GUI" "LABEL;TIMEOUT;ASAN_OPTIONS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELMORA_WARNINGS})
  # Tests may use Qt, which the libraries keep to themselves.
  target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::OpenGL)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_test_gui_main velmora_test_support)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main velmora_test_support)
  endif()
  target_compile_definitions(${name} PRIVATE
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(_props LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT})
  if(ARG_ASAN_OPTIONS)
    # Added to whatever the run sets (scripts/test sets its own); ignored without ASan.
    list(APPEND _props ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::${ARG_ASAN_OPTIONS}")
  endif()
  if(ARG_GUI)
    # One X server serves every suite: windows of parallel tests would cover each
    # other and spoil the pixels read back from the screen.
    list(APPEND _props RESOURCE_LOCK display)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${_props})
endfunction()
