cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a folder above its own floor:
#   core/ includes no other folder; backup/ and backup_list/ include only core/; options/
#   includes core/ and backup/; scheduler/, history/, shell_ui/ and cli/ include those;
#   app/ may include everything.
# Inside a folder, widget code lies in its ui/ sub-folder and logic beside it: logic includes
#   nothing from a ui/ folder, so the logic builds and is tested without widgets.
# Run as: cmake -DSOURCE_DIR=<src> -P CheckFloors.cmake
set(allowed_core "core")
set(allowed_backup "core;backup")
set(allowed_backup_list "core;backup_list")
set(allowed_options "core;backup;options")
set(allowed_scheduler "core;backup;backup_list;options;scheduler")
set(allowed_history "core;backup;backup_list;options;history")
set(allowed_shell_ui "core;backup;backup_list;options;shell_ui")
set(allowed_cli "core;backup;backup_list;options;cli")

set(violations "")
foreach(floor core backup backup_list options scheduler history shell_ui cli)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${floor}/*.h" "${SOURCE_DIR}/${floor}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
            file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
            if(NOT shown MATCHES "/ui/" AND included MATCHES "(^|/)ui/")
                string(APPEND violations "\n  ${shown} includes \"${included}\" (widget code)")
            endif()
            if(included MATCHES "^(\\.\\./)*([A-Za-z0-9_]+)/")
                set(folder "${CMAKE_MATCH_2}")
                if(NOT folder IN_LIST allowed_${floor})
                    string(APPEND violations "\n  ${shown} includes \"${included}\"")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()
if(violations)
    message(FATAL_ERROR "An include runs back up a floor:${violations}")
endif()
