// The program's compiled resources (the binary resource file), built into
// the program; the process entry registers them as the program's module.
#pragma once

#include <cstddef>

const unsigned char* vitrelo_resource_data();
size_t vitrelo_resource_size();
