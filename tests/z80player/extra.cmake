# The instruction exercisers run for minutes under sanitizers, so they are
# built and registered only in the optimised configuration, label "slow".
if(NOT AYT_SANITIZE)
  file(GLOB z80_exerciser_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/z80player/exerciser/*.cpp)
  add_executable(test_z80_exercisers ${z80_exerciser_srcs})
  target_link_libraries(test_z80_exercisers PRIVATE z80player GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_z80_exercisers PRIVATE AYT_TESTDATA_DIR="${AYT_TESTDATA_DIR}")
  add_dependencies(slow_tests test_z80_exercisers)
  gtest_discover_tests(test_z80_exercisers DISCOVERY_TIMEOUT 60 PROPERTIES LABELS slow TIMEOUT 900)
endif()
