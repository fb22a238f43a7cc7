// A library for the module tests: one exported function with a plain C name.
extern "C" int W9xTestLibValue() { return 4711; }
