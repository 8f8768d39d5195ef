# The bundle's pictures and message sound are drawn at build time by tools/imagegen from the
# table resources/images.tsv; the repository keeps the table and the program, not the files.
#
#   bundle_images   draws them into ${PELLAK_BUNDLE_DIR} (images/, sounds/) when the table or
#                   the generator changed; bundle_resources depends on it, so every target that
#                   needs the bundle gets the pictures too. bundle_resources only copies the
#                   source resources over the folder and never removes the generated files.
#   image_sheets    contact sheets of every picture, one PNG per kind, in ${CMAKE_BINARY_DIR}/sheets.

file(GLOB IMAGEGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/imagegen/*.cpp)
add_executable(imagegen ${IMAGEGEN_SOURCES})
target_link_libraries(imagegen PRIVATE kit_graphics kit_foundation)
# The generator runs on every table change: optimise it even in the sanitizer configuration.
target_compile_options(imagegen PRIVATE $<$<CONFIG:Test>:-O2>)

set(IMAGEGEN_TABLE ${CMAKE_SOURCE_DIR}/resources/images.tsv)
set(IMAGEGEN_STAMP ${PELLAK_BUNDLE_DIR}/.imagegen-stamp)
add_custom_command(OUTPUT ${IMAGEGEN_STAMP}
    COMMAND imagegen images ${IMAGEGEN_TABLE} ${PELLAK_BUNDLE_DIR}/images
    COMMAND imagegen chime ${PELLAK_BUNDLE_DIR}/sounds/sms-received1.wav
    COMMAND ${CMAKE_COMMAND} -E touch ${IMAGEGEN_STAMP}
    DEPENDS imagegen ${IMAGEGEN_TABLE}
    COMMENT "Drawing the bundle's pictures"
    VERBATIM)
add_custom_target(bundle_images DEPENDS ${IMAGEGEN_STAMP})
add_dependencies(bundle_resources bundle_images)

add_custom_target(image_sheets
    COMMAND imagegen sheets ${IMAGEGEN_TABLE} ${CMAKE_BINARY_DIR}/sheets
    DEPENDS imagegen ${IMAGEGEN_TABLE}
    COMMENT "Drawing the contact sheets of the bundle's pictures"
    VERBATIM)
