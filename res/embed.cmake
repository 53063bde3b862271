# cmake -DINPUT=file.res -DOUTPUT=file.cpp -P embed.cmake
# Writes a C++ source defining the functions of res/embedded.h over the
# file's bytes.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line (CMake's expressions have no counted repetition).
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n  " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT}; do not edit.
#include \"res/embedded.h\"

namespace {

// Aligned, so that readers may take the resources' words in place.
alignas(16) const unsigned char RESOURCE_DATA[${size}] = {
  ${bytes}
};

}

const unsigned char* vitrelo_resource_data() { return RESOURCE_DATA; }
size_t vitrelo_resource_size() { return ${size}; }
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
