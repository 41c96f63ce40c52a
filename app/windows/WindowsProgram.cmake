# The Windows program: a windowed konfidor.exe (no console window beside it from
# the Start menu; the headless modes attach to the console they were started
# from), its console twin konfidor.com (a command prompt waits for it and gets
# the exit status), and the icon and version in the executable.
set_target_properties(konfidor PROPERTIES WIN32_EXECUTABLE ON)

add_executable(konfidor-console windows/ConsoleTwin.cpp)
target_link_libraries(konfidor-console PRIVATE konfidor_warnings)
# Nothing but the system's own libraries: the twin starts even where a DLL is missing.
target_link_options(konfidor-console PRIVATE -static)
set_target_properties(konfidor-console PROPERTIES
    OUTPUT_NAME konfidor SUFFIX .com RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(konfidor-console konfidor)

# The icon is drawn by konfidor-icon. A cross build cannot run the Windows build
# of that tool here, so it takes the one built for the build machine.
if(CMAKE_CROSSCOMPILING)
    set(KONFIDOR_HOST_ICON_TOOL "" CACHE FILEPATH
        "konfidor-icon built for the build machine (a cross build cannot run its own)")
    if(NOT KONFIDOR_HOST_ICON_TOOL)
        message(FATAL_ERROR "Cross-building for Windows needs -DKONFIDOR_HOST_ICON_TOOL=PATH, "
                            "konfidor-icon from a build for this machine (tools/windows/build.sh sets it)")
    endif()
    set(icon_tool ${KONFIDOR_HOST_ICON_TOOL})
else()
    set(icon_tool konfidor-icon)
endif()
set(KONFIDOR_WINDOWS_ICON ${CMAKE_CURRENT_BINARY_DIR}/konfidor.ico)
add_custom_command(OUTPUT ${KONFIDOR_WINDOWS_ICON}
    COMMAND ${icon_tool} ${KONFIDOR_WINDOWS_ICON} 16 20 24 32 40 48 64 256
    DEPENDS ${icon_tool} ${KONFIDOR_SOURCE_ROOT}/app/ProgramIcon.cpp
    VERBATIM
    COMMENT "Drawing the program's Windows icon")
configure_file(windows/konfidor.rc.in ${CMAKE_CURRENT_BINARY_DIR}/konfidor.rc @ONLY)
target_sources(konfidor PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/konfidor.rc ${KONFIDOR_WINDOWS_ICON})
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/konfidor.rc PROPERTIES
    OBJECT_DEPENDS ${KONFIDOR_WINDOWS_ICON})
