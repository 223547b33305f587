# Unity builds (TORVANES_UNITY, on by default): every target compiles the sources of one folder
# as one translation unit, so the headers and the templates that a folder's files share are
# parsed and generated once per folder instead of once per file (docs/ci.md gives the figures);
# switch it off (-DTORVANES_UNITY=OFF) to build file by file.
#
# Files of one folder share one translation unit, so their file-local names (anonymous
# namespaces, static functions and constants, file-scope using-declarations and macros) meet.
# A clash shows as "redefinition of '(anonymous namespace)::X'" (or an ambiguous call, or an
# unused-function warning when a call now picks the other file's overload) in the build of
# whoever adds the second name. Mend it either way:
#  - give the new name a prefix of its file (the library's folders do so), or
#  - list the file in TORVANES_UNITY_ALONE below: it is then compiled by itself, as without
#    unity builds (the test folders do so for tests whose helpers share names with others').
# Files that define macros changing the headers after them belong in the list too.

# Sources compiled by themselves, relative to the source root.
set(TORVANES_UNITY_ALONE
    host/src/cat/cat_nodes.cpp
    host/src/classes/stdmtl_scripting.cpp
    host/src/controllers/xyz_controllers.cpp
    records/RefNodeModLists.cpp
    records/RefNodeModMonitors.cpp
    tests/types/listctrl_recording_test.cpp
    tests/types/listitem_match_test.cpp
    types/RefAnimListCtrlIO.cpp
    types/RefAnimListCtrlReplay.cpp
    tests/core/placeholder_objects_test.cpp
    tests/core/placeholders_test.cpp
    tests/helper/cat_seeds_test.cpp
    tests/helper/duplicate_test.cpp
    tests/helper/helper_panel_test.cpp
    tests/helper/light_exclusions_test.cpp
    tests/helper/notifications_test.cpp
    tests/helper/pflow_seeds_test.cpp
    tests/helper/reference_golden_test.cpp
    tests/helper/reload_flows_test.cpp
    tests/helper/scenesave_test.cpp
    tests/helper/target_nodes_test.cpp
    tests/helper/unload_reference_test.cpp
    tests/host/classes/file_roundtrip_test.cpp
    tests/host/controllers/biped_test.cpp
    tests/host/controllers/list_control_test.cpp
    tests/host/controllers/lookat_test.cpp
    tests/host/controllers/modelled_controllers_test.cpp
    tests/host/controllers/prs_node_test.cpp
    tests/host/files/library_clear_test.cpp
    tests/host/files/objects_test.cpp
    tests/host/geom/quat_test.cpp
    tests/host/materials/materials_test.cpp
    tests/host/notify/notify_test.cpp
    tests/host/objects/standard_light_slots_test.cpp
    tests/host/paramblocks/paramblock_test.cpp
    tests/host/paramblocks/parammap_test.cpp
    tests/host/plugins/static_plugin_test.cpp
    tests/host/refs/graph_scale_test.cpp
    tests/host/scene/node_lifecycle_test.cpp
    tests/host/scene/node_object_properties_test.cpp
    tests/host/scene/node_properties_test.cpp
    tests/host/scene/node_reference_messages_test.cpp
    tests/host/ui/template_dialogs_test.cpp
    tests/records/modoverride_test.cpp
    tests/records/refbase_test.cpp
    tests/records/refnode_reload_test.cpp
    tests/records/refnode_test.cpp
    tests/types/cat_controller_record_test.cpp
    tests/types/cat_record_override_test.cpp
    tests/types/cat_rig_queries_test.cpp
    tests/types/custattrib_container_records_test.cpp
    tests/types/heldrefs_seeds_test.cpp
    tests/types/modnotify_test.cpp
    tests/types/modrecord_seeds_test.cpp
    tests/types/pfsource_override_test.cpp
    tests/types/pftest_record_test.cpp
    tests/types/pftest_seed_test.cpp
    tests/types/pointmod_test.cpp
    tests/types/skinrecord_test.cpp
    tests/types/textplus_seed_test.cpp
    tests/types/transform_controller_records_test.cpp
    tests/ui/commands_test.cpp
    tests/ui/contextmenu_test.cpp
)
list(TRANSFORM TORVANES_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/)

# Gives every source of TARGET under the source tree the unity group of its folder.
function(torvanes_unity_groups target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(grouped FALSE)
    foreach(src IN LISTS sources)
        if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.cpp$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE inside)
        if(NOT inside OR path IN_LIST TORVANES_UNITY_ALONE)
            set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES
                SKIP_UNITY_BUILD_INCLUSION ON)
            continue()
        endif()
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE rel)
        cmake_path(GET rel PARENT_PATH folder)
        string(MAKE_C_IDENTIFIER "${folder}" group)
        set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES
            UNITY_GROUP ${group})
        set(grouped TRUE)
    endforeach()
    if(grouped)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    endif()
endfunction()

# Applies torvanes_unity_groups to every target of DIR and of the folders below it.
function(torvanes_unity_groups_below dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        torvanes_unity_groups(${target})
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        torvanes_unity_groups_below(${subdir})
    endforeach()
endfunction()
