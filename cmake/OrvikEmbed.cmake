# Writes a C++ source that holds a file's bytes. KIND text: a null-terminated character array;
# KIND binary: an unsigned char array and its size.
# Run as: cmake -DKIND=text|binary -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P OrvikEmbed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
# The file name only: an absolute path would make the source differ between checkouts.
get_filename_component(name "${INPUT}" NAME)
if(KIND STREQUAL "binary")
  string(CONCAT body
    "#include <cstddef>\n"
    "namespace orvik {\n"
    "extern const unsigned char ${SYMBOL}[];\n"
    "extern const std::size_t ${SYMBOL}_SIZE;\n"
    "// One spare byte keeps the array valid for an empty file.\n"
    "const unsigned char ${SYMBOL}[${size} + 1] = {\n${bytes}0x00};\n"
    "const std::size_t ${SYMBOL}_SIZE = ${size};\n")
else()
  string(CONCAT body
    "namespace orvik {\n"
    "extern const char ${SYMBOL}[];\n"
    "const char ${SYMBOL}[] = {\n${bytes}0x00};\n")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${name}; do not edit.\n${body}} // namespace orvik\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
