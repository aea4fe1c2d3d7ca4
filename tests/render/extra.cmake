# The demo tune's builder, to check the shipped examples/demo.pt3 against it.
target_link_libraries(test_render PRIVATE examples)

# Whole songs of every test file through both synthesis forms: minutes under
# sanitizers, so only in the optimised configuration, label "slow".
if(NOT AYT_SANITIZE)
  file(GLOB render_slow_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/render/slow/*.cpp)
  add_executable(test_render_slow ${render_slow_srcs})
  target_link_libraries(test_render_slow PRIVATE ${AYT_ALL_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(test_render_slow PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/render)
  target_compile_definitions(test_render_slow PRIVATE
    AYT_TESTDATA_DIR="${AYT_TESTDATA_DIR}" AYT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(slow_tests test_render_slow)
  gtest_discover_tests(test_render_slow DISCOVERY_TIMEOUT 60 PROPERTIES LABELS slow TIMEOUT 1200)
endif()
