#pragma once
// Splits the CPU time of one thread between the graphics driver and everything else, by samples:
// a timer interrupts the thread every period of wall time, and the thread CPU time it used since
// the previous interrupt goes to the code the interrupted instruction belongs to. The driver is
// every mapped library of OpenGL, Mesa and its LLVM, X11/xcb and DRM (and the libraries only they
// use); the program is everything else (the program itself, its own libraries, Lua, SDL). Code
// shared by both (the C and C++ runtimes, the kernel's time through the call that entered it) and
// code of no file (shaders the driver compiled, a Lua JIT's traces) goes to whichever of the two
// called it: the first return address into one of them above the stack pointer. The same shared
// library is loaded by both sides of a bench (the LÖVE peer through LuaJIT's FFI), so both are
// split by one rule.

extern "C" {
// Starts sampling the calling thread every periodUs microseconds of wall time; 1 when it runs.
// The libraries are read when it starts: call it once the window and its GL context exist.
int vq2_sampler_start(int periodUs);
void vq2_sampler_stop(void);
// Milliseconds of thread CPU time attributed so far outside the driver, and inside it.
double vq2_sampler_program_ms(void);
double vq2_sampler_driver_ms(void);
// How many samples were taken.
long vq2_sampler_count(void);
}
