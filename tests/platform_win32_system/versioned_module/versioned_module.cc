// A library that does nothing; it is built for its version resource, which the file
// version tests read.
extern "C" __declspec(dllexport) int tavprefsVersionedModule() { return 0; }
