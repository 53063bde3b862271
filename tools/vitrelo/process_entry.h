// The process entry of the program's executable, on whatever device its
// main() brought up (the headless one when none).
#pragma once

namespace kernel {

// Registers the program's module and runs WinMain with the arguments as its
// command line; returns the process's exit code.
int run_program_process(int argc, char** argv);

}
