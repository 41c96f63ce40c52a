# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads, so
# that std::thread and std::mutex work). Used for Qt (tools/windows/build-qt.sh)
# and for Konfidor (tools/windows/build.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(KONFIDOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KONFIDOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KONFIDOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KONFIDOR_MINGW_TRIPLE}-windres)

# Libraries and headers of the target only; programs (moc, rcc, ...) of the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KONFIDOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
