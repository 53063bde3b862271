// Placeholder until the program has sources of its own.
