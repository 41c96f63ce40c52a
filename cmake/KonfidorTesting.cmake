include(GoogleTest)
# GoogleTest built from source with the tests' own compiler: a cross build
# (Windows) takes the source Debian's libgtest-dev carries; on Windows itself,
# name a checkout of GoogleTest.
if(CMAKE_CROSSCOMPILING)
    set(default_gtest_source /usr/src/googletest)
endif()
set(KONFIDOR_GTEST_SOURCE "${default_gtest_source}" CACHE PATH
    "GoogleTest's source, built with the tests (empty: an installed GoogleTest)")
if(KONFIDOR_GTEST_SOURCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${KONFIDOR_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # GoogleTest 1.11 and later name them so themselves.
    if(NOT TARGET GTest::gtest)
        add_library(GTest::gtest ALIAS gtest)
        add_library(GTest::gmock ALIAS gmock)
    endif()
else()
    find_package(GTest REQUIRED)
endif()

# Paths the tests are compiled with. Under Wine the build machine's files lie on
# drive Z:, which a path must name for a program the tests start in a working
# folder on another drive.
if(CMAKE_CROSSCOMPILING AND WIN32)
    set(KONFIDOR_TEST_DRIVE Z:)
else()
    set(KONFIDOR_TEST_DRIVE "")
endif()
# Listing a test program's tests takes a fraction of a second, through an emulator
# on a busy machine now and then much longer.
if(CMAKE_CROSSCOMPILING)
    set(KONFIDOR_DISCOVERY_TIMEOUT 300)
else()
    set(KONFIDOR_DISCOVERY_TIMEOUT 60)
endif()

# konfidor_add_test(<name> [GUI] SOURCES <files...> LIBS <libraries...>)
# One executable per tested area. GUI tests get a QApplication on the offscreen
# platform, the others a QCoreApplication. Every test runs with a fixed C locale
# and UTC so that no result depends on the machine it runs on.
function(konfidor_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE konfidor_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE konfidor_test_main_core)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock konfidor_warnings)
    target_include_directories(${name} PRIVATE ${KONFIDOR_SOURCE_ROOT} ${KONFIDOR_SOURCE_ROOT}/tests)
    set(env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC
            KONFIDOR_TEST_DATA=${KONFIDOR_TEST_DRIVE}${KONFIDOR_SOURCE_ROOT}/tests/data)
    # gtest_discover_tests hands list-valued test properties on as separate
    # words, so only the first variable would arrive; the environment goes in
    # front of the command instead, for discovery and every test alike.
    # A cross build's tests run through its emulator (Wine for Windows), after the environment.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${env}
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT ${KONFIDOR_DISCOVERY_TIMEOUT}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT 300)
endfunction()
