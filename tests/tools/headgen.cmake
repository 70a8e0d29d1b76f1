# Regenerates the sample head (a few seconds) and compares it with the bundled assets.
velmora_test(headgen_tests LABEL core SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeadgenTests.cpp
             LIBS velmora_headgen velmora_geometry TIMEOUT 300)
