// Built into every program of the sanitizer build, so the settings hold however a program is
// started (CTest, a test that starts the game as a process, by hand): the first report ends
// the run, and leaks inside the third-party libraries of lsan.supp are not ours to report.
extern "C" const char* __asan_default_options() { return "halt_on_error=1:detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
extern "C" const char* __lsan_default_options() {
  // Quiet about the suppressions it used: the game's error stream must stay as it is.
  return "print_suppressions=0:suppressions=" KRELLIX_LSAN_SUPPRESSIONS;
}

// SDL loads the system's OpenGL and sound drivers at run time and unloads them at SDL_Quit;
// a leak inside an unloaded driver can no longer be named, so it could be neither told apart
// from ours nor listed. Libraries stay loaded until the program ends.
extern "C" int dlclose(void*) { return 0; }
