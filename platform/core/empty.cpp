// Placeholder until the platform has sources of its own.
