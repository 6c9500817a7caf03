# tracker_library(NAME DIR DEPS...): a static library of every .cpp directly in DIR.
function(tracker_library name dir)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    tracker_precompile(${name})
endfunction()

# tracker_precompile(TARGET HEADERS...): the standard headers most files use, and the given
# ones, parsed once for the target instead of once in each of its files (a cold build of the
# suites is mostly header parsing). Each file still includes what it uses.
option(TRACKER_PRECOMPILE_HEADERS "Precompile the common headers of each target" ON)
set(TRACKER_STD_HEADERS
    <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex> <optional>
    <string> <string_view> <utility> <vector>)
function(tracker_precompile target)
    if(TRACKER_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} PRIVATE ${TRACKER_STD_HEADERS} ${ARGN})
        # Clang stamps its precompiled headers with the time, which ccache cannot cache.
        target_compile_options(${target} PRIVATE
            $<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>)
    endif()
endfunction()

# tracker_precompile_reuse(TARGET FROM): TARGET uses the headers FROM precompiled (the same
# headers, compiled with the same flags), saving the time of precompiling them again.
function(tracker_precompile_reuse target from)
    if(TRACKER_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()
