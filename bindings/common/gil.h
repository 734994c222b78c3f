// Letting the GIL go around work in the core, in a way the interpreter's
// exit cannot turn into a crash.
//
//   {
//     ReleasedGil released;   // other Python threads run meanwhile
//     results = model.parse(text, context);
//   }                         // the GIL is held again
//
// Up to Python 3.13 a daemon thread that takes the GIL back once the
// interpreter finalises is ended by unwinding its stack (pthread_exit). In
// a C++ frame that unwinding is fatal: a noexcept destructor (pybind11's
// gil_scoped_release) turns it into std::terminate, and the objects it
// drops on the way are released without the GIL, under a finalising
// interpreter; and a thread still working in the core while the process
// tears down what it reads crashes. So the program's exit (an atexit hook,
// run before the interpreter finalises) waits until every thread that let
// the GIL go here has taken it back or stopped; from then on a thread that
// would take it back, or let it go, waits without it for the process to end
// (as Python 3.14 makes every such thread do).
#pragma once

#include <Python.h>

#include <utility>

namespace tavin::py {

// PyEval_SaveThread, counted, with the exit hook set up (once per module);
// once the program exits, a call that would start here waits for the end of
// the process instead.
PyThreadState* release_gil();
// PyEval_SaveThread, counted, in the middle of a call that took the GIL back.
PyThreadState* release_gil_again();
// PyEval_RestoreThread; once the program exits, the thread waits for the
// end of the process instead (any thread but the one that runs the exit).
void take_gil(PyThreadState* state);
// PyEval_RestoreThread, or false (the GIL not taken) once the program exits:
// the caller stops what runs on its behalf, then calls wait_for_exit().
bool take_gil_unless_exiting(PyThreadState* state);
// Waits, without the GIL, for the process to end.
[[noreturn]] void wait_for_exit();

// What a batch throws on its calling thread to stop its pool when the GIL
// cannot be taken back; caught where the GIL was let go.
struct InterpreterExiting {};

class ReleasedGil {
 public:
  ReleasedGil() : state_(release_gil()) {}
  ReleasedGil(const ReleasedGil&) = delete;
  ReleasedGil& operator=(const ReleasedGil&) = delete;
  ~ReleasedGil() {
    if (state_ != nullptr) take_gil(std::exchange(state_, nullptr));
  }

  // Takes the GIL back, until give(); throws InterpreterExiting once the
  // program exits (the GIL not held, the object left as it was).
  void take() {
    if (!take_gil_unless_exiting(state_)) throw InterpreterExiting{};
    state_ = nullptr;
  }
  // Lets the GIL go again.
  void give() { state_ = release_gil_again(); }

 private:
  PyThreadState* state_;
};

}  // namespace tavin::py
