// For the targets that make and destroy scriptable objects: the allocator's quarantine is kept
// small. The engine remembers the address of every scriptable object that died until an object
// is made at that address again; behind the usual quarantine of 256 MB that takes thousands of
// inputs, and until then nearly every input leaves memory behind, which libFuzzer answers with a
// leak search of the whole heap each time. Freed memory still waits its turn before it is handed
// out again, so a use soon after the free is still caught.

extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=1:thread_local_quarantine_size_kb=64";
}
