# cmake -DINPUT=page.htm -DOUTPUT=page.cpp -P embed_text.cmake
# Writes the definition of device::help_page_text() over the file's text,
# as a raw string literal.
file(READ ${INPUT} text)
set(delimiter "vitrelo_page")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's delimiter ${delimiter}")
endif()
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT}; do not edit.
#include \"platform/device/help_page.h\"

namespace device {

std::string_view help_page_text()
{
  return R\"${delimiter}(${text})${delimiter}\";
}

}
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
