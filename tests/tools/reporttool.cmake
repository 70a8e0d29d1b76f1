velmora_test(inspect_tests LABEL core SOURCES ReportToolTests.cpp LIBS velmora_core)
target_compile_definitions(inspect_tests PRIVATE
  VELMORA_INSPECT="$<TARGET_FILE:velmora-inspect>")
add_dependencies(inspect_tests velmora-inspect)
