# The Z80 test programs and vectors travel with the project (third-party,
# GPL-2.0: see thirdparty/README.md).
set(ayt_z80_files_dir ${CMAKE_CURRENT_SOURCE_DIR}/z80player/thirdparty)

# The instruction exercisers run for minutes under sanitizers, so they are
# built and registered only in the optimised configuration, label "slow".
if(NOT AYT_SANITIZE)
  file(GLOB z80_exerciser_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/z80player/exerciser/*.cpp)
  add_executable(test_z80_exercisers ${z80_exerciser_srcs})
  target_link_libraries(test_z80_exercisers PRIVATE devkit GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_z80_exercisers PRIVATE AYT_Z80_FILES_DIR="${ayt_z80_files_dir}")
  add_dependencies(slow_tests test_z80_exercisers)
  gtest_discover_tests(test_z80_exercisers DISCOVERY_TIMEOUT 60 PROPERTIES LABELS slow TIMEOUT 900)

  # Every ".ay" song and register-frame file through both synthesis forms.
  file(GLOB voice_slow_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/z80player/slow/*.cpp)
  add_executable(test_voice_slow ${voice_slow_srcs})
  target_link_libraries(test_voice_slow PRIVATE ${AYT_ALL_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(test_voice_slow PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/z80player)
  target_compile_definitions(test_voice_slow PRIVATE AYT_TESTDATA_DIR="${AYT_TESTDATA_DIR}")
  add_dependencies(slow_tests test_voice_slow)
  gtest_discover_tests(test_voice_slow DISCOVERY_TIMEOUT 60 PROPERTIES LABELS slow TIMEOUT 1200)
endif()

# Z80 fixture programs: each tests/z80player/fixtures/<name>.asm is assembled
# with pasmo into <build>/z80fixtures/<name>.bin before the tests build.
find_program(AYT_PASMO pasmo)
if(NOT AYT_PASMO)
  message(FATAL_ERROR "The Z80 assembler pasmo builds the tests' Z80 fixtures: "
    "install it (apt-get install pasmo) or configure with -DAYT_TESTS=OFF")
endif()
file(GLOB ayt_z80_fixtures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/z80player/fixtures/*.asm)
set(ayt_fixture_dir ${CMAKE_BINARY_DIR}/z80fixtures)
set(ayt_fixture_bins)
foreach(asm ${ayt_z80_fixtures})
  get_filename_component(name ${asm} NAME_WE)
  set(bin ${ayt_fixture_dir}/${name}.bin)
  add_custom_command(OUTPUT ${bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ayt_fixture_dir}
    COMMAND ${AYT_PASMO} --bin ${asm} ${bin}
    DEPENDS ${asm} VERBATIM)
  list(APPEND ayt_fixture_bins ${bin})
endforeach()
add_custom_target(z80_fixtures DEPENDS ${ayt_fixture_bins})
if(TARGET test_z80player)
  add_dependencies(test_z80player z80_fixtures)
  target_compile_definitions(test_z80player PRIVATE AYT_FIXTURE_DIR="${ayt_fixture_dir}"
    AYT_Z80_FILES_DIR="${ayt_z80_files_dir}")
endif()
