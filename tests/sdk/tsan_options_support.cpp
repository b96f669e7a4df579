// Under ThreadSanitizer a report must fail the run at once, with both stacks of a deadlock.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1";
}
#endif
