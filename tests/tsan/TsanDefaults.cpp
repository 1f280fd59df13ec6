// The ThreadSanitizer defaults of every program of a VELA_TSAN build: the top
// CMakeLists.txt links this file into each one, so that they hold also for
// the generators that run during the build, where no TSAN_OPTIONS is set.
// TSAN_OPTIONS adds to them (scripts/test.sh adds halt_on_error=1).
//
// ignore_noninstrumented_modules=1: Qt, FFmpeg and the PulseAudio client are
// not built with ThreadSanitizer. Their own locks (a QMutex waits on a futex)
// and thread pools (Qt converts and scales large images on QThreadPool) are
// invisible to it, so memory that such a library allocates on one of its
// threads and frees on another reads as a race inside the library. With the
// flag, the allocation and copy calls made from a library that is not
// instrumented are not checked; every access of our own code still is.
extern "C" const char *__tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
