# SPDX-License-Identifier: MIT
# Installs Tintara with its Windows installer, silently, into a folder of the Wine prefix,
# checks what it put there (the programs, the language files, the Start menu entry, the entry
# Windows lists among installed programs), uninstalls it and checks that all of that is gone.
#   cmake -DWINE=<the toolchain's Wine command, '|' between its words> -DINSTALLER=<file.exe>
#         -P InstallerTest.cmake
string(REPLACE "|" ";" WINE "${WINE}")
if(NOT EXISTS "${INSTALLER}")
    message(FATAL_ERROR "${INSTALLER} is missing: scripts/build-windows makes it")
endif()

set(folder "C:\\Tintara-installer-test")
set(uninstallKey "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tintara")
set(shortcut "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tintara\\Tintara.lnk")

function(unix_path windowsPath variable)
    execute_process(COMMAND ${WINE} winepath -u "${windowsPath}"
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${variable} "${path}" PARENT_SCOPE)
endfunction()

function(run)
    execute_process(COMMAND ${WINE} ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} ended with ${result}")
    endif()
endfunction()

function(uninstall_entry_exists variable)
    execute_process(COMMAND ${WINE} reg query "${uninstallKey}" /v UninstallString
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_QUIET)
    if(result EQUAL 0 AND output MATCHES "Uninstall.exe")
        set(${variable} TRUE PARENT_SCOPE)
    else()
        set(${variable} FALSE PARENT_SCOPE)
    endif()
endfunction()

unix_path("${folder}" installed)
unix_path("${shortcut}" link)
file(REMOVE_RECURSE "${installed}")

run("${INSTALLER}" /S "/D=${folder}")
foreach(file tintara.exe mentaro-server.exe languages/de.itl languages/el.itl languages/en.itl
        README.txt LICENSE.txt Uninstall.exe)
    if(NOT EXISTS "${installed}/${file}")
        message(FATAL_ERROR "the installer did not install ${file}")
    endif()
endforeach()
if(NOT EXISTS "${link}")
    message(FATAL_ERROR "the installer made no Start menu entry")
endif()
uninstall_entry_exists(listed)
if(NOT listed)
    message(FATAL_ERROR "the installer left no uninstall entry under ${uninstallKey}")
endif()

# _? runs the uninstaller in place and waits for it, which leaves the uninstaller itself.
run("${installed}/Uninstall.exe" /S "_?=${folder}")
foreach(file tintara.exe mentaro-server.exe languages)
    if(EXISTS "${installed}/${file}")
        message(FATAL_ERROR "the uninstaller left ${file}")
    endif()
endforeach()
if(EXISTS "${link}")
    message(FATAL_ERROR "the uninstaller left the Start menu entry")
endif()
uninstall_entry_exists(listed)
if(listed)
    message(FATAL_ERROR "the uninstaller left the uninstall entry")
endif()
file(REMOVE_RECURSE "${installed}")
