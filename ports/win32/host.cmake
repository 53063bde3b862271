# Included by the main build when VITRELO_WIN32 is on: builds Vitrelo.exe
# (ports/win32, cross-compiled with mingw-w64) into <build>/win32 with the
# host tools of this build, and checks it under Wine against our device.
include(ExternalProject)

find_program(VITRELO_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
find_program(VITRELO_WINDRES NAMES x86_64-w64-mingw32-windres)
if(NOT VITRELO_MINGW_CXX OR NOT VITRELO_WINDRES)
  message(FATAL_ERROR "Vitrelo.exe needs mingw-w64 (apt-get install -y g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64; "
    "scripts/setup.sh installs them), or configure with -DVITRELO_WIN32=OFF")
endif()

set(VITRELO_WIN32_BUILD ${CMAKE_BINARY_DIR}/win32)
ExternalProject_Add(vitrelo_win32
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/ports/win32
  BINARY_DIR ${VITRELO_WIN32_BUILD}
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/ports/win32/mingw-w64.cmake
             -DCMAKE_BUILD_TYPE=Release
             -DVITRELO_MAKE_ICON=$<TARGET_FILE:make-icon>
             -DVITRELO_MAKE_BITMAP=$<TARGET_FILE:make-bitmap>
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j 6
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS make-icon make-bitmap)

if(VITRELO_TESTS)
  # The sessions under Wine need wine64, Xvfb and python3-xlib (scripts/setup.sh).
  add_test(NAME win32_wine_sessions
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/win32/wine_checks.py
            --device $<TARGET_FILE:vitrelo-device> --win32-build ${VITRELO_WIN32_BUILD}
            --out ${CMAKE_BINARY_DIR}/test-tmp/wine)
  set_tests_properties(win32_wine_sessions PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
endif()
