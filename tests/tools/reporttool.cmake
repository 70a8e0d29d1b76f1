velmora_test(inspect_tests LABEL core
  SOURCES ReportToolTests.cpp ${PROJECT_SOURCE_DIR}/tools/inspect/Json.cpp
  LIBS velmora_geometry velmora_core velmora_test_samples Qt6::Core)
target_include_directories(inspect_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/inspect)
target_compile_definitions(inspect_tests PRIVATE
  VELMORA_INSPECT="$<TARGET_FILE:velmora-inspect>" VELMORA_PROJECT_VERSION="${PROJECT_VERSION}")
add_dependencies(inspect_tests velmora-inspect)
