#include "bindings/common/gil.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tavin::py {
namespace {

// Each extension module links its own copy of these and registers its own
// hook, which runs with the other atexit callbacks, before the interpreter
// finalises.
std::atomic<bool> g_exiting{false};
std::atomic<unsigned long> g_exiting_thread{0};  // the thread that runs the exit
std::atomic<int> g_released{0};                  // threads between release_gil and taking it back
bool g_hooked = false;                           // under the GIL

// How long the exit waits for the threads in this module's calls: a call
// ends its core work, a batch its current item, well within it.
constexpr std::chrono::seconds kExitWait{10};

bool stopped_by_exit() { return g_exiting && PyThread_get_thread_ident() != g_exiting_thread; }

PyObject* on_exit(PyObject*, PyObject*) {
  g_exiting_thread = PyThread_get_thread_ident();
  g_exiting = true;
  // With the GIL let go, a thread waiting for it gets it while that is safe.
  Py_BEGIN_ALLOW_THREADS
  const auto until = std::chrono::steady_clock::now() + kExitWait;
  while (g_released.load() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Py_END_ALLOW_THREADS
  Py_RETURN_NONE;
}

PyMethodDef on_exit_method = {"_stop_threads_in_the_core", on_exit, METH_NOARGS, nullptr};

void hook_exit() {
  if (g_hooked) return;
  g_hooked = true;
  PyObject* atexit = PyImport_ImportModule("atexit");
  PyObject* hook = atexit ? PyCFunction_New(&on_exit_method, nullptr) : nullptr;
  PyObject* done = hook ? PyObject_CallMethod(atexit, "register", "O", hook) : nullptr;
  Py_XDECREF(done);
  Py_XDECREF(hook);
  Py_XDECREF(atexit);
  if (done == nullptr) PyErr_Clear();  // without the hook, only the exit is less safe
}

}  // namespace

PyThreadState* release_gil() {
  hook_exit();
  if (stopped_by_exit()) {
    PyEval_SaveThread();
    for (;;) pause();
  }
  return release_gil_again();
}

PyThreadState* release_gil_again() {
  ++g_released;
  return PyEval_SaveThread();
}

bool take_gil_unless_exiting(PyThreadState* state) {
  if (stopped_by_exit()) return false;
  PyEval_RestoreThread(state);
  --g_released;
  return true;
}

void take_gil(PyThreadState* state) {
  if (!take_gil_unless_exiting(state)) wait_for_exit();
}

void wait_for_exit() {
  --g_released;
  for (;;) pause();
}

}  // namespace tavin::py
