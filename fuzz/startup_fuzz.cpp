// A whole start-up on arbitrary project archives: the runtime loads the
// package as the player does, starts, runs 300 ms of panel time and draws
// its first layers in full, without crashing or touching memory outside its
// buffers (the sanitizers watch). The input is the unpacked archive.
#include "PanelRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vela::runWholeStartup(data, size);
    return 0;
}
