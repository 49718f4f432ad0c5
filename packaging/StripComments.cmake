# SPDX-License-Identifier: MIT
# Run by CPack on its staging folder before packing: CPack's stripping leaves the compiler's
# .comment section in, which Debian's own tools remove from the programs they package.
file(GLOB_RECURSE stagedFiles LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS stagedFiles)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_TINTARA_OBJCOPY}" --remove-section=.comment "${file}"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "objcopy failed on ${file}")
        endif()
    endif()
endforeach()
