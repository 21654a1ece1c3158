# tolvane_add_layer(<name> [USES <layer>...] [LIBRARIES <third-party target>...])
#
# Makes the static library tolvane_<name> from every source below the current folder.
# A file called main.cpp starts a program and is left to that program's own target.
function(tolvane_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "USES;LIBRARIES")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    list(TRANSFORM layer_USES PREPEND tolvane_)
    if(NOT sources)
        file(CONFIGURE OUTPUT empty.cpp CONTENT "")
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    endif()

    add_library(tolvane_${name} STATIC ${sources})
    target_include_directories(tolvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tolvane_${name} PUBLIC ${layer_USES} PRIVATE ${layer_LIBRARIES})
endfunction()
