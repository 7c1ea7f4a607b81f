#pragma once
// Splits the CPU time of one thread between the graphics driver, the Lua interpreter and everything
// else, by samples: a timer interrupts the thread every period of wall time, and the thread CPU
// time it used since the previous interrupt goes to the code the interrupted instruction belongs
// to. The driver is every mapped library of OpenGL, Mesa and its LLVM, X11/xcb and DRM (and the
// libraries only they use); the interpreter is the Lua library (Lua 5.1's or LuaJIT's); the
// program is everything else (the program itself, its own libraries, SDL). Code shared by all
// (the C and C++ runtimes, the kernel's time through the call that entered it) and code of no file
// (shaders the driver compiled, a Lua JIT's traces) goes to whichever called it: the first return
// address into one of them above the stack pointer (a JIT trace runs inside the interpreter's
// frames, so it counts as the interpreter's). The same shared library is loaded by both sides of
// a bench (the LÖVE peer through LuaJIT's FFI), so both are split by one rule.

extern "C" {
// Starts sampling the calling thread every periodUs microseconds of wall time; 1 when it runs.
// The libraries are read when it starts: call it once the window and its GL context exist.
int vq2_sampler_start(int periodUs);
void vq2_sampler_stop(void);
// Milliseconds of thread CPU time attributed so far to the program (outside the driver and the
// interpreter), to the driver and to the Lua interpreter.
double vq2_sampler_program_ms(void);
double vq2_sampler_driver_ms(void);
double vq2_sampler_interpreter_ms(void);
// How many samples were taken.
long vq2_sampler_count(void);
}
