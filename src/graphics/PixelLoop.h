// VELA_PIXEL_LOOP marks a function that is an innermost loop over pixels
// (the canvas's word runs and glyph blocks, the touch maps' rows). With
// clang it is left out of the fuzz build's coverage instrumentation: its
// compares only count pixels, and tracing each one made the start-up fuzz
// targets spend a quarter of their time in the progress texts. The
// sanitizers still check every access. Elsewhere it is nothing.
#pragma once

#if defined(__clang__)
#define VELA_PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define VELA_PIXEL_LOOP
#endif
