# SPDX-License-Identifier: MIT
# Read by CPack for each generator: the zip unpacks into a folder of its own, while the
# installer puts the files into the folder the user chooses.
if(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
