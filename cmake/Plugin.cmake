# The plug-in: its code is one static library (linked whole into the test programs) and
# Torvanes.dlo, the shared library that maxhost loads from its plug-in folder. The folders are
# layers, each calling the ones below it: plugin (the exports and the class table), ui, helper,
# records, refanim, types, core, and the host's SDK; resources holds strings and dialogs.
set(TORVANES_SOURCE_DIRS core refanim records helper types ui resources plugin)
set(TORVANES_SOURCES)
foreach(dir IN LISTS TORVANES_SOURCE_DIRS)
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND TORVANES_SOURCES ${dir_sources})
endforeach()

# The user guide, installed beside Torvanes.dlo, where the manager's Help and the About box find
# it.
set(TORVANES_USER_GUIDE ${TORVANES_PLUGIN_DIR}/TorvanesGuide.html)
add_custom_command(OUTPUT ${TORVANES_USER_GUIDE}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/docs/TorvanesGuide.html
            ${TORVANES_USER_GUIDE}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/TorvanesGuide.html VERBATIM)
add_custom_target(torvanes_user_guide ALL DEPENDS ${TORVANES_USER_GUIDE})

if(TORVANES_SOURCES)
    add_library(torvanes_code STATIC ${TORVANES_SOURCES})
    target_include_directories(torvanes_code PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(torvanes_code PUBLIC host_sdk host_qt)
    # The manager windows are Qt classes.
    set_target_properties(torvanes_code PROPERTIES AUTOMOC ON)
    target_precompile_headers(torvanes_code PRIVATE <string> <vector> <memory> <functional>
        <map> <algorithm>)

    add_library(Torvanes MODULE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(Torvanes PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,torvanes_code>" host_sdk
                                           host_qt)
    set_target_properties(Torvanes PROPERTIES
        PREFIX "" SUFFIX ".dlo"
        LIBRARY_OUTPUT_DIRECTORY ${TORVANES_PLUGIN_DIR})
    add_dependencies(Torvanes torvanes_user_guide)
endif()

# The tool-button icons: installed in the host's icon folder, beside maxhost (the host's
# installation folder, directory 20), as UI_ln/Icons/<Theme>/Torvanes/<Name>_<edge>.png.
file(GLOB TORVANES_ICON_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/icons/*/*.png)
set(TORVANES_INSTALLED_ICONS)
foreach(icon IN LISTS TORVANES_ICON_FILES)
    get_filename_component(theme_dir ${icon} DIRECTORY)
    get_filename_component(theme ${theme_dir} NAME)
    get_filename_component(name ${icon} NAME)
    set(installed ${TORVANES_HOST_ROOT}/UI_ln/Icons/${theme}/Torvanes/${name})
    add_custom_command(OUTPUT ${installed}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icon} ${installed}
        DEPENDS ${icon} VERBATIM)
    list(APPEND TORVANES_INSTALLED_ICONS ${installed})
endforeach()
add_custom_target(torvanes_icons ALL DEPENDS ${TORVANES_INSTALLED_ICONS})
