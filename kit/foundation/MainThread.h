#pragma once
// The main-thread rule, checked. Views, screens, windows, tables, the application and the
// driving of the main run loop belong to the main run loop's thread (see RunLoop::isLoopThread);
// other threads hand their results over with kit::dispatch::main. KIT_DCHECK_MAIN_THREAD() at the
// entry of such an operation stops the program, naming the operation, when it runs on another
// thread. Active wherever NDEBUG is not defined (the test and debug builds); a release build
// compiles it to nothing.

namespace kit::detail {

bool onMainThread();
[[noreturn]] void mainThreadViolation(const char* function, const char* file, int line);

} // namespace kit::detail

#ifdef NDEBUG
#define KIT_DCHECK_MAIN_THREAD() static_cast<void>(0)
#else
#define KIT_DCHECK_MAIN_THREAD()                                                                             \
    (::kit::detail::onMainThread()                                                                           \
         ? static_cast<void>(0)                                                                              \
         : ::kit::detail::mainThreadViolation(__PRETTY_FUNCTION__, __FILE__, __LINE__))
#endif
