// Placeholder, to be written.
