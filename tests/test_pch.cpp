// Compiles the tests' precompiled header once for all of them.
