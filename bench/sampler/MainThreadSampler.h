#pragma once
// Splits the CPU time of one thread between the graphics driver, the Lua interpreter and everything
// else, by samples: a timer interrupts the thread every period of wall time, and the thread CPU
// time it used since the previous interrupt goes to the code the interrupted instruction belongs
// to. The driver is every mapped library of OpenGL, Mesa and its LLVM, X11/xcb and DRM (and the
// libraries only they use); the interpreter is the Lua library (Lua 5.1's or LuaJIT's); the
// program is everything else (the program itself, its own libraries, SDL). Code shared by all
// (the C and C++ runtimes, the kernel's time through the call that entered it) and code of no file
// (shaders the driver compiled, a Lua JIT's traces) goes to whichever called it: the first return
// address into one of them above the stack pointer. Code of no file is never the program's, though:
// it is the driver's when the driver's return address is the nearest, else the interpreter's. A JIT
// trace is entered from the interpreter by a jump, not a call, and the interpreter's own entry is
// often reached by a jump as well (lua_call), so the return address nearest a trace is the
// program's call into the interpreter; counted by that, LuaJIT's traces went to the peer's program,
// a ninth of its program time in the bunnymark at 10,000 sprites and a sixth at 100,000. The same
// shared library is loaded by both sides of a bench (the LÖVE peer through LuaJIT's FFI), so both
// are split by one rule.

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
