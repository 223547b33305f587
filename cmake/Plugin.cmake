# The plug-in: its code is one static library (linked whole into the test programs) and
# Torvanes.dlo, the shared library that maxhost loads from its plug-in folder.
set(TORVANES_SOURCE_DIRS core refanim records helper types ui resources)
set(TORVANES_SOURCES)
foreach(dir IN LISTS TORVANES_SOURCE_DIRS)
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND TORVANES_SOURCES ${dir_sources})
endforeach()

if(TORVANES_SOURCES)
    add_library(torvanes_code STATIC ${TORVANES_SOURCES})
    target_include_directories(torvanes_code PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(torvanes_code PUBLIC host_sdk)
    target_precompile_headers(torvanes_code PRIVATE <string> <vector> <memory> <functional>
        <map> <algorithm>)

    add_library(Torvanes MODULE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(Torvanes PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,torvanes_code>" host_sdk)
    set_target_properties(Torvanes PROPERTIES
        PREFIX "" SUFFIX ".dlo"
        LIBRARY_OUTPUT_DIRECTORY ${TORVANES_PLUGIN_DIR})
endif()
