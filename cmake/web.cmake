# The browser build: the same libraries compiled to WebAssembly with emscripten (emcmake cmake).
#
# The platform's C libraries come built for WebAssembly from LARKSPUR_WEB_DEPS, the prefix
# scripts/web-deps.sh prints; the header-only ones (JSON, command line, stb) are the system's,
# each reached through a folder of its own so that no system header of the native target is on
# the include path. Fonts are not looked up with fontconfig but carried with the build
# (platform/font_bundle.h): LARKSPUR_FONT_LOOKUP is empty and the bundle's files are copied into
# fonts/ of the build folder.
set(LARKSPUR_WEB_DEPS "" CACHE PATH "Prefix of the platform's libraries built for WebAssembly")
if(NOT EXISTS "${LARKSPUR_WEB_DEPS}/lib/libfreetype.a")
  message(FATAL_ERROR "LARKSPUR_WEB_DEPS (\"${LARKSPUR_WEB_DEPS}\") holds no WebAssembly libraries: "
                      "build them with scripts/web-deps.sh, or the whole web build with scripts/web.sh")
endif()

# Exceptions are how host failures travel: WebAssembly's own, whose C++ runtime comes prebuilt
# with the compiler (libc++abi-except). The runtime's JavaScript unwinding would take every call
# made where a destructor must run if it throws out through JavaScript and back.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# WebAssembly's 128-bit vectors, which the compiler uses for plain loops and the SSE2 paths of
# the platform's pixel loops compile to.
add_compile_options(-msimd128 -msse2)

function(larkspur_web_import name file include)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${LARKSPUR_WEB_DEPS}/lib/${file}"
                        INTERFACE_INCLUDE_DIRECTORIES "${include}")
endfunction()
larkspur_web_import(larkspur_web_zlib libz.a "${LARKSPUR_WEB_DEPS}/include")
larkspur_web_import(PkgConfig::FREETYPE libfreetype.a "${LARKSPUR_WEB_DEPS}/include/freetype2")
larkspur_web_import(PkgConfig::PNG libpng16.a "${LARKSPUR_WEB_DEPS}/include")
set_target_properties(PkgConfig::PNG PkgConfig::FREETYPE PROPERTIES
                      INTERFACE_LINK_LIBRARIES larkspur_web_zlib)
larkspur_web_import(JPEG::JPEG libjpeg.a "${LARKSPUR_WEB_DEPS}/include")
larkspur_web_import(GIF::GIF libgif.a "${LARKSPUR_WEB_DEPS}/include")
set(GIF_INCLUDE_DIR "${LARKSPUR_WEB_DEPS}/include")
set(GIF_LIBRARY GIF::GIF)
set(LARKSPUR_FONT_LOOKUP "")

# Header-only libraries from the system, each through a link of its own.
set(web_headers "${PROJECT_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(entry IN ITEMS "nlohmann;nlohmann/json.hpp" "CLI;CLI/CLI.hpp")
  list(GET entry 0 folder)
  list(GET entry 1 header)
  find_path(found_${folder} ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT found_${folder})
    message(FATAL_ERROR "${header} not found under /usr/include (scripts/deps.sh installs it)")
  endif()
  file(CREATE_LINK "${found_${folder}}/${folder}" "${web_headers}/${folder}" SYMBOLIC)
endforeach()
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES "${web_headers}")
set(nlohmann_json_FOUND TRUE)
set(CLI11_INCLUDE_DIR "${web_headers}" CACHE PATH "CLI11's include folder")

# The bundled fonts: for each face platform/font_bundle.inc lists, the file the system's
# fontconfig picks for its family and style (the native build's choice), with the copyright
# files of the font packages beside them.
set(LARKSPUR_WEB_FONTS "${PROJECT_BINARY_DIR}/fonts")
find_program(FC_MATCH fc-match NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(STRINGS "${PROJECT_SOURCE_DIR}/platform/font_bundle.inc" bundle_lines
     REGEX "^LARKSPUR_BUNDLED_FACE\\(")
set(bundle_files)
set(bundle_packages)
foreach(line IN LISTS bundle_lines)
  if(NOT line MATCHES "^LARKSPUR_BUNDLED_FACE\\(\"([^\"]+)\", \"([^\"]+)\", \"([^\"]+)\"")
    message(FATAL_ERROR "platform/font_bundle.inc: cannot read the line: ${line}")
  endif()
  set(file "${CMAKE_MATCH_3}")
  execute_process(COMMAND "${FC_MATCH}" -f "%{file}" "${CMAKE_MATCH_1}:style=${CMAKE_MATCH_2}"
                  OUTPUT_VARIABLE picked RESULT_VARIABLE failed)
  get_filename_component(picked_name "${picked}" NAME)
  if(failed OR NOT picked_name STREQUAL file)
    message(FATAL_ERROR "fontconfig picks \"${picked}\" for ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}, not "
                        "${file}: the fonts of scripts/deps.sh are missing or others take their place")
  endif()
  list(APPEND bundle_files "${picked}")
  execute_process(COMMAND dpkg-query -S "${picked}" OUTPUT_VARIABLE owner)
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  list(APPEND bundle_packages "${owner}")
endforeach()
file(COPY ${bundle_files} DESTINATION "${LARKSPUR_WEB_FONTS}")
list(REMOVE_DUPLICATES bundle_packages)
foreach(package IN LISTS bundle_packages)
  configure_file("/usr/share/doc/${package}/copyright" "${LARKSPUR_WEB_FONTS}/${package}.copyright"
                 COPYONLY)
endforeach()
