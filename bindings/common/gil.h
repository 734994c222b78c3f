// Letting the GIL go around work in the core in a way the host's shutdown
// can end.
//
//   {
//     ReleasedGil released;   // other Python threads run meanwhile
//     results = model.parse(text, context);
//   }                         // the GIL is held again
//
// Up to Python 3.13 a daemon thread that takes the GIL back once the
// interpreter finalises is ended by unwinding its stack (pthread_exit).
// pybind11's gil_scoped_release takes it back in a noexcept destructor,
// where that unwinding becomes std::terminate: an abort at exit. This
// destructor lets the unwinding pass.
#pragma once

#include <Python.h>
#include <unistd.h>

#include <exception>
#include <utility>

namespace tavin::py {

class ReleasedGil {
 public:
  ReleasedGil() : state_(PyEval_SaveThread()) {}
  ReleasedGil(const ReleasedGil&) = delete;
  ReleasedGil& operator=(const ReleasedGil&) = delete;
  ~ReleasedGil() noexcept(false) {
    if (state_ == nullptr) return;
    // Unwinding again while an exception is already in flight would
    // terminate: a thread in that state waits for the process to end.
    if (std::uncaught_exceptions() > 0 && finalizing())
      for (;;) pause();
    take();
  }

  // Takes the GIL back, until give().
  void take() { PyEval_RestoreThread(std::exchange(state_, nullptr)); }
  // Lets the GIL go again.
  void give() { state_ = PyEval_SaveThread(); }

 private:
  static bool finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing();
#else
    return _Py_IsFinalizing();
#endif
  }

  PyThreadState* state_;
};

}  // namespace tavin::py
